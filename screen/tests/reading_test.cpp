// The reading of a name item, fed while the name is typed: typed characters, the input method's
// commits, a name typed blank; and the input-method context the name item keeps while it has the
// cursor.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/controls.h"
#include "runtime/tests/fixture.h"
#include "screen/screen.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

using ::testing::Contains;
using ::testing::Not;

// A head-only twin: a code, a name whose reading the screen collects, the reading, a remark.
struct ReadingForm {
  // The form comes from the session and its controls from form.add, so this struct only keeps a
  // reference and pointers to them. The form reference is set first, because Box already adds to
  // it.
  explicit ReadingForm(fm::Session& session) : form(session.create_form(u"FR_READING")) {
    form.Width(6000);
    form.Height(3000);
    code = &Box(u"HD_Code", 120, 120);
    // The rows start at 120, 500, 900 and 1300 and each box is 300 high, so no box covers the next
    // one when a test clicks it.
    name = &Box(u"HD_Name", 120, 500);
    kana = &Box(u"HD_Kana", 120, 900);
    remark = &Box(u"HD_Remark", 120, 1300);
    // Box makes every box 2400 wide, so this one spans -3000 to -600 and lies wholly left of the
    // form's edge.
    rest = &Box(u"TX_CursorRest", -3000, 0);
    mode = &form.add<fm::Label>(u"TX_Mode");
    mode->Move(4000, 120, 800, 300);
    message = &form.add<fm::Label>(u"TX_Message");
    message->Move(120, 2300, 5000, 300);
    execute = &form.add<fm::CommandButton>(u"CM_Execute");
    execute->Move(4000, 1800, 900, 360);
    timer = &form.add<fm::Timer>(u"TM_StartUp");
    // Off until the screen is wired and shown; Start then ticks the driver by timer_ms and expects
    // the screen to be ready.
    timer->Enabled(false);
  }
  FormBinding binding() const {
    FormBinding b;
    b.form = &form;
    b.TM_StartUp = timer;
    b.TX_CursorRest = rest;
    b.TX_Mode = mode;
    b.TX_Message = message;
    // The order is the contract: it must match the statements of ReadingDefinition and the
    // positions kCode to kRemark, as item(kKana) looks the reading up by number.
    b.head = {code, name, kana, remark};
    return b;
  }

  fm::Form& form;
  fm::TextBox *code = nullptr, *name = nullptr, *kana = nullptr, *remark = nullptr, *rest = nullptr;
  fm::Label *mode = nullptr, *message = nullptr;
  fm::CommandButton* execute = nullptr;
  fm::Timer* timer = nullptr;

 private:
  fm::TextBox& Box(std::u16string name, int left, int top) {
    fm::TextBox& b = form.add<fm::TextBox>(std::move(name));
    b.Move(left, top, 2400, 300);
    return b;
  }
};

ScreenDef ReadingDefinition() {
  ScreenDef d;
  d.title = u"読み台帳";
  d.form_file = u"READING.FRM";
  d.form_name = u"FR_READING";
  d.screen_name = u"READING";
  // The item names must equal the names given to the boxes in ReadingForm, and the hook and the
  // reading pair below use the same spelling.
  d.statements = {
      u"HD_Code 3300 code 4 - A L N 0 - - 1 -", u"HD_Name 3003 name 10 - - L N N - - 1 -",
      u"HD_Kana 3003 name 12 - - L N K - - 1 -", u"HD_Remark 2002 name 10 - - L N N - - 1 -"};
  d.timer_ms = 5;
  d.reading = ReadingDef{u"HD_Name", u"HD_Kana"};
  d.policy.start = StartCommand::Append;
  return d;
}

// Positions in screen->items, which begins with the head items in the order of the statements.
constexpr int kCode = 0, kName = 1, kKana = 2, kRemark = 3;

