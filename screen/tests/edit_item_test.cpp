// The edit menu's item clear and item restore, and the completion check before a record is
// written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/checks.h"
#include "screen/execute.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using qx::testing::Lines;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

constexpr int kCode = 0, kName = 1;
// Item index of a body field. The body starts at 4 and a line takes four indexes, so Pos(1,
// kPrice) is 4 + 4 + 1 = 9. item() and OpenPos use this numbering; EndEntry and Arrive want Ctl
// instead.
int Pos(int line, int column) { return 4 + 4 * line + column; }
int Ctl(int row, int column) { return 3 + 3 * row + column; }
constexpr int kQty = 0, kPrice = 1, kAmount = 2;
// The tail item follows six lines of four items: 4 + 4 * 6 = 28.
constexpr int kTotal = 28;

class EditItem : public ScreenTest {
 protected:
  void ClearItem() { driver.menu(*form.clear_item); }
  void RestoreItem() { driver.menu(*form.undo_item); }
  long Long(int pos) { return qx::basic::CLng(item(pos).Value); }
  // Call this before Start, so that the code starts Null instead of 1. The key is spelt in
  // capitals, though the calls are logged under HD_Code.
  void NoInitialCode() { app.hooks.item.erase({u"HD_CODE", ItemEvent::InitVal}); }
};

// Value with Status and PrevValue with PrevStatus are two pairs that change places. Status 6 goes
// with an accepted entry and 8 with a value the program set, so the clear turns (12, 6) into (1,
// 8) and the first restore turns it back.
TEST_F(EditItem, ClearAndRestoreSwapAnItemBetweenItsInitialAndItsTypedValue) {
  Start();
  EndEntry(kCode, u"12");
  Arrive(kCode);  // Enter moved on: back to the item
  ClearItem();
  EXPECT_EQ(Long(kCode), 1);  // the initial value again
  EXPECT_EQ(item(kCode).Status, 8);
  EXPECT_EQ(item(kCode).SetStatus, 8);
  EXPECT_EQ(u8(form.code->Text()), "     1");
  EXPECT_EQ(Long(kCode), 1);
  EXPECT_EQ(qx::basic::CLng(item(kCode).PrevValue), 12);
  // The status has to be saved with the value: a restore that brought back 12 alone would leave
  // the entry marked as the program's.
  EXPECT_EQ(item(kCode).PrevStatus, 6);

  RestoreItem();
  EXPECT_EQ(Long(kCode), 12);
  EXPECT_EQ(item(kCode).Status, 6);
  EXPECT_EQ(u8(form.code->Text()), "    12");
  EXPECT_EQ(qx::basic::CLng(item(kCode).PrevValue), 1);
  EXPECT_EQ(item(kCode).PrevStatus, 8);

  // back to the program's value: that is a clear
  app.calls.clear();
  RestoreItem();
  EXPECT_EQ(Long(kCode), 1);
  EXPECT_EQ(item(kCode).Status, 8);
  // The InitVal hook runs again before the check, as in a clear; the 1 is not just copied back
  // from PrevValue.
  EXPECT_THAT(app.calls, ElementsAre("HD_Code.InitVal", "HD_Code.Check"));
}

TEST_F(EditItem, AClearedRequiredItemIsTheProgramsEvenWhenItsCheckRefusesIt) {
  NoInitialCode();
  Start();
  EndEntry(kCode, u"12");
  Arrive(kCode);
  app.calls.clear();
  ClearItem();
  EXPECT_THAT(app.calls, ElementsAre("HD_Code.Check"));  // which refuses a missing code
  EXPECT_TRUE(item(kCode).Value.is_null());
  EXPECT_EQ(item(kCode).Status, 8);
  // The refusal is not counted as an error and does not turn the status to 2. A required item may
  // be emptied; the gap is reported by the completion check below.
  EXPECT_EQ(pp().ErrorCount, 0);
  EXPECT_EQ(u8(form.code->Text()), "      ");

  // still missing for the completion check
  driver.answer_box(fm::vbOK);
  int incomplete = 0;
  // The box comes up while QX_CompleteC runs, so its answer is queued first. The results are the
  // returned count and pp().OpenPos.
  driver.run([&] { incomplete = QX_CompleteC(s(), false); });
  EXPECT_EQ(incomplete, 1);
  EXPECT_EQ(pp().OpenPos, kCode);
  EXPECT_THAT(Prompts(),
              ElementsAre(::testing::HasSubstr("インプットの必要な項目が残っています。")));
}

