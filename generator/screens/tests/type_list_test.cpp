// The type column's pick list as the developer uses it: opened by F4 on a row's type cell, placed
// by the row, preselecting the typed name, handing back a double-clicked name, and giving nothing
// back on Esc or when opened away from the type column.
#include <gtest/gtest.h>

#include <string>

#include "generator/screens/tests/tool_screen.h"
#include "generator/screens/type_list.h"

namespace qx::tool_screens::test {
namespace {

namespace fm = qx::forms;
using text::to_utf8;

class TypeList : public ToolScreen {
 protected:
  TypeNameList& list() { return *program->type_list; }
  // What the list showed while it was open, seen by the script that closes it.
  struct Seen {
    int entries = 0;
    std::string selected;
    int top = 0, height = 0;
  };
  // F4 on the type cell of `line`; `act` runs in the open list.
  Seen OpenOn(int line, std::function<void(fm::Form&, qx::testing::Driver&)> act) {
    Seen seen;
    ShowLine(line);
    d.click(*Cell(u"BD_TypeNm", line));
    d.in_modal([&](qx::testing::Driver& in) {
      fm::ListBox& l = list().SL_List();
      seen.entries = l.ListCount();
      seen.selected = l.ListIndex() >= 0 ? to_utf8(l.List(l.ListIndex())) : "";
      seen.top = list().form().Top();
      seen.height = list().form().Height();
      act(list().form(), in);
    });
    d.key(fm::VK_F4);
    EXPECT_EQ(d.modals_pending(), 0u) << "the list did not open";
    EXPECT_FALSE(list().form().Visible());
    return seen;
  }
  static void Escape(fm::Form&, qx::testing::Driver& in) { in.key(fm::VK_ESCAPE); }
};

TEST_F(TypeList, OpensBelowAnUpperRowWithItsTypeSelectedAndEscGivesNothing) {
  const int date = LineOf(u"Date");
  const Seen seen = OpenOn(date, Escape);
  EXPECT_EQ(seen.entries, 5);
  EXPECT_EQ(seen.selected, "日付");
  const fm::Control& cell = *main().form.control(u"BD_TypeNm", date - pp().TopLine1);
  EXPECT_EQ(seen.top, main().form.Top() + cell.Top() + 900);
  EXPECT_EQ(Shown(u"BD_TypeNm", date), "日付");
}

TEST_F(TypeList, OpensAboveALowRow) {
  const int unit = LineOf(u"Unit");
  ASSERT_EQ(unit - pp().TopLine1, 8);
  const Seen seen = OpenOn(unit, Escape);
  const fm::Control& cell = *main().form.control(u"BD_TypeNm", 8);
  EXPECT_EQ(seen.top, main().form.Top() + cell.Top() - 1040);
}

TEST_F(TypeList, ANameOutsideTheListPreselectsTheFirstEntry) {
  const int qty = LineOf(u"Qty");
  Enter(u"BD_TypeNm", qty, u"数値1");
  EXPECT_EQ(OpenOn(qty, Escape).selected, "数値");
}

TEST_F(TypeList, EditionVvvOffersSevenNamesInATallerList) {
  tool().Edition = u"vvv";
  const int qty = LineOf(u"Qty");
  const Seen seen = OpenOn(qty, Escape);
  EXPECT_EQ(seen.entries, 7);
  EXPECT_EQ(seen.height, 2040);
}

TEST_F(TypeList, ADoubleClickedNameIsEnteredCheckedAndTheCursorMovesOn) {
  const int qty = LineOf(u"Qty");
  d.in_modal([&](qx::testing::Driver& in) {
    fm::ListBox& l = list().SL_List();
    in.pick(l, 1);  // コード
    in.dbl_click(l);
  });
  d.click(*Cell(u"BD_TypeNm", qty));
  d.key(fm::VK_F4);
  EXPECT_FALSE(list().form().Visible());
  EXPECT_EQ(Shown(u"BD_TypeNm", qty), "コード");
  EXPECT_EQ(d.focus(), Cell(u"BD_Length1", qty));
}

TEST_F(TypeList, TheTypeHeadingOpensTheListOnTheCurrentRow) {
  const int price = LineOf(u"Price");
  d.click(*Cell(u"BD_Length1", price));
  d.in_modal([this](qx::testing::Driver& in) {
    in.pick(list().SL_List(), 2);  // 日付
    in.click(list().CM_Select());
  });
  d.click(*main().CS_TypeNm);
  EXPECT_EQ(d.modals_pending(), 0u);
  EXPECT_EQ(Shown(u"BD_TypeNm", price), "日付");
}

TEST_F(TypeList, ChoosingAwayFromTheTypeColumnBeepsAndGivesNothing) {
  const int qty = LineOf(u"Qty");
  d.click(*Cell(u"BD_Length1", qty));
  const int beeps = d.beeps();
  d.in_modal([this](qx::testing::Driver& in) { in.click(list().CM_Select()); });
  basic::ItemValue answer;
  d.run([&] {
    pp().SlistResult = basic::ItemValue::null();
    answer = list().TypeNm_SList();
  });
  EXPECT_TRUE(answer.is_null());
  EXPECT_EQ(d.beeps(), beeps + 1);
  EXPECT_FALSE(list().form().Visible());
}

}  // namespace
}  // namespace qx::tool_screens::test
