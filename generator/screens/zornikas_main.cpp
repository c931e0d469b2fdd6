// zornikas [/make <project>]: the generator tool in a real window; with "/make " it analyses the
// project and writes its summary files without a window, the outcome as the exit status. The
// settings file, the log and the lock lie in the program folder (ZORNIKAS_HOME when set).
#include <QCoreApplication>
#include <QStringList>
#include <iostream>
#include <memory>
#include <vector>

#include "generator/analysis/command_line.h"
#include "generator/analysis/run_make.h"
#include "generator/analysis/tool.h"
#include "generator/screens/zornikas.h"
#include "platform/qt/qt.h"
#include "platform/text/text.h"

int main(int argc, char** argv) {
  std::vector<qx::text::ustring> args;
  for (int i = 1; i < argc; ++i) args.push_back(qx::text::from_utf8(argv[i]));
  qx::text::ustring command = qx::forms::JoinCommand(args);
  // "/make" with nothing after it is still a run without a window: it reports the missing project.
  if (!args.empty() && qx::text::LCase(args[0]) == u"/make")
    command = u"/make " + qx::forms::JoinCommand({args.begin() + 1, args.end()});
  const auto folder = qx::analysis::ProgramFolderHost();
  if (qx::analysis::ReadCommandLine(command).Kind == qx::analysis::StartKind::Make)
    return qx::analysis::RunMake(command, folder, std::cerr);

  return qx::qt::run_program(argc, argv, [folder](qx::forms::Session& s) -> std::shared_ptr<void> {
    // The arguments as left once Qt has taken its own options.
    std::vector<qx::text::ustring> left;
    const QStringList qt_args = QCoreApplication::arguments();
    for (qsizetype i = 1; i < qt_args.size(); ++i)
      left.push_back(qx::text::from_utf8(qt_args[i].toStdString()));
    s.app().Command = qx::forms::JoinCommand(left);
    s.app().Path = qx::text::from_utf8(folder.string());
    s.app().EXEName = u"zornikas";
    auto program = std::make_shared<qx::tool_screens::Zornikas>(s, folder);
    if (!program->Start()) return nullptr;
    program->Show();
    return program;
  });
}
