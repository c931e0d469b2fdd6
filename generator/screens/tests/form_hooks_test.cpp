// The main screen's form hooks in the real program: the rows of an analysed form through the
// screen, the switch to update mode, the check messages and the window's unload query.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator/analysis/analyse/fill_rows.h"
#include "generator/analysis/read/form_reader.h"
#include "generator/analysis/read/summary_table.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/form_hooks.h"
#include "generator/screens/zornikas.h"
#include "platform/basic/variant.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
namespace sc = qx::screen;
using basic::ItemValue;
using qx::testing::Driver;

// Resolved from the tests' directory fixed at build time, so the working directory does not
// matter.
const std::filesystem::path kFixtures =
    std::filesystem::path(QX_SCREENS_TESTS_DIR) / "../../analysis/tests/projects";

// A null or empty value prints as "~", which keeps it apart from an item that holds an empty
// string.
std::string Shown(const ItemValue& v) {
  return v.is_null() || v.is_empty() ? "~" : text::to_utf8(basic::CStr(v));
}

// Each row becomes one string of cells parted by spaces, so a failed comparison prints readable
// rows instead of raw values.
std::vector<std::string> Lines(const std::vector<analysis::Row>& rows) {
  std::vector<std::string> out;
  for (const analysis::Row& row : rows) {
    std::string line;
    for (const ItemValue& v : row) line += (line.empty() ? "" : " ") + Shown(v);
    out.push_back(line);
  }
  return out;
}

// Runs the real program in a temporary folder. Analyse prepares the tool as a form analysis would,
// Call fires one form hook inside the driver, and Expected and OnScreen give the rows that should
// be there and those that are, in the same text form.
class FormHooks : public ::testing::Test {
 protected:
  // Declared first and so destroyed last: members go in reverse order, and the folder must outlast
  // the program working in it.
  qx::testing::TempFolder folder{"zornikas-hooks"};
  fm::Session s;
  Driver d{s};
  std::unique_ptr<Zornikas> program;
  // Collects the logs the program asks to show, in place of a viewer.
  std::vector<std::filesystem::path> shown_logs;

  void SetUp() override {
    // The program is built and started before the tool is adjusted, so the paths below replace
    // whatever the start has set.
    program = std::make_unique<Zornikas>(s, folder.path());
    ASSERT_TRUE(program->Start());
    d.run([&] { program->Show(); });
    analysis::Tool& t = tool();
    t.Paths.drives[u'C'] = folder.path();
    t.LogFolder = u"C:\\";
    t.ProjectPath = u"C:\\MINI.VBP";
    t.ShowLog = [this](const std::filesystem::path& log) { shown_logs.push_back(log); };
  }
  // The program goes while the session and the driver still exist. The message module is set
  // through a free function, not through the program, so it is reset separately to keep it from
  // reaching the next test.
  ~FormHooks() override {
    program.reset();
    runtime::QX_SetMessageModule({});
  }

  analysis::Tool& tool() { return program->tool; }
  sc::Screen& screen() { return *program->screen; }

