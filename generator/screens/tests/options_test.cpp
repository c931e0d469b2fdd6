// The per-screen options dialog and the auxiliary options dialog as the developer meets them: F7
// on the main screen of the fixture project RULES, the dialog's boxes shown from the stored
// options, OK checking and storing them, and the overtype editing of its text boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "generator/screens/option_detail.h"
#include "generator/screens/option_form.h"
#include "generator/screens/tests/tool_screen.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
using analysis::testing::ProjectFile;
using qx::testing::Driver;
using text::ustring;
using Files = std::vector<ProjectFile>;

// Lets the tests compare the forms' UTF-16 texts with plain string literals, and makes a failed
// expectation print readable text.
std::string U8(text::ustring_view v) { return text::to_utf8(v); }

// ---- the project's variants --------------------------------------------------------------------

ProjectFile& FileNamed(Files& files, const std::string& name) {
  // Hands back a reference into the caller's vector, so an edit through it changes that project in
  // place; the reference lasts only as long as the vector is not resized. A missing name throws,
  // so a helper can never quietly edit nothing.
  for (ProjectFile& f : files)
    if (f.name == name) return f;
  throw std::logic_error("no file " + name);
}

// The summary table with each `key = value` line replaced, or added when it has none.
Files WithTable(Files files, const std::vector<std::pair<std::string, std::string>>& lines) {
  // The project was taken by value, so the edits below touch this copy and the caller's files stay
  // as they were.
  std::string& table = FileNamed(files, "FR_RULES.SMR").text;
  // Pairs are applied in order, and a later pair for the same key replaces what an earlier one
  // wrote. OneColumn relies on this to let a case override its default MaxDetails.
  for (const auto& [key, value] : lines) {
    const std::string line = key + " = " + value;
    // The newline before the key and the " = " behind it make this match a whole key at the start
    // of a line, so a key that is only the tail or the beginning of a longer one is left alone.
    const size_t at = table.find("\n" + key + " = ");
    if (at == std::string::npos) {
      table += line + "\n";
    } else {
      const size_t end = table.find('\n', at + 1);
      // Both newlines around the line stay in place. For "\nA = 1\n" found at 0 the next newline
      // is at 6, so the 5 characters from position 1 are replaced. For a last line without a
      // newline the length runs past the end and replace stops at the end of the text.
      table.replace(at + 1, end - at - 1, line);
    }
  }
  return files;
}

// Every line of the table that starts with `start` removed.
Files WithoutLines(Files files, const std::vector<std::string>& starts) {
  std::string& table = FileNamed(files, "FR_RULES.SMR").text;
  std::string kept;
  size_t from = 0;
  while (from < table.size()) {
    size_t end = table.find('\n', from);
    // `end` is moved behind the newline so that a kept line brings its own terminator along. A
    // last line without one ends at the table's size, which also ends the loop.
    end = end == std::string::npos ? table.size() : end + 1;
    const std::string line = table.substr(from, end - from);
    bool drop = false;
    // rfind with position 0 can match only at the very start, which makes it a starts-with test.
    // "Obj = ED_Remark" therefore does not drop a line beginning with "VObj".
    for (const std::string& s : starts) drop = drop || line.rfind(s, 0) == 0;
    if (!drop) kept += line;
    from = end;
  }
  table = kept;
  return files;
}

// The form without its extended-body item (and the table without its two lines).
Files WithoutExtendedBody(Files files) {
  std::string& form = FileNamed(files, "FR_RULES.FRM").text;
  // The item is cut from its own Begin up to the Begin of TL_Total, which relies on the two
  // standing in that order in the form's text. If ED_Remark is not there, erase throws
  // out_of_range instead of returning an unchanged form.
  const size_t from = form.find("   Begin VB.TextBox ED_Remark");
  form.erase(from, form.find("   Begin VB.TextBox TL_Total") - from);
  return WithoutLines(std::move(files), {"Obj = ED_Remark", "VObj = EV_Check"});
}

// A form of `head` head boxes, `body` body boxes and `extended` extended-body boxes, with a
// table of `max_details`: a shape chosen for the size of the generated screen.
Files ShapedProject(int head, int body, int extended, const std::string& max_details) {
  // The RULES project supplies the set of files; the texts of its form and its summary table are
  // then replaced whole, so none of its own items survive.
  Files files = test::ToolScreen::RulesProject();
  std::string form =
      "VERSION 5.00\nBegin VB.Form FR_Rules \n   Caption = \"規則の確認\"\n"
      "   ClientHeight    =   9000\n   ClientWidth     =   7200\n";
  std::string table = "Project = Rules\nMaxDetails = " + max_details + "\nAppType = ﾃﾞｰﾀｴﾝﾄﾘ更新\n";
  int top = 100;
  // Adds `count` boxes to the form and one Obj line for each to the table, so the two texts always
  // agree on the items. `top` runs on through the three calls, which gives each box its own
  // position: 100 boxes reach from 100 to 6040, inside the form's height of 9000.
  const auto add = [&](const std::string& prefix, const std::string& stem, int count) {
    for (int k = 0; k < count; ++k) {
      // Numbering from 100 keeps the names unique within a group and equally long, for example
      // HD_Head100 to HD_Head184 for 85 head boxes.
      const std::string name = prefix + "_" + stem + std::to_string(100 + k);
      form += "   Begin VB.TextBox " + name +
              " \n      Left = 100\n      Top = " + std::to_string(top) +
              "\n      Text = \"A\"\n   End\n";
      top += 60;
      table += "Obj = " + name + " 2202 code 4 - A L N N - - N 1\n";
    }
  };
  add("HD", "Head", head);
  add("BD", "Body", body);
  add("ED", "Ext", extended);
  form += "End\n";
  FileNamed(files, "FR_RULES.FRM").text = form;
  FileNamed(files, "FR_RULES.SMR").text = table;
  return files;
}

// ---- the fixture
// ----------------------------------------------------------------------------------

class Options : public test::ToolScreen {
 protected:
  // Left empty on purpose of the tests' order: nothing starts until Begin is called with the files
  // and the edition that the test has chosen.
  void SetUp() override {}

  // Starts the program in `edition` ("" none) on `files`.
  void Begin(Files files, const std::string& edition = "") {
    // The INI file has to be in the folder before Start, since the edition is expected to be in
    // force from the program's start. With "" no file is written at all.
    if (!edition.empty()) folder.write("ZORNIKA.INI", "[ZORNIKA]\r\nSpec=" + edition + "\r\n");
    Start(files);
  }
  // The RULES project with one body column, so that OK asks nothing about the block width.
  static Files OneColumn(const std::vector<std::pair<std::string, std::string>>& lines = {}) {
    // The default comes first and the caller's lines after it, so a MaxDetails among `lines` wins.
    // The fifth figure is the number of body columns, here 1; the third and fourth are the
    // extended data rows and detail rows, 3 and 2; the ninth is the block width, 0 for none.
    std::vector<std::pair<std::string, std::string>> all{{"MaxDetails", "12 6 3 2 1 1 12 3 0 0"}};
    all.insert(all.end(), lines.begin(), lines.end());
    return WithTable(RulesProject(), all);
  }

  // What the table cases' edits reach.
 public:
  OptionForm& dialog() { return *program->option_form; }
  OptionDetail& aux() { return *program->option_detail; }
  fm::TextBox& box(text::ustring_view name) { return dialog().form().get<fm::TextBox>(name); }
  fm::CheckBox& check(text::ustring_view name) { return dialog().option(name); }