class Reading : public qx::runtime::test::RuntimeTest {
 protected:
  Reading() {
    // The reading: the pieces added behind it while the name is not blank.
    hooks.on(u"HD_Kana", ItemEvent::Furigana, [this](ItemCall& c) {
      // Recorded before the blank check, so a test that expects pieces to be empty proves that the
      // hook was not called at all, not merely that its answer was null.
      pieces.emplace_back(c.piece);
      // The name is read from its box, so the hook judges the text as it stands during the call. A
      // missing control counts as a blank name.
      const fm::Control* name = c.control(u"HD_Name");
      if (!name || qx::text::Trim(static_cast<const fm::TextBox*>(name)->Text()).empty())
        return ItemValue::null();
      // Null counts as empty text here, so collecting can start again after a blanked name: null
      // and then the piece C gives C, while A and then B gives AB.
      const std::u16string so_far = c.value.is_null() ? u"" : qx::basic::CStr(c.value);
      return ItemValue(so_far + std::u16string(c.piece));
    });
  }

  // The handlers are wired before Show so that they are in place for the events it raises. A
  // failed ASSERT in this helper leaves only the helper; the calling test runs on.
  void Start() {
    screen = std::make_unique<Screen>(def, hooks, form.binding());
    WireForm(*screen);
    driver.run([&] { form.form.Show(); });
    driver.tick(def.timer_ms);
    ASSERT_TRUE(pp().Ready);
  }
  // The focus is checked because later typing goes to whichever control has it; without the check
  // a missed click would look like a wrong reading.
  void ToName() {
    driver.click(*form.name);
    ASSERT_EQ(driver.focus(), form.name);
  }
  // The reading's value as text; nullopt for Null.
  std::optional<std::u16string> Kana() {
    // Reads the item's value, not the text of the box, because only the value tells Null from
    // empty text. Trailing blanks are cut, inner ones stay: "A B" remains "A B".
    const ItemValue& v = item(kKana).Value;
    if (v.is_null()) return std::nullopt;
    return qx::text::RTrim(qx::basic::CStr(v));
  }
  // Counts the log lines that match exactly, each comparison adding 0 or 1. It needs session
  // logging switched on, and the log cleared just before the input under test.
  int NameChanges() const {
    int n = 0;
    for (const auto& line : session.log()) n += line == "Change HD_Name";
    return n;
  }

  ScreenBlock& pp() { return screen->pp; }
  ItemDef& item(int pos) { return screen->items.at(static_cast<size_t>(pos)); }

  // Recorded calls are kept in api.calls as text, the function name followed by its arguments.
  // Members are destroyed in reverse order, so scoped ends before the api it refers to, and api
  // before model.
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  // Declared ahead of screen, which is built from def, hooks and the form's binding and is
  // therefore destroyed before them.
  ScreenDef def = ReadingDefinition();
  Hooks hooks;
  ReadingForm form{session};
  std::unique_ptr<Screen> screen;
  std::vector<std::u16string> pieces;
};

// ---- the reading table
// ---------------------------------------------------------------------------

