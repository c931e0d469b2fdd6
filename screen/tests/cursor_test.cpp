// Where the cursor goes: the focus rules, the cursor searches between items and the scrolling of
// the detail lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/cursor.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/lines.h"
#include "screen/modes.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Makes a line column output from `from_line` on, as a hook of the application may.
void CloseColumn(Screen& s, std::u16string_view column, int from_line) {
  for (int line = from_line; line <= s.pp.LastLine1; ++line)
    rt::QX_InOutMode2(s.pp, ItemOf(s, column, line), u"0000");
}

std::string QtyTexts(const TestForm& form) {
  std::string out;
  for (int r = 0; r <= 2; ++r) out += "[" + u8(form.row(u"BD_Qty", r).Text()) + "]";
  return out;
}

// ---- focus --------------------------------------------------------------------------------------

class Focus : public CursorTest {};

TEST_F(Focus, TheCurrentControlGetsAFreshArrivalThroughTheRestBox) {
  StartWith(3);
  ASSERT_EQ(FocusIndex(), kCode);
  driver.clear_log();
  driver.key(fm::VK_HOME);  // the first enterable item is this one
  EXPECT_THAT(driver.focus_log(), ElementsAre("LostFocus HD_Code", "GotFocus TX_CursorRest",
                                              "LostFocus TX_CursorRest", "GotFocus HD_Code"));
  EXPECT_EQ(pp().CurCtl, kCode);
  EXPECT_FALSE(form.rest->TabStop());
}

struct ParkCase {
  const char* name;
  int target;
  void (*prepare)(TestForm&);
};
void PrintTo(const ParkCase& c, std::ostream* os) { *os << c.name; }

class Parking : public CursorTest, public ::testing::WithParamInterface<ParkCase> {};

TEST_P(Parking, ATargetThatCannotTakeTheCursorParksIt) {
  StartWith(3);
  if (GetParam().prepare) GetParam().prepare(form);
  driver.clear_log();
  FocusOn(GetParam().target);
  EXPECT_EQ(FocusIndex(), -1);
  EXPECT_EQ(pp().CurCtl, -1);
  EXPECT_EQ(pp().RestTarget, -1);
  EXPECT_TRUE(form.rest->TabStop());  // a tab stop only while the cursor rests there
  EXPECT_THAT(driver.focus_log(), ElementsAre("LostFocus HD_Code", "GotFocus TX_CursorRest"));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Parking,
    ::testing::Values(ParkCase{"BelowZero", -1, nullptr},
                      ParkCase{"PastTheLastControl", 16, nullptr},
                      ParkCase{"ARowNotShown", 12, nullptr},
                      ParkCase{"Hidden", kName, [](TestForm& f) { f.name->Visible(false); }},
                      ParkCase{"Disabled", kName, [](TestForm& f) { f.name->Enabled(false); }},
                      ParkCase{"NotATabStop", kName, [](TestForm& f) { f.name->TabStop(false); }}),
    CaseName());

TEST_F(Focus, NoControlMeansNoMove) {
  StartWith(3);
  driver.clear_log();
  FocusOn(-2);
  EXPECT_THAT(driver.focus_log(), IsEmpty());
  EXPECT_EQ(FocusIndex(), kCode);
}

TEST_F(Focus, ParkingWhileParkedChangesNothingNotEvenTheTarget) {
  StartWith(3);
  FocusOn(-1);
  ASSERT_EQ(FocusIndex(), -1);
  driver.clear_log();
  int target = 0;
  driver.run([&] {
    QX_ParkCursor(s(), kName);
    target = pp().RestTarget;
  });
  EXPECT_EQ(target, -1);
  EXPECT_THAT(driver.focus_log(), IsEmpty());
  EXPECT_EQ(FocusIndex(), -1);
}

TEST_F(Focus, WhileTheProgramMovesTheFocusNeitherMoveSetsItsOwn) {
  StartWith(3);
  driver.clear_log();
  driver.run([&] {
    pp().FocusMoved = true;
    QX_FocusControl(s(), kName);
    QX_ParkCursor(s(), kName);
    pp().FocusMoved = false;
  });
  EXPECT_THAT(driver.focus_log(), IsEmpty());
}

