// The headless "/make " run as a developer's build script sees it: the program started as a
// process on a copy of a project, its exit status, what it wrote and what it left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generator/analysis/run_make.h"
#include "generator/analysis/testing/project_folder.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/system.h"

extern char** environ;

namespace qx::analysis {
namespace {

using testing::ReadFixture;
using testing::WriteProject;
using text::ustring;

constexpr const char* kMini = "C:\\make\\MINI.VBP";
const ustring kRule(80, u'-');

struct Outcome {
  int status = -1;
  std::string errors;  // the error output, UTF-8
};

struct RunMakeTest : ::testing::Test {
  qx::testing::TempFolder dir{"qx-make"};

  RunMakeTest() {
    // The viewer leaves a mark beside the log it was given; the batch run must never start it.
    dir.write("viewer.sh", "#!/bin/sh\ntouch \"$1.viewed\"\n");
    std::filesystem::permissions(dir / "viewer.sh", std::filesystem::perms::owner_all);
    WriteProject(dir / "prog", {{"ZORNIKA.INI", "[ZORNIKA]\nDrives=C=" + dir.path().string() +
                                                    "\nLogViewer=" + (dir / "viewer.sh").string() + "\n"}});
  }

  void Write(const std::string& fixture) {
    WriteProject(dir / fixture, ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES) / fixture));
  }

  // zornikas_batch with `args`, the program folder dir/prog.
  Outcome Run(std::vector<std::string> args) {
    args.insert(args.begin(), ZORNIKAS_BATCH);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string home = "ZORNIKAS_HOME=" + (dir / "prog").string();
    std::vector<char*> env{home.data()};
    for (char** e = environ; *e; ++e)
      if (!std::string_view(*e).starts_with("ZORNIKAS_HOME=")) env.push_back(*e);
    env.push_back(nullptr);
    const std::string errors = (dir / "errors.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome out;
    if (started != 0) return out;
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) out.status = WEXITSTATUS(status);
    out.errors = dir.read("errors.txt");
    return out;
  }