  // F7 on the main screen, `inside` run while the dialog waits; it must close the dialog.
  void F7(std::function<void(Driver&)> inside) {
    // The script must be handed over before the key is sent: the key opens a modal dialog and
    // returns only after that has closed, with `inside` run in between. Scripting it after the key
    // would come too late.
    d.in_modal(std::move(inside));
    d.key(fm::VK_F7);
    // ASSERT in a helper leaves only the helper. The test itself goes on after F7 has failed here,
    // so later expectations may fail as well as a consequence.
    ASSERT_FALSE(dialog().form().Visible()) << "the dialog is still open";
  }
  // The dialog opened and closed with Esc after `look` has looked at it.
  void Look(std::function<void()> look) {
    // Capturing `look` by reference holds because F7 does not return before the dialog has closed.
    // Esc is used so that looking leaves the stored options as they were.
    F7([&](Driver& in) {
      look();
      in.key(fm::VK_ESCAPE);
    });
  }

  // The developer types a number into a right-aligned count box: the digits go in at its end,
  // so as many digits as the box has columns replace what it held.
  void Count(Driver& in, fm::TextBox& count, const std::string& digits) {
    // The click puts the caret behind the last digit, and typed digits push the old ones to the
    // left. Typing "10" into "   3" would thus give " 310"; "0010" fills all four columns and
    // pushes the 3 out. Callers therefore pad to the box's width: four digits for EDataC and
    // EDenbunC, two for EBodyC.
    in.click(count);
    in.type(text::from_utf8(digits));
  }

 protected:
  std::string Focus() {
    // "(none)" stands in when no control has the focus, so a comparison fails with a readable text
    // instead of following a null pointer.
    const fm::Control* c = d.focus();
    return c ? c->label() : "(none)";
  }
  std::vector<std::string> Prompts() const {
    std::vector<std::string> out;
    // A box stays in the driver's list after it has been answered, which is why the texts can be
    // compared after the key that raised it has returned.
    for (const auto& seen : d.boxes()) out.push_back(U8(seen.box.prompt));
    return out;
  }
};

// ---- activation
// ----------------------------------------------------------------------------------