TEST_F(Focus, CheckBoxesOptionsAndOutputsNeverTakeTheCursor) {
  StartWith(3);
  form.flag->TabStop(true);
  struct Case {
    int type;
    int ctl;
    bool can;
  };
  const Case cases[] = {{rt::kCheckBox, kFlag, false},     {rt::kOptionGroup, kFlag, false},
                        {rt::kOptionGroup2, kFlag, false}, {rt::kLabel, kName, false},
                        {rt::kTextBox, kName, true},       {rt::kComboBox, kName, true},
                        {rt::kTextBox, -2, true},          {rt::kTextBox, 16, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SCOPED_TRACE(c.ctl);
    EXPECT_EQ(QX_CanFocus(s(), c.type, c.ctl), c.can);
  }
}

TEST_F(Focus, AfterTheCheckTheClickedTextBoxGetsTheCursor) {
  struct Case {
    bool refocus_due;
    int clicked;
    int focus;
  };
  // The input-end check ran (RefocusDue) and a text box was clicked: the cursor follows the
  // click through the rest box. A click on a check box, or no check, leaves it.
  const Case cases[] = {
      {true, kName, kName}, {true, kFlag, kCode}, {false, kName, kCode}, {true, -1, kCode}};
  StartWith(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clicked);
    FocusOn(kCode);
    driver.run([&] {
      pp().RefocusDue = c.refocus_due;
      pp().ClickedCtl = c.clicked;
      QX_FocusBack(s());
    });
    EXPECT_EQ(FocusIndex(), c.focus);
    EXPECT_FALSE(pp().RefocusDue);
    EXPECT_EQ(pp().ClickedCtl, -1);
  }
}

TEST_F(Focus, TheCurrentItemsNextCtrlHookMayChooseTheTarget) {
  struct Case {
    int answer;
    int focus;
  };
  // -1 keeps the target, -2 keeps the cursor where it is, another number is the target.
  for (const Case& c : {Case{-1, kName}, Case{-2, kCode}, Case{kTotal, kTotal}}) {
    SCOPED_TRACE(c.answer);
    app.hooks.on(u"HD_Code", ItemEvent::NextCtrl, [c](ItemCall&) {
      return ItemValue(Variant(static_cast<std::int16_t>(c.answer)));
    });
    if (!screen) StartWith(3);
    FocusOn(kCode);
    driver.clear_log();
    driver.key(fm::VK_RIGHT, fm::CtrlMask);
    EXPECT_EQ(FocusIndex(), c.focus);
  }
}

// ---- scrolling ----------------------------------------------------------------------------------

class Scroll : public CursorTest {};

TEST_F(Scroll, TheScrollBarShowsOtherLinesAndKeepsTheCursorInItsColumn) {
  StartWith(5);
  FocusOn(Price(0));
  driver.clear_log();
  driver.scroll(*form.scroll, 2);
  EXPECT_EQ(pp().TopLine1, 2);
  EXPECT_EQ(form.scroll->Value(), 2);
  EXPECT_EQ(QtyTexts(form), "[   3][   4][   5]");
  // The control kept its place but shows another line: it gets a fresh arrival there.
  EXPECT_EQ(FocusIndex(), Price(0));
  EXPECT_EQ(pp().CurLine, 2);
  EXPECT_THAT(driver.focus_log(), ElementsAre("LostFocus BD_Price(0)", "GotFocus TX_CursorRest",
                                              "LostFocus TX_CursorRest", "GotFocus BD_Price(0)"));
}

