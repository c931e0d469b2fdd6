// The headless "/make " run as a developer's build script sees it: the program started as a
// process on a copy of a project, its exit status, what it wrote and what it left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "generator/analysis/run/run_make.h"
#include "generator/analysis/testing/project_folder.h"
#include "platform/testing/odd_names.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"
#include "platform/winapi/system.h"

extern char** environ;

namespace qx::analysis {
namespace {

using testing::ProjectFile;
using testing::ReadFixture;
using testing::WriteProject;
using text::ustring;

constexpr const char* kMini = "C:\\make\\MINI.VBP";
const ustring kRule(80, u'-');

constexpr int kHung = -2;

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
    WriteProject(dir / "prog",
                 {{"ZORNIKA.INI", "[ZORNIKA]\nDrives=C=" + dir.path().string() +
                                      "\nLogViewer=" + (dir / "viewer.sh").string() + "\n"}});
  }

  void Write(const std::string& fixture) {
    WriteProject(dir / fixture, ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES) / fixture));
  }

  // zornikas_batch with `args`, the program folder dir/prog; with `file_limit`, no file the run
  // writes may grow beyond that many bytes (a write past it fails, as on a full disk).
  Outcome Run(std::vector<std::string> args, std::optional<rlim_t> file_limit = std::nullopt) {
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
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    // The limit and the ignored signal are the child's from its start; the test's own are given
    // back at once.
    rlimit limit_before{};
    struct sigaction xfsz_before {};
    if (file_limit) {
      ::getrlimit(RLIMIT_FSIZE, &limit_before);
      rlimit limit = limit_before;
      limit.rlim_cur = *file_limit;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      struct sigaction ignore {};
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGXFSZ, &ignore, &xfsz_before);
    }
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    if (file_limit) {
      ::setrlimit(RLIMIT_FSIZE, &limit_before);
      ::sigaction(SIGXFSZ, &xfsz_before, nullptr);
    }
    posix_spawn_file_actions_destroy(&actions);
    Outcome out;
    if (started != 0) return out;
    // A run that hangs (a FIFO read, a dialog nobody answers) would hold the test for ever: it is
    // ended after a generous wait and counts as hung.
    int status = 0;
    pid_t done = 0;
    for (int waited = 0; (done = ::waitpid(pid, &status, WNOHANG)) == 0 && waited < 1200; ++waited)
      ::usleep(100000);
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      out.status = kHung;
    } else if (done == pid && WIFEXITED(status)) {
      out.status = WEXITSTATUS(status);
    }
    out.errors = dir.read("errors.txt");
    return out;
  }

  // The make project, its form taking the example of BD_Qty from FR_MINI.frx, so that the binary
  // file is read too.
  void WriteWithExampleInBinaryFile() {
    Write("make");
    std::string form = dir.read("make/FR_MINI.FRM");
    const std::string example = "Text            =   \"999\"";
    form.replace(form.find(example), example.size(), "Text            =   \"FR_MINI.frx\":0000");
    dir.write("make/FR_MINI.FRM", form);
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

// A project folder whose name is not UTF-8, beside the folder a UTF-8 reading with replacement
// makes of it ("d\xFF" and "d\uFFFD"), each holding the project: the run named on the command
// line analyses and writes the one named, logs it by the name's escape, and leaves the other be.
struct OddProjectFolder : RunMakeTest, ::testing::WithParamInterface<qx::testing::OddName> {};

TEST_P(OddProjectFolder, MakesTheNamedProjectAndNeverItsTwin) {
  const qx::testing::OddName& n = GetParam();
  const auto fixture = ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES) / "make");
  const std::filesystem::path named = dir / n.bytes;
  WriteProject(named, fixture);
  std::filesystem::remove(named / "FR_MINI.PSI");
  std::filesystem::path twin_top;
  if (!n.twin.empty()) {
    WriteProject(dir / n.twin, fixture);
    std::filesystem::remove(dir / n.twin / "FR_MINI.PSI");
    twin_top = dir / *std::filesystem::path(n.twin).begin();
  }
  const auto twin_before = qx::testing::TreeBytes(twin_top);

  const Outcome out = Run({"/make", (named / "MINI.VBP").native()});
  EXPECT_EQ(out.status, kMakeDone) << out.errors;
  EXPECT_TRUE(std::filesystem::exists(named / "FR_MINI.PSI"));
  if (!n.twin.empty()) {
    EXPECT_EQ(qx::testing::TreeBytes(twin_top), twin_before) << "the twin was touched";
  }
  // Drive C: is the test's folder.
  const ustring project = u"C:\\" + n.shown + u"\\MINI.VBP";
  EXPECT_EQ(Count(Log(), u"◎ " + project + u" の構成要素の解析処理を開始します。"), 1)
      << text::to_utf8(Log());
  ExpectNothingShown();
}

