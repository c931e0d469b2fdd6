// The tool in a real window as a process: SIGTERM ends it whatever it shows, a box or a file
// dialog included.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "generator/analysis/run/run_make.h"
#include "generator/analysis/testing/project_folder.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

extern char** environ;

namespace qx::tool_screens {
namespace {

#ifdef ZORNIKAS_PROGRAM

struct ZornikasProcess : ::testing::Test {
  qx::testing::TempFolder dir{"qx-sigterm"};
  pid_t pid = 0;

  ZornikasProcess() {
    analysis::testing::WriteProject(dir / "prog",
                                    {{"ZORNIKA.INI", "[ZORNIKA]\nLogViewer=/bin/true\n"}});
  }
  ~ZornikasProcess() override {
    if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  // The tool with `args`, its program folder dir/prog, in a window nobody sees.
  void Start(std::vector<std::string> args) {
    args.insert(args.begin(), ZORNIKAS_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> settings = {"ZORNIKAS_HOME=" + (dir / "prog").string(),
                                         "QT_QPA_PLATFORM=offscreen"};
    std::vector<char*> env;
    for (std::string& e : settings) env.push_back(e.data());
    for (char** e = environ; *e; ++e) {
      const std::string_view v(*e);
      if (!v.starts_with("ZORNIKAS_HOME=") && !v.starts_with("QT_QPA_PLATFORM=")) env.push_back(*e);
    }
    env.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()), 0);
  }

  std::u16string Log() const { return text::from_cp932(dir.read("prog/ZORNIKA.LOG")); }

  // Waits up to a minute for `shown`; false when it never came.
  static bool WaitFor(const std::function<bool()>& shown) {
    for (int k = 0; k < 600; ++k) {
      if (shown()) return true;
      ::usleep(100000);
    }
    return false;
  }

  // SIGTERM, then the process's end: its exit status, -1 when it did not end by itself.
  int Terminate() {
    if (::kill(pid, SIGTERM) != 0) return -1;
    int status = 0;
    pid_t done = 0;
    for (int k = 0; k < 600 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; ++k)
      ::usleep(100000);
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    pid = 0;
    return done != 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The forced end's last lines: the abort line naming the project, then the end of the run.
  void ExpectAbortLineFor(const std::u16string& project) const {
    EXPECT_TRUE(Log().ends_with(u"● " + project + u" に関する処理が中断されました。\r\n" +
                                std::u16string(80, u'-') + u"\r\n"))
        << text::to_utf8(Log());
  }
};

// The make project with a table of one item for three controls: the start shows the count
// mismatch in a box and waits there for an answer.
TEST_F(ZornikasProcess, SigtermEndsTheToolWhileABoxWaitsWithTheAbortLineAndStatusOne) {
  analysis::testing::WriteProject(
      dir / "proj",
      analysis::testing::ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES_OF_SCREENS)));
  const std::string project = (dir / "proj" / "MINI.VBP").string();
  Start({"/tool " + project});
  // The report is logged, then shown in its box.
  WaitFor([&] { return Log().find(u"個数が不一致です。") != std::u16string::npos; });
  ::usleep(500000);
  EXPECT_EQ(Terminate(), analysis::kMakeAborted) << "SIGTERM did not end the tool";
  ExpectAbortLineFor(text::from_utf8(project));
}

// Whether a thread of the process carries `name`.
bool HasThread(pid_t pid, const std::string& name) {
  std::error_code ec;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string line;
    if (std::getline(comm, line) && line == name) return true;
  }
  return false;
}

// Without a project the tool asks for one in its file dialog at the start; nobody answers it.
TEST_F(ZornikasProcess,
       SigtermEndsTheToolWhileTheProjectFileDialogWaitsWithTheAbortLineAndStatusOne) {
  Start({});
  // The dialog's folder view reads the folder in a thread of its own.
  ASSERT_TRUE(WaitFor([&] { return HasThread(pid, "QFileInfoGather"); })) << "no file dialog";
  ::usleep(500000);
  EXPECT_EQ(Terminate(), analysis::kMakeAborted) << "SIGTERM did not end the tool";
  ExpectAbortLineFor(u"");
}

#endif

}  // namespace
}  // namespace qx::tool_screens
