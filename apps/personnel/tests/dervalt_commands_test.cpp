// The personnel screen's keys and commands as a clerk gives them: the cursor in an item and in the
// cursor-rest box, the commands of the menus in the four modes and the menus' opening rules, the
// record hooks' answers, the relation of the after codes, the branch list, the appointment lines'
// skip, the multi-line staff number and a click before the screen is ready.
#include <gmock/gmock.h>

#include "apps/personnel/tests/dervalt_fixture.h"
#include "screen/focus.h"

namespace qx::personnel::test {
namespace {

// Short names for the modes, to keep the tables below readable.
constexpr int A = rt::kAppend, S = rt::kSelect, D = rt::kDisplay, U = rt::kUpdate;
const char* ModeName(int mode) {
  // Indexed by the mode value itself, so the names are right only while append, select, display
  // and update are 1 to 4 in this order. The empty entry fills the place of 0.
  static const char* const kNames[] = {"", "Append", "Select", "Display", "Update"};
  return kNames[mode];
}
// Works for any case type with a name member, whether a C string or a std::string. The names
// become part of the test names, so within a suite they must differ and hold only letters, digits
// and underscores.
template <class P>
std::string NameOf(const ::testing::TestParamInfo<P>& info) {
  return info.param.name;
}

// Three stored changes; the screen starts in update mode on the first.
class Commands : public DervaltTest {
 protected:
  // Goes to the wanted mode through the same keys a clerk would use, starting from the update mode
  // in which the screen opens. Append, select and display are reached by Ctrl+A, Ctrl+S and
  // Ctrl+J.
  void StartIn(int mode) {
    records = {MakeChange(u"0012345", u"山田　太郎"), MakeChange(u"1234567", u"鈴木　花子"),
               MakeChange(u"7000001", u"高橋　一郎")};
    Start();
    ASSERT_EQ(pp().OperationMode, U);
    switch (mode) {
      case A: driver.key('A', fm::CtrlMask); break;
      case S:
        // The answer 1 keeps the screen in select mode. Without it Ctrl+S goes straight on to
        // update mode, as the command table below expects.
        answers["Select"].push_back(ItemValue(std::int16_t{1}));
        driver.key('S', fm::CtrlMask);
        break;
      case D: driver.key('J', fm::CtrlMask); break;
      default: break;
    }
    ASSERT_EQ(pp().OperationMode, mode);
    // Forgets what opening the screen and changing the mode caused, so the tests see only the
    // calls and beeps that come after this point.
    calls.clear();
    driver.clear_log();
  }
  // A whole new record typed from the operator on; the cursor stays in the second text line.
  void TypeNewRecord() {
    // Expects append mode with the cursor on the operator. The order of the entries follows the
    // cursor, which passes over the dates and the looked-up names, so an item added to the path
    // needs an entry here.
    ASSERT_EQ(focus(), kOprname);
    Enter(u"田中");
    driver.type(u"7654321");  // fills the staff number, which ends its entry
    Enter(u"田中一郎");
    for (const char16_t* code : {u"001", u"10", u"10", u"100", u"01"}) Enter(code);
    Enter(u"昇格");
    // The after codes are typed without Enter: 101, 20, 20 and 300 fill their widths of 3, 2, 2
    // and 3, and a filled code ends its own entry. An extra Enter would pass over the next item.
    for (const char16_t* code : {u"101", u"20", u"20", u"300"}) driver.type(code);
    for (const char16_t* pay : {u"250000", u"200000", u"150000"}) Enter(pay);
    Enter(u"課長を命ずる");
    // Left without Enter on purpose, because Enter on the last item would write the record before
    // the test gives its command.
    driver.type(u"以上");
    ASSERT_EQ(focus(), kMongonB);
  }
  // Puts the cursor in the cursor-rest box, which focus() shows as -1. The call goes through
  // driver.run like the other direct changes to the screen in these tests.
  void Park() {
    driver.run([&] { sc::QX_ParkCursor(s(), sc::kStayParked); });
  }
};

// ---- the cursor in an item ----------------------------------------------------------------------

// In update mode the after codes, the amounts and the text lines take input (15 to 27); in append
// mode everything but the dates and the looked-up names (0 to 27).
struct KeyCase {
  const char* name;
  int mode, from, key;
  // Matters for the left and right arrows, which leave an item only from the edge of its text.
  char caret;  // 's' at the start of the text, 'e' at its end, '-' as the arrival leaves it
  int want;    // -1 the cursor-rest box
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class ItemKeys : public Commands, public ::testing::WithParamInterface<KeyCase> {};

// Checks the landing place and also that nothing else happened: the mode is the same, there is no
// beep and no record hook was called.
TEST_P(ItemKeys, MoveAlongTheEnterableItemsOrDoNothing) {
  const KeyCase& c = GetParam();
  StartIn(c.mode);
  // The click must land in the item itself; if the screen refused it, the key would be tested from
  // the wrong place, hence the assertion.
  driver.click(box(c.from));
  ASSERT_EQ(focus(), c.from);
  if (c.caret != '-') {
    fm::TextBox& b = box(c.from);
    driver.run([&] {
      b.SelStart(c.caret == 's' ? 0 : static_cast<int>(b.Text().size()));
      // Arriving in an item selects its text, so the selection is dropped to leave a plain caret
      // at the chosen edge.
      b.SelLength(0);
    });
  }
  driver.key(c.key);
  EXPECT_EQ(focus(), c.want);
  EXPECT_EQ(pp().OperationMode, c.mode);
  EXPECT_EQ(driver.beeps(), 0);
  EXPECT_THAT(Records(), ::testing::IsEmpty()) << "no command runs";
}

// Covers both ends of the path in the two modes that take input, where moving further has to stay
// put and not wrap around. The keys that do nothing are tried on the second item, which has
// neighbours on both sides, so a move in either direction would show.
INSTANTIATE_TEST_SUITE_P(
    Dervalt, ItemKeys,
    ::testing::Values(
        KeyCase{"UpdateEnterSkipsTheName", U, kButencB, fm::VK_RETURN, '-', kSikakucB},
        KeyCase{"UpdateUpFromTheFirstStays", U, kButencB, fm::VK_UP, '-', kButencB},
        KeyCase{"UpdateDownFromTheFirst", U, kButencB, fm::VK_DOWN, '-', kSikakucB},
        KeyCase{"UpdateUpFromTheLast", U, kMongonB, fm::VK_UP, '-', kMongonA},
        KeyCase{"UpdateDownFromTheLastStays", U, kMongonB, fm::VK_DOWN, '-', kMongonB},
        KeyCase{"UpdateHomeFromTheLast", U, kMongonB, fm::VK_HOME, '-', kButencB},
        KeyCase{"UpdateEndFromTheFirst", U, kButencB, fm::VK_END, '-', kMongonB},
        KeyCase{"UpdateLeftAtTheStartOfTheFirstStays", U, kButencB, fm::VK_LEFT, 's', kButencB},
        KeyCase{"UpdateLeftAtTheStartOfTheSecond", U, kSikakucB, fm::VK_LEFT, 's', kButencB},
        KeyCase{"UpdateRightAtTheEndOfTheFirst", U, kButencB, fm::VK_RIGHT, 'e', kSikakucB},
        KeyCase{"UpdateRightAtTheEndOfTheLastStays", U, kMongonB, fm::VK_RIGHT, 'e', kMongonB},
        KeyCase{"AppendUpFromTheFirstStays", A, kOprname, fm::VK_UP, '-', kOprname},
        KeyCase{"AppendHomeFromTheLast", A, kMongonB, fm::VK_HOME, '-', kOprname},
        KeyCase{"AppendEndFromTheFirst", A, kOprname, fm::VK_END, '-', kMongonB},
        KeyCase{"AppendDownSkipsTheDates", A, kOprname, fm::VK_DOWN, '-', kSyokuban},
        KeyCase{"PageUpDoesNothing", U, kSikakucB, fm::VK_PRIOR, '-', kSikakucB},
        KeyCase{"PageDownDoesNothing", U, kSikakucB, fm::VK_NEXT, '-', kSikakucB},
        KeyCase{"F2DoesNothing", U, kSikakucB, fm::VK_F2, '-', kSikakucB},
        KeyCase{"F4DoesNothing", U, kSikakucB, fm::VK_F4, '-', kSikakucB},
        KeyCase{"F9DoesNothing", U, kSikakucB, fm::VK_F9, '-', kSikakucB},
        KeyCase{"F10DoesNothing", U, kSikakucB, fm::VK_F10, '-', kSikakucB}),
    NameOf<KeyCase>);

TEST_F(Commands, EnterOnTheLastEnterableItemWritesTheRecord) {
  StartIn(U);
  driver.click(box(kMongonB));
  // The answers are queued before the key, since the questions come up while the key is still
  // being handled. They are used in this order.
  driver.answer_box(fm::vbOK);  // nothing typed: update all the same?
  driver.answer_box(fm::vbOK);  // on to the next record
  driver.key(fm::VK_RETURN);
  // Checks only that the update is among the calls, as moving on to the next record adds calls of
  // its own.
  EXPECT_THAT(Records(), ::testing::Contains("Update"));
  EXPECT_EQ(text(kSimei), "鈴木　花子") << "the update's 4 moves on to the next record";
}

TEST_F(Commands, AClickInADisplayedRecordParksTheCursor) {
  StartIn(D);
  // Display mode takes no input, so the click does not put the cursor in the item; it ends up in
  // the rest box.
  driver.click(box(kButencB));
  EXPECT_EQ(focus(), -1);
}

// ---- the cursor-rest box ------------------------------------------------------------------------

struct RestCase {
  const char* name;
  int mode, key, shift;
  // The expected item depends on the mode: the first enterable one is the after branch code in
  // update mode and the operator in append mode, while display mode has none.
  int want;  // -1 the box keeps the cursor
  bool beep;
};
void PrintTo(const RestCase& c, std::ostream* os) { *os << c.name; }

class RestKeys : public Commands, public ::testing::WithParamInterface<RestCase> {};

// From the rest box, right, down and Home lead to the first enterable item, and left, up and End
// to the last. No record command may run on the way.
TEST_P(RestKeys, SendTheCursorToTheEndsOfTheEnterableItems) {
  const RestCase& c = GetParam();
  StartIn(c.mode);
  // Parked explicitly, because in append and update mode the cursor would otherwise be in an item.
  Park();
  ASSERT_EQ(focus(), -1);
  driver.key(c.key, c.shift);
  EXPECT_EQ(focus(), c.want);
  EXPECT_EQ(driver.beeps(), c.beep ? 1 : 0);
  EXPECT_THAT(Records(), ::testing::IsEmpty());
}

// The same key with Shift or Ctrl is refused with a beep and the cursor stays. A plain character
// beeps as well, yet sends the cursor back to the items, so beep and movement are checked
// separately.
INSTANTIATE_TEST_SUITE_P(
    Dervalt, RestKeys,
    ::testing::Values(RestCase{"RightToTheFirst", U, fm::VK_RIGHT, 0, kButencB, false},
                      RestCase{"DownToTheFirst", U, fm::VK_DOWN, 0, kButencB, false},
                      RestCase{"LeftToTheLast", U, fm::VK_LEFT, 0, kMongonB, false},
                      RestCase{"UpToTheLast", U, fm::VK_UP, 0, kMongonB, false},
                      RestCase{"HomeToTheFirst", U, fm::VK_HOME, 0, kButencB, false},
                      RestCase{"EndToTheLast", U, fm::VK_END, 0, kMongonB, false},
                      RestCase{"AppendHomeToTheOperator", A, fm::VK_HOME, 0, kOprname, false},
                      RestCase{"AppendEndToTheLast", A, fm::VK_END, 0, kMongonB, false},
                      RestCase{"ShiftedHomeBeeps", U, fm::VK_HOME, fm::ShiftMask, -1, true},
                      RestCase{"CtrlLeftBeeps", U, fm::VK_LEFT, fm::CtrlMask, -1, true},
                      RestCase{"ACharacterBeepsAndGoesBackToTheItems", U, 'Q', 0, kButencB, true},
                      RestCase{"AltAloneIsSilent", U, fm::VK_MENU, fm::AltMask, -1, false},
                      RestCase{"F10IsPassedOn", U, fm::VK_F10, 0, -1, false},
                      RestCase{"DisplayDownStays", D, fm::VK_DOWN, 0, -1, false},
                      RestCase{"DisplayHomeStays", D, fm::VK_HOME, 0, -1, false},
                      RestCase{"UpdateEnterGoesBackToTheItems", U, fm::VK_RETURN, 0, kButencB,
                               false}),
    NameOf<RestCase>);

TEST_F(Commands, EnterInTheRestBoxOfADisplayedRecordSelectsOnTheNextTick) {
  StartIn(D);
  // No parking is needed first: a displayed record already leaves the cursor in the rest box.
  driver.key(fm::VK_RETURN);
  EXPECT_THAT(Records(), ::testing::IsEmpty()) << "nothing before the tick";
  // The selection is put off until a timer tick, so it must not be seen before this. The tick then
  // runs the three hooks in the order given, and the screen arrives in update mode on the first
  // record.
  driver.tick(10);
  EXPECT_THAT(Records(), ::testing::ElementsAre("Select", "UpdateC", "Current"));
  EXPECT_EQ(pp().OperationMode, U);
  EXPECT_EQ(text(kSimei), "山田　太郎");
}

// ---- the commands in the four modes -------------------------------------------------------------

struct ModeCase {
  // A std::string and not a pointer, since the names are put together at run time from the command
  // and the mode.
  std::string name;
  int key, shift, mode;
  bool runs;
  int mode_after;  // when it runs
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

// Crosses the nine commands with the four modes into 36 cases, so a combination in which a command
// must be refused is tested as well as those in which it runs.
std::vector<ModeCase> AllCommands() {
  struct Command {
    const char* name;
    int key, shift;
    std::vector<int> runs_in;
    // Where the command leaves the screen when no special answer is queued. A delete, for example,
    // ends in append mode.
    int mode_after;  // 0: the mode it ran in
  };
  const Command commands[] = {{"CtrlA", 'A', fm::CtrlMask, {S, D, U}, A},
                              {"CtrlS", 'S', fm::CtrlMask, {A, D, U}, U},
                              {"CtrlJ", 'J', fm::CtrlMask, {U}, D},
                              {"CtrlU", 'U', fm::CtrlMask, {D}, U},
                              {"CtrlD", 'D', fm::CtrlMask, {U}, A},
                              {"F5", fm::VK_F5, 0, {D, U}, 0},
                              {"F6", fm::VK_F6, 0, {D, U}, 0},
                              {"F7", fm::VK_F7, 0, {D, U}, 0},
                              {"F8", fm::VK_F8, 0, {D, U}, 0}};
  std::vector<ModeCase> out;
  for (const Command& c : commands)
    for (int mode : {A, S, D, U}) {
      // A mode missing from the list means the command must be refused. Ctrl+J lists only update,
      // so CtrlJInUpdate expects display mode and CtrlJInAppend expects one beep and no change.
      const bool runs = std::find(c.runs_in.begin(), c.runs_in.end(), mode) != c.runs_in.end();
      out.push_back({std::string(c.name) + "In" + ModeName(mode), c.key, c.shift, mode, runs,
                     c.mode_after ? c.mode_after : mode});
    }
  return out;
}

class ModeTable : public Commands, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTable, RunsInTheModesThatAllowItAndOnlyBeepsElsewhere) {
  const ModeCase& c = GetParam();
  StartIn(c.mode);
  // A delete asks first; a step past the first or last record says so.
  driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
  driver.key(c.key, c.shift);
  // Running and beeping exclude each other: a command that runs is silent, and a refused one beeps
  // exactly once.
  EXPECT_EQ(driver.beeps(), c.runs ? 0 : 1);
  EXPECT_EQ(pp().OperationMode, c.runs ? c.mode_after : c.mode);
  // Only the refused cases can be checked this way, because the commands that run call different
  // hooks.
  if (!c.runs) {
    EXPECT_THAT(Records(), ::testing::IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Dervalt, ModeTable, ::testing::ValuesIn(AllCommands()), NameOf<ModeCase>);

// F11 undoes an amount that was entered but not yet written. In display mode there is nothing to
// take back, and the key is refused with a beep.
TEST_F(Commands, RestoringTheStartScreenTakesBackAChangeAndBeepsOnADisplayedRecord) {
  StartIn(U);
  driver.click(box(kSyokunou));
  TypeOver(u"280000");
  driver.key(fm::VK_RETURN);
  // Leaving the item formats the amount, so this also shows that the entry was accepted before F11
  // takes it back.
  ASSERT_EQ(text(kSyokunou), "\\280,000");
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F11);
  EXPECT_EQ(text(kSyokunou), "\\250,000");
  EXPECT_EQ(pp().OperationMode, U);

  driver.key('J', fm::CtrlMask);
  ASSERT_EQ(pp().OperationMode, D);
  // Beeps are counted from here, so that only the one for F11 in display mode is measured.
  const int beeps = driver.beeps();
  driver.key(fm::VK_F11);
  EXPECT_EQ(driver.beeps(), beeps + 1);
}

TEST_F(Commands, F12PressesTheExecuteButtonAndBeepsWhileItIsDisabled) {
  StartIn(U);
  // Starts from an item in the middle, where Enter would only move on. The write therefore comes
  // from F12 and not from reaching the end of the record.
  driver.click(box(kSyokunou));
  driver.answer_box(fm::vbOK);  // nothing typed: update all the same?
  driver.answer_box(fm::vbOK);  // on to the next record
  driver.key(fm::VK_F12);
  EXPECT_THAT(Records(), ::testing::Contains("Update"));
  // The first press left its calls in the list; they must go before the second press can be shown
  // to call nothing.
  calls.clear();
  driver.run([&] { form().get<fm::CommandButton>(u"CM_Execute").Enabled(false); });
  const int beeps = driver.beeps();
  driver.key(fm::VK_F12);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_THAT(Records(), ::testing::IsEmpty());
}

// ---- the opening rules of the menus -------------------------------------------------------------

struct MenuCase {
  const char* name;
  int mode, at;  // at: the item the cursor is in, -1 parked
  const char16_t* title;
  // Entry names joined by single blanks. An empty text means that every entry of the menu is
  // disabled.
  std::string enabled;  // the entries enabled, in menu order
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuRules : public Commands, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuRules, EnableTheEntriesTheModeAndTheCursorAllow) {
  const MenuCase& c = GetParam();
  StartIn(c.mode);
  // Parked cases make no click, because the cursor is already out of the items after StartIn.
  if (c.at >= 0) {
    driver.click(box(c.at));
    ASSERT_EQ(focus(), c.at);
  }
  fm::MenuItem& title = menu(c.title);
  // The entries are enabled or disabled as the menu opens, so their state must not be read before
  // this call.
  driver.open_menu(title);
  std::string enabled;
  // Separators are left out, and the names are collected in menu order, so a moved entry fails as
  // well as a wrongly enabled one.
  for (fm::MenuItem* entry : title.items())
    if (!entry->separator() && entry->Enabled())
      enabled += (enabled.empty() ? "" : " ") + u8(entry->Name());
  EXPECT_EQ(enabled, c.enabled);
}

// The list entry depends on the item: it is enabled on the branch code and not on an amount in the
// same mode. The delete entry appears in update mode alone, and the data menu is wholly disabled
// in append and select mode.
INSTANTIATE_TEST_SUITE_P(
    Dervalt, MenuRules,
    ::testing::Values(
        MenuCase{"OprtOnAListItemInUpdate", U, kButencB, u"MN_Oprt",
                 "MN_Slist MN_Execute MN_AppendC MN_SelectCm MN_Indicate MN_DeleteCm"},
        MenuCase{"OprtOnAnAmountInUpdate", U, kSyokunou, u"MN_Oprt",
                 "MN_Execute MN_AppendC MN_SelectCm MN_Indicate MN_DeleteCm"},
        MenuCase{"OprtOnTheBranchListInAppend", A, kButencB, u"MN_Oprt",
                 "MN_Slist MN_Execute MN_SelectCm"},
        MenuCase{"OprtOnTheStaffNumberInSelect", S, kSyokuban, u"MN_Oprt",
                 "MN_Execute MN_AppendC MN_Indicate MN_UpdateC"},
        MenuCase{"OprtParkedInDisplay", D, -1, u"MN_Oprt",
                 "MN_Execute MN_AppendC MN_SelectCm MN_UpdateC"},
        MenuCase{"DataInAppend", A, kOprname, u"MN_DataMn", ""},
        MenuCase{"DataInSelect", S, kSyokuban, u"MN_DataMn", ""},
        MenuCase{"DataInDisplay", D, -1, u"MN_DataMn", "MN_First MN_Prev MN_NextCm MN_Last"},
        MenuCase{"DataInUpdate", U, kButencB, u"MN_DataMn", "MN_First MN_Prev MN_NextCm MN_Last"},
        // The arrival selects the item's text.
        MenuCase{"EditOnAnUntouchedItemInUpdate", U, kButencB, u"MN_EditMn",
                 "MN_ClearItm MN_Cut MN_Copy"},
        MenuCase{"EditOnTheClearedOperatorInAppend", A, kOprname, u"MN_EditMn", ""},
        MenuCase{"EditParkedInDisplay", D, -1, u"MN_EditMn", ""}),
    NameOf<MenuCase>);

// The list entry follows the item the cursor is in when its key is pressed.
TEST_F(Commands, F3OpensTheListOnlyOnAnItemThatHasOne) {
  StartIn(U);
  driver.click(box(kButencB));
  // Leaves the list entry enabled from the branch code. The cursor then moves to an amount without
  // the menu opening again, so F3 would wrongly open the list if it trusted the old state.
  driver.open_menu(menu(u"MN_Oprt"));  // enabled here
  driver.click(box(kSyokunou));
  driver.key(fm::VK_F3);
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_THAT(calls, ::testing::Not(::testing::Contains("Slist")));
  driver.click(box(kButencB));
  // Has to be set up before F3 is pressed, since the list is modal and the key press does not
  // return until it is closed.
  driver.in_modal([](qx::testing::Driver& u) { u.key(fm::VK_ESCAPE); });
  driver.key(fm::VK_F3);
  EXPECT_THAT(calls, ::testing::Contains("Slist"));
}

// ---- the record hooks' answers ------------------------------------------------------------------

struct AnswerCase {
  const char* name;
  int mode;  // the mode the command starts in
  char cmd;  // 'X' F12, 'D' Ctrl+D
  ItemValue answer;
  // An answer can carry 1000 on top of its code. 1002 acts as code 2 with 1000 left in KeepCode,
  // which here keeps the screen on the record just written instead of moving on.
  int mode_after, keep;
  const char* shown;  // the name on the screen afterwards
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answers : public Commands, public ::testing::WithParamInterface<AnswerCase> {};

// The answer queued for the hook decides the mode and the record shown after an append, an update
// or a delete. The test runs the whole command around it, from typed input to the resulting
// screen.
TEST_P(Answers, LeaveTheModeAndScreenOfTheTable) {
  const AnswerCase& c = GetParam();
  StartIn(c.mode);
  // Ctrl+D leads to the delete hook whatever the mode, while F12 writes with the append or the
  // update hook depending on the mode it starts in.
  const char* hook = c.cmd == 'D' ? "Delete" : c.mode == A ? "Append" : "Update";
  answers[hook].push_back(c.answer);
  // Append needs a complete record before it can write. For the others one changed amount is
  // enough, so the update has something to write.
  if (c.mode == A) {
    TypeNewRecord();
  } else {
    driver.click(box(kSyokunou));
    TypeOver(u"280000");
  }
  // The questions on the way (delete? on to the next record? another mode?) are answered yes.
  for (int i = 0; i < 3; ++i) driver.answer_box(fm::vbOK);
  if (c.cmd == 'D') {
    driver.key('D', fm::CtrlMask);
  } else {
    driver.key(fm::VK_F12);
  }
  EXPECT_THAT(Records(), ::testing::Contains(hook));
  EXPECT_EQ(pp().OperationMode, c.mode_after);
  EXPECT_EQ(pp().KeepCode, c.keep);
  EXPECT_EQ(text(kSimei), c.shown);
  // The busy mark must be cleared on every path through the table, including a delete that answers
  // false.
  EXPECT_FALSE(pp().ExecBusy);
}

// Wraps the number as a 16-bit integer, the type StartIn also uses for its answer. A bool is a
// separate kind of answer, so true and 1 lead to different results in the table.
ItemValue Code(int n) { return ItemValue(std::int16_t(n)); }
INSTANTIATE_TEST_SUITE_P(
    Dervalt, Answers,
    ::testing::Values(
        AnswerCase{"Append1SelectsAgainFromTheFirst", A, 'X', Code(1), U, 0, "山田　太郎"},
        AnswerCase{"Append2Updates", A, 'X', Code(2), U, 0, "田中一郎"},
        AnswerCase{"Append3Displays", A, 'X', Code(3), D, 0, "田中一郎"},
        AnswerCase{"Append4Updates", A, 'X', Code(4), U, 0, "田中一郎"},
        AnswerCase{"AppendTrueClearsForTheNextRecord", A, 'X', ItemValue(true), A, 0, ""},
        AnswerCase{"Append1002UpdatesKeeping", A, 'X', Code(1002), U, 1000, "田中一郎"},
        AnswerCase{"Update1SelectsAgainFromTheFirst", U, 'X', Code(1), U, 0, "山田　太郎"},
        AnswerCase{"Update2MovesOn", U, 'X', Code(2), U, 0, "鈴木　花子"},
        AnswerCase{"Update3Displays", U, 'X', Code(3), D, 0, "山田　太郎"},
        AnswerCase{"Update4MovesOn", U, 'X', Code(4), U, 0, "鈴木　花子"},
        AnswerCase{"UpdateTrueAppends", U, 'X', ItemValue(true), A, 0, ""},
        AnswerCase{"Update1002StaysKeeping", U, 'X', Code(1002), U, 1000, "山田　太郎"},
        AnswerCase{"DeleteTrueAppends", U, 'D', ItemValue(true), A, 0, ""},
        AnswerCase{"DeleteFalseStays", U, 'D', ItemValue(false), U, 0, "山田　太郎"},
        AnswerCase{"Delete4MovesOn", U, 'D', Code(4), U, 0, "鈴木　花子"}),
    NameOf<AnswerCase>);

// ---- the relation of qualification, grade and post ---------------------------------------------

TEST_F(Commands, ARelationRefusingOnceMarksTheThreeAfterCodesUntilItPasses) {
  StartIn(U);
  // Two answers for two checks, used in order: 900 refuses the first entry and 0 lets the second
  // pass.
  answers["RelCheck"] = {Code(900), Code(0)};
  driver.click(box(kSikakucB));
  TypeOver(u"30");  // fills the code, which ends its entry
  EXPECT_THAT(Records(), ::testing::ElementsAre("RelCheck 30"));
  for (int pos : {kSikakucB, kSyokucB, kYakucB}) {
    // The relation concerns three codes at once, so all three go into the error state although
    // only the qualification was typed. Status 3 marks the error here, and 6 a value that has
    // passed.
    EXPECT_EQ(item(pos).Status, 3) << pos;
    EXPECT_EQ(item(pos).RelMarks, u"\x01") << pos;
  }
  EXPECT_EQ(focus(), kSikakucB) << "the cursor stays on the first item in error";

  // Correcting one code is enough: the check runs again, clears the marks from all three, and the
  // cursor can move on to the grade.
  TypeOver(u"20");
  for (int pos : {kSikakucB, kSyokucB, kYakucB}) {
    EXPECT_EQ(item(pos).Status, 6) << pos;
    EXPECT_EQ(item(pos).RelMarks, u"") << pos;
  }
  EXPECT_EQ(focus(), kSyokucB);
}

// ---- the branch list ----------------------------------------------------------------------------

TEST_F(Commands, ABranchPickedFromTheListIsEnteredAndCheckedOnce) {
  StartIn(U);
  driver.click(box(kButencB));
  // Runs while the list is open: it picks the entry at index 1, which is branch 205, and closes
  // the list with Enter. It must be queued before F3.
  driver.in_modal([this](qx::testing::Driver& u) {
    u.pick(BranchList().list(), 1);
    u.key(fm::VK_RETURN);
  });
  driver.key(fm::VK_F3);
  // The picked code goes through the same check as a typed one, and only once. A second check on
  // leaving the item would add another call here.
  EXPECT_THAT(calls, ::testing::ElementsAre("Slist", "Check 205"));
  EXPECT_EQ(text(kButencB), "205");
  EXPECT_EQ(text(kButennB), "名205");
  EXPECT_EQ(focus(), kSikakucB);
  // The result is used up by the entry; a value left behind could be taken for the outcome of a
  // later list.
  EXPECT_TRUE(pp().SlistResult.is_null());
}

TEST_F(Commands, ACancelledListLeavesTheBranchAndTheCaretInIt) {
  StartIn(U);
  driver.click(box(kButencB));
  driver.in_modal([](qx::testing::Driver& u) { u.key(fm::VK_ESCAPE); });
  driver.key(fm::VK_F3);
  // Cancelling enters nothing, so no check follows the list and the code stays 001.
  EXPECT_THAT(calls, ::testing::ElementsAre("Slist"));
  EXPECT_EQ(text(kButencB), "001");
  EXPECT_EQ(focus(), kButencB);
  // Typing replaces the old code instead of adding to it, which shows that the item has the cursor
  // back and is ready for input.
  driver.type(u"101");
  EXPECT_EQ(text(kButencB), "101") << "typing goes on in the item";
}

// ---- the appointment lines and the staff number -------------------------------------------------

TEST_F(Commands, TheTextLinesAskTheirSkipHookOnArrival) {
  StartIn(U);
  // Item 25 is the last amount, directly before the two text lines.
  driver.click(box(25));
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(focus(), kMongonA);
  // Only the first line is asked, because it accepts the cursor and the way ends there.
  EXPECT_THAT(calls, ::testing::ElementsAre("HD_MongonA_Skip"));
}

TEST_F(Commands, TextLinesThatSkipThemselvesLeadToTheWrite) {
  StartIn(U);
  // Both text lines now decline the cursor. No enterable item is left after the last amount, so
  // Enter there acts as it does on the last item and writes the record.
  skip_lines = true;
  driver.click(box(25));
  driver.answer_box(fm::vbOK);  // nothing typed: update all the same?
  driver.answer_box(fm::vbOK);  // on to the next record
  driver.key(fm::VK_RETURN);
  // The order matters: both lines are asked before the write, and the step to the next record
  // comes after it, followed by the check of that record's branch code.
  EXPECT_THAT(calls, ::testing::ElementsAre("HD_MongonA_Skip", "HD_MongonB_Skip", "Update", "Next",
                                            "Check 001"));
}

TEST_F(Commands, TheMultiLineStaffNumberEndsItsEntryOnceWhenFilled) {
  StartIn(A);
  Enter(u"田中");
  ASSERT_EQ(focus(), kSyokuban);
  // Six of the seven digits: the entry must stay open until the field is full.
  driver.type(u"765432");
  EXPECT_EQ(focus(), kSyokuban);
  EXPECT_EQ(item(kSyokuban).Status, 1) << "typed, not yet checked";
  // The seventh digit ends the entry without Enter. The cursor should be on the name, one item
  // further; ending the entry twice would carry it past that.
  driver.type(u"1");
  EXPECT_EQ(focus(), kSimei);
  EXPECT_EQ(text(kSyokuban), "7654321");
  EXPECT_EQ(item(kSyokuban).Status, 6);
}

TEST_F(Commands, AClickBeforeTheScreenIsReadyNeitherLocksNorNotes) {
  records = {MakeChange(u"0012345", u"山田　太郎")};
  // Load is used in place of Start, so the screen exists but is not yet ready when the click
  // arrives.
  Load();
  driver.click(box(kButencB));
  EXPECT_FALSE(box(kButencB).Locked());
  // -1 means that no clicked item was noted, so nothing is left over from the early click once the
  // screen becomes ready.
  EXPECT_EQ(pp().ClickedCtl, -1);
  EXPECT_FALSE(pp().Ready);
}

}  // namespace
}  // namespace qx::personnel::test
