// The screen's frame: the load, the start-up timer, Activate, Resize and Unload, and the screen
// found by its name.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/screen.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// Builds a line in the form the API log uses, the call's name and then its arguments with a blank
// before each: "ImmReleaseContext" with 77 and 88 gives "ImmReleaseContext 77 88".
std::string Hwnds(std::string call, std::initializer_list<long> args) {
  for (long a : args) call += " " + std::to_string(a);
  return call;
}

class Startup : public ScreenTest {};

// ---- the load -----------------------------------------------------------------------------------

TEST_F(Startup, LoadRegistersTheControlsByControlIndex) {
  // These counts belong to the whole process and other tests may have raised them already, so the
  // checks below compare with the values before the load, not with fixed numbers.
  const int screens = rt::QX_ScreenCount, ctl_count = rt::QX_CtlCount;
  Load();

  EXPECT_EQ(rt::QX_ScreenCount, screens + 1);
  EXPECT_EQ(pp().ScreenSlot, screens);
  EXPECT_EQ(pp().CtlBase, ctl_count);
  // Three head controls, four rows of three columns and one tail control: 3 + 12 + 1 = 16. The
  // rest box is not counted.
  EXPECT_EQ(pp().CtlCount, 16);
  EXPECT_EQ(rt::QX_CtlCount, ctl_count + 16);
  // head 0-2, row r column c at 3 + 3r + c, the tail at 15; the rest box after them
  std::vector<fm::Control*> expected = {form.code, form.name, form.flag};
  // Row 3 is registered although the window has room for rows 0 to 2 only, so the tail's index
  // depends on the rows that exist and not on those shown.
  for (int r = 0; r <= 3; ++r)
    for (const char16_t* column : {u"BD_Qty", u"BD_Price", u"BD_Amount"})
      expected.push_back(form.form.control(column, r));
  expected.push_back(form.total);
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(expected[static_cast<size_t>(i)], nullptr);
    EXPECT_EQ(rt::ControlAt(pp(), i), expected[static_cast<size_t>(i)]);
    EXPECT_EQ(expected[static_cast<size_t>(i)]->TabIndex(), i);
  }
  EXPECT_EQ(form.rest->TabIndex(), 16);
  const auto slot = static_cast<size_t>(pp().ScreenSlot);
  EXPECT_EQ(rt::ScreenObjects.StartUp[slot], form.timer);
  EXPECT_EQ(rt::ScreenObjects.CursorRest[slot], form.rest);
  EXPECT_EQ(rt::ScreenObjects.Mode[slot], form.mode);
  EXPECT_EQ(rt::ScreenObjects.Message[slot], form.message);
  // Both message entries of the slot point to the same control on this form.
  EXPECT_EQ(rt::ScreenObjects.Message2[slot], form.message);
  EXPECT_EQ(rt::ScreenObjects.Scrl1[slot], form.scroll);
}

TEST_F(Startup, LoadParsesTheStatementsIntoPositionsAndNames) {
  // The added line must take up neither a position nor a name: the body still starts at position 4
  // and the names below do not contain it.
  def.statements.insert(def.statements.begin() + 4, u"ED_Extra 2222 name 4 4 - L - N - - 1 -");
  Load();

  EXPECT_EQ(pp().Body1Pos, 4);
  EXPECT_EQ(pp().LineItems1, 4);
  // Six lines of four items follow the four head items: 4 + 6 * 4 = 28. The single tail item makes
  // the count 29.
  EXPECT_EQ(pp().TailPos, 28);
  EXPECT_EQ(pp().ItemCount, 29);
  // 29 items, one spare position at 29 and a save row of four from 30 to 33 make 34.
  EXPECT_EQ(s().items.size(), 34u);  // a spare position and the save row
  EXPECT_EQ(pp().ScreenName, u"TEST");
  EXPECT_EQ(pp().FormFile, u"TEST.FRM");
  EXPECT_EQ(pp().FormName, u"FR_TEST");
  // one entry per statement read, the extension line skipped
  std::vector<std::string> names;
  for (const auto& n : s().names) names.push_back(u8(n));
  EXPECT_THAT(names, ElementsAre("HD_Code", "HD_Name", "HD_Flag", "HV_Memo", "BD_Qty", "BD_Price",
                                 "BD_Amount", "BV_Note", "TL_Total"));
  EXPECT_EQ(item(0).DispLen, 6);
  EXPECT_EQ(item(2).ObjType, rt::kCheckBox);
  EXPECT_EQ(item(28).DispLen, 10);
  EXPECT_EQ(item(28).Pos, 28);
  EXPECT_EQ(item(28).ObjType, rt::kLabel);
}

