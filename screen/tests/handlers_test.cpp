// The form's own handlers, driven as a user would: typing and leaving items, clicks, buttons,
// prompts, line commands, cancel and item help.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/handlers.h"
#include "screen/linecmds.h"
#include "screen/lines.h"
#include "screen/modes.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using ::testing::Contains;
using ::testing::Not;

// The colour value has blue in its high byte and red in its low one, so this is pure blue.
constexpr fm::Color kBlue = 0xFF0000;

class Handlers : public CursorTest {
 protected:
  // The line and cancel commands are menu entries of the form design, so they are added before a
  // test starts its screen.
  Handlers() {
    execute_menu = &form.form.add_menu(u"MN_Execute", u"実行", form.edit_menu);
    insert_de = &form.form.add_menu(u"MN_InsertDe", u"明細行挿入(&N&ｿ)", form.edit_menu);
    delete_de = &form.form.add_menu(u"MN_DeleteDe", u"明細行削除(&D&ｻ)", form.edit_menu);
    clear_de = &form.form.add_menu(u"MN_ClearDe", u"明細行初期化(&B&ﾒ)", form.edit_menu);
    cancel_menu = &form.form.add_menu(u"MN_Cancel", u"開始画面復元(&S&ｽ)", form.edit_menu);
    // The form design: text boxes take their item's width plus 4.
    form.code->MaxLength(6 + 4);
    form.name->MaxLength(20 + 4);
  }
  // Counts exact matches since the log was last emptied. The tests here do not empty it
  // themselves, so an expected count includes the calls of the earlier steps.
  int Calls(const std::string& call) const {
    return static_cast<int>(std::count(app.calls.begin(), app.calls.end(), call));
  }
  std::u16string Message() const { return form.message->Caption(); }
  // An append screen with its code entered and quantity 2 typed on line 0, not yet entered.
  void TypeCodeAndQuantity() {
    StartWith(0);
    FocusOn(kCode);
    TypeOver(u"8");
    // Enter has the code checked and accepted. The quantity below gets no Enter, so that each test
    // can choose what takes its value.
    driver.key(fm::VK_RETURN);
    FocusOn(Qty(0));
    TypeOver(u"2");
  }

  fm::MenuItem *execute_menu, *insert_de, *delete_de, *clear_de, *cancel_menu;
};

// ---- typing and leaving -------------------------------------------------------------------------

TEST_F(Handlers, ATypedHeadItemIsCheckedWhenLeftAndTheClickedBoxTakesTheCursor) {
  StartWith(0);
  FocusOn(kCode);
  TypeOver(u"42");
  // Status 1 is typed but not yet checked; leaving the item turns it into 6 when accepted or 2
  // when refused.
  EXPECT_EQ(item(0).Status, 1);
  driver.click(*form.name);
  // Exactly one check: the click and the loss of focus must not both take the value.
  EXPECT_EQ(Calls("HD_Code.Check"), 1);
  EXPECT_EQ(item(0).Status, 6);
  EXPECT_EQ(qx::basic::CLng(item(0).Value), 42);
  EXPECT_EQ(FocusIndex(), kName);
  EXPECT_EQ(pp().CurCtl, kName);
}

TEST_F(Handlers, AFullAutoEnterItemIsCheckedAndLeftWithoutAKey) {
  // The changed statement makes the item leave by itself once its six places are full, so the
  // sixth digit does what Enter does elsewhere.
  def.statements[0] = u"HD_Code 3233 numb 6 6 A R - 0 - - 1 -";
  StartWith(0);
  FocusOn(kCode);
  TypeOver(u"123456");
  EXPECT_EQ(Calls("HD_Code.Check"), 1);
  EXPECT_EQ(qx::basic::CLng(item(0).Value), 123456);
  EXPECT_EQ(FocusIndex(), kName);
}

TEST_F(Handlers, ARefusedValueBringsTheCursorBackAfterAClickElsewhere) {
  StartWith(0);
  FocusOn(kCode);
  TypeOver(u"0");
  driver.click(*form.name);
  EXPECT_EQ(Calls("HD_Code.Check"), 1);
  EXPECT_EQ(item(0).Status, 2);
  // The click did move the focus to the name, and the refusal has to bring it back.
  EXPECT_EQ(FocusIndex(), kCode);
}

