// The event-routine recogniser: which headers become hooks of which object and event, the kind
// letters, overrides and duplicates, the advice, the item flags, the general routines, and the
// lookups over the routine table.
#include "generator/analysis/analyse/routine_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "generator/analysis/analyse/module_reader.h"
#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/item_list.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/paths.h"

namespace qx::analysis {
namespace {

using qx::testing::ByName;
using qx::testing::TempFolder;
using text::to_utf8;

// The form QXVB (alias 受注 in the recogniser module) with the head item Code, the body items
// Kingaku, Tanka and Suryo, the virtual body item Zei, the button CM_Execute, the menu entry
// MN_Print and the event Kakutei bound to F3; the fixture modules written out as the development
// environment leaves them. Reports go to the log only.
struct Recogniser : ::testing::Test {
  TempFolder dir{"qx_recog"};
  Tool tool;
  testing::RecordingScreen screen;
  forms::Session s;
  qx::testing::Driver d{s};

  Recogniser() {
    tool.Paths.start_folder = dir.path();
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.Screen = &screen;
    tool.BatchMode = true;
    tool.AnalysisMode = u"Msg";
    tool.ProjectPath = winapi::WindowsPath(dir / "p" / "受注.vbp", tool.Paths);
    tool.FormFileName = u"FR_QXVB.frm";
    tool.FormObjectName = u"FR_QXVB";
    tool.FormBaseName = u"QXVB";
    Control(u"FR_QXVB", u"FORM");
    for (const char16_t* item : {u"HD_Code", u"BD_Kingaku", u"BD_Tanka", u"BD_Suryo"})
      Control(item, u"TEXTBOX");
    Control(u"BV_Zei", u"VirtualCtrl");
    Control(u"CM_Execute", u"COMMANDBUTTON");
    Control(u"MN_Print", u"MENU");
    tool.ItemList = {ItemEntry(0, u"(0) ", u"HD_Code"), ItemEntry(0, u"", u"BD_Kingaku"),
                     ItemEntry(1, u"", u"BD_Tanka"), ItemEntry(2, u"", u"BD_Suryo"),
                     ItemEntry(3, u"", u"BV_Zei")};
    tool.FuncKeyTable[2] = u"Kakutei";
    RoutineTableClear(tool);
    testing::WriteProject(dir / "p", testing::ReadFixture(QX_ANALYSIS_FIXTURES "/modules"));
  }

  void Control(const ustring& name, const ustring& cls) {
    CtlRecord r;
    r.Name = name;
    r.Module = tool.FormFileName;
    r.Class = cls;
    r.Container = tool.FormObjectName;
    ObjAppendSub(tool, tool, r);
  }
  ustring Module(const std::string& name) const {
    return winapi::WindowsPath(dir / "p" / name, tool.Paths);
  }
  void Read(const std::string& name) {
    d.run([&] { BasAnalyze(tool, tool, tool, tool, Module(name), text::from_utf8(name)); });
    ASSERT_EQ(tool.AnalysisCode, 0) << to_utf8(tool.AnalysisMessage);
  }
  // The reports so far, read back from the log: style and text.
  std::vector<std::string> Reports() const {
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir / "ZORNIKA.LOG")) return out;
    const std::string log = to_utf8(text::from_cp932(dir.read("ZORNIKA.LOG")));
    for (size_t at = 0; at < log.size();) {
      const size_t end = log.find("\r\n", at);
      const std::string line = log.substr(at, end - at);
      at = end == std::string::npos ? log.size() : end + 2;
      out.push_back((line[0] == '*' ? "64 " : line[0] == '!' ? "48 " : "?? ") + line.substr(3));
    }
    return out;
  }
  // The event flags of an item's entry.
  ustring FlagsOf(ustring_view full_name) const {
    for (const ustring& entry : tool.ItemList)
      if (ItemFullName(entry) == full_name) return entry.substr(3, kItemEventCodes);
    return u"no entry";
  }
};

// The flag columns with "1" for each code.
ustring Flags(std::initializer_list<int> codes) {
  ustring flags(kItemEventCodes, u' ');
  for (int code : codes) flags[static_cast<size_t>(code) - 1] = u'1';
  return flags;
}

// One row of the routine table: the entry without its module path, and the declared name.
struct Row {
  ustring entry, name;
};

