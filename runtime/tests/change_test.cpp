// Changes, focus arrivals and clicks in the entry controls of a screen, through the headless
// driver.
#include "runtime/change.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/tests/typing_test.h"

namespace qx::runtime::test {
namespace {

namespace fm = qx::forms;
using qx::testing::Lines;

// Adds menu commands to the typing fixture, so that a test can change screen state from inside an
// event, as a running program would.
class Changes : public TypingTest {
 protected:
  // A menu entry whose Click runs `fn`: a step of the program the user starts.
  fm::MenuItem& Command(const std::u16string& name, std::function<void()> fn) {
    // The top menu is created by the first command of a test, and later commands hang below the
    // same one.
    if (!title_) title_ = &e.form.add_menu(u"MN_Test", u"テスト");
    fm::MenuItem& entry = e.form.add_menu(u"MN_" + name, name, title_);
    entry.on_click = std::move(fn);
    return entry;
  }

 private:
  fm::MenuItem* title_ = nullptr;
};

// ---- completeness ----------------------------------------------------------------------------

TEST_F(Changes, WhenAnItemIsComplete) {
  // Keys are typed one by one, and complete_at names the first key after which a completion was
  // recorded. A later completion does not alter it: in "78" for class 1 the 7 completes the item,
  // and the 8 then replaces it.
  struct Case {
    const char* what;
    const char16_t* statement;
    const char16_t* keys;
    int complete_at;  // the key (from 1) that completes the item; 0 none
    const char* text;
    int beeps;
  };
  // Completion does not always mean that the width is full. The amount with format 0.00 is
  // complete at the fourth key of "1.25", although two of its six places are still blank. The
  // signed number of width 3 keeps one place for the sign, so it completes at the second digit,
  // and a third digit is refused with a beep.
  const Case cases[] = {
      {"class 3: the third digit", u"HD_B 3333 code 5 - A L N 3 - - 1 -", u"123", 3, "123  ", 0},
      {"class 2: two digits in", u"HD_B 3333 code 5 - A L N 2 - - 1 -", u"12", 2, "12   ", 0},
      {"class 1: one digit", u"HD_B 3333 code 3 - A L N 1 - - 1 -", u"7", 1, "7  ", 0},
      {"class 1: a digit replaces the item", u"HD_B 3333 code 3 - A L N 1 - - 1 -", u"78", 1, "8  ",
       0},
      {"width 4 filled", u"HD_B 3333 code 4 - A L N A - - 1 -", u"abcd", 4, "abcd", 0},
      {"no auto-enter", u"HD_B 3333 code 4 - M L N A - - 1 -", u"abcd", 0, "abcd", 0},
      {"a double-byte character past the last byte", u"HD_B 3333 name 4 - A L N N - - 1 -",
       u"abc山", 0, "abc ", 1},
      {"right-aligned: no blank left", u"HD_B 3333 code 3 - A R N 0 ##0 - 1 -", u"123", 3, "123",
       0},
      {"right-aligned amount: the places of the format", u"HD_B 3333 numb 6 - A R N C 0.00 - 1 -",
       u"1.25", 4, "  1.25", 0},
      {"signed number: a place kept for the sign", u"HD_B 3333 snum 3 - A R N C - - 1 -", u"12", 2,
       " 12", 0},
      {"signed number: no digit in the sign's place", u"HD_B 3333 snum 3 - M R N C - - 1 -", u"123",
       0, " 12", 1},
  };
  for (const auto& c : cases) {
    f.Define(1, c.statement);
    // Going to control 2 first makes the step into control 1 a real arrival under the new
    // definition, even when the previous case left the focus there. The completions are cleared
    // afterwards, so that only typing is counted.
    Enter(2);
    Enter(1);
    f.completed.clear();
    // The driver's beep count runs on through all cases, so each case compares against its own
    // starting value.
    const int before = driver.beeps();
    int complete_at = 0;
    int n = 0;
    for (const char16_t* k = c.keys; *k; ++k) {
      ++n;
      driver.type(std::u16string(1, *k));
      if (!complete_at && !f.completed.empty()) complete_at = n;
    }
    EXPECT_EQ(complete_at, c.complete_at) << c.what;
    EXPECT_EQ(Text(1), c.text) << c.what;
    EXPECT_EQ(driver.beeps() - before, c.beeps) << c.what;
  }
}

// Two characters of the class are not enough while the caret stands after the first of them.
TEST_F(Changes, AClassTwoItemIsCompleteOnlyWithTwoCharactersBeforeTheCaret) {
  f.Define(1, u"HD_B 3333 code 5 - A L N 2 - - 1 -");
  Enter(2);
  Enter(1);
  f.completed.clear();
  // The 2 goes into the second place and, after Home, the 1 into the first. The item then reads
  // "12", but only one character stands before the caret. After another step to the right the 3
  // lands in the third place, and the item is complete.
  driver.key(fm::VK_RIGHT);
  driver.type(u"2");
  driver.key(fm::VK_HOME);
  driver.type(u"1");
  EXPECT_TRUE(f.completed.empty());
  EXPECT_EQ(Text(1), "12   ");
  EXPECT_EQ(Caret(1), 1);
  driver.key(fm::VK_RIGHT);
  driver.type(u"3");
  EXPECT_FALSE(f.completed.empty());
  EXPECT_EQ(Text(1), "123  ");
}

TEST_F(Changes, ABlankInAFullWidthItemBecomesFullWidth) {
  f.Define(3, u"HD_D 3333 name 8 - M L N M - - 1 -");
  Enter(3);
  driver.type(u"山 田");
  // Three full-width characters take 6 of the 8 bytes and two blanks fill the rest. The value
  // drops that padding, and the caret counts characters, not bytes, so it stands at 3.
  EXPECT_EQ(Text(3), "山　田  ");
  EXPECT_EQ(qx::text::byte_width(f.box(3).Text()), 8);
  EXPECT_EQ(s.NewValue, ItemValue(u"山　田"));
  EXPECT_EQ(Caret(3), 3);
}

TEST_F(Changes, AFullWidthBlankInAnotherClassBecomesTwoBlanks) {
  f.Define(3, u"HD_D 3333 name 8 - M L N N - - 1 -");
  Enter(3);
  driver.type(u"山");
  driver.type(u"　");
  driver.type(u"田");
  // One typed blank has become two characters, so the caret stands at 4 after 山, two blanks and 田.
  EXPECT_EQ(Text(3), "山  田  ");
  EXPECT_EQ(Caret(3), 4);
}

// ---- lines in use ------------------------------------------------------------------------------

TEST_F(Changes, TypingIntoTheNextLineCountsItAndWidensTheScrollRange) {
  f.DefineColumn(1, u"BD_B 3333 code 4 - M L N A - - 1 -");
  for (int line = 0; line < 3; ++line) {
    Enter(BodyCtl(line, 1));
    driver.type(u"x");
    EXPECT_EQ(s.UsedLines1, line + 1);
  }
  EXPECT_EQ(e.scroll->Max(), 0);  // every line in use is shown
  Enter(BodyCtl(3, 1));
  driver.type(u"x");
  EXPECT_EQ(s.UsedLines1, 4);
  EXPECT_EQ(e.scroll->Max(), 2);
  Enter(BodyCtl(1, 1));
  driver.type(u"y");
  EXPECT_EQ(s.UsedLines1, 4);
}

TEST_F(Changes, TypingIntoALineOpenedByAnInsertFillsIt) {
  f.DefineColumn(1, u"BD_B 3333 code 4 - M L N A - - 1 -");
  for (int line = 0; line < 2; ++line) {
    Enter(BodyCtl(line, 1));
    driver.type(u"x");
  }
  // What the line insert leaves: line 1 blank, the lines below it moved down.
  driver.menu(Command(u"InsertLine", [&] {
    s.BlankLine1 = 1;
    s.UsedLines1 = 3;
  }));
  // The insert has already counted the blank line, so filling it only resets BlankLine1 to -1.
  // Counting it again would give 4 lines instead of 3.
  Enter(BodyCtl(1, 1));
  driver.type(u"z");
  EXPECT_EQ(s.BlankLine1, -1);
  EXPECT_EQ(s.UsedLines1, 3);
}

// ---- focus arrival and clicks
// ---------------------------------------------------------------------

TEST_F(Changes, TheCaretAfterAnArrivalAndAfterAClick) {
  // The caret and selected columns describe the state after Tab. After a click the caret is
  // expected at the same place, but just one character is selected, even for class 3, where Tab
  // selects all six.
  struct Case {
    const char* what;
    const char16_t* statement;
    const char16_t* text;
    bool right_caret_end;
    const char* shown;
    int caret, selected;
  };
  const Case cases[] = {
      {"left-aligned", u"HD_C 3333 code 6 - M L N A - - 1 -", u"ab    ", true, "ab    ", 0, 1},
      {"left-aligned, class 3", u"HD_C 3333 code 6 - M L N 3 - - 1 -", u"12    ", true, "12    ", 0,
       6},
      {"right-aligned number", u"HD_C 3333 numb 6 - M R N 0 #,##0 - 1 -", u"1,234", true, " 1,234",
       5, 1},
      {"right-aligned, first digit", u"HD_C 3333 numb 6 - M R N 0 #,##0 - 1 -", u"1,234", false,
       " 1,234", 1, 1},
      {"right-aligned, blank", u"HD_C 3333 numb 6 - M R N 0 #,##0 - 1 -", u"      ", true, "      ",
       5, 1},
  };
  for (const auto& c : cases) {
    // For right-aligned items this flag decides where the caret goes. In " 1,234" it stands on the
    // last digit, at 5, when the flag is set and on the first digit, at 1, when it is not.
    s.RightCaretEnd = c.right_caret_end;
    f.Define(2, c.statement, c.text);
    // Arrival by Tab from the control before it: no click.
    Enter(1);
    driver.key(fm::VK_TAB);
    ASSERT_EQ(driver.focus(), &e.ctl(2)) << c.what;
    EXPECT_EQ(f.ArrivalAt(2), kArrivalAccepted) << c.what;
    EXPECT_EQ(Text(2), c.shown) << c.what;
    EXPECT_EQ(Caret(2), c.caret) << c.what;
    EXPECT_EQ(Selected(2), c.selected) << c.what;
    // A click into it again, wherever it lands.
    driver.click(e.ctl(2), 10);
    EXPECT_EQ(Caret(2), c.caret) << c.what;
    EXPECT_EQ(Selected(2), 1) << c.what;
  }
}

TEST_F(Changes, AnArrivalRightAfterTheCancelBoxChangesNothing) {
  f.Define(1, u"HD_B 3333 numb 6 - M R N 0 ##0 - 1 -", u"    12");
  Enter(1);
  // Moving the caret off its arrival place lets the test see that coming back from the box does
  // not put it there again.
  driver.key(fm::VK_LEFT);
  const int caret = Caret(1);
  // The answer is queued beforehand, because the box opens inside the menu step that follows.
  driver.answer_box(fm::vbCancel);
  driver.menu(Command(u"Cancel", [&] { QX_Message(s, u"Cancel"); }));
  EXPECT_EQ(f.ArrivalAt(1), kArrivalBack);
  EXPECT_EQ(s.FocusBounce, 2);
  EXPECT_EQ(Caret(1), caret);
  EXPECT_EQ(Selected(1), 0);
  Enter(2);  // leaving clears the bounce
  EXPECT_EQ(s.FocusBounce, 0);
}

TEST_F(Changes, ArrivalAtAControlThatCannotTakeTheFocus) {
  f.Define(3, u"HD_D 3000 code 4 - M L N A - - 1 -");  // output in every mode but append
  f.Define(4, u"HD_E 0000 code 4 - M L N A - - 1 -");
  f.Define(5, u"HD_F 0000 code 4 - M L N A - - 1 -");
  auto& to_update = Command(u"Update", [&] {
    s.OperationMode = kUpdate;
    for (int pos : {3, 4, 5}) QX_ApplyInOut(s, e.item(pos));
  });
  auto& to_display = Command(u"Display", [&] { s.OperationMode = kDisplay; });
  Enter(3);
  EXPECT_EQ(f.ArrivalAt(3), kArrivalAccepted);
  Enter(4);
  EXPECT_EQ(f.ArrivalAt(4), kArrivalRefused);
  EXPECT_EQ(driver.focus(), &e.ctl(3));  // sent back
  driver.menu(to_update);
  // The first arrival after the switch to update mode reports the mode change and brings FocusMode
  // up to date, although this control accepts input in no mode. The next arrival, at control 4, is
  // refused in the ordinary way.
  Enter(5);
  EXPECT_EQ(f.ArrivalAt(5), kArrivalModeChanged);
  EXPECT_EQ(s.FocusMode, kUpdate);
  Enter(4);
  EXPECT_EQ(f.ArrivalAt(4), kArrivalRefused);
  driver.menu(to_display);
  // Here the refusal comes before any report of a changed mode, yet FocusMode still follows to
  // display mode.
  Enter(3);
  EXPECT_EQ(f.ArrivalAt(3), kArrivalRefused);
  EXPECT_EQ(s.FocusMode, kDisplay);
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(Changes, ArrivalAtALinePastTheOpenLines) {
  f.DefineColumn(0, u"BD_A 3333 code 4 - M L N A - - 1 -");
  Enter(BodyCtl(0, 0));
  driver.type(u"a");
  driver.answer_box(fm::vbOK);
  Enter(BodyCtl(2, 0));
  EXPECT_EQ(f.ArrivalAt(BodyCtl(2, 0)), kArrivalRefused);
  EXPECT_EQ(driver.focus(), &e.ctl(BodyCtl(0, 0)));
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(Prompts()[0].rfind("この上に空白の明細行", 0), 0u);  // CURSOR
  EXPECT_EQ(driver.beeps(), 1);
  Enter(BodyCtl(1, 0));
  EXPECT_EQ(f.ArrivalAt(BodyCtl(1, 0)), kArrivalAccepted);
}

// ---- multi-line boxes --------------------------------------------------------------------------

// A multi-line box raises more Change events for one key; the handler passes over the extra ones
// and takes the key's own, whatever the entry manner.
TEST_F(Changes, AMultiLineBoxTakesEachKeyOnce) {
  struct Case {
    const char* what;
    bool insert;
    const char16_t* keys;
    const char* text;
    int caret;
  };
  // The cases with equal characters matter because the box's text alone cannot show what happened.
  // Overwriting "AB" with "AB" leaves the text as it was, yet the caret must still reach 2 and the
  // item must count as changed.
  const Case cases[] = {
      {"overwrite", false, u"xy", "xyCD  ", 2},
      {"overwrite with the same character", false, u"AB", "ABCD  ", 2},
      {"insert", true, u"xy", "xyABCD", 2},
      {"insert the character at the caret", true, u"AA", "AAABCD", 2},
  };
  f.box(1).MultiLine(true);
  for (const auto& c : cases) {
    f.Define(1, u"HD_B 3333 code 6 - M L N A - - 1 -", u"ABCD  ");
    Enter(2);
    Enter(1);
    // Insert toggles the entry manner, and the second press at the end of the loop restores
    // overwriting for the next case.
    if (c.insert) driver.key(fm::VK_INSERT);
    driver.type(c.keys);
    EXPECT_EQ(Text(1), c.text) << c.what;
    EXPECT_EQ(Caret(1), c.caret) << c.what;
    EXPECT_EQ(e.item(1).Text, f.box(1).Text()) << c.what;
    EXPECT_EQ(e.item(1).Status, 1) << c.what;
    EXPECT_EQ(s.ChangeSkip, 0) << c.what;
    if (c.insert) driver.key(fm::VK_INSERT);
  }
}

// ---- changes that no prepared key announced ----------------------------------------------------

TEST_F(Changes, AnUnannouncedDoubleByteCharacterGivesWayToTheOldOne) {
  f.Define(1, u"HD_B 3333 code 4 - M L N A - - 1 -", u"ABCD");
  Enter(1);
  // SelText changes the box with no key press before it, so the change handler meets text it was
  // not prepared for. The two-byte letter does not stay in the full four-byte item: the old text
  // returns with one beep. The item still counts as changed, but not as complete.
  driver.menu(Command(u"Put", [&] { f.box(1).SelText(u"Ｚ"); }));
  EXPECT_EQ(Text(1), "ABCD");
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_EQ(s.NewValue, ItemValue(u"ABCD"));
  EXPECT_EQ(e.item(1).Status, 1);
  EXPECT_TRUE(f.completed.empty());
}

}  // namespace
}  // namespace qx::runtime::test