struct ReadingCase {
  const char* name;
  // Runs after the name has the cursor. The rows below use only the driver, whose calls can be
  // chained.
  std::function<void(qx::testing::Driver&, ReadingForm&)> input;
  std::optional<std::u16string> reading;  // nullopt: Null
};
// GoogleTest finds this through the argument's namespace and prints the row's name for a failed
// case instead of its raw bytes.
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class ReadingTable : public Reading, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(ReadingTable, TheNameTypedGivesItsReading) {
  Start();
  ToName();
  GetParam().input(driver, form);
  // Comparing optionals keeps Null apart from an empty reading: a row that expects nullopt fails
  // on "".
  EXPECT_EQ(Kana(), GetParam().reading) << "name \"" << u8(form.name->Text()) << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, ReadingTable,
    ::testing::Values(
        ReadingCase{"typed ABC gives ABC", [](auto& d, auto&) { d.type(u"ABC"); }, u"ABC"},
        ReadingCase{"the double-byte blank adds one single-byte blank",
                    [](auto& d, auto&) { d.type(u"A　B"); }, u"A B"},
        ReadingCase{"a commit adds its reading", [](auto& d, auto&) { d.ime(u"山田", u"ﾔﾏﾀﾞ"); },
                    u"ﾔﾏﾀﾞ"},
        ReadingCase{"two commits add their readings in order",
                    [](auto& d, auto&) { d.ime(u"山田", u"ﾔﾏﾀﾞ").ime(u"太郎", u"ﾀﾛｳ"); },
                    u"ﾔﾏﾀﾞﾀﾛｳ"},
        ReadingCase{"typed and committed mix in order",
                    [](auto& d, auto&) { d.type(u"K").ime(u"山田", u"ﾔﾏﾀﾞ").type(u"2"); },
                    u"Kﾔﾏﾀﾞ2"},
        ReadingCase{"a commit without a reading adds nothing",
                    [](auto& d, auto&) { d.type(u"A").ime(u"山田"); }, u"A"},
        // The characters of a commit arrive as typed ones: its reading stands for them all.
        ReadingCase{"a commit of single-byte text adds its reading once",
                    [](auto& d, auto&) { d.ime(u"ABC", u"ABC"); }, u"ABC"},
        ReadingCase{"Latin converted from kana adds the kana's reading",
                    [](auto& d, auto&) { d.ime(u"toyota", u"ﾄﾖﾀ"); }, u"ﾄﾖﾀ"},
        ReadingCase{"typed, committed Latin, typed",
                    [](auto& d, auto&) { d.type(u"K").ime(u"AB", u"AB").type(u"2"); }, u"KAB2"},
        ReadingCase{"a commit with blanks adds its reading once",
                    [](auto& d, auto&) { d.ime(u"A　B", u"A B"); }, u"A B"},
        ReadingCase{"a double-byte blank committed adds one blank",
                    [](auto& d, auto&) { d.type(u"A").ime(u"　", u" ").type(u"B"); }, u"A B"},
        ReadingCase{
            "cursor keys add nothing",
            [](auto& d, auto&) {
              // These keys move the caret but leave the text AB as it is, so no new piece may
              // reach the reading.
              d.type(u"AB").key(fm::VK_LEFT).key(fm::VK_RIGHT).key(fm::VK_HOME).key(fm::VK_END);
            },
            u"AB"},
        ReadingCase{"backspace does not shorten the reading",
                    [](auto& d, auto&) { d.type(u"ABC").key(fm::VK_BACK); }, u"ABC"},
        ReadingCase{"a name typed blank makes the reading null",
                    [](auto& d, auto&) { d.type(u"AB").key(fm::VK_BACK).key(fm::VK_BACK); },
                    std::nullopt},
        ReadingCase{"a blank typed first adds nothing", [](auto& d, auto&) { d.type(u" "); },
                    std::nullopt},
        ReadingCase{
            "after a blanked name the reading starts again",
            [](auto& d, auto&) { d.type(u"AB").key(fm::VK_BACK).key(fm::VK_BACK).type(u"C"); },
            u"C"}),
    CaseName());

// ---- single behaviours
// ---------------------------------------------------------------------------

TEST_F(Reading, ACommitAddsItsReadingOnceThoughItRaisesSeveralChanges) {
  Start();
  ToName();
  session.logging(true);
  session.clear_log();
  driver.ime(u"山田", u"ﾔﾏﾀﾞ");
  // Proves the premise: the two characters of the commit raise at least two changes. Were the
  // reading added at each change, the result would be ﾔﾏﾀﾞﾔﾏﾀﾞ.
  EXPECT_GE(NameChanges(), 2);
  EXPECT_EQ(Kana(), u"ﾔﾏﾀﾞ");
  EXPECT_THAT(api.calls,
              Contains("ImmGetCompositionStringA " + std::to_string(form.name->hwnd()) + " 512 0"));
}

TEST_F(Reading, AKeyTheRuntimeRefusesAddsNothing) {
  Start();
  ToName();
  driver.type(u"ABCDEFGHIJ");
  ASSERT_EQ(Kana(), u"ABCDEFGHIJ");
  // Taken after the first ten letters, so only the beep for the eleventh counts. The reading must
  // stay at ten letters along with the name.
  const int beeps = driver.beeps();
  driver.type(u"K");
  EXPECT_GT(driver.beeps(), beeps) << "the key was not refused: " << u8(form.name->Text());
  EXPECT_EQ(Kana(), u"ABCDEFGHIJ");
}