TEST_F(Handlers, AButtonHeldDownWhileTypingTakesNoValue) {
  StartWith(0);
  FocusOn(kCode);
  TypeOver(u"5");
  driver.click(*form.cancel);
  // Going to a button is no leave in the sense of the items: the 5 stays typed and unchecked, so a
  // cancel does not first argue about a value it would discard.
  EXPECT_EQ(Calls("HD_Code.Check"), 0);
  EXPECT_EQ(item(0).Status, 1);
  // The flag must be down again after the click, or later leaves would be taken for button presses
  // too.
  EXPECT_FALSE(pp().CmdPressed);
}

TEST_F(Handlers, AKeyForAControlThatIsNotCurrentBeepsAndIsDropped) {
  StartWith(0);
  FocusOn(kCode);
  char16_t key = u'7';
  const int beeps = driver.beeps();
  // The handler is called directly, for the name while the code is current, a state that ordinary
  // typing does not reach.
  driver.run([&] { OnEntryKeyPress(s(), kName, key); });
  // The key is passed by reference, and setting it to 0 is what drops the character.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(driver.beeps(), beeps + 1);
}

TEST_F(Handlers, AChangeWhileTheProgramWritesIsPassedOver) {
  StartWith(0);
  FocusOn(kName);
  driver.run([&] {
    // Writing to the box raises the same change event as typing. The guard tells the two apart;
    // without it the program's own text would be marked as typed, status 1.
    pp().WriteGuard = true;
    form.name->Text(u"abc");
    pp().WriteGuard = false;
  });
  EXPECT_NE(item(1).Status, 1);
}

// ---- prompts and colours ------------------------------------------------------------------------

TEST_F(Handlers, ThePromptShowsInBlueOnArrivalAndTheUnpromptRemovesIt) {
  // The message is removed because this hook answers True on leaving. The hook and the colour
  // policy are set before the screen starts.
  app.hooks.on(u"HD_Name", ItemEvent::Unprompt, [](ItemCall&) { return ItemValue(Variant(true)); });
  def.policy.colour_focused_item = true;
  StartWith(0);
  FocusOn(kName);
  EXPECT_THAT(u8(Message()), ::testing::HasSubstr(u8(u"氏名を入力してください。")));
  EXPECT_EQ(form.message->ForeColor(), kBlue);
  EXPECT_EQ(form.name->BackColor(), pp().FocusBackColor);
  driver.click(*form.code);
  EXPECT_EQ(qx::text::Trim(Message()), u"");
  EXPECT_NE(form.name->BackColor(), pp().FocusBackColor);
}

// ---- skip and execute ---------------------------------------------------------------------------

TEST_F(Handlers, ASkippedLastItemRunsExecute) {
  // The total is the last item, so skipping it leaves no item to go on to, and the screen goes on
  // to the execute instead.
  app.hooks.on(u"TL_Total", ItemEvent::Skip, [this](ItemCall&) {
    app.calls.push_back("TL_Total.Skip");
    return ItemValue(Variant(true));
  });
  TypeCodeAndQuantity();
  driver.key(fm::VK_RETURN);
  // The question comes up during the arrival on the total, so its answer has to be waiting before
  // FocusOn.
  driver.answer_box(fm::vbOK);
  FocusOn(kTotal);
  EXPECT_THAT(app.calls, Contains("TL_Total.Skip"));
  EXPECT_THAT(app.calls, Contains("Append"));
}

TEST_F(Handlers, TheExecuteMenuEntryAsksNothingAndBouncesTheNextArrival) {
  TypeCodeAndQuantity();
  driver.key(fm::VK_RETURN);
  const size_t boxes = driver.boxes().size();
  driver.menu(*execute_menu);
  EXPECT_EQ(driver.boxes().size(), boxes) << "no APPEND question from the menu entry";
  EXPECT_THAT(app.calls, Contains("Append"));
  // Both flags hold for the one run alone. If NoExecQuery stayed set, the next execute from the
  // keyboard would ask nothing either.
  EXPECT_FALSE(pp().ExecBusy);
  EXPECT_FALSE(pp().NoExecQuery);
}

TEST_F(Handlers, TheExecuteMenuEntryTakesATypedValueOnceAndTheNextItemArrivesNormally) {
  TypeCodeAndQuantity();
  // The quantity is still only typed at this point, so the menu entry has to take its value before
  // the record is written.
  driver.menu(*execute_menu);
  ASSERT_EQ(app.records.size(), 1u);
  ASSERT_EQ(app.records[0].lines.size(), 1u);
  EXPECT_EQ(app.records[0].lines[0].qty, 2) << "the typed quantity is written";
  // Leaving the quantity reset the bounce: the first item's arrival and leave are ordinary.
  EXPECT_EQ(FocusIndex(), kCode);
  EXPECT_EQ(pp().FocusBounce, 0);
  TypeOver(u"9");
  driver.click(*form.name);
  // One check is from the 8 entered at the start and one from the 9. With a bounce still pending,
  // the click would have left the 9 unchecked.
  EXPECT_EQ(Calls("HD_Code.Check"), 2);
  EXPECT_EQ(qx::basic::CLng(item(0).Value), 9);
}