TEST_F(Scroll, TheScrollBarsOwnChangeFindsNothingLeftToDo) {
  StartWith(5);
  FocusOn(Qty(0));
  driver.clear_log();
  driver.key(fm::VK_PAGEDOWN);
  EXPECT_EQ(pp().TopLine1, 2);
  EXPECT_EQ(form.scroll->Value(), 2);
  // One Change of the bar, one placement of the cursor.
  EXPECT_THAT(driver.log_of({"Change VS_Scrl", "GotFocus", "LostFocus"}),
              ElementsAre("Change VS_Scrl", "LostFocus BD_Qty(0)", "GotFocus TX_CursorRest",
                          "LostFocus TX_CursorRest", "GotFocus BD_Qty(0)"));
}

struct PageCase {
  const char* name;
  int lines;
  bool grow;
  bool scroll_to_used;
  int key_flags;
  std::vector<int> keys;         // PageDown / PageUp in turn
  std::vector<int> tops;         // the top line after each
  std::vector<int> lines_after;  // the cursor's line after each
};
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class Paging : public CursorTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(Paging, PagesMoveTheTopLineWithinTheScrollLimit) {
  const PageCase& c = GetParam();
  def.ScrollToUsed = c.scroll_to_used;
  const int flags = c.key_flags;
  app.hooks.on(FormEvent::Open, [grow = c.grow, flags](FormCall& call) {
    call.pp.GrowLines1 = grow;
    call.pp.KeyFlags = flags;
    return ItemValue();
  });
  StartWith(c.lines);
  FocusOn(Qty(0));
  for (size_t i = 0; i < c.keys.size(); ++i) {
    SCOPED_TRACE(i);
    driver.key(c.keys[i]);
    EXPECT_EQ(pp().TopLine1, c.tops[i]);
    EXPECT_EQ(form.scroll->Value(), c.tops[i]);
    EXPECT_EQ(pp().CurLine, c.lines_after[i]);
  }
}

constexpr int kDown = fm::VK_PAGEDOWN, kUp = fm::VK_PAGEUP;

INSTANTIATE_TEST_SUITE_P(
    Keys, Paging,
    ::testing::Values(
        // Six lines, three rows: the top line goes at most to 3. Down the cursor follows the
        // top row; up it keeps its line while that is shown.
        PageCase{"FiveLinesGrowing",
                 5,
                 true,
                 false,
                 3,
                 {kDown, kDown, kDown, kUp, kUp},
                 {2, 3, 3, 1, 0},
                 {2, 3, 3, 3, 2}},
        // The first free line is open: line 3 may be shown in the top row, no further.
        PageCase{"ThreeLines", 3, true, false, 3, {kDown, kDown}, {2, 2}, {2, 2}},
        PageCase{"TwoLinesFitTheRows", 2, true, false, 3, {kDown}, {0}, {0}},
        PageCase{"LinesThatDoNotGrow", 5, false, false, 3, {kDown, kDown}, {2, 3}, {2, 3}},
        // Scrolling stops at the last line in use.
        PageCase{"ScrollToUsed", 5, false, true, 3, {kDown, kDown}, {2, 2}, {2, 2}},
        PageCase{"KeyFlagsOff", 5, true, false, 2, {kDown}, {0}, {0}}),
    CaseName());

TEST_F(Scroll, TheCurrentTopLineChangesNothingNotEvenTheCursor) {
  StartWith(5);
  FocusOn(Qty(1));
  driver.clear_log();
  driver.run([&] { QX_VScroll(s(), 0, true); });
  EXPECT_THAT(driver.log(), IsEmpty());
  EXPECT_FALSE(pp().SkipLostFocus);
}

TEST_F(Scroll, ARefusedTopLineLeavesRowsBarAndCursor) {
  StartWith(2);  // two lines fit the three rows
  FocusOn(Qty(1));
  driver.clear_log();
  driver.run([&] { QX_VScroll(s(), 1, true); });
  EXPECT_EQ(pp().TopLine1, 0);
  EXPECT_EQ(form.scroll->Value(), 0);
  EXPECT_EQ(QtyTexts(form), "[   1][   2][    ]");
  EXPECT_THAT(driver.log(), IsEmpty());
}

