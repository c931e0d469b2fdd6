/*
 * Exercises the layer between item positions and the controls on a screen: the mapping both ways,
 * writing texts, counting lines in use, scroll limits, setting values and moving the focus. Tests
 * that need real controls build a screen from a layout, while the others use a bare ScreenBlock or
 * ItemDef. Code that touches the forms runs inside Run, and the test then reads the screen fields
 * and the driver's log. Several tables share one screen across their cases, so a case either sets
 * all it depends on or builds on the one before.
 */
#include "runtime/controls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/tests/entry_form.h"
#include "runtime/tests/fixture.h"
#include "runtime/values.h"

namespace qx::runtime::test {
namespace {

namespace fm = qx::forms;
using qx::basic::Currency;
using qx::testing::Lines;

constexpr int kNone = -99;  // no control shows the position
// Folds a missing control into a plain number, so that the tables can list it and a failure prints
// it. The number must not be a real index, nor the -1 that is used as an index elsewhere.
int Ctl(const std::optional<int>& c) { return c.value_or(kNone); }

// The layout has 6 head items, of which 4 have controls, and 25 lines of 13 items, of which the
// first 10 have controls. Ten lines are visible. The tail therefore starts at position 6 + 13 * 25
// = 331 and at control 4 + 10 * 10 = 104, and its two controls bring the count to 106.
class VideoScreen : public ScreenTest {
 protected:
  VideoScreen() : ScreenTest(VideoRentalLayout()) {}
};

// ---- positions and controls -------------------------------------------------------------------

TEST_F(VideoScreen, EveryControlAndTheOneShownPositionMapToEachOther) {
  ASSERT_EQ(s.CtlCount, 106);
  ASSERT_EQ(s.TailPos, 331);
  ASSERT_EQ(s.ItemCount, 335);
  const int last_position = s.ItemCount + s.LineItems1;  // end of the save row
  for (int top : {0, 1, 7, 15}) {
    s.TopLine1 = top;
    int shown = 0;
    for (int p = -1; p <= last_position; ++p) {
      const auto c = QX_CtIndex(s, p);
      if (!c) continue;
      ++shown;
      EXPECT_EQ(QX_Px(s, *c), p) << "top " << top << " position " << p;
    }
    // Together with the check in the loop this proves the mapping one-to-one. As many positions as
    // there are controls are shown, and each control leads back to its own position. The scan also
    // covers -1 and the save row, which must not map to a control.
    EXPECT_EQ(shown, s.CtlCount) << "top " << top;
    for (int c = 0; c < s.CtlCount; ++c)
      EXPECT_EQ(Ctl(QX_CtIndex(s, QX_Px(s, c))), c) << "top " << top << " control " << c;
  }
}

TEST_F(VideoScreen, PositionsOfTheVideoRentalLayout) {
  struct Case {
    const char* what;
    int top, pos, ctl;
  };
  const Case cases[] = {
      {"head item with a control", 0, 3, 3},
      {"virtual head item", 0, 4, kNone},
      {"line 2 column 3 under top line 1", 1, 6 + 13 * 2 + 3, 4 + 3 + 10},
      {"virtual column", 1, 6 + 13 * 2 + 11, kNone},
      {"line scrolled out above", 1, 6 + 13 * 0 + 2, kNone},
      {"line below the rows", 0, 6 + 13 * 10, kNone},
      {"last row of the last line", 15, 6 + 13 * 24 + 9, 4 + 9 * 10 + 9},
      {"first tail control", 0, 331, 104},
      {"second tail control", 0, 332, 105},
      {"virtual tail item", 0, 333, kNone},
      {"save row", 0, 336, kNone},
      {"negative position", 0, -1, kNone},
  };
  for (const auto& c : cases) {
    s.TopLine1 = c.top;
    EXPECT_EQ(Ctl(QX_CtIndex(s, c.pos)), c.ctl) << c.what;
  }
  s.TopLine1 = 0;
  EXPECT_EQ(QX_Px(s, 105), 332);
  EXPECT_EQ(QX_Px(s, 4 + 10 + 2), 6 + 13 + 2);
}

TEST_F(RuntimeTest, ASecondBodyMapsLikeTheFirst) {
  ScreenBlock s;
  s.HeadCtls = 2;
  s.RowCtls1 = 3;
  s.RowCtls2 = 2;
  s.LineItems1 = 5;
  s.LineItems2 = 4;
  s.TailCtls = 1;
  s.Body1Pos = 2;
  s.Body2Pos = 52;
  s.ItemCount = 94;
  s.LastLine1 = 9;
  s.LastLine2 = 9;
  s.LastRow1 = 4;
  s.LastRow2 = 2;
  Run([&] { QX_Init(s, u"", 0, 0, 0, 0); });
  // The top lines are set after QX_Init because it resets them, whereas the counts above must be
  // in place before it, since it derives the control ranges from them.
  s.TopLine1 = 3;
  s.TopLine2 = 5;
  for (int c = 0; c < s.CtlCount; ++c)
    EXPECT_EQ(Ctl(QX_CtIndex(s, QX_Px(s, c))), c) << "control " << c;
  EXPECT_EQ(QX_Px(s, s.Body2Ctl + 2 + 1), 52 + 6 * 4 + 1);  // row 1 of body 2 shows line 6
  EXPECT_EQ(Ctl(QX_CtIndex(s, 52 + 4 * 4)), kNone);         // line 4 lies above body 2's rows
}

// ---- writing items into their controls -------------------------------------------------------

class KindsScreen : public ScreenTest {
 protected:
  KindsScreen() : ScreenTest(KindsLayout()) {}
  void SetUp() override {
    for (int i : {kCombo, kList}) {
      // The blank after B is deliberate: the combo case looks up " B" and must still find this
      // entry, so both sides have to be trimmed.
      auto& list = e.ctl<fm::ListControl>(i);
      for (auto entry : {u"A", u"B ", u"C"}) list.AddItem(entry);
    }
  }
  // What the controls show, in one line: text box and label texts, the check box, the option
  // buttons of the group and the one after it, the list indexes.
  std::string Shown() const {
    std::string out = u8(e.ctl(kText).Text()) + "|" + u8(e.ctl<fm::Label>(kLabelCtl).Caption()) +
                      "|" + u8(e.ctl(kOutBox).Text()) + "|" +
                      std::to_string(e.ctl<fm::CheckBox>(kCheck).Value()) + "|";
    for (int i : {kOp0, kOp1, kOp2, kOpNext}) out += e.ctl<fm::OptionButton>(i).Value() ? "T" : "F";
    out += "|" + std::to_string(e.ctl<fm::ListControl>(kCombo).ListIndex()) + "|" +
           std::to_string(e.ctl<fm::ListControl>(kList).ListIndex());
    return out;
  }
};

TEST_F(KindsScreen, CtSetWritesEachKindOfObject) {
  // The expected string covers all controls, so a write that spills over into a neighbour fails
  // too. An option number outside the group, 3 or -1, clears its three buttons and must not reach
  // the button after them. For an output item the control itself decides how it is written: a text
  // box gets its Text, a label its Caption.
  struct Case {
    const char* what;
    int pos;
    int obj_type;
    const char16_t* text;
    const char* shown;
  };
  // Each case starts from the state the one before it left.
  const Case cases[] = {
      {"text box", kText, kTextBox, u"ABC", "ABC|||0|FFFF|-1|-1"},
      {"output label", kLabelCtl, kLabel, u"出力", "ABC|出力||0|FFFF|-1|-1"},
      {"output item in a text box", kOutBox, kLabel, u"12", "ABC|出力|12|0|FFFF|-1|-1"},
      {"check box on", kCheck, kCheckBox, u" 1 ", "ABC|出力|12|1|FFFF|-1|-1"},
      {"check box: only 1 is on", kCheck, kCheckBox, u"11", "ABC|出力|12|0|FFFF|-1|-1"},
      {"option 1", kOp0, kOptionGroup, u"1", "ABC|出力|12|0|FTFF|-1|-1"},
      {"option 2", kOp0, kOptionGroup2, u"2", "ABC|出力|12|0|FFTF|-1|-1"},
      {"option 0", kOp0, kOptionGroup, u"0", "ABC|出力|12|0|TFFF|-1|-1"},
      {"option past the group selects none", kOp0, kOptionGroup, u"3", "ABC|出力|12|0|FFFF|-1|-1"},
      {"option 1 again", kOp0, kOptionGroup, u"1", "ABC|出力|12|0|FTFF|-1|-1"},
      {"negative option selects none", kOp0, kOptionGroup, u"-1", "ABC|出力|12|0|FFFF|-1|-1"},
      {"combo entry by trimmed text", kCombo, kComboBox, u" B", "ABC|出力|12|0|FFFF|1|-1"},
      {"list entry", kList, kListBox, u"C", "ABC|出力|12|0|FFFF|1|2"},
      {"list without such an entry", kList, kListBox, u"Z", "ABC|出力|12|0|FFFF|1|-1"},
      {"blank combo", kCombo, kComboBox, u"  ", "ABC|出力|12|0|FFFF|-1|-1"},
  };
  for (const auto& c : cases) {
    Run([&] { QX_CtSet(s, c.pos, c.text, c.obj_type, false); });
    EXPECT_EQ(Shown(), c.shown) << c.what;
  }
}

TEST_F(KindsScreen, ABlankOptionTextClearsTheGroupAndItsTabStops) {
  Run([&] { QX_CtSet(s, kOp0, u"2", kOptionGroup, false); });
  Run([&] { QX_CtSet(s, kOp0, u" ", kOptionGroup, false); });
  EXPECT_EQ(Shown(), "|||0|FFFF|-1|-1");
  for (int i : {kOp0, kOp1, kOp2}) EXPECT_FALSE(e.ctl(i).TabStop()) << i;
  // This button follows the group but does not belong to it, so it keeps its tab stop.
  EXPECT_TRUE(e.ctl(kOpNext).TabStop());
}

TEST_F(KindsScreen, CtSetWritesUnderWriteGuardAndKeepsTheCaret) {
  auto& box = e.ctl(kText);
  std::vector<bool> guard_in_change;
  box.on_change = [&] { guard_in_change.push_back(s.WriteGuard); };
  Run([&] {
    // With the guard cleared first, the direct write raises Change with false and the write
    // through QX_CtSet raises it with true. That difference is how a change handler can tell the
    // runtime's own writes from typing. Afterwards the guard must be back to false and the caret
    // still at 2.
    s.WriteGuard = false;
    box.Text(u"ABCD");
    box.SelStart(2);
    QX_CtSet(s, kText, u"WXYZ", kTextBox, false);
  });
  EXPECT_EQ(guard_in_change, (std::vector<bool>{false, true}));
  EXPECT_FALSE(s.WriteGuard);
  EXPECT_EQ(box.SelStart(), 2);
}

// ---- counting the lines in use ------------------------------------------------------------------

TEST_F(VideoScreen, CtSetCountsTheLinesInUse) {
  struct Case {
    const char* what;
    int used, blank;
    bool grow;
    int top, line;
    bool count;
    int want_used, want_blank, want_max;
  };
  const Case cases[] = {
      {"without the count flag", 0, -1, true, 0, 0, false, 0, -1, 0},
      {"the first line", 0, -1, true, 0, 0, true, 1, -1, 0},
      {"the first free line grows the lines", 3, -1, true, 0, 3, true, 4, -1, 0},
      {"a line in use", 5, -1, true, 0, 2, true, 5, -1, 0},
      {"growth past the rows widens the scroll range", 11, -1, true, 2, 11, true, 12, -1, 11},
      {"the inserted blank line is filled", 12, 4, true, 0, 4, true, 12, -1, 11},
      {"another line while a blank one is pending", 12, 4, true, 0, 7, true, 12, 4, 0},
      {"no growth while a blank one is pending", 5, 2, true, 0, 5, true, 5, 2, 0},
      {"lines that do not grow", 3, -1, false, 0, 3, true, 3, -1, 0},
      {"a line scrolled out of the rows is not written", 3, -1, true, 0, 12, true, 3, -1, 0},
  };
  for (const auto& c : cases) {
    s.UsedLines1 = c.used;
    s.BlankLine1 = c.blank;
    s.GrowLines1 = c.grow;
    s.TopLine1 = c.top;
    // Starting each case from 0 means that a larger Max afterwards can only come from QX_CtSet. In
    // the case of another line with a blank one pending it stays 0, so the range was not worked
    // out again.
    Run([&] { e.scroll->Max(0); });
    const int pos = s.Body1Pos + c.line * s.LineItems1 + 1;
    Run([&] { QX_CtSet(s, pos, u"x", kTextBox, c.count); });
    EXPECT_EQ(s.UsedLines1, c.want_used) << c.what;
    EXPECT_EQ(s.BlankLine1, c.want_blank) << c.what;
    EXPECT_EQ(e.scroll->Max(), c.want_max) << c.what;
  }
}

// ---- scrolling --------------------------------------------------------------------------------

struct ScrollCase {
  const char* what;
  int mode, used, blank;
  // `grow` tells whether a free line is open below the lines in use, and `to_used` limits
  // scrolling to the used lines in display mode.
  bool grow, to_used;
  // `shown` is the index of the last visible row, so 9 means ten rows and 0 a window of a single
  // row.
  int top, shown;
  int result;  // the scroll bar's Max, or the change of the top line
  int request = 0;
};

// Sets every field that differs between the scroll cases, so no case inherits anything from the
// one before it.
void SetBody1(ScreenBlock& s, const ScrollCase& c) {
  s.OperationMode = c.mode;
  s.UsedLines1 = c.used;
  s.BlankLine1 = c.blank;
  s.GrowLines1 = c.grow;
  s.ScrollToUsed = c.to_used;
  s.TopLine1 = c.top;
  s.LastShown1 = c.shown;
}

TEST_F(VideoScreen, ScrollRangeFollowsTheOpenLines) {
  const ScrollCase cases[] = {
      {"lines fit the rows", kAppend, 5, -1, true, false, 0, 9, 0},
      {"no line in use", kAppend, 0, -1, true, false, 0, 9, 0},
      {"open lines past the rows", kAppend, 12, -1, true, false, 0, 9, 11},
      {"many open lines: up to the last page", kAppend, 20, -1, true, false, 0, 9, 15},
      {"a pending blank line closes one", kAppend, 12, 3, true, false, 0, 9, 10},
      {"lines that do not grow close one", kAppend, 12, -1, false, false, 0, 9, 10},
      {"scrolled down over few lines", kAppend, 3, -1, true, false, 2, 9, 2},
      {"display mode scrolls over the used lines only", kDisplay, 12, -1, false, true, 0, 9, 2},
      {"append mode ignores that", kAppend, 12, -1, false, true, 0, 9, 10},
      {"one-row window", kAppend, 5, -1, true, false, 0, 0, 5},
      {"one-row window with a blank line", kAppend, 5, 2, true, false, 0, 0, 4},
  };
  for (const auto& c : cases) {
    SetBody1(s, c);
    Run([&] {
      // An impossible starting value shows up if QX_ScrlMax1 fails to set the range, even in the
      // cases that expect 0.
      e.scroll->Max(-50);
      QX_ScrlMax1(s);
    });
    EXPECT_EQ(e.scroll->Max(), c.result) << c.what;
  }
}

TEST_F(RuntimeTest, ScrollRequestsAreClampedToTheOpenLines) {
  ScreenBlock s;
  s.LastLine1 = 24;
  const ScrollCase cases[] = {
      {"inside the open lines", kAppend, 20, -1, true, false, 0, 9, 5, 5},
      {"past the open lines stops at the last page", kAppend, 20, -1, true, false, 0, 9, 15, 22},
      {"past the open lines: last one in the second row", kAppend, 12, -1, true, false, 0, 9, 11,
       14},
      {"back from line 4", kAppend, 20, -1, true, false, 4, 9, -2, 2},
      {"never above line 0", kAppend, 20, -1, true, false, 3, 9, -3, -2},
      {"never above line 0 with no line in use", kAppend, 0, -1, true, false, 2, 9, -2, 5},
      {"lines that fit do not scroll", kAppend, 5, -1, true, false, 0, 9, 0, 3},
      {"a pending blank line closes one", kAppend, 12, 4, true, false, 0, 9, 10, 12},
      {"no growth in append mode keeps the free line open", kAppend, 12, -1, false, false, 0, 9, 11,
       12},
      {"no growth in update mode closes it", kUpdate, 12, -1, false, false, 0, 9, 10, 12},
      {"display mode over the used lines only", kDisplay, 12, -1, false, true, 0, 9, 2, 5},
      {"one-row window", kAppend, 5, -1, true, false, 1, 0, 2, 3},
      {"one-row window past the open lines", kAppend, 5, -1, true, false, 1, 0, 0, 6},
      {"every line fits", kAppend, 20, -1, true, false, 0, 24, 0, 5},
  };
  for (const auto& c : cases) {
    SetBody1(s, c);
    EXPECT_EQ(QX_ScrlTop1(s, c.request), c.result) << c.what;
  }
}

TEST_F(RuntimeTest, SecondBodyClosesItsFreeLineInEveryModeWhenItDoesNotGrow) {
  ScreenBlock s;
  s.OperationMode = kAppend;
  s.LastLine2 = 24;
  s.LastShown2 = 9;
  s.UsedLines2 = 12;
  s.BlankLine2 = -1;
  s.GrowLines2 = false;
  EXPECT_EQ(QX_ScrlTop2(s, 12), 10);
  s.GrowLines2 = true;
  EXPECT_EQ(QX_ScrlTop2(s, 12), 11);
}

// ---- setting values ---------------------------------------------------------------------------

TEST_F(RuntimeTest, SetValueTakesTheValueAsTheProgramsOwn) {
  ItemDef item;
  item.DispType = kNumb;
  item.Align = 1;
  item.DispLen = 8;
  item.Value = ItemValue(Currency::from_units(7));
  item.Status = 2;
  item.RelMarks = u"*";
  ScreenBlock s;
  // Currency counts in ten-thousandths, which explains the expected numbers: 1234.56789 is
  // 12345678.9 units and rounds to 12345679, 0.00015 is 1.5 units and becomes 2, and 1e-05 is a
  // tenth of a unit and becomes 0. Empty ends up as Null, just as Null itself does.
  struct Case {
    const char* what;
    ItemValue value;
    ItemValue want;
  };
  const Case cases[] = {
      {"a small double is no exponent text", ItemValue(1e-05), ItemValue(Currency::from_scaled(0))},
      {"four decimals, rounded half to even", ItemValue(0.00015),
       ItemValue(Currency::from_scaled(2))},
      {"a double", ItemValue(1234.56789), ItemValue(Currency::from_scaled(12345679))},
      {"a long", ItemValue(std::int32_t{-42}), ItemValue(Currency::from_units(-42))},
      {"a text", ItemValue(u"12.5"), ItemValue(Currency::from_scaled(125000))},
      {"Null", ItemValue::null(), ItemValue::null()},
      {"Empty", ItemValue(), ItemValue::null()},
  };
  for (const auto& c : cases) {
    // The same item goes through all cases, so the value it holds now must reappear as PrevValue
    // after the call. The 6 passed in must come back as PrevStatus.
    const ItemValue before = item.Value;
    Run([&] { QX_SetValue(s, item, c.value, 6); });
    EXPECT_EQ(item.Value, c.want) << c.what;
    EXPECT_EQ(item.PrevValue, before) << c.what;
    EXPECT_EQ(item.Text, QX_ValueToText(item, item.Value, 0, kFinalForm)) << c.what;
    EXPECT_EQ(item.Status, 8) << c.what;
    EXPECT_EQ(item.SetStatus, 8) << c.what;
    EXPECT_EQ(item.PrevStatus, 6) << c.what;
    EXPECT_TRUE(item.RelMarks.empty()) << c.what;
  }
  EXPECT_EQ(driver.beeps(), 0);
}

TEST_F(RuntimeTest, SetValueOfATextItemDropsTrailingBlanks) {
  ItemDef item;
  item.DispType = kCode;
  item.DispLen = 5;
  ScreenBlock s;
  // Value and text part ways here: the value loses its trailing blanks, while the text is padded
  // to the display length of 5.
  Run([&] { QX_SetValue(s, item, ItemValue(u"AB  "), 0); });
  EXPECT_EQ(item.Value, ItemValue(u"AB"));
  EXPECT_EQ(u8(item.Text), "AB   ");
}

// ---- focus ------------------------------------------------------------------------------------

TEST_F(VideoScreen, FocusToAnotherControlSendsTheFocusThere) {
  ASSERT_EQ(driver.focus(), &e.ctl(0));
  driver.clear_log();
  int result = 0;
  Run([&] { result = QX_FocusTo(s, 5); });
  EXPECT_EQ(result, kFocusSent);
  EXPECT_EQ(driver.focus_log(), (Lines{"LostFocus HD_伝票番号", "GotFocus BD_B(0)"}));
  EXPECT_EQ(s.PendingFocus, 5);
  EXPECT_FALSE(e.rest->TabStop());
  EXPECT_EQ(s.CurCtl, 5);
}

TEST_F(VideoScreen, FocusToTheCurrentControlGoesThroughTheCursorRestBox) {
  Run([&] { QX_FocusTo(s, 5); });
  driver.clear_log();
  int result = 0;
  Run([&] { result = QX_FocusTo(s, 5); });
  EXPECT_EQ(result, kFocusSent);
  // Focusing a control that already has the focus would raise no event, so the move goes by way of
  // the cursor rest box. The target waits in RestTarget while the focus is on its way, and
  // PendingFocus stays empty, unlike in a direct move.
  EXPECT_EQ(driver.focus_log(), (Lines{"LostFocus BD_B(0)", "GotFocus TX_CursorRest",
                                       "LostFocus TX_CursorRest", "GotFocus BD_B(0)"}));
  EXPECT_EQ(s.RestTarget, 5);
  EXPECT_EQ(s.PendingFocus, kNoFocus);
  EXPECT_EQ(driver.focus(), &e.ctl(5));
}

// The two refusals have different results: 1 for an index outside the screen's controls, 0 for a
// control that exists but cannot take the focus now. Neither may raise a focus event or set
// FocusMoved.
TEST_F(VideoScreen, FocusToRefusesWhatCannotTakeTheFocus) {
  struct Case {
    const char* what;
    int ctl;
    std::function<void()> setup;
    int result;
  };
  const Case cases[] = {
      {"past the controls", 106, [] {}, 1},
      {"negative", -1, [] {}, 1},
      {"display mode", 5, [&] { s.OperationMode = kDisplay; }, 0},
      {"hidden", 5, [&] { e.ctl(5).Visible(false); }, 0},
      {"disabled", 5, [&] { e.ctl(5).Enabled(false); }, 0},
      {"not a tab stop", 5, [&] { e.ctl(5).TabStop(false); }, 0},
  };
  for (const auto& c : cases) {
    // All cases share one screen, so the mode and the flags of every control are restored before
    // the case spoils one of them.
    Run([&] {
      s.OperationMode = kAppend;
      for (auto* ctl : e.ctls) {
        ctl->Visible(true);
        ctl->Enabled(true);
        ctl->TabStop(true);
      }
      c.setup();
    });
    driver.clear_log();
    s.FocusMoved = false;
    int result = kFocusSent;
    Run([&] { result = QX_FocusTo(s, c.ctl); });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_TRUE(driver.focus_log().empty()) << c.what;
    EXPECT_FALSE(s.FocusMoved) << c.what;
  }
}

// A form behind a modal one refuses SetFocus: the move failed, so nothing may wait for it.
TEST_F(VideoScreen, AFailedFocusMoveLeavesFocusMovedClear) {
  fm::Form& dialog = session.create_form(u"FR_Dialog");
  dialog.add<fm::TextBox>(u"TX_Answer");
  struct Case {
    const char* what;
    std::function<void()> move;
  };
  const Case cases[] = {
      {"another control", [&] { EXPECT_EQ(QX_FocusTo(s, 7), kFocusSent); }},
      {"the current control", [&] { EXPECT_EQ(QX_FocusTo(s, s.CurCtl), kFocusSent); }},
      {"parking the cursor", [&] { QX_CursorRest(s); }},
  };
  for (const auto& c : cases) {
    // Starts as true, so the test also fails if the callback in the modal loop never runs.
    bool moved = true;
    // The callback is registered before the dialog is shown, because Show with vbModal returns
    // only after the dialog has been hidden, which the callback does itself. QX_FocusTo still
    // answers kFocusSent here, so FocusMoved is what tells a failed move from a real one.
    driver.in_modal([&](qx::testing::Driver& d) {
      d.run([&] {
        c.move();
        moved = s.FocusMoved;
        dialog.Hide();
      });
    });
    Run([&] { dialog.Show(fm::vbModal); });
    EXPECT_FALSE(moved) << c.what;
    EXPECT_EQ(driver.focus(), &e.ctl(0)) << c.what;
  }
}

TEST_F(VideoScreen, CursorRestParksTheCursorAndTheTimerBringsItBack) {
  Run([&] { QX_FocusTo(s, 14); });
  driver.clear_log();
  Run([&] { QX_CursorRest(s); });
  EXPECT_EQ(driver.focus_log(), (Lines{"LostFocus BD_A(1)", "GotFocus TX_CursorRest"}));
  // RestCtl remembers where the cursor came from, which is control 14, row 1 and column 0 of the
  // body. RestTarget is -1 because nobody asked for the focus to go on from the rest box, so it
  // stays there until the timer fires.
  EXPECT_EQ(s.RestCtl, 14);
  EXPECT_EQ(s.RestTarget, -1);
  EXPECT_EQ(s.PendingFocus, kNoFocus);
  EXPECT_TRUE(s.FocusMoved);
  EXPECT_TRUE(e.rest->TabStop());

  // Plays the part of the screen's own timer handler. It switches the timer off first, so that it
  // fires once, and at step 8 gives the focus back to the control in RestCtl.
  e.startup->on_timer = [&] {
    e.startup->Enabled(false);
    if (s.TimerStep == 8) ControlAt(s, s.RestCtl)->SetFocus();
  };
  Run([&] { QX_StartTimer(s); });
  EXPECT_EQ(s.TimerStep, 8);
  EXPECT_EQ(e.startup->Interval(), 10);
  driver.clear_log();
  driver.tick(10);
  EXPECT_EQ(driver.log_of({"Timer", "GotFocus", "LostFocus"}),
            (Lines{"Timer TM_StartUp", "LostFocus TX_CursorRest", "GotFocus BD_A(1)"}));
}

TEST_F(VideoScreen, CursorRestWhileParkedMovesNothing) {
  Run([&] { QX_CursorRest(s); });
  driver.clear_log();
  Run([&] {
    QX_CursorRest(s);
    QX_StartTimer(s);
  });
  // The cursor was parked already, so the second call finds no control to return to and leaves -1.
  // The timer then has nothing to do, and its step and interval stay at 0.
  EXPECT_EQ(s.RestCtl, -1);
  EXPECT_TRUE(driver.focus_log().empty());
  EXPECT_EQ(s.TimerStep, 0);
  EXPECT_EQ(e.startup->Interval(), 0);
}

TEST_F(VideoScreen, CtSetIfCurrentWritesOnlyTheCurrentControl) {
  ItemDef item;
  item.Text = u"  1,200";
  Run([&] { QX_FocusTo(s, 2); });
  bool written = false;
  std::vector<bool> guard_in_change;
  e.ctl(2).on_change = [&] { guard_in_change.push_back(s.WriteGuard); };
  Run([&] {
    // The guard starts cleared, so the true seen in the Change event must come from
    // QX_CtSetIfCurrent, which has to put it back afterwards. The first call names control 3 while
    // control 2 is current, so it writes nothing and returns false.
    s.WriteGuard = false;
    written = QX_CtSetIfCurrent(s, item, e.ctl(3));
  });
  EXPECT_FALSE(written);
  EXPECT_EQ(u8(e.ctl(3).Text()), "");
  Run([&] { written = QX_CtSetIfCurrent(s, item, e.ctl(2)); });
  EXPECT_TRUE(written);
  EXPECT_EQ(u8(e.ctl(2).Text()), "  1,200");
  EXPECT_EQ(guard_in_change, std::vector<bool>{true});
  EXPECT_FALSE(s.WriteGuard);
}

// ---- helpers of the hooks -----------------------------------------------------------------------

TEST_F(VideoScreen, SameColumnInAnotherLine) {
  struct Case {
    int pos, line, want;
  };
  const Case cases[] = {
      {6 + 13 * 2 + 3, 5, 6 + 13 * 5 + 3},
      {6 + 13 * 7 + 12, 0, 6 + 12},
      {6, 24, 6 + 13 * 24},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QX_SameColumn1(s, ItemValue(std::int16_t(c.pos)), ItemValue(std::int16_t(c.line))),
              c.want)
        << c.pos << " to line " << c.line;
}

TEST_F(RuntimeTest, SignOfACheckAnswer) {
  struct Case {
    const char* what;
    ItemValue value;
    int want;
  };
  // Only numbers are judged by their sign, and Empty and Null count as 0. Any text or Boolean here
  // counts as positive, even "0" and False, so a check must return a number to report zero or a
  // negative answer.
  const Case cases[] = {
      {"Empty", ItemValue(), 0},
      {"Null", ItemValue::null(), 0},
      {"zero", ItemValue(std::int16_t{0}), 0},
      {"negative long", ItemValue(std::int32_t{-5}), -1},
      {"positive currency", ItemValue(Currency::from_scaled(1)), 1},
      {"negative double", ItemValue(-0.5), -1},
      {"the text 0", ItemValue(u"0"), 1},
      {"False", ItemValue(false), 1},
  };
  for (const auto& c : cases) EXPECT_EQ(QX_SignOf(c.value), c.want) << c.what;
}

TEST_F(RuntimeTest, MoveAndErrorCodes) {
  const std::pair<int, int> folds[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 2}, {5, 5}};
  for (auto [code, want] : folds) EXPECT_EQ(QX_FoldMoveCode(code), want) << code;
  // Codes 3 and 5 move up by 6, and 6 and 8 by 3, so both pairs land on 9 and 11, while 0 and 2
  // stay. QX_ShiftCode changes its argument, which is why the loop hands it a copy.
  const std::pair<int, int> shifts[] = {{0, 0}, {2, 2}, {3, 9}, {5, 11}, {6, 9}, {8, 11}};
  for (auto [code, want] : shifts) {
    int c = code;
    QX_ShiftCode(c);
    EXPECT_EQ(c, want) << code;
  }
}

TEST_F(RuntimeTest, SumsOfValuesThatMayBeNull) {
  struct Case {
    const char* what;
    std::vector<ItemValue> values;
    ItemValue want;
  };
  const Case cases[] = {
      {"nothing", {}, ItemValue::null()},
      {"only Nulls", {ItemValue::null(), ItemValue::null()}, ItemValue::null()},
      {"Nulls between values",
       {ItemValue(Currency::from_units(3)), ItemValue::null(), ItemValue(Currency::from_units(4))},
       ItemValue(Currency::from_units(7))},
      {"a zero counts",
       {ItemValue::null(), ItemValue(Currency::from_units(0))},
       ItemValue(Currency::from_units(0))},
  };
  for (const auto& c : cases) {
    // The total and its flag travel together: QX_SumInit prepares both, QX_SumAdd updates both,
    // and QX_SumValue needs the flag to tell "no value at all", which gives Null, from a real
    // total of zero.
    ItemValue sum, all_null;
    QX_SumInit(sum, all_null);
    for (const auto& v : c.values) QX_SumAdd(sum, v, all_null);
    const ItemValue total = QX_SumValue(sum, all_null);
    EXPECT_TRUE(qx::basic::same_value(total, c.want)) << c.what << ": " << total;
  }
  // The second argument only decides: if it is Null the result is Null, otherwise the first
  // argument comes back. An empty string is not Null.
  EXPECT_TRUE(QX_NullIfNull(ItemValue(u"x"), ItemValue::null()).is_null());
  EXPECT_EQ(QX_NullIfNull(ItemValue(u"x"), ItemValue(u"")), ItemValue(u"x"));
}

}  // namespace
}  // namespace qx::runtime::test