// The recogniser module's table, in its sorted order.
const std::vector<Row> kRecognised = {
    {u"f_Code;CHECK:,", u"Code_CHECK"},                  // Code_入力チェック is the same hook
    {u"f_Code;GETEVENT:,", u"Code_GETEVENT"},            // an item event of a head item
    {u"f_Execute;GETEVENT:,", u"Execute_GETEVENT"},      // CM_Execute
    {u"f_F5DOWN;GETEVENT:,", u"F5DOWN_GETEVENT"},        // a key always is a command
    {u"f_Kakutei;GETEVENT:,", u"Kakutei_イベント処理"},  // bound to a function key
    {u"f_Kingaku;BEGINPRG:,", u"Kingaku_開設開始処理"},  // the item's second alias
    {u"f_Kingaku;CheckSet:Kingaku,", u"Kingaku_CHECK"},  // its own item by reference
    {u"f_Kingaku;DERIVED:,", u"Kingaku_DERIVED"},        // a continued header
    {u"f_Kingaku;INITVAL:,", u"金額_INITVAL"},           // through the equate
    {u"f_Kingaku;RELCHECK:,", u"金額_関係チェック"},     // any object
    {u"f_Print;GETDBLC:,", u"Print_GETDBLC"},            // MN_Print
    {u"f_QXVB;CLOSE:,", u"受注_CLOSE"},                  // through the form's alias
    {u"f_QXVB;NEXT:,", u"受注_次画面"},
    {u"f_QXVB;NEXTCM:,", u"QXVB_NEXTCM"},
    {u"f_QXVB;OPEN:,", u"QXVB_OPEN"},
    {u"F_Suryo;DERIVED:,", u"QXVB_Suryo_DERIVED"},  // kept against Suryo_DERIVED after it
    {u"F_Suryo;INIT:,", u"受注_Suryo_INIT"},        // qualified by the alias
    {u"f_Suryo;TERM:,", u"Suryo_TERM"},             // Private Static Sub, registered
    {u"F_Tanka;CHECK:,", u"QXVB_Tanka_CHECK"},      // replaced Tanka_CHECK before it
    {u"f_Tanka;INITVAL:,", u"単価_INITVAL"},        // Tanka_初期値 is its duplicate
    {u"f_Tanka;SKIP:,", u"Tanka_SKIP"},             // no ")": the empty list
};

const std::vector<ustring> kGeneral = {
    u"Function Code_GETDBLC() As Integer",      // no CM_Code or MN_Code
    u"Function F13DOWN_GETEVENT() As Integer",  // no such key
    u"Function Kingaku_UNKNOWN() As Integer",
    u"Function QXVB_Kingaku_Extra_CHECK() As Integer",  // one underscore too many
    u"Function QXVB_Open_() As Integer",                // an empty event
    u"Function QXVB_開設開始処理() As Integer",         // an item's alias only
    u"Function Report_Totals(ByVal Count As Long) As Long",
    u"Function Zei_GETEVENT() As Integer",  // a virtual item is no command
    u"Function _X() As Integer",
    u"Sub Helper()",
};

const std::vector<std::string> kAdvice = {
    "48 ルーチン \"Code_入力チェック\" が重複しています。",
    "64 ルーチン \"Tanka_CHECK\" をオーバライドします。",
    "64 ルーチン \"Suryo_DERIVED\" をオーバライドします。",
    "48 ルーチン \"Tanka_初期値\" が重複しています。",
    "48 Sub Suryo_TERM から Private の指定を削除してください。",
    "48 Sub Suryo_TERM から Static の指定を削除してください。",
    "48 Sub Suryo_TERM を Function に変更してください。",
    "48 ルーチン \"Tanka_SKIP\" のパラメタ \"ByVal Tanka As Integer\" に誤りがあります。",
};

