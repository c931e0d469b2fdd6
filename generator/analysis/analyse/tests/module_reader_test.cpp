// The module reader: the Option Explicit rule, the equates, the versions of the message library and
// of the runtime's library modules, the routine headers handed to the recogniser (seen in the
// routine table and the list of general routines), and the list of general routines itself.
#include "generator/analysis/analyse/module_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generator/analysis/analyse/routine_list.h"
#include "generator/analysis/analyse/routine_table.h"
#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/paths.h"

namespace qx::analysis {
namespace {

using qx::testing::ByName;
using qx::testing::TempFolder;
using text::to_utf8;

// This is the part of the message after the module's path. It contains the default product name,
// so the test that changes the name spells out its own text.
const ustring kNoOptionExplicitTail =
    u"の先頭が Option Explicit でありません。\r\n"
    u"ZORNIKA による支援モードから Visual Basic 直面モードに切り換えて、\r\n"
    u"モジュールの先頭に Option Explicit を付けてください。";

// The text names the module by its file name alone, unlike the Option Explicit message, which
// shows the path.
ustring WrongVersionText(ustring_view file_name) {
  return u"モジュール " + ustring(file_name) +
         u" のバージョンレベルが合っていないので、生成できません。";
}

// A tool in the interactive analysis whose log lies in a folder of its own, the fixture modules
// written below it as the development environment leaves them, and a driver that answers the
// boxes.
struct ModuleReaderTest : ::testing::Test {
  // The driver takes the session by reference, so the session has to be declared before it. The
  // folder comes first and is therefore removed last, after the tool that logs into it.
  TempFolder dir;
  Tool tool;
  testing::RecordingScreen screen;
  forms::Session s;
  qx::testing::Driver d{s};
  // The paths handed to the log viewer are collected here, so a test can tell whether the log was
  // shown, how often, and which file it was.
  std::vector<std::filesystem::path> shown;

  ModuleReaderTest() {
    tool.Paths.start_folder = dir.path();
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.Screen = &screen;
    // The project lies in the folder p beneath the one that holds the log, so project files and
    // log do not mix.
    tool.ProjectPath = winapi::WindowsPath(dir / "p" / "受注.vbp", tool.Paths);
    tool.FormFileName = u"FR_QXVB.frm";
    tool.FormBaseName = u"QXVB";
    tool.AnalysisMode = u"Msg";
    // The viewer callback refers to this fixture through its this pointer, which holds as long as
    // the tool, a member of the same fixture, is the only one to call it.
    tool.ShowLog = [this](const std::filesystem::path& log) { shown.push_back(log); };
    testing::WriteProject(dir / "p", testing::ReadFixture(QX_ANALYSIS_FIXTURES "/modules"));
  }

  // This only builds a path and does not look for the file, so a test can also name a module that
  // cannot be opened.
  ustring Module(const std::string& name) const {
    return winapi::WindowsPath(dir / "p" / name, tool.Paths);
  }
  // A module of the test's own, from UTF-8 text.
  ustring Write(const std::string& name, const std::string& text) const {
    // Modules written by a test go into a folder of their own, so they cannot overwrite a fixture
    // module of the same name.
    testing::WriteProject(dir / "own", {{name, text}});
    return winapi::WindowsPath(dir / "own" / name, tool.Paths);
  }
  void Read(const ustring& path) {
    // The reading goes through the driver because a wrong version ends the program from inside the
    // call. The driver takes up that end, and the test can then ask ended().
    d.run([&] { BasAnalyze(tool, tool, tool, tool, path, FileName(path)); });
  }
  void Check(const ustring& path) {
    // Library modules have an entry point of their own. It checks header and version, and the
    // tests expect no entries in the routine tables from it.
    d.run([&] { LibVersionCheck(tool, tool, tool, path, FileName(path)); });
  }
  // Without a backslash rfind answers npos, and npos + 1 wraps to 0, so the whole text is
  // returned.
  static ustring FileName(const ustring& path) { return path.substr(path.rfind(u'\\') + 1); }
  ustring Log() const { return text::from_cp932(dir.read("ZORNIKA.LOG")); }
  // A body item of the form, so that routines of its abbreviation are hooks.
  void Item(const ustring& full_name) {
    // The item has to be entered before the module is read. Without it, a routine such as
    // Kingaku_INITVAL counts as a general routine and not as a hook.
    CtlRecord r;
    r.Name = full_name;
    r.Module = tool.FormFileName;
    r.Class = u"TEXTBOX";
    ObjAppendSub(tool, tool, r);
  }
  // The reports so far, read back from the log: style and text.
  std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    const std::string log = to_utf8(Log());
    for (size_t at = 0; at < log.size();) {
      const size_t end = log.find("\r\n", at);
      // For a last line without a line end, end is npos; substr then stops at the end of the text,
      // and the next statement ends the loop.
      const std::string line = log.substr(at, end - at);
      at = end == std::string::npos ? log.size() : end + 2;
      if (line.size() > 3)
        out.push_back((line[0] == '*' ? "64 " : line[0] == '!' ? "48 " : "?? ") + line.substr(3));
    }
    return out;
  }
  std::vector<ustring> RoutineNames() const { return tool.RoutineNameList; }