  bool Has(const std::string& name) const { return dir.exists(name); }
  ustring Log() const { return text::from_cp932(dir.read("prog/ZORNIKA.LOG")); }
  static int Count(const ustring& text, const ustring& what) {
    int n = 0;
    for (size_t at = text.find(what); at != ustring::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  // Nothing shown, nothing handed back: a build script has no one to show it to.
  void ExpectNothingShown() const {
    EXPECT_FALSE(Has("prog/ZORNIKA.LOG.viewed"));
    EXPECT_FALSE(Has("prog/ZORNIKA.IDE"));
  }
};

TEST_F(RunMakeTest, AProjectThatGeneratesEndsWithZeroAndBothFilesEachTimeTheLogGrowing) {
  Write("make");
  std::filesystem::remove(dir / "make/FR_MINI.PSI");
  const auto table_before = dir.read("make/FR_MINI.SMR");

  const Outcome first = Run({"/make", kMini});
  EXPECT_EQ(first.status, kMakeDone) << first.errors;
  EXPECT_EQ(first.errors, "");
  EXPECT_TRUE(Has("make/FR_MINI.PSI"));
  EXPECT_NE(dir.read("make/FR_MINI.SMR"), table_before);  // written out whole, with its options

  const Outcome second = Run({"/make", kMini});
  EXPECT_EQ(second.status, kMakeDone) << second.errors;
  const ustring log = Log();
  EXPECT_EQ(Count(log, u"◎ C:\\make\\MINI.VBP の構成要素の解析処理を開始します。"), 2);
  EXPECT_EQ(Count(log, u"に関する処理が中断されました。"), 0);
  EXPECT_TRUE(log.ends_with(kRule + u"\r\n"));
  ExpectNothingShown();
}

TEST_F(RunMakeTest, AFormWithoutSummaryTableEndsWithOneAndTheAbortLine) {
  Write("make");
  std::filesystem::remove(dir / "make/FR_MINI.SMR");

  const Outcome out = Run({"/make", kMini});
  EXPECT_EQ(out.status, kMakeAborted);
  EXPECT_TRUE(Log().ends_with(u"● C:\\make\\MINI.VBP に関する処理が中断されました。\r\n" + kRule + u"\r\n"));
  EXPECT_FALSE(Has("make/FR_MINI.SMR"));
  EXPECT_FALSE(Has("make/FR_MINI.PSI"));
  ExpectNothingShown();
}

// The order form has a head control array that is no option group: the generation refuses it
// before writing anything, with no abort line, and the run must still not count as made.
TEST_F(RunMakeTest, AGenerationRefusedBeforeWritingEndsWithOne) {
  Write("main");
  const auto table_before = dir.read("main/order/FR_ORDER.SMR");

  const Outcome out = Run({"/make", "C:\\main\\order\\ORDER.VBP"});
  EXPECT_EQ(out.status, kMakeAborted);
  EXPECT_EQ(dir.read("main/order/FR_ORDER.SMR"), table_before);
  EXPECT_FALSE(Has("main/order/FR_ORDER.PSI"));
  ExpectNothingShown();
}

// The writer reports a file it cannot write and writes the other: the run ends as a generation
// does, with no abort line, and still is not made.
TEST_F(RunMakeTest, AModuleThatCannotBeWrittenEndsWithOneThoughTheTableWas) {
  Write("make");
  std::filesystem::create_directory(dir / "make/FR_MINI.PSI");
  const auto table_before = dir.read("make/FR_MINI.SMR");

  const Outcome out = Run({"/make", kMini});
  EXPECT_EQ(out.status, kMakeAborted);
  EXPECT_NE(dir.read("make/FR_MINI.SMR"), table_before);
  const ustring log = Log();
  EXPECT_EQ(Count(log, u"に関する処理が中断されました。"), 0);
  EXPECT_TRUE(log.ends_with(kRule + u"\r\n"));
  ExpectNothingShown();
}

struct NoProjectCase {
  const char* name;
  std::vector<std::string> args;
};
void PrintTo(const NoProjectCase& c, std::ostream* os) { *os << c.name; }

struct NoProjectTest : RunMakeTest, ::testing::WithParamInterface<NoProjectCase> {};

// An empty project would be chosen again at every turn of the batch loop.
TEST_P(NoProjectTest, EndsAtOnceWithTwoAndNoLog) {
  const Outcome out = Run(GetParam().args);
  EXPECT_EQ(out.status, kMakeNoProject);
  EXPECT_NE(out.errors, "");
  EXPECT_FALSE(Has("prog/ZORNIKA.LOG"));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, NoProjectTest,
                         ::testing::Values(NoProjectCase{"MakeAlone", {"/make", ""}},
                                           NoProjectCase{"NoArguments", {}},
                                           NoProjectCase{"AnotherOption", {"/tool", kMini}}),
                         qx::testing::ByName());

TEST_F(RunMakeTest, ASecondCopyEndsWithThreeAndOneLineLeavingTheRunningCopysLogAlone) {
  Write("make");
  dir.write("prog/ZORNIKA.LOG", "running\r\n");
  winapi::InstanceLock running;
  ASSERT_TRUE(running.Take(dir / "prog", kToolLockName));
  ASSERT_TRUE(running.held());

  const Outcome out = Run({"/make", kMini});
  EXPECT_EQ(out.status, kMakeOtherCopy);
  EXPECT_EQ(out.errors, "ZORNIKA は、既に起動されています。重複して起動することはできません。\n");
  EXPECT_EQ(dir.read("prog/ZORNIKA.LOG"), "running\r\n");
  EXPECT_FALSE(Has("make/FR_MINI.PSI"));
}

}  // namespace
}  // namespace qx::analysis
