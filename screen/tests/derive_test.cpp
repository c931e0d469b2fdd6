// Derived items: the order they follow their sources in, the status rules, the initial values
// of a clear with the closing derivations, and the re-check of a loaded record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/checks.h"
#include "screen/derive.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using K = DeriveStep::Kind;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Line n: BD_Qty 4 + 4n, BD_Price 5 + 4n, BD_Amount 6 + 4n, BV_Note 7 + 4n; controls of row r
// from 3 + 3r. TL_Total 28.
int Pos(int line, int column) { return 4 + 4 * line + column; }
int Ctl(int row, int column) { return 3 + 3 * row + column; }
constexpr int kQty = 0, kPrice = 1, kAmount = 2, kNote = 3;
constexpr int kTotal = 28;

class Derivation : public ScreenTest {
 protected:
  Derivation() {
    // Names between the derivations, as generated sequences have them.
    const Sequence amounts = {{K::Name, u"bd_Source"},
                              {K::Derive, u"BD_Amount"},
                              {K::Name, u"bd_Amount"},
                              {K::Derive, u"TL_Total"}};
    def.items[u"BD_Qty"].changed = amounts;
    def.items[u"BD_Price"].changed = amounts;
  }
  // Notes, for each derivation of `item`, the names the screen holds while its hook runs.
  void NoteNames(const std::u16string& item) {
    const ItemHook inner = *app.hooks.find(item, ItemEvent::Derived);
    app.hooks.on(item, ItemEvent::Derived, [this, inner, item](ItemCall& c) {
      names.push_back(u8(item) + " " + u8(c.pp.DerivingItem) + " " + u8(c.pp.ChangedItem));
      return inner(c);
    });
  }
  long Long(int pos) { return qx::basic::CLng(item(pos).Value); }
  std::vector<std::string> names;
};

TEST_F(Derivation, DerivedItemsFollowTheirSourceInTheGeneratedOrder) {
  NoteNames(u"BD_Amount");
  NoteNames(u"TL_Total");
  Start();
  EndEntry(Ctl(0, kQty), u"1");
  EndEntry(Ctl(0, kPrice), u"7");
  EndEntry(Ctl(1, kPrice), u"10");
  names.clear();
  app.calls.clear();
  EndEntry(Ctl(1, kQty), u"3");

  EXPECT_THAT(names, ElementsAre("BD_Amount bd_Source BD_QTY", "TL_Total bd_Amount BD_QTY"));
  EXPECT_THAT(app.calls,
              ElementsAre("BD_Amount.Derived 1", "TL_Total.Derived", "Qty_Price.RelCheck 1"));
  EXPECT_EQ(Long(Pos(1, kAmount)), 30);
  EXPECT_EQ(item(Pos(1, kAmount)).Status, 7);
  EXPECT_EQ(item(Pos(1, kAmount)).SetStatus, 7);
  EXPECT_EQ(u8(form.row<fm::Label>(u"BD_Amount", 1).Caption()), "       30");
  EXPECT_EQ(Long(kTotal), 37);
  EXPECT_EQ(item(kTotal).Status, 7);
  EXPECT_EQ(u8(form.total->Text()), "        37");
  // the undo state the derived items had when their source changed
  EXPECT_TRUE(item(Pos(1, kAmount)).PrevValue.is_null());
  EXPECT_EQ(item(Pos(1, kAmount)).PrevStatus, 8);
  EXPECT_EQ(qx::basic::CLng(item(kTotal).PrevValue), 7);
  EXPECT_EQ(item(kTotal).PrevStatus, 7);
  EXPECT_EQ(pp().CleanMode, 0);
}

TEST_F(Derivation, AVirtualItemIsDerivedWithoutAControl) {
  def.items[u"BD_Qty"].changed.push_back({K::Derive, u"BV_Note"});
  app.hooks.on(u"BV_Note", ItemEvent::Derived,
               [](ItemCall& c) { return Variant(u"数量" + qx::basic::CStr(c.get(u"BD_Qty"))); });
  Start();
  EndEntry(Ctl(0, kQty), u"4");
  EXPECT_EQ(Get_(s(), u"BV_Note", 0), Variant(u"数量4"));
  EXPECT_EQ(item(Pos(0, kNote)).Status, 7);
}

// ---- the status rules ---------------------------------------------------------------------------