// Quantity 2 at price 10 gives an amount and a total of 20. Without the quantity neither can be
// derived, and both must become Null rather than keep the old 20.
TEST_F(EditItem, ClearingALineItemRederivesItsLine) {
  Start();
  EndEntry(Ctl(0, kQty), u"2");
  EndEntry(Ctl(0, kPrice), u"10");
  ASSERT_EQ(Long(kTotal), 20);
  Arrive(Ctl(0, kQty));
  ClearItem();
  EXPECT_TRUE(item(Pos(0, kQty)).Value.is_null());
  EXPECT_EQ(item(Pos(0, kQty)).Status, 5);  // 8, in relation error
  EXPECT_TRUE(item(Pos(0, kAmount)).Value.is_null());
  EXPECT_TRUE(item(kTotal).Value.is_null());
  // and checks its relations: a price without a quantity again
  EXPECT_EQ(item(Pos(0, kQty)).RelMarks, u"\x01");
  // The price itself was not touched: clearing the quantity checks the relation from both sides
  // and marks the price too.
  EXPECT_EQ(item(Pos(0, kPrice)).Status, 3);
  EXPECT_EQ(pp().UsedLines1, 1);  // the price keeps the line in use
  EXPECT_EQ(pp().CleanMode, 0);
}

// An emptied line with nothing below it just lowers UsedLines1 from 2 to 1. No gap is left among
// the lines, so BlankLine1 is -1.
TEST_F(EditItem, ClearingTheLastFilledItemOfTheLastLineTakesTheLineOutOfUse) {
  Start();
  EndEntry(Ctl(0, kQty), u"2");
  EndEntry(Ctl(1, kQty), u"3");
  ASSERT_EQ(pp().UsedLines1, 2);
  Arrive(Ctl(1, kQty));
  ClearItem();
  EXPECT_EQ(pp().UsedLines1, 1);
  EXPECT_EQ(pp().BlankLine1, -1);
  EXPECT_TRUE(item(Pos(1, kQty)).Value.is_null());
}

TEST_F(EditItem, ALineEmptiedInTheMiddleIsTheBlankLineAndAnotherOneGoes) {
  Start();
  // The quantities 1, 2 and 3 tell the lines apart after they have moved.
  for (int line = 0; line < 3; ++line) EndEntry(Ctl(line, kQty), u16(std::to_string(line + 1)));
  ASSERT_EQ(pp().UsedLines1, 3);
  Arrive(Ctl(0, kQty));
  ClearItem();
  // With filled lines below it the emptied line stays in use, and BlankLine1 holds its index.
  EXPECT_EQ(pp().BlankLine1, 0);
  EXPECT_EQ(pp().UsedLines1, 3);

  // emptying line 1 as well: line 0 goes, and the cursor moves up with its line
  Arrive(Ctl(1, kQty));
  ClearItem();
  // Two blank lines are not kept: blank, blank, 3 becomes blank, 3. The blank line that remains is
  // the one just emptied, moved from 1 to 0.
  EXPECT_EQ(pp().UsedLines1, 2);
  EXPECT_EQ(pp().BlankLine1, 0);
  EXPECT_EQ(driver.focus(), &form.row(u"BD_Qty", 0));  // the cursor follows its line up
  // the cleared item stands on line 0 now, its clear kept; line 2 moved to line 1
  EXPECT_TRUE(item(Pos(0, kQty)).Value.is_null());
  EXPECT_EQ(item(Pos(0, kQty)).Status, 8);
  EXPECT_EQ(Long(Pos(1, kQty)), 3);
  EXPECT_EQ(u8(form.row(u"BD_Qty", 1).Text()), "   3");
}

TEST_F(EditItem, RestoringARefusedEntryPutsTheItemsValueBack) {
  Start();
  EndEntry(kCode, u"5");
  // The list holds one answer, 4, which refuses the entry of 12 and is then used up. The check run
  // by the restore accepts the 5 again.
  app.Script("HD_Code.Check", {Variant(std::int16_t{4})});
  EndEntry(kCode, u"12");
  ASSERT_EQ(item(kCode).Status, 2);
  // After a refusal the box and the item disagree: the box still shows the typed 12, while the
  // item has kept its 5.
  ASSERT_EQ(u8(form.code->Text()), "    12");

  app.calls.clear();
  RestoreItem();
  EXPECT_EQ(u8(form.code->Text()), "     5");
  EXPECT_EQ(item(kCode).Status, 6);
  EXPECT_THAT(app.calls, ElementsAre("HD_Code.Check"));
  // the undo state is the one from before the refused entry
  EXPECT_EQ(qx::basic::CLng(item(kCode).PrevValue), 1);
  // The refused 12 did not overwrite the undo pair, and this restore did not exchange it: 1 with
  // status 8 dates from before the 5 was entered.
  EXPECT_EQ(item(kCode).PrevStatus, 8);
}