TEST_F(Startup, LineZeroIsCopiedOverEveryFurtherLine) {
  Load();
  for (int line = 1; line <= 5; ++line)
    for (int c = 0; c < 4; ++c) {
      SCOPED_TRACE(::testing::Message() << "line " << line << " column " << c);
      const ItemDef& from = item(4 + c);
      const ItemDef& to = item(4 + 4 * line + c);
      EXPECT_EQ(to.Pos, 4 + 4 * line + c);
      EXPECT_EQ(to.InOut, from.InOut);
      EXPECT_EQ(to.DispLen, from.DispLen);
      EXPECT_EQ(to.DispType, from.DispType);
      EXPECT_EQ(to.Align, from.Align);
      EXPECT_EQ(to.Class, from.Class);
      EXPECT_EQ(to.ObjType, from.ObjType);
      EXPECT_EQ(to.Block, from.Block);
    }
  // the copy starts its statuses afresh, even where the statement made an output item settled
  EXPECT_EQ(item(6).Status, 8);
  EXPECT_EQ(item(10).Status, 0);
  EXPECT_EQ(item(10).SetStatus, 0);
  EXPECT_TRUE(item(10).PrevValue.is_null());
}

TEST_F(Startup, AScreenWithoutTailStatementsCopiesTheLinesAfterTheLast) {
  // The tail statement is the last one. Its control is taken out of the binding as well, so that
  // statements and controls still agree.
  def.statements.pop_back();
  form.total = nullptr;
  Load();
  EXPECT_EQ(pp().ItemCount, 28);
  EXPECT_EQ(item(27).DispLen, 8);
  EXPECT_EQ(item(26).ObjType, rt::kLabel);
}

TEST_F(Startup, LoadLaysOutTheRowsAboveTheTail) {
  // Texts left in the controls from design time. The load has to blank them, which is checked
  // further down.
  form.name->Text(u"left over");
  form.amount->Caption(u"999");
  Load();

  EXPECT_FLOAT_EQ(pp().Body1Top, 1500);
  EXPECT_FLOAT_EQ(pp().RowHeight, 285);
  EXPECT_EQ(pp().LastShown1, 2);
  // The first control index past the shown rows: 3 head controls plus 3 rows of 3 columns.
  EXPECT_EQ(pp().ShownEndCtl, 12);
  EXPECT_EQ(pp().PageStep, 2);
  EXPECT_EQ(form.price->Top(), 1500);  // 60 twips low: snapped back
  for (int r = 1; r <= 2; ++r) {
    EXPECT_EQ(form.row(u"BD_Qty", r).Top(), 1500 + 285 * r);
    EXPECT_EQ(form.row<fm::Label>(u"BD_Amount", r).Top(), 1500 + 285 * r);
  }
  EXPECT_EQ(form.row(u"BD_Qty", 3).Top(), 1500);  // never shown, never placed
  EXPECT_FALSE(form.row(u"BD_Qty", 3).Visible());
  EXPECT_EQ(form.scroll->Top(), 1500);
  // The bar spans the three shown rows: three pitches of 285 and 15 more, 870 in all.
  EXPECT_EQ(form.scroll->Height(), 285 * 3 + 15);
  EXPECT_EQ(form.scroll->LargeChange(), 2);
  EXPECT_TRUE(form.scroll->Visible());
  EXPECT_FALSE(form.scroll->TabStop());
  EXPECT_FALSE(form.rest->TabStop());
  EXPECT_EQ(form.name->Text(), u"");
  EXPECT_EQ(form.amount->Caption(), u"");
  EXPECT_EQ(form.mode->Caption(), u"追加");
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
  EXPECT_EQ(pp().CleanMode, rt::kAppend);
  EXPECT_TRUE(form.code->TabStop());
  // The check box is passed over by the Tab key but stays enabled.
  EXPECT_FALSE(form.flag->TabStop());
  EXPECT_TRUE(form.flag->Enabled());
}

TEST_F(Startup, ActivateShowsTheRowsTheWindowHasRoomFor) {
  Load();
  EXPECT_TRUE(pp().Activated);
  // The loop starts at 1 because row 0 is the design row; rows 1 and 2 have to be made visible.
  for (int r = 1; r <= 2; ++r) EXPECT_TRUE(form.row(u"BD_Price", r).Visible()) << r;
  EXPECT_FALSE(form.row(u"BD_Price", 3).Visible());
}

// The tool's pitches: rows 285 apart at design, 270 shown, the half 142.5 rounded half to even.
struct SnapCase {
  int offset;   // row-0 control below the row top
  int snapped;  // its Top afterwards, from the row top
};
void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.offset << " to " << c.snapped; }
class Snap : public Startup, public ::testing::WithParamInterface<SnapCase> {};