  // Reads form FR_MINI and its summary table from `files` as the form analysis does; the
  // analysis reports nothing in a box.
  void Analyse(const std::vector<analysis::testing::ProjectFile>& files, bool with_table) {
    // The files must be on disk before the analysis opens them by the paths set below.
    analysis::testing::WriteProject(folder.path(), files);
    analysis::Tool& t = tool();
    t.BatchMode = true;
    t.FormPath = u"C:\\FR_MINI.FRM";
    t.FormFileName = u"FR_MINI.FRM";
    t.FormFolder = u"C:\\";
    t.SummaryTablePath = u"C:\\FR_MINI.SMR";
    // Empty while the form is read; MakeErDi afterwards runs in mode "Msg", which also stays set
    // for the test.
    t.AnalysisMode = u"";
    analysis::FrmAnalyze(t, t, t);
    ASSERT_EQ(t.AnalysisCode, 0) << text::to_utf8(t.AnalysisMessage);
    t.AnalysisMode = u"Msg";
    int code = 0;
    // Run after FrmAnalyze, whose item total it takes.
    analysis::MakeErDi(t, t, t, t, t.FormItemTotal, code);
    // A form without a summary table is an expected outcome with its own code, not a failure.
    ASSERT_EQ(code, with_table ? 0 : analysis::kSummaryTableMissing);
    // Switched back so that the hooks under test behave as in an interactive run and may open
    // boxes.
    t.BatchMode = false;
  }
  void AnalyseMini() { Analyse(analysis::testing::ReadFixture(kFixtures / "make"), true); }
  // A form of `count` head text boxes named `stem` and a number, and no summary table.
  void AnalyseTextBoxes(int count, const std::string& stem = "Item") {
    // The smallest form text needed here: a header, the boxes and the closing End.
    std::string form =
        "VERSION 5.00\nObject = \"{5E9E78A0-531B-11CF-91F6-C2863C385E30}#1.0#0\"; \"QXEDIT.OCX\"\n"
        "Begin VB.Form FR_Mini \n   ClientHeight    =   6000\n";
    // The boxes stand 300 apart, at 100, 400, 700 and so on, so no two share a position.
    for (int k = 0; k < count; ++k)
      form += "   Begin VB.TextBox HD_" + stem + std::to_string(k) + " \n      Left = 100\n" +
              "      Top = " + std::to_string(100 + 300 * k) + "\n      Text = \"A\"\n   End\n";
    form += "End\n";
    Analyse({{"FR_MINI.FRM", form}}, false);
  }

  // The rows FillRows gives for the analysed form, seen by a recording screen.
  std::vector<std::string> Expected() {
    // FillRows writes to whatever screen the tool points at, so a recorder stands in while it
    // runs. The real port must be put back before the recorder goes out of scope.
    analysis::testing::RecordingScreen recording;
    analysis::MainScreenPort* real = tool().Screen;
    tool().Screen = &recording;
    analysis::FillRows(tool(), tool());
    tool().Screen = real;
    return Lines(recording.rows);
  }
  // Every line's items as the screen holds them, shown or scrolled out.
  std::vector<std::string> OnScreen() {
    // Reads the items directly instead of through ScreenPort::Rows, so the port's writing is not
    // checked by its own reading.
    std::vector<analysis::Row> rows;
    for (int line = 0; line < screen().pp.UsedLines1; ++line) {
      analysis::Row row;
      for (size_t c = 0; c < row.size(); ++c)
        row[c] = sc::ItemOf(screen(), kMainBodyColumns[c], line).Value;
      rows.push_back(row);
    }
    return Lines(rows);
  }

  // The code is handed on in the call; ErrorMsg is the event that is given one here.
  ItemValue Call(sc::FormEvent event, ItemValue code = {}) {
    const sc::FormHook* hook = program->hooks.find(event);
    EXPECT_NE(hook, nullptr);
    ItemValue answer;
    // The expectation above has already recorded the failure; returning keeps a null hook from
    // being called.
    if (!hook) return answer;
    d.run([&] {
      sc::FormCall call{screen(), screen().pp};
      call.code = code;
      answer = (*hook)(call);
    });
    return answer;
  }
};

// ---- the rows -------------------------------------------------------------------------------

TEST_F(FormHooks, CurrentFillsEachLineWithTheRowOfTheAnalysedForm) {
  AnalyseMini();
  // Taken before the hook runs, and from the same analysed form, so both sides start from equal
  // input.
  const std::vector<std::string> expected = Expected();
  ASSERT_FALSE(expected.empty());
  const ItemValue answer = Call(sc::FormEvent::Current);
  // The hook answers the number of rows it filled in.
  EXPECT_EQ(basic::CLng(answer), static_cast<int>(expected.size()));
  EXPECT_EQ(OnScreen(), expected);
  EXPECT_EQ(Shown(sc::ItemOf(screen(), u"HD_Project").Value), "Mini");
}

