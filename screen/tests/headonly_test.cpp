// The head-only twin driven by keys, clicks and commands: the cursor in an item and in the
// cursor-rest box, the write and delete answers, a relation over two head items, the item clear,
// the caret on arrival and a second load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/modes.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/modes.h"
#include "screen/navigation.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;

constexpr int kCodeCtl = 0, kNameCtl = 1;
constexpr int A = rt::kAppend, D = rt::kDisplay, U = rt::kUpdate;

// Three records, 山田 first; every question is answered "go on".
class HeadOnlyCommands : public HeadOnlyTest {
 protected:
  // Runs before the test body, so the records and the message module are in place when Start loads
  // the screen.
  HeadOnlyCommands() {
    app.records = {{1, u"山田", false, {}}, {2, u"佐藤", false, {}}, {3, u"鈴木", false, {}}};
    rt::MessageModule m;
    // The lambda holds the fixture's this pointer, so the module must not be called once the
    // fixture is gone. Keys are stored upper-cased, which lets a test compare them whatever case
    // the caller used.
    m.Message = [this](ScreenBlock&, std::u16string_view key) {
      asked.push_back(u8(qx::text::UCase(key)));
      return false;
    };
    rt::QX_SetMessageModule(m);
  }

  // Update mode on 山田, or a cleared append screen with a code and a name typed.
  void StartIn(int mode) {
    // Start lands in update mode on the first record. ASSERT_EQ returns from the function it
    // stands in, so it needs a helper returning void, and a failure here ends StartIn but not the
    // calling test.
    Start();
    ASSERT_EQ(pp().OperationMode, U);
    if (mode == A) {
      // A command's answer takes effect through QX_CmdResult, so the two calls are paired here
      // just as in Execute and Delete.
      driver.run([&] { QX_CmdResult(s(), QX_AppendC(s(), U)); });
      ASSERT_EQ(pp().OperationMode, A);
      // The code's entry is ended, while the name typed below is left open. The execute or delete
      // that follows therefore meets a value still being entered.
      EndEntry(kCodeCtl, u"7");
    }
    // Enter on the name would be the execute itself: the command below takes the typed value.
    Arrive(kNameCtl);
    TypeOver(u"田中");
  }
  void Execute() {
    driver.run([&] { QX_CmdResult(s(), QX_ExecuteSafe(s())); });
  }
  void Delete() {
    driver.run([&] { QX_CmdResult(s(), QX_DeleteCm(s())); });
  }
  // Reads the item table and not the control. The text is padded with blanks to the item's width,
  // so the right side is trimmed before comparing.
  std::string Name() { return u8(qx::text::RTrim(item(1).Text)); }
  std::vector<std::string> asked;  // the message keys, upper-cased
  // The control index holding the focus; -1 the cursor-rest box, -2 anything else.
  int FocusIndex() {
    // The rest box is tested first because it has its own result; then the screen's controls are
    // compared by index. A focused command button, for example, gives -2.
    fm::Control* f = driver.focus();
    if (f == form.rest) return -1;
    for (int i = 0; i < pp().CtlCount; ++i)
      if (qx::runtime::ControlAt(pp(), i) == f) return i;
    return -2;
  }
  // Update mode on 山田, or that screen changed to `mode`.
  void StartShowing(int mode) {
    Start();
    // Start already shows update mode, so U needs no change. Unlike StartIn, this types nothing
    // and goes straight to QX_ModeChange.
    if (mode != U) driver.run([&] { QX_ModeChange(s(), mode); });
  }
};

// ---- the cursor in an item ----------------------------------------------------------------------

