// The main screen's rows and head values from an analysed form: listed items, default rows,
// section order, head counts, statement reports and the row capacity.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generator/analysis/analyse/fill_rows.h"
#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/form_reader.h"
#include "generator/analysis/read/item_list.h"
#include "generator/analysis/read/summary_table.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "runtime/runtime.h"

namespace qx::analysis {
namespace {

using qx::testing::TempFolder;
using testing::RecordingScreen;
using testing::WriteProject;
using text::from_utf8;
using text::to_utf8;

// A value as the tables below write it: "~" Null, "=" and the number for a number, else the text.
std::string Describe(const ItemValue& v) {
  // Null is answered first, because the branches below read the value as text or convert it. The
  // "~" keeps Null apart from an empty string, which yields no characters at all.
  if (v.is_null()) return "~";
  if (v.is_string()) return to_utf8(v.as_string());
  if (v.kind() == ItemValue::Kind::Currency) return "=" + to_utf8(basic::CStr(v));
  // A value of any other kind gets a "?", which no expected row or head value starts with. A
  // number stored as something other than Currency therefore fails the comparison instead of
  // passing for the right one.
  return "?" + to_utf8(basic::CStr(v));
}

// A row's fifteen columns in position order, separated by blanks.
std::string Describe(const Row& row) {
  std::string s;
  // The separator depends on the text collected so far, so the first column gets none. An empty
  // string in a later column shows as two blanks in a row, while a Null shows as "~".
  for (const ItemValue& v : row) s += (s.empty() ? "" : " ") + Describe(v);
  return s;
}

// One string for each row makes a failed comparison print readable rows, and it gives the tests a
// copy that a second fill of the screen cannot change.
std::vector<std::string> Describe(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const Row& r : rows) out.push_back(Describe(r));
  return out;
}

// The seven head items in position order.
std::vector<std::string> Head(const RecordingScreen& screen) {
  // The values go through the same notation as the rows, so "=1" here is the Currency value 1,
  // whereas "1" would be a text.
  std::vector<std::string> out;
  for (const ItemValue& v : screen.head) out.push_back(Describe(v));
  return out;
}

// "head body extended tail total".
std::string Counts(const ItemCounts& c) {
  return std::to_string(c.Head) + " " + std::to_string(c.Body) + " " + std::to_string(c.EBody) +
         " " + std::to_string(c.Tail) + " " + std::to_string(c.Total);
}

// A control of the form at its place; `lines` its further properties.
std::string Ctl(const std::string& type, const std::string& name, int top, int left,
                const std::vector<std::string>& lines = {"Text            =   \"ABC\""}) {
  // The default text ABC has three characters, hence the length 3 in the default rows of plain
  // text boxes. A text of 999 also gives 3, but turns the expected type from コード into 数値.
  std::string s = "   Begin " + type + " " + name + " \n";
  s += "      Left            =   " + std::to_string(left) + "\n";
  s += "      Top             =   " + std::to_string(top) + "\n";
  for (const std::string& l : lines) s += "      " + l + "\n";
  return s + "   End\n";
}

// A frame FM_<abbreviation> at `top` holding an option group of `buttons` elements.
std::string OptionGroup(const std::string& abbreviation, int top, int buttons) {
  std::string s = "   Begin VB.Frame FM_" + abbreviation + " \n      Left            =   100\n" +
                  "      Top             =   " + std::to_string(top) + "\n";
  // The buttons share one name and differ only in Index, which makes them a control array. Each is
  // nested in the frame, 240 below the one before: with three buttons the tops are 240, 480 and
  // 720.
  for (int k = 0; k < buttons; ++k)
    s += "      Begin VB.OptionButton HD_" + abbreviation + " \n         Caption         =   \"" +
         std::to_string(k) + "\"\n         Index           =   " + std::to_string(k) +
         "\n         Left            =   120\n         Top             =   " +
         std::to_string(240 + 240 * k) + "\n      End\n";
  return s + "   End\n";
}

const std::string kListBox = "VB.ListBox";
// List boxes are described by a width instead of a text. The default rows of HD_Ibis and BD_List
// expect the length 15 for this width.
const std::vector<std::string> kListWidth = {"Width           =   1455"};

// A batch-mode tool over a folder of its own seen as drive C:, its reports logged there.
struct FormFixture {
  // The folder and the screen are declared before the tool, so they are destroyed after it. The
  // tool holds a plain pointer to the screen and keeps its log in the folder.
  TempFolder dir{"qx_rows"};
  RecordingScreen screen;
  Tool tool;

