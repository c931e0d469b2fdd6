// The function-key screen in the real program: F8 from the main screen over an analysed project,
// its lines, OK and Cancel, the event-name rule, the list, the standard values of FuncKey.TXT,
// the reset, and what the generation makes of the keys.
#include "generator/screens/func_def.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "generator/analysis/read/item_list.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/tool/tool.h"
#include "apps/common/tests/form_checks.h"
#include "generator/screens/func_def_db.h"
#include "generator/screens/func_def_form.h"
#include "generator/screens/messages.h"
#include "generator/screens/zornikas.h"
#include "platform/basic/variant.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/prompts.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "runtime/modes.h"
#include "runtime/runtime.h"
#include "screen/hooks.h"
#include "screen/screen.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;
using qx::testing::Driver;

// The path hangs on a directory macro set at build time, so the fixtures are found whatever folder
// the tests are started from.
const std::filesystem::path kFixtures =
    std::filesystem::path(QX_SCREENS_TESTS_DIR) / "../../analysis/tests/projects";

// Expected texts are written as narrow UTF-8 literals, so the forms' UTF-16 texts are converted
// before the comparison, which also keeps failure output readable.
std::string U8(std::u16string_view s) { return text::to_utf8(s); }

// The program over the one-form project "make" (its summary table completed with the form's other
// two controls and three keys: F1 Help, F3 MenuRepl, SF2 Execute), chosen in the start-up's file
// dialog and shown in update mode with the screen ready.
class FuncDefTest : public ::testing::Test {
 protected:
  // The order of these members matters: C++ destroys them in reverse, so the driver goes before
  // the session it refers to, and the temporary folder goes last.
  qx::testing::TempFolder folder{"zornikas-funcdef"};
  fm::Session s;
  Driver d{s};
  std::unique_ptr<Zornikas> program;

  // Runs the whole way to a ready main screen: write the project, start the program, answer the
  // file dialog, let the timers run. The closing ASSERTs keep a test's body from running over a
  // main screen that is not ready.
  void SetUp() override {
    std::vector<analysis::testing::ProjectFile> files =
        analysis::testing::ReadFixture(kFixtures / "make");
    // The lines must be added before WriteProject, which puts the files where the program will
    // read them. These key lines are what kTableNames later expects: F1, F3 and SF2 named, the
    // other 21 keys without event.
    for (auto& f : files)
      if (f.name == "FR_MINI.SMR")
        f.text +=
            "Obj = BD_Qty 3101 numb 3 - A R N 0 - - - -\n"
            "Obj = TL_Sum 3101 numb 5 - A R N 0 - - - -\n"
            "F1 = Help\nF3 = MenuRepl\nSF2 = Execute\n";
    analysis::testing::WriteProject(folder / "proj", files);
    program = std::make_unique<Zornikas>(s, folder.path());
    ASSERT_TRUE(program->Start());
    // Replaced by a function that does nothing, so no log is put on show in the middle of a test.
    tool().ShowLog = [](const std::filesystem::path&) {};
    // The answer is queued before Show runs, because the dialog comes up inside that call and
    // nothing could answer it from here by then.
    d.answer_file(text::from_utf8((folder / "proj" / "MINI.VBP").string()));
    d.run([&] { program->Show(); });
    d.tick(10);
    d.tick(10);
    ASSERT_TRUE(main().pp.Ready) << Boxes();
    ASSERT_EQ(main().pp.OperationMode, rt::kUpdate);
  }
  // The program is ended by hand while the session and the driver it runs on still exist. The
  // message module belongs to the runtime and not to this fixture, so it is cleared too, or it
  // would carry over into the next test.
  ~FuncDefTest() override {
    program.reset();
    runtime::QX_SetMessageModule({});
  }

  // Joins the prompts of the boxes shown so far, one to a line. It is streamed into assertions so
  // that a failure tells which message came up unexpectedly.
  std::string Boxes() const {
    std::string all;
    for (const auto& p : qx::testing::Prompts(d)) all += p + "\n";
    return all;
  }