INSTANTIATE_TEST_SUITE_P(Names, OddProjectFolder, ::testing::ValuesIn(qx::testing::OddNames()),
                         qx::testing::OddNameCase());

TEST_F(RunMakeTest, AFormWithoutSummaryTableEndsWithOneAndTheAbortLine) {
  Write("make");
  std::filesystem::remove(dir / "make/FR_MINI.SMR");

  const Outcome out = Run({"/make", kMini});
  EXPECT_EQ(out.status, kMakeAborted);
  EXPECT_TRUE(Log().ends_with(u"● C:\\make\\MINI.VBP に関する処理が中断されました。\r\n" + kRule +
                              u"\r\n"));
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

// The table and the module are replaced together or not at all: when one cannot be, the log
// names it and why, both stay byte for byte, and the run ends aborted.
TEST_F(RunMakeTest, WhenTheTableOrTheModuleCannotBeReplacedNeitherIs) {
  const struct {
    const char* name;
    const char* file;  // the one that cannot be replaced
    bool folder;       // a folder in its place, else the file immutable
    const char16_t* said;
  } cases[] = {
      {"module folder", "make/FR_MINI.PSI", true,
       u"INI ファイルの ModPath の指定 C:\\make\\FR_MINI.PSI に誤りがあります。"},
      {"module immutable", "make/FR_MINI.PSI", false,
       u"INI ファイルの ModPath の指定 C:\\make\\FR_MINI.PSI に誤りがあります。"},
      {"table immutable", "make/FR_MINI.SMR", false,
       u"INI ファイルの SmrPath の指定 C:\\make\\FR_MINI.SMR に誤りがあります。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("make");
    std::filesystem::remove_all(dir / "make/FR_MINI.PSI");
    if (c.folder)
      std::filesystem::create_directory(dir / c.file);
    else
      qx::testing::WriteBytes(dir / "make/FR_MINI.PSI", "old module\r\n");
    std::filesystem::remove(dir / "prog/ZORNIKA.LOG");
    const auto table_before = dir.read("make/FR_MINI.SMR");
    const auto module_before = c.folder ? std::string() : dir.read("make/FR_MINI.PSI");
    std::optional<qx::testing::ScopedImmutable> immutable;
    if (!c.folder && !immutable.emplace(dir / c.file).made()) {
      std::cout << "skipped " << c.name << ": needs root (the immutable attribute)\n";
      continue;
    }
    const Outcome out = Run({"/make", kMini});
    immutable.reset();
    EXPECT_EQ(out.status, kMakeAborted);
    EXPECT_EQ(dir.read("make/FR_MINI.SMR"), table_before);
    if (!c.folder) {
      EXPECT_EQ(dir.read("make/FR_MINI.PSI"), module_before);
    }
    const ustring log = Log();
    EXPECT_EQ(Count(log, c.said), 1) << text::to_utf8(log);
    EXPECT_EQ(Count(log, u"に関する処理が中断されました。"), 1) << text::to_utf8(log);
    ExpectNothingShown();
    std::filesystem::remove_all(dir / "make/FR_MINI.PSI");
  }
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

// ---- projects laid out other than the tool lays them out ----------------------------------------

// The form of the make project with its table's line of HD_Code as given.
std::string TableWithCodeLine(const std::string& line) {
  return "* 小さな入力の総括表\nProject = 小さな入力\nAppType = ﾃﾞｰﾀｴﾝﾄﾘ更新\n" + line + "\n";
}

// A shortcut or a script passes the whole command as one argument.
TEST_F(RunMakeTest, TheWholeCommandGivenAsOneArgumentIsReadAsTheCommandString) {
  Write("make");
  const Outcome out = Run({std::string("/make ") + kMini});
  EXPECT_EQ(out.status, kMakeDone) << out.errors;
  EXPECT_TRUE(Has("make/FR_MINI.PSI"));
}

// A developer on Linux names the project by its host path: the log, the abort line and the
// settings name it so, never by the drive that stands for the host's root.
TEST_F(RunMakeTest, AProjectGivenByItsHostPathIsNamedSoInTheLogAndTheSettings) {
  qx::testing::TempFolder outside{"qx-host"};  // not below the folder mapped to C:
  WriteProject(outside / "x", ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES) / "make"));
  const std::string project = (outside / "x" / "MINI.VBP").string();
  const ustring host = text::from_utf8(project);

  std::filesystem::remove(outside / "x" / "FR_MINI.SMR");
  EXPECT_EQ(Run({"/make", project}).status, kMakeAborted);
  ustring log = Log();
  EXPECT_EQ(Count(log, u"● " + host + u" に関する処理が中断されました。"), 1) << text::to_utf8(log);

  WriteProject(outside / "x",
               {{"FR_MINI.SMR", TableWithCodeLine("Obj = HD_Code 3101 code 6 6 A L N A - - - -")}});
  EXPECT_EQ(Run({"/make", project}).status, kMakeDone);
  log = Log();
  EXPECT_EQ(Count(log, u"◎ " + host + u" の構成要素の解析処理を開始します。"), 2)
      << text::to_utf8(log);
  EXPECT_EQ(Count(log, u"Z:"), 0) << text::to_utf8(log);
  const ustring settings = text::from_cp932(dir.read("prog/ZORNIKA.INI"));
  EXPECT_NE(settings.find(u"Project=\"" + host + u"\""), ustring::npos) << text::to_utf8(settings);
}

struct SharedFormCase {
  const char* name;
  const char* form_line;  // the project's Form= line; the form lies in C:\shared
};
void PrintTo(const SharedFormCase& c, std::ostream* os) { *os << c.name; }

struct SharedFormTest : RunMakeTest, ::testing::WithParamInterface<SharedFormCase> {};

// Projects share forms between folders: the table and the module are written beside the form.
TEST_P(SharedFormTest, GetsItsTableAndModuleBesideTheForm) {
  for (const ProjectFile& f : ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES) / "make")) {
    if (f.name == "MINI.VBP")
      WriteProject(dir / "proj",
                   {{"MINI.VBP", std::string("Type=Exe\n") + GetParam().form_line +
                                     "\nModule=MINI01; MINI01.BAS\nStartup=\"FR_Mini\"\n"}});
    else if (f.name == "MINI01.BAS")
      WriteProject(dir / "proj", {f});
    else
      WriteProject(dir / "shared", {f});
  }
  const auto table_before = dir.read("shared/FR_MINI.SMR");
  const Outcome out = Run({"/make", "C:\\proj\\MINI.VBP"});
  EXPECT_EQ(out.status, kMakeDone) << text::to_utf8(Log());
  EXPECT_TRUE(Has("shared/FR_MINI.PSI"));
  EXPECT_NE(dir.read("shared/FR_MINI.SMR"), table_before);
  EXPECT_FALSE(Has("proj/FR_MINI.PSI"));
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SharedFormTest,
    ::testing::Values(SharedFormCase{"InTheFolderBeside", "Form=..\\shared\\FR_MINI.FRM"},
                      SharedFormCase{"ByAnAbsolutePath", "Form=C:\\shared\\FR_MINI.FRM"}),
    qx::testing::ByName());