// The cases follow an integer division whose operand is first rounded half to even: offset +
// 142.5, rounded, divided by 285, times 270. Offset 142 gives 284.5, which rounds to 284 and stays
// in row 0; rounding half up would make it 285 and row 1. Offset 427 gives 569.5, which rounds to
// 570, so 2 * 270 = 540; cutting off the fraction would give 270.
TEST_P(Snap, RoundsLikeTheLanguage) {
  def.snap = RowSnap{285, 270, 142.5};
  form.price->Top(1500 + GetParam().offset);
  Load();
  EXPECT_EQ(form.price->Top(), 1500 + GetParam().snapped);
}
INSTANTIATE_TEST_SUITE_P(Offsets, Snap,
                         ::testing::Values(SnapCase{0, 0}, SnapCase{142, 0}, SnapCase{143, 270},
                                           SnapCase{426, 270}, SnapCase{427, 540}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so the name
                           // is built from words and numbers instead of the PrintTo text.
                           return "Offset" + std::to_string(info.param.offset) + "To" +
                                  std::to_string(info.param.snapped);
                         });

struct FitCase {
  int tail_below;  // the tail's Top below the row top
  int last_shown;
};
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << "tail " << c.tail_below << " below, rows to " << c.last_shown;
}
class Fit : public Startup, public ::testing::WithParamInterface<FitCase> {};

// In these cases row r is shown when the tail lies at least (r + 1) * 270 + 120 below the row top.
// Row 2 needs 930, so 929 stops at row 1. Row 0 is kept however high the tail is, even at -500,
// and 3000 stops at 3, the last row that has controls.
TEST_P(Fit, ShowsTheRowsThatFitAboveTheTail) {
  // The list needs a single element type, and the amount is a label while the others are not,
  // hence the casts to the common base.
  for (fm::Control* c : {static_cast<fm::Control*>(form.qty), static_cast<fm::Control*>(form.price),
                         static_cast<fm::Control*>(form.amount)}) {
    c->Top(1500);
    // The pitch comes out 15 less than the control's height, so neighbouring rows overlap by that
    // much.
    c->Height(285);  // rows 270 apart
  }
  form.total->Top(1500 + GetParam().tail_below);
  Load();
  EXPECT_FLOAT_EQ(pp().RowHeight, 270);
  EXPECT_EQ(pp().LastShown1, GetParam().last_shown);
  EXPECT_EQ(pp().ShownEndCtl, 3 + 3 * (GetParam().last_shown + 1));
  // With row 0 alone on show the page step would be 0 and paging would not move, so it is never
  // below 1.
  EXPECT_EQ(pp().PageStep, std::max(GetParam().last_shown, 1));
}
INSTANTIATE_TEST_SUITE_P(TailTops, Fit,
                         ::testing::Values(FitCase{660, 1}, FitCase{929, 1}, FitCase{930, 2},
                                           FitCase{300, 0}, FitCase{-500, 0}, FitCase{3000, 3}),
                         [](const auto& info) {
                           // A minus sign is not allowed in a test name, so -500 becomes
                           // "TailAbove500".
                           const int below = info.param.tail_below;
                           return (below < 0 ? "TailAbove" + std::to_string(-below)
                                             : "TailBelow" + std::to_string(below)) +
                                  "ShowsToRow" + std::to_string(info.param.last_shown);
                         });

TEST_F(Startup, AScrollBarIsHiddenWhenEveryLineHasARow) {
  def.LastLine1 = 2;
  Load();
  EXPECT_EQ(pp().LastShown1, 2);
  EXPECT_FALSE(form.scroll->Visible());
}

TEST_F(Startup, ARuntimeOfAnotherVersionEndsTheProgramBeforeAnyStatement) {
  def.version = u"V5.48";
  // The box opens inside the load, so its answer has to be queued first.
  driver.answer_box(fm::vbOK);
  Load();

  ASSERT_EQ(driver.boxes().size(), 1u);
  const auto& box = driver.boxes()[0].box;
  EXPECT_EQ(u8(box.prompt), "再生成が必要です。");
  EXPECT_EQ(box.style, fm::vbCritical);
  EXPECT_EQ(u8(box.title), "ZORNIKA");
  EXPECT_TRUE(driver.ended());
  // The version check comes before everything else in the load: no statement is parsed, no hook is
  // called and the key filter is not touched.
  EXPECT_TRUE(s().items.empty());
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(api.calls.empty());
}

TEST_F(Startup, LoadPurgesTheKeyFilterThenRegistersTheButtonsInOrder) {
  Load();
  const long f = form.form.hwnd();
  // The order is part of the check: the form's old entries are purged first, because a purge after
  // the registrations would wipe them out, and the cancel button goes before the execute button.
  EXPECT_THAT(api.calls, ElementsAre(Hwnds("CspPurgeFilterReq", {f}),
                                     Hwnds("CspAddAltKeyCode", {f, form.cancel->hwnd(), 2}),
                                     Hwnds("CspAddAltKeyCode", {f, form.execute->hwnd(), 2})));
}