// HD_Code (0) is the first enterable item, HD_Name (1) the last: the check box never takes the
// cursor.
struct KeyCase {
  const char* name;
  // The control index in from gets the focus before the key is sent. The mode is also the one
  // expected afterwards, since none of these keys may change it.
  int mode, from, key, shift;
  char caret;  // 's' at the start of the text, 'e' at its end, '-' as the arrival leaves it
  int want;    // -1 the cursor-rest box
};
// GoogleTest finds this function by argument-dependent lookup and prints the case's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class HeadOnlyItemKeys : public HeadOnlyCommands, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(HeadOnlyItemKeys, MoveAlongTheHeadOrDoNothing) {
  const KeyCase& c = GetParam();
  StartShowing(c.mode);
  // Focus is given by the program and not by a click, so the item has had its normal arrival but
  // no typing when the key comes.
  driver.run([&] { QX_FocusControl(s(), c.from); });
  if (c.caret != '-') {
    // The cast itself checks nothing; the assertion on the next line proves that a text box has
    // the focus before box is used.
    auto* box = static_cast<fm::TextBox*>(driver.focus());
    ASSERT_TRUE(box && box->kind() == fm::Kind::TextBox);
    driver.run([&] {
      // The end is the length of the shown text, padding included: a name of 20 places has its end
      // at 20, not behind its last letter. The selection is emptied next, so that the arrow key
      // starts from a bare caret.
      box->SelStart(c.caret == 's' ? 0 : static_cast<int>(box->Text().size()));
      box->SelLength(0);
    });
  }
  // Loading and arriving also record calls, so the list is emptied just before the key.
  app.calls.clear();
  driver.key(c.key, c.shift);
  EXPECT_EQ(FocusIndex(), c.want);
  EXPECT_EQ(pp().OperationMode, c.mode);
  EXPECT_FALSE(driver.ended());
  // Rules out the record commands by name and leaves other recorded calls, such as item hooks,
  // free to happen.
  for (const char* command : {"Append", "Update", "Delete", "Select", "Next", "Current"})
    EXPECT_THAT(app.calls, ::testing::Not(::testing::Contains(command)));
}
// Second names for control indexes 0 and 1, so that the table reads by position in the head.
const int kCodeFirst = kCodeCtl, kNameLast = kNameCtl;
// A row whose want equals its from expects the key to leave the cursor where it is. For example,
// Down from control 0 in update mode ends on 1, while Down from 1 stays on 1. The display rows
// expect -1, the rest box, for Enter, Down and End alike.
INSTANTIATE_TEST_SUITE_P(
    HeadOnly, HeadOnlyItemKeys,
    ::testing::Values(
        KeyCase{"UpdateEnterFromTheFirst", U, kCodeFirst, fm::VK_RETURN, 0, '-', kNameLast},
        KeyCase{"UpdateUpFromTheFirstStays", U, kCodeFirst, fm::VK_UP, 0, '-', kCodeFirst},
        KeyCase{"UpdateUpFromTheLast", U, kNameLast, fm::VK_UP, 0, '-', kCodeFirst},
        KeyCase{"UpdateDownFromTheFirst", U, kCodeFirst, fm::VK_DOWN, 0, '-', kNameLast},
        KeyCase{"UpdateDownFromTheLastStays", U, kNameLast, fm::VK_DOWN, 0, '-', kNameLast},
        KeyCase{"UpdateHomeFromTheLast", U, kNameLast, fm::VK_HOME, 0, '-', kCodeFirst},
        KeyCase{"UpdateHomeFromTheFirst", U, kCodeFirst, fm::VK_HOME, 0, '-', kCodeFirst},
        KeyCase{"UpdateEndFromTheFirst", U, kCodeFirst, fm::VK_END, 0, '-', kNameLast},
        KeyCase{"UpdateEndFromTheLast", U, kNameLast, fm::VK_END, 0, '-', kNameLast},
        KeyCase{"UpdateLeftAtTheStartOfTheFirstStays", U, kCodeFirst, fm::VK_LEFT, 0, 's',
                kCodeFirst},
        KeyCase{"UpdateLeftAtTheStartOfTheLast", U, kNameLast, fm::VK_LEFT, 0, 's', kCodeFirst},
        KeyCase{"UpdateRightAtTheEndOfTheFirst", U, kCodeFirst, fm::VK_RIGHT, 0, 'e', kNameLast},
        KeyCase{"UpdateRightAtTheEndOfTheUntouchedLastStays", U, kNameLast, fm::VK_RIGHT, 0, 'e',
                kNameLast},
        KeyCase{"AppendEnterFromTheFirst", A, kCodeFirst, fm::VK_RETURN, 0, '-', kNameLast},
        KeyCase{"AppendUpFromTheFirstStays", A, kCodeFirst, fm::VK_UP, 0, '-', kCodeFirst},
        KeyCase{"AppendDownFromTheLastStays", A, kNameLast, fm::VK_DOWN, 0, '-', kNameLast},
        KeyCase{"AppendHomeFromTheLast", A, kNameLast, fm::VK_HOME, 0, '-', kCodeFirst},
        KeyCase{"AppendEndFromTheFirst", A, kCodeFirst, fm::VK_END, 0, '-', kNameLast},
        KeyCase{"AppendLeftAtTheStartOfTheLast", A, kNameLast, fm::VK_LEFT, 0, 's', kCodeFirst},
        KeyCase{"AppendRightAtTheEndOfTheFirst", A, kCodeFirst, fm::VK_RIGHT, 0, 'e', kNameLast},
        KeyCase{"DisplayEnterParks", D, kCodeFirst, fm::VK_RETURN, 0, '-', -1},
        KeyCase{"DisplayDownParks", D, kCodeFirst, fm::VK_DOWN, 0, '-', -1},
        KeyCase{"DisplayEndParks", D, kCodeFirst, fm::VK_END, 0, '-', -1},
        KeyCase{"PageUpDoesNothing", U, kNameLast, fm::VK_PRIOR, 0, '-', kNameLast},
        KeyCase{"PageDownDoesNothing", U, kCodeFirst, fm::VK_NEXT, 0, '-', kCodeFirst},
        KeyCase{"F2DoesNothing", U, kNameLast, fm::VK_F2, 0, '-', kNameLast},
        KeyCase{"F4DoesNothing", U, kNameLast, fm::VK_F4, 0, '-', kNameLast},
        KeyCase{"F9DoesNothing", U, kCodeFirst, fm::VK_F9, 0, '-', kCodeFirst},
        KeyCase{"F10DoesNothing", U, kCodeFirst, fm::VK_F10, 0, '-', kCodeFirst}),
    CaseName());