// ---- focus protocols ----------------------------------------------------------------------------

TEST_F(Handlers, ALinePastTheOpenLinesShowsCursorOnceAndTheFocusGoesBack) {
  StartWith(2, 0);
  FocusOn(Qty(1));
  ASSERT_EQ(FocusIndex(), Qty(1));
  const size_t boxes = driver.boxes().size();
  driver.answer_box(fm::vbOK);
  driver.click(form.row(u"BD_Qty", 2));
  // Sending the focus back must not set off the message a second time.
  ASSERT_EQ(driver.boxes().size(), boxes + 1);
  EXPECT_THAT(u8(driver.boxes().back().box.prompt), ::testing::HasSubstr(u8(u"空白の明細行")));
  EXPECT_EQ(FocusIndex(), Qty(1));
}

// ---- line commands ------------------------------------------------------------------------------

enum Cmd { Insert, Delete, Clear };
struct LineCase {
  const char* name;
  int lines;  // lines in use at the start (quantities 1, 2, ...)
  int blank;  // the pending blank line at the start; -1 none
  int row;    // the cursor's row (top line 0)
  Cmd cmd;
  std::vector<int> after;  // quantities afterwards, 0 blank
  int blank_after;
  const char* box;  // the message shown instead; empty none
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// Deriving from Handlers gives the cases its menu entries and the cursor helpers.
class LineCommand : public Handlers, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineCommand, KeepsTheLinesInUseContiguous) {
  const LineCase& c = GetParam();
  StartWith(c.lines, c.blank);
  FocusOn(Qty(c.row));
  // Each command works on the cursor's line, so a cursor that did not get there would test another
  // line.
  ASSERT_EQ(FocusIndex(), Qty(c.row));
  const size_t boxes = driver.boxes().size();
  // The text's first character tells whether a message is expected, and the answer must be queued
  // before the command runs.
  if (*c.box) driver.answer_box(fm::vbOK);
  driver.menu(c.cmd == Insert ? *insert_de : c.cmd == Delete ? *delete_de : *clear_de);
  if (*c.box) {
    ASSERT_EQ(driver.boxes().size(), boxes + 1);
    EXPECT_THAT(u8(driver.boxes().back().box.prompt), ::testing::HasSubstr(c.box));
  }
  // This holds for refused commands as well: there the expected list is the starting one,
  // unchanged.
  EXPECT_EQ(Quantities(), c.after);
  EXPECT_EQ(pp().BlankLine1, c.blank_after);
  EXPECT_GE(FocusIndex(), 0) << "the cursor is on an item";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineCommand,
    ::testing::Values(
        LineCase{"insert in the middle", 3, -1, 1, Insert, {1, 0, 2, 3}, 1, ""},
        LineCase{"insert below a blank line moves it next to the cursor line",
                 3,
                 0,
                 2,
                 Insert,
                 {2, 0, 3},
                 1,
                 ""},
        LineCase{"insert while one line is free", 5, -1, 1, Insert, {1, 0, 2, 3, 4, 5}, 1, ""},
        LineCase{"insert into a full body",
                 6,
                 -1,
                 1,
                 Insert,
                 {1, 2, 3, 4, 5, 6},
                 -1,
                 "ボディ部に余裕がない"},
        LineCase{"delete in the middle", 3, -1, 1, Delete, {1, 3}, -1, ""},
        LineCase{"delete the only line", 1, -1, 0, Delete, {}, -1, ""},
        LineCase{
            "delete below a blank line", 3, 0, 1, Delete, {0, 2, 3}, 0, "初期化された明細行を削除"},
        LineCase{"clear in the middle", 3, -1, 1, Clear, {1, 0, 3}, 1, ""},
        LineCase{"clear the last line in use", 3, -1, 2, Clear, {1, 2}, -1, ""},
        LineCase{"clear while a blank line is pending",
                 3,
                 0,
                 1,
                 Clear,
                 {0, 2, 3},
                 0,
                 "初期化された明細行を削除"}),
    CaseName());

