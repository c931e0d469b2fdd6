// The key-down step: the key table, caret moves inside an item, Delete and Insert, Enter and the
// open lines, the function keys and their buttons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/winapi/winapi.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/keydown.h"
#include "screen/lines.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

class Keys : public CursorTest {
 protected:
  // Puts a text into HD_Name as the program does and leaves the caret there.
  void NameText(std::u16string_view text, int caret, int length) {
    // Set_ counts as a write by the program, so the item does not become one being typed. The
    // caret is placed afterwards, so its position refers to the new, padded text.
    driver.run([&] { Set_(s(), u"HD_Name", text); });
    Caret(*form.name, caret, length);
  }
};

// ---- the key table ------------------------------------------------------------------------------

TEST_F(Keys, WhatEachKeyAsksFor) {
  // Calls the step directly, since its return value and the changed key cannot be seen by sending
  // keys through the driver.
  struct Case {
    const char* name;
    int key;
    int shift;
    bool ends_entry;  // the item's entry ends (it is being typed, so the step waits)
    // The key is passed by reference. 0 means that the step used it up; an unchanged code goes on
    // to the text box.
    int key_after;
    int kind;  // MoveKind
    int dir;   // MoveDir; 9: left as it was
  };
  // These short names hold just in this test; A is the Alt mask here.
  const int C = fm::CtrlMask, S = fm::ShiftMask, A = fm::AltMask;
  // Shift hands the cursor keys to the text box, so Shift+End keeps its code and asks for no move,
  // while End and Ctrl+End both ask for the last item.
  const Case cases[] = {
      {"Up", fm::VK_UP, 0, true, 0, 4, 4},
      {"Ctrl+Up: the first item", fm::VK_UP, C, true, 0, 2, 1},
      {"Down", fm::VK_DOWN, 0, true, 0, 5, 3},
      {"Ctrl+Down: the last item", fm::VK_DOWN, C, true, 0, 3, 2},
      {"Ctrl+Right", fm::VK_RIGHT, C, true, 0, 6, 1},
      {"Ctrl+Left", fm::VK_LEFT, C, true, 0, 0, 2},
      {"End", fm::VK_END, 0, true, 0, 3, 2},
      {"Ctrl+End is End", fm::VK_END, C, true, 0, 3, 2},
      {"Home", fm::VK_HOME, 0, true, 0, 2, 1},
      {"Ctrl+Home is Home", fm::VK_HOME, C, true, 0, 2, 1},
      {"Shift+End reaches the text box", fm::VK_END, S, false, fm::VK_END, 0, 9},
      {"Shift+Home reaches the text box", fm::VK_HOME, S, false, fm::VK_HOME, 0, 9},
      {"Shift+Up reaches the text box", fm::VK_UP, S, false, fm::VK_UP, 0, 9},
      {"Enter", fm::VK_RETURN, 0, true, 0, 0, 1},
      {"Execute", fm::VK_EXECUTE, 0, true, 0, 0, 1},
      {"Shift+Enter", fm::VK_RETURN, S, false, fm::VK_RETURN, 0, 9},
      {"PageDown", fm::VK_PAGEDOWN, 0, false, 0, 0, 9},
      {"PageUp", fm::VK_PAGEUP, 0, false, 0, 0, 9},
      {"Shift+PageDown", fm::VK_PAGEDOWN, S, false, fm::VK_PAGEDOWN, 0, 9},
      {"input method", fm::VK_PROCESSKEY, 0, false, fm::VK_PROCESSKEY, 0, 9},
      {"input method with Shift", fm::VK_PROCESSKEY, S, false, fm::VK_PROCESSKEY, 0, 9},
      {"Alt+Delete", fm::VK_DELETE, A, false, fm::VK_DELETE, 0, 9},
      {"Insert", fm::VK_INSERT, 0, false, fm::VK_INSERT, 0, 9},
      {"Ctrl+Insert", fm::VK_INSERT, C, false, fm::VK_INSERT, 0, 9},
      {"F3", fm::VK_F3, 0, false, 0, 0, 9},
      {"Shift+F3", fm::VK_F3, S, false, 0, 0, 9},
      {"a letter", 'A', 0, false, 'A', 0, 9},
  };
  Start();
  FocusOn(kName);
  // Puts the item into status 1. With an entry open, a moving key returns true and leaves the move
  // in MoveKind and MoveDir for later, so the cursor stays and one loop can try all the rows.
  driver.key(fm::VK_DELETE);  // the item is being typed now
  ASSERT_EQ(item(1).Status, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int key = c.key;
    bool ends = false;
    driver.run([&] {
      // 9 is written before each call, so a row expecting 9 proves that the step did not touch
      // MoveDir. MoveKind is not set here: Shift+End expects 0 right after a row that left 2, so
      // the step itself must clear it.
      pp().MoveDir = 9;
      ends = QX_KeyDown(s(), *form.name, key, c.shift, item(1).Text);
    });
    EXPECT_EQ(ends, c.ends_entry);
    EXPECT_EQ(key, c.key_after);
    EXPECT_EQ(pp().MoveKind, c.kind);
    EXPECT_EQ(pp().MoveDir, c.dir);
    EXPECT_EQ(FocusIndex(), kName);  // the step waits for the entry's check
  }
}