  // The run ended for a wrong version of `file_name`: the critical report boxed and logged, the
  // closing rule, the log shown, no abort line, and the program ended.
  void ExpectWrongVersionEnd(ustring_view file_name) {
    // The box is counted first, since the next lines read its entry and would reach past the end
    // of an empty list.
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_EQ(d.boxes()[0].box.prompt, WrongVersionText(file_name));
    EXPECT_EQ(d.boxes()[0].box.style, forms::vbCritical);
    // The whole log is compared, so any line besides the report and the closing rule, such as an
    // abort line, would fail here.
    EXPECT_EQ(Log(), u"X0 " + WrongVersionText(file_name) + u"\r\n" + ustring(80, u'-') + u"\r\n");
    EXPECT_EQ(tool.Log.state(), RunLogFile::State::Closed);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], dir / "ZORNIKA.LOG");
    EXPECT_TRUE(d.ended());
  }
  // The opposite of the check above: no box, no end, no log viewer and no error code. It does not
  // look at the log itself.
  void ExpectRunGoesOn() {
    EXPECT_TRUE(d.boxes().empty());
    EXPECT_FALSE(d.ended());
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(tool.AnalysisCode, 0);
  }
};

// ---- the Option Explicit rule ----

struct HeaderCase {
  const char* name;
  std::string text;
  // Zero stands for a module that is accepted. Otherwise the reader leaves its code in
  // AnalysisCode and the text in AnalysisMessage, without ending the program.
  int code;
  size_t general;  // the routine A_B, listed when the module is read
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

// ModuleReaderTest is already a Google Test fixture, so only the parameter interface is added.
// TestWithParam would bring in the test base class a second time.
struct OptionExplicitRule : ModuleReaderTest, ::testing::WithParamInterface<HeaderCase> {};

TEST_P(OptionExplicitRule, HoldsForTheFirstLineAfterTheAttributeLines) {
  const HeaderCase& c = GetParam();
  const ustring path = Write("MOD.BAS", c.text);
  Read(path);
  EXPECT_EQ(tool.AnalysisCode, c.code);
  if (c.code) {
    // The message is checked only when an error is expected. It has no blank between モジュール and the
    // path, whereas the message for a module that cannot be opened has one.
    EXPECT_EQ(tool.AnalysisMessage, u"モジュール" + ShownPath(tool, path) + kNoOptionExplicitTail);
  }
  // This shows whether the reading went on past the header: A_B is listed when the rule holds, and
  // nothing is listed when it is broken.
  EXPECT_EQ(tool.GnrlRoutine.size(), c.general);
  EXPECT_FALSE(d.ended());
}

// Only the VB_Name attribute lines may come before Option Explicit. An empty line, a comment, an
// equate or another attribute such as VB_Exposed breaks the rule, even if Option Explicit follows
// directly. Case and surrounding blanks do not matter.
INSTANTIATE_TEST_SUITE_P(
    Modules, OptionExplicitRule,
    ::testing::Values(
        HeaderCase{"OptionExplicitFirst", "Option Explicit\nSub A_B()\n", 0, 1},
        HeaderCase{
            "AttributeLinesInEitherSpellingBefore",
            "Attribute VB_Name = \"M\"\nATTRIBUTE VB_NAME=\"M\"\noption explicit\nSub A_B()\n", 0,
            1},
        HeaderCase{"BlanksAroundOptionExplicit", "   Option Explicit   \nSub A_B()\n", 0, 1},
        HeaderCase{"AnEmptyLineBeforeOptionExplicit",
                   "Attribute VB_Name = \"M\"\n\nOption Explicit\nSub A_B()\n",
                   kModuleWithoutOptionExplicit, 0},
        HeaderCase{"ACommentBeforeOptionExplicit", "' notes\nOption Explicit\nSub A_B()\n",
                   kModuleWithoutOptionExplicit, 0},
        HeaderCase{"AnEquateBeforeOptionExplicit", "REM EQU Kingaku = 金額\nOption Explicit\n",
                   kModuleWithoutOptionExplicit, 0},
        HeaderCase{"AnotherAttributeBeforeOptionExplicit",
                   "Attribute VB_Name = \"M\"\nAttribute VB_Exposed = False\nOption Explicit\n",
                   kModuleWithoutOptionExplicit, 0},
        HeaderCase{"OptionExplicitMissing", "Sub A_B()\nEnd Sub\n", kModuleWithoutOptionExplicit,
                   0}),
    ByName());

TEST_F(ModuleReaderTest, TheFixtureWithAnEmptyFirstLineGets16686WithItsText) {
  Read(Module("EMPTYFST.BAS"));
  // The number and the text are written out here instead of using the constants, so a change to
  // either of them is noticed.
  EXPECT_EQ(tool.AnalysisCode, 16686);
  EXPECT_EQ(tool.AnalysisMessage,
            u"モジュール" + ShownPath(tool, Module("EMPTYFST.BAS")) +
                u"の先頭が Option Explicit でありません。\r\n"
                u"ZORNIKA による支援モードから Visual Basic 直面モードに切り換えて、\r\n"
                u"モジュールの先頭に Option Explicit を付けてください。");
  EXPECT_TRUE(tool.RoutineTable.empty());
  EXPECT_TRUE(tool.GnrlRoutine.empty());
  EXPECT_TRUE(d.boxes().empty());  // the form analysis reports it
}

TEST_F(ModuleReaderTest, TheFixtureWithAttributeLinesIsRead) {
  Read(Module("ATTRIB.BAS"));
  // Attribute lines at the head of the module do not count as a breach of the rule, so the reading
  // reaches the routine checked below.
  EXPECT_EQ(tool.AnalysisCode, 0);
  // The form has no item Kingaku here.
  EXPECT_EQ(tool.GnrlRoutine, (std::vector<ustring>{u"Function Kingaku_INITVAL() As Integer"}));
}

TEST_F(ModuleReaderTest, TheProductNameOfTheEditionStandsInTheMessage) {
  tool.ProductName = u"QUELLOR";
  // The empty first line breaks the header rule and so produces the message whose product name is
  // under test.
  const ustring path = Write("MOD.BAS", "\nOption Explicit\n");
  Read(path);
  EXPECT_EQ(
      tool.AnalysisMessage,
      u"モジュール" + ShownPath(tool, path) +
          u"の先頭が Option Explicit でありません。\r\nQUELLOR による支援モードから Visual Basic "
          u"直面モードに切り換えて、\r\nモジュールの先頭に Option Explicit を付けてください。");
}

TEST_F(ModuleReaderTest, AnUnopenableModuleGets16685WithTheSystemsReasonInEitherReader) {
  const ustring path = Module("MISSING.BAS");
  for (const bool library : {false, true}) {
    // Both values are cleared for the second pass. Otherwise the result of BasAnalyze would still
    // stand there and satisfy the checks even if LibVersionCheck set nothing.
    tool.AnalysisCode = 0;
    tool.AnalysisMessage.clear();
    if (library)
      Check(path);
    else
      Read(path);
    EXPECT_EQ(tool.AnalysisCode, 16685) << library;
    const ustring head = u"モジュール " + ShownPath(tool, path) + u" がオープンできません。\r\n(";
    ASSERT_TRUE(tool.AnalysisMessage.starts_with(head)) << to_utf8(tool.AnalysisMessage);
    EXPECT_TRUE(tool.AnalysisMessage.ends_with(u")"));
    // The text ends with a closing bracket, so anything longer than the head plus one character
    // has a reason between the brackets. The reason itself comes from the system and is not
    // compared.
    EXPECT_GT(tool.AnalysisMessage.size(), head.size() + 1) << "the reason is missing";
    EXPECT_FALSE(d.ended());
  }
}

TEST_F(ModuleReaderTest, EachModuleStartsWithoutTheEquatesOfTheOneBefore) {
  // The leftovers are planted by hand, and the module read next cannot be opened. The table and
  // the alias must therefore be cleared before the file is opened, not when its first line is
  // read.
  tool.EquateTable.push_back({u"Old", u"古"});
  tool.FormAlias = u"古";
  Read(Module("MISSING.BAS"));
  EXPECT_TRUE(tool.EquateTable.empty());
  EXPECT_EQ(tool.FormAlias, u"");
}

// ---- progress ----

TEST_F(ModuleReaderTest, ShowsItsProgressAndLeavesTheHelpBoxAloneWhileTheStartPanelShows) {
  const std::string message =
      "Message " + to_utf8(ShownPath(tool, tool.ProjectPath)) + "(ATTRIB.BAS) の解析中です(42)。";
  // Only the calls that set the help box's text are counted. The change of its look is recorded as
  // a separate call and checked further down.
  auto help_lines = [&] {
    size_t n = 0;
    for (const std::string& call : screen.calls) n += call.starts_with("HelpBox text") ? 1 : 0;
    return n;
  };
  Read(Module("ATTRIB.BAS"));
  EXPECT_EQ(help_lines(), 1u);
  EXPECT_NE(std::find(screen.calls.begin(), screen.calls.end(), message), screen.calls.end());
  EXPECT_NE(std::find(screen.calls.begin(), screen.calls.end(), "HelpBox look FFFFFF ZORNIKA"),
            screen.calls.end())
      << ::testing::PrintToString(screen.calls);

  // The screen keeps adding to its list of calls, so the list is emptied before the second module.
  // The comparison below then covers that module alone.
  screen.calls.clear();
  screen.start_panel_visible = true;
  Check(Module("QXLIB1.BAS"));
  EXPECT_EQ(help_lines(), 0u);
  // Comparing the complete list also rules out a change of the help box's look, which the count of
  // text calls would not catch.
  EXPECT_EQ(screen.calls,
            (std::vector<std::string>{"Message " + to_utf8(ShownPath(tool, tool.ProjectPath)) +
                                      "(QXLIB1.BAS) の解析中です(42)。"}));
}

// ---- equates ----

TEST_F(ModuleReaderTest, EquatesOfThreeToEightCharactersWithAValueAreKeptInOrder) {
  Read(Module("ROUTINES.BAS"));
  std::vector<std::string> pairs;
  // Name and value are joined for the comparison. Kingaku and Kingaku2 share the value 金額 and both
  // stay in the table, so a value may occur more than once.
  for (const Tool::Equate& e : tool.EquateTable) pairs.push_back(to_utf8(e.name + u"=" + e.value));
  EXPECT_EQ(pairs, (std::vector<std::string>{"Kingaku=金額", "Hinmei=品名", "QXVB=受注",
                                             "Kingaku2=金額", "Tanka=unitprice"}));
  // The alias comes from the equate QXVB = 受注, whose name matches the FormBaseName set by the
  // fixture.
  EXPECT_EQ(tool.FormAlias, u"受注");
}

TEST_F(ModuleReaderTest, EquateAliasAnswersTheFirstNameWhoseValueMatchesWithoutRegardToCase) {
  Read(Module("ROUTINES.BAS"));
  // The lookup goes from the value to the name, the reverse of how an equate is written. Among
  // equal values the earlier entry wins, so the order of the table matters.
  EXPECT_EQ(EquateAlias(tool, u"金額"), u"Kingaku");  // Kingaku2 comes later
  EXPECT_EQ(EquateAlias(tool, u"品名"), u"Hinmei");
  EXPECT_EQ(EquateAlias(tool, u"UnitPrice"), u"Tanka");
  // A text that is no equate's value comes back unchanged, so a caller can use the result without
  // asking whether anything was found.
  EXPECT_EQ(EquateAlias(tool, u"数量"), u"数量");
}

TEST_F(ModuleReaderTest, AnEquateAppliesInItsOwnModuleOnly) {
  Read(Module("ROUTINES.BAS"));
  // This makes sure that the equate was there after the first module. Without it, the checks below
  // would also hold if no equate had ever been read.
  ASSERT_EQ(EquateAlias(tool, u"金額"), u"Kingaku");
  Read(Module("ATTRIB.BAS"));
  EXPECT_TRUE(tool.EquateTable.empty());
  EXPECT_EQ(tool.FormAlias, u"");
  EXPECT_EQ(EquateAlias(tool, u"金額"), u"金額");
}

TEST_F(ModuleReaderTest, TheFormAliasIsTheEquateNamedLikeTheFormWithoutRegardToCase) {
  tool.FormBaseName = u"QxVb";
  Read(Write("MOD.BAS", "Option Explicit\nREM EQU qxvb = 受注\nREM EQU Other = 他\n"));
  EXPECT_EQ(tool.FormAlias, u"受注");
  // The second module still has the equate qxvb, but the form is now called Order. The alias has
  // to become empty again instead of keeping the value from the first reading.
  tool.FormBaseName = u"Order";
  Read(Write("MOD.BAS", "Option Explicit\nREM EQU qxvb = 受注\n"));
  EXPECT_EQ(tool.FormAlias, u"");
}

// ---- routine headers ----

// An entry of the routine table without its ParameterKey: what the recogniser made of the header.
ustring Hook(const ustring& entry) {
  // The first colon ends the key part and the last question mark starts the path, so
  // "f_Cat;CHANGE:x?C:\ORDER01.BAS" gives "f_Cat;CHANGE:?C:\ORDER01.BAS". The drive's colon comes
  // later and does not disturb this. An entry without a question mark would make substr throw.
  return entry.substr(0, entry.find(u':') + 1) + entry.substr(entry.rfind(u'?'));
}

TEST_F(ModuleReaderTest, HandsEveryJoinedRoutineHeaderToTheRecogniserWithItsScopeAndKind) {
  tool.BatchMode = true;  // the advice goes to the log only
  // These items decide which routines are hooks. Report_Totals matches none of them and therefore
  // goes to the general list.
  for (const char16_t* item : {u"BD_Kingaku", u"BD_Tanka", u"BD_Broken"}) Item(item);
  Read(Module("ROUTINES.BAS"));
  EXPECT_EQ(tool.AnalysisCode, 0);
  std::vector<ustring> hooks;
  for (const ustring& entry : tool.RoutineTable) hooks.push_back(Hook(entry));
  const ustring in = u"?" + Module("ROUTINES.BAS");
  // The module writes 金額_CHECK, but the entry is filed under Kingaku, because the equate Kingaku =
  // 金額 is applied to the name.
  EXPECT_EQ(hooks, (std::vector<ustring>{u"f_Broken;CHECK:" + in, u"f_Kingaku;CHECK:" + in,
                                         u"f_Kingaku;INIT:" + in}));
  // The names stand in the same order as the entries of the routine table and keep the module's
  // own spelling, so 金額_CHECK is not replaced by its alias here.
  EXPECT_EQ(RoutineNames(),
            (std::vector<ustring>{u"Broken_CHECK", u"金額_CHECK", u"Kingaku_INIT"}));
  EXPECT_EQ(tool.GnrlRoutine, (std::vector<ustring>{u"Sub Report_Totals (ByVal Count As Long)"}));
  // The scope and kind words of each header reach the recogniser's advice.
  EXPECT_EQ(
      Reports(),
      (std::vector<std::string>{
          "48 Sub Kingaku_INIT から Private の指定を削除してください。",
          "48 Sub Kingaku_INIT から Static の指定を削除してください。",
          "48 Sub Kingaku_INIT を Function に変更してください。",
          "48 ルーチン \"Broken_CHECK\" のパラメタ \"ByVal Value As Variant\" に誤りがあります。",
          "48 Function Broken_CHECK から Static の指定を削除してください。",
      }));
}

TEST_F(ModuleReaderTest, AJoinedHeaderHandsOverItsWholeParameterList) {
  tool.BatchMode = true;
  for (const char16_t* item : {u"BD_Kingaku", u"BD_Tanka"}) Item(item);
  Read(Module("ROUTINES.BAS"));
  ustring name;
  // RoutineFind returns the parameter key of the entry and sets name to the routine's name as the
  // module writes it. Both parameters appear in the key, each followed by a comma, which shows
  // that the continued lines of the header were joined before it was handed over.
  EXPECT_EQ(RoutineFind(tool, u"Kingaku;CHECK:", name), u"Kingaku,Tanka,");
  EXPECT_EQ(name, u"金額_CHECK");
}

TEST_F(ModuleReaderTest, ScopeAndKindWordsAreReadWithoutRegardToCase) {
  tool.BatchMode = true;
  // The item BD_Eee is entered although no hook is expected for it. Eee_OPEN would be recognised
  // if its header were read, so its absence is due to the order of the words Static and Private.
  for (const char16_t* item : {u"BD_Aaa", u"BD_Ccc", u"BD_Eee"}) Item(item);
  Read(Write("MOD.BAS",
             "Option Explicit\n"
             "PRIVATE sub Aaa_INIT()\n"
             "public static FUNCTION Ccc_TERM()\n"
             "Static Private Sub Eee_OPEN()\n"  // Static comes after the scope word only
             "Public Const X = 1\n"
             "SubTotal = 1\n"));
  EXPECT_EQ(RoutineNames(), (std::vector<ustring>{u"Aaa_INIT", u"Ccc_TERM"}));
  // The line with Static before Private is not taken for a general routine either, and neither
  // Public Const nor SubTotal passes for a header.
  EXPECT_TRUE(tool.GnrlRoutine.empty());
  EXPECT_EQ(Reports(), (std::vector<std::string>{
                           "48 Sub Aaa_INIT から Private の指定を削除してください。",
                           "48 Sub Aaa_INIT を Function に変更してください。",
                           "48 Function Ccc_TERM から Static の指定を削除してください。",
                       }));
}

TEST_F(ModuleReaderTest, LineJoiningNeedsTheBlankBeforeTheUnderscoreAndAFollowingLine) {
  // In the first header a comma stands directly before the underscore, so the line is taken as it
  // is and "y)" is not joined to it. C_D joins the empty line after it and loses the blank at the
  // end. E_F has no line to join and keeps its underscore.
  Read(Write("MOD.BAS",
             "Option Explicit\n"
             "Sub A_B(x,_\n"
             "  y)\n"
             "Sub C_D(x, _\n"
             "\n"
             "Sub E_F(z) _"));
  // "A_B(x,_" is no continuation; C_D takes the empty line; E_F's line is the file's last.
  EXPECT_EQ(tool.GnrlRoutine,
            (std::vector<ustring>{u"Sub A_B(x,_", u"Sub C_D(x,", u"Sub E_F(z) _"}));
}

TEST_F(ModuleReaderTest, ModulesNamedQX_HandNothingOver) {
  const std::string text =
      "Option Explicit\nPublic Function Kingaku_CHECK() As Integer\nEnd Function\n";
  // The prefix is recognised in small letters too. The same text under the name APP.BAS is listed,
  // which shows that the file name, not the content, keeps the routine out.
  Read(Write("qx_own.bas", text));
  EXPECT_TRUE(tool.GnrlRoutine.empty());
  Read(Write("APP.BAS", text));
  EXPECT_EQ(tool.GnrlRoutine, (std::vector<ustring>{u"Function Kingaku_CHECK() As Integer"}));
}

// ---- the message library ----

TEST_F(ModuleReaderTest, TheMessageLibraryEndsTheReadingAtQX_MsgLibrary) {
  Read(Module("QX_MSGLB.BAS"));
  ExpectRunGoesOn();
  // No routine of the library module is handed over, whether as a hook or as a general routine;
  // equates are still collected up to the point where the reading stops.
  EXPECT_TRUE(tool.RoutineTable.empty());
  EXPECT_TRUE(tool.GnrlRoutine.empty());
  ASSERT_EQ(tool.EquateTable.size(), 1u);  // "After" stands behind QX_MsgLibrary
  EXPECT_EQ(tool.EquateTable[0].name, u"Before");
}

TEST_F(ModuleReaderTest,
       AnApplicationModuleHoldingTheMessageLibraryHandsOverOnlyTheRoutinesBeforeIt) {
  // The version comment stands before QX_MsgLibrary, so the version check is passed and the run
  // goes on. A_B is listed because it comes earlier, while C_D is no longer read.
  Read(Write(
      "APP.BAS",
      "Option Explicit\n'MESSAGE LIBRARY V5.49\nSub A_B()\nEnd Sub\nFunction QX_MsgLibrary ()\n"
      "End Function\nSub C_D()\nEnd Sub\n"));
  ExpectRunGoesOn();
  EXPECT_EQ(tool.GnrlRoutine, (std::vector<ustring>{u"Sub A_B()"}));
}

TEST_F(ModuleReaderTest, QX_MsgLibraryBeforeItsVersionCommentEndsTheRunAndTheProgram) {
  // The flag shows that the end of the program leaves BasAnalyze without returning. For this the
  // call is written out here, since the helper Read has no statement after it to observe.
  bool after = false;
  // The answer is queued before the run, because the critical report opens its box while the
  // module is still being read.
  d.answer_box(forms::vbOK);
  d.run([&] {
    BasAnalyze(tool, tool, tool, tool, Module("QX_MSGLT.BAS"), u"QX_MSGLT.BAS");
    after = true;
  });
  EXPECT_FALSE(after);
  ExpectWrongVersionEnd(u"QX_MSGLT.BAS");
}

struct VersionCase {
  const char* name;
  // The version is set on the tool for each case. The other tests leave it alone, and their
  // modules with V5.49 are accepted by the tool as it is constructed.
  ustring tool_version;
  std::string line;
  bool ends;
};
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

struct MessageLibraryVersion : ModuleReaderTest, ::testing::WithParamInterface<VersionCase> {};

TEST_P(MessageLibraryVersion, MustBeTheToolsBeforeQX_MsgLibrary) {
  const VersionCase& c = GetParam();
  tool.VersionText = c.tool_version;
  // An answer is queued only where a box is expected; a case that goes on must open none.
  if (c.ends) d.answer_box(forms::vbOK);
  Read(Write("QX_MSG.BAS",
             "Option Explicit\n" + c.line + "\nPublic Function QX_MsgLibrary() As Integer\n"));
  if (c.ends)
    ExpectWrongVersionEnd(u"QX_MSG.BAS");
  else
    ExpectRunGoesOn();
}

// A tool of version 4.49 accepts V5.49, while one of 5.49 refuses V4.49: the version looked for
// starts with 5, and the rest comes from the tool. The words must be in a comment begun with an
// apostrophe and keep their blank; case and text after the version do not matter.
INSTANTIATE_TEST_SUITE_P(
    Modules, MessageLibraryVersion,
    ::testing::Values(
        VersionCase{"TheToolsVersion", u"5.49", "'Message Library V5.49", false},
        VersionCase{"AnyCase", u"5.49", "'MESSAGE library v5.49 (2001)", false},
        VersionCase{"TheToolsTextWithAFiveFirst", u"4.49", "'Message Library V5.49", false},
        VersionCase{"AnotherVersion", u"5.49", "'Message Library V5.48", true},
        VersionCase{"AnotherFirstDigit", u"5.49", "'Message Library V4.49", true},
        VersionCase{"NoBlankInTheKeyword", u"5.49", "'MessageLibrary V5.49", true},
        VersionCase{"ARemarkInsteadOfAComment", u"5.49", "REM Message Library V5.49", true}),
    ByName());

TEST_F(ModuleReaderTest, InBatchModeAWrongVersionEndsTheRunWithoutABoxOrTheLogViewer) {
  tool.BatchMode = true;
  Check(Write("QXLIB.BAS", "Option Explicit\n'Common Library 1 V5.48\n"));
  // No answer was queued for this run. The report still has to reach the log, together with the
  // closing rule, before the program ends.
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(Log(), u"X0 " + WrongVersionText(u"QXLIB.BAS") + u"\r\n" + ustring(80, u'-') + u"\r\n");
  EXPECT_TRUE(d.ended());
}

// ---- library modules ----

TEST_F(ModuleReaderTest, TheLibraryFixturePassesTheVersionCheck) {
  Check(Module("QXLIB1.BAS"));
  ExpectRunGoesOn();
  EXPECT_TRUE(tool.RoutineTable.empty());
  EXPECT_TRUE(tool.GnrlRoutine.empty());
}

struct LibraryCase {
  const char* name;
  // The lines follow an attribute line and Option Explicit, so the header rule is met in each case
  // and only the search for the library line decides.
  std::string after_header;  // the lines after Option Explicit
  bool ends;
};
void PrintTo(const LibraryCase& c, std::ostream* os) { *os << c.name; }

struct LibraryVersion : ModuleReaderTest, ::testing::WithParamInterface<LibraryCase> {};

TEST_P(LibraryVersion, NeedsTheLibraryLineOfTheToolsVersionAmongTheFirstComments) {
  const LibraryCase& c = GetParam();
  if (c.ends) d.answer_box(forms::vbOK);
  Check(Write("QXLIB.BAS", "Attribute VB_Name = \"QXLIB\"\nOption Explicit\n" + c.after_header));
  if (c.ends)
    ExpectWrongVersionEnd(u"QXLIB.BAS");
  else
    ExpectRunGoesOn();
}

// The first line with variant 1, 2 or N settles the matter: V5.48 there ends the run even if a
// right line follows. Variant 3 is passed over, and the search goes on. An empty line or a line of
// code stops the search, so a right library line after it comes too late.
INSTANTIATE_TEST_SUITE_P(
    Modules, LibraryVersion,
    ::testing::Values(
        LibraryCase{"VariantOne", "'Common Library 1 V5.49\n", false},
        LibraryCase{"VariantTwo", "'Common Library 2 V5.49\n", false},
        LibraryCase{"VariantN", "'COMMON LIBRARY N V5.49\n", false},
        LibraryCase{"VariantNInSmallLetters", "'common library n v5.49\n", false},
        LibraryCase{"AfterRemarksAndComments",
                    "REM runtime\n' shared code\n'Common Library 1 V5.49\n", false},
        LibraryCase{"AnotherVariantIsPassedOver",
                    "'Common Library 3 V5.49\n'Common Library 2 V5.49\n", false},
        LibraryCase{"OnlyAnotherVariant", "'Common Library 3 V5.49\n", true},
        LibraryCase{"AnotherVersion", "'Common Library 1 V5.48\n", true},
        LibraryCase{"AnotherVersionBeforeTheRightOne",
                    "'Common Library 1 V5.48\n'Common Library 2 V5.49\n", true},
        LibraryCase{"AnEmptyLineBeforeTheLibraryLine", "\n'Common Library 1 V5.49\n", true},
        LibraryCase{"CodeBeforeTheLibraryLine", "Dim X As Long\n'Common Library 1 V5.49\n", true},
        LibraryCase{"NoLibraryLine", "REM runtime\n", true}),
    ByName());

TEST_F(ModuleReaderTest, ALibraryModuleBreakingTheHeaderRuleGets16686AndTheRunGoesOn) {
  // The library line has the right version, so the empty first line alone causes the error. The
  // header rule is checked first.
  const ustring path = Write("QXLIB.BAS", "\nOption Explicit\n'Common Library 1 V5.49\n");
  Check(path);
  EXPECT_EQ(tool.AnalysisCode, 16686);
  EXPECT_EQ(tool.AnalysisMessage, u"モジュール" + ShownPath(tool, path) + kNoOptionExplicitTail);
  // A broken header rule only leaves its code and text for the caller, whereas a wrong version
  // ends the program on the spot.
  EXPECT_FALSE(d.ended());
  EXPECT_TRUE(d.boxes().empty());
}

// ---- the general-routine list ----

struct ModeCase {
  const char* name;
  ustring mode;
  bool listed;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

struct GeneralRoutineList : ::testing::TestWithParam<ModeCase> {};

TEST_P(GeneralRoutineList, TakesRoutinesOnlyInTheInteractiveAnalysis) {
  Tool tool;
  tool.AnalysisMode = GetParam().mode;
  // The routine and its kind word are passed separately. The kind brings its own trailing blank
  // and is put in front to form the entry.
  RoutineAppend(tool, tool, u"Report_Totals(ByVal Count As Long)", u"Sub ");
  EXPECT_EQ(tool.GnrlRoutine, GetParam().listed
                                  ? std::vector<ustring>{u"Sub Report_Totals(ByVal Count As Long)"}
                                  : std::vector<ustring>{});
}

// MsgLess begins with Msg but must not list anything, so the mode has to be compared as a whole
// and not by its beginning.
INSTANTIATE_TEST_SUITE_P(Modes, GeneralRoutineList,
                         ::testing::Values(ModeCase{"Interactive", u"Msg", true},
                                           ModeCase{"Quiet", u"MsgLess", false},
                                           ModeCase{"EditionHhh", u"hhh", false},
                                           ModeCase{"None", u"", false}),
                         ByName());

TEST(GeneralRoutines, AreKeptSortedWithoutRegardToCase) {
  Tool tool;
  tool.AnalysisMode = u"Msg";
  RoutineAppend(tool, tool, u"Beta()", u"Sub ");
  RoutineAppend(tool, tool, u"alpha()", u"Sub ");
  RoutineAppend(tool, tool, u"Total() As Long", u"Function ");
  RoutineAppend(tool, tool, u"ALPHA()", u"Sub ");
  // The whole entry is the sort key, kind word included, which puts the Function before the Subs.
  // Entries that differ only in case are both kept, in the order in which they were added: alpha
  // before ALPHA.
  EXPECT_EQ(tool.GnrlRoutine, (std::vector<ustring>{u"Function Total() As Long", u"Sub alpha()",
                                                    u"Sub ALPHA()", u"Sub Beta()"}));
}

TEST(GeneralRoutines, StayListedUntilTheNextProjectChoice) {
  Tool tool;
  tool.AnalysisMode = u"Msg";
  RoutineAppend(tool, tool, u"A()", u"Sub ");
  // RoutineDelete leaves the general list as it is, even for an entry that matches exactly. Only
  // RoutineListClear, called below, empties it.
  RoutineDelete(tool, u"A()", u"Sub ");
  EXPECT_EQ(tool.GnrlRoutine, std::vector<ustring>{u"Sub A()"});
  RoutineAppend(tool, tool, u"B()", u"Sub ");  // the next form of the same project adds to them
  EXPECT_EQ(tool.GnrlRoutine, (std::vector<ustring>{u"Sub A()", u"Sub B()"}));
  RoutineListClear(tool);
  EXPECT_TRUE(tool.GnrlRoutine.empty());
}

}  // namespace
}  // namespace qx::analysis