TEST_F(Scroll, WithTheCursorInTheHeadOrTailOnlyTheRowsChange) {
  for (const int at : {kName, kTotal}) {
    SCOPED_TRACE(at);
    if (!screen) StartWith(5);
    driver.run([&] { QX_VScroll(s(), 0, false); });
    FocusOn(at);
    driver.clear_log();
    driver.scroll(*form.scroll, 1);
    EXPECT_EQ(QtyTexts(form), "[   2][   3][   4]");
    EXPECT_THAT(driver.focus_log(), IsEmpty());
    EXPECT_EQ(FocusIndex(), at);
  }
}

TEST_F(Scroll, AParkedCursorGoesToTheFirstEnterableBodyControl) {
  StartWith(5);
  FocusOn(-1);
  driver.scroll(*form.scroll, 1);
  EXPECT_EQ(FocusIndex(), Qty(0));
  EXPECT_EQ(pp().CurLine, 1);
}

TEST_F(Scroll, TheCursorGoesDownItsColumnWhenItsRowCannotTakeIt) {
  StartWith(5);
  // Line 1's price is output only: after one line the top row's price cannot take the cursor.
  driver.run([&] { rt::QX_InOutMode2(pp(), ItemOf(s(), u"BD_Price", 1), u"0000"); });
  FocusOn(Price(0));
  driver.scroll(*form.scroll, 1);
  EXPECT_EQ(FocusIndex(), Price(1));
  EXPECT_EQ(pp().CurLine, 2);
  EXPECT_FALSE(form.row(u"BD_Price", 0).TabStop());
}

// ---- the line tests and the line removal --------------------------------------------------------

class Lines : public CursorTest {};

TEST_F(Lines, WhatMakesALineNonEmpty) {
  StartWith(3);
  struct Case {
    const char* name;
    int status;
    const char16_t* text;  // null: the cleared text
    bool with_value;
    bool empty;
  };
  const Case cases[] = {
      {"cleared", 8, nullptr, false, true},
      {"set by the program with another text", 8, u"  12", true, true},
      {"derived with another text", 7, u"  12", true, true},
      {"accepted without a value", 6, nullptr, false, true},
      {"accepted with a value", 6, u"  12", true, false},
      {"being typed, blank", 1, nullptr, false, true},
      {"being typed", 1, u"  12", false, false},
      {"refused", 2, nullptr, false, false},
      {"initial", 0, nullptr, false, false},
      {"another text below status 7", 6, u"  12", false, false},
  };
  const int line = 4;  // not in use, as the clear left it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemDef& qty = ItemOf(s(), u"BD_Qty", line);
    const ItemDef kept = qty;
    qty.Status = c.status;
    if (c.text) qty.Text = c.text;
    qty.Value = c.with_value ? ItemValue(Variant(std::int16_t{12})) : ItemValue::null();
    EXPECT_EQ(QX_LineEmpty(s(), line), c.empty);
    qty = kept;
  }
  EXPECT_TRUE(QX_LineEmpty(s(), line));
  EXPECT_FALSE(QX_LineEmpty(s(), 0));  // in use
  EXPECT_FALSE(QX_LineEmpty(s(), 6));  // no such line
  pp().LineFloor = 5;
  EXPECT_FALSE(QX_LineEmpty(s(), line));  // below the floor
}

TEST_F(Lines, RemovingALineMovesTheLinesBelowUp) {
  StartWith(4);
  FocusOn(kName);
  driver.run([&] { QX_DeUp(s(), 1); });
  EXPECT_EQ(pp().UsedLines1, 3);
  std::vector<std::string> qty;
  for (int line = 0; line <= 3; ++line) qty.push_back(u8(ItemOf(s(), u"BD_Qty", line).Text));
  EXPECT_THAT(qty, ElementsAre("   1", "   3", "   4", "    "));
  EXPECT_EQ(QtyTexts(form), "[   1][   3][   4]");
  EXPECT_TRUE(QX_LineEmpty(s(), 3));
  // The program's derived value is worked out again at its new place.
  EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Amount", 1)), 300);
  EXPECT_EQ(u8(form.row<fm::Label>(u"BD_Amount", 1).Caption()), "      300");
  // The cursor's own fields are as they were.
  EXPECT_EQ(pp().CurCtl, kName);
  EXPECT_EQ(pp().EntryLine, -1);
  EXPECT_FALSE(pp().WriteGuard);
}