TEST_F(Keys, BeforeTheScreenIsReadyEveryKeyIsSwallowed) {
  // Load stops before the timer tick that makes the screen ready, which leaves Ready false.
  Load();
  ASSERT_FALSE(pp().Ready);
  driver.run([&] { form.code->Text(u"123"); });
  Caret(*form.code, 1, 0);
  driver.key(fm::VK_DELETE);
  driver.key(fm::VK_END);
  EXPECT_EQ(u8(form.code->Text()), "123");
  EXPECT_EQ(form.code->SelStart(), 1);
  // The input method key, Insert and letters pass through on a ready screen, as the table above
  // shows. Here even they must become 0.
  for (const int key : {fm::VK_F5, fm::VK_PROCESSKEY, fm::VK_INSERT, int{'A'}}) {
    int k = key;
    // Starts as true, so the false below has to come from the step.
    bool ends = true;
    driver.run([&] { ends = QX_KeyDown(s(), *form.code, k, 0, item(0).Text); });
    EXPECT_FALSE(ends);
    EXPECT_EQ(k, 0) << key;
  }
}

TEST_F(Keys, ShiftEndSelectsToTheEndOfTheText) {
  Start();
  FocusOn(kName);
  NameText(u"ABCD", 1, 0);
  driver.key(fm::VK_END, fm::ShiftMask);
  EXPECT_EQ(FocusIndex(), kName);
  EXPECT_EQ(form.name->SelStart(), 1);
  // The four letters are padded to 20 places, so the selection runs from 1 to 20.
  EXPECT_EQ(form.name->SelLength(), 19);
}

TEST_F(Keys, TheInputMethodKeyMovesNothing) {
  StartWith(3);
  FocusOn(kName);
  driver.clear_log();
  driver.key(fm::VK_PROCESSKEY);
  EXPECT_EQ(FocusIndex(), kName);
  // An empty log also rules out that the cursor left the item and came back.
  EXPECT_THAT(driver.focus_log(), IsEmpty());
  EXPECT_EQ(driver.beeps(), 0);
}

TEST_F(Keys, TabMovesAlongTheTabOrderAndNeverLandsInTheRestBox) {
  StartWith(3);
  FocusOn(kCode);
  driver.key(fm::VK_TAB);
  EXPECT_EQ(FocusIndex(), kName);
  // The total is the last entry control. The rest box must be passed over, so the focus lands on
  // the execute button.
  FocusOn(kTotal);
  driver.key(fm::VK_TAB);
  EXPECT_EQ(driver.focus(), form.execute);  // the next tab stop after the entry controls
}

// ---- caret moves --------------------------------------------------------------------------------

struct CaretCase {
  // The caret and the selection are compared when the cursor stays in the item; otherwise
  // want_focus alone decides.
  const char* name;
  int ctl;               // kCode (right-aligned number, digits) or kName (left-aligned text)
  const char16_t* text;  // as the program puts it: "123" shows as "   123", "ABCD" padded to 20
  int caret;
  bool insert;  // insert entry instead of overwrite
  int key;
  int want_caret;  // -1: the cursor left the item
  int want_length;
  int want_focus;
};
void PrintTo(const CaretCase& c, std::ostream* os) { *os << c.name; }

class Carets : public Keys, public ::testing::WithParamInterface<CaretCase> {};

