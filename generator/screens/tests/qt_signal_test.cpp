// The tool in a real window as a process: SIGTERM ends it whatever it shows, a box included.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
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

// The make project with a table of one item for three controls: the start shows the count
// mismatch in a box and waits there for an answer.
TEST(ZornikasProcess, SigtermEndsTheToolWhileABoxWaitsWithTheAbortLineAndStatusOne) {
  qx::testing::TempFolder dir{"qx-sigterm"};
  analysis::testing::WriteProject(dir / "proj",
                                  analysis::testing::ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES_OF_SCREENS)));
  analysis::testing::WriteProject(dir / "prog", {{"ZORNIKA.INI", "[ZORNIKA]\nLogViewer=/bin/true\n"}});
  const std::string project = (dir / "proj" / "MINI.VBP").string();
  std::vector<std::string> args = {ZORNIKAS_PROGRAM, "/tool " + project};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> settings = {"ZORNIKAS_HOME=" + (dir / "prog").string(), "QT_QPA_PLATFORM=offscreen"};
  std::vector<char*> env;
  for (std::string& e : settings) env.push_back(e.data());
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (!v.starts_with("ZORNIKAS_HOME=") && !v.starts_with("QT_QPA_PLATFORM=")) env.push_back(*e);
  }
  env.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()), 0);

  // The report is logged, then shown in its box.
  const auto log = [&] { return text::from_cp932(dir.read("prog/ZORNIKA.LOG")); };
  for (int k = 0; k < 600 && log().find(u"個数が不一致です。") == std::u16string::npos; ++k) ::usleep(100000);
  ::usleep(500000);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  int status = 0;
  pid_t done = 0;
  for (int k = 0; k < 600 && (done = ::waitpid(pid, &status, WNOHANG)) == 0; ++k) ::usleep(100000);
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "SIGTERM did not end the tool";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), analysis::kMakeAborted);
  EXPECT_TRUE(log().ends_with(u"● " + text::from_utf8(project) + u" に関する処理が中断されました。\r\n" +
                              std::u16string(80, u'-') + u"\r\n"))
      << text::to_utf8(log());
}

#endif

}  // namespace
}  // namespace qx::tool_screens