  analysis::Tool& tool() { return program->tool; }
  sc::Screen& main() { return *program->screen; }
  // The form can be asked for even after its window has closed, and the tests rely on that for
  // loaded(). The screen behind it cannot: see funcdef().
  fm::Form& form() { return *s.form(kFuncDefForm); }
  // The default -1 is for controls that stand alone. The boxes of the rows are told apart by an
  // index from 0 to 11, which is the place in the window and not the line number.
  template <class T>
  T& get(std::u16string_view name, int index = -1) {
    return form().get<T>(name, index);
  }
  // Looks the screen up afresh at each call, since it exists only between F8 and the close. Use it
  // only inside an F8 script; outside one it throws, which fails the test with a clear text
  // instead of following a null pointer.
  sc::Screen& funcdef() {
    sc::Screen* f = sc::FindScreen(kFuncDefScreenName);
    if (!f) throw std::logic_error("the function-key screen is not loaded");
    return *f;
  }
  // Every line's event name as the screen holds it ("~" for none).
  std::vector<std::string> Names() {
    // Reads the values of all 24 lines from the screen, not from the twelve boxes, so lines
    // scrolled out of view count too. "~" keeps a line holding Null or Empty apart from one
    // holding "-", a difference several tests depend on.
    std::vector<std::string> out;
    for (int n = 0; n < kFuncKeyLines; ++n) {
      const ItemValue v = sc::Get_(funcdef(), kEventNmItem, n);
      out.push_back(v.is_null() || v.is_empty() ? "~" : U8(basic::CStr(v)));
    }
    return out;
  }
  // Line `line`'s event name typed over the text its box held (the rows scrolled to it first),
  // not yet confirmed.
  void Retype(int line, std::u16string_view name) {
    const int top = funcdef().pp.TopLine1;
    if (line < top || line > top + 11)
      d.scroll(get<fm::VScrollBar>(u"VS_Scrl"), line < 12 ? 0 : 12);
    // TopLine1 is read again here, as the scroll above may have changed it; using `top` would pick
    // a wrong box. Twelve backspaces cover the longest text a test types into a box,
    // "Abcdefghijkl".
    d.click(get<fm::TextBox>(kEventNmItem, line - funcdef().pp.TopLine1));
    for (int k = 0; k < 12; ++k) d.key(fm::VK_BACK);
    d.type(name);
  }
  // The same, confirmed with Enter.
  void Type(int line, std::u16string_view name) {
    // With an empty name nothing is typed after the backspaces, so Enter confirms an emptied box.
    Retype(line, name);
    d.key(fm::VK_RETURN);
  }
  // The line of the event-name box holding the cursor; -1 elsewhere.
  int CursorLine() {
    fm::Control* c = d.focus();
    if (!c || c->Name() != kEventNmItem) return -1;
    return c->Index() + funcdef().pp.TopLine1;
  }
  // Writes into the folder that was handed to the program as its own, not into the project's
  // folder below it. The bytes go in as given, so broken files can be made as well.
  void FuncKeyFile(const std::string& bytes) { folder.write("FuncKey.TXT", bytes); }
  // F8 on the main screen; `script` runs while the screen is open, after its start-up tick.
  void F8(std::function<void()> script) {
    // The script is registered before the key is pressed, because the key press does not return
    // until the modal screen has closed. Each script must therefore close the screen itself, by
    // Esc, the exit button or an accepted OK. It also means that locals captured by reference are
    // still alive while the script runs, and are filled once F8 returns.
    d.in_modal([this, script](Driver&) {
      d.tick(1);
      script();
    });
    d.key(fm::VK_F8);
  }
};

// A FuncKey.TXT record: use flag, three unread bytes, the name in 8 bytes, one unread byte, CR LF.
std::string Record(char flag, std::string name) {
  // resize pads a short name with blanks and cuts a long one to 8, so a record has 1 + 3 + 8 + 1 +
  // 2 = 15 bytes whatever the name. Record('1', "Help") is "1001Help", four blanks, one more blank
  // and CR LF.
  name.resize(8, ' ');
  return std::string(1, flag) + "001" + name + " \r\n";
}

// Indexed by line from 0: F1 to F12 are 0 to 11 and SF1 to SF12 are 12 to 23. So SF2 is at 12 + 2
// - 1 = 13, where "Execute" stands.
const std::vector<std::string> kTableNames = {
    "Help", "-",       "MenuRepl", "-", "-", "-", "-", "-", "-", "-", "-", "-",
    "-",    "Execute", "-",        "-", "-", "-", "-", "-", "-", "-", "-", "-"};

// ---- the form
// ------------------------------------------------------------------------------------

TEST(FuncDefForm, IsAFixedWindowWithoutControlBoxOverTheTwoStatements) {
  // The form is built on a session of its own, without the program, so only what its constructor
  // sets is looked at here.
  fm::Session session;
  FuncDefForm f(session);
  EXPECT_EQ(U8(f.form.Caption()), "ﾌｧﾝｸｼｮﾝｷｰの設定");
  EXPECT_FALSE(f.form.control_box);
  EXPECT_FALSE(f.form.sizable);
  // The Cancel property is what makes Esc press this button; the Esc cases of the other tests
  // depend on it.
  EXPECT_TRUE(f.CM_Exit->Cancel());
  EXPECT_EQ(U8(f.CM_OkBtn->Caption()), "ＯＫ(F12)");
  EXPECT_EQ(f.EventNam->BackColor(), 0xE0FFFFu);
  EXPECT_EQ(FuncDefStatements(),
            (std::vector<std::u16string>{u"BD_FUNCNUM 0001 code 4 - A L N A - - 1 -",
                                         u"BD_EVENTNM 0003 code 8 - M L N A - - 1 -"}));
}

// ---- opening and closing ---------------------------------------------------------------------

TEST_F(FuncDefTest, F8ShowsTheKeysAndTheTablesNamesModallyInUpdateMode) {
  // The checks inside the script would pass unnoticed if the screen never opened, so the flag
  // records that the script ran and is tested after F8 has returned.
  bool open = false;
  F8([&] {
    open = true;
    sc::Screen& f = funcdef();
    EXPECT_TRUE(form().modal());
    EXPECT_TRUE(program->notes.FuncKeyDialog);
    EXPECT_TRUE(f.pp.Ready);
    EXPECT_EQ(f.pp.OperationMode, rt::kUpdate);
    EXPECT_EQ(s.MousePointer(), fm::vbDefault);
    // All 24 lines are in use from the start, and with the top at 0 the last line in view is 0 +
    // 11 = 11.
    EXPECT_EQ(f.pp.UsedLines1, 24);
    EXPECT_EQ(f.pp.LastShown1, 11);
    std::vector<std::string> keys;
    for (int n = 0; n < kFuncKeyLines; ++n)
      keys.push_back(U8(basic::CStr(sc::Get_(f, kFuncNumItem, n))));
    EXPECT_EQ(keys, (std::vector<std::string>{"F1",  "F2",  "F3",  "F4",   "F5",   "F6",
                                              "F7",  "F8",  "F9",  "F10",  "F11",  "F12",
                                              "SF1", "SF2", "SF3", "SF4",  "SF5",  "SF6",
                                              "SF7", "SF8", "SF9", "SF10", "SF11", "SF12"}));
    EXPECT_EQ(Names(), kTableNames);
    // With nothing scrolled yet, box index and line number are the same. Only the start of the
    // text is compared, so blanks after it do not matter.
    EXPECT_EQ(get<fm::TextBox>(kFuncNumItem, 11).Text().substr(0, 3), u"F12");
    EXPECT_EQ(get<fm::TextBox>(kEventNmItem, 2).Text().substr(0, 8), u"MenuRepl");
    EXPECT_EQ(CursorLine(), 0);
    d.click(get<fm::CommandButton>(u"CM_Exit"));
  });
  EXPECT_TRUE(open);
  // Closing has to undo what opening did: the form is unloaded, the dialog note is taken back, and
  // the screen's name is no longer found, so that a later F8 starts anew.
  EXPECT_FALSE(form().loaded());
  EXPECT_FALSE(program->notes.FuncKeyDialog);
  EXPECT_EQ(s.MousePointer(), fm::vbDefault);
  EXPECT_EQ(sc::FindScreen(kFuncDefScreenName), nullptr);
}