TEST_P(Carets, MoveInsideTheItemOrOnToTheNext) {
  const CaretCase& c = GetParam();
  StartWith(3);
  FocusOn(c.ctl);
  driver.run([&] { Set_(s(), c.ctl == kCode ? u"HD_Code" : u"HD_Name", c.text); });
  // An item starts in overwrite entry, so one Insert key switches to insert entry.
  if (c.insert) driver.key(fm::VK_INSERT);
  fm::TextBox& box = c.ctl == kCode ? *form.code : *form.name;
  // Overwriting shows as one selected character under the caret, inserting as an empty selection.
  // The start position has to match the kind of entry.
  Caret(box, c.caret, c.insert ? 0 : 1);
  driver.clear_log();
  driver.key(c.key);
  EXPECT_EQ(FocusIndex(), c.want_focus);
  if (c.want_caret >= 0) {
    EXPECT_EQ(box.SelStart(), c.want_caret);
    EXPECT_EQ(box.SelLength(), c.want_length);
    EXPECT_THAT(driver.focus_log(), IsEmpty());
  }
}

constexpr int kR = fm::VK_RIGHT, kL = fm::VK_LEFT;

// At 19 of 20, overwriting already covers the last character, so Right leaves the name; when
// inserting it first goes to 20. The code shows "   123": Right from 3 goes to 4, but Left from 3
// meets a blank the item refuses and leaves. As the code is the first item, the cursor comes back
// to it, hence -1 with the focus still on kCode.
INSTANTIATE_TEST_SUITE_P(
    Keys, Carets,
    ::testing::Values(
        CaretCase{"RightInTheText", kName, u"ABCD", 1, false, kR, 2, 1, kName},
        CaretCase{"RightAfterTheLastCharacter", kName, u"ABCD", 20, false, kR, -1, 0, Qty(0)},
        CaretCase{"RightBeforeTheLastOverwriting", kName, u"ABCD", 19, false, kR, -1, 0, Qty(0)},
        CaretCase{"RightBeforeTheLastInserting", kName, u"ABCD", 19, true, kR, 20, 0, kName},
        CaretCase{"RightOnARefusedBlankLeavesTheItem", kCode, u"123", 0, false, kR, -1, 0, kName},
        CaretCase{"RightOntoTheNextDigit", kCode, u"123", 3, false, kR, 4, 1, kCode},
        CaretCase{"RightBeforeTheLastOfANumber", kCode, u"123", 5, false, kR, 6, 0, kCode},
        CaretCase{"LeftAfterTheLastOverwritesIt", kName, u"ABCD", 20, true, kL, 19, 1, kName},
        CaretCase{"LeftInTheText", kName, u"ABCD", 2, false, kL, 1, 1, kName},
        CaretCase{"LeftAtTheStartGoesBack", kName, u"ABCD", 0, false, kL, -1, 0, kCode},
        CaretCase{"LeftOverRefusedBlanksOfTheFirstItem", kCode, u"123", 3, false, kL, -1, 0,
                  kCode}),
    CaseName());

TEST_F(Keys, LeftFromTheFirstItemGivesItAFreshArrival) {
  StartWith(3);
  FocusOn(kCode);
  // Position 0 leaves Left no place inside the item.
  Caret(*form.code, 0, 1);
  driver.clear_log();
  driver.key(fm::VK_LEFT);
  // The cursor goes by way of the rest box. Without that detour the item would not lose the focus,
  // and neither of its focus events would run.
  EXPECT_THAT(driver.focus_log(), ElementsAre("LostFocus HD_Code", "GotFocus TX_CursorRest",
                                              "LostFocus TX_CursorRest", "GotFocus HD_Code"));
}

// ---- Delete -------------------------------------------------------------------------------------