TEST_F(Startup, LoadCallsBeginPrgOnceAndArmsTheStartUpTimer) {
  Load();
  EXPECT_THAT(app.calls, ElementsAre("BeginPrg"));
  // The load stops here and leaves the rest to the timer. Until the first tick FirstTick stays
  // true and Ready false, and of the hooks only BeginPrg has run.
  EXPECT_TRUE(form.timer->Enabled());
  EXPECT_EQ(form.timer->Interval(), 1);
  EXPECT_TRUE(pp().FirstTick);
  EXPECT_FALSE(pp().Ready);
  EXPECT_EQ(pp().FormWidth, 6000);
  EXPECT_EQ(pp().FormHeight, 4000);
  ASSERT_NE(FindScreen(u"TEST"), nullptr);
  // Looking the screen up by its name and by its control record must lead to the same object.
  EXPECT_EQ(FindScreen(u"TEST"), &s());
  EXPECT_EQ(ScreenOf(pp()), &s());
}

TEST_F(Startup, AnItemOpenedAtLoadIsLeftOutOfTheFirstTick) {
  // Written in lower case while the statement says HD_Code: the names are matched without regard
  // to case.
  def.open_at_load = {u"hd_code"};
  Load();
  EXPECT_THAT(app.calls, ElementsAre("BeginPrg", "HD_Code.Open"));
  driver.tick(1);
  // The count covers the load and the tick together, so 1 means the tick did not open the item a
  // second time.
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "HD_Code.Open"), 1);
}

// ---- the first tick ----------------------------------------------------------------------------

TEST_F(Startup, FirstTickOpensReadiesAndAppends) {
  Load();
  // Drops BeginPrg from the log, so the list below is the work of the first tick alone.
  app.calls.clear();
  driver.tick(1);

  EXPECT_FALSE(form.timer->Enabled());
  EXPECT_FALSE(pp().FirstTick);
  EXPECT_TRUE(pp().Ready);
  // the form's OPEN first, then the items' in position order (a line item once); then the
  // start command clears the screen (initial values, each line's derivations, INIT)
  EXPECT_THAT(
      app.calls,
      ElementsAre("Open", "HD_Code.Open", "BD_Price.Open", "AppendC", "HD_Code.InitVal",
                  "BD_Amount.Derived 0", "BD_Amount.Derived 1", "BD_Amount.Derived 2",
                  "BD_Amount.Derived 3", "BD_Amount.Derived 4", "BD_Amount.Derived 5", "Init"));
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
  EXPECT_EQ(form.mode->Caption(), u"追加");
  // The code is right-aligned in its six places: five blanks and the 1.
  EXPECT_EQ(form.code->Text(), u"     1");
  EXPECT_FALSE(pp().WriteGuard);
  EXPECT_TRUE(pp().ClearedOnce);
  // the cursor went through the rest box on to the first input item
  EXPECT_EQ(driver.focus(), form.code);
  EXPECT_EQ(pp().RestTarget, -1);
  // The timer has been switched off, so letting more time pass must not run the start-up again.
  driver.tick(100);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "Open"), 1);
}

TEST_F(Startup, ARefusedAppendRunsTheEndCommand) {
  // False from AppendC refuses the start command before the screen is cleared, so the list below
  // has no InitVal, Derived or Init. The end command then closes the items in position order and
  // the form last.
  app.Script("AppendC", {Variant(false)});
  Load();
  driver.answer_box(fm::vbOK);
  driver.tick(1);

  EXPECT_EQ(Prompts(), Lines{"終了します。"});
  EXPECT_THAT(app.calls, ElementsAre("BeginPrg", "Open", "HD_Code.Open", "BD_Price.Open", "AppendC",
                                     "HD_Code.Close", "BD_Price.Close", "Close"));
  EXPECT_TRUE(driver.ended());
  EXPECT_EQ(api.calls.back(), Hwnds("CspPurgeFilterReq", {form.form.hwnd()}));
}

TEST_F(Startup, AbandoningTheEndLeavesTheScreenAsItIs) {
  app.Script("AppendC", {Variant(false)});
  Load();
  // Cancel abandons the end: no CLOSE hook runs and EndReason returns to 0. ClearedOnce stays
  // false because the refused append never got as far as clearing.
  driver.answer_box(fm::vbCancel);
  driver.tick(1);

  EXPECT_FALSE(driver.ended());
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "Close"), 0);
  EXPECT_EQ(pp().EndReason, 0);
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
  EXPECT_FALSE(pp().ClearedOnce);
}