TEST_F(FormHooks, LinesBelowTheShownRowsHoldTheirRowsToo) {
  AnalyseTextBoxes(14);
  const std::vector<std::string> expected = Expected();
  ASSERT_EQ(expected.size(), 14u);
  Call(sc::FormEvent::Current);
  // Makes sure of the premise: if all 14 lines fitted on the screen, the comparison below would
  // say nothing about lines scrolled out.
  ASSERT_GT(screen().pp.UsedLines1, screen().pp.LastShown1 + 1);
  EXPECT_EQ(OnScreen(), expected);
}

TEST_F(FormHooks, LastAndNextFillTheLinesAgain) {
  AnalyseMini();
  const std::vector<std::string> expected = Expected();
  for (sc::FormEvent event : {sc::FormEvent::Last, sc::FormEvent::Next}) {
    // Clears the lines before each event, so rows left by the earlier one cannot pass for a new
    // fill.
    d.run([&] { program->port.Rows({}); });
    ASSERT_EQ(screen().pp.UsedLines1, 0);
    const ItemValue answer = Call(event);
    EXPECT_EQ(basic::CLng(answer), static_cast<int>(expected.size()));
    EXPECT_EQ(OnScreen(), expected);
  }
}

TEST_F(FormHooks, TheFirstFillAfterTheSwitchToUpdateModeReportsEachLongNameOnce) {
  AnalyseTextBoxes(1, "LongItemName");
  // "0" switches long names off, so a name over the limit has to be reported.
  tool().Smr.LongItemN = u"0";
  // The switch to update mode arms the check that the next Current performs.
  Call(sc::FormEvent::UpdateC);
  // The answer is queued beforehand, because the box opens while the hook is still running.
  d.answer_box(fm::vbOK);
  Call(sc::FormEvent::Current);
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(text::to_utf8(d.boxes()[0].box.prompt),
            "データ項目 LongItemName0 のコントロール略称の長さを８文字以下にしてください。\r\n"
            "または､ﾌﾟﾛｼﾞｪｸﾄの各画面の設定というダイアログボックスの中の「37文字の長い名前」を指定"
            "してください。");
  EXPECT_TRUE(program->main.MN_DetailF->Enabled());
  EXPECT_EQ(text::to_utf8(program->main.CM_DetailF->Caption()), "名前 (F5)");
  // the check is spent until the next switch to update mode
  Call(sc::FormEvent::Current);
  // The driver keeps the boxes it has seen, so a count still at 1 means that the second fill
  // opened none.
  EXPECT_EQ(d.boxes().size(), 1u);
}

// One name and whether it goes over the limit; the digit added by AnalyseTextBoxes counts as part
// of it.
struct LongNameCase {
  const char* name;
  const char* stem;  // the text box is named HD_ followed by the stem and "0"
  bool reported;
};
// Lets the test framework name the case in its messages instead of dumping the bytes of the
// struct.
void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }

class LongNameReport : public FormHooks, public ::testing::WithParamInterface<LongNameCase> {};

// The limit is 8 bytes, a double-byte character counting two.
TEST_P(LongNameReport, ComesForANameWiderThanEightBytes) {
  const LongNameCase& c = GetParam();
  AnalyseTextBoxes(1, c.stem);
  tool().Smr.LongItemN = u"0";
  Call(sc::FormEvent::UpdateC);
  // Queued for the unreported cases too, where no box comes to use it.
  d.answer_box(fm::vbOK);
  Call(sc::FormEvent::Current);
  EXPECT_EQ(d.boxes().size(), c.reported ? 1u : 0u);
  // With long names off, the menu entry is enabled only when a name was too long.
  EXPECT_EQ(program->main.MN_DetailF->Enabled(), c.reported);
}

// With the added "0": "Item0120" is 8 bytes and passes, "Item01230" is 9 and is reported. "あああa0"
// makes 3 * 2 + 2 = 8 and passes, "ああああ0" makes 4 * 2 + 1 = 9 and is reported.
INSTANTIATE_TEST_SUITE_P(
    Names, LongNameReport,
    ::testing::Values(
        LongNameCase{"EightLetters", "Item012", false},
        LongNameCase{"NineLetters", "Item0123", true},
        LongNameCase{"ThreeDoubleByteCharactersAndTwoLettersInEightBytes", "あああa", false},
        LongNameCase{"FourDoubleByteCharactersAndALetterInNineBytes", "ああああ", true}),
    qx::testing::ByName());