// The window as the developer meets it, its rows loaded: every control wholly inside; the
// cursor rest, the message and the mode boxes lie out of sight by design.
TEST_F(FuncDefTest, EveryControlTheDeveloperSeesLiesInsideTheWindow) {
  bool open = false;
  F8([&] {
    open = true;
    qx::apps::test::ExpectEveryControlInsideTheWindow(
        form(), {u"TX_CursorRest", u"TX_Message", u"TX_Mode"});
    d.click(get<fm::CommandButton>(u"CM_Exit"));
  });
  EXPECT_TRUE(open);
}

// The screen opens over the main window wherever that stands, not at a place of the desktop.
TEST_F(FuncDefTest, F8OpensTheScreenOverTheMainWindow) {
  // Two places are tried, since a screen put at a fixed spot could by chance be centred over one
  // of them but not over both.
  for (const auto& [left, top] : {std::pair{0, 0}, std::pair{6000, 4500}}) {
    SCOPED_TRACE(left);
    d.run([&] { program->main.form.Move(left, top); });
    const fm::Form& main = program->main.form;
    // The centre has to be read while the screen is open. The start value -1 is no centre the main
    // window can have here, so a script that never ran fails the comparisons below.
    int centre_x = -1, centre_y = -1;
    F8([&] {
      centre_x = form().Left() + form().Width() / 2;
      centre_y = form().Top() + form().Height() / 2;
      d.click(get<fm::CommandButton>(u"CM_Exit"));
    });
    EXPECT_EQ(centre_x, main.Left() + main.Width() / 2);
    EXPECT_EQ(centre_y, main.Top() + main.Height() / 2);
  }
}

// Until its start-up tick has made it ready, the screen's buttons, menu and list do nothing.
TEST_F(FuncDefTest, CommandsBeforeTheScreenIsReadyAreIgnored) {
  FuncKeyFile(Record('1', "Cancel"));
  // The helper F8 is not used, because it gives the start-up tick before its script and the screen
  // would be ready already.
  d.in_modal([this](Driver&) {
    ASSERT_FALSE(funcdef().pp.Ready);
    d.click(get<fm::CommandButton>(u"CM_OkBtn"));
    d.click(get<fm::CommandButton>(u"CM_Exit"));
    d.menu(get<fm::MenuItem>(u"MN_SetVal"));
    d.pick(get<fm::ListBox>(u"EventNam"), 1);
    EXPECT_TRUE(form().Visible());
    // The lines are compared only after the tick, which also shows that the early commands were
    // dropped and not kept to be carried out once the screen was ready. Esc then closes it as
    // usual.
    d.tick(1);
    EXPECT_EQ(Names(), kTableNames);
    d.key(fm::VK_ESCAPE);
  });
  d.key(fm::VK_F8);
  EXPECT_FALSE(form().loaded());
  EXPECT_TRUE(d.boxes().empty()) << Boxes();
  EXPECT_TRUE(program->notes.FuncKeyNote.empty());
}

// A value typed on the main screen and not yet confirmed is checked before the screen opens.
TEST_F(FuncDefTest, F8ChecksTheMainScreensTypedItemFirst) {
  // The box is emptied and given 0, without Enter, so the item is left typed but unchecked, which
  // Status 1 stands for. F8 must then trigger the check, and 0 is refused because the message asks
  // for at least 1.
  d.click(*program->main.HD_BodyC);
  for (int k = 0; k < 4; ++k) d.key(fm::VK_BACK);
  d.type(u"0");
  ASSERT_EQ(sc::ItemOf(main(), u"HD_BodyC").Status, 1);
  F8([&] { d.key(fm::VK_ESCAPE); });
  EXPECT_NE(sc::ItemOf(main(), u"HD_BodyC").Status, 1);
  EXPECT_EQ(U8(text::Trim(program->main.TX_Message->Caption())),
            "ボディ部の明細行数は、1 以上にしてください。");
}

struct CancelCase {
  const char* name;
  std::function<void(Driver&, fm::Form&)> cancel;
};
// GoogleTest finds this function by the argument's type and prints the case by its name. Without
// it the raw bytes of the struct would be printed.
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

// FuncDefTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class FuncDefCancel : public FuncDefTest, public ::testing::WithParamInterface<CancelCase> {};

// The screen's end asks nothing, even over edited lines.
TEST_P(FuncDefCancel, LeavesTheTableTheNoteAndTheChangedFlagAsTheyWere) {
  // `auto` makes a copy here. A reference would be compared with itself below and could never
  // differ.
  const auto table = tool().FuncKeyTable;
  F8([&] {
    Type(1, u"Execute");
    Type(3, u"Cancel");
    // Makes sure the edits did reach the lines; otherwise an unchanged table after the cancel
    // would prove nothing.
    ASSERT_EQ(Names()[1], "Execute");
    GetParam().cancel(d, form());
  });
  EXPECT_FALSE(form().loaded());
  EXPECT_EQ(tool().FuncKeyTable, table);
  EXPECT_TRUE(program->notes.FuncKeyNote.empty());
  EXPECT_FALSE(tool().ProjectChanged);
  EXPECT_TRUE(d.boxes().empty()) << Boxes();
}