TEST_F(Startup, ASelectStartEntersTheModeTheHookChooses) {
  def.policy.start = StartCommand::Select;
  app.records = {{7, u"山田", true, {{2, 300}}}};
  Start();

  // the record is re-checked and its line re-derived
  EXPECT_THAT(app.calls,
              ElementsAre("BeginPrg", "Open", "HD_Code.Open", "BD_Price.Open", "Select", "UpdateC",
                          "HD_Code.InitVal", "BD_Amount.Derived 0", "BD_Amount.Derived 1",
                          "BD_Amount.Derived 2", "BD_Amount.Derived 3", "BD_Amount.Derived 4",
                          "BD_Amount.Derived 5", "Init", "Current", "HD_Code.Check",
                          "BD_Amount.Derived 0"));
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(form.mode->Caption(), u"更新");
  EXPECT_EQ(form.code->Text(), u"     7");
  // The text box holds the name padded with blanks, so they are trimmed before comparing.
  EXPECT_EQ(qx::text::RTrim(form.name->Text()), u"山田");
  EXPECT_EQ(form.flag->Value(), 1);
  EXPECT_EQ(form.qty->Text(), u"   2");
  EXPECT_EQ(pp().UsedLines1, 1);
  EXPECT_EQ(pp().CleanMode, rt::kUpdate);
  EXPECT_EQ(driver.focus(), form.code);
}

TEST_F(Startup, ARefusedSelectStartRunsTheEndCommand) {
  def.policy.start = StartCommand::Select;
  // At start-up an answer of 0 leads to the end command, whereas a select button pressed later
  // just stays in its mode.
  app.Script("Select", {Variant(std::int16_t{0})});
  app.Script("Close", {Variant(std::int16_t{0})});
  Load();
  driver.answer_box(fm::vbOK);
  driver.tick(1);

  EXPECT_EQ(Prompts(), Lines{"終了します。"});
  EXPECT_FALSE(driver.ended());  // the CLOSE hook said no
  // EndReason is left at -1 when the CLOSE hook refuses, unlike the 0 left when the clerk cancels
  // the question.
  EXPECT_EQ(pp().EndReason, -1);
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
}

TEST_F(Startup, ScreensReadiedByAHookWaitForIt) {
  def.policy.ready = ReadyBy::Hook;
  def.policy.start = StartCommand::Select;
  // With this policy the first tick leaves Ready alone. The UPDATE-end hook sets it through the
  // control record it is given.
  app.hooks.on(FormEvent::UpdateE, [this](FormCall& c) {
    app.calls.push_back("UpdateE");
    c.pp.Ready = true;
    return ItemValue();
  });
  Load();
  driver.answer_box(fm::vbOK);  // no record
  // Starts as true, so the test also fails if the SELECT hook is never called.
  bool ready_at_select = true;
  app.hooks.on(FormEvent::Select, [&](FormCall& c) {
    ready_at_select = c.pp.Ready;
    return Variant(std::int16_t{4});
  });
  driver.tick(1);
  EXPECT_FALSE(ready_at_select);
  EXPECT_TRUE(pp().Ready);
  EXPECT_EQ(app.calls.back(), "UpdateE");
}

TEST_F(Startup, TheBatchHookRunsExecuteWhileItAnswersTrue) {
  app.hooks.on(FormEvent::Batch, [this](FormCall&) {
    app.calls.push_back("Batch");
    return app.Answer("Batch", Variant(false));
  });
  // True and -1 both count as yes. Once the script is used up the hook answers its default, false,
  // so it is asked three times and execute runs twice, with one question each time.
  app.Script("Batch", {Variant(true), Variant(std::int16_t{-1})});
  Load();
  driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
  driver.tick(1);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "Batch"), 3);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "Append"), 2);
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(Prompts(), (Lines{"伝票を発行します。", "伝票を発行します。"}));
}

// ---- later ticks -------------------------------------------------------------------------------

class LaterTicks : public Startup {
 protected:
  // Each test starts from a screen whose start-up is over, with an empty log, so what it finds
  // there comes from the later ticks.
  void SetUp() override {
    Start();
    app.calls.clear();
  }
  // What a handler does that leaves a step for the timer.
  void Defer(int step) {
    driver.run([&] {
      // The step is stored before the timer is enabled, so the tick finds it in place.
      pp().TimerStep = step;
      form.timer->Interval(10);
      form.timer->Enabled(true);
    });
  }
};

TEST_F(LaterTicks, ExecuteRunsOnceAndTheTimerStops) {
  Defer(1);
  driver.answer_box(fm::vbOK);
  driver.tick(10);
  EXPECT_THAT(app.calls, ElementsAre("Append", "HD_Code.InitVal", "BD_Amount.Derived 0",
                                     "BD_Amount.Derived 1", "Init"));
  EXPECT_EQ(pp().TimerStep, 0);
  EXPECT_FALSE(form.timer->Enabled());
  driver.tick(100);
  EXPECT_EQ(app.calls.size(), 5u);
}