TEST_F(Lines, RemovingFromAFullBodyClearsTheLastLine) {
  StartWith(6);
  driver.run([&] { QX_DeUp(s(), 0); });
  EXPECT_EQ(pp().UsedLines1, 5);
  EXPECT_EQ(u8(ItemOf(s(), u"BD_Qty", 4).Text), "   6");
  EXPECT_TRUE(QX_LineEmpty(s(), 5));
  EXPECT_TRUE(ItemOf(s(), u"BD_Qty", 5).Value.is_null());
}

TEST_F(Lines, ExecuteLeavesThePendingBlankLineOutOfTheRecord) {
  def.statements[4] = u"BD_Qty 2222 numb 4 4 - R - 0 - - 1 -";  // a blank line is complete
  StartWith(3, 1);
  ASSERT_EQ(pp().BlankLine1, 1);
  app.Script("Update", {Variant(std::int16_t{1004})});  // stay on the record
  int r = 0;
  Run([&] { r = QX_ExecuteSafe(s()); }, {fm::vbOK});  // "update with nothing typed?"
  EXPECT_EQ(r, 1);
  ASSERT_EQ(app.records.size(), 1u);
  ASSERT_EQ(app.records[0].lines.size(), 2u);
  EXPECT_EQ(app.records[0].lines[0].qty, 1);
  EXPECT_EQ(app.records[0].lines[1].qty, 3);
  EXPECT_EQ(pp().BlankLine1, -1);
}

// The lines below those in use take keys only where the body's lines may grow by them: the line
// right after the ones in use while lines grow, no line of a body whose lines do not grow. The
// program may put the cursor on a closed line; a key there is refused and says so.
struct KeyLineCase {
  const char* name;
  bool grow;
  int line;  // the line the program puts the cursor on; lines in use: 0
  bool taken;
};
void PrintTo(const KeyLineCase& c, std::ostream* os) { *os << c.name; }

class KeysBelowTheLinesInUse : public CursorTest,
                               public ::testing::WithParamInterface<KeyLineCase> {};