TEST_F(EditItem, RestoringAnItemThatWasNeverChangedDoesNothing) {
  Start();
  Arrive(kName);
  // PrevStatus 0 means that no earlier state was saved, so there is nothing to swap in.
  ASSERT_EQ(item(kName).PrevStatus, 0);
  // The log is emptied after the arrival, so an entry in it could come from the restore alone.
  driver.clear_log();
  RestoreItem();
  EXPECT_TRUE(driver.focus_log().empty());
  EXPECT_EQ(item(kName).Status, 8);
}

TEST_F(EditItem, TheMenuEntriesWaitForTheScreenToBeReady) {
  // With this policy Start leaves the screen unready, which the rest of the test depends on.
  def.policy.ready = ReadyBy::Hook;
  Start();
  Arrive(kCode);
  TypeOver(u"12");
  Arrive(kName);  // before the screen is ready Enter is swallowed: leaving the item checks it
  Arrive(kCode);
  ClearItem();
  RestoreItem();
  EXPECT_EQ(Long(kCode), 12);
  EXPECT_EQ(item(kCode).Status, 6);
}

TEST_F(EditItem, TheEditMenuHookIsGivenTheCode) {
  std::vector<std::string> seen;
  app.hooks.on_command(u"EditMn", [&](FormCall& c) {
    // The code arrives as a Variant holding the Integer 0, and CStr makes it the text compared
    // below.
    seen.push_back(u8(qx::basic::CStr(c.code)));
    return Variant(false);
  });
  Start();
  driver.run([&] { QX_EditMenuHook(s(), Variant(std::int16_t{0})); });
  EXPECT_THAT(seen, ElementsAre("0"));
}

// ---- the completion check -----------------------------------------------------------------------

// The record 7 with one line (quantity 1, price 10), shown in update mode; a case changes the
// statements and the values first.
struct CompleteCase {
  const char* name;
  std::vector<std::pair<int, const char16_t*>> statements;               // index, replacement
  std::vector<std::pair<const char16_t*, const char16_t*>> head_values;  // Set_ after loading
  const char16_t* line0_qty;  // Set_ on line 0; null: as loaded
  // This also decides whether a box is expected: none for 0, one for a higher count.
  int incomplete;
  // Item index, as Pos gives it, where the cursor should go; -1 when there is no such place.
  int open_pos;
};
// googletest finds this function through the argument's namespace and prints the case's name
// instead of the bytes of the struct.
void PrintTo(const CompleteCase& c, std::ostream* os) { *os << c.name; }

class Complete : public ScreenTest, public ::testing::WithParamInterface<CompleteCase> {};

// The statements and the record are set before Start and the values after it, because loading the
// record fills the items and would overwrite them.
TEST_P(Complete, CountsTheIncompleteItemsAndFindsTheFirstInput) {
  const CompleteCase& c = GetParam();
  // These indexes count statements, where a body field stands once: the total is statement 8 but
  // item 28.
  for (const auto& [index, statement] : c.statements) def.statements[index] = statement;
  def.policy.start = StartCommand::Select;
  app.records = {{7, u"山田", false, {{1, 10}}}};
  Start();
  for (const auto& [name, text] : c.head_values) Set_(s(), name, text);
  if (c.line0_qty) Set_(s(), u"BD_Qty", 0, c.line0_qty);
  if (c.incomplete > 0) driver.answer_box(fm::vbOK);
  // -1 is no possible count, so a call that did not run cannot pass for a complete screen.
  int incomplete = -1;
  driver.run([&] { incomplete = QX_CompleteC(s(), false); });
  EXPECT_EQ(incomplete, c.incomplete);
  EXPECT_EQ(pp().OpenPos, c.open_pos);
  EXPECT_EQ(driver.boxes().size(), c.incomplete > 0 ? 1u : 0u);  // COMPLETEC once
}