TEST_F(LaterTicks, TheFocusStepSendsTheFocusToTheKeptControl) {
  driver.run([&] {
    // The kept control is a control index, so 1 means the name. QX_StartTimer sets the step and
    // arms the timer, and the tick must undo both.
    pp().RestCtl = 1;
    rt::QX_StartTimer(pp());
  });
  driver.tick(10);
  EXPECT_EQ(driver.focus(), form.name);
  EXPECT_EQ(pp().TimerStep, 0);
  EXPECT_FALSE(form.timer->Enabled());
}

TEST_F(LaterTicks, TheReselectStepRunsTheSelectCommand) {
  app.records = {{3, u"x", false, {{1, 10}}}};
  // Step 9 gives the select command, so the same sequence of hooks as in a select start follows,
  // from Select to the derivation of the record's line.
  Defer(9);
  driver.tick(10);
  EXPECT_THAT(app.calls, ElementsAre("Select", "UpdateC", "HD_Code.InitVal", "BD_Amount.Derived 0",
                                     "BD_Amount.Derived 1", "Init", "Current", "HD_Code.Check",
                                     "BD_Amount.Derived 0"));
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  driver.tick(100);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "Select"), 1);
}

TEST_F(LaterTicks, TheTimerHookEndsEveryTickAndMayArmTheTimerAgain) {
  int ticks = 0;
  app.hooks.on(FormEvent::Timer, [&](FormCall&) {
    // The hook arms the timer on its first two calls. The first tick counts 1, the next 1000 ms
    // give two more at 300 ms intervals, and the third call leaves the timer off.
    if (++ticks < 3) {
      form.timer->Interval(300);
      form.timer->Enabled(true);
    }
    return ItemValue();
  });
  // No step is due, which shows that the hook runs on a tick with nothing else to do.
  Defer(0);
  driver.tick(10);
  EXPECT_EQ(ticks, 1);
  driver.tick(1000);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(form.timer->Enabled());
}

TEST_F(LaterTicks, ErrorsOfTheTimerHookAfterTheFocusStepAreIgnored) {
  app.hooks.on(FormEvent::Timer, [](FormCall&) -> ItemValue {
    // The error must not leave the tick, and as the focus step comes before the hook, the cursor
    // has already reached control 0.
    throw qx::basic::BasicError(qx::basic::kErrTypeMismatch, "type mismatch");
  });
  driver.run([&] {
    pp().RestCtl = 0;
    rt::QX_StartTimer(pp());
  });
  driver.tick(10);
  EXPECT_EQ(driver.focus(), form.code);
}

// ---- Resize, Unload, a second load --------------------------------------------------------------

TEST_F(Startup, TheWindowMayShrinkButNotGrowOnceReady) {
  Load();
  driver.resize(form.form, 7000, 5000);  // not ready yet
  EXPECT_EQ(form.form.Width(), 7000);
  // Back to 6000 by 4000 before the tick, so this is the size the window is held to once the
  // screen is ready.
  driver.resize(form.form, 6000, 4000);
  driver.tick(1);
  driver.resize(form.form, 7000, 5000);
  EXPECT_EQ(form.form.Width(), 6000);
  EXPECT_EQ(form.form.Height(), 4000);
  driver.resize(form.form, 5000, 3000);
  EXPECT_EQ(form.form.Width(), 5000);
  EXPECT_EQ(form.form.Height(), 3000);
  // A maximized window is exempt from the limit, so the 9000 below is kept.
  driver.run([&] { form.form.WindowState(fm::vbMaximized); });
  driver.resize(form.form, 9000, 7000);
  EXPECT_EQ(form.form.Width(), 9000);
}

struct CloseCase {
  const char* name;
  std::optional<int> answer;  // nothing: the form has no CLOSE hook
  bool ends, stays, purges;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
// Another window keeps the program running when the screen's window closes.
class Closing : public Startup {
 protected:
  void SetUp() override {
    // Without this window, closing the screen's own would leave the program with none, and a plain
    // unload could not be told from an answer that ends the program.
    driver.run([&] { session.create_form(u"FR_Other").Show(); });
  }
};
class Unload : public Closing, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Unload, TheCloseAnswerDecides) {
  const CloseCase& c = GetParam();
  if (c.answer)
    app.Script("Close", {Variant(std::int16_t(*c.answer))});
  else
    app.hooks.form.erase(FormEvent::Close);
  Start();
  app.calls.clear();
  api.calls.clear();
  driver.close(form.form);