struct DeleteCase {
  // want is the whole text with its padding, because a delete must keep the item's width.
  const char* name;
  const char16_t* statement;  // of HD_Name
  const char16_t* text;       // put by the program
  int caret;
  int length;        // selected
  const char* want;  // the text afterwards
  int want_caret;
  bool typed;  // the item is being typed afterwards (else nothing changed)
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class Deletes : public Keys, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(Deletes, TakeOneCharacterAndKeepTheWidth) {
  const DeleteCase& c = GetParam();
  // HD_Name is statement 1. It is exchanged before Start, so each row loads the screen with its
  // own kind of item.
  def.statements[1] = c.statement;
  Start();
  FocusOn(kName);
  NameText(c.text, c.caret, c.length);
  // Taken after NameText, so that an unchanged item is compared with what the program put there
  // and not with the loaded record.
  const std::string before = u8(form.name->Text());
  const int status = item(1).Status;
  driver.key(fm::VK_DELETE);
  EXPECT_EQ(u8(form.name->Text()), c.want);
  EXPECT_EQ(FocusIndex(), kName);
  // A refused delete must leave both text and status alone. The checks after the return describe
  // an item in entry and do not apply to it.
  if (!c.typed) {
    EXPECT_EQ(u8(form.name->Text()), before);
    EXPECT_EQ(item(1).Status, status);
    return;
  }
  EXPECT_EQ(form.name->SelStart(), c.want_caret);
  EXPECT_EQ(u8(item(1).Text), c.want);
  EXPECT_EQ(item(1).Status, 1);
  EXPECT_EQ(pp().CleanMode, 0);
  // The colour is indexed by the status, so 1 here goes with the status 1 checked above.
  EXPECT_EQ(form.name->ForeColor(), rt::StatusColors.Status[1]);
  EXPECT_EQ(form.name->BackColor(), 0xFFFF);
  EXPECT_EQ(driver.beeps(), 0);
}

constexpr const char16_t* kText20 = u"HD_Name 2222 name 20 20 - L - N - - 1 -";
constexpr const char16_t* kNumb6 = u"HD_Name 2222 numb 6 6 - R - 0 - - 1 -";

// A right-aligned number loses the digit before the caret and closes up from the left: "   123" at
// 6 becomes "    12" with the caret still at 6. "10" without its 1 is zero and shows as blank. A
// fixed item gets a blank instead: in "1234-567" the 4 at position 3 is blanked, and the caret
// skips the dash at 4 and stops at 5. Where the class refuses blanks, nothing changes.
INSTANTIATE_TEST_SUITE_P(
    Keys, Deletes,
    ::testing::Values(
        DeleteCase{"LeftTextCloses", kText20, u"ABCD", 1, 0, "ACD                 ", 1, true},
        DeleteCase{"ADoubleByteCharacterLeavesTwoBlanks", kText20, u"山田太", 1, 0,
                   "山太                ", 1, true},
        DeleteCase{"TheWholeTextSelected", kText20, u"ABCD", 0, 20, "                    ", 0,
                   true},
        DeleteCase{"ANumberLosesTheDigitBeforeTheCaret", kNumb6, u"123", 6, 0, "    12", 6, true},
        DeleteCase{"ANumberLosesTheSelectedDigit", kNumb6, u"123", 5, 1, "    12", 5, true},
        DeleteCase{"ANumberDeletedToZeroIsBlank", kNumb6, u"10", 5, 0, "      ", 6, true},
        DeleteCase{"ThePointJoinsTheDigits", u"HD_Name 2222 numb 7 7 - R - 0 - - 1 -", u"12.5", 6,
                   0, "    125", 6, true},
        DeleteCase{"ThePointOfAnUnsignedNumberThatStillFits",
                   u"HD_Name 2222 numb 5 5 - R - 0 #,##0.0 - 1 -", u"999.9", 4, 0, "9,999", 4,
                   true},
        DeleteCase{"ALeftNumberDeletedToZeroIsBlank", u"HD_Name 2222 numb 4 4 - L - 0 - - 1 -",
                   u"10", 0, 0, "    ", 0, true},
        DeleteCase{"AnItemWithoutALength", u"HD_Name 2222 name 0 0 - L - N - - 1 -", u"ABC", 1, 0,
                   "AC", 1, true},
        DeleteCase{"AFixedItemPutsABlankAndSkipsRefusedCharacters",
                   u"HD_Name 2222 code 8 8 - L Y Z - - 1 -", u"1234-567", 3, 1, "123 -567", 5,
                   true},
        DeleteCase{"AFixedItemWhoseClassRefusesBlanks", u"HD_Name 2222 code 8 8 - L Y 0 - - 1 -",
                   u"12345678", 3, 1, "12345678", 3, false},
        DeleteCase{"AnItemOfClassDash", u"HD_Name 2222 name 20 20 - L - - - - 1 -", u"ABCD", 1, 0,
                   "ABCD                ", 1, false}),
    CaseName());

TEST_F(Keys, DeletingThePointOfASignedNumberThatWouldNotFitBeeps) {
  // Width and format are those of the unsigned row in the table above, where the same delete
  // succeeds. Just the signed type makes the difference.
  def.statements[1] = u"HD_Name 2222 snum 5 5 - R - 0 #,##0.0 - 1 -";
  Start();
  FocusOn(kName);
  NameText(u"999.9", 4, 0);
  driver.key(fm::VK_DELETE);
  // "9,999" leaves no place for the minus sign.
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_EQ(u8(form.name->Text()), "999.9");
  EXPECT_EQ(item(1).Status, 6);
}

// ---- Insert -------------------------------------------------------------------------------------

TEST_F(Keys, InsertSwapsOverwriteAndInsertEntry) {
  Start();
  FocusOn(kName);
  NameText(u"ABCD", 20, 1);
  // SelLen tells the two kinds of entry apart: 1 while overwriting, 0 while inserting.
  ASSERT_EQ(pp().SelLen, 1);
  driver.key(fm::VK_INSERT);
  EXPECT_EQ(pp().SelLen, 0);
  EXPECT_EQ(form.name->SelStart(), 20);
  EXPECT_EQ(form.name->SelLength(), 0);
  driver.key(fm::VK_INSERT);
  // Overwrite at the end of a left-aligned text takes the last character.
  EXPECT_EQ(pp().SelLen, 1);
  EXPECT_EQ(form.name->SelStart(), 19);
  EXPECT_EQ(form.name->SelLength(), 1);
}

TEST_F(Keys, InsertLeavesClassOneItemsAlone) {
  // Loads the name as a number of class 1, the kind that Insert must pass over.
  def.statements[1] = u"HD_Name 2222 numb 4 4 - R - 1 - - 1 -";
  Start();
  FocusOn(kName);
  // Remembered instead of assumed, since the test is about Insert changing nothing.
  const int sel_len = pp().SelLen;
  driver.key(fm::VK_INSERT);
  EXPECT_EQ(pp().SelLen, sel_len);
}

// ---- Enter --------------------------------------------------------------------------------------

enum class Before { Nothing, FreeLineCloses, BlankLineFilled, ItemTakesNoInput };
// Sets up the lines, the cursor and one disturbance, then says where Enter leads, whether it ran
// the check and which blank line is left.
struct EnterCase {
  const char* name;
  int lines, blank;  // the record's lines and its pending blank line
  int ctl;           // where the cursor is
  Before before;     // what happens before Enter
  int focus_after;
  const char* check;  // the item's check hook: run by Enter or not; null: not asked
  bool checked;
  int blank_after;
};
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class Enter : public Keys, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(Enter, ChecksWhatMayBeEnteredAndMovesOn) {
  const EnterCase& c = GetParam();
  // These hooks note that they ran and answer 0, which accepts the value, so the outcome depends
  // on Enter alone. They are registered before the screen starts.
  app.hooks.on(u"BD_Qty", ItemEvent::Check, [this](ItemCall&) {
    app.calls.push_back("BD_Qty.Check");
    return ItemValue(Variant(std::int16_t{0}));
  });
  app.hooks.on(u"HD_Name", ItemEvent::Check, [this](ItemCall&) {
    app.calls.push_back("HD_Name.Check");
    return ItemValue(Variant(std::int16_t{0}));
  });
  StartWith(c.lines, c.blank);
  // The cursor is placed before the disturbance, because a changed item or line might not take it
  // afterwards.
  FocusOn(c.ctl);
  ASSERT_EQ(FocusIndex(), c.ctl);
  switch (c.before) {
    case Before::Nothing: break;
    case Before::FreeLineCloses:  // as an insert leaves it; a clerk's click on that line is
                                  // refused, so the cursor is there first
      driver.run([&] { pp().BlankLine1 = 0; });
      break;
    case Before::BlankLineFilled: driver.run([&] { Set_(s(), u"BD_Qty", 1, u"8"); }); break;
    case Before::ItemTakesNoInput:  // as an application's hook may decide
      driver.run([&] { QX_InOutModeM(s(), u"Name", u"2220"); });
      break;
  }
  // Starting and arriving may already have recorded calls; from here on the list shows what Enter
  // causes.
  app.calls.clear();
  const int beeps = driver.beeps();
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(FocusIndex(), c.focus_after);
  if (c.check) {
    // Asks for exactly one run where a check is expected, so a check made twice fails as well.
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), c.check), c.checked ? 1 : 0);
  }
  EXPECT_EQ(pp().BlankLine1, c.blank_after);
  EXPECT_EQ(driver.beeps(), beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Enter,
    ::testing::Values(EnterCase{"ChecksTheItemAndMovesOn", 3, -1, kCode, Before::Nothing, kName,
                                "HD_Code.Check", true, -1},
                      EnterCase{"BelowTheOpenLinesGoesUpOntoThem", 2, -1, Qty(2),
                                Before::FreeLineCloses, Qty(1), "BD_Qty.Check", false, 0},
                      EnterCase{"OnTheFilledBlankLineEndsItsBlankness", 3, 1, Qty(1),
                                Before::BlankLineFilled, Price(1), "BD_Qty.Check", true, -1},
                      EnterCase{"OnAnItemThatTakesNoInputMovesOnQuietly", 3, -1, kName,
                                Before::ItemTakesNoInput, Qty(0), nullptr, false, -1}),
    CaseName());