// The system's reason stands beside the text that names the settings key, so that nobody looks
// for a key never set; a folder where the table should be is no table still to be made.
TEST_F(RunMakeTest, AFileThatCannotBeWrittenOrReadIsReportedWithTheReason) {
  Write("make");
  std::filesystem::create_directory(dir / "make/FR_MINI.PSI");
  EXPECT_EQ(Run({"/make", kMini}).status, kMakeAborted);
  EXPECT_EQ(Count(Log(),
                  u"INI ファイルの ModPath の指定 C:\\make\\FR_MINI.PSI "
                  u"に誤りがあります。\r\n(ファイルではなくフォルダです。)"),
            1)
      << text::to_utf8(Log());

  std::filesystem::remove(dir / "make/FR_MINI.SMR");
  std::filesystem::create_directory(dir / "make/FR_MINI.SMR");
  EXPECT_EQ(Run({"/make", kMini}).status, kMakeAborted);
  const ustring log = Log();
  EXPECT_EQ(Count(log, u"まだ作成されていない"), 0) << text::to_utf8(log);
  EXPECT_EQ(Count(log,
                  u"総括表(SMR) C:\\make\\FR_MINI.SMR "
                  u"を読むことができません。\r\n(ファイルではなくフォルダです。)"),
            1)
      << text::to_utf8(log);
}