  EXPECT_TRUE(driver.boxes().empty());  // closing the window is the answer to the end question
  // The items' CLOSE hooks come before the form's, so they have run even when the form's hook then
  // answers 0 and the window stays.
  std::vector<std::string> closes = {"HD_Code.Close", "BD_Price.Close"};
  if (c.answer) closes.push_back("Close");
  EXPECT_EQ(app.calls, closes);
  EXPECT_EQ(driver.ended(), c.ends);
  EXPECT_EQ(form.form.loaded(), c.stays);
  const Lines purge = {Hwnds("CspPurgeFilterReq", {form.form.hwnd()})};
  EXPECT_EQ(api.calls, c.purges ? purge : Lines{});
  // 11 is left only when the close ends the program; a refusal and a plain unload both leave -1.
  EXPECT_EQ(pp().EndReason, c.ends ? 11 : -1);
  // After an unload the slot number stays in the record, but the name is no longer found and the
  // slot's controls are emptied, so nothing can reach a control that is gone.
  if (!c.stays && !c.ends) {
    EXPECT_EQ(FindScreen(u"TEST"), nullptr);
    EXPECT_EQ(rt::ControlAt(pp(), 0), nullptr);
    EXPECT_EQ(rt::ScreenObjects.StartUp[static_cast<size_t>(pp().ScreenSlot)], nullptr);
    EXPECT_FALSE(form.timer->Enabled());
  }
}
// Answer 1 and a form without the hook behave alike. Answer 2 also unloads but leaves the key
// filter as it is, and 0 touches nothing beyond the items' CLOSE hooks.
INSTANTIATE_TEST_SUITE_P(
    Answers, Unload,
    ::testing::Values(CloseCase{"MinusOneEnds", -1, true, false, true},
                      CloseCase{"ZeroKeepsTheWindow", 0, false, true, false},
                      CloseCase{"OneUnloads", 1, false, false, true},
                      CloseCase{"TwoUnloadsWithoutPurge", 2, false, false, false},
                      CloseCase{"WithoutHookUnloads", std::nullopt, false, false, true}),
    CaseName());

TEST_F(Closing, ReleasesAKeptInputMethodContext) {
  Start();
  // Arbitrary handles that only have to turn up in the release call, window first and context
  // second, after the purge.
  pp().ImeWindow = 77;
  pp().ImeContext = 88;
  api.calls.clear();
  driver.close(form.form);
  EXPECT_THAT(api.calls, ElementsAre(Hwnds("CspPurgeFilterReq", {form.form.hwnd()}),
                                     Hwnds("ImmReleaseContext", {77, 88})));
}

TEST_F(Closing, ASecondLoadKeepsSlotAndTableAndParsesNothing) {
  Start();
  const int slot = pp().ScreenSlot, base = pp().CtlBase;
  // Taken while the screen is registered; the second load must reuse its slot and control range,
  // so neither count may grow.
  const int screens = rt::QX_ScreenCount, controls = rt::QX_CtlCount;
  driver.close(form.form);
  ASSERT_FALSE(form.form.loaded());
  s().items[1].Format = u"kept";  // a parse would overwrite it
  app.calls.clear();
  api.calls.clear();

  Start();
  EXPECT_EQ(pp().ScreenSlot, slot);
  EXPECT_EQ(pp().CtlBase, base);
  EXPECT_EQ(rt::QX_ScreenCount, screens);
  EXPECT_EQ(rt::QX_CtlCount, controls);
  EXPECT_EQ(item(1).Format, u"kept");
  // A second parse would have added the nine names again.
  EXPECT_EQ(s().names.size(), 9u);
  // Control 14 is the last column of row 3: 3 + 3 * 3 + 2. The table was emptied by the unload, so
  // the same places must be filled again.
  EXPECT_EQ(rt::ControlAt(pp(), 14), form.form.control(u"BD_Amount", 3));
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "BeginPrg"), 1);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "Open"), 1);
  // The purge and the two buttons, as in a first load: the key filter is set up again even though
  // the statements are not parsed.
  EXPECT_EQ(api.calls.size(), 3u);
  EXPECT_TRUE(pp().Ready);
  EXPECT_EQ(FindScreen(u"TEST"), &s());
}