// ---- function keys ------------------------------------------------------------------------------

class FunctionKeys : public Keys {
 protected:
  // The keys are bound before the screen loads. F5 names a button, while F10 has an empty name,
  // which stands for the end command.
  FunctionKeys() {
    def.keys = {{fm::VK_F5, u"CM_Execute"}, {fm::VK_F10, u""}};
    // Notes each press together with the place of the focus at that moment.
    form.execute->on_click = [this] { clicks.push_back(FocusIndex()); };
    // The recorder passes its calls on to the model, so a click message really presses the button
    // and is not merely logged.
    api.inner = &model;
  }
  // Builds the line that the recorder writes for a click: function, window handle, message, and
  // two zero parameters.
  std::string Click() const {
    return "SendMessageA " + std::to_string(form.execute->hwnd()) + " " +
           std::to_string(qx::winapi::BM_CLICK) + " 0 0";
  }
  qx::winapi::ModelApi model;
  std::vector<int> clicks;
};

TEST_F(FunctionKeys, ABoundKeyPressesItsButton) {
  StartWith(3);
  FocusOn(kName);
  // Starting the screen makes calls of its own; without this the exact match below would fail.
  api.calls.clear();
  driver.key(fm::VK_F5);
  // The key presses the button with one click message and does not run the command directly. The
  // focus therefore ends on the button.
  EXPECT_THAT(api.calls, ElementsAre(Click()));
  EXPECT_EQ(clicks.size(), 1u);
  EXPECT_TRUE(pp().CmdPressed);
  EXPECT_EQ(driver.focus(), form.execute);
}