// A table line whose key contradicts its item's prefix ends the run with the system error, and
// the run exits as aborted without writing anything.
TEST_F(RunMakeTest, AContradictingObjOrVObjLineEndsTheRunWithTheSystemError) {
  const struct {
    const char* line;
    int number;
  } cases[] = {{"VObj = HD_Code 3101 code 6 6 A L N A - - - -", 400},
               {"Obj = BV_Sum 0222 numb 6 6 A L N A - - - 1", 403}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Write("make");
    WriteProject(dir / "make", {{"FR_MINI.SMR", TableWithCodeLine(c.line)}});
    const auto table_before = dir.read("make/FR_MINI.SMR");
    std::filesystem::remove(dir / "make/FR_MINI.PSI");
    EXPECT_EQ(Run({"/make", kMini}).status, kMakeAborted);
    EXPECT_EQ(
        Count(Log(), u"MakeErDi でバーチャルオブジェクトに関するエラーがあります (System Error" +
                         text::from_utf8(std::to_string(c.number)) + u")"),
        1)
        << text::to_utf8(Log());
    EXPECT_EQ(dir.read("make/FR_MINI.SMR"), table_before);
    EXPECT_FALSE(Has("make/FR_MINI.PSI"));
  }
}

// A value the screen refuses when typed is refused when read from the table: the run ends as
// the completion check ends a batch run, and nothing is written.
TEST_F(RunMakeTest, ATableValueTheScreenRefusesEndsTheRunWithoutWriting) {
  constexpr const char* kBatchEnd =
      "バッチ処理で機械生成中に総括情報のエラーを発見したので、バッチ処理を中止します。";
  constexpr const char* kCode = "Obj = HD_Code 3101 code 6 6 A L N A - - - -";
  constexpr const char* kKadeon =
      "SpecID = \"Kadeon\"\nObj = HD_Code 3101 code 6 6 A L N A - - - 2";
  constexpr const char* kTax = "Obj = HD_Tax 3101 コード 6 6 A L N A - - - -";
  constexpr const char* kKind = "Obj = HD_Kind 3101 コード 6 6 A L N A - - - -";
  constexpr const char* kMemo = "VObj = HV_Memo 3101 code 6 6 A L N A - - - -";
  // Each refused line beside a line the run takes that differs from it in the refused value, so
  // that the refusal is that value's.
  const struct {
    const char* refused;
    const char* accepted;
    const char* log = kBatchEnd;
  } cases[] = {
      {"Obj = HD_Code 223 code 6 6 A L N A - - - -", kCode},   // in/out: four digits
      {"Obj = HD_Code 3141 code 6 6 A L N A - - - -", kCode},  // in/out: digits 0 to 3
      {"Obj = HD_Code 2230 code 6 6 A L N A - - - -", kCode},  // in/out: the third digit must be 0
      {"Obj = HD_Title 0201 name 6 6 M L N A - - - -",         // in/out of a label: 0 or 1
       "Obj = HD_Title 0101 name 6 6 M L N A - - - -"},
      {"Obj = HD_Code 3101 code 6 6 X L N A - - - -", kCode},  // auto-enter
      {"Obj = HD_Code 3101 code 6 6 A Z N A - - - -", kCode},  // alignment
      {"Obj = HD_Code 3101 code 6 6 A L Q A - - - -", kCode},  // fixed format
      {"Obj = HD_Code 3101 code 6 6 A L N ? - - - -", kCode},  // basic format
      {"Obj = HD_Code 3101 日時 6 6 A L N A - - - -", kCode},  // display type
      {"Obj = HD_Tax 3101 日付 6 6 A L N A - - - -", kTax},    // a date on a check box
      {"Obj = HD_Kind 3101 時刻 6 6 A L N A - - - -", kKind},  // a time on a combo box
      {"Obj = HD_Code 3101 code 6 6 A L N A - - Q -", kCode},  // pre-check
      {"Obj = HD_Code 3101 code 6 6 A L N A - Z - -", kCode},  // selection list
      {"VObj = HV_Memo 3101 code 6 6 A L N A - S - -",
       kMemo},  // no selection list on a virtual item
      {"VObj = HV_1ab 3101 code 6 6 A L N A - - - -", kMemo},  // abbreviation: a digit first
      {"VObj = HV_ab 3101 code 6 6 A L N A - - - -",           // abbreviation: 3 bytes at least
       "VObj = HV_abc 3101 code 6 6 A L N A - - - -"},
      {"VObj = HV_あ 3101 code 6 6 A L N A - - - -",  // a double-byte character counts two
       "VObj = HV_あa 3101 code 6 6 A L N A - - - -"},
      {"VObj = HV_Code 3101 code 6 6 A L N A - - - -", kMemo},  // abbreviation: a control's
      // block number: a letter in a Kadeon table (0 and "-" are read as block 1)
      {"SpecID = \"Kadeon\"\nObj = HD_Code 3101 code 6 6 A L N A - - - A", kKadeon},
      // columns left out: the reader cannot tell which is which, and refuses the table
      {"Obj = HD_Code 3101 code", kCode, "は列の数が 3 で、13 ではありません。"},
  };
  const auto prepare = [&](const char* line) {
    Write("make");
    // A label, a check box and a combo box beside the text boxes.
    std::string form = text::to_utf8(text::from_cp932(dir.read("make/FR_MINI.FRM")));
    form.insert(form.rfind("End"),
                "   Begin VB.Label HD_Title \n      Caption = \"T\"\n      Left = 3000\n      Top "
                "= 120\n   End\n"
                "   Begin VB.CheckBox HD_Tax \n      Left = 3000\n      Top = 400\n   End\n"
                "   Begin VB.ComboBox HD_Kind \n      Left = 3000\n      Top = 700\n   End\n");
    WriteProject(dir / "make", {{"FR_MINI.FRM", form}, {"FR_MINI.SMR", TableWithCodeLine(line)}});
    std::filesystem::remove(dir / "make/FR_MINI.PSI");
    std::filesystem::remove(dir / "prog/ZORNIKA.LOG");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    prepare(c.accepted);
    EXPECT_EQ(Run({"/make", kMini}).status, kMakeDone) << c.accepted << "\n"
                                                       << text::to_utf8(Log());
    prepare(c.refused);
    const auto table_before = dir.read("make/FR_MINI.SMR");
    EXPECT_EQ(Run({"/make", kMini}).status, kMakeAborted);
    EXPECT_EQ(Count(Log(), text::from_utf8(c.log)), 1) << text::to_utf8(Log());
    EXPECT_EQ(dir.read("make/FR_MINI.SMR"), table_before);
    EXPECT_FALSE(Has("make/FR_MINI.PSI"));
  }
}