// The run-time fields start afresh: nothing the clerk did before the window closed shows.
TEST_F(Closing, ASecondLoadStartsAsTheFirst) {
  Start();
  // Controls 3, 6 and 9 are the quantities of rows 0, 1 and 2. Filling them puts enough lines in
  // use for the bar to scroll, which the assert below confirms.
  for (const int ctl : {3, 6, 9}) EndEntry(ctl, u"9");
  driver.scroll(*form.scroll, 1);
  ASSERT_GT(form.scroll->Value(), 0);
  Arrive(1);
  // Insert switches away from overwrite entry, seen as a caret with no character selected. The
  // second load has to bring overwrite back.
  driver.key(fm::VK_INSERT);
  ASSERT_EQ(form.name->SelLength(), 0);
  driver.close(form.form);
  ASSERT_FALSE(form.form.loaded());

  Start();
  EXPECT_EQ(driver.focus(), form.code);
  EXPECT_EQ(form.mode->Caption(), u"追加");
  EXPECT_EQ(form.scroll->Value(), 0);
  EXPECT_EQ(u8(form.row(u"BD_Qty", 0).Text()), "    ");
  EXPECT_TRUE(driver.boxes().empty());
  // overwrite entry again: the caret takes one character
  Arrive(1);
  EXPECT_EQ(form.name->SelLength(), 1);
  // filling the first line adds it to the lines in use
  EndEntry(3, u"9");
  EXPECT_EQ(pp().UsedLines1, 1);
}

TEST_F(Closing, AStrayTickAfterTheUnloadDoesNothing) {
  Start();
  driver.close(form.form);
  app.calls.clear();
  // The unload stops the timer, so the handler is called directly, as a tick already under way
  // would do.
  driver.run([&] { OnTimer(s()); });
  EXPECT_TRUE(app.calls.empty());
}

// ---- two screens in one process ----------------------------------------------------------------

TEST_F(Startup, TwoScreensOfOneProcessAreFoundByName) {
  TestApp other_app(false);
  const ScreenDef other_def = HeadOnlyDef();
  TestForm other_form(session, false);
  Start();
  // The fixture holds one screen, so the second is built by hand. Its definition, hooks and form
  // are declared above it and therefore outlive it.
  Screen other(other_def, other_app.hooks, other_form.binding());
  WireForm(other);
  driver.run([&] { other_form.form.Show(); });
  driver.answer_box(fm::vbOK);  // its file is empty
  driver.tick(5);

  EXPECT_EQ(FindScreen(u"TEST"), &s());
  EXPECT_EQ(FindScreen(u"TESTHEAD"), &other);
  EXPECT_EQ(FindScreen(u"NONE"), nullptr);
  EXPECT_EQ(ScreenOf(other.pp), &other);
  // The screens have separate ranges in the shared control table, so index 0 leads to each one's
  // own code box.
  EXPECT_NE(other.pp.CtlBase, pp().CtlBase);
  EXPECT_EQ(rt::ControlAt(other.pp, 0), other_form.code);
  EXPECT_EQ(rt::ControlAt(pp(), 0), form.code);
}

// ---- the head-only twin ------------------------------------------------------------------------

class HeadOnlyStartup : public HeadOnlyTest {};

TEST_F(HeadOnlyStartup, LoadsAsTheZeroLineCase) {
  app.records = {{5, u"佐藤", false, {}}};
  Start();

  EXPECT_EQ(pp().CtlCount, 3);
  EXPECT_EQ(pp().Body1Pos, 4);
  // With no lines the body takes no positions, so the tail starts where the body does. There is no
  // tail item either, which leaves the count at the four head items.
  EXPECT_EQ(pp().TailPos, 4);
  EXPECT_EQ(pp().ItemCount, 4);
  EXPECT_EQ(pp().LastShown1, 0);
  EXPECT_EQ(pp().ShownEndCtl, 3);
  // The lowest page step again, since the last shown row is 0.
  EXPECT_EQ(pp().PageStep, 1);
  EXPECT_FLOAT_EQ(pp().Body1Top, 4000);
  EXPECT_EQ(form.rest->TabIndex(), 3);
  EXPECT_EQ(form.timer->Interval(), 5);
  EXPECT_EQ(pp().UsedLines1, 0);
  EXPECT_FALSE(pp().RightCaretEnd);
  EXPECT_THAT(app.calls, ElementsAre("BeginPrg", "Open", "HD_Code.Open", "Select", "UpdateC",
                                     "HD_Code.InitVal", "Init", "Current", "HD_Code.Check"));
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(qx::text::RTrim(form.name->Text()), u"佐藤");
  const long f = form.form.hwnd();
  // This form registers its execute button alone after the purge.
  EXPECT_THAT(api.calls, ElementsAre(Hwnds("CspPurgeFilterReq", {f}),
                                     Hwnds("CspAddAltKeyCode", {f, form.execute->hwnd(), 2})));
}

TEST_F(HeadOnlyStartup, AnEmptyFileGivesAnEmptyUpdateScreen) {
  driver.answer_box(fm::vbOK);
  Start();
  EXPECT_EQ(Prompts(), Lines{"データが存在しません。"});
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(form.mode->Caption(), u"更新");
  // An empty name is shown as 20 blanks, its full width, not as an empty string.
  EXPECT_EQ(form.name->Text(), std::u16string(20, u' '));
}

}  // namespace
}  // namespace qx::screen::test
