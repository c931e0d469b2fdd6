/*
 * Checks how operation modes decide what the user may enter, and how an item's status decides its
 * colours. An item's in/out word holds one digit per mode; the routines pick the digit of the
 * screen's current mode, combine it with the active block, and set the control's tab stop or
 * enabled state. Further tests cover the question asked before a mode change is recorded, and the
 * mapping from a body line to the row that shows it. The table tests reuse one set of controls, so
 * every case first puts back the properties it checks.
 */
#include "runtime/modes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tests/entry_form.h"
#include "runtime/tests/fixture.h"

namespace qx::runtime::test {
namespace {

namespace fm = qx::forms;

// In/out word of digits as defined and as they stand now.
constexpr int Word(int a, int s, int d, int u, int defined = 0) {
  // Each digit takes two bits, so it ranges from 0 to 3, with append highest and update lowest.
  // The current digits fill the low byte and the defined ones the bits above. Word(3, 2, 1, 0) is
  // 192 + 32 + 4 = 228; with Word(0, 1, 2, 3) = 27 as defined, the whole is 27 * 256 + 228 = 7140.
  return defined * 256 + a * 64 + s * 16 + d * 4 + u;
}

TEST(InOut, DigitOfEachMode) {
  // The defined digits run in the opposite order, so reading the wrong byte would give 0 instead
  // of 3 for append.
  const int word = Word(3, 2, 1, 0, Word(0, 1, 2, 3));
  const int want[] = {3, 2, 1, 0};
  for (int mode = kAppend; mode <= kUpdate; ++mode)
    EXPECT_EQ(QX_InOutOf(word, mode), want[mode - 1]) << "mode " << mode;
}

TEST(InOut, BlockOn) {
  // An active block of -1 lifts the restriction, and otherwise the block numbers must be equal.
  // Block 0 gets no exemption: it is off while block 3 is active.
  EXPECT_TRUE(QX_BlockOn(0, -1));
  EXPECT_TRUE(QX_BlockOn(3, -1));
  EXPECT_TRUE(QX_BlockOn(3, 3));
  EXPECT_FALSE(QX_BlockOn(2, 3));
  EXPECT_FALSE(QX_BlockOn(0, 3));
}

class ModesScreen : public ScreenTest {
 protected:
  ModesScreen() : ScreenTest(KindsLayout()) {}
  // Gives the item at this position the wanted type. The layout has ten head controls and ten head
  // positions, so the same number serves as control index and item position in these tests.
  ItemDef& Item(int pos, int obj_type) {
    ItemDef& item = e.item(pos);
    item.ObjType = obj_type;
    return item;
  }
};

TEST_F(ModesScreen, InOutMode2ReplacesTheCurrentDigitsAndAppliesThem) {
  struct Case {
    const char* what;
    int pos, obj_type, mode, block, active_block;
    const char16_t* digits;
    bool tab_stop, enabled;
  };
  // The digit string reads append, select, display, update. Digits 0 and 1 mean output, 2 and 3
  // input. In display mode the combo box with 3313 takes the third digit, 1, and loses its tab
  // stop but stays enabled. Check boxes and option groups work the other way: output disables them
  // and leaves the tab stop alone.
  const Case cases[] = {
      {"text box, input in append mode", kText, kTextBox, kAppend, 0, -1, u"2000", true, true},
      {"text box, output in select mode", kText, kTextBox, kSelect, 0, -1, u"2000", false, true},
      {"text box, required input in update mode", kText, kTextBox, kUpdate, 0, -1, u"0003", true,
       true},
      {"text box in an inactive block", kText, kTextBox, kAppend, 2, 3, u"3333", false, true},
      {"text box in the active block", kText, kTextBox, kAppend, 3, 3, u"3333", true, true},
      {"combo box output", kCombo, kComboBox, kDisplay, 0, -1, u"3313", false, true},
      {"check box output", kCheck, kCheckBox, kAppend, 0, -1, u"1333", true, false},
      {"check box input", kCheck, kCheckBox, kAppend, 0, -1, u"2000", true, true},
      {"option group output", kOp0, kOptionGroup, kSelect, 0, -1, u"3033", true, false},
      {"label: nothing", kLabelCtl, kLabel, kAppend, 0, -1, u"0000", true, true},
  };
  for (const auto& c : cases) {
    fm::Control& ctl = *e.ctls[static_cast<size_t>(c.pos)];
    // Cases share controls, so both properties start as true; otherwise an earlier output case
    // could decide a later result.
    ctl.TabStop(true);
    ctl.Enabled(true);
    s.OperationMode = c.mode;
    s.ActiveBlock = c.active_block;
    ItemDef& item = Item(c.pos, c.obj_type);
    item.Block = c.block;
    // Current and defined digits start out different, so it shows if the call touches the upper
    // part or fails to replace the lower one.
    item.InOut = Word(1, 1, 1, 1, Word(3, 2, 1, 0));
    Run([&] { QX_InOutMode2(s, item, c.digits); });
    EXPECT_EQ(ctl.TabStop(), c.tab_stop) << c.what;
    EXPECT_EQ(ctl.Enabled(), c.enabled) << c.what;
    EXPECT_EQ(item.InOut >> 8, Word(3, 2, 1, 0)) << c.what << ": the defined digits stay";
    for (int mode = kAppend; mode <= kUpdate; ++mode)
      EXPECT_EQ(QX_InOutOf(item.InOut, mode), c.digits[mode - 1] - u'0') << c.what;
  }
}

TEST_F(ModesScreen, NoInputDigitsTakeTheTabStopInEveryMode) {
  ItemDef& item = Item(kText, kTextBox);
  item.InOut = Word(3, 3, 3, 3, Word(3, 3, 3, 3));
  for (int mode = kAppend; mode <= kUpdate; ++mode) {
    // Put back before each mode, so every pass shows the tab stop being taken away anew.
    e.ctl(kText).TabStop(true);
    s.OperationMode = mode;
    Run([&] { QX_InOutMode(s, item, nullptr, u"0000"); });
    EXPECT_FALSE(e.ctl(kText).TabStop()) << "mode " << mode;
  }
}

TEST_F(ModesScreen, ApplyInOutSetsOnlyTheTabStopOfEntryControls) {
  struct Case {
    const char* what;
    int pos, obj_type, digits, block, active_block;
    bool tab_stop;
  };
  // Only the first digit counts here, as the screen is in append mode: 1333 is output despite its
  // three input digits. Check boxes and option groups keep their tab stop even at 0.
  const Case cases[] = {
      {"input text box", kText, kTextBox, Word(2, 0, 0, 0), 0, -1, true},
      {"output text box", kText, kTextBox, Word(1, 3, 3, 3), 0, -1, false},
      {"input outside the active block", kText, kTextBox, Word(3, 0, 0, 0), 1, 2, false},
      {"output combo box", kCombo, kComboBox, Word(0, 3, 3, 3), 0, -1, false},
      {"check box left alone", kCheck, kCheckBox, Word(0, 0, 0, 0), 0, -1, true},
      {"option group left alone", kOp0, kOptionGroup2, Word(0, 0, 0, 0), 0, -1, true},
      {"label left alone", kLabelCtl, kLabel, Word(0, 0, 0, 0), 0, -1, true},
  };
  s.OperationMode = kAppend;
  for (const auto& c : cases) {
    fm::Control& ctl = *e.ctls[static_cast<size_t>(c.pos)];
    ctl.TabStop(true);
    s.ActiveBlock = c.active_block;
    ItemDef& item = Item(c.pos, c.obj_type);
    item.Block = c.block;
    item.InOut = c.digits;
    Run([&] { QX_ApplyInOut(s, item); });
    EXPECT_EQ(ctl.TabStop(), c.tab_stop) << c.what;
  }
}

TEST_F(ModesScreen, InOutModeMOnlyNamesTheRoutineToUse) {
  ItemDef& item = Item(kText, kTextBox);
  item.InOut = Word(2, 2, 2, 2, Word(2, 2, 2, 2));
  // The call only shows a notice: the word is unchanged afterwards, although 3333 was passed, and
  // the program continues.
  Run([&] { QX_InOutModeM(s, item, u"3333"); }, {fm::vbOK});
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(
      u8(driver.boxes()[0].box.prompt),
      "QX_InOutModeM_ﾌｫｰﾑ略称(\"ｺﾝﾄﾛｰﾙ略称\", \"入出の値\") というルーチンに切替えてください。");
  EXPECT_EQ(driver.boxes()[0].box.style, 48);
  EXPECT_EQ(u8(driver.boxes()[0].box.title), "レンタルビデオ");
  EXPECT_EQ(item.InOut, Word(2, 2, 2, 2, Word(2, 2, 2, 2)));
  EXPECT_FALSE(driver.ended());
}

// ---- mode requests ----------------------------------------------------------------------------

TEST_F(RuntimeTest, ChOprtLaterAsksBeforeRecordingAModeChange) {
  struct Case {
    const char* what;
    int mode;
    bool rechecking;
    int request;
    std::vector<int> answers;
    bool result;
    int pending;
    std::string box;  // the start of the box's text; empty: no box
  };
  // A question comes only if the request differs from the current mode, and Cancel leaves nothing
  // pending. During a recheck the answer is true, yet nothing is recorded. kAppendAfterRefusal
  // counts as append when deciding whether to ask, but it is recorded under its own value.
  const Case cases[] = {
      {"while rechecking nothing is recorded", kAppend, true, kSelect, {}, true, 0, ""},
      {"the current mode needs no question", kAppend, false, kAppend, {}, true, kAppend, ""},
      {"select, OK", kAppend, false, kSelect, {fm::vbOK}, true, kSelect, "選択モード"},
      {"select, Cancel", kAppend, false, kSelect, {fm::vbCancel}, false, 0, "選択モード"},
      {"display, OK", kUpdate, false, kDisplay, {fm::vbOK}, true, kDisplay, "表示モード"},
      {"update, Cancel", kSelect, false, kUpdate, {fm::vbCancel}, false, 0, "更新モード"},
      {"append, OK", kDisplay, false, kAppend, {fm::vbOK}, true, kAppend, "データエントリ"},
      {"append after a refusal in append mode",
       kAppend,
       false,
       kAppendAfterRefusal,
       {},
       true,
       kAppendAfterRefusal,
       ""},
      {"append after a refusal in update mode, OK",
       kUpdate,
       false,
       kAppendAfterRefusal,
       {fm::vbOK},
       true,
       kAppendAfterRefusal,
       "データエントリ"},
      {"append after a refusal in update mode, Cancel",
       kUpdate,
       false,
       kAppendAfterRefusal,
       {fm::vbCancel},
       false,
       0,
       "データエントリ"},
  };
  for (const auto& c : cases) {
    // A new block for each case, so a pending mode from the case before cannot carry over.
    ScreenBlock s;
    s.OperationMode = c.mode;
    s.Rechecking = c.rechecking;
    const size_t boxes = driver.boxes().size();
    // Starts as the opposite of the expected result, so a run that never reaches the assignment
    // fails.
    bool result = !c.result;
    Run([&] { result = QX_ChOprtLater(s, c.request); }, c.answers);
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(s.PendingMode, c.pending) << c.what;
    if (c.box.empty()) {
      EXPECT_EQ(driver.boxes().size(), boxes) << c.what;
    } else {
      ASSERT_EQ(driver.boxes().size(), boxes + 1) << c.what;
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test.
      EXPECT_EQ(u8(driver.boxes().back().box.prompt).rfind(c.box, 0), 0u) << c.what;
    }
  }
}

// ---- colours ----------------------------------------------------------------------------------

TEST_F(ModesScreen, ColoursByStatusAndCode) {
  constexpr fm::Color kBlack = 0, kWhite = 0xFFFFFF, kRed = 255, kMagenta = 0xFF00FF,
                      kNavy = 0x800000, kCyan = 0xFFFFC0, kGrey = 0xC0C0C0, kOlive = 0x008080;
  // The colour tables are global, so they are copied here and put back at the end. The checks in
  // the loop use EXPECT, which carries on after a failure; an ASSERT there would skip the restore.
  const StatusColorTables saved = StatusColors;
  StatusColors.Fore[2] = kNavy;
  StatusColors.Back[1] = kCyan;
  struct Case {
    const char* what;
    int pos, obj_type, status;
    const char16_t* text;
    int code;
    fm::Color fore, back;
  };
  // The code's tens digit picks the text colour and its units digit the background: 21 gives navy
  // on cyan. An error overrides one of the two: the text if the field is filled, the background if
  // it is blank, as red text would not show there. So status 4 with 21 gives magenta on cyan, and
  // status 5 on a blank field navy on magenta. Spaces alone count as blank.
  const Case cases[] = {
      {"error on a blank field shows a red field", kText, kTextBox, 2, u"   ", 0, kBlack, kRed},
      {"error on a filled field shows red text", kText, kTextBox, 2, u" 12", 0, kRed, kWhite},
      {"relation error with a code", kText, kTextBox, 4, u"AB", 21, kMagenta, kCyan},
      {"relation error on a blank field with a code", kText, kTextBox, 5, u"", 21, kNavy, kMagenta},
      {"settled", kText, kTextBox, 6, u"AB", 0, kBlack, kWhite},
      {"derived, with a code", kText, kTextBox, 7, u"AB", 21, kNavy, kCyan},
      {"set by the program", kText, kTextBox, 8, u"", 1, kBlack, kCyan},
      {"being typed keeps its colours", kText, kTextBox, 1, u"A", 0, kOlive, kGrey},
      {"initial keeps its colours", kText, kTextBox, 0, u"", 0, kOlive, kGrey},
      {"a code past two digits counts as 0", kText, kTextBox, 6, u"AB", 121, kBlack, kWhite},
      {"blank combo in error", kCombo, kComboBox, 3, u"", 0, kBlack, kMagenta},
      {"label in error: by code only", kLabelCtl, kLabel, 2, u"x", 0, kBlack, kWhite},
      {"label with a code", kLabelCtl, kLabel, 8, u"x", 21, kNavy, kCyan},
      {"check box keeps its colours", kCheck, kCheckBox, 2, u"", 0, kOlive, kGrey},
  };
  for (const auto& c : cases) {
    fm::Control& ctl = *e.ctls[static_cast<size_t>(c.pos)];
    // Olive on grey is a result no table entry used here gives, so finding it afterwards means the
    // control was not painted.
    ctl.ForeColor(kOlive);
    ctl.BackColor(kGrey);
    Run([&] {
      if (c.pos == kText)
        e.ctl(kText).Text(c.text);
      else
        ctl.Caption(c.text);
    });
    ItemDef& item = Item(c.pos, c.obj_type);
    item.Status = c.status;
    Run([&] { QX_SetColor(s, item, c.code); });
    EXPECT_EQ(ctl.ForeColor(), c.fore) << c.what;
    EXPECT_EQ(ctl.BackColor(), c.back) << c.what;
  }
  StatusColors = saved;
}

TEST_F(RuntimeTest, AnItemOnALineOutOfTheRowsColoursNoControl) {
  EntryForm e{driver, VideoRentalLayout()};
  ScreenBlock& s = e.screen;
  // The position is 6 head positions plus 12 lines of 13 items, 162: the first item of its line.
  ItemDef& item = e.item(s.Body1Pos + 12 * s.LineItems1);  // line 12, rows show lines 0 to 9
  item.Status = 2;
  Run([&] { QX_SetColor(s, item, 0); });
  for (auto* ctl : e.ctls) {
    EXPECT_EQ(ctl->ForeColor(), 0) << ctl->label();
    EXPECT_EQ(ctl->BackColor(), 0xFFFFFF) << ctl->label();
  }
  s.TopLine1 = 5;
  Run([&] { QX_SetColor(s, item, 0); });
  EXPECT_EQ(e.ctl(s.Body1Ctl + 7 * s.RowCtls1).BackColor(), 255);
}

}  // namespace
}  // namespace qx::runtime::test