TEST_F(FormHooks, LongNamesAreNotReportedWhenLongNamesAreOn) {
  AnalyseTextBoxes(1, "LongItemName");
  // The same name as in the reporting test; only this setting differs, so the missing box is due
  // to it.
  tool().Smr.LongItemN = u"1";
  Call(sc::FormEvent::UpdateC);
  Call(sc::FormEvent::Current);
  EXPECT_TRUE(d.boxes().empty());
  // With long names on, the menu entry is enabled without any report.
  EXPECT_TRUE(program->main.MN_DetailF->Enabled());
}

// ---- head counts -------------------------------------------------------------------------------

struct HeadCountCase {
  // One summary table and the four head counts it should lead to, written as Shown prints them.
  const char* name;
  const char* max_details;  // the table's MaxDetails numbers, none when null
  bool body;                // whether the form keeps its body item
  const char* body_c;       // HD_BodyC, HD_DataC, HD_DenbunC, HD_BodyB as shown ("~" empty)
  const char* data_c;
  const char* denbun_c;
  const char* body_b;
};

class HeadCounts : public FormHooks, public ::testing::WithParamInterface<HeadCountCase> {};

TEST_P(HeadCounts, ShowTheTablesRowCounts) {
  const HeadCountCase& c = GetParam();
  std::vector<analysis::testing::ProjectFile> files =
      analysis::testing::ReadFixture(kFixtures / "make");
  // The fixture is changed in memory only; Analyse then writes the changed copy to the temporary
  // folder.
  for (analysis::testing::ProjectFile& f : files) {
    if (f.name == "FR_MINI.SMR" && c.max_details)
      f.text += std::string("MaxDetails = ") + c.max_details + "\n";
    if (f.name == "FR_MINI.FRM" && !c.body) {
      // Cuts from the start of BD_Qty up to the start of TL_Sum, so the tail item stays and only
      // the body goes. This needs BD_Qty to stand before TL_Sum in the fixture.
      const size_t from = f.text.find("   Begin VB.TextBox BD_Qty");
      f.text.erase(from, f.text.find("   Begin VB.TextBox TL_Sum") - from);
    }
  }
  Analyse(files, true);
  Call(sc::FormEvent::Current);
  const auto shown = [&](const char16_t* name) { return Shown(sc::ItemOf(screen(), name).Value); };
  EXPECT_EQ(shown(u"HD_BodyC"), c.body_c);
  EXPECT_EQ(shown(u"HD_DataC"), c.data_c);
  EXPECT_EQ(shown(u"HD_DenbunC"), c.denbun_c);
  EXPECT_EQ(shown(u"HD_BodyB"), c.body_b);
}