  FormFixture() {
    // Batch mode sends the reports to the log without a message box, so these tests need no driver
    // to answer one.
    tool.BatchMode = true;
    tool.Paths.start_folder = dir.path();
    // With drive C mapped to the temporary folder, the fixed paths below, such as C:\FR_ORDER.FRM,
    // name the files that WriteProject puts there, whatever the folder is called.
    tool.Paths.drives[u'C'] = dir.path();
    tool.LogFolder = u"C:\\";
    tool.Screen = &screen;
    tool.ProjectPath = u"C:\\p.vbp";
  }

  // Reads the form FR_Order and, when there is one, its summary table, as the form analysis does.
  void Analyse(const std::string& controls, const std::optional<std::string>& table) {
    // The controls are inserted between the form's own properties and its closing End, so their
    // text has to consist of complete Begin and End blocks.
    std::vector<testing::ProjectFile> files = {
        {"FR_ORDER.FRM",
         "VERSION 5.00\n"
         "Object = \"{5E9E78A0-531B-11CF-91F6-C2863C385E30}#1.0#0\"; \"QXEDIT.OCX\"\n"
         "Begin VB.Form FR_Order \n   ClientHeight    =   6000\n" +
             controls + "End\n"}};
    // Without a table no FR_ORDER.SMR is written, yet SummaryTablePath below still names it.
    // MakeErDi then has to answer kSummaryTableMissing, which is the expected result for a form
    // seen for the first time.
    if (table) files.push_back({"FR_ORDER.SMR", *table});
    WriteProject(dir.path(), files);
    tool.FormPath = u"C:\\FR_ORDER.FRM";
    tool.FormFileName = u"FR_ORDER.FRM";
    tool.FormFolder = u"C:\\";
    tool.SummaryTablePath = u"C:\\FR_ORDER.SMR";
    tool.AnalysisMode = u"";
    FrmAnalyze(tool, tool, tool);
    // A failed ASSERT leaves only this function, so the calling test still goes on to its own
    // checks. It also requires the function to return void.
    ASSERT_EQ(tool.AnalysisCode, 0) << to_utf8(tool.AnalysisMessage);
    // The form is read with an empty mode. "Msg", the mode of the interactive analysis, is set
    // only afterwards and stays in force for MakeErDi and for the FillRows call of the test.
    tool.AnalysisMode = u"Msg";
    int code = 0;
    MakeErDi(tool, tool, tool, tool, tool.FormItemTotal, code);
    ASSERT_EQ(code, table ? 0 : kSummaryTableMissing);
  }