struct ActivationCase {
  const char* name;
  std::string edition;
  // Table lines that this case adds to the RULES project; the test appends the forced boxes' flags
  // and FileSys behind them.
  std::vector<std::pair<std::string, std::string>> table;
  std::string model_label;
  bool model_no_shown;
  // The text shown by the FileSys list. The test stores "1" in every case, so a text other than
  // the one of AnotherId comes from the edition or the ID and not from the table.
  std::string file_sys;
  bool file_sys_enabled;
  bool detail_enabled;
  bool kadeon;  // the 13 boxes forced, EDenbunC shown, Auxili enabled
  // The ID as the box shows it. It can differ from the table's when the edition decides it, and it
  // keeps the stored spelling otherwise, as "kadeon" does.
  std::string spec_id;
  bool spec_id_enabled;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure instead of the bytes of the struct.
void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class OptionsActivation : public Options, public ::testing::WithParamInterface<ActivationCase> {};

// This caption and the next differ only in their blanks, four and four here against three and five
// below. They are compared character by character, so the spacing must not be tidied.
const char kLabel[] = "生成の有無 Doc    ひな型    ｻﾌﾞVbp";
const char kKadeonLabel[] = "生成の有無 Doc   ひな型     ｻﾌﾞVbp";
// The check boxes whose value the Kadeon ID dictates, in the UTF-16 form that the dialog's lookup
// by name takes. BrightOn, TabKey, ItemColor and CursorRR are forced on, the other nine off.
const char16_t* const kForced[] = {u"NullZero",   u"TermCheck",   u"BrightOn", u"NotYetInput",
                                   u"WidCompati", u"InitValTag",  u"TabKey",   u"ItemColor",
                                   u"InitValOpt", u"HeadInFirst", u"NullDeUp", u"CursorScrl",
                                   u"CursorRR"};

TEST_P(OptionsActivation, ShowsTheStoredOptionsUnderTheEditionsRules) {
  const ActivationCase& c = GetParam();
  // Every forced box stored the other way round than the Kadeon ID wants it.
  std::vector<std::pair<std::string, std::string>> table = c.table;
  // These nine are off under the Kadeon ID and so are stored as 1, and the four of the next loop
  // the reverse. A forced value can then never be mistaken for the stored one.
  for (const char* flag : {"NullZero", "TermCheck", "NotYetInput", "WidCompati", "InitValTag",
                           "InitValOpt", "HeadInFirst", "NullDeUp", "CursorScrl"})
    table.emplace_back(flag, "1");
  for (const char* flag : {"BrightOn", "TabKey", "ItemColor", "CursorRR"})
    table.emplace_back(flag, "0");
  table.emplace_back("FileSys", "1");
  Begin(WithTable(RulesProject(), table), c.edition);
  Look([&] {
    OptionForm& f = dialog();
    EXPECT_EQ(U8(f.lblModelNo->Caption()), c.model_label);
    EXPECT_EQ(f.txtModelNo->Visible(), c.model_no_shown);
    EXPECT_EQ(U8(f.FileSys->Text()), c.file_sys);
    EXPECT_EQ(f.FileSys->Enabled(), c.file_sys_enabled);
    EXPECT_EQ(f.cmdDetail->Enabled(), c.detail_enabled);
    EXPECT_EQ(U8(f.SpecID->Text()), c.spec_id);
    EXPECT_EQ(f.SpecID->Enabled(), c.spec_id_enabled);
    for (const char16_t* name : kForced) {
      const fm::CheckBox& b = check(name);
      const bool on_in_kadeon = ustring(name) == u"BrightOn" || ustring(name) == u"TabKey" ||
                                ustring(name) == u"ItemColor" || ustring(name) == u"CursorRR";
      // One comparison covers both worlds. Under Kadeon, BrightOn gives true == true, so 1, and
      // NullZero true == false, so 0. Without it BrightOn gives false == true, so its stored 0,
      // and NullZero false == false, so its stored 1.
      EXPECT_EQ(b.Value(), c.kadeon == on_in_kadeon ? 1 : 0) << U8(name);
      EXPECT_EQ(b.Enabled(), !c.kadeon) << U8(name);
    }
    EXPECT_EQ(U8(f.lblEBodyC->Caption()), c.kadeon ? "    明細" : "明細行数");
    EXPECT_EQ(f.EDenbunC->Visible(), c.kadeon);
    // The second flag, index 1, stays disabled even under Kadeon. The message counts from 1, the
    // index from 0.
    for (int i = 0; i < kAuxFlags; ++i)
      EXPECT_EQ(aux().Auxili(i).Enabled(), c.kadeon && i != 1) << "Aux" << i + 1;
    // the stored counts: 3 data rows, 2 detail rows, the EDenbunC count none
    EXPECT_EQ(U8(f.EDataC->Text()), "   3");
    // Counts are shown right-aligned and padded with blanks to the width of their box, two columns
    // here and four for EDataC and EDenbunC, so the blanks belong to the expected text.
    EXPECT_EQ(U8(f.EBodyC->Text()), " 2");
    EXPECT_EQ(U8(f.EDenbunC->Text()), "    ");
    EXPECT_TRUE(f.fraEBody->Enabled());
    EXPECT_TRUE(f.UniScrl->Enabled());
    EXPECT_EQ(Focus(), "TitleStr");
    // By the time the dialog waits for input the pointer must be back to its default shape.
    EXPECT_EQ(session.MousePointer(), fm::vbDefault);
    // The main screen's button for this dialog is disabled as long as the dialog is open; the
    // expectation after Look checks that closing it enables the button again.
    EXPECT_FALSE(main().CM_OptForm->Enabled());
  });
  EXPECT_TRUE(main().CM_OptForm->Enabled());
  // Merely opening and cancelling must not raise a message box, whatever the edition or ID forces
  // on the boxes.
  EXPECT_TRUE(d.boxes().empty()) << ::testing::PrintToString(Prompts());
}

// The Kadeon rules can be reached in two ways. A stored ID, compared without regard to case, turns
// them on and stays editable; the edition "vvv" turns them on as well, shows "Kadeon" and locks
// the ID. The edition "hhh" locks only the file system: the 13 boxes keep their stored values and
// the detail button stays disabled.
INSTANTIATE_TEST_SUITE_P(Table, OptionsActivation,
                         ::testing::Values(ActivationCase{"AnotherId",
                                                          "",
                                                          {{"SpecID", "UKZ"}},
                                                          kLabel,
                                                          false,
                                                          "Jet データベース",
                                                          true,
                                                          false,
                                                          false,
                                                          "UKZ",
                                                          true},
                                           ActivationCase{"KadeonStored",
                                                          "",
                                                          {{"SpecID", "kadeon"}},
                                                          kKadeonLabel,
                                                          true,
                                                          "CORBA ｼｽﾃﾑ",
                                                          false,
                                                          true,
                                                          true,
                                                          "kadeon",
                                                          true},
                                           ActivationCase{"EditionVvv",
                                                          "vvv",
                                                          {},
                                                          kKadeonLabel,
                                                          true,
                                                          "CORBA ｼｽﾃﾑ",
                                                          false,
                                                          true,
                                                          true,
                                                          "Kadeon",
                                                          false},
                                           ActivationCase{"EditionHhh",
                                                          "hhh",
                                                          {},
                                                          kLabel,
                                                          false,
                                                          "KPW 系システム",
                                                          false,
                                                          false,
                                                          false,
                                                          "hhh",
                                                          true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, WithoutExtendedBodyItemsTheirFrameAndTheSingleScrollAreDisabled) {
  // The zeros in third and fourth place are extended row counts that OK refuses while the form has
  // extended items, as NoExtendedDataRows and NoExtendedDetailRows show. The fifth figure stays 1
  // so that no question about the block width gets in the way.
  Begin(WithTable(WithoutExtendedBody(RulesProject()), {{"MaxDetails", "12 6 0 0 1 1 12 0 0 0"}}));
  F7([&](Driver& in) {
    EXPECT_FALSE(dialog().fraEBody->Enabled());
    EXPECT_FALSE(dialog().UniScrl->Enabled());
    // Disabling the frame is enough to keep the focus out of the boxes inside it, so neither click
    // nor arrow key can reach a count that no longer matters.
    EXPECT_FALSE(dialog().EDataC->can_focus());
    // the extended counts are not checked: OK goes through
    in.key(fm::VK_F12);
  });
  EXPECT_TRUE(d.boxes().empty()) << ::testing::PrintToString(Prompts());
  // The note is left behind only by an OK that went through, so it tells a stored dialog from one
  // that was merely closed.
  EXPECT_EQ(program->notes.OptionsNote, kOptionsNote);
}

TEST_F(Options, TheLoadListsTheInstalledFontsOnceEachSortedWithoutTheProportionalOnes) {
  // Of these ten names the four with a full-width Ｐ drop out, with or without the @, and the
  // second Courier merges with the first, which leaves five. The entry for leaving the font as it
  // is and the stored font, which is not installed here, bring the list to seven.
  d.fonts({u"Courier", u"ＭＳ Ｐ明朝", u"@ＭＳ Ｐ明朝", u"ＭＳ Ｐゴシック", u"@ＭＳ Ｐゴシック",
           u"@ＭＳ ゴシック", u"Arial", u"Courier", u"ＭＳ 明朝", u"@ＭＳ 明朝"});
  Begin(OneColumn());
  Look([&] {
    const fm::ComboBox& fonts = *dialog().FontN;
    std::vector<std::string> listed;
    for (int i = 0; i < fonts.ListCount(); ++i) listed.push_back(U8(fonts.List(i)));
    // The comparison goes through a set because the order is the list's own matter, covered by
    // Sorted below. A set hides duplicates, so the count that follows is needed to prove that each
    // name appears once.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()),
              (std::set<std::string>{"(現状のまま)", "@ＭＳ ゴシック", "@ＭＳ 明朝", "Arial",
                                     "Courier", "ＭＳ ゴシック", "ＭＳ 明朝"}));
    EXPECT_EQ(listed.size(), 7u);
    EXPECT_TRUE(fonts.Sorted());
    EXPECT_EQ(U8(fonts.Text()), "ＭＳ ゴシック");  // the stored font
  });
}

// ---- F7
// ------------------------------------------------------------------------------------------

TEST_F(Options, F7ChecksTheItemKeyedBeforeTheDialogOpens) {
  Begin(OneColumn());
  const int qty = LineOf(u"Qty");
  ASSERT_GE(qty, 0);
  Type(u"BD_Length1", qty, u"5");
  ASSERT_EQ(Shown(u"BD_Length1", qty), "4");  // typed, not yet checked
  // The dialog is opened and cancelled without touching anything. The 5 can therefore only have
  // been taken over by F7 itself, not by an OK.
  Look([] {});
  EXPECT_EQ(Shown(u"BD_Length1", qty), "5");
}

// ---- OK
// ------------------------------------------------------------------------------------------

struct OkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> table;
  // what the developer does in the dialog before F12
  std::function<void(Options&, Driver&)> edit;
  std::string refusal;  // the box's text; "" accepted
  std::string focus;    // the box that has the focus after the refusal
};

void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }

class OptionsOk : public Options, public ::testing::WithParamInterface<OkCase> {};

// Each case runs one edit and one F12. A refusal must leave the dialog open with the focus in the
// box to correct and change nothing in the tool; an acceptance must close the dialog without any
// box, leave the note and mark the project as changed.
TEST_P(OptionsOk, RefuseWithTheirBoxOrStore) {
  const OkCase& c = GetParam();
  Begin(OneColumn(c.table));
  // The options, the counts and the changed mark are copied before the dialog opens, so that a
  // refused OK can be checked against the state it found and not against fixed values.
  const analysis::SmrOptions before = tool().Smr;
  const analysis::SmrDetails counts = tool().Details;
  const bool changed = tool().ProjectChanged;
  F7([&](Driver& in) {
    c.edit(*this, in);
    // The answer is queued before F12, because the message box is modal and has to be answered
    // while that key is still being handled.
    if (!c.refusal.empty()) in.answer_box(fm::vbOK);
    in.key(fm::VK_F12);
    // After an accepted OK the dialog is already closed, so there is nothing left to look at and
    // no Esc to send.
    if (c.refusal.empty()) return;
    ASSERT_EQ(Prompts(), std::vector<std::string>{c.refusal});
    EXPECT_EQ(d.boxes()[0].box.style, fm::vbExclamation);
    EXPECT_EQ(U8(d.boxes()[0].box.title), "ZORNIKA");
    EXPECT_EQ(Focus(), c.focus);
    EXPECT_TRUE(dialog().form().Visible());
    // A refused dialog stays open and F7 requires it to be closed in the end, so the script has to
    // cancel it. If the ASSERT above fails, this line is not reached and F7 reports the open
    // dialog too.
    in.key(fm::VK_ESCAPE);
  });
  if (c.refusal.empty()) {
    EXPECT_TRUE(d.boxes().empty()) << ::testing::PrintToString(Prompts());
    EXPECT_EQ(program->notes.OptionsNote, kOptionsNote);
    EXPECT_TRUE(tool().ProjectChanged);
    return;
  }
  // One value from each kind of edit in the table is compared: the ID, a check box and the two
  // extended counts. The note must still be empty, since only a stored dialog writes it.
  EXPECT_EQ(tool().Smr.SpecID, before.SpecID);
  EXPECT_EQ(tool().Smr.NotYetInput, before.NotYetInput);
  EXPECT_EQ(tool().Details.EDataC, counts.EDataC);
  EXPECT_EQ(tool().Details.EBodyC, counts.EBodyC);
  EXPECT_TRUE(program->notes.OptionsNote.empty());
  EXPECT_EQ(tool().ProjectChanged, changed);
}