// The two ways out share one test body, so both are held to the same result: nothing stored,
// nothing noted, no question asked.
INSTANTIATE_TEST_SUITE_P(
    ByButtonOrEsc, FuncDefCancel,
    ::testing::Values(CancelCase{"CancelButton",
                                 [](Driver& d, fm::Form& f) {
                                   d.click(f.get<fm::CommandButton>(u"CM_Exit"));
                                 }},
                      CancelCase{"Esc", [](Driver& d, fm::Form&) { d.key(fm::VK_ESCAPE); }}),
    qx::testing::ByName());

TEST_F(FuncDefTest, OkStoresEightCharacterRowsSetsTheNoteAndTheFlagAndTheNextF8ShowsThem) {
  F8([&] {
    Type(1, u"Execute");
    Type(12, u"Cancel");
    EXPECT_EQ(Names()[12], "Cancel");
    d.click(get<fm::CommandButton>(u"CM_OkBtn"));
  });
  EXPECT_FALSE(form().loaded());
  // Every entry is padded with blanks to 8 characters: "Execute" gets one, "-" gets seven,
  // "MenuRepl" none. "Execute" is expected twice, at 1 and 13, as the same event may be on several
  // keys.
  std::vector<text::ustring> expected(24, u"-       ");
  expected[0] = u"Help    ";
  expected[1] = u"Execute ";
  expected[2] = u"MenuRepl";
  expected[12] = u"Cancel  ";
  expected[13] = u"Execute ";
  EXPECT_EQ(std::vector<text::ustring>(tool().FuncKeyTable.begin(), tool().FuncKeyTable.end()),
            expected);
  EXPECT_EQ(program->notes.FuncKeyNote, kFuncKeyNote);
  EXPECT_TRUE(tool().ProjectChanged);
  // The key lookup compares the table's entries as they stand.
  EXPECT_EQ(analysis::FuncKeyIndex(tool(), u"MenuRepl"), 3);
  EXPECT_EQ(analysis::FuncKeyIndex(tool(), u"cancel  "), 13);

  std::vector<std::string> shown;
  // The counts are taken after the first screen has come and gone. If the second load took new
  // slots instead of the old ones, they would grow with every F8.
  const int screens = rt::QX_ScreenCount, controls = rt::QX_CtlCount;
  F8([&] {
    shown = Names();
    d.key(fm::VK_ESCAPE);
  });
  // The second load finds its slot and controls where the first left them.
  EXPECT_EQ(rt::QX_ScreenCount, screens);
  EXPECT_EQ(rt::QX_CtlCount, controls);
  EXPECT_EQ(shown[1], "Execute");
  EXPECT_EQ(shown[12], "Cancel");
  EXPECT_TRUE(d.boxes().empty()) << Boxes();

  // The main screen's end question names the function keys as not yet in effect.
  d.answer_box(fm::vbCancel);
  // The cancel answer is queued above so that the program stays open, which the last check
  // confirms. The prompt depends on the note that OK has set.
  d.key(fm::VK_F10);
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(U8(d.boxes()[0].box.prompt),
            "終了します。こうすると、ﾌｧﾝｸｼｮﾝｷｰの設定が有効になりません。");
  EXPECT_FALSE(d.ended());
}

// The note and the flag follow from OK itself, not from a comparison of old and new names. The
// table is still rewritten in padded form, so an idle key reads as "-" with seven blanks.
TEST_F(FuncDefTest, F12IsOkAndOkWithoutChangesStillSetsTheNoteAndTheFlag) {
  F8([&] { d.key(fm::VK_F12); });
  EXPECT_FALSE(form().loaded());
  EXPECT_EQ(tool().FuncKeyTable[2], u"MenuRepl");
  EXPECT_EQ(tool().FuncKeyTable[3], u"-       ");
  EXPECT_EQ(program->notes.FuncKeyNote, kFuncKeyNote);
  EXPECT_TRUE(tool().ProjectChanged);
}

// A cleared name is no blank line: no line is ever removed, so no key takes another's name.
TEST_F(FuncDefTest, ClearingANameKeepsEveryKeyOnItsLine) {
  std::vector<std::string> names;
  F8([&] {
    Type(2, u"");
    Type(23, u"Cancel");
    d.click(get<fm::TextBox>(kEventNmItem, 5));
    d.menu(get<fm::MenuItem>(u"MN_ClearItm"));
    // Typing on another line makes the cursor leave the cleared one before the names are read.
    Type(22, u"Exit");
    names = Names();
    EXPECT_EQ(funcdef().pp.UsedLines1, 24);
    d.key(fm::VK_ESCAPE);
  });
  std::vector<std::string> expected = kTableNames;
  expected[2] = "-";
  expected[22] = "Exit";
  expected[23] = "Cancel";
  EXPECT_EQ(names, expected);
}