  // Everything logged so far.
  ustring Log() {
    // The log is closed before it is read back, so that everything written is in the file. A later
    // report is appended to the same file, which lets a test compare just the part added since an
    // earlier call.
    tool.Log.Close();
    return text::from_cp932(dir.read("ZORNIKA.LOG"));
  }
};

// ---- the rows and head values of analysed forms ----------------------------------------------

struct FillCase {
  // The name becomes part of the test's name, where Google Test accepts only letters, digits and
  // underscores, and it has to be unique within the table.
  std::string name;
  std::string controls;               // of the form
  std::optional<std::string> table;   // the summary table; none: a form seen for the first time
  // The extension of an entry's path appears in the third column as it is spelled: ORDER01.BAS
  // gives BAS for HD_Cat and ORDER02.bas gives bas for HD_Fox. The F_Order entry supplies the
  // second head value instead, here frm.
  std::vector<std::string> routines;  // RoutineTable entries (UTF-8)
  // A statement's columns come out rearranged: for HD_Hen, "5 4 M R N 0 #,##0 S F 2" becomes "5 4
  // M R N 0 F 2 #,##0 S". A dash turns into Null or into the column's default, N and 1 for the two
  // before the format. A second length equal to the first, as in "6 6" of HD_Cat, becomes Null.
  std::vector<std::string> rows;
  // With MaxDetails 14 7 0 0 2 0 14 the last four values are 14, Null, 3.5 and 2: the seventh
  // number equals the first and is left out, and 7 is divided by the 2 columns. With 12 6 0 0 1 0
  // 20 the differing 20 is shown. With 0 columns the 3 stays undivided.
  std::vector<std::string> head;
  // A listed option group counts once for each element, an unlisted one once in all. For Sex
  // listed with 3 buttons, Pay unlisted with 2, and HD_Code, the head count is 3 + 1 + 1 = 5
  // although they fill three rows. TL_Note brings the total to 6.
  std::string counts;
};

// Google Test finds this overload by the argument's type and prints the case name, not a dump of
// the structure's bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a fixture of its own, so neither the tool's tables nor the log carries over from
// one case to the next.
struct FillRowsTest : ::testing::TestWithParam<FillCase>, FormFixture {};

TEST_P(FillRowsTest, FillsTheRowsAndHeadOfTheAnalysedForm) {
  const FillCase& c = GetParam();
  Analyse(c.controls, c.table);
  // The entries are put straight into the table after the form has been read, so no module files
  // are needed to try the routine column.
  for (const std::string& r : c.routines) tool.RoutineTable.push_back(from_utf8(r));
  const int filled = FillRows(tool, tool);
  EXPECT_EQ(Describe(screen.rows), c.rows);
  // The result is the number of rows, which can be smaller than the total in tool.Items, because
  // an option group fills one row but may count several times.
  EXPECT_EQ(filled, static_cast<int>(c.rows.size()));
  EXPECT_EQ(Head(screen), c.head);
  // HV_Sum of the first case has no control on the form, yet it counts as a head item: ten HD
  // controls and HV_Sum make 11, and the two BD items bring the total to 13.
  EXPECT_EQ(Counts(tool.Items), c.counts);
}

// In the first case the listed Cat, Hen, Ant and Eel keep the table's order. The six others follow
// by Top, then by Left: Jay at 50, Fox at 100, Ibis before Dog at 300, Bee at 500, Gnu at 700.
// They go in before the first entry that is no HD item, here HV_Sum. In the last case that entry
// is BD_Qty, so HD Bee precedes it and HD Ant, listed later, follows it.
const FillCase kFillCases[] = {
    {"TenHeadControlsOfWhichFourListedComeFirstThenTheSixOthersInScreenOrder",
     Ctl("VB.TextBox", "HD_Ant", 100, 100) +
         Ctl("VB.Label", "HD_Bee", 500, 100, {"Caption         =   \"9,999\""}) +
         Ctl("VB.TextBox", "HD_Cat", 100, 300) + Ctl("VB.TextBox", "HD_Dog", 300, 300) +
         Ctl("VB.TextBox", "HD_Eel", 300, 100) + Ctl("VB.TextBox", "HD_Fox", 100, 200) +
         Ctl("QxEdit.QxText", "HD_Gnu", 700, 100,
             {"AutoEnter       =   0   'False", "CharacterSet    =   \"n\"",
              "EditPattern     =   \"@@@@\"", "InputPattern    =   0",
              "Text            =   \"ABCDEFGH\""}) +
         Ctl("VB.TextBox", "HD_Hen", 500, 50) + Ctl(kListBox, "HD_Ibis", 300, 200, kListWidth) +
         Ctl("VB.TextBox", "HD_Jay", 50, 900, {"Text            =   \"1998/05/01\""}) +
         Ctl("VB.TextBox", "BD_Qty", 1000, 100, {"Text            =   \"999\""}) +
         Ctl(kListBox, "BD_List", 1000, 500, kListWidth),
     "MaxDetails = 14 7 0 0 2 0 14 0 0 0\n"
     "AppType = ﾃﾞｰﾀ照会\n"
     "Obj = HD_Cat 3101 code 6 6 A L N A - - - -\n"
     "Obj = HD_Hen 0003 数値 5 4 M R N 0 #,##0 S F 2\n"
     "Obj = HD_Ant 3333 date 10 - A L Y 0 YYYY/MM/DD - I 0\n"
     "Obj = HD_Eel 3333 name 20 - M L N N - K - -\n"
     "VObj = HV_Sum 0000 numb 8 8 A R N 0 - - - 1\n"
     "Obj = BD_Qty 3333 numb 5 4 M R N 0 #,##0 - - 1\n",
     {"f_Cat;CHANGE:x?C:\\ORDER01.BAS", "f_Fox;CHECK:x?C:\\ORDER02.bas",
      "F_Order;LOAD:x?C:\\FR_ORDER.frm"},
     {"HD Cat BAS 3101 コード 6 ~ A L N A N 1 ~ ~", "HD Hen ~ 0003 数値 5 4 M R N 0 F 2 #,##0 S",
      "HD Ant ~ 3333 日付 10 ~ A L Y 0 I 1 YYYY/MM/DD ~", "HD Eel ~ 3333 名称 20 ~ M L N N N 1 ~ K",
      "HD Jay ~ 2202 日付 10 ~ A L Y 0 N 1 YYYY/MM/DD ~",
      "HD Fox bas 2202 コード 3 ~ A L N U N 1 ~ ~", "HD Ibis ~ 2202 コード 15 ~ A L N A N 1 ~ ~",
      "HD Dog ~ 2202 コード 3 ~ A L N U N 1 ~ ~", "HD Bee ~ 0000 数値 5 ~ A R N 0 N 1 #,##0 ~",
      "HD Gnu ~ 2202 名称 8 ~ M L N N X 1 @@@@ ~", "HV Sum ~ 0000 数値 8 ~ A R N 0 N 1 ~ ~",
      "BD Qty ~ 3333 数値 5 4 M R N 0 N 1 #,##0 ~", "BD List ~ 2202 コード 15 ~ A L N A X 1 ~ ~"},
     {"Order", "frm", "ﾃﾞｰﾀ照会", "=14", "~", "=3.5", "=2"},
     "11 2 0 0 13"},
    {"AnOptionGroupFillsOneRowAndAFormWithoutBodyItemsLeavesTheBodyCountsAlone",
     OptionGroup("Sex", 100, 3) + OptionGroup("Pay", 900, 2) +
         Ctl("VB.TextBox", "HD_Code", 5000, 100) + Ctl("VB.TextBox", "TL_Note", 6000, 100),
     "Obj = HD_Sex 3101 code 1 - M L N 9 - - X -\n"
     "Obj = TL_Note 3333 memo 40 - M L N K - A - -\n",
     {},
     {"HD Sex ~ 3101 コード 1 ~ M L N 9 X 1 ~ ~", "HD Pay ~ 2202 コード 1 ~ A L N A N 1 ~ ~",
      "HD Code ~ 2202 コード 3 ~ A L N U N 1 ~ ~", "TL Note ~ 3333 メモ 40 ~ M L N K N 1 ~ A"},
     {"Order", "~", "ﾃﾞｰﾀｴﾝﾄﾘ", "~", "~", "~", "=1"},
     "5 0 0 1 6"},
    {"AFormWithoutATableGetsDefaultRowsSectionBySectionAndNoDataRowsGiveCountsOf1",
     Ctl("VB.TextBox", "TL_Sum", 100, 100, {"Text            =   \"999\""}) +
         Ctl("VB.TextBox", "ED_Memo", 200, 100) +
         Ctl("VB.TextBox", "BD_Qty", 300, 100, {"Text            =   \"999\""}) +
         Ctl("VB.TextBox", "HD_Code", 400, 100) + Ctl("VB.CommandButton", "CM_Exec", 500, 100, {}),
     std::nullopt,
     {},
     {"HD Code ~ 2202 コード 3 ~ A L N U N 1 ~ ~", "BD Qty ~ 2202 数値 3 ~ A R N 0 N 1 ~ ~",
      "ED Memo ~ 2202 コード 3 ~ A L N U N 1 ~ ~", "TL Sum ~ 2202 数値 3 ~ A R N 0 N 1 ~ ~"},
     {"Order", "~", "ﾃﾞｰﾀｴﾝﾄﾘ", "=1", "=1", "=1", "=1"},
     "1 1 1 1 4"},
    // Shown as they stand for the check of the detail columns to refuse: not one row in one column.
    {"NoDetailColumnsAreShownAsZeroBesideTheTablesRows",
     Ctl("VB.TextBox", "BD_Qty", 300, 100, {"Text            =   \"999\""}),
     "MaxDetails = 5 3 0 0 0 0 0 0 0 0\n"
     "Obj = BD_Qty 3333 numb 5 - M R N 0 - - - 1\n",
     {},
     {"BD Qty ~ 3333 数値 5 ~ M R N 0 N 1 ~ ~"},
     {"Order", "~", "ﾃﾞｰﾀｴﾝﾄﾘ", "=5", "~", "=3", "=0"},
     "0 1 0 0 1"},
    {"ADenbunCountOtherThanTheDataRowsIsShownAndKadeonMeansUpdate",
     Ctl("VB.TextBox", "HD_Code", 100, 100) +
         Ctl("VB.TextBox", "BD_Qty", 300, 100, {"Text            =   \"999\""}),
     "MaxDetails = 12 6 0 0 1 0 20 0 0 0\n"
     "SpecID = \"Kadeon\"\n"
     "Obj = BD_Qty 3333 numb 5 - M R N 0 - - - 1\n",
     {},
     {"HD Code ~ 2202 コード 3 ~ A L N U N 1 ~ ~", "BD Qty ~ 3333 数値 5 ~ M R N 0 N 1 ~ ~"},
     {"Order", "~", "ﾃﾞｰﾀ更新", "=12", "=20", "=6", "=1"},
     "1 1 0 0 2"},
    {"AHeadItemListedAfterTheBodyGetsTheHeadDefaultRowsOnce",
     Ctl("VB.TextBox", "HD_Ant", 100, 100) + Ctl("VB.TextBox", "HD_Bee", 200, 100) +
         Ctl("VB.TextBox", "BD_Qty", 300, 100, {"Text            =   \"999\""}),
     "MaxDetails = 3 3 0 0 1 0 3 0 0 0\n"
     "Obj = BD_Qty 3333 numb 5 - M R N 0 - - - 1\n"
     "Obj = HD_Ant 3101 code 6 - A L N A - - - -\n",
     {},
     {"HD Bee ~ 2202 コード 3 ~ A L N U N 1 ~ ~", "BD Qty ~ 3333 数値 5 ~ M R N 0 N 1 ~ ~",
      "HD Ant ~ 3101 コード 6 ~ A L N A N 1 ~ ~"},
     {"Order", "~", "ﾃﾞｰﾀｴﾝﾄﾘ", "=3", "~", "=3", "=1"},
     "2 1 0 0 3"},
};

INSTANTIATE_TEST_SUITE_P(Forms, FillRowsTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                           return info.param.name;
                         });

