// The run log, the reporter and the end of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"

namespace qx::analysis {
namespace {

using qx::testing::TempFolder;

// A tool whose log lies in a folder of its own.
struct LogFixture {
  TempFolder dir;
  Tool tool;
  LogFixture() {
    tool.Paths.start_folder = dir.path();
    // The folder has to end in a backslash, because file and folder names are appended to it
    // directly.
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.ProjectPath = u"Z:\\p\\受注.vbp";
  }
  // The log is stored in cp932, so it is decoded before it is compared. The default name is the
  // one used by the empty edition.
  ustring Log(std::string_view name = "ZORNIKA.LOG") const {
    return text::from_cp932(dir.read(name));
  }
};

struct RunLogTest : ::testing::Test, LogFixture {};

// The log is opened by the first line written, and it is there that batch mode decides between
// appending and emptying the file.
TEST_F(RunLogTest, InteractiveRunsReplaceTheLogBatchRunsAppend) {
  struct Case {
    bool batch;
    std::u16string after;
  };
  for (const Case& c : {Case{false, u"二\r\n"}, Case{true, u"一\r\n二\r\n"}}) {
    // Written anew for each case, so that the result of the one before does not count.
    dir.write("ZORNIKA.LOG", *text::to_cp932(u"一\r\n"));
    // A Tool opens its log only once, so each case needs a fresh one.
    Tool run;
    run.Paths = tool.Paths;
    run.LogFolder = tool.LogFolder;
    run.BatchMode = c.batch;
    LogWrite(run, u"二");
    run.Log.Close();
    EXPECT_EQ(Log(), c.after) << c.batch;
  }
}

TEST_F(RunLogTest, TheLogAndTheTranscriptAreNamedByTheEdition) {
  struct Case {
    ustring edition;
    std::string log, transcript;
  };
  for (const Case& c :
       {Case{u"", "ZORNIKA.LOG", "ZORNIKA.IDE"}, Case{u"dwf", "ZORNIKA.LOG", "ZORNIKA.IDE"},
        Case{u"ukz", "QUELLOR.LOG", "QUELLOR.IDE"}, Case{u"hhh", "QUELLOR.LOG", "QUELLOR.IDE"}}) {
    tool.Edition = c.edition;
    EXPECT_EQ(LogFile(tool), dir / c.log) << text::to_utf8(c.edition);
    EXPECT_EQ(IdeTranscriptFile(tool), dir / c.transcript) << text::to_utf8(c.edition);
  }
}

// é has no cp932 form and becomes a question mark, while ① has one and stays. A line break inside
// the text is kept and one more is added at the end.
TEST_F(RunLogTest, WritesCp932LinesWithQuestionMarksForTheRest) {
  tool.Edition = u"ukz";
  LogWrite(tool, u"café ①\r\n続き");
  tool.Log.Close();
  EXPECT_EQ(dir.read("QUELLOR.LOG"), "caf? " + *text::to_cp932(u"①\r\n続き\r\n"));
}

// A log that cannot be opened stays unopened for the run, which goes on without it; the person at
// the window is told once in a box, a batch run (which says it on its error output) not at all.
TEST_F(RunLogTest, AFailedOpenIsSaidOnceInABoxAndTheRunGoesOnWithoutTheLog) {
  struct Case {
    std::string name;
    // Applied to the run's own Tool after the good settings were copied, so the fixture's settings
    // stay usable for the next round.
    std::function<void(Tool&)> spoil;
    // An empty reason is found in every text, so for those cases only the file name in the box is
    // really checked.
    std::string reason;
  };
  const Case cases[] = {
      {"MissingFolder", [](Tool& t) { t.LogFolder += u"missing\\"; }, ""},
      {"LogIsAFolder", [this](Tool&) { std::filesystem::create_directory(dir / "ZORNIKA.LOG"); },
       "(ファイルではなくフォルダです。)"},
      {"UnmappedDrive", [](Tool& t) { t.LogFolder = u"Q:\\"; }, ""},
  };
  for (const Case& c : cases) {
    for (const bool batch : {false, true}) {
      SCOPED_TRACE(c.name + (batch ? " batch" : ""));
      // Clears the folder that the LogIsAFolder case leaves in the log's place.
      std::filesystem::remove_all(dir / "ZORNIKA.LOG");
      forms::Session session;
      qx::testing::Driver d{session};
      Tool run;
      run.Paths = tool.Paths;
      run.LogFolder = tool.LogFolder;
      run.BatchMode = batch;
      c.spoil(run);
      d.answer_box(forms::vbOK);
      // Two lines and the end of the run all reach for the log, yet at most one box may come of
      // it.
      d.run([&] {
        LogWrite(run, u"a");
        // A folder made meanwhile gets no log either: the open is tried once.
        std::filesystem::create_directory(dir / "missing");
        LogWrite(run, u"b");
        FinishRun(run, false);
      });
      // Closing changes only a log that is open, so the failed state outlasts FinishRun.
      EXPECT_EQ(run.Log.state(), RunLogFile::State::Failed);
      EXPECT_FALSE(std::filesystem::is_regular_file(dir / "ZORNIKA.LOG"));
      EXPECT_FALSE(dir.exists("missing/ZORNIKA.LOG"));
      // Removed again so that the batch round of MissingFolder also starts without the folder.
      std::filesystem::remove_all(dir / "missing");
      ASSERT_EQ(d.boxes().size(), batch ? 0u : 1u);
      // The checks below read the first box, which a batch run does not have.
      if (batch) continue;
      const std::string box = text::to_utf8(d.boxes()[0].box.prompt);
      EXPECT_TRUE(box.starts_with("ログファイル ")) << box;
      EXPECT_NE(box.find("ZORNIKA.LOG に書き込めません。("), std::string::npos) << box;
      EXPECT_NE(box.find(c.reason), std::string::npos) << box;
    }
  }
}

// Once the log is closed, each further line opens the file again for appending, without the flag
// that creates it. The line b thus lands below the closing rule, and after the removal the line c
// is dropped.
TEST_F(RunLogTest, ALineAfterTheEndOfTheRunIsAppendedButNeverRecreatesTheLog) {
  LogWrite(tool, u"a");
  FinishRun(tool, false);
  LogWrite(tool, u"b");
  EXPECT_EQ(Log(), u"a\r\n" + ustring(80, u'-') + u"\r\nb\r\n");
  std::filesystem::remove(dir / "ZORNIKA.LOG");
  LogWrite(tool, u"c");
  EXPECT_FALSE(dir.exists("ZORNIKA.LOG"));
}

// The mark comes from the icon bits, the digit from the low three bits. 36 is 32 + 4 and gives ?4;
// 127 is 112 + 15, where 112 has no mark and 15 leaves 7. The bits 128 and 256 change nothing, and
// 80, being 64 + 16, is no known icon and gets a blank.
TEST(ReporterLine, MarksSeverityAndButtons) {
  struct Case {
    int style;
    ustring line;
  };
  const Case cases[] = {
      {0, u" 0 t"},  {16, u"X0 t"}, {32 + 4, u"?4 t"},   {48, u"!0 t"},       {64, u"*0 t"},
      {65, u"*1 t"}, {80, u" 0 t"}, {48 + 256, u"!0 t"}, {48 + 128, u"!0 t"}, {127, u" 7 t"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReporterLine(u"t", c.style), c.line) << c.style;
}

// A message that is not boxed answers 6, the Yes button, so callers go on as if agreed. OmitInfo
// holds back the box of information messages only, and in edition hhh their log line too. Kadeon
// in mode MsgLess leaves the box to critical messages. Batch mode and no_box suppress the box but
// not the line.
TEST(MsgReport, LogsAndBoxesByFlagsEditionAndMode) {
  struct Case {
    int style;
    bool omit_info, batch, no_box;
    ustring edition;
    bool kadeon;
    ustring mode;
    ustring logged;  // "" none
    bool boxed;
    int answer;
  };
  const Case cases[] = {
      {48, false, false, false, u"", false, u"Msg", u"!0 m", true, 1},
      {65, false, false, false, u"", false, u"Msg", u"*1 m", true, 2},
      {36, false, false, false, u"dwf", false, u"", u"?4 m", true, 7},
      {64, true, false, false, u"", false, u"Msg", u"*0 m", false, 6},
      {64, true, false, false, u"hhh", false, u"hhh", u"", false, 6},
      {64, false, false, false, u"hhh", false, u"hhh", u"*0 m", true, 1},
      {16, true, false, false, u"hhh", false, u"hhh", u"X0 m", true, 1},
      {80, false, false, false, u"", false, u"Msg", u" 0 m", false, 6},
      {16, false, true, false, u"", false, u"Msg", u"X0 m", false, 6},
      {48, false, false, true, u"", false, u"Msg", u"!0 m", false, 6},
      {16, false, false, false, u"", true, u"MsgLess", u"X0 m", true, 1},
      {48, false, false, false, u"", true, u"MsgLess", u"!0 m", false, 6},
      {48, false, false, false, u"", true, u"Msg", u"!0 m", true, 1},
      {0, false, false, false, u"vvv", true, u"", u" 0 m", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // A folder and a Tool for each case, so the log holds nothing but this case's line.
    LogFixture f;
    f.tool.OmitInfo = c.omit_info;
    f.tool.BatchMode = c.batch;
    f.tool.Edition = c.edition;
    f.tool.Kadeon = c.kadeon;
    f.tool.AnalysisMode = c.mode;
    f.tool.ProductTitle = u"題";
    forms::Session s;
    qx::testing::Driver d(s);
    // An answer is queued only where a box is expected.
    if (c.boxed) d.answer_box(c.answer);
    int answer = 0;
    d.run([&] { answer = MsgReport(f.tool, u"m", c.style, c.no_box); });
    f.tool.Log.Close();
    const std::string log_name = c.edition == u"hhh" ? "QUELLOR.LOG" : "ZORNIKA.LOG";
    EXPECT_EQ(f.Log(log_name), c.logged.empty() ? u"" : c.logged + u"\r\n");
    // An assertion that stops the test, because the lines below index the first box.
    ASSERT_EQ(d.boxes().size(), c.boxed ? 1u : 0u);
    if (c.boxed) {
      EXPECT_EQ(d.boxes()[0].box.style, c.style);
      EXPECT_EQ(d.boxes()[0].box.title, u"題");
      EXPECT_EQ(d.boxes()[0].box.prompt, u"m");
    }
    EXPECT_EQ(answer, c.answer);
  }
}

struct FinishRunTest : ::testing::Test, LogFixture {
  // Declared before the driver, which is constructed on it.
  forms::Session s;
  qx::testing::Driver d{s};
  std::vector<std::filesystem::path> shown;
  int hand_backs = 0, closes = 0;
  FinishRunTest() {
    // The hooks only record that they were called, so the tests can count them without a viewer or
    // a development environment.
    tool.ShowLog = [this](const std::filesystem::path& p) { shown.push_back(p); };
    tool.HandBack = [this] { ++hand_backs; };
    tool.CloseFiles = [this] { ++closes; };
  }
};

// The log is shown only when the caller asks for it and the run is not in batch mode.
TEST_F(FinishRunTest, ShowsTheLogOnlyForEndsOtherThanAGenerationOutsideBatchMode) {
  struct Case {
    bool show_log, batch, shown;
  };
  for (const Case& c :
       {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
    shown.clear();
    Tool run;
    run.Paths = tool.Paths;
    run.LogFolder = tool.LogFolder;
    run.BatchMode = c.batch;
    // The fresh Tool borrows the fixture's hook, so its calls still arrive in shown.
    run.ShowLog = tool.ShowLog;
    FinishRun(run, c.show_log);
    EXPECT_EQ(shown.size(), c.shown ? 1u : 0u) << c.show_log << c.batch;
    if (c.shown) {
      EXPECT_EQ(shown[0], dir / "ZORNIKA.LOG");
    }
    // Nothing was logged before, and Closed can only be reached from an open log, so FinishRun
    // opened the log itself to write its rule.
    EXPECT_EQ(run.Log.state(), RunLogFile::State::Closed);
  }
}

// The file in the log's place is not this run's account (another user's log, a folder): the
// viewer is not handed it at the end, the box at the first failure having said why.
TEST_F(FinishRunTest, ALogTheRunCouldNotWriteIsNotShown) {
  std::filesystem::create_directory(dir / "ZORNIKA.LOG");
  d.answer_box(forms::vbOK);
  d.run([&] { AbortRun(tool); });
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(tool.Log.state(), RunLogFile::State::Failed);
  EXPECT_TRUE(shown.empty()) << shown.front();
}

// Control is handed back when the command line is more than blanks and the start was not flagged
// as external. The text of the options does not matter: the same /tovb command gives either
// result, depending on the flag.
TEST_F(FinishRunTest, HandsBackOnlyWhenStartedFromTheDevelopmentEnvironment) {
  struct Case {
    ustring command;
    bool external, hand_back;
  };
  const Case cases[] = {
      {u"", false, false},
      {u"   ", false, false},
      {u"Z:\\p", false, true},               // a project folder and no option
      {u"/tovb Z:\\p\\a.vbp", false, true},  // past the analysis stage that clears the flag
      {u"/tovb Z:\\p\\a.vbp", true, false},
      {u"/tool Z:\\p\\a.vbp", true, false},
  };
  // One Tool finishes repeatedly here, so the count is reset for each case.
  for (const Case& c : cases) {
    hand_backs = 0;
    forms::App().Command = c.command;
    tool.ExternalStart = c.external;
    FinishRun(tool, false);
    EXPECT_EQ(hand_backs, c.hand_back ? 1 : 0) << text::to_utf8(c.command);
  }
}

TEST_F(FinishRunTest, WritesTheClosingRuleAndClosesTheToolsFiles) {
  LogWrite(tool, u"a");
  FinishRun(tool, false);
  EXPECT_EQ(Log(), u"a\r\n" + ustring(80, u'-') + u"\r\n");
  EXPECT_EQ(closes, 1);
}

// AbortRun does not return to its caller, so the assignment after it must never be reached. By
// then the log has its abort line and closing rule and has been shown once.
TEST_F(FinishRunTest, AbortRunLogsTheAbortShowsTheLogAndEndsTheProgram) {
  bool after = false;
  d.run([&] {
    AbortRun(tool);
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_TRUE(d.ended());
  // The log names the project as the host spells it, not by the drive that stands for its root.
  EXPECT_EQ(Log(),
            u"● /p/受注.vbp に関する処理が中断されました。\r\n" + ustring(80, u'-') + u"\r\n");
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
}  // namespace qx::analysis