struct RuleCase {
  const char* name;
  const char16_t* set;  // BD_Amount of line 0 put there first with Set_; null: as cleared
  int set_status;
  ItemValue answer;   // of the DERIVED hook when the price is entered
  int status;         // afterwards
  const char* shown;  // the label's text afterwards
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class Rule : public Derivation, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(Rule, DecidesTheDerivedItemsStatus) {
  const RuleCase& c = GetParam();
  Start();
  if (c.set) Set_(s(), u"BD_Amount", 0, c.set, c.set_status);
  app.Script("BD_Amount.Derived", {c.answer});
  EndEntry(Ctl(0, kPrice), u"10");
  EXPECT_EQ(item(Pos(0, kAmount)).Status, c.status);
  EXPECT_EQ(u8(form.row<fm::Label>(u"BD_Amount", 0).Caption()), c.shown);
}

const Variant k20(std::int32_t{20});
INSTANTIATE_TEST_SUITE_P(
    Cases, Rule,
    ::testing::Values(RuleCase{"TypedKeepsSixWithTheNewValue", u"5", 6, k20, 6, "       20"},
                      RuleCase{"TypedWithTheSameValueStays", u"20", 6, k20, 6, "       20"},
                      RuleCase{"DerivedBefore", u"5", 7, k20, 7, "       20"},
                      RuleCase{"BeingTypedTurnsSevenEvenWhenEqual", u"20", 1, k20, 7, "       20"},
                      RuleCase{"RefusedTurnsSevenEvenWhenEqual", u"20", 2, k20, 7, "       20"},
                      RuleCase{"ProgramsValueTurnsSeven", u"5", 8, k20, 7, "       20"},
                      RuleCase{"ProgramsNullStaysWhenNullAgain", nullptr, 0, ItemValue::null(), 8,
                               "         "},
                      RuleCase{"EmptyIsNull", u"5", 7, ItemValue(), 7, "         "},
                      RuleCase{"TypedTakesNullFromEmptyToo", u"5", 6, ItemValue(), 6, "         "}),
    CaseName());

// ---- initial values and the closing derivations -------------------------------------------------

TEST_F(Derivation, AClearGivesEachLineItsInitialValueAndDerivesEachLineOnce) {
  app.hooks.on(u"BD_Price", ItemEvent::InitVal, [this](ItemCall& c) {
    app.calls.push_back("BD_Price.InitVal " + std::to_string(c.line));
    return Variant(std::int32_t(10 * (c.line + 1)));
  });
  Start();
  for (int line = 0; line <= 5; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Long(Pos(line, kPrice)), 10 * (line + 1));
    EXPECT_EQ(item(Pos(line, kPrice)).Status, 8);
  }
  EXPECT_EQ(u8(form.row(u"BD_Price", 1).Text()), "     20");
  // per line: the initial values, then the line's own derivation; the price's propagation only
  // named itself (a whole section is being initialised)
  EXPECT_THAT(app.calls, Contains("BD_Price.InitVal 5"));
  const auto first = std::find(app.calls.begin(), app.calls.end(), "BD_Price.InitVal 0");
  ASSERT_NE(first, app.calls.end());
  EXPECT_EQ(*(first + 1), "BD_Amount.Derived 0");
  EXPECT_EQ(*(first + 2), "BD_Price.InitVal 1");
  EXPECT_THAT(app.calls, Not(Contains("TL_Total.Derived")));
  EXPECT_EQ(pp().ChangedItem, u"");
  EXPECT_EQ(pp().DerivingItem, u"bd_Amount");
}

TEST_F(Derivation, TheHeadsClosingDerivationRunsAfterItsInitialValues) {
  def.head_after_init = {{K::Derive, u"HV_Memo"}};
  def.head_after_recheck = {{K::Derive, u"HV_Memo"}};
  app.hooks.on(u"HV_Memo", ItemEvent::Derived, [this](ItemCall& c) {
    app.calls.push_back("HV_Memo.Derived " + u8(c.pp.DerivingItem) + "|" + u8(c.pp.ChangedItem));
    return Variant(u"No." + qx::basic::CStr(c.get(u"HD_Code")));
  });
  def.policy.start = StartCommand::Select;
  app.records = {{7, u"山田", false, {{1, 10}}}};
  Start();
  EXPECT_THAT(app.calls, Contains("HV_Memo.Derived (InitVal)|"));
  // the loaded record's head is re-checked and derived again
  EXPECT_THAT(app.calls, Contains("HV_Memo.Derived (Recalc)|"));
  EXPECT_EQ(item(3).Value, Variant(u"No.7"));
  EXPECT_EQ(item(3).Status, 7);
}

TEST_F(Derivation, AScreenWithoutDerivedHeadItemsDoesNotBeepAtAClear) {
  Start();
  driver.run([&] { QX_ClearScreen(s()); });
  EXPECT_EQ(driver.beeps(), 0);
}