// A form file cut short would lose its later controls' rows from the rewritten files.
TEST_F(RunMakeTest, AFormCutShortIsRefusedNamingTheFile) {
  Write("make");
  std::string form = dir.read("make/FR_MINI.FRM");
  form = form.substr(0, form.find("Begin VB.TextBox TL_Sum"));
  dir.write("make/FR_MINI.FRM", form);
  const auto table_before = dir.read("make/FR_MINI.SMR");
  EXPECT_EQ(Run({"/make", kMini}).status, kMakeAborted);
  EXPECT_EQ(
      Count(Log(),
            u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\make\\FR_MINI.FRM の内容が異常です。(最後の End がありません)"),
      1)
      << text::to_utf8(Log());
  EXPECT_EQ(dir.read("make/FR_MINI.SMR"), table_before);
  EXPECT_FALSE(Has("make/FR_MINI.PSI"));
}

// The elements of one option group share their full name: no clash, however many there are.
TEST_F(RunMakeTest, AnOptionGroupOfFourThousandElementsIsNoClash) {
  Write("make");
  std::string form = text::to_utf8(text::from_cp932(dir.read("make/FR_MINI.FRM")));
  std::string group = "   Begin VB.Frame FM_Kind \n      Top = 120\n      Left = 3000\n";
  for (const int index : {0, 4000})
    group += "      Begin VB.OptionButton HD_Kind \n         Index = " + std::to_string(index) +
             "\n         Top = 200\n         Left = " + std::to_string(100 + index / 10) +
             "\n      End\n";
  group += "   End\n";
  form.insert(form.rfind("End"), group);
  WriteProject(dir / "make",
               {{"FR_MINI.FRM", form},
                {"FR_MINI.SMR", TableWithCodeLine("Obj = HD_Code 3101 code 6 6 A L N A - - - -\n"
                                                  "Obj = HD_Kind 3101 code 1 - M L N A - - - 1")}});
  EXPECT_EQ(Run({"/make", kMini}).status, kMakeDone) << text::to_utf8(Log());
  const ustring log = Log();
  EXPECT_EQ(Count(log, u"が重なっています"), 0);
  EXPECT_LT(log.size(), 10000u);
  EXPECT_EQ(Count(text::from_cp932(dir.read("make/FR_MINI.PSI")),
                  u"HD_Kind 3101 code 1 - M L N A - - 1 "),
            4001);
}

struct FifoCase {
  const char* name;
  const char* file;  // below the test's folder
  int status;
};
void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

struct FifoTest : RunMakeTest, ::testing::WithParamInterface<FifoCase> {};

// A FIFO in place of any file the tool reads is refused at once: the run ends, never waits. A
// module that cannot be read is reported and passed over; a binary form file that cannot be read
// gives no example, and the row without one stops the generation.
TEST_P(FifoTest, InPlaceOfAFileTheToolReadsEndsTheRunWithoutWaiting) {
  WriteWithExampleInBinaryFile();
  dir.write("make/FR_MINI.frx", std::string("\x03"
                                            "999",
                                            4));
  const std::filesystem::path file = dir / GetParam().file;
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  const Outcome out = Run({"/make", kMini});
  EXPECT_EQ(out.status, GetParam().status) << out.errors << text::to_utf8(Log());
}

INSTANTIATE_TEST_SUITE_P(Files, FifoTest,
                         ::testing::Values(FifoCase{"Project", "make/MINI.VBP", kMakeAborted},
                                           FifoCase{"Form", "make/FR_MINI.FRM", kMakeAborted},
                                           FifoCase{"BinaryForm", "make/FR_MINI.frx", kMakeAborted},
                                           FifoCase{"Module", "make/MINI01.BAS", kMakeDone},
                                           FifoCase{"SummaryTable", "make/FR_MINI.SMR",
                                                    kMakeAborted},
                                           FifoCase{"Log", "prog/ZORNIKA.LOG", kMakeAborted}),
                         qx::testing::ByName());

struct LogPlaceCase {
  const char* name;
  std::function<void(const std::filesystem::path& log)> make;  // what stands where the log goes
  const char* reason;                                          // what stderr says of it (UTF-8)
};
void PrintTo(const LogPlaceCase& c, std::ostream* os) { *os << c.name; }

struct LogPlaceTest : RunMakeTest, ::testing::WithParamInterface<LogPlaceCase> {};

// A build script learns the outcome from the status and reads the log: a run that cannot write
// its log says so on stderr with the reason, ends non-zero and does nothing else.
TEST_P(LogPlaceTest, ALogThatCannotBeWrittenEndsTheRunAtOnceSayingWhy) {
  Write("make");
  std::filesystem::remove(dir / "make/FR_MINI.PSI");
  const auto table_before = dir.read("make/FR_MINI.SMR");
  GetParam().make(dir / "prog/ZORNIKA.LOG");
  const Outcome out = Run({"/make", kMini});
  EXPECT_EQ(out.status, kMakeAborted);
  EXPECT_NE(out.errors.find("ログファイル " + (dir / "prog/ZORNIKA.LOG").string() +
                            " に書き込めません。"),
            std::string::npos)
      << out.errors;
  EXPECT_NE(out.errors.find(GetParam().reason), std::string::npos) << out.errors;
  EXPECT_EQ(dir.read("make/FR_MINI.SMR"), table_before);
  EXPECT_FALSE(Has("make/FR_MINI.PSI"));
  ExpectNothingShown();
}

INSTANTIATE_TEST_SUITE_P(
    Places, LogPlaceTest,
    ::testing::Values(LogPlaceCase{"AFolder",
                                   [](const std::filesystem::path& log) {
                                     std::filesystem::create_directory(log);
                                   },
                                   "フォルダです"},
                      LogPlaceCase{"AFifo",
                                   [](const std::filesystem::path& log) {
                                     ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
                                   },
                                   "FIFO"},
                      LogPlaceCase{"ADanglingLink",
                                   [](const std::filesystem::path& log) {
                                     std::filesystem::create_symlink(
                                         log.parent_path() / "gone" / "ZORNIKA.LOG", log);
                                   },
                                   "リンク先がありません"},
                      LogPlaceCase{"ALinkToAFolderThatIsNoFolder",
                                   [](const std::filesystem::path& log) {
                                     std::filesystem::create_symlink(
                                         log.parent_path() / "ZORNIKA.INI" / "x", log);
                                   },
                                   "リンク先がありません"}),
    qx::testing::ByName());

// The log opens, and a later line of it cannot be written: the disk fills up, or the file reaches
// the size the run may write. Wherever in the run that happens, the build script learns it from
// the status and stderr, with the reason; a run whose every line fits ends as made.
TEST_F(RunMakeTest, ALogLineThatCannotBeWrittenAfterTheOpenEndsTheRunWithOneSayingWhy) {
  Write("make");
  ASSERT_EQ(Run({"/make", kMini}).status, kMakeDone);
  const auto before = std::filesystem::file_size(dir / "prog/ZORNIKA.LOG");
  ASSERT_EQ(Run({"/make", kMini}).status, kMakeDone);
  // What one run adds to the log.
  const auto run = std::filesystem::file_size(dir / "prog/ZORNIKA.LOG") - before;
  ASSERT_GT(run, 2u);
  constexpr rlim_t kLimit = 64 * 1024;
  const std::string said = "ログファイル " + (dir / "prog/ZORNIKA.LOG").string() +
                           " に書き込めません。(" + text::to_utf8(winapi::system_reason(EFBIG)) +
                           ")";
  for (const std::uintmax_t room : {std::uintmax_t{0}, std::uintmax_t{1}, run / 2, run - 1, run}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " of " + std::to_string(run) + " bytes");
    // Earlier runs' lines fill the log up to the room left.
    const std::string line(78, 'x');
    std::string earlier;
    while (earlier.size() < kLimit - room) earlier += line + "\r\n";
    earlier.resize(kLimit - room);
    dir.write("prog/ZORNIKA.LOG", earlier);
    const Outcome out = Run({"/make", kMini}, kLimit);
    if (room == run) {
      EXPECT_EQ(out.status, kMakeDone) << out.errors;
      EXPECT_EQ(out.errors, "");
    } else {
      EXPECT_EQ(out.status, kMakeAborted);
      EXPECT_NE(out.errors.find(said), std::string::npos) << out.errors;
    }
  }
}