// The function-key screen's lines are its keys: the last key's line is within the floor, so
// emptying it by any of the clerk's ways keeps all 24 lines in use, and key 24 still takes a name.
TEST_F(FuncDefTest, ClearingTheLastKeysLineKeepsEveryLineInUse) {
  const struct {
    const char* name;
    std::function<void()> clear;
  } ways[] = {
      {"TypedEmpty", [&] { Type(23, u""); }},
      {"ItemClearMenu",
       [&] {
         Retype(23, u"Cancel");
         d.key(fm::VK_RETURN);
         d.click(get<fm::TextBox>(kEventNmItem, 23 - funcdef().pp.TopLine1));
         d.menu(get<fm::MenuItem>(u"MN_ClearItm"));
       }},
      {"DeleteKey",
       [&] {
         Type(23, u"Cancel");
         d.click(get<fm::TextBox>(kEventNmItem, 23 - funcdef().pp.TopLine1));
         d.key(fm::VK_DELETE);
       }},
  };
  // Each way gets a fresh screen and leaves by Esc, so the table stays as it was and no way sees
  // the edits of the one before.
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    std::vector<std::string> names;
    int used = 0;
    F8([&] {
      way.clear();
      // Has to be read before "Exit" is typed: a line count that had dropped to 23 could be raised
      // again by the new name and go unseen.
      used = funcdef().pp.UsedLines1;
      Type(23, u"Exit");
      names = Names();
      d.key(fm::VK_ESCAPE);
    });
    EXPECT_EQ(used, 24);
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names[23], "Exit");
  }
}

// ---- the event-name rule -----------------------------------------------------------------------

struct NameCase {
  const char* name;
  const char16_t* value;  // nullptr: Null
  // 0 accepts the name and 1 refuses it.
  int answer;
  const char16_t* after;  // the value the check leaves
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// Calls the check hook directly, so the rule is tested apart from keys, cursor and message boxes.
class FuncDefNameRule : public FuncDefTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FuncDefNameRule, AcceptsOrRefusesThroughTheScreensCheckHook) {
  const NameCase& c = GetParam();
  F8([&] {
    sc::Screen& f = funcdef();
    // Held in a variable because the check may replace the value it is given: Null goes in and "-"
    // is there afterwards. A refused value must come back as it was.
    ItemValue value = c.value ? ItemValue(std::u16string(c.value)) : ItemValue::null();
    const auto answer =
        sc::CallItem(f, sc::NameIndex(f, kEventNmItem), sc::ItemEvent::Check, value, 0);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(basic::CLng(*answer), c.answer);
    EXPECT_EQ(U8(basic::CStr(value)), U8(c.after));
    d.key(fm::VK_ESCAPE);
  });
}

// Together the cases mark out the rule: "ab" is too short while "abc" is enough, a name has to
// begin with a letter, "-" is allowed only alone, and digits may follow the first letter. "Xyz9"
// shows that a name need not be one of those offered in the list.
INSTANTIATE_TEST_SUITE_P(Names, FuncDefNameRule,
                         ::testing::Values(NameCase{"NullBecomesDash", nullptr, 0, u"-"},
                                           NameCase{"EmptyBecomesDash", u"", 0, u"-"},
                                           NameCase{"DashAlone", u"-", 0, u"-"},
                                           NameCase{"TwoCharacters", u"ab", 1, u"ab"},
                                           NameCase{"LeadingDigit", u"1st", 1, u"1st"},
                                           NameCase{"ContainsDash", u"A-B", 1, u"A-B"},
                                           NameCase{"LeadingUnderscore", u"_ab", 1, u"_ab"},
                                           NameCase{"ThreeLetters", u"abc", 0, u"abc"},
                                           NameCase{"ListName", u"Execute", 0, u"Execute"},
                                           NameCase{"NameInNoList", u"Xyz9", 0, u"Xyz9"}),
                         qx::testing::ByName());

TEST_F(FuncDefTest, ARefusedNameShowsItsBoxWithTheScreensTitleAndKeepsTheCursor) {
  F8([&] {
    // A box holds up the program until it is answered, so the answer is queued before the key that
    // brings the box up.
    d.answer_box(fm::vbOK);
    Type(4, u"A-B");
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_EQ(U8(d.boxes()[0].box.prompt), "イベント名に誤りがあります。");
    // 48 is vbExclamation: the warning icon with a single OK button.
    EXPECT_EQ(d.boxes()[0].box.style, 48);
    EXPECT_EQ(U8(d.boxes()[0].box.title), "ﾌｧﾝｸｼｮﾝｷｰの設定");
    EXPECT_EQ(CursorLine(), 4);
    // Confirming an empty name makes it "-".
    Type(4, u"");
    EXPECT_EQ(Names()[4], "-");
    EXPECT_EQ(CursorLine(), 5);
    d.key(fm::VK_ESCAPE);
  });
}