struct FillRowsFormTest : ::testing::Test, FormFixture {};

TEST_F(FillRowsFormTest, FillingAgainGivesTheSameRowsAndCounts) {
  // The option group is both the first and the last item placed from the list.
  Analyse(OptionGroup("Sex", 100, 3) + Ctl("VB.TextBox", "HD_Code", 5000, 100),
          "Obj = HD_Sex 3101 code 1 - M L N 9 - - X -\n");
  ASSERT_EQ(FillRows(tool, tool), 2);
  const std::vector<std::string> first = Describe(screen.rows);
  const std::string counts = Counts(tool.Items);
  // Three buttons and one text box make 4 over two rows. If a second fill did not start its counts
  // afresh, it would arrive at 8.
  EXPECT_EQ(counts, "4 0 0 0 4");
  EXPECT_EQ(FillRows(tool, tool), 2);
  EXPECT_EQ(Describe(screen.rows), first);
  EXPECT_EQ(Counts(tool.Items), counts);
}

TEST_F(FillRowsFormTest, CountsOfNoneAreKeptAsTheOneRowTheScreenShows) {
  // A form seen for the first time: the summary writer must not write 0 rows the screen never
  // showed.
  Analyse(Ctl("VB.TextBox", "BD_Qty", 300, 100, {"Text            =   \"999\""}), std::nullopt);
  // The screen shows 1 for each of these counts, as the table case without a summary table
  // expects. The checks below make sure that this replacement stays on the screen and does not
  // reach tool.Details.
  FillRows(tool, tool);
  EXPECT_EQ(tool.Details.DataC, 0);
  EXPECT_EQ(tool.Details.BodyC, 0);
  EXPECT_EQ(tool.Details.BodyB, 0);
  EXPECT_EQ(tool.Details.DenbunC, 0);
}