// ---- re-checks ----------------------------------------------------------------------------------

class Recheck : public Derivation {
 protected:
  Recheck() {
    // quantities above 4 are refused with code 9
    app.hooks.on(u"BD_Qty", ItemEvent::Check, [this](ItemCall& c) {
      app.calls.push_back("BD_Qty.Check " + std::to_string(c.line));
      return Variant(std::int16_t(qx::basic::CLng(c.value) > 4 ? 9 : 0));
    });
    def.policy.start = StartCommand::Select;
  }
};

TEST_F(Recheck, ALoadedRecordIsRecheckedLineByLineAndItsErrorsCounted) {
  app.records = {{7, u"山田", false, {{1, 10}, {5, 20}, {6, 30}}}};
  driver.answer_box(fm::vbOK);
  Start();

  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_THAT(Prompts()[0], HasSubstr("これに伴い、ボディ部分の項目を調べたところ 2 個のエラー"));
  EXPECT_EQ(pp().ErrorCount, 2);
  EXPECT_EQ(u8(pp().ErrorText), "エラー9");
  EXPECT_THAT(app.calls, Contains("HD_Code.Check"));
  EXPECT_THAT(app.calls, Contains("BD_Qty.Check 2"));
  // the refused quantities stay shown in red, with the values the record gave
  for (int line : {1, 2}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(item(Pos(line, kQty)).Status, 2);
    EXPECT_EQ(Long(Pos(line, kQty)), line == 1 ? 5 : 6);
    EXPECT_EQ(form.row(u"BD_Qty", line).ForeColor(), rt::StatusColors.Status[2]);
  }
  EXPECT_EQ(item(Pos(0, kQty)).Status, 6);
  // each line is derived after its re-check
  EXPECT_EQ(Long(Pos(2, kAmount)), 180);
  EXPECT_EQ(item(Pos(2, kAmount)).Status, 7);
  EXPECT_EQ(pp().ChangedItem, u"");
  EXPECT_FALSE(pp().Rechecking);
}

TEST_F(Recheck, WithoutALineInUseThereIsNothingToFindAndNothingCounted) {
  def.policy.start = StartCommand::Append;
  app.Script("HD_Code.Check", {Variant(std::int16_t{3})});
  Start();
  EndEntry(0, u"12");
  ASSERT_EQ(pp().ErrorCount, 1);
  driver.run([&] { QX_Recalc(s()); });
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_EQ(pp().ErrorCount, 0);
  EXPECT_THAT(app.calls, Not(Contains(HasSubstr("BD_Qty.Check"))));
}

class HeadOnlyRecheck : public HeadOnlyTest {};

// Without lines there is no line re-check to start the count afresh.
TEST_F(HeadOnlyRecheck, ARefusedHeadItemOfALoadedRecordStaysCounted) {
  app.records = {{7, u"山田", false, {}}};
  app.Script("HD_Code.Check", {Variant(std::int16_t{3})});
  Start();
  EXPECT_EQ(item(0).Status, 2);
  EXPECT_EQ(pp().ErrorCount, 1);
  EXPECT_EQ(u8(pp().ErrorText), "エラー3");
  EXPECT_TRUE(driver.boxes().empty());
}

// Which head items the re-check visits: those checked or set before.
TEST_F(Recheck, TheHeadRecheckSkipsItemsNeverCheckedOrBeingTyped) {
  app.records = {{7, u"山田", false, {{1, 10}}}};
  Start();
  for (const int status : {0, 1, 2, 6, 8}) {
    SCOPED_TRACE(status);
    Set_(s(), u"HD_Code", u"3", status);
    app.calls.clear();
    driver.run([&] { QX_HeadRecheck(s()); });
    const bool visited = !app.calls.empty() && app.calls.front() == "HD_Code.Check";
    EXPECT_EQ(visited, status > 1);
  }
}

TEST_F(Recheck, ARecheckNeitherClearsTheMessageNorMovesTheCursor) {
  app.records = {{7, u"山田", false, {{1, 10}}}};
  Start();
  Arrive(0);
  rt::QX_ShowMsg(pp(), u"お知らせ", 0xFF0000);
  app.calls.clear();
  driver.run([&] { QX_RecalcAll(s()); });
  EXPECT_EQ(form.message->Caption(), u" お知らせ");
  EXPECT_EQ(driver.focus(), form.code);
  // no propagation and no relation check inside the re-checks, only the line's own derivation
  EXPECT_THAT(app.calls, ElementsAre("HD_Code.Check", "BD_Qty.Check 0", "BD_Amount.Derived 0"));
}

}  // namespace
}  // namespace qx::screen::test