TEST_F(FuncDefTest, ACheckCodeWithoutTextNamesItselfInTheSystemErrorBox) {
  F8([&] {
    d.answer_box(fm::vbOK);
    std::optional<ItemValue> answer;
    d.run([&] {
      // Sends an error code straight to the screen's message hook. It goes through d.run because
      // the hook shows a box before it returns its answer.
      answer = sc::CallForm(funcdef(), sc::FormEvent::ErrorMsg, -1, ItemValue(std::int16_t{7}));
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(sc::HookTrue(*answer));
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_EQ(U8(d.boxes()[0].box.prompt), "システムエラー。登録されていないメッセージ 7");
    EXPECT_EQ(d.boxes()[0].box.style, 48);
    EXPECT_EQ(U8(d.boxes()[0].box.title), "ﾌｧﾝｸｼｮﾝｷｰの設定");
    d.key(fm::VK_ESCAPE);
  });
}

// ---- OK refused ---------------------------------------------------------------------------------

TEST_F(FuncDefTest, OkWithARefusedNameStaysOpenWithTheCursorOnItAndStoresNothing) {
  const auto table = tool().FuncKeyTable;
  // The second name breaks the rule by starting with a digit. Taking names from the file does not
  // check them, so this is a way to have a bad name on a line without a box having been shown.
  FuncKeyFile(Record('1', "Help") + Record('1', "1st") + Record('1', "Execute"));
  F8([&] {
    d.menu(get<fm::MenuItem>(u"MN_SetVal"));
    ASSERT_EQ(Names()[1], "1st");
    // Pressing OK brings up two boxes here, the first being the one for the event name, so two
    // answers are queued.
    d.answer_box(fm::vbOK);
    d.answer_box(fm::vbOK);
    d.click(get<fm::CommandButton>(u"CM_OkBtn"));
    EXPECT_TRUE(form().Visible());
    ASSERT_EQ(d.boxes().size(), 2u);
    EXPECT_EQ(U8(d.boxes()[0].box.prompt), "イベント名に誤りがあります。");
    EXPECT_EQ(CursorLine(), 1);
    d.key(fm::VK_ESCAPE);
  });
  EXPECT_EQ(tool().FuncKeyTable, table);
  EXPECT_TRUE(program->notes.FuncKeyNote.empty());
}

TEST_F(FuncDefTest, OkWithATypedNameInErrorStaysOpenWithTheCursorOnIt) {
  const auto table = tool().FuncKeyTable;
  F8([&] {
    d.answer_box(fm::vbOK);
    // The first box comes from this line and is answered by the queued OK; the name stays in
    // error.
    Type(9, u"ab");
    Type(20, u"Execute");
    ASSERT_EQ(d.boxes().size(), 1u);
    d.answer_box(fm::vbOK);
    d.click(get<fm::CommandButton>(u"CM_OkBtn"));
    EXPECT_TRUE(form().Visible());
    ASSERT_EQ(d.boxes().size(), 2u);
    EXPECT_EQ(d.boxes()[1].box.style, 48);
    // rfind with position 0 can match only at the start, so this tests how the prompt begins and
    // leaves open what follows.
    EXPECT_EQ(U8(d.boxes()[1].box.prompt).rfind("インプットの必要な項目が残っています。", 0), 0u);
    EXPECT_EQ(CursorLine(), 9);
    d.key(fm::VK_ESCAPE);
  });
  EXPECT_EQ(tool().FuncKeyTable, table);
}

// A record with a blank name loads an empty name: OK takes it as no event.
TEST_F(FuncDefTest, OkTakesABlankNameLoadedByTheStandardValuesAsNoEvent) {
  FuncKeyFile(Record('1', "") + Record('1', "Execute"));
  F8([&] {
    d.menu(get<fm::MenuItem>(u"MN_SetVal"));
    // "~" tells that the line holds no name at all at this point; the "-" appears only when OK has
    // checked it.
    ASSERT_EQ(Names()[0], "~");
    d.click(get<fm::CommandButton>(u"CM_OkBtn"));
  });
  EXPECT_FALSE(form().loaded()) << Boxes();
  EXPECT_EQ(tool().FuncKeyTable[0], u"-       ");
  EXPECT_EQ(tool().FuncKeyTable[1], u"Execute ");
}

// ---- the event-name list -----------------------------------------------------------------------

struct EditionCase {
  const char* name;
  const char16_t* edition;
  int count;
  // Compared from the front for as many names as a case gives: Dwf has seven and Hhh ten, to reach
  // the first names that set these lists apart from Ukz.
  std::vector<const char16_t*> first_six;
};
void PrintTo(const EditionCase& c, std::ostream* os) { *os << c.name; }

class FuncDefList : public FuncDefTest, public ::testing::WithParamInterface<EditionCase> {};

TEST_P(FuncDefList, HoldsTheEditionsNamesInTheTablesOrder) {
  const EditionCase& c = GetParam();
  // Set before F8, since the list is already filled when the script reads it.
  tool().Edition = c.edition;
  std::vector<std::string> names;
  F8([&] {
    const fm::ListBox& list = get<fm::ListBox>(u"EventNam");
    for (int i = 0; i < list.ListCount(); ++i) names.push_back(U8(list.List(i)));
    EXPECT_EQ(list.Height(), 3660);
    d.key(fm::VK_ESCAPE);
  });
  // Has to stop the test on a wrong count, because the lines below index into the names and call
  // back().
  ASSERT_EQ(static_cast<int>(names.size()), c.count);
  for (size_t i = 0; i < c.first_six.size(); ++i) EXPECT_EQ(names[i], U8(c.first_six[i]));
  EXPECT_EQ(names.back(), "UpdateC");
  // The order ignores case, which matters for "DeleteDe" and "DeleteDR": compared by character
  // code R comes before e, but in upper case E comes before R.
  EXPECT_TRUE(
      std::is_sorted(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return text::UCase(text::from_utf8(a)) < text::UCase(text::from_utf8(b));
      }));
}

INSTANTIATE_TEST_SUITE_P(
    Editions, FuncDefList,
    ::testing::Values(EditionCase{"Ukz",
                                  u"ukz",
                                  30,
                                  {u"AppendC", u"Cancel", u"ClearDe", u"ClearItm", u"Copy",
                                   u"CopyDe"}},
                      EditionCase{"Dwf",
                                  u"dwf",
                                  34,
                                  {u"AppendC", u"Cancel", u"ClearDe", u"ClearItm", u"Copy",
                                   u"CopyDe", u"CopyItem"}},
                      EditionCase{"Hhh",
                                  u"hhh",
                                  33,
                                  {u"AppendC", u"Cancel", u"ClearDe", u"ClearItm", u"Copy",
                                   u"CopyDe", u"Cut", u"DeleteCm", u"DeleteDe", u"DeleteDR"}}),
    qx::testing::ByName());

TEST_F(FuncDefTest, AListPickReplacesATwelveCharacterNameWholeChecksItAndMovesOn) {
  F8([&] {
    // Left unconfirmed on purpose: the pick must replace all twelve characters, with no rest of
    // the longer text behind "Execute".
    Retype(6, u"Abcdefghijkl");
    const fm::ListBox& list = get<fm::ListBox>(u"EventNam");
    int execute = -1;
    // The entry is looked up by its text, so the test does not depend on the place it has in the
    // list of the current edition.
    for (int i = 0; i < list.ListCount(); ++i)
      if (list.List(i) == u"Execute") execute = i;
    d.pick(get<fm::ListBox>(u"EventNam"), execute);
    EXPECT_EQ(Names()[6], "Execute");
    // The pick counts as a confirmed entry, so the cursor goes on to the next line just as after
    // Enter.
    EXPECT_EQ(CursorLine(), 7);
    EXPECT_TRUE(d.boxes().empty()) << Boxes();
    d.key(fm::VK_ESCAPE);
  });
}

// ---- standard values ---------------------------------------------------------------------------

struct SetValCase {
  const char* name;
  std::function<void(qx::testing::TempFolder&)> file;  // the program folder's FuncKey.TXT
  std::vector<std::string> names;                      // the lines afterwards
  std::string box;                                     // "" none
};
void PrintTo(const SetValCase& c, std::ostream* os) { *os << c.name; }

// Puts the given names over the first lines and leaves the others at the table's names:
// Lines({"Name1"}) still has "MenuRepl" at 2 and "Execute" at 13. More than 24 names would write
// past the end.
std::vector<std::string> Lines(std::vector<std::string> first) {
  std::vector<std::string> all = kTableNames;
  for (size_t i = 0; i < first.size(); ++i) all[i] = first[i];
  return all;
}

// The names carry the record's number from 1, so a result shows which record landed on which line.
// The size is count times 15 bytes.
std::string Records(int count, char flag = '1') {
  std::string bytes;
  for (int k = 1; k <= count; ++k) bytes += Record(flag, "Name" + std::to_string(k));
  return bytes;
}

std::vector<std::string> Numbered(std::vector<int> ks) {
  std::vector<std::string> out;
  for (int k : ks) out.push_back("Name" + std::to_string(k));
  return out;
}

class FuncDefStandardValues : public FuncDefTest,
                              public ::testing::WithParamInterface<SetValCase> {};

TEST_P(FuncDefStandardValues, FillTheLinesFromTheRecordsInUse) {
  const SetValCase& c = GetParam();
  c.file(folder);
  std::vector<std::string> names;
  F8([&] {
    // An answer is queued only where a box is expected; the box count below is then checked for
    // both kinds of case.
    if (!c.box.empty()) d.answer_box(fm::vbOK);
    d.menu(get<fm::MenuItem>(u"MN_SetVal"));
    names = Names();
    d.key(fm::VK_ESCAPE);
  });
  EXPECT_EQ(names, c.names);
  if (c.box.empty()) {
    EXPECT_TRUE(d.boxes().empty()) << Boxes();
  } else {
    ASSERT_EQ(d.boxes().size(), 1u);
    const std::string prompt = U8(d.boxes()[0].box.prompt);
    EXPECT_EQ(prompt, "ファイル " + (folder / "FuncKey.TXT").string() + " " + c.box) << prompt;
    EXPECT_EQ(d.boxes()[0].box.style, 48);
    EXPECT_EQ(U8(d.boxes()[0].box.title), "ﾌｧﾝｸｼｮﾝｷｰの設定");
  }
}

// The sizes are worked out from the 15-byte record. One record and five more bytes make 20: the
// record is used and the rest ignored. With 14 bytes there is not even one whole record, and the
// file is reported as one that cannot be opened. Of 25 records the last is left out, as there are
// only 24 lines.
INSTANTIATE_TEST_SUITE_P(
    Files, FuncDefStandardValues,
    ::testing::Values(
        SetValCase{"SkipsRecordsNotInUse",
                   [](qx::testing::TempFolder& f) {
                     std::string bytes;
                     for (int k = 1; k <= 10; ++k)
                       bytes += Record(k == 1 || k == 3 ? '0' : '1', "Name" + std::to_string(k));
                     f.write("FuncKey.TXT", bytes);
                   },
                   Lines(Numbered({2, 4, 5, 6, 7, 8, 9, 10})), ""},
        SetValCase{"ReadsNoMoreThanTwentyFour",
                   [](qx::testing::TempFolder& f) { f.write("FuncKey.TXT", Records(25)); },
                   Numbered({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                             13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}),
                   ""},
        SetValCase{"TwentyBytesAreOneRecord",
                   [](qx::testing::TempFolder& f) { f.write("FuncKey.TXT", Records(1) + "12345"); },
                   Lines({"Name1"}), ""},
        SetValCase{
            "FourteenBytesCannotBeOpened",
            [](qx::testing::TempFolder& f) { f.write("FuncKey.TXT", Records(1).substr(0, 14)); },
            kTableNames, "がオープンできません。"},
        SetValCase{"NoFileCannotBeOpened", [](qx::testing::TempFolder&) {}, kTableNames,
                   "がオープンできません。"},
        // Refused at once, as the tool's other files are: nothing waits for a writer.
        SetValCase{"AFifoCannotBeOpened",
                   [](qx::testing::TempFolder& f) {
                     // Opening a FIFO for reading normally waits for a writer, and none ever comes
                     // here, so an ordinary open would hang the test instead of failing it.
                     ASSERT_EQ(::mkfifo((f / "FuncKey.TXT").c_str(), 0600), 0);
                   },
                   kTableNames, "がオープンできません。"},
        SetValCase{"AFolderCannotBeOpened",
                   [](qx::testing::TempFolder& f) {
                     // Linux lets a folder be opened for reading, so a successful open alone does
                     // not show that the path is a file.
                     std::filesystem::create_directory(f / "FuncKey.TXT");
                   },
                   kTableNames, "がオープンできません。"}),
    qx::testing::ByName());

TEST_F(FuncDefTest, AMissingFileIsNotCreated) {
  F8([&] {
    d.answer_box(fm::vbOK);
    d.menu(get<fm::MenuItem>(u"MN_SetVal"));
    d.key(fm::VK_ESCAPE);
  });
  // An open that creates what it does not find would leave an empty file behind, and this would
  // catch it.
  EXPECT_FALSE(folder.exists("FuncKey.TXT"));
}

// The descriptors of the process that name the file.
int OpenHandlesOn(const std::filesystem::path& file) {
  // Each entry in /proc/self/fd is a symbolic link to what the descriptor has open. A descriptor
  // may be gone by the time its link is read; the error_code overload then gives an empty path,
  // which does not match, instead of throwing.
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (std::filesystem::read_symlink(e.path(), ec) == file) ++n;
  }
  return n;
}