TEST_F(FillRowsFormTest, AFaultyStatementIsReportedColumnByColumnAndItsRowFilledWithWhatWasRead) {
  Analyse(Ctl("VB.TextBox", "HD_Code", 100, 100) + Ctl("VB.TextBox", "BD_Qty", 300, 100),
          "MaxDetails = 1 1 0 0 1 0 1 0 0 0\n"
          "Obj = HD_Code 3101 code 6 - A L N A - - N 1\n"
          "Obj = BD_Qty 3333 numb 5 5 AA L N 0 - SS PP 12\n");
  // A statement short of columns, which the table's reader refuses before it gets here.
  tool.ItemRestList[0] = u"- 31 nonsense 6 ";
  // The position is taken in the decoded text, not in bytes of the file, so it fits the substr on
  // the decoded log at the end. It cuts off whatever was logged while the form was read.
  const size_t before = Log().size();
  FillRows(tool, tool);
  // The unknown word "nonsense" and the too short 31 are shown as read, and columns the statement
  // lacks become Null or the defaults N and 1. Overlong entries such as AA and 12 are kept whole,
  // not cut to one character.
  EXPECT_EQ(Describe(screen.rows),
            (std::vector<std::string>{"HD Code ~ 31 nonsense 6 ~ ~ ~ ~ ~ N 1 ~ ~",
                                      "BD Qty ~ 3333 数値 5 ~ AA L N 0 PP 12 ~ SS"}));
  // The first eleven reports belong to HD_Code, where an absent one-letter column is reported
  // twice, as lacking and as not being one character. The last four belong to BD_Qty, for AA, SS,
  // PP and 12.
  ustring expected;
  for (const ustring_view report : {
           u"Obj 文に誤り(入出力区分が4文字でない)。",
           u"Obj 文に誤り(桁数の指定が足りない)。",
           u"Obj 文に誤り(自動エンターの指定が足りない)。",
           u"Obj 文に誤り(自動エンターの指定が1文字でない)。",
           u"Obj 文に誤り(左揃え、右揃えの指定が足りない)。",
           u"Obj 文に誤り(左揃え、右揃えの指定が1文字でない)。",
           u"Obj 文に誤り(固定フォーマットの指定が足りない)。",
           u"Obj 文に誤り(固定フォーマットの指定が1文字でない)。",
           u"Obj 文に誤り(基本フォーマットの指定が指定が足りない)。",
           u"Obj 文に誤り(基本フォーマットの指定が1文字でない)。",
           u"Obj 文に誤り(フォーマットの指定が足りない)。",
           u"Obj 文に誤り(自動エンターの指定が1文字でない)。",
           u"選択リストに関する指定が1文字を越える)。",
           u"入力チェック前処理に関する指定が1文字を越える)。",
           u"ブロックに関する指定が1文字を越える)。",
       })
    expected += ReporterLine(report, 48) + u"\r\n";
  // The whole added text is compared, so an additional report or a changed order fails as well.
  EXPECT_EQ(Log().substr(before), expected);
}