// In "7 7 0 0 2 1 7 0 0 0" the first number is the data rows, the second the detail rows and the
// fifth the columns: 7 / 2 = 3.5 is shown. The seventh is the slip count; here it equals the data
// rows and is left empty, whereas 3 beside 9 data rows is shown.
INSTANTIATE_TEST_SUITE_P(
    Table, HeadCounts,
    ::testing::Values(
        // seven detail rows in two columns: the exact quotient, the slip count equal to the data
        // rows left empty
        HeadCountCase{"SevenRowsInTwoColumns", "7 7 0 0 2 1 7 0 0 0", true, "3.5", "7", "~", "2"},
        HeadCountCase{"ASlipCountOfItsOwn", "9 4 0 0 1 1 3 0 0 0", true, "4", "9", "3", "1"},
        // no MaxDetails line: the counts are none, shown as one row each
        HeadCountCase{"NoCountsShowOneRowEach", nullptr, true, "1", "1", "1", "1"},
        HeadCountCase{"NoBodyItemsLeaveTheBodyCountsEmpty", nullptr, false, "~", "~", "~", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- update mode ------------------------------------------------------------------------------

TEST_F(FormHooks, UpdateEMakesTheScreenReadyAndTidiesTheWindow) {
  AnalyseMini();
  Call(sc::FormEvent::Current);
  // Set to false so that the true seen later can only come from UpdateE.
  screen().pp.Ready = false;
  // Any value other than 0 will do; it shows that UpdateE resets the step.
  tool().HelpBoxStep = 99;
  EXPECT_TRUE(sc::HookTrue(Call(sc::FormEvent::UpdateC)));
  Call(sc::FormEvent::UpdateE);
  EXPECT_TRUE(screen().pp.Ready);
  EXPECT_EQ(tool().HelpBoxStep, 0);
  EXPECT_FALSE(program->help_box.Visible());
  EXPECT_FALSE(program->main.TX_StartMsg->Visible());
  EXPECT_TRUE(program->main.CS_TypeNm->Enabled());
  // one section only: no section jumps
  for (fm::CommandButton* jump : {program->main.CM_ToHead, program->main.CM_ToBody,
                                  program->main.CM_ToEBody, program->main.CM_ToTail})
    EXPECT_FALSE(jump->Visible());
}

TEST_F(FormHooks, AfterUpdateEF10ReachesTheEndCommand) {
  AnalyseMini();
  Call(sc::FormEvent::Current);
  // First half: the screen is not ready, and CleanMode 0 stands for typed input. That no box comes
  // is then due to Ready and not to an unchanged screen.
  screen().pp.Ready = false;
  screen().pp.CleanMode = 0;
  // The key goes to the window through the focused control, so one must have the focus first.
  d.run([&] { program->main.TX_CursorRest->SetFocus(); });
  d.key(fm::VK_F10);
  EXPECT_TRUE(d.boxes().empty());  // not ready: the key does nothing
  Call(sc::FormEvent::UpdateE);
  // Something was typed: the end command asks before it ends.
  screen().pp.CleanMode = 0;
  // Cancel keeps the program running, so the box can be examined and the fixture taken down as
  // usual.
  d.answer_box(fm::vbCancel);
  d.key(fm::VK_F10);
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_NE(text::to_utf8(d.boxes()[0].box.prompt).find("終了"), std::string::npos)
      << text::to_utf8(d.boxes()[0].box.prompt);
}

TEST_F(FormHooks, MoreItemsThanLinesEndTheRunWithoutAPartialScreen) {
  // One item more than the screen has lines for, the smallest number that has to be turned down.
  AnalyseTextBoxes(analysis::kRowCapacity + 1);
  d.answer_box(fm::vbOK);
  bool ended = false;
  // The hook is called directly rather than through Call, so that ProgramEnd is caught inside the
  // driver's run and does not travel through it.
  d.run([&] {
    try {
      sc::FormCall call{screen(), screen().pp};
      (*program->hooks.find(sc::FormEvent::Current))(call);
    } catch (const fm::ProgramEnd&) {
      ended = true;
    }
  });
  EXPECT_TRUE(ended);
  ASSERT_EQ(d.boxes().size(), 1u);
  // 0x70 masks the icon bits of a message box style, so the buttons do not affect the comparison.
  EXPECT_EQ(d.boxes()[0].box.style & 0x70, fm::vbCritical);
  // No line is in use and the first cell is blank: the refusal came before any row was written.
  EXPECT_EQ(screen().pp.UsedLines1, 0);
  EXPECT_EQ(Shown(sc::ItemOf(screen(), u"BD_ObjAbbr", 0).Value), "~");
  // The log must be closed although the run ended through an exception.
  EXPECT_EQ(tool().Log.state(), analysis::RunLogFile::State::Closed);
}

TEST_F(FormHooks, InMsgModeUpdateEShowsTheJumpsOfTheSectionsThatHaveControls) {
  AnalyseTextBoxes(12);
  Call(sc::FormEvent::Current);
  // As if the list had found items of two sections, more than the shown rows.
  tool().Items.Head = 6;
  // Together with the head count this makes two sections with items, while the total of 12 matches
  // the lines that were filled.
  tool().Items.Tail = 6;
  tool().Items.Total = 12;
  Call(sc::FormEvent::UpdateE);
  EXPECT_TRUE(program->main.CM_ToHead->Visible());
  EXPECT_FALSE(program->main.CM_ToBody->Visible());
  EXPECT_FALSE(program->main.CM_ToEBody->Visible());
  EXPECT_FALSE(program->main.CM_ToTail->Visible());
  // In another mode the buttons keep their state.
  tool().AnalysisMode = u"MsgLess";
  // With the tail empty only one section is left, which would hide the jumps in mode "Msg". In
  // "MsgLess" they stay, and the same counts hide them once the mode is back.
  tool().Items.Tail = 0;
  Call(sc::FormEvent::UpdateE);
  EXPECT_TRUE(program->main.CM_ToHead->Visible());
  tool().AnalysisMode = u"Msg";
  Call(sc::FormEvent::UpdateE);
  EXPECT_FALSE(program->main.CM_ToHead->Visible());
}

TEST_F(FormHooks, InBatchModeUpdateELeavesTheScreenNotReady) {
  AnalyseMini();
  // Starts as not ready, so a hook that set it in batch mode would be noticed.
  screen().pp.Ready = false;
  tool().BatchMode = true;
  Call(sc::FormEvent::UpdateE);
  EXPECT_FALSE(screen().pp.Ready);
}

TEST_F(FormHooks, UpdateCEmptiesTheChangeNotes) {
  // Both notes are filled first; empty ones would pass without the hook doing anything.
  program->notes.OptionsNote = std::u16string(kOptionsNote);
  program->notes.FuncKeyNote = std::u16string(kFuncKeyNote);
  Call(sc::FormEvent::UpdateC);
  EXPECT_TRUE(program->notes.OptionsNote.empty());
  EXPECT_TRUE(program->notes.FuncKeyNote.empty());
  // Picture 0 is the normal look, so the tool buttons have been released as well.
  EXPECT_EQ(program->main.CM_Execute->Picture(), program->main.IM_Execute[0]->Picture());
}

TEST_F(FormHooks, InEditionHhhUpdateCKeepsTheSelectButtonDimmed) {
  // Changed only after the window was shown, so the load ran under the edition set at the start
  // and just the release of the buttons sees this one.
  tool().Edition = u"hhh";
  MainForm& m = program->main;
  // Dimmed first, because in this edition the release leaves the button's picture alone and it
  // must already be the dimmed one.
  d.run([&] { program->port.DimToolButtons(); });
  Call(sc::FormEvent::UpdateC);
  EXPECT_EQ(m.IM_SelectCm[0]->Picture(), m.IM_SelectCm[2]->Picture());
  EXPECT_EQ(m.IM_SelectCm[1]->Picture(), m.IM_SelectCm[2]->Picture());
  EXPECT_EQ(m.CM_SelectCm->Picture(), m.IM_SelectCm[2]->Picture());
  // The other buttons are released as usual, so the exception covers the select button alone.
  EXPECT_EQ(m.CM_OptForm->Picture(), m.IM_OptForm[0]->Picture());
}

TEST_F(FormHooks, BatchAnswersTheBatchModeAndInitAnswersTrue) {
  EXPECT_FALSE(sc::HookTrue(Call(sc::FormEvent::Batch)));
  tool().BatchMode = true;
  EXPECT_TRUE(sc::HookTrue(Call(sc::FormEvent::Batch)));
  EXPECT_TRUE(sc::HookTrue(Call(sc::FormEvent::Init)));
}

// ---- check messages ---------------------------------------------------------------------------

struct MessageCase {
  const char* name;
  int code;
  const char* text;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// Checks the text twice, once straight from CheckMessage and once as it arrives on the window.
class CheckMessages : public FormHooks, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(CheckMessages, ShowTheTextInRedWithABeepAndTheErrorLamp) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(text::to_utf8(CheckMessage(c.code)), c.text);
  // Beeps are compared with the count before the call, so earlier ones do not matter.
  const int beeps = d.beeps();
  // Narrowed to 16 bits, the size of a Basic Integer.
  Call(sc::FormEvent::ErrorMsg, ItemValue(static_cast<std::int16_t>(c.code)));
  EXPECT_EQ(d.beeps(), beeps + 1);
  EXPECT_EQ(program->main.Lamp->Picture(), program->main.IM_Lamp[1]->Picture());
  // 255 is pure red: Basic colours keep red in the low byte.
  EXPECT_EQ(program->main.TX_Message->ForeColor(), 255);
  // Looks for the text within the caption, which may hold more than the message.
  EXPECT_NE(text::to_utf8(program->main.TX_Message->Caption()).find(c.text), std::string::npos);
}

// 999 and 0 have no text of their own and fall back to the system error, which carries the number
// so that the unknown code can be traced.
INSTANTIATE_TEST_SUITE_P(
    Codes, CheckMessages,
    ::testing::Values(
        MessageCase{"AppType", 140,
                    "アプリの型に誤りがあります。メニュー「操作」の候補の一覧を参照してください。"},
        MessageCase{"LongName", 234,
                    "名前を８文字以下にするか、ﾌﾟﾛｼﾞｪｸﾄの各画面の設定で「37文字の長い名前」にしてく"
                    "ださい。"},
        MessageCase{"SignedLength", 331,
                    "符数の場合、項目長の左欄には　2 以上の数を指定してください。"},
        MessageCase{"VirtualFormatNoCheckGivesIt", 450,
                    "バーチャル項目には、Format 文字の指定ができません。"},
        MessageCase{"PreCheck", 520, "入力チェック前処理としては、F I N が指定できます。"},
        MessageCase{"UnknownCode", 999, "システムエラー!!! (登録されていないメッセージ 999)"},
        MessageCase{"ZeroIsUnknown", 0, "システムエラー!!! (登録されていないメッセージ 0)"}),
    qx::testing::ByName());

TEST(CheckMessageTable, HasATextForEachOfTheFortyThreeCodes) {
  const int codes[] = {140, 150, 160, 161, 162, 170, 220, 221, 222, 230, 231, 232, 233, 234, 250,
                       251, 252, 253, 260, 261, 262, 310, 331, 410, 420, 425, 426, 427, 428, 429,
                       430, 437, 438, 439, 440, 450, 460, 461, 470, 480, 481, 510, 520};
  // Guards the list itself, so a code dropped from it by mistake does not go unnoticed.
  ASSERT_EQ(std::size(codes), 43u);
  // An unknown code gives the system error text, so its absence shows that the code has an entry.
  for (int code : codes)
    EXPECT_EQ(CheckMessage(code).find(u"システムエラー"), std::u16string::npos) << code;
}

// ---- the unload query -------------------------------------------------------------------------

struct UnloadCase {
  const char* name;
  // The unload mode as Visual Basic passes it: 0 the window's own close, 1 the program's code, 2
  // Windows ending the session, 3 the task manager.
  int mode;
  // Whether something was typed into the screen.
  bool edited;
  // Whether a change note is pending, which calls for a question even when nothing was typed.
  bool noted;
  int answer;  // the box's answer; 0: no box is expected
  bool ends;   // the run is given up and the program ends
  // Whether the log goes to the viewer. Among the cases that end the run, it does for modes 0 and
  // 3 and not for the log-out.
  bool log_shown;
  const char* prompt;  // the question, when one is asked
};

void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class UnloadQuery : public FormHooks, public ::testing::WithParamInterface<UnloadCase> {};

TEST_P(UnloadQuery, AsksWhenSomethingWouldBeLostAndGivesTheRunUpOnOk) {
  const UnloadCase& c = GetParam();
  screen().pp.OperationMode = 4;
  // An unchanged screen has a CleanMode equal to its operation mode; 0 marks typed input.
  screen().pp.CleanMode = c.edited ? 0 : 4;
  if (c.noted) program->notes.OptionsNote = std::u16string(kOptionsNote);
  // Without a queued answer the case also claims that no question comes, which is checked below.
  if (c.answer) d.answer_box(c.answer);
  winapi::RecordingApi api;
  // From here to the end of the test, calls to the Windows API are recorded instead of carried
  // out.
  winapi::ScopedApi use(api);
  bool refused = false;
  bool ended = false;
  d.run([&] {
    try {
      // True refuses the unload. When the program ends instead, the exception skips the assignment
      // and the variable stays false.
      refused = program->hooks.query_unload(screen(), c.mode);
    } catch (const fm::ProgramEnd&) {
      ended = true;
    }
  });
  if (c.answer) {
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_EQ(text::to_utf8(d.boxes()[0].box.prompt), c.prompt);
    EXPECT_EQ(d.boxes()[0].box.style, fm::vbCritical | fm::vbOKCancel);
  } else {
    EXPECT_TRUE(d.boxes().empty());
  }
  EXPECT_EQ(ended, c.ends);
  // A cancelled question refuses the unload. The program's own unload ends nothing and is not
  // refused either, hence the second condition.
  EXPECT_EQ(refused, !c.ends && c.mode != fm::vbFormCode);
  EXPECT_EQ(!shown_logs.empty(), c.log_shown);
  // Matched by its beginning, so whatever the record holds after the name does not matter.
  const bool purged = std::any_of(api.calls.begin(), api.calls.end(), [](const std::string& call) {
    return call.starts_with("CspPurgeFilterReq");
  });
  EXPECT_EQ(purged, c.ends);
  if (c.ends) {
    // The log is written in code page 932 and has to be converted before it can be compared with
    // UTF-8 text.
    const std::string log = text::to_utf8(text::from_cp932(folder.read("ZORNIKA.LOG")));
    EXPECT_NE(log.find("● C:\\MINI.VBP に関する処理が中断されました。"), std::string::npos);
  }
}

// The question names what would be lost: typed data of the summary table here, changed project
// settings in kNoted.
const char kEdited[] =
    "強制終了します｡こうすると、総括表にインプットしたデータが有効になりません。";
const char kNoted[] = "強制終了します｡こうすると、ﾌﾟﾛｼﾞｪｸﾄの各画面の設定が有効になりません。";

// The log-out cases differ from the close in two ways: an unchanged screen is given up without a
// question, and the log is not shown. The last case has both typed input and a note, yet nothing
// is asked, because the program itself unloads the window.
INSTANTIATE_TEST_SUITE_P(
    Modes, UnloadQuery,
    ::testing::Values(
        UnloadCase{"CloseUnchangedAsksTheShortQuestion", 0, false, false, fm::vbOK, true, true,
                   "強制終了します｡"},
        UnloadCase{"CloseEditedAsksNamingTheSummaryTable", 0, true, false, fm::vbOK, true, true,
                   kEdited},
        UnloadCase{"CloseCancelledIsRefused", 0, true, false, fm::vbCancel, false, false, kEdited},
        UnloadCase{"TaskManagerAsksLikeClose", 3, false, true, fm::vbOK, true, true, kNoted},
        UnloadCase{"LogOutUnchangedGivesUpWithoutAQuestionOrViewer", 2, false, false, 0, true,
                   false, ""},
        UnloadCase{"LogOutEditedAsksAndOkGivesUpWithoutViewer", 2, true, false, fm::vbOK, true,
                   false, kEdited},
        UnloadCase{"LogOutWithAChangeNoteAsks", 2, false, true, fm::vbOK, true, false, kNoted},
        UnloadCase{"LogOutCancelledCancelsTheLogOut", 2, true, false, fm::vbCancel, false, false,
                   kEdited},
        UnloadCase{"TheProgramsOwnUnloadGoesOn", fm::vbFormCode, true, true, 0, false, false, ""}),
    qx::testing::ByName());

}  // namespace
}  // namespace qx::tool_screens