TEST_F(FuncDefTest, AReadErrorKeepsTheLinesFilledBeforeItAndClosesTheFile) {
  FuncKeyFile(Records(5));
  int reads = 0;
  FuncKeyRecordReader real = FuncKeyReader();
  // Stands in for the record reader and fails only the third read. Since records 1 and 2 end up on
  // the lines and no more, the test also shows that every record is read by a call of its own.
  FuncKeyReader() = [&](int fd, char* buffer, size_t bytes, off_t at) -> ssize_t {
    if (++reads == 3) {
      errno = EIO;
      return -1;
    }
    return real(fd, buffer, bytes, at);
  };
  std::vector<std::string> names;
  int handles = -1;
  F8([&] {
    d.answer_box(fm::vbOK);
    d.menu(get<fm::MenuItem>(u"MN_SetVal"));
    names = Names();
    // Counted while the screen is still open, so the file must have been closed by the command
    // itself and not by the end of the screen.
    handles = OpenHandlesOn(folder / "FuncKey.TXT");
    d.key(fm::VK_ESCAPE);
  });
  // The replacement refers to locals of this test, so the real reader has to be back before the
  // test returns. No ASSERT stands in the test's own body above this line, so it is always
  // reached.
  FuncKeyReader() = real;
  EXPECT_EQ(names, Lines({"Name1", "Name2"}));
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(U8(d.boxes()[0].box.prompt),
            "ファイル " + (folder / "FuncKey.TXT").string() + " が読めません。");
  EXPECT_EQ(handles, 0);
}