struct ModeCase {
  const char* name;
  ustring mode;
  std::vector<ustring> general;
  std::vector<std::string> reports;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

struct RecogniserModule : Recogniser, ::testing::WithParamInterface<ModeCase> {};

TEST_P(RecogniserModule, GivesItsTableAndFlagsAndReportsOnlyInTheInteractiveAnalysis) {
  tool.AnalysisMode = GetParam().mode;
  Read("RECOG.BAS");
  std::vector<ustring> entries, names;
  for (const Row& r : kRecognised) {
    entries.push_back(r.entry + u"?" + Module("RECOG.BAS"));
    names.push_back(r.name);
  }
  EXPECT_EQ(tool.RoutineTable, entries);
  EXPECT_EQ(tool.RoutineNameList, names);
  EXPECT_EQ(tool.GnrlRoutine, GetParam().general);
  EXPECT_EQ(Reports(), GetParam().reports);
  // Every recognised item routine marks its code, the duplicates and overridden ones too.
  EXPECT_EQ(FlagsOf(u"HD_Code"), Flags({9, 17}));
  EXPECT_EQ(FlagsOf(u"BD_Kingaku"), Flags({2, 9, 10, 13}));
  EXPECT_EQ(FlagsOf(u"BD_Tanka"), Flags({2, 3, 9}));
  EXPECT_EQ(FlagsOf(u"BD_Suryo"), Flags({10, 11, 14}));
  EXPECT_EQ(FlagsOf(u"BV_Zei"), Flags({}));
}

INSTANTIATE_TEST_SUITE_P(Modes, RecogniserModule,
                         ::testing::Values(ModeCase{"Interactive", u"Msg", kGeneral, kAdvice},
                                           ModeCase{"Quiet", u"MsgLess", {}, {}}),
                         ByName());

TEST_F(Recogniser, AnEquateAndTheFormAliasApplyInTheirOwnModuleOnly) {
  Read("RECOG.BAS");
  Read("OTHER.BAS");
  std::vector<ustring> other;
  for (const ustring& entry : tool.RoutineTable)
    if (entry.ends_with(u"?" + Module("OTHER.BAS"))) other.push_back(entry);
  EXPECT_EQ(other, std::vector<ustring>{u"f_Kingaku;TERM:,?" + Module("OTHER.BAS")});
  EXPECT_EQ(tool.GnrlRoutine.size(), kGeneral.size() + 2);
  EXPECT_NE(std::find(tool.GnrlRoutine.begin(), tool.GnrlRoutine.end(),
                      u"Function 金額_TERM() As Integer"),
            tool.GnrlRoutine.end());
  EXPECT_NE(std::find(tool.GnrlRoutine.begin(), tool.GnrlRoutine.end(),
                      u"Function 受注_TERM() As Integer"),
            tool.GnrlRoutine.end());
}

TEST_F(Recogniser, RoutinePrmGetNamesTheModuleOfAnObjectsRoutines) {
  Read("RECOG.BAS");
  Read("OTHER.BAS");
  EXPECT_EQ(RoutinePrmGet(tool, u"Suryo;"), Module("RECOG.BAS"));
  EXPECT_EQ(RoutinePrmGet(tool, u"SURYO;"), Module("RECOG.BAS"));
  EXPECT_EQ(RoutinePrmGet(tool, u"Kingaku;"), u"X.???");  // TERM lies in the other module
  EXPECT_EQ(RoutinePrmGet(tool, u"Zei;"), u"");
  EXPECT_EQ(RoutinePrmGet(tool, u"Kin;"), u"");  // the ";" ends the abbreviation
}

TEST_F(Recogniser, RoutineFindAnswersTheFirstRoutinesKeyAndName) {
  Read("RECOG.BAS");
  ustring name;
  EXPECT_EQ(RoutineFind(tool, u"kingaku;derived:", name), u",");
  EXPECT_EQ(name, u"Kingaku_DERIVED");
  EXPECT_EQ(RoutineFind(tool, u"Kingaku;", name), u",");
  EXPECT_EQ(name, u"Kingaku_開設開始処理");
  EXPECT_EQ(RoutineFind(tool, u"Zei;", name), u"\\NO");
  EXPECT_EQ(name, u"No_Routine");
}

// The parameter check sees the routine as declared: its reports quote the declared name, and an
// item passed ByVal under its equate keeps the event CHECK.
TEST_F(Recogniser, TheParameterCheckTakesTheListAndTheDeclaredName) {
  testing::WriteProject(dir / "p",
                        {{"PRM.BAS",
                          "Option Explicit\nREM EQU Kingaku = 金額\nREM EQU Tanka = 単価\n"
                          "Public Function 金額_CHECK(ByVal 金額) As Integer\n"
                          "Public Function 単価_CHECK( ByVal Nothing ) As Integer\n"}});
  Read("PRM.BAS");
  const ustring in = u"?" + Module("PRM.BAS");
  EXPECT_EQ(tool.RoutineTable, (std::vector<ustring>{u"f_Kingaku;CHECK:Kingaku," + in,
                                                     u"f_Tanka;CHECK:Nothing," + in}));
  EXPECT_EQ(Reports(),
            std::vector<std::string>{"48 高級イベントルーチン \"単価_CHECK\" のパラメタ "
                                     "\"Nothing\" に対応するコントロールがありません。"});
}

TEST_F(Recogniser, AQuestionMarkInTheParametersLeavesTheModulePathWhole) {
  tool.AnalysisMode = u"MsgLess";
  tool.RoutineKind = u"Function ";
  RoutineRegister(tool, tool, tool, u"Tanka_SKIP(x?y) As Integer", u"Z:\\P\\M.BAS");
  EXPECT_EQ(RoutinePrmGet(tool, u"Tanka;"), u"Z:\\P\\M.BAS");
  ustring name;
  EXPECT_EQ(RoutineFind(tool, u"Tanka;", name), u"x?y,");
}

TEST_F(Recogniser, AFormQualifiedRoutineOfAnUnknownObjectIsAGeneralRoutine) {
  tool.RoutineKind = u"Function ";
  RoutineRegister(tool, tool, tool, u"QXVB_Nothing_OPEN() As Integer", u"Z:\\M.BAS");
  EXPECT_TRUE(tool.RoutineTable.empty());
  EXPECT_EQ(tool.GnrlRoutine, std::vector<ustring>{u"Function QXVB_Nothing_OPEN() As Integer"});
}

}  // namespace
}  // namespace qx::analysis