TEST_P(KeysBelowTheLinesInUse, AreTakenOnlyOnALineTheBodyMayGrowBy) {
  const KeyLineCase& c = GetParam();
  if (!c.grow) NoGrowth();
  StartWith(1);
  FocusOn(Qty(c.line));
  ASSERT_EQ(FocusIndex(), Qty(c.line));
  const size_t boxes = driver.boxes().size();
  driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
  driver.type(u"5");
  const std::string typed = u8(form.row(u"BD_Qty", c.line).Text());
  if (c.taken) {
    EXPECT_NE(typed.find('5'), std::string::npos) << typed;
    EXPECT_EQ(driver.boxes().size(), boxes);
    return;
  }
  EXPECT_EQ(typed.find('5'), std::string::npos) << typed;
  ASSERT_GT(driver.boxes().size(), boxes);
  EXPECT_EQ(u8(driver.boxes()[boxes].box.prompt).rfind("ここにデータをインプット", 0), 0u);
  EXPECT_EQ(pp().UsedLines1, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, KeysBelowTheLinesInUse,
    ::testing::Values(KeyLineCase{"TheLastLineInUse", true, 0, true},
                      KeyLineCase{"TheNextLineOfGrowingLines", true, 1, true},
                      KeyLineCase{"TheLineAfterTheNext", true, 2, false},
                      KeyLineCase{"TheLastLineInUseOfFixedLines", false, 0, true},
                      KeyLineCase{"TheNextLineOfFixedLines", false, 1, false},
                      KeyLineCase{"TheLineAfterTheNextOfFixedLines", false, 2, false}),
    CaseName());

// ---- the cursor searches ------------------------------------------------------------------------

struct SearchCase {
  const char* name;
  int lines;       // in use; 0: an append screen
  int blank = -1;  // the pending blank line
  bool grow = true;
  int top = 0;   // the top line before the key
  int from = 0;  // the control with the cursor
  int key = 0;
  int shift = 0;
  int want = 0;  // the control with the cursor afterwards
  int want_top = 0;
  int closed_from = -1;  // line from which the columns below are output only
  bool close_qty = false;
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class Search : public CursorTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(Search, FindsTheControlAndShowsItsLine) {
  const SearchCase& c = GetParam();
  if (!c.grow) NoGrowth();
  StartWith(c.lines, c.blank);
  if (c.closed_from >= 0)
    driver.run([&] {
      CloseColumn(s(), u"BD_Price", c.closed_from);
      if (c.close_qty) CloseColumn(s(), u"BD_Qty", c.closed_from);
    });
  FocusOn(kCode);
  if (c.top > 0) driver.scroll(*form.scroll, c.top);
  ASSERT_EQ(pp().TopLine1, c.top);
  FocusOn(c.from);
  ASSERT_EQ(FocusIndex(), c.from);
  driver.key(c.key, c.shift);
  EXPECT_EQ(FocusIndex(), c.want);
  EXPECT_EQ(pp().CurCtl, c.want);
  EXPECT_EQ(pp().TopLine1, c.want_top);
}

constexpr int kCtrl = fm::CtrlMask;
constexpr int kRight = fm::VK_RIGHT, kLeft = fm::VK_LEFT, kUpKey = fm::VK_UP,
              kDownKey = fm::VK_DOWN;

SearchCase Case(const char* name, int lines, int from, int key, int shift, int want,
                int want_top = 0) {
  SearchCase c{name, lines};
  c.from = from;
  c.key = key;
  c.shift = shift;
  c.want = want;
  c.want_top = want_top;
  return c;
}
SearchCase Top(SearchCase c, int top) {
  c.top = top;
  return c;
}
SearchCase Blank(SearchCase c, int line) {
  c.blank = line;
  return c;
}
SearchCase NoGrow(SearchCase c) {
  c.grow = false;
  return c;
}
SearchCase Closed(SearchCase c, int from_line, bool qty) {
  c.closed_from = from_line;
  c.close_qty = qty;
  return c;
}

// Forward: Ctrl+Right. Backward: Ctrl+Left (a failed step falls back to the first item).
INSTANTIATE_TEST_SUITE_P(
    Forward, Search,
    ::testing::Values(
        Case("WithinARow", 5, Qty(0), kRight, kCtrl, Price(0)),
        Case("OverTheOutputColumn", 5, Price(0), kRight, kCtrl, Qty(1)),
        Case("FromTheHeadOverTheCheckBox", 5, kName, kRight, kCtrl, Qty(0)),
        Case("LastShownRowScrollsALine", 5, Price(2), kRight, kCtrl, Qty(2), 1),
        Case("TheFirstFreeLineIsOpenWhileLinesGrow", 2, Price(1), kRight, kCtrl, Qty(2)),
        Case("PastTheOpenLinesIntoTheTail", 2, Price(2), kRight, kCtrl, kTotal),
        Blank(Case("APendingBlankLineClosesTheFreeLine", 2, Price(1), kRight, kCtrl, kTotal), 0),
        NoGrow(Case("LinesThatDoNotGrowCloseIt", 2, Price(1), kRight, kCtrl, kTotal)),
        Top(Case("TheLastLineIntoTheTail", 5, Price(2), kRight, kCtrl, kTotal, 3), 3),
        Case("NothingAheadTheCursorStays", 5, kTotal, kRight, kCtrl, kTotal)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Backward, Search,
    ::testing::Values(
        Case("WithinARow", 5, Price(0), kLeft, kCtrl, Qty(0)),
        Case("OverTheOutputColumn", 5, Qty(1), kLeft, kCtrl, Price(0)),
        Top(Case("OutOfTheTopRowScrollsUp", 5, Qty(0), kLeft, kCtrl, Price(0), 1), 2),
        Case("OutOfLineZeroIntoTheHead", 5, Qty(0), kLeft, kCtrl, kName),
        Case("OutOfTheTailOntoTheLowestShownLine", 5, kTotal, kLeft, kCtrl, Qty(2)),
        Case("OutOfTheTailOntoTheFreeLine", 1, kTotal, kLeft, kCtrl, Qty(1)),
        NoGrow(Case("OutOfTheTailOntoTheLastLineInUse", 1, kTotal, kLeft, kCtrl, Qty(0))),
        NoGrow(Case("OutOfTheTailWithNoOpenLine", 0, kTotal, kLeft, kCtrl, kName)),
        Closed(Top(Case("TheTailScanScrollsUpPastClosedRows", 5, kTotal, kLeft, kCtrl, Qty(0), 2),
                   3),
               3, true),
        Case("FromTheFirstItemToTheFirstEnterable", 5, kCode, kLeft, kCtrl, kCode)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Down, Search,
    ::testing::Values(
        Case("DownTheColumn", 5, Price(0), kDownKey, 0, Price(1)),
        Case("FromTheFirstHeadItem", 5, kCode, kDownKey, 0, kName),
        Case("FromTheHeadIntoTheFirstLine", 5, kName, kDownKey, 0, Qty(0)),
        Case("TheLastShownRowScrolls", 5, Price(2), kDownKey, 0, Price(2), 1),
        Case("TheLastShownRowGoesToTheTailBelowTheOpenLines", 2, Price(2), kDownKey, 0, kTotal),
        Case("AShownLinePastTheOpenLinesGoesToTheTail", 1, Qty(1), kDownKey, 0, kTotal),
        Closed(Case("NothingFurtherInTheColumnGoesToTheTail", 5, Price(2), kDownKey, 0, kTotal), 3,
               false),
        Case("FromTheTailBackToTheLastItem", 5, kTotal, kDownKey, 0, kTotal)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Up, Search,
    ::testing::Values(Case("UpTheColumn", 5, Price(1), kUpKey, 0, Price(0)),
                      Case("FromLineZeroToTheHeadPastTheCheckBox", 5, Qty(0), kUpKey, 0, kName),
                      Top(Case("TheTopRowScrollsUp", 5, Price(0), kUpKey, 0, Price(0), 1), 2),
                      Case("FromTheTailOntoTheLowestShownLine", 5, kTotal, kUpKey, 0, Qty(2)),
                      Case("WithinTheHead", 5, kName, kUpKey, 0, kCode),
                      Case("FromTheFirstItemToTheFirstEnterable", 5, kCode, kUpKey, 0, kCode)),
    CaseName());

INSTANTIATE_TEST_SUITE_P(HomeAndEnd, Search,
                         ::testing::Values(Case("Home", 5, Price(2), fm::VK_HOME, 0, kCode),
                                           Case("CtrlHome", 5, Price(2), fm::VK_HOME, kCtrl, kCode),
                                           Case("CtrlUp", 5, Price(2), kUpKey, kCtrl, kCode),
                                           Case("End", 5, kCode, fm::VK_END, 0, kTotal),
                                           Case("CtrlEnd", 5, kCode, fm::VK_END, kCtrl, kTotal),
                                           Case("CtrlDown", 5, kCode, kDownKey, kCtrl, kTotal)),
                         CaseName());

class Searches : public CursorTest {};

TEST_F(Searches, NextAndPreviousStayInTheShownRows) {
  StartWith(5);
  driver.scroll(*form.scroll, 2);
  struct Case {
    bool next;
    int from;
    bool found;
    int focus;
  };
  const Case cases[] = {
      {true, -1, true, kCode},         {true, kName, true, Qty(0)},
      {true, Price(2), true, kTotal},  // past the shown rows into the tail
      {true, kTotal, false, kTotal},   {false, 16, true, kTotal},
      {false, kTotal, true, Price(2)},  // out of the tail into the last shown row
      {false, Qty(0), true, kName},     // no scrolling up either
      {false, kCode, false, kName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    bool found = false;
    driver.run([&] { found = c.next ? QX_CursorNext(s(), c.from) : QX_CursorPrev(s(), c.from); });
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(FocusIndex(), c.focus);
    EXPECT_EQ(pp().TopLine1, 2);
  }
}

TEST_F(Searches, TheNextEnterablePosition) {
  StartWith(5);
  struct Case {
    int from;
    int stride;
    int pos;
  };
  // Positions: head 0-3 (the check box at 2, HV_Memo at 3 output), line n column c at 4 + 4n + c
  // (BD_Amount and BV_Note output), the tail at 28.
  const Case cases[] = {
      {-1, 1, 0},        {kName, 1, 4},   {Price(0), 1, 8},
      {Price(2), 4, 17}, {kTotal, 1, -1},  // nothing after the last tail item
      {Price(2), 0, -1},                   // a stride that never moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(QX_NextEnterable(s(), c.from, c.stride), c.pos);
  }
  // Down a closed column the search reaches the tail.
  CloseColumn(s(), u"BD_Price", 3);
  EXPECT_EQ(QX_NextEnterable(s(), Price(2), 4), 28);
}

TEST_F(Searches, InDisplayModeEverySearchParksForTheFirstInputItem) {
  StartWith(5);
  FocusOn(kName);
  driver.run([&] { QX_ModeChange(s(), rt::kDisplay); });
  using Search = bool (*)(Screen&, int);
  const Search searches[] = {QX_CursorForward, QX_CursorBackward, QX_CursorDown,
                             QX_CursorUp,      QX_CursorNext,     QX_CursorPrev};
  for (Search search : searches) {
    FocusOn(Qty(1));
    ASSERT_EQ(FocusIndex(), Qty(1));
    bool found = false;
    int target = 0;
    driver.run([&] {
      found = search(s(), Qty(1));
      target = pp().RestTarget;
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(target, kFirstInput);
    EXPECT_EQ(FocusIndex(), -1);
    EXPECT_EQ(pp().TopLine1, 0);
  }
}

TEST_F(Searches, AStepThatFailsOnAControlThatCannotHoldTheCursorParksIt) {
  StartWith(5);
  FocusOn(kTotal);
  form.total->TabStop(false);
  driver.key(fm::VK_RIGHT, fm::CtrlMask);  // nothing ahead
  EXPECT_EQ(FocusIndex(), -1);
}

// ---- a screen without lines -------------------------------------------------------------------

class HeadOnlyCursor : public CursorTest {
 protected:
  HeadOnlyCursor() : CursorTest(false) {}
};

TEST_F(HeadOnlyCursor, TheStepsStayInTheHead) {
  struct Case {
    const char* name;
    int from;
    int key;
    int shift;
    int want;
  };
  const int C = fm::CtrlMask;
  // HD_Code 0, HD_Name 1, the check box 2; no lines and no tail.
  const Case cases[] = {
      {"Down past the check box, back to the last item", kName, fm::VK_DOWN, 0, kName},
      {"Down", kCode, fm::VK_DOWN, 0, kName},
      {"Up", kName, fm::VK_UP, 0, kCode},
      {"Ctrl+Right with nothing ahead", kName, fm::VK_RIGHT, C, kName},
      {"Ctrl+Left", kName, fm::VK_LEFT, C, kCode},
      {"End", kCode, fm::VK_END, 0, kName},
      {"Home", kName, fm::VK_HOME, 0, kCode},
      {"PageDown", kName, fm::VK_PAGEDOWN, 0, kName},
      {"Enter", kCode, fm::VK_RETURN, 0, kName},
  };
  app.records = {{5, u"佐藤", false, {}}};
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FocusOn(c.from);
    driver.key(c.key, c.shift);
    EXPECT_EQ(FocusIndex(), c.want);
  }
  EXPECT_EQ(QX_NextEnterable(s(), kCode, pp().LineItems1), -1);
  bool found = true;
  driver.run([&] { found = QX_CursorForward(s(), kName); });
  EXPECT_FALSE(found);
}

}  // namespace
}  // namespace qx::screen::test
