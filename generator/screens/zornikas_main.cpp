// zornikas [/make <project>]: the generator tool in a real window; with "/make " it analyses the
// project and writes its summary files without a window, the outcome as the exit status. The
// settings file, the log and the lock lie in the program folder (ZORNIKAS_HOME when set).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

#include "generator/analysis/run/run_make.h"
#include "generator/analysis/run/start_up.h"
#include "generator/analysis/tool/command_line.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/zornikas.h"
#include "platform/qt/qt.h"
#include "platform/text/text.h"

namespace {

// The write end of the pipe SIGTERM is handed through to the Qt loop.
volatile sig_atomic_t term_pipe = -1;

void on_term(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request: this byte is not needed.
  if (term_pipe >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(term_pipe, &byte, 1);
  }
  errno = saved;
}

// SIGTERM ends the tool in every state, a box or a file dialog on screen included: nobody is
// there to answer a question. The run ends as a forced end does (the abort line, the end of the
// run) and the process with status 1. Served by whichever Qt loop runs, a modal one too.
void EndOnTerm(qx::analysis::Tool& tool) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, [&tool] {
    qx::analysis::LogWrite(tool, qx::analysis::AbortLine(tool));
    qx::analysis::FinishRun(tool, true);
    std::_Exit(qx::analysis::kMakeAborted);
  });
  term_pipe = fds[1];
  struct sigaction take {};
  take.sa_handler = on_term;
  sigemptyset(&take.sa_mask);
  take.sa_flags = SA_RESTART;
  struct sigaction earlier {};
  // A kill the process was told to ignore (nohup) stays ignored.
  if (sigaction(SIGTERM, nullptr, &earlier) == 0 && earlier.sa_handler != SIG_IGN)
    sigaction(SIGTERM, &take, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  // Every argument keeps its bytes: a project in "d\xFF" is not the one in "d\uFFFD".
  const qx::text::ustring command =
      qx::analysis::CommandFromArguments(qx::forms::HostArguments(argc, argv));
  const auto folder = qx::analysis::ProgramFolderHost();
  if (qx::analysis::ReadCommandLine(command).Kind == qx::analysis::StartKind::Make)
    return qx::analysis::RunMake(command, folder, std::cerr);

  return qx::qt::run_program(argc, argv, [folder](qx::forms::Session& s) -> std::shared_ptr<void> {
    // The arguments as left once Qt has taken its own options, with their bytes.
    s.app().Command = qx::analysis::CommandFromArguments(s.app().Arguments);
    s.app().Path = qx::text::from_host(folder.native());
    s.app().EXEName = u"zornikas";
    auto program = std::make_shared<qx::tool_screens::Zornikas>(s, folder);
    if (!program->Start()) return nullptr;
    EndOnTerm(program->tool);
    program->Show();
    return program;
  });
}