TEST_F(Reading, ARecordTheProgramShowsAddsNothing) {
  Start();
  ToName();
  driver.ime(u"山田", u"ﾔﾏﾀﾞ");
  // Even with a commit's key still pending (its text was refused, say), the program's writes
  // are not typed input.
  pp().ImeKey = true;
  // Drops what the commit above added, so anything found afterwards must come from the program's
  // writes.
  pieces.clear();
  driver.run([&] {
    Set_(*screen, u"HD_Name", u"鈴木");
    Set_(*screen, u"HD_Kana", u"ｽｽﾞｷ");
  });
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(Kana(), u"ｽｽﾞｷ");
}

TEST_F(Reading, ANameTheProgramClearsClearsTheReading) {
  Start();
  ToName();
  driver.type(u"AB");
  // Unlike a written name with text, an empty one does touch the reading: the AB collected before
  // becomes Null.
  driver.run([&] { Set_(*screen, u"HD_Name", u""); });
  EXPECT_EQ(Kana(), std::nullopt);
}

TEST_F(Reading, TypingIntoTheReadingItselfOvertypesIt) {
  Start();
  ToName();
  driver.ime(u"山田", u"ﾔﾏﾀﾞ");
  pieces.clear();
  driver.click(*form.kana);
  // Selects the whole text so that typing replaces it. The voiced mark is a character of its own,
  // so ﾔﾏﾀﾞ is four long and the three typed must leave no ﾞ behind.
  driver.run([&] {
    form.kana->SelStart(0);
    form.kana->SelLength(static_cast<int>(form.kana->Text().size()));
  });
  driver.type(u"ﾔﾏﾀ");
  EXPECT_EQ(qx::text::RTrim(form.kana->Text()), u"ﾔﾏﾀ");
  EXPECT_TRUE(pieces.empty());
}

// ---- the input-method context
// ---------------------------------------------------------------------

TEST_F(Reading, TheNameKeepsItsContextWhileItHasTheCursor) {
  Start();
  const long hwnd = form.name->hwnd();
  ToName();
  EXPECT_EQ(pp().ImeWindow, hwnd);
  // The model api hands out the window's handle as the context, which is why the release expected
  // below shows the same number twice, for window and context.
  EXPECT_EQ(pp().ImeContext, hwnd);
  EXPECT_THAT(api.calls, Contains("ImmGetContext " + std::to_string(hwnd)));
  // Cleared so that the release found below can only stem from leaving the name.
  api.calls.clear();
  driver.click(*form.remark);
  EXPECT_EQ(pp().ImeContext, 0);
  EXPECT_THAT(api.calls,
              Contains("ImmReleaseContext " + std::to_string(hwnd) + " " + std::to_string(hwnd)));
}

TEST_F(Reading, OtherItemsTakeNoContext) {
  Start();
  driver.click(*form.remark);
  EXPECT_EQ(pp().ImeContext, 0);
  EXPECT_THAT(api.calls, Not(Contains("ImmGetContext " + std::to_string(form.remark->hwnd()))));
}

TEST_F(Reading, ClosingTheFormReleasesTheContextTheNameKeeps) {
  Start();
  // Read while the form is still open, so the expected text does not depend on a control of a
  // closed form.
  const long hwnd = form.name->hwnd();
  ToName();
  api.calls.clear();
  driver.close(form.form);
  EXPECT_THAT(api.calls,
              Contains("ImmReleaseContext " + std::to_string(hwnd) + " " + std::to_string(hwnd)));
  EXPECT_EQ(pp().ImeContext, 0);
}

// ---- the input-method key
// ------------------------------------------------------------------------

TEST_F(Reading, EveryKeyClearsTheInputMethodKeyAndKey229SetsIt) {
  Start();
  ToName();
  // Only the key press is sent, so the flag can be looked at before any other key clears it.
  driver.key_down(fm::VK_PROCESSKEY);
  EXPECT_TRUE(pp().ImeKey);
  driver.key(fm::VK_LEFT);
  EXPECT_FALSE(pp().ImeKey);
  // Set again first, otherwise the check after Shift would pass on the flag already cleared by the
  // cursor key. Shift types no character and still clears it.
  driver.key_down(fm::VK_PROCESSKEY);
  driver.key_down(fm::VK_SHIFT);
  EXPECT_FALSE(pp().ImeKey);
}

}  // namespace
}  // namespace qx::screen::test