struct FrxCase {
  const char* name;
  std::function<void(qx::testing::TempFolder& dir)> make;  // the binary file as it stands
  std::string reason;                                      // what the log says of it (UTF-8)
};
void PrintTo(const FrxCase& c, std::ostream* os) { *os << c.name; }

struct UnreadableFrxTest : RunMakeTest, ::testing::WithParamInterface<FrxCase> {};

// The form takes an example from its binary file, which cannot be read: the log names that file
// with the reason, and the item without an example is refused as showing nothing.
TEST_P(UnreadableFrxTest, ABinaryFormFileThatCannotBeReadIsNamedWithItsReason) {
  WriteWithExampleInBinaryFile();
  GetParam().make(dir);
  const auto table_before = dir.read("make/FR_MINI.SMR");
  EXPECT_EQ(Run({"/make", kMini}).status, kMakeAborted);
  const ustring log = Log();
  EXPECT_EQ(Count(log,
                  u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\make\\FR_MINI.FRM のバイナリファイル C:\\make\\FR_MINI.frx "
                  u"が読めません。\r\n(" +
                      text::from_utf8(GetParam().reason)),
            1)
      << text::to_utf8(log);
  EXPECT_EQ(dir.read("make/FR_MINI.SMR"), table_before);
  EXPECT_FALSE(Has("make/FR_MINI.PSI"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableFrxTest,
    ::testing::Values(
        FrxCase{"Missing", [](qx::testing::TempFolder&) {}, "ファイルまたはフォルダがありません"},
        FrxCase{"AFolder",
                [](qx::testing::TempFolder& d) {
                  std::filesystem::create_directory(d / "make/FR_MINI.frx");
                },
                "ファイルではなくフォルダです。"},
        FrxCase{"CutShort",
                [](qx::testing::TempFolder& d) {
                  d.write("make/FR_MINI.frx", std::string("\x05"
                                                          "99",
                                                          3));
                },
                "オフセット 0 の値が途中で切れています。"},
        // A regular file whose every read fails: the process's own memory at address 0.
        FrxCase{"AReadTheSystemRefuses",
                [](qx::testing::TempFolder& d) {
                  std::filesystem::create_symlink("/proc/self/mem", d / "make/FR_MINI.frx");
                },
                text::to_utf8(winapi::system_reason(EIO))}),
    qx::testing::ByName());

// Without its settings the tool maps no drive, and a project on another drive is refused for
// the settings file it could not read, not for a setting that may well be right in it.
TEST_F(RunMakeTest, ASettingsFileThatCannotBeReadIsBlamedForAnUnmappedDrive) {
  Write("make");
  const std::filesystem::path ini = dir / "prog/ZORNIKA.INI";
  std::filesystem::remove(ini);
  ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
  const Outcome out = Run({"/make", kMini});
  EXPECT_EQ(out.status, kMakeAborted);
  const ustring told = Log() + text::from_utf8(out.errors);
  EXPECT_NE(told.find(u"ドライブ C: が割り当てられていません (設定ファイル " +
                      text::from_utf8(ini.string()) + u" が読めません"),
            ustring::npos)
      << text::to_utf8(told);
  EXPECT_EQ(told.find(u"Drives"), ustring::npos) << text::to_utf8(told);
}

// Without its settings the tool maps no drive: the project is given by its host path.
TEST_F(RunMakeTest, AFifoInPlaceOfTheSettingsFileIsPassedOverWithoutWaiting) {
  Write("make");
  std::filesystem::remove(dir / "prog/ZORNIKA.INI");
  ASSERT_EQ(::mkfifo((dir / "prog/ZORNIKA.INI").c_str(), 0600), 0);
  EXPECT_EQ(Run({"/make", (dir / "make/MINI.VBP").string()}).status, kMakeDone);
}

}  // namespace
}  // namespace qx::analysis