TEST_F(Handlers, ClearingTheLastLineEndsOneLineUp) {
  StartWith(3);
  FocusOn(Qty(2));
  driver.menu(*clear_de);
  // The line the cursor stood on is no longer in use, so going back to the same control would
  // leave the cursor on a free line.
  EXPECT_EQ(FocusIndex(), Qty(1)) << "not sent back to the old control";
  EXPECT_EQ(pp().UsedLines1, 2);
}

TEST_F(Handlers, ClearingTheLastItemOfALineBelowABlankLineEndsOneLineUp) {
  StartWith(3, 0);
  // The price goes first: as long as one item is filled the line counts as used, and only clearing
  // the second empties it.
  FocusOn(Price(1));
  driver.menu(*form.clear_item);
  FocusOn(Qty(1));
  driver.menu(*form.clear_item);
  EXPECT_EQ(Quantities(), (std::vector<int>{0, 3}));
  EXPECT_EQ(FocusIndex(), Qty(0)) << "with its line, not sent back to the old control";
  EXPECT_EQ(pp().CurCtl, Qty(0));
}

TEST_F(Handlers, ALineMovedUpHasItsAmountDerivedAgain) {
  StartWith(3);
  FocusOn(Qty(0));
  driver.menu(*delete_de);
  EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Amount", 0)), 200);
  EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Amount", 1)), 300);
}

TEST_F(Handlers, SavedLineComesBack) {
  StartWith(3);
  FocusOn(Qty(1));
  driver.menu(*delete_de);
  EXPECT_EQ(pp().UndoKind, 2);
  // The delete keeps the line together with the index it had, which is where it is put back below.
  EXPECT_EQ(pp().UndoLine, 1);
  driver.run([&] {
    QX_DeDown(s(), 1);
    QX_RestoreLine(s(), 1);
  });
  EXPECT_EQ(Quantities(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(form.row(u"BD_Qty", 1).Text(), u"   2");
}

// ---- cancel -------------------------------------------------------------------------------------

TEST_F(Handlers, CancelAnsweredCancelKeepsTheEntryAndOkRestoresTheStart) {
  StartWith(0);
  FocusOn(kCode);
  TypeOver(u"5");
  driver.answer_box(fm::vbCancel);
  driver.menu(*cancel_menu);
  // Neither the menu choice nor the box may count as leaving the code, so the 5 is still as typed.
  EXPECT_EQ(Calls("HD_Code.Check"), 0);
  EXPECT_EQ(form.code->Text(), u"     5");
  driver.answer_box(fm::vbOK);
  driver.menu(*cancel_menu);
  EXPECT_EQ(FocusIndex(), kCode) << "the first item has a normal arrival";
  EXPECT_EQ(pp().CurCtl, kCode);
  // The typed 5 is gone with the restored start; status 1 would mean that it had survived as an
  // unchecked entry.
  EXPECT_NE(item(0).Status, 1);
}

// Runs the bounce through its cycle: the first leave takes no value and resets FocusBounce from 2
// to 0, and the 5 stays typed. Coming back and leaving again then has it checked.
TEST_F(Handlers, AfterCancelAnsweredCancelTheArrivalBouncesAndTheLeaveTakesNoValue) {
  StartWith(0);
  FocusOn(kCode);
  TypeOver(u"5");
  driver.answer_box(fm::vbCancel);
  driver.menu(*cancel_menu);
  EXPECT_EQ(pp().FocusBounce, 2) << "the arrival after the box answered 100";
  driver.click(*form.name);
  EXPECT_EQ(Calls("HD_Code.Check"), 0);
  EXPECT_EQ(item(0).Status, 1);
  EXPECT_EQ(pp().FocusBounce, 0);
  EXPECT_EQ(FocusIndex(), kName);
  driver.click(*form.code);
  driver.click(*form.name);
  EXPECT_EQ(Calls("HD_Code.Check"), 1) << "the next leave is ordinary again";
}

// ---- item help
// ---------------------------------------------------------------------------------------

TEST_F(Handlers, HelpCallsTheItemsHookOrSaysThereIsNone) {
  StartWith(0);
  FocusOn(kName);
  driver.run([&] { QX_ItemHelp(s()); });
  // The name has a Help hook and the code below has none, which gives the beep and the message
  // instead.
  EXPECT_EQ(Calls("HD_Name.Help"), 1);
  FocusOn(kCode);
  const int beeps = driver.beeps();
  driver.run([&] { QX_ItemHelp(s()); });
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_THAT(u8(Message()), ::testing::HasSubstr(u8(u"この項目にヘルプはありません。")));
}

}  // namespace
}  // namespace qx::screen::test