// ---- reset
// ----------------------------------------------------------------------------------------

TEST_F(FuncDefTest, ResetIsOfferedOnlyAfterAChangeThenAsksAndRefillsTheLines) {
  FuncKeyFile(Records(2));
  F8([&] {
    fm::MenuItem& title = get<fm::MenuItem>(u"MN_DeFTitle");
    fm::MenuItem& reset = get<fm::MenuItem>(u"MN_Cancel");
    // The menu is opened before each look at the reset entry, so that its state is read as it is
    // when the user sees it.
    d.open_menu(title);
    EXPECT_FALSE(reset.Enabled());
    d.menu(get<fm::MenuItem>(u"MN_SetVal"));
    ASSERT_EQ(Names()[0], "Name1");
    d.open_menu(title);
    EXPECT_TRUE(reset.Enabled());
    d.answer_box(fm::vbOK);
    d.choose_menu(reset);
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_EQ(U8(d.boxes()[0].box.prompt),
              "リセットすると、インプットしたデータが捨てられて、すべて元に戻ります。");
    EXPECT_EQ(Names(), kTableNames);
    d.open_menu(title);
    EXPECT_FALSE(reset.Enabled());
    d.key(fm::VK_ESCAPE);
  });
}

// ---- what the generation makes of the keys ---------------------------------------------------

// After OK every key holds its row's 8-character text, and the generation writes each as it
// stands: a key without event as "-" padded.
TEST_F(FuncDefTest, TheGenerationWritesEveryKeyAsItsEightCharacterRow) {
  F8([&] {
    Type(1, u"Execute");
    Type(2, u"");
    Type(23, u"Cancel");
    d.click(get<fm::CommandButton>(u"CM_OkBtn"));
  });
  ASSERT_FALSE(form().loaded());
  // This F12 goes to the main screen, as the function-key screen is closed, and starts the
  // generation that rewrites the summary table.
  d.key(fm::VK_F12);
  EXPECT_TRUE(d.boxes().empty()) << Boxes();
  std::vector<std::string> keys;
  // The summary table is stored in code page 932, so it is converted before it is searched.
  std::string table = text::to_utf8(text::from_cp932(folder.read("proj/FR_MINI.SMR")));
  // Splits the text at line feeds. A last line without one ends at the size of the text, and `at`
  // then becomes size + 1, which ends the loop.
  for (size_t at = 0, end; at < table.size(); at = end + 1) {
    end = table.find('\n', at);
    if (end == std::string::npos) end = table.size();
    std::string line = table.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Picks out lines such as "F1 = " and "SF12 = " in the order they have in the file; "Obj = "
    // lines do not match. The comparison below thus covers order and number as well as the texts.
    if (std::regex_search(line, std::regex("^S?F[0-9]+ = "))) keys.push_back(line);
  }
  std::vector<std::string> expected;
  // Starts with all keys idle and then sets the four named ones. n = 13 gives SF1, as 13 - 12 = 1,
  // and lies at index 12.
  for (int n = 1; n <= 24; ++n)
    expected.push_back((n <= 12 ? "F" + std::to_string(n) : "SF" + std::to_string(n - 12)) +
                       " = -       ");
  expected[0] = "F1 = Help    ";
  expected[1] = "F2 = Execute ";
  expected[13] = "SF2 = Execute ";
  expected[23] = "SF12 = Cancel  ";
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace qx::tool_screens