// Statements: 0 HD_Code, 1 HD_Name, 2 HD_Flag, 4 BD_Qty, 8 TL_Total.
constexpr const char16_t* kNameRequiredOutput = u"HD_Name 1111 name 20 20 - L - N - - 1 -";
// This and the next statement differ in L and R alone. The alignment decides at which end a blank
// makes a fixed item incomplete.
constexpr const char16_t* kNameFixedLeft = u"HD_Name 3333 name 20 20 - L 1 N - - 1 -";
constexpr const char16_t* kNameFixedRight = u"HD_Name 3333 name 20 20 - R 1 N - - 1 -";
constexpr const char16_t* kFlagRequired = u"HD_Flag 3333 code 1 1 - L - 0 - - 1 K";
constexpr const char16_t* kTotalRequiredOutput = u"TL_Total 1111 numb 10 10 - R - 0 - - 1 o";
// An open input ends the scan, an open output is counted and passed. In
// ARequiredOutputCountsButGoesOn the blank name counts 1, the blank quantity counts 2 and stops
// the scan at Pos(0, kQty) = 4, so the total is not reached. A missing code stops it at once,
// before the blank quantity.
INSTANTIATE_TEST_SUITE_P(
    Cases, Complete,
    ::testing::Values(
        CompleteCase{"AllThere", {}, {}, nullptr, 0, -1},
        CompleteCase{"AMissingHeadInputStopsTheScan", {}, {{u"HD_Code", u""}}, u"", 1, kCode},
        CompleteCase{"ARequiredOutputCountsButGoesOn",
                     {{1, kNameRequiredOutput}, {8, kTotalRequiredOutput}},
                     {{u"HD_Name", u""}},
                     u"",
                     2,
                     Pos(0, kQty)},
        CompleteCase{"ARequiredOutputAloneIsNoPlaceForTheCursor",
                     {{8, kTotalRequiredOutput}},
                     {},
                     nullptr,
                     1,
                     -1},
        CompleteCase{"AFixedLeftAlignedItemBeginningWithABlank",
                     {{1, kNameFixedLeft}},
                     {{u"HD_Name", u" 山田"}},
                     nullptr,
                     1,
                     kName},
        CompleteCase{"AFixedRightAlignedItemMayBeginWithABlank",
                     {{1, kNameFixedRight}},
                     {{u"HD_Name", u" 山田"}},
                     nullptr,
                     0,
                     -1},
        CompleteCase{"ACheckBoxIsNeverIncomplete", {{2, kFlagRequired}}, {}, nullptr, 0, -1}),
    CaseName());

TEST_F(EditItem, AFixedRightAlignedItemEndingInABlankIsIncomplete) {
  def.statements[1] = kNameFixedRight;
  app.hooks.on(u"HD_Name", ItemEvent::Check, [](ItemCall& c) {
    c.value = Variant(u"山田 ");  // the hook's own value keeps its blank
    return Variant(std::int16_t{0});
  });
  Start();
  // What is typed does not matter: the hook puts its own text in its place and accepts it with 0.
  EndEntry(kName, u"x");
  driver.answer_box(fm::vbOK);
  int incomplete = 0;
  driver.run([&] { incomplete = QX_CompleteC(s(), false); });
  EXPECT_EQ(incomplete, 1);
  EXPECT_EQ(pp().OpenPos, kName);
}

TEST_F(EditItem, OpenItemsAreIncompleteWhereverTheyAreAndTheExecuteStops) {
  // The answer 6 refuses whatever price is entered, which leaves an open item in the body.
  app.hooks.on(u"BD_Price", ItemEvent::Check, [](ItemCall&) { return Variant(std::int16_t{6}); });
  Start();
  EndEntry(Ctl(0, kQty), u"2");
  EndEntry(Ctl(0, kPrice), u"99");  // refused: red
  driver.answer_box(fm::vbOK);
  int result = 0;
  driver.run([&] { result = QX_ExecuteSafe(s()); });
  EXPECT_EQ(result, -2);
  EXPECT_EQ(pp().OpenPos, Pos(0, kPrice));
  // The execute ends with -2 before the record is written.
  EXPECT_THAT(app.calls, Not(Contains("Append")));
}

// The head adds nothing to the count, since HD_Code has its initial value 1 here.
TEST_F(EditItem, WithoutLinesInUseOnlyTheHeadAndTheTailAreScanned) {
  def.statements[8] = kTotalRequiredOutput;
  Start();
  ASSERT_EQ(pp().UsedLines1, 0);  // line 0's required quantity is Null, but not in use
  driver.answer_box(fm::vbOK);
  int incomplete = 0;
  driver.run([&] { incomplete = QX_CompleteC(s(), false); });
  EXPECT_EQ(incomplete, 1);  // the total alone
  EXPECT_EQ(pp().OpenPos, -1);
}

TEST_F(EditItem, TheHeadOnlyFormCountsTheOtherOpenInputItemsOfTheHead) {
  NoInitialCode();
  Start();
  // The cursor's own item is left out of the count, so the cursor has to stand on another item
  // than the missing code.
  Arrive(kName);
  int open = 0;
  // No answer is queued: this form reports in the message line and shows no box.
  driver.run([&] { open = QX_CompleteC(s(), true); });
  EXPECT_EQ(open, 1);
  EXPECT_EQ(pp().OpenPos, kCode);
  EXPECT_EQ(form.message->Caption(), u" ヘッド部のインプットを完結させてください。");
  EXPECT_TRUE(driver.boxes().empty());
}

}  // namespace
}  // namespace qx::screen::test