TEST_F(FunctionKeys, ADisabledButtonBeeps) {
  StartWith(3);
  FocusOn(kName);
  // The button is looked at before the message is sent: a disabled one gets no message, and a beep
  // tells the clerk so.
  form.execute->Enabled(false);
  api.calls.clear();
  driver.key(fm::VK_F5);
  EXPECT_THAT(api.calls, IsEmpty());
  EXPECT_THAT(clicks, IsEmpty());
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_EQ(FocusIndex(), kName);
}

TEST_F(FunctionKeys, OnlyUnshiftedBoundKeysOfAReadyScreenDoAnything) {
  Load();
  FocusOn(kName);
  driver.key(fm::VK_F5);  // not ready yet
  // The timer tick completes the start and makes the screen ready. It also places the cursor, so
  // the name needs the focus again before the next keys.
  driver.tick(def.timer_ms);
  FocusOn(kName);
  driver.key(fm::VK_F5, fm::ShiftMask);
  driver.key(fm::VK_F5, fm::CtrlMask);
  driver.key(fm::VK_F6);
  // The list was not emptied after loading, so the test looks for the click message alone and
  // allows other calls.
  EXPECT_THAT(api.calls, Not(Contains(Click())));
  EXPECT_THAT(clicks, IsEmpty());
  EXPECT_EQ(driver.beeps(), 0);
  EXPECT_EQ(FocusIndex(), kName);
}

TEST_F(FunctionKeys, AKeyBoundToTheEndCommandEndsTheProgram) {
  StartWith(3);
  FocusOn(kName);
  // The box opens while the key is being handled, so its answer has to be set beforehand. Cancel
  // keeps the program running and leaves CmdPressed false, so the same key can be tried again with
  // OK.
  driver.answer_box(fm::vbCancel);
  driver.key(fm::VK_F10);
  EXPECT_FALSE(driver.ended());
  EXPECT_FALSE(pp().CmdPressed);
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F10);
  EXPECT_TRUE(driver.ended());
  // Ending by key still runs the application's Close hook.
  EXPECT_THAT(app.calls, Contains("Close"));
}

}  // namespace
}  // namespace qx::screen::test