void TypeId(Options&, Driver& in, const char16_t* id) {
  // Relies on the dialog having just opened with the focus in the title, so it must be the first
  // thing a script does.
  in.key(fm::VK_UP);  // from TitleStr to SpecID, at its start
  // The caret stands at the start of the ID, so Shift+End selects all of it and Delete empties the
  // box. Nothing of the old ID can remain behind a shorter new one, and an empty `id` leaves the
  // box empty.
  in.key(fm::VK_END, fm::ShiftMask).key(fm::VK_DELETE);
  in.type(id);
}

// The cases sit in pairs around each rule. BARUN2 is refused while the NotYetInput box is on and
// accepted once it is off, whereas ZORNIKA is accepted with the box on. A row count of 0 is
// refused in either box. Detail rows may equal the data rows, 10 and 10, but not exceed them, 12
// against 10.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsOk,
    ::testing::Values(OkCase{"EmptyId",
                             {},
                             [](Options& o, Driver& in) { TypeId(o, in, u""); },
                             "固有仕様ID に誤りがあります。",
                             "SpecID"},
                      OkCase{"UnknownId",
                             {},
                             [](Options& o, Driver& in) { TypeId(o, in, u"KADEON2"); },
                             "固有仕様ID に誤りがあります。",
                             "SpecID"},
                      OkCase{"Barun2WithNullCheck",
                             {{"NotYetInput", "1"}},
                             [](Options& o, Driver& in) { TypeId(o, in, u"BARUN2"); },
                             "Null入力ﾁｪｯｸ前処理の表示をオフにしてください。",
                             "SpecID"},
                      OkCase{"Barun2WithoutNullCheck",
                             {{"NotYetInput", "1"}},
                             [](Options& o, Driver& in) {
                               TypeId(o, in, u"BARUN2");
                               // The table stores NotYetInput as 1, so this single click turns the
                               // box off and removes the reason for the refusal.
                               in.click(o.dialog().option(u"NotYetInput"));
                             },
                             "",
                             ""},
                      OkCase{"ZornikaWithNullCheck",
                             {{"NotYetInput", "1"}, {"SpecID", "UKZ"}},
                             [](Options& o, Driver& in) { TypeId(o, in, u"ZORNIKA"); },
                             "",
                             ""},
                      OkCase{
                          "NoExtendedDataRows",
                          {},
                          [](Options& o, Driver& in) { o.Count(in, *o.dialog().EDataC, "0000"); },
                          "ﾃﾞｰﾀ行数として 0 より大きな値を指定してください。",
                          "EDataC"},
                      OkCase{"NoExtendedDetailRows",
                             {},
                             [](Options& o, Driver& in) { o.Count(in, *o.dialog().EBodyC, "00"); },
                             "明細行数として 0 より大きな値を指定してください。",
                             "EBodyC"},
                      OkCase{"MoreDetailRowsThanDataRows",
                             {},
                             [](Options& o, Driver& in) {
                               // The data rows are set to 10 before the detail rows to 12, and OK
                               // is the first to compare them: the focus then goes to EBodyC, the
                               // count that is too large.
                               o.Count(in, *o.dialog().EDataC, "0010");
                               o.Count(in, *o.dialog().EBodyC, "12");
                             },
                             "ﾃﾞｰﾀ行数は､明細行数以上にしてください｡",
                             "EBodyC"},
                      OkCase{"AsManyDetailRowsAsDataRows",
                             {},
                             [](Options& o, Driver& in) {
                               // Equal counts mark the edge of the rule: with 10 data rows, 10
                               // detail rows still pass.
                               o.Count(in, *o.dialog().EDataC, "0010");
                               o.Count(in, *o.dialog().EBodyC, "10");
                             },
                             "",
                             ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Options, AKadeonIdWithTrailingBlanksIsStoredWithoutThemAndSetsTheKadeonFlag) {
  Begin(OneColumn());
  // The flag has to be off beforehand, otherwise the last expectation would hold without OK having
  // done anything.
  ASSERT_FALSE(tool().Kadeon);
  F7([&](Driver& in) {
    TypeId(*this, in, u"kadeon  ");
    // The blanks remain while the box is being edited; OK takes them off. The lower-case spelling
    // is accepted as the Kadeon ID and stored as it was typed.
    EXPECT_EQ(U8(dialog().SpecID->Text()), "kadeon  ");
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(tool().Smr.SpecID), "kadeon");
  EXPECT_TRUE(tool().Kadeon);
}

// 10 body items over 1000 data rows, 5 extended items, 100 lines in use: 9990 + 5 (x - 1) + 200.
TEST_F(Options, TheExtendedDataRowsMustKeepTheGeneratedScreenWithinItsSize) {
  // 85 + 10 + 5 boxes make up the 100 lines asserted next. By the formula above, 5000 rows give
  // 9990 + 24995 + 200 = 35185 and are refused, 3000 give 9990 + 14995 + 200 = 25185 and pass. The
  // limit lies between the two.
  Begin(ShapedProject(85, 10, 5, "1000 10 1 1 1 1 1000 1 0 0"));
  ASSERT_EQ(pp().UsedLines1, 100);
  F7([&](Driver& in) {
    Count(in, *dialog().EDataC, "5000");
    in.answer_box(fm::vbOK);
    in.key(fm::VK_F12);
    EXPECT_EQ(Prompts(), std::vector<std::string>{
                             "取り扱える範囲を越えるので、ﾃﾞｰﾀ行数を少なくしてください。"});
    EXPECT_EQ(Focus(), "EDataC");
    // The refusal left the dialog open, so the second attempt belongs to the same script. Four
    // digits again replace the whole count.
    Count(in, *dialog().EDataC, "3000");
    in.key(fm::VK_F12);
  });
  // One box in total means that the second OK raised none.
  EXPECT_EQ(d.boxes().size(), 1u);
  // The counts are held as the highest index, one less than the number the dialog shows: 3000 rows
  // become 2999.
  EXPECT_EQ(tool().Details.EDataC, 2999);
}

// ---- what OK stores
// ------------------------------------------------------------------------------

TEST_F(Options, OkStoresTheBoxesWithTheChangeNoteAndCancelStoresNothing) {
  Begin(OneColumn({{"SpecID", "UKZ"}}));
  ASSERT_EQ(U8(tool().Smr.TitleStr), "規則の確認");  // the project's title
  // Cleared by hand so that the mark seen after the second opening can come only from its OK, and
  // so that the cancelled first opening can be shown not to set it.
  tool().ProjectChanged = false;
  F7([&](Driver& in) {
    in.type(u"AB");  // over the title's first two characters
    // A text box and a check box are both changed before Esc, so the test covers both kinds of
    // edit being thrown away.
    in.click(check(u"NullZero"));
    in.key(fm::VK_ESCAPE);
  });
  EXPECT_EQ(U8(tool().Smr.TitleStr), "規則の確認");
  EXPECT_EQ(U8(tool().Smr.NullZero), "0");
  EXPECT_TRUE(program->notes.OptionsNote.empty());
  EXPECT_FALSE(tool().ProjectChanged);

  F7([&](Driver& in) {
    EXPECT_EQ(U8(dialog().TitleStr->Text()),
              "規則の確認");  // the next opening shows the stored value
    in.type(u"Rules ");       // five characters over five, and a blank
    in.click(check(u"NullZero"));
    // The click turns this box off, which is the middle 0 of the "101" expected in CheckOpt below.
    in.click(*dialog().MsObj[1]);
    in.pick(*dialog().FileSys, 2);
    in.key(fm::VK_F12);
  });
  // The blank typed at the end is taken off when the title is stored.
  EXPECT_EQ(U8(tool().Smr.TitleStr), "Rules");
  EXPECT_EQ(U8(tool().Smr.NullZero), "1");
  EXPECT_EQ(U8(tool().Smr.CheckOpt), "101");
  EXPECT_EQ(U8(tool().Smr.FileSys), "2");
  EXPECT_EQ(program->notes.OptionsNote, kOptionsNote);
  EXPECT_TRUE(tool().ProjectChanged);
}

TEST_F(Options, VirtualControlsDecideWhetherTheBodyGrows) {
  // The VObj lines are removed because a project that has virtual items refuses to switch the
  // option off, as VirtualControlsStayOnWhileTheFormUsesThem shows. The second half of this test
  // needs to do just that.
  Begin(WithoutLines(OneColumn({{"VirtualCtrl", "0"}}), {"VObj"}));
  ASSERT_FALSE(pp().GrowLines1);
  // The scroll bar's range is noted in each state. Going back must restore this value exactly, and
  // the two must differ, or the switch would have had no effect on the main screen.
  const int fixed_max = main().VS_Scrl->Max();
  F7([&](Driver& in) {
    in.click(*dialog().VirCtrl);
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(tool().Smr.VirtualCtrl), "1");
  EXPECT_TRUE(pp().GrowLines1);
  const int growing_max = main().VS_Scrl->Max();
  F7([&](Driver& in) {
    in.click(*dialog().VirCtrl);
    in.key(fm::VK_F12);
  });
  EXPECT_FALSE(pp().GrowLines1);
  EXPECT_EQ(main().VS_Scrl->Max(), fixed_max);
  EXPECT_NE(growing_max, fixed_max);
  EXPECT_TRUE(d.boxes().empty()) << ::testing::PrintToString(Prompts());
}

TEST_F(Options, LongNamesCaptionTheNameColumnButton) {
  // Stored as 0, so the first click turns long names on and the second turns them off again. Each
  // OK has to update the caption on the main screen at once, without a restart.
  Begin(OneColumn({{"LongItemN", "0"}}));
  F7([&](Driver& in) {
    in.click(*dialog().LongItemN);
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(main().CM_DetailF->Caption()), "名前 (F5)");
  EXPECT_TRUE(main().MN_DetailF->Enabled());
  F7([&](Driver& in) {
    in.click(*dialog().LongItemN);
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(main().CM_DetailF->Caption()), "名前");
  EXPECT_EQ(U8(tool().Smr.LongItemN), "0");
}

TEST_F(Options, TheSingleScrollCopiesTheBodyCountsAndLeavesNoEDenbunCount) {
  Begin(OneColumn({{"MaxDetails", "12 6 3 2 1 1 9 3 0 0"}}));
  F7([&](Driver& in) {
    // The click alone copies the body's 12 data rows and 6 detail rows into the extended boxes and
    // disables EDataC, since the two parts then scroll as one. All this happens before OK.
    in.click(*dialog().UniScrl);
    EXPECT_EQ(U8(dialog().EDataC->Text()), "  12");
    EXPECT_EQ(U8(dialog().EBodyC->Text()), " 6");
    EXPECT_FALSE(dialog().EDataC->Enabled());
    EXPECT_EQ(Focus(), "TitleStr");
    in.key(fm::VK_F12);
  });
  const analysis::SmrDetails& c = tool().Details;
  EXPECT_EQ(c.EDataC, 11);
  EXPECT_EQ(c.EBodyC, 5);
  // An EDenbunC equal to the data rows is how "no count" is held, so after the copy both are 11,
  // that is 12 less one.
  EXPECT_EQ(c.EDenbunC, c.EDataC);
  EXPECT_EQ(U8(tool().Smr.UniScrl), "1");
}

TEST_F(Options, AnEDenbunCountEqualToTheDataRowsIsClearedOnLeavingAndStoredAsNone) {
  // The Kadeon ID is needed because EDenbunC is shown only under it.
  Begin(OneColumn({{"SpecID", "Kadeon"}}));
  F7([&](Driver& in) {
    Count(in, *dialog().EDataC, "0200");
    Count(in, *dialog().EDenbunC, "0200");
    // The equal count stays visible as long as the box has the focus, with its leading zero shown
    // as a blank. Only leaving the box clears it.
    EXPECT_EQ(U8(dialog().EDenbunC->Text()), " 200");
    in.key(fm::VK_UP);  // back to EDataC
    EXPECT_EQ(Focus(), "EDataC");
    EXPECT_EQ(U8(dialog().EDenbunC->Text()), "    ");
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(tool().Details.EDataC, 199);
  // The emptied box does not come back as 0: OK fills in the data rows' value, 200 less one, which
  // stands for no count of its own.
  EXPECT_EQ(tool().Details.EDenbunC, 199);
}

TEST_F(Options, ABlockWidthForOneColumnIsStoredWithAWord) {
  Begin(OneColumn());
  F7([&](Driver& in) {
    // OneColumn leaves the body at one column, where a block width has no effect. OK says so but
    // does not refuse.
    in.click(*dialog().BodyWid);
    in.type(u"48");
    d.answer_box(fm::vbOK);
    in.key(fm::VK_F12);
  });
  ASSERT_EQ(
      Prompts(),
      std::vector<std::string>{
          "ボディ部の明細列数を 2 以上にしてください。そうしないとこの指定は無効になります。"});
  // The information style sets this notice apart from the refusals, which use the exclamation
  // style and keep the dialog open. Here the width is stored all the same.
  EXPECT_EQ(d.boxes()[0].box.style, fm::vbInformation);
  EXPECT_EQ(U8(tool().Details.BodyWid), "48");
}

TEST_F(Options, NoBlockWidthTakesTheBodyBackToOneColumn) {
  // Three columns in fifth place and a block width of 0 in ninth contradict each other, and OK
  // settles this in favour of one column.
  Begin(WithTable(RulesProject(), {{"MaxDetails", "30 30 3 2 3 1 30 3 0 0"}}));
  ASSERT_EQ(tool().Details.BodyC, 29);
  ASSERT_EQ(tool().Details.BodyB, 2);
  d.answer_box(fm::vbOK);
  F7([&](Driver& in) { in.key(fm::VK_F12); });
  ASSERT_EQ(Prompts(),
            std::vector<std::string>{
                "ﾎﾞﾃﾞｨ部のﾌﾞﾛｯｸの幅の指定がないので、ボディ部の明細列数を 1 に変更します。"});
  EXPECT_EQ(d.boxes()[0].box.style, fm::vbInformation);
  // The main screen's own column box has to follow the change, otherwise it would still show 3.
  EXPECT_EQ(Shown(u"HD_BodyB"), "1");
  // The 30 detail rows were spread over 3 columns, so one column keeps 10 of them. Held as highest
  // indexes, BodyC goes from 29 to 9 and BodyB from 2 to 0.
  EXPECT_EQ(tool().Details.BodyC, 9);
  EXPECT_EQ(tool().Details.BodyB, 0);
  EXPECT_EQ(U8(tool().Details.BodyWid), "0");
}

TEST_F(Options, AStoredWidthOfFiveDigitsIsShownInFullAndKeptByOk) {
  // Typing stops at four digits, as AFifthDigitOfTheWidthBeeps shows, but a stored width may be
  // longer and must not be cut by opening the dialog and pressing OK. Two columns keep the
  // question about the width away.
  Begin(OneColumn({{"MaxDetails", "12 6 3 2 2 1 12 3 12345 0"}}));
  F7([&](Driver& in) {
    EXPECT_EQ(U8(dialog().BodyWid->Text()), "12345");
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(tool().Details.BodyWid), "12345");
}

TEST_F(Options, AFileSystemShownByTheEditionKeepsTheStoredOne) {
  // The edition "vvv" shows a fixed file system in a disabled list. OK must not write that shown
  // entry over the stored "2", or opening the options in this edition would change the project.
  Begin(OneColumn({{"FileSys", "2"}}), "vvv");
  F7([&](Driver& in) { in.key(fm::VK_F12); });
  EXPECT_EQ(U8(tool().Smr.FileSys), "2");
}

// ---- the overtype editing family
// -----------------------------------------------------------------

// A key, or text typed.
struct Stroke {
  // Exactly one of the two is used: a non-null `typed` is typed as text, otherwise `key` is
  // pressed.
  int key = 0;
  const char16_t* typed = nullptr;
};
Stroke K(int key) { return {key, nullptr}; }
// Only the pointer is kept, so the text has to outlive the case; the string literals in the table
// do.
Stroke T(const char16_t* typed) { return {0, typed}; }

struct EditCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> table;
  const char16_t* start;  // the box clicked first; null: where the opening puts the focus
  std::vector<Stroke> strokes;
  std::string text;  // the clicked box's text afterwards
  // The selection shows the editing mode. While overtyping, the one character at the caret is
  // selected and the next key replaces it; at the end of the text or when inserting, the length is
  // 0.
  int caret, selected;
  // The control that has the focus after the last stroke. It can differ from the box whose text is
  // compared when a key moves on.
  std::string focus;
  int beeps;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class OptionsOvertype : public Options, public ::testing::WithParamInterface<EditCase> {};

TEST_P(OptionsOvertype, KeysGiveTextCaretAndFocus) {
  const EditCase& c = GetParam();
  Begin(OneColumn(c.table));
  F7([&](Driver& in) {
    // The box is held on to by reference, so its text and caret can still be checked after a
    // stroke has moved the focus elsewhere.
    fm::TextBox& b = box(c.start ? c.start : u"TitleStr");
    if (c.start) in.click(b);
    // Taken after the click, so that only beeps caused by the strokes are counted.
    const int beeps = in.beeps();
    for (const Stroke& s : c.strokes) {
      if (s.typed)
        in.type(s.typed);
      else
        in.key(s.key);
    }
    EXPECT_EQ(U8(b.Text()), c.text);
    EXPECT_EQ(b.SelStart(), c.caret);
    EXPECT_EQ(b.SelLength(), c.selected);
    EXPECT_EQ(Focus(), c.focus);
    EXPECT_EQ(in.beeps() - beeps, c.beeps);
    in.key(fm::VK_ESCAPE);
  });
}

using fm::VK_BACK, fm::VK_DOWN, fm::VK_INSERT, fm::VK_LEFT, fm::VK_RETURN, fm::VK_RIGHT, fm::VK_UP;
// The title is the project's own, "規則の確認".
const std::vector<std::pair<std::string, std::string>> kKadeon{{"SpecID", "Kadeon"},
                                                               {"ModelNo", "0"}};

// In a title of five characters six Rights are five steps and one move to the next box, with the
// caret left at 5. Counts and widths differ once they are full: typing 1234 into "   3" gives "
// 31", " 312" and "3123", and then the 4 pushes the 3 out with a beep, while a full width refuses
// the digit. Backspace clears a width, only beeps in a count and merely moves left in the title.
INSTANTIATE_TEST_SUITE_P(
    Table, OptionsOvertype,
    ::testing::Values(
        EditCase{"TitleTypesOverTheCharacterAtTheCaret",
                 {},
                 nullptr,
                 {T(u"x")},
                 "x則の確認",
                 1,
                 1,
                 "TitleStr",
                 0},
        EditCase{"InsertTogglesToInserting",
                 {},
                 nullptr,
                 {T(u"x"), K(VK_INSERT), T(u"y")},
                 "xy則の確認",
                 2,
                 0,
                 "TitleStr",
                 0},
        EditCase{"InsertTwiceOvertypesAgain",
                 {},
                 nullptr,
                 {K(VK_INSERT), K(VK_INSERT), T(u"y")},
                 "y則の確認",
                 1,
                 1,
                 "TitleStr",
                 0},
        EditCase{"BackspaceInTheTitleOnlyMovesLeft",
                 {},
                 nullptr,
                 {K(VK_RIGHT), K(VK_RIGHT), K(VK_BACK)},
                 "規則の確認",
                 1,
                 1,
                 "TitleStr",
                 0},
        EditCase{"RightAtTheTitlesEndGoesOn",
                 {},
                 nullptr,
                 {K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT), K(VK_RIGHT)},
                 "規則の確認",
                 5,
                 0,
                 "EDataC",
                 0},
        EditCase{"LeftAtTheTitlesStartGoesToTheId",
                 {},
                 nullptr,
                 {K(VK_LEFT)},
                 "規則の確認",
                 0,
                 1,
                 "SpecID",
                 0},
        EditCase{"EnterInTheTitleIsNoCharacter",
                 {},
                 nullptr,
                 {K(VK_RETURN)},
                 "規則の確認",
                 0,
                 1,
                 "EDataC",
                 0},
        EditCase{"TheModelNumberTakesOneDigit",
                 kKadeon,
                 u"txtModelNo",
                 {T(u"7")},
                 "7",
                 0,
                 1,
                 "txtModelNo",
                 0},
        EditCase{"TheModelNumberBeepsAtALetter",
                 kKadeon,
                 u"txtModelNo",
                 {T(u"a")},
                 "0",
                 0,
                 1,
                 "txtModelNo",
                 1},
        EditCase{"TheModelNumberHandsOnToTheDataRows",
                 kKadeon,
                 u"txtModelNo",
                 {K(VK_RETURN)},
                 "0",
                 0,
                 1,
                 "EDataC",
                 0},
        EditCase{"BackspaceClearsTheWidth",
                 {{"MaxDetails", "12 6 3 2 1 1 12 3 48 0"}},
                 u"BodyWid",
                 {K(VK_BACK)},
                 "    ",
                 4,
                 0,
                 "BodyWid",
                 0},
        EditCase{
            "AWidthTakesDigitsAtItsEnd", {}, u"BodyWid", {T(u"48")}, "  48", 4, 0, "BodyWid", 0},
        EditCase{"AFifthDigitOfTheWidthBeeps",
                 {{"MaxDetails", "12 6 3 2 2 1 12 3 1234 0"}},
                 u"BodyWid",
                 {T(u"5")},
                 "1234",
                 4,
                 0,
                 "BodyWid",
                 1},
        EditCase{"TheWidthKeepsTheFocus",
                 {},
                 u"BodyWid",
                 {K(VK_RIGHT), K(VK_DOWN), K(VK_UP), K(VK_RETURN)},
                 "    ",
                 4,
                 0,
                 "BodyWid",
                 0},
        EditCase{"ALetterInACountBeeps", {}, u"EDataC", {T(u"x")}, "   3", 4, 0, "EDataC", 1},
        EditCase{"BackspaceInACountBeeps", {}, u"EDataC", {K(VK_BACK)}, "   3", 4, 0, "EDataC", 1},
        EditCase{"AFifthDigitOfACountBeepsAndDropsTheFirst",
                 {},
                 u"EDataC",
                 {T(u"1234")},
                 "1234",
                 4,
                 0,
                 "EDataC",
                 1},
        EditCase{"ACountsDigitIsOvertypedInside",
                 {},
                 u"EDataC",
                 {K(VK_LEFT), T(u"7")},
                 "   7",
                 4,
                 0,
                 "EDataC",
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChainCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> table;
  std::vector<std::pair<int, std::string>> steps;  // key, the focus after it
};

void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class OptionsChain : public Options, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(OptionsChain, KeysMoveAlongTheTextBoxes) {
  const ChainCase& c = GetParam();
  Begin(OneColumn(c.table));
  F7([&](Driver& in) {
    // Every chain starts at the ID, the first of the text boxes, whatever the opening focuses.
    in.click(*dialog().SpecID);
    // Both paths are collected and compared as a whole, so a failure shows the complete route and
    // not just the first wrong step.
    std::vector<std::string> seen, wanted;
    for (const auto& [key, focus] : c.steps) {
      in.key(key);
      seen.push_back(Focus());
      wanted.push_back(focus);
    }
    EXPECT_EQ(seen, wanted);
    in.key(fm::VK_ESCAPE);
  });
}

// The order is SpecID, TitleStr, txtModelNo, EDataC, EDenbunC, EBodyC, and boxes that are hidden
// without Kadeon are skipped: Down from the title then leads straight to EDataC. The chain does
// not wrap, so Up in SpecID and Enter or Down in EBodyC stay put. Left and Right change boxes only
// from the edge of a text.
INSTANTIATE_TEST_SUITE_P(Table, OptionsChain,
                         ::testing::Values(ChainCase{"WithoutTheModelNumber",
                                                     {{"SpecID", "UKZ"}},
                                                     {{VK_UP, "SpecID"},
                                                      {VK_LEFT, "SpecID"},
                                                      {VK_RETURN, "TitleStr"},
                                                      {VK_DOWN, "EDataC"},
                                                      {VK_RIGHT, "EBodyC"},
                                                      {VK_RETURN, "EBodyC"},
                                                      {VK_DOWN, "EBodyC"},
                                                      {VK_UP, "EDataC"},
                                                      {VK_UP, "TitleStr"},
                                                      {VK_UP, "SpecID"}}},
                                           ChainCase{"WithTheModelNumberAndTheEDenbunCount",
                                                     kKadeon,
                                                     {{VK_DOWN, "TitleStr"},
                                                      {VK_RETURN, "txtModelNo"},
                                                      {VK_RIGHT, "EDataC"},
                                                      {VK_DOWN, "EDenbunC"},
                                                      {VK_RETURN, "EBodyC"},
                                                      {VK_UP, "EDenbunC"},
                                                      {VK_UP, "EDataC"},
                                                      {VK_UP, "txtModelNo"},
                                                      {VK_LEFT, "TitleStr"},
                                                      {VK_UP, "SpecID"}}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- check boxes, buttons and keys
// ---------------------------------------------------------------

TEST_F(Options, AClickedCheckBoxLeavesTheFocusInTheBoxThatHadIt) {
  Begin(OneColumn());
  F7([&](Driver& in) {
    in.click(*dialog().FontSz);
    in.click(check(u"NullZero"));
    EXPECT_EQ(Focus(), "FontSz");
    EXPECT_EQ(check(u"NullZero").Value(), 1);
    in.click(check(u"SprsHdClr"));
    // Forms colours keep red in the lowest byte, so 0x0000FF is red, not blue. The caption is red
    // while the box is on and black again once it is off.
    EXPECT_EQ(check(u"SprsHdClr").ForeColor(), 0x0000FF);
    in.click(check(u"SprsHdClr"));
    EXPECT_EQ(check(u"SprsHdClr").ForeColor(), 0);
    EXPECT_EQ(Focus(), "FontSz");
    in.key(fm::VK_ESCAPE);
  });
}

TEST_F(Options, F11DoesNothingWhileTheDetailButtonIsDisabled) {
  Begin(OneColumn());
  F7([&](Driver& in) {
    // The button is enabled only under the Kadeon ID, which this project does not have. The key
    // must respect the same condition as the button.
    ASSERT_FALSE(dialog().cmdDetail->Enabled());
    in.key(fm::VK_F11);  // no script waits for the auxiliary dialog: it must not open
    EXPECT_FALSE(aux().form().Visible());
    EXPECT_EQ(Focus(), "TitleStr");
    in.key(fm::VK_ESCAPE);
  });
}

TEST_F(Options, F12RunsOkFromAnyControl) {
  Begin(OneColumn());
  for (const char16_t* name : {u"TitleStr", u"FontN", u"BodyWid", u"EBodyC"}) {
    // Each round leaves the note behind, so it is emptied first; otherwise the first successful
    // F12 would make the remaining rounds pass.
    program->notes.OptionsNote.clear();
    F7([&](Driver& in) {
      in.click(*dialog().form().control(name));
      in.key(fm::VK_F12);
    });
    EXPECT_EQ(program->notes.OptionsNote, kOptionsNote) << U8(name);
  }
}

// ---- virtual controls
// ------------------------------------------------------------------------------

TEST_F(Options, VirtualControlsStayOnWhileTheFormUsesThem) {
  Begin(OneColumn());
  // OneColumn keeps the table's VObj lines, so the click below raises the refusal and needs an
  // answer waiting.
  d.answer_box(fm::vbOK);
  F7([&](Driver& in) {
    in.click(*dialog().FontN);
    in.click(*dialog().VirCtrl);
    // The click switches the box off and the dialog puts it back on. The focus must return to
    // FontN as with any other check box, even though a message box came between.
    EXPECT_EQ(dialog().VirCtrl->Value(), 1);
    EXPECT_EQ(Focus(), "FontN");
    in.key(fm::VK_ESCAPE);
  });
  ASSERT_EQ(Prompts(), std::vector<std::string>{
                           "このﾌﾟﾛｼﾞｪｸﾄではﾊﾞｰﾁｬﾙｺﾝﾄﾛｰﾙの利用しているので、ｵﾌ にできません。"});
  EXPECT_EQ(d.boxes()[0].box.style, fm::vbExclamation);
  EXPECT_EQ(U8(d.boxes()[0].box.title), "ZORNIKA");
}

TEST_F(Options, AnOpeningWithVirtualControlsStoredOffAsksNothingAndKeepsThemOff) {
  Begin(OneColumn({{"VirtualCtrl", "0"}}));
  // Makes sure that the project does use virtual items, so the silence below comes from opening
  // the dialog and not from a lack of items. Only a click by the developer may raise the refusal,
  // not the loading of the stored 0.
  ASSERT_GT(tool().Items.Virtual, 0);
  F7([&](Driver& in) {
    EXPECT_EQ(dialog().VirCtrl->Value(), 0);
    in.key(fm::VK_F12);
  });
  EXPECT_TRUE(d.boxes().empty()) << ::testing::PrintToString(Prompts());
  EXPECT_EQ(U8(tool().Smr.VirtualCtrl), "0");
}

// ---- the auxiliary dialog
// --------------------------------------------------------------------------

TEST_F(Options, Aux4To6FollowAux1AndKeepTheirMarks) {
  Begin(OneColumn({{"SpecID", "Kadeon"}, {"Auxili", "1101111010"}}));
  F7([&](Driver& in) {
    // The script for the auxiliary dialog is set up before F11 for the same reason as in F7: the
    // key returns only after that dialog has closed.
    in.in_modal([&](Driver& aux_in) {
      EXPECT_EQ(Focus(), "cmbSelect");
      for (int i : {3, 4, 5}) EXPECT_TRUE(aux().Auxili(i).Enabled());
      EXPECT_FALSE(aux().Auxili(1).Enabled());
      aux_in.click(aux().Auxili(0));
      for (int i : {3, 4, 5}) EXPECT_FALSE(aux().Auxili(i).Enabled());
      // Only the first digit changes, "1101111010" to "0101111010". The flags at index 3 to 5 are
      // disabled but keep their 1s, so switching Aux1 on again would find them as they were.
      EXPECT_EQ(U8(aux().Flags()), "0101111010");
      EXPECT_EQ(Focus(), "cmbSelect");
      // Enter works as OK here because the click on a check box left the focus on cmbSelect.
      aux_in.key(fm::VK_RETURN);
    });
    in.key(fm::VK_F11);
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(tool().Smr.Auxili), "0101111010");
}

// Both dialogs open centred over the window they serve; the auxiliary one shows its ten boxes
// whole above its buttons, each caption on the left of its box.
TEST_F(Options, TheDialogsOpenOverTheirOwnerAndTheAuxiliaryBoxesStandWhole) {
  Begin(OneColumn({{"SpecID", "Kadeon"}, {"Auxili", "0101110010"}}));
  const auto centred_over = [](const fm::Form& f, const fm::Form& owner) {
    // The centres are compared and not the corners, since the dialog and its owner differ in size.
    EXPECT_EQ(f.Left() + f.Width() / 2, owner.Left() + owner.Width() / 2) << U8(f.Name());
    EXPECT_EQ(f.Top() + f.Height() / 2, owner.Top() + owner.Height() / 2) << U8(f.Name());
  };
  F7([&](Driver& in) {
    centred_over(dialog().form(), program->main.form);
    in.in_modal([&](Driver& aux_in) {
      const fm::Form& f = aux().form();
      centred_over(f, dialog().form());
      // The top edge of the buttons is the lower limit for each box; a box reaching below it would
      // be partly covered.
      const int buttons = f.get<fm::CommandButton>(u"cmbSelect").Top();
      for (int i = 0; i < 10; ++i) {
        const fm::CheckBox& box = aux().Auxili(i);
        EXPECT_EQ(box.Alignment(), fm::vbRightJustify) << i;
        EXPECT_LE(box.Top() + box.Height(), buttons) << i;
        EXPECT_LE(box.Left() + box.Width(), f.Width()) << i;
      }
      aux_in.key(fm::VK_ESCAPE);
    });
    in.key(fm::VK_F11);
    in.key(fm::VK_ESCAPE);
  });
}

TEST_F(Options, TheAuxiliaryOkWaitsForTheOptionsOk) {
  Begin(OneColumn({{"SpecID", "Kadeon"}, {"Auxili", "0101110010"}}));
  F7([&](Driver& in) {
    in.click(*dialog().FontSz);
    in.in_modal([&](Driver& aux_in) {
      aux_in.click(aux().Auxili(9));
      aux_in.key(fm::VK_RETURN);
    });
    in.click(*dialog().cmdDetail);
    EXPECT_EQ(Focus(), "FontSz");
    // The auxiliary OK changes only the marks waiting in the dialog; the stored options follow
    // when the options dialog itself is confirmed. Esc there drops the new mark, so the text ends
    // in 10 and not in 11.
    EXPECT_EQ(U8(tool().Smr.Auxili), "0101110010");
    in.key(fm::VK_ESCAPE);
  });
  EXPECT_EQ(U8(tool().Smr.Auxili), "0101110010");
  EXPECT_TRUE(program->notes.OptionsNote.empty());
  F7([&](Driver& in) {
    EXPECT_EQ(aux().Auxili(9).Value(), 0);  // the opening shows the stored flags again
    in.in_modal([&](Driver& aux_in) {
      aux_in.click(aux().Auxili(9));
      aux_in.key(fm::VK_RETURN);
    });
    in.key(fm::VK_F11);
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(tool().Smr.Auxili), "0101110011");
}

TEST_F(Options, TheAuxiliaryCancelPutsBackTheMarksItOpenedWith) {
  Begin(OneColumn({{"SpecID", "Kadeon"}, {"Auxili", "0101110010"}}));
  F7([&](Driver& in) {
    in.click(*dialog().HeightV);
    in.in_modal([&](Driver& aux_in) {
      // The two clicks would give "1101111010"; the cancel has to undo both of them.
      aux_in.click(aux().Auxili(0));
      aux_in.click(aux().Auxili(6));
      aux_in.key(fm::VK_ESCAPE);
    });
    in.key(fm::VK_F11);
    EXPECT_EQ(U8(aux().Flags()), "0101110010");
    EXPECT_EQ(Focus(), "HeightV");
    // an OK first, then a Cancel: the marks of that OK stay for the options OK
    in.in_modal([&](Driver& aux_in) {
      // This OK moves the state that a later cancel returns to: index 9 is now on, so the cancel
      // of the next opening takes back only index 2 and gives "0101110011", not the stored
      // "0101110010".
      aux_in.click(aux().Auxili(9));
      aux_in.key(fm::VK_RETURN);
    });
    in.key(fm::VK_F11);
    in.in_modal([&](Driver& aux_in) {
      aux_in.click(aux().Auxili(2));
      aux_in.key(fm::VK_ESCAPE);
    });
    in.key(fm::VK_F11);
    EXPECT_EQ(U8(aux().Flags()), "0101110011");
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(tool().Smr.Auxili), "0101110011");
}

TEST_F(Options, AShortStoredAuxiliHasTenFlagsAfterOk) {
  // Two digits are stored for ten flags. The missing eight count as off and OK writes them out as
  // 0. The second flag keeps its 1 although its box is disabled.
  Begin(OneColumn({{"SpecID", "Kadeon"}, {"Auxili", "11"}}));
  F7([&](Driver& in) {
    EXPECT_FALSE(aux().Auxili(1).Enabled());
    in.key(fm::VK_F12);
  });
  EXPECT_EQ(U8(tool().Smr.Auxili), "1100000000");
}

}  // namespace
}  // namespace qx::tool_screens