// ---- ends of the program ----------------------------------------------------------------------

// A tool whose control table and item list are built directly: `listed` text boxes HD_Tnnn with
// statements, then an option group HD_Opt of `group` elements with one, then `unlisted` text boxes
// HD_Unnn without.
struct EndCase {
  std::string name;
  // Rows and entries differ for a group: 299 listed boxes and a group of 3 make 302 list entries
  // but 300 rows, which still fits.
  int listed, group, unlisted;
  int rows;  // -1: the run ends
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// The tables are filled directly, without a form file, so that the number of items can be set
// exactly at and just beyond the capacity.
struct CapacityTest : ::testing::TestWithParam<EndCase> {
  TempFolder dir{"qx_rows"};
  RecordingScreen screen;
  Tool tool;

  CapacityTest() {
    tool.BatchMode = true;
    tool.Paths.start_folder = dir.path();
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.Screen = &screen;
    tool.FormObjectName = u"FR_Order";
    tool.AnalysisMode = u"Msg";
  }

  // An index of -1 stands for a control outside a control array; the elements of the group pass 0,
  // 1, 2 and so on. The record goes in through ObjAppendSub, the same entry point the module
  // reader's tests use.
  void Control(const ustring& name, ustring_view cls, int index, ustring_view container) {
    CtlRecord r;
    r.Name = name;
    r.Module = u"FR_ORDER.FRM";
    r.Class = cls;
    r.Index = static_cast<std::int16_t>(index);
    r.Container = container;
    ObjAppendSub(tool, tool, r);
  }
  // ItemList and ItemRestList are parallel, so each call has to append to both. The element text
  // carries the index in brackets: tag 2 gives "(2) ".
  void Listed(const ustring& name, int tag) {
    const ustring element = u"(" + from_utf8(std::to_string(tag)) + u") ";
    tool.ItemList.push_back(ItemEntry(static_cast<int>(tool.ItemList.size()), element, name));
    tool.ItemRestList.push_back(u"- 3101 code 1 - A L N A - - - - ");
  }
  static ustring Numbered(ustring_view prefix, int k) {
    // Numbers are padded to three digits, so 7 becomes 007. The number must stay below 1000,
    // because 3 minus the digit count is unsigned and would wrap round.
    std::string digits = std::to_string(k);
    return ustring(prefix) + from_utf8(std::string(3 - digits.size(), '0') + digits);
  }
};

TEST_P(CapacityTest, FillsUpTo300RowsAndEndsTheRunBeyond) {
  const EndCase& c = GetParam();
  for (int k = 0; k < c.listed; ++k) {
    Control(Numbered(u"HD_T", k), u"TEXTBOX", -1, u"FR_Order");
    Listed(Numbered(u"HD_T", k), 0);
  }
  for (int k = 0; k < c.group; ++k) Control(u"HD_Opt", u"OPTIONBUTTON", k, u"FM_Opt");
  // The group gets a list entry for each element, all with the same name. FillRows has to fold
  // them into one row.
  for (int k = 0; k < c.group; ++k) Listed(u"HD_Opt", k);
  for (int k = 0; k < c.unlisted; ++k) Control(Numbered(u"HD_U", k), u"TEXTBOX", -1, u"FR_Order");
  // The reading marks the listed controls.
  for (CtlRecord& r : tool.CtlTable)
    if (r.Name.starts_with(u"HD_T") || r.Name == u"HD_Opt") r.Name = u"hd_" + r.Name.substr(3);

  forms::Session s;
  qx::testing::Driver d(s);
  // The value -1 is kept if the run ends inside FillRows, because the assignment is then never
  // reached. It thus tells an ended run from one that returned.
  int filled = -1;
  d.run([&] { filled = FillRows(tool, tool); });
  if (c.rows >= 0) {
    EXPECT_FALSE(d.ended());
    EXPECT_EQ(filled, c.rows);
    EXPECT_EQ(screen.rows.size(), static_cast<size_t>(c.rows));
    return;
  }
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(filled, -1);
  // The capacity is checked before anything is shown: a run that ends has made no call on the
  // screen, not even for the rows that would have fitted.
  EXPECT_TRUE(screen.calls.empty()) << screen.calls.front();
  tool.Log.Close();
  EXPECT_EQ(text::from_cp932(dir.read("ZORNIKA.LOG")),
            ReporterLine(u"項目数が 300 を越えているため処理できません。", 16) + u"\r\n" +
                ustring(80, u'-') + u"\r\n");
}

// The limit holds for listed rows, for default rows and for both together: 300 listed items and
// one unlisted control end the run just as 301 of either kind do.
const EndCase kEndCases[] = {
    {"ThreeHundredListedItemsFill", 300, 0, 0, 300},
    {"AnOptionGroupInTheLastRowFits", 299, 3, 0, 300},
    {"ThreeHundredAndOneListedItemsEndTheRun", 301, 0, 0, -1},
    {"ThreeHundredAndOneDefaultRowsEndTheRun", 0, 0, 301, -1},
    {"ADefaultRowBeyondTheListedItemsEndsTheRun", 300, 0, 1, -1},
};

INSTANTIATE_TEST_SUITE_P(Capacity, CapacityTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return info.param.name;
                         });

TEST(FillRowsEnd, AnEntryOfAnotherPrefixIsSystemError300) {
  RecordingScreen screen;
  Tool tool;
  tool.BatchMode = true;
  tool.Screen = &screen;
  // The entry's prefix XX belongs to none of the sections, and no control table is needed to reach
  // the error.
  tool.ItemList.push_back(ItemEntry(0, u"    ", u"XX_Odd"));
  tool.ItemRestList.push_back(u"- 3101 code 1 - A L N A - - - - ");
  forms::Session s;
  qx::testing::Driver d(s);
  // The answer has to be queued before the run, since the box opens inside FillRows. It appears
  // even though the tool is in batch mode.
  d.answer_box(forms::vbOK);
  d.run([&] { FillRows(tool, tool); });
  EXPECT_TRUE(d.ended());
  ASSERT_EQ(d.boxes().size(), 1u);
  // The 300 here is the number of the system error and has nothing to do with the row capacity of
  // the tests above.
  EXPECT_EQ(d.boxes()[0].box.prompt, runtime::SysErrorText(u"QXVB_Current に", 300));
  EXPECT_TRUE(screen.rows.empty());
}

}  // namespace
}  // namespace qx::analysis