// The same key on HD_Code merely moves on to HD_Name, as the row UpdateEnterFromTheFirst shows.
// Here no enterable item follows, so Enter becomes the execute and the update hook runs.
TEST_F(HeadOnlyCommands, EnterOnTheLastEnterableItemRunsExecute) {
  Start();
  driver.run([&] { QX_FocusControl(s(), kNameCtl); });
  app.calls.clear();
  driver.key(fm::VK_RETURN);
  EXPECT_THAT(app.calls, ::testing::Contains("Update"));
  EXPECT_EQ(Name(), "佐藤") << "the update hook's 4 moves on to the next record";
}

// ---- the keys of the cursor-rest box ------------------------------------------------------------

struct RestCase {
  const char* name;
  int mode, key, shift;
  // Compared with FocusIndex, so 0 is the code and 1 the name.
  int want;  // -1 the box keeps the cursor
  bool beep;
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class HeadOnlyRestKeys : public HeadOnlyCommands, public ::testing::WithParamInterface<RestCase> {};

TEST_P(HeadOnlyRestKeys, SendTheCursorToTheHeadsEnds) {
  const RestCase& c = GetParam();
  StartShowing(c.mode);
  // Parks the cursor in the rest box; the assertion after it makes sure that the key below is
  // handled by that box and not by an item.
  driver.run([&] { QX_ParkCursor(s(), kStayParked); });
  ASSERT_EQ(FocusIndex(), -1);
  // The driver's count runs on from the start of the test, so a beep is recognised by the count
  // going up.
  const int beeps = driver.beeps();
  driver.key(c.key, c.shift);
  EXPECT_EQ(FocusIndex(), c.want);
  EXPECT_EQ(driver.beeps() > beeps, c.beep);
  EXPECT_FALSE(driver.ended());
}
// The box acts as if it lay both before and behind the head: Right and Down enter at the first
// item, Left and Up at the last. Home with Shift beeps and stays, Alt pressed alone stays without
// a beep, and on a display screen Down and End leave the cursor in the box.
INSTANTIATE_TEST_SUITE_P(
    HeadOnly, HeadOnlyRestKeys,
    ::testing::Values(RestCase{"RightToTheFirst", U, fm::VK_RIGHT, 0, kCodeCtl, false},
                      RestCase{"DownToTheFirst", U, fm::VK_DOWN, 0, kCodeCtl, false},
                      RestCase{"LeftToTheLast", U, fm::VK_LEFT, 0, kNameCtl, false},
                      RestCase{"UpToTheLast", U, fm::VK_UP, 0, kNameCtl, false},
                      RestCase{"HomeToTheFirst", U, fm::VK_HOME, 0, kCodeCtl, false},
                      RestCase{"EndToTheLast", U, fm::VK_END, 0, kNameCtl, false},
                      RestCase{"AppendHomeToTheFirst", A, fm::VK_HOME, 0, kCodeCtl, false},
                      RestCase{"AppendEndToTheLast", A, fm::VK_END, 0, kNameCtl, false},
                      RestCase{"ShiftedKeyBeeps", U, fm::VK_HOME, fm::ShiftMask, -1, true},
                      RestCase{"AltAloneIsSilent", U, fm::VK_MENU, fm::AltMask, -1, false},
                      RestCase{"DisplayDownStays", D, fm::VK_DOWN, 0, -1, false},
                      RestCase{"DisplayEndStays", D, fm::VK_END, 0, -1, false}),
    CaseName());

TEST_F(HeadOnlyCommands, EnterInTheRestBoxOfADisplayScreenSelectsOnTheNextTick) {
  StartShowing(D);
  driver.run([&] { QX_ParkCursor(s(), kStayParked); });
  app.calls.clear();
  // The key handler just arranges the select. It runs when the driver's clock moves on, so the
  // calls must be empty here and hold Select after the tick.
  driver.key(fm::VK_RETURN);
  EXPECT_TRUE(app.calls.empty()) << "nothing before the tick";
  driver.tick(10);
  EXPECT_THAT(app.calls, ::testing::Contains("Select"));
}

// One row of the answer table: what the scripted hook returns, and the mode, KeepCode and name
// that must follow from it.
struct AnswerCase {
  const char* name;
  int mode;  // the mode the command starts in
  char cmd;  // 'X' execute, 'D' delete
  Variant answer;
  // keep is the expected KeepCode, 0 where the answer asks for no keeping.
  int mode_after, keep;
  const char* shown;  // the name item afterwards
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class HeadOnlyAnswers : public HeadOnlyCommands,
                        public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(HeadOnlyAnswers, LeaveTheModeAndScreenOfTheTable) {
  const AnswerCase& c = GetParam();
  // A delete has one hook whatever the mode, while an execute calls the append or the update hook
  // depending on the mode it starts in.
  const char* hook = c.cmd == 'D' ? "Delete" : c.mode == A ? "Append" : "Update";
  // The answer is scripted before the screen is loaded, so it is waiting when the command reaches
  // its hook.
  app.Script(hook, {c.answer});
  StartIn(c.mode);
  if (c.cmd == 'D')
    Delete();
  else
    Execute();
  EXPECT_EQ(pp().OperationMode, c.mode_after);
  EXPECT_EQ(pp().KeepCode, c.keep);
  EXPECT_EQ(Name(), c.shown);
  // Holds for each row: whatever the answer, the busy mark must be off again when the command is
  // over.
  EXPECT_FALSE(pp().ExecBusy);
}
// A Boolean True is not the same answer as the number 1: after an update, True goes to a cleared
// append screen, while 1 stays in update mode on the record written.
const Variant kTrue(true), kFalse(false);
// Hook answers carry their type, so the numbers are built as 16-bit integers and cannot be taken
// for Booleans.
Variant Code(int n) { return Variant(std::int16_t(n)); }
// Answer 1002 leaves 1000 in KeepCode and, in update mode, stays on the record written, where a
// plain 2 moves on to the second record. Answer 4 to a delete ends on the third record, but to an
// update on the second.
INSTANTIATE_TEST_SUITE_P(
    HeadOnly, HeadOnlyAnswers,
    ::testing::Values(AnswerCase{"Append1SelectsTheRecordWritten", A, 'X', Code(1), U, 0, "田中"},
                      AnswerCase{"Append2Updates", A, 'X', Code(2), U, 0, "田中"},
                      AnswerCase{"Append3Displays", A, 'X', Code(3), D, 0, "田中"},
                      AnswerCase{"Append4Updates", A, 'X', Code(4), U, 0, "田中"},
                      AnswerCase{"AppendTrueClearsForTheNextRecord", A, 'X', kTrue, A, 0, ""},
                      AnswerCase{"Append1002UpdatesKeeping", A, 'X', Code(1002), U, 1000, "田中"},
                      AnswerCase{"Update1SelectsTheRecordWritten", U, 'X', Code(1), U, 0, "田中"},
                      AnswerCase{"Update2MovesOn", U, 'X', Code(2), U, 0, "佐藤"},
                      AnswerCase{"Update3Displays", U, 'X', Code(3), D, 0, "田中"},
                      AnswerCase{"Update4MovesOn", U, 'X', Code(4), U, 0, "佐藤"},
                      AnswerCase{"UpdateTrueAppends", U, 'X', kTrue, A, 0, ""},
                      AnswerCase{"Update1002StaysKeeping", U, 'X', Code(1002), U, 1000, "田中"},
                      AnswerCase{"DeleteTrueAppends", U, 'D', kTrue, A, 0, ""},
                      AnswerCase{"DeleteFalseStays", U, 'D', kFalse, U, 0, "田中"},
                      AnswerCase{"Delete4MovesOn", U, 'D', Code(4), U, 0, "鈴木"}),
    CaseName());

// ---- the item clear
// ------------------------------------------------------------------------------

TEST_F(HeadOnlyCommands, AClearedHeadItemTakesStatusEightAndKeepsItsValueForTheRestore) {
  Start();
  // The menu command names no item, so the cursor has to be on the name before the clear.
  driver.run([&] { QX_FocusControl(s(), kNameCtl); });
  driver.menu(*form.clear_item);
  EXPECT_EQ(Name(), "");
  EXPECT_EQ(item(1).Status, 8);
  EXPECT_EQ(item(1).SetStatus, 8);
  // The clear empties the text but leaves the old value in PrevValue, from which the undo command
  // below brings it back.
  EXPECT_EQ(u8(qx::basic::CStr(item(1).PrevValue)), "山田");
  EXPECT_EQ(pp().CleanMode, 0) << "the screen counts as changed";
  driver.menu(*form.undo_item);
  EXPECT_EQ(Name(), "山田");
}

// ---- a relation over two head items ------------------------------------------------------------

TEST_F(HeadOnlyCommands, ARelationRefusingOnceMarksBothItemsUntilItPasses) {
  // Set before Start, so that the screen is loaded with the relation in its definition.
  def.relations = {{u"Code_Name", {u"HD_Code", u"HD_Name"}}};
  // Captured by reference, so the test can turn the refusal into a pass between two entries
  // without registering the hook again.
  int answer = 900;
  app.hooks.on_relation(u"Code_Name", [&](FormCall&) {
    app.calls.push_back("Code_Name");
    return Variant(std::int16_t(answer));
  });
  Start();
  ASSERT_EQ(item(0).Status, 6);
  // The name's entry runs the relation, which answers 900. Both of its items go to status 3 and
  // carry the mark, although the code was not touched, and 900 appears in the error text.
  EndEntry(kNameCtl, u"田中");
  EXPECT_EQ(item(0).Status, 3);
  EXPECT_EQ(item(1).Status, 3);
  // The mark is the character with value 1, put on both items by the single relation defined
  // above.
  EXPECT_EQ(item(0).RelMarks, u"\x01");
  EXPECT_EQ(item(1).RelMarks, u"\x01");
  EXPECT_EQ(u8(pp().ErrorText), "エラー900");
  EXPECT_EQ(FocusIndex(), kNameCtl) << "the cursor stays on the item in error";

  answer = 0;
  // The answer is now 0, a pass. Both items return to status 6 and lose the mark, again including
  // the code that was not entered anew.
  EndEntry(kNameCtl, u"鈴木");
  EXPECT_EQ(item(0).Status, 6);
  EXPECT_EQ(item(1).Status, 6);
  EXPECT_EQ(item(0).RelMarks, u"");
  EXPECT_EQ(item(1).RelMarks, u"");
}

TEST_F(HeadOnlyCommands, ARelationOverAnOpenItemAsksForTheErrorFirstAndGoesThere) {
  def.relations = {{u"Code_Name", {u"HD_Code", u"HD_Name"}}};
  app.hooks.on_relation(u"Code_Name", [](FormCall&) { return Variant(std::int16_t{900}); });
  app.hooks.on(u"HD_Code", ItemEvent::Check, [](ItemCall& c) {
    // A nonzero answer refuses the value. The code 1 of the first record passes, while the 9
    // entered below is over 5 and gives 7.
    return Variant(std::int16_t(qx::basic::CLng(c.value) > 5 ? 7 : 0));
  });
  Start();
  EndEntry(kCodeCtl, u"9");  // refused: red
  ASSERT_EQ(item(0).Status, 2);
  // Drops questions asked during the first entry, so that the list below belongs to the entry of
  // the name alone.
  asked.clear();
  EndEntry(kNameCtl, u"田中");
  // The fixture answers this question with "go on", so the relation runs even though the code is
  // still in error.
  EXPECT_THAT(asked, ::testing::ElementsAre("RELCHECK"));
  // The code keeps its own error status 2 instead of taking 3 from the relation, but it does get
  // the relation's mark. The name, which had no error of its own, takes 3.
  EXPECT_EQ(item(0).Status, 2);
  EXPECT_EQ(item(0).RelMarks, u"\x01");
  EXPECT_EQ(item(1).Status, 3);
  EXPECT_EQ(FocusIndex(), kCodeCtl) << "the cursor goes to the first item in error";
}

// ---- the caret on arrival
// ------------------------------------------------------------------------

// Without the caret-to-the-end option a right-aligned amount takes the caret on its first digit
// and a left-aligned item at its start.
TEST_F(HeadOnlyCommands, WithoutTheCaretToTheEndOptionTheCaretGoesToTheFirstCharacter) {
  Start();
  ASSERT_FALSE(pp().RightCaretEnd);
  Arrive(kCodeCtl);
  EXPECT_EQ(u8(form.code->Text()), "     1");
  // The code is six places wide, so the value 1 stands behind five blanks and its first digit is
  // at position 5.
  EXPECT_EQ(form.code->SelStart(), 5);
  Arrive(kNameCtl);
  EXPECT_EQ(form.name->SelStart(), 0);
}

// ---- a second load
// --------------------------------------------------------------------------------

TEST_F(HeadOnlyCommands, ASecondLoadKeepsSlotControlBaseAndItemTableAndShowsTheFirstRecord) {
  // another window keeps the program running when this one closes
  driver.run([&] { session.create_form(u"FR_Other").Show(); });
  Start();
  // Taken after the first load, to compare with the second. The two counts below belong to the
  // whole runtime, so an unchanged count shows that reloading registers neither a new screen nor
  // new controls.
  const int slot = pp().ScreenSlot, base = pp().CtlBase;
  const int screens = rt::QX_ScreenCount, controls = rt::QX_CtlCount;
  // Moves to the second record first; otherwise the check for the first record at the end could
  // pass on leftover content.
  driver.run([&] { QX_CmdResult(s(), QX_NextC(s(), false)); });
  ASSERT_EQ(Name(), "佐藤");
  driver.close(form.form);
  ASSERT_FALSE(form.form.loaded());
  s().items[1].Format = u"kept";  // a parse would overwrite it
  // The application object outlives the closed form, so its record position is set back by hand
  // before the second start.
  app.current = -1;

  Start();
  EXPECT_EQ(pp().ScreenSlot, slot);
  EXPECT_EQ(pp().CtlBase, base);
  EXPECT_EQ(rt::QX_ScreenCount, screens);
  EXPECT_EQ(rt::QX_CtlCount, controls);
  EXPECT_EQ(item(1).Format, u"kept");
  // Adding the names once more on the second load would make this more than four.
  EXPECT_EQ(s().names.size(), 4u);
  EXPECT_EQ(pp().OperationMode, U);
  EXPECT_EQ(form.mode->Caption(), u"更新");
  EXPECT_EQ(Name(), "山田");
}

}  // namespace
}  // namespace qx::screen::test
