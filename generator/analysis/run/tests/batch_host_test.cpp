// Runs without a person: questions answered so that nothing stops or changes, and no wait for a
// person that never comes.
#include <gtest/gtest.h>

#include "generator/analysis/run/batch_host.h"
#include "generator/analysis/tests/analysis_driver_fixture.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/tests/support.h"

namespace qx::analysis {
namespace {

using qx::testing::TempFolder;

// A session with the batch host in front of it and the log in a temporary folder. The host is
// declared after the session and the tool it refers to, so it is destroyed while both still exist.
struct BatchHostTest : ::testing::Test {
  TempFolder dir;
  Tool tool;
  forms::Session s;
  BatchHost host{s, tool};
  std::vector<std::filesystem::path> shown;
  BatchHostTest() {
    tool.Paths.start_folder = dir.path();
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.BatchMode = true;
    tool.ProjectPath = u"Z:\\p\\a.vbp";
    tool.ShowLog = [this](const std::filesystem::path& p) { shown.push_back(p); };
  }
  ustring Log() const { return text::from_cp932(dir.read("ZORNIKA.LOG")); }
  // The project Z:\p\a.vbp is named by its host path in the abort line, and the rule of 80 dashes
  // marks the end of the run.
  ustring Aborted() const {
    return u"● /p/a.vbp に関する処理が中断されました。\r\n" + ustring(80, u'-') + u"\r\n";
  }
};

TEST_F(BatchHostTest, BoxesGetTheAnswerThatStopsOrChangesNothingAndAreLogged) {
  struct Case {
    int style, answer;
    ustring line;
  };
  // Each line starts with a mark for the icon and a digit for the buttons: vbYesNo is 4 and
  // vbQuestion gives "?", so the fifth case logs "?4". Its default button changes neither the line
  // nor the answer.
  const Case cases[] = {
      {forms::vbExclamation, forms::vbOK, u"!0 q [OK]"},
      {forms::vbOKCancel + forms::vbInformation, forms::vbCancel, u"*1 q [Cancel]"},
      {forms::vbAbortRetryIgnore + forms::vbCritical, forms::vbAbort, u"X2 q [Abort]"},
      {forms::vbYesNoCancel + forms::vbQuestion, forms::vbCancel, u"?3 q [Cancel]"},
      {forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2, forms::vbNo, u"?4 q [No]"},
      {forms::vbRetryCancel, forms::vbCancel, u" 5 q [Cancel]"},
  };
  ustring log;
  for (const Case& c : cases) {
    int answer = 0;
    s.call([&] { answer = forms::MsgBox(u"q", c.style, u"t"); });
    EXPECT_EQ(answer, c.answer) << c.style;
    log += c.line + u"\r\n";
  }
  // The run has not ended here, so the log is closed by hand before the file is read back.
  tool.Log.Close();
  EXPECT_EQ(Log(), log);
  EXPECT_FALSE(s.ended());
}

TEST_F(BatchHostTest, AFileDialogIsCancelled) {
  forms::Form& f = s.create_form(u"FR_QXVB");
  auto& dialog = f.add<forms::CommonDialog>(u"FileName");
  // With CancelError set, a cancelled dialog raises an error, which is how the test notices the
  // cancel.
  dialog.CancelError = true;
  bool cancelled = false;
  s.call([&] {
    try {
      dialog.ShowOpen();
    } catch (const forms::DialogCancelled&) {
      cancelled = true;
    }
  });
  EXPECT_TRUE(cancelled);
}

TEST_F(BatchHostTest, AModalFormEndsTheRunAsAborted) {
  forms::Form& main = s.create_form(u"FR_QXVB");
  forms::Form& dialog = s.create_form(u"frmFormSlct");
  // Stays false because the abort leaves the handler from inside the modal Show, so the statement
  // after it is not reached.
  bool after = false;
  s.call([&] {
    main.Show();
    dialog.Show(forms::vbModal);
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(Log(), Aborted());
  EXPECT_TRUE(shown.empty());  // never the viewer in batch mode
}

TEST_F(BatchHostTest, AnIdleLoopEndsTheRunAsAbortedOnceNoTimerIsLeft) {
  forms::Form& main = s.create_form(u"FR_QXVB");
  auto& timer = main.add<forms::Timer>(u"TM_StartUp");
  int ticks = 0;
  timer.Interval(300);
  timer.on_timer = [&] {
    // Turning itself off on the second tick leaves no timer due, which sends the next idle wait
    // down the aborting path.
    if (++ticks == 2) timer.Enabled(false);
  };
  s.call([&] {
    main.Show();
    timer.Enabled(true);
  });
  s.run();
  EXPECT_EQ(ticks, 2);  // the waits for the timer took no time
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(Log(), Aborted());
}

TEST_F(BatchHostTest, ARunThatEndsByItselfIsNoAbort) {
  forms::Form& main = s.create_form(u"FR_QXVB");
  auto& timer = main.add<forms::Timer>(u"TM_StartUp");
  timer.Interval(10);
  timer.on_timer = [&] {
    LogWrite(tool, u"done");
    // Writes the closing rule without an abort line; End then stops the session before the idle
    // loop can wait again.
    FinishRun(tool, false);
    forms::End();
  };
  s.call([&] {
    main.Show();
    timer.Enabled(true);
  });
  s.run();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(Log(), u"done\r\n" + ustring(80, u'-') + u"\r\n");
}

using namespace driver_test;

// ---- the analysis run unattended ----

struct BatchRunTest : AnalysisDriverTest {
  // Optional, so that the host can be created in the constructor's body, after batch mode is on.
  std::optional<BatchHost> batch;
  BatchRunTest() {
    tool.BatchMode = true;
    batch.emplace(session, tool);
  }
  ~BatchRunTest() override { batch.reset(); }
};

TEST_F(BatchRunTest, AMissingSummaryTableIsCancelledAndTheRunAborted) {
  Write("main");
  // The missing table raises a question with OK and Cancel; the host's Cancel is what leads to the
  // abort line.
  std::filesystem::remove(dir / "main/order/FR_ORDER.SMR");
  Analyse(kOrder);

  EXPECT_TRUE(driver.ended());
  EXPECT_TRUE(Log().ends_with(kOrderFormReports + u"*1 " +
                              MissingTableQuestion(u"C:\\main\\order\\FR_ORDER.SMR") +
                              u" [Cancel]\r\n" + AbortLine(kOrder) + u"\r\n" + kRule + u"\r\n"));
  EXPECT_FALSE(shown_log);
}

TEST_F(BatchRunTest, AnUnreadableProjectAbortsWithoutAFileDialog) {
  Analyse(u"C:\\bad\\MISSING.VBP");
  EXPECT_TRUE(driver.ended());
  EXPECT_EQ(FileDialogs(), 0);
  EXPECT_TRUE(Log().ends_with(AbortLine(u"C:\\bad\\MISSING.VBP") + u"\r\n" + kRule + u"\r\n"));
  EXPECT_FALSE(shown_log);
}

TEST_F(BatchRunTest, AFormUnderAnotherExtensionEndsWithTheDialogCancelled) {
  Write("bad");
  Analyse(u"C:\\bad\\otherext\\OTHEREXT.VBP");
  EXPECT_TRUE(driver.ended());
  // The dialog is asked for once and comes back cancelled; the abort line that follows names no
  // project.
  EXPECT_EQ(FileDialogs(), 1);
  EXPECT_TRUE(Log().ends_with(u"がプロジェクトファイルでないというエラーも考えられます。\r\n" +
                              AbortLine(u"") + u"\r\n" + kRule + u"\r\n"));
  EXPECT_FALSE(shown_log);
}

}  // namespace
}  // namespace qx::analysis
