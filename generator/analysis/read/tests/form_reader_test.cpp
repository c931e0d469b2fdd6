// The form-file reader: the controls a form module holds, the attributes its display examples
// suggest, the binary companion file and the peek at a form's top object.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/form_reader.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/posix_io.h"

namespace qx::analysis {
namespace {

using qx::testing::ByName;
using qx::testing::TempFolder;
using testing::Frx;
using testing::FrxKind;
using testing::MakeFrx;
using testing::RecordingScreen;
using testing::WriteBinary;
using testing::WriteProject;
using text::from_utf8;
using text::to_utf8;
using namespace std::string_literals;

// Runs the form reader over real files in a temporary folder that the tool sees as drive C:. A
// test writes a form, makes it the chosen one and calls FrmAnalyze, which fills the control table,
// the item counts and the tab list; records are compared as one-line descriptions. Fatal errors
// are expected in AnalysisCode and AnalysisMessage, naming advice in the log, which is read last
// because reading closes it. FrxRead, FrmPeek and the small text helpers are also called directly.
struct Report {
  ustring text;
  int style;
};

// Every field of a record on one line, so that a difference shows where it lies.
std::string Describe(const CtlRecord& r) {
  std::ostringstream s;
  // The stream writes floats with its default six significant digits, so expected sizes and places
  // are compared only that closely.
  s << to_utf8(r.Name) << " " << to_utf8(r.Class) << " module=" << to_utf8(r.Module)
    << " len=" << r.DispLen << " index=" << r.Index << " style=" << r.Style
    << " height=" << r.Height << " top=" << r.Top << " left=" << r.Left
    << " in=" << to_utf8(r.Container) << " align=" << r.Align << " auto=" << r.AutoEnter
    << " class=" << to_utf8(r.ClassLetter) << " format=" << to_utf8(r.Format) << " kind=" << r.Kind;
  return s.str();
}

std::vector<std::string> Describe(const std::vector<CtlRecord>& table) {
  std::vector<std::string> out;
  for (const CtlRecord& r : table) out.push_back(Describe(r));
  return out;
}

// A record as the reader should make it; the fields in their declared order.
CtlRecord Rec(ustring_view name, ustring_view cls, int len, int index, int style, float height,
              float top, float left, ustring_view container, int align, int auto_enter,
              ustring_view letter, ustring_view format, int kind,
              ustring_view module = u"FR_ORDER.FRM") {
  CtlRecord r;
  r.Name = name;
  // This is the form's file name, not its object name: FR_ORDER.FRM beside FR_Order.
  r.Module = module;
  r.Class = cls;
  // The integer fields are 16 bits wide, so the values passed in must lie between -32768 and
  // 32767.
  r.DispLen = static_cast<std::int16_t>(len);
  r.Index = static_cast<std::int16_t>(index);
  r.Style = static_cast<std::int16_t>(style);
  r.Height = height;
  r.Top = top;
  r.Left = left;
  r.Container = container;
  r.Align = static_cast<std::int16_t>(align);
  r.AutoEnter = static_cast<std::int16_t>(auto_enter);
  r.ClassLetter = letter;
  r.Format = format;
  r.Kind = static_cast<std::int16_t>(kind);
  return r;
}

// A batch-mode tool over a folder of its own seen as drive C:, its reports logged there.
struct ReaderFixture {
  TempFolder dir;
  // Declared before the tool, which keeps a pointer to it, so that it is destroyed after the tool.
  RecordingScreen screen;
  Tool tool;
  ReaderFixture() {
    tool.BatchMode = true;
    tool.Paths.start_folder = dir.path();
    // Maps C: to the folder, so C:\forms\FR_TEST.FRM is the file forms/FR_TEST.FRM inside it. A
    // drive without an entry here leads nowhere, which one of the FrxRead tests relies on.
    tool.Paths.drives[u'C'] = dir.path();
    tool.LogFolder = u"C:\\";
    tool.Screen = &screen;
    // No such file is written by the fixture; the path shows up in the progress texts the peek
    // tests expect.
    tool.ProjectPath = u"C:\\p.vbp";
  }
  // The form the driver chose.
  void UseForm(const ustring& path) {
    tool.FormPath = path;
    tool.FormFileName = FileNameGet(path);
    tool.FormFolder = path.substr(0, path.size() - tool.FormFileName.size());
  }
  // A form C:\forms\FR_TEST.FRM from its text, chosen.
  void WriteForm(const std::string& text, const std::string& name = "FR_TEST.FRM") {
    // The same name writes the same file again, so one test can analyse several texts in turn.
    WriteProject(dir / "forms", {{name, text}});
    UseForm(u"C:\\forms\\" + from_utf8(name));
  }
  // Closes the log before reading it, so a test calls this once, after all its analyses.
  ustring Log() {
    tool.Log.Close();
    return text::from_cp932(dir.read("ZORNIKA.LOG"));
  }
  static ustring Logged(const std::vector<Report>& reports) {
    ustring log;
    for (const Report& r : reports) log += ReporterLine(r.text, r.style) + u"\r\n";
    return log;
  }
};

// A version 5 form FR_Test around `body`.
std::string Form(const std::string& body, const std::string& top = "Begin VB.Form FR_Test") {
  // The ClientHeight line gives the form's own record its height of 3000. The body stands before
  // the last End, so its controls lie inside the form.
  return "VERSION 5.00\n" + top + " \n   ClientHeight    =   3000\n" + body + "End\n";
}

// ---- the main project's order form -----------------------------------------------------------

struct OrderFormTest : ::testing::Test, ReaderFixture {
  void SetUp() override {
    WriteProject(dir / "main",
                 testing::ReadFixture(std::filesystem::path(QX_ANALYSIS_FIXTURES) / "main"));
    // The offsets follow from the sizes. The first value has 8 bytes in CP932 and one length byte,
    // so the second starts at 0009. That one has 255 bytes, too long for a single length byte, and
    // takes a header of three: 258 bytes or hex 102, which puts the third at 010B.
    const Frx frx = MakeFrx("FR_ORDER.frx", {{FrxKind::Plain, "備考欄\r\n"},
                                             {FrxKind::Plain, std::string(253, 'a') + "\r\n"},
                                             {FrxKind::Dollar, "明細"}});
    // The form file names these offsets.
    ASSERT_EQ(frx.references,
              (std::vector<std::string>{"\"FR_ORDER.frx\":0000", "\"FR_ORDER.frx\":0009",
                                        "$\"FR_ORDER.frx\":010B"}));
    // Placed beside the form, because references are resolved in the form's own folder.
    WriteBinary(dir / "main/order/FR_ORDER.frx", frx.bytes);
    UseForm(u"C:\\main\\order\\FR_ORDER.FRM");
  }
};

TEST_F(OrderFormTest, ReadsEveryControlWithItsInferredAttributes) {
  FrmAnalyze(tool, tool, tool);
  // Stops here with the reader's own message if the form was refused; the long comparison below
  // would then only hide the reason.
  ASSERT_EQ(tool.AnalysisCode, 0) << to_utf8(tool.AnalysisMessage);
  const ustring f = u"FR_Order";
  // The rows are in the table's order, by upper-cased name, not in file order. BD_Qty has a row
  // for each element, while the option groups HD_Pay and HD_Sex have one row each with their
  // highest index. TL_Remark, TL_Long and TL_Detail are 6, 253 and 4 wide: the bytes of the three
  // companion values without their CR LF.
  const std::vector<CtlRecord> expected = {
      Rec(u"BD_Amount", u"TEXTBOX", 5, -1, 0, 300.5f, 0, 0, f, 1, -1, u"0", u"#,##0", 2),
      Rec(u"BD_Diff", u"TEXTBOX", 4, -1, 1, 0, 0, 0, f, 1, -1, u"C", u"", 2),
      Rec(u"BD_List", u"LISTBOX", 15, -1, 3, 900, 0, 0, f, 0, -1, u"A", u"", 1),
      Rec(u"BD_Price", u"TEXTBOX", 6, -1, 1, 0, 0, 0, f, 1, -1, u"0", u"\\\\#,##0", 2),
      Rec(u"BD_Qty", u"TEXTBOX", 3, 0, 1, 0, 0, 0, u"SS_TAB", 1, -1, u"0", u"", 2),
      Rec(u"BD_Qty", u"TEXTBOX", 3, 1, 1, 0, 0, 0, u"SS_TAB", 1, -1, u"0", u"", 2),
      Rec(u"BD_Rate", u"TEXTBOX", 4, -1, 1, 0, 0, 0, f, 1, -1, u"C", u"#0.0", 2),
      Rec(u"CM_Exec", u"COMMANDBUTTON", 1, -1, 1, 0, 10, 0, u"FM_Pic", 0, -1, u"A", u"", 1),
      Rec(u"ED_Note", u"TEXTBOX", 2, -1, 1, 0, 0, -74880, u"SS_TAB", 0, -1, u"K", u"", 1),
      Rec(u"FM_Pic", u"PICTUREBOX", 1, -1, 1, 500, 5000, 200, f, 0, -1, u"A", u"", 1),
      Rec(u"FM_Sex", u"FRAME", 1, -1, 1, 800, 3000, 100, f, 0, -1, u"A", u"", 1),
      Rec(u"FR_Order", u"FORM", 0, -1, 1, 6000, 0, 0, u"", 0, -1, u"A", u"", 1),
      Rec(u"HD_City", u"COMBOBOX", 4, -1, 1, 0, 0, 0, f, 0, 0, u"N", u"", 0),
      Rec(u"HD_Code", u"TEXTBOX", 3, -1, 1, 0, 0, 0, f, 0, -1, u"U", u"", 1),
      Rec(u"HD_EraDate", u"TEXTBOX", 10, -1, 1, 300, 120, 6000, f, 0, -1, u"W", u"ggee/MM/DD", 3),
      Rec(u"HD_Kana", u"TEXTBOX", 3, -1, 1, 0, 0, 0, f, 0, -1, u"K", u"", 1),
      Rec(u"HD_Kind", u"COMBOBOX2", 2, -1, 1, 0, 0, 0, f, 0, -1, u"U", u"", 1),
      Rec(u"HD_Mail", u"TEXTBOX", 3, -1, 1, 0, 0, 0, f, 0, -1, u"L", u"", 1),
      Rec(u"HD_Memo", u"QXTEXT", 8, -1, 1, 0, 0, 0, f, 0, 0, u"N", u"@@@@", 0),
      Rec(u"HD_Mixed", u"TEXTBOX", 3, -1, 1, 0, 0, 0, f, 0, -1, u"A", u"", 1),
      Rec(u"HD_OrderDate", u"TEXTBOX", 10, -1, 1, 300, 120, 1200, f, 0, -1, u"0", u"YYYY/MM/DD", 3),
      Rec(u"HD_Pay", u"OPTIONBUTTON", 1, 1, 1, 0, 0, 0, f, 0, -1, u"A", u"", 1),
      Rec(u"HD_Quote", u"TEXTBOX", 3, -1, 1, 0, 0, 0, f, 0, -1, u"S", u"", 1),
      Rec(u"HD_Sex", u"OPTIONBUTTON", 1, 1, 1, 255, 240, 120, u"FM_Sex", 0, -1, u"A", u"", 1),
      Rec(u"HD_ShipDate", u"TEXTBOX", 10, -1, 1, 300, 120, 3600, f, 0, -1, u"0", u"YYYY-MM-DD", 3),
      Rec(u"HD_Tel", u"TEXTBOX", 8, -1, 1, 0, 480, 1200, f, 0, -1, u"T", u"", 1),
      Rec(u"HD_Zip", u"TEXTBOX", 6, -1, 1, 0, 0, 0, f, 0, -1, u"Z", u"", 1),
      Rec(u"LB_Qty", u"LABEL", 4, -1, 1, 0, 0, 0, u"SS_TAB", 0, 0, u"N", u"", 0),
      Rec(u"LB_Title", u"LABEL", 8, -1, 1, 0, 0, 0, f, 2, 0, u"N", u"", 0),
      Rec(u"MN_File", u"MENU", 0, -1, 1, 0, 0, 0, f, 0, -1, u"A", u"", 1),
      Rec(u"SM_Exit", u"MENU", 1, -1, 1, 0, 0, 0, u"MN_File", 0, -1, u"A", u"", 1),
      Rec(u"SM_Open", u"MENU", 1, -1, 1, 0, 0, 0, u"MN_File", 0, -1, u"A", u"", 1),
      Rec(u"SS_TAB", u"SSTAB", 1, -1, 1, 0, 0, 0, f, 0, -1, u"A", u"", 1),
      Rec(u"TL_Detail", u"QXTEXT", 4, -1, 1, 0, 0, 0, f, 0, 0, u"N", u"", 0),
      Rec(u"TL_Long", u"TEXTBOX", 253, -1, 1, 0, 0, 0, f, 0, -1, u"L", u"", 1),
      Rec(u"TL_Remark", u"TEXTBOX", 6, -1, 1, 0, 0, 0, f, 0, 0, u"N", u"", 0),
      Rec(u"TL_Total", u"LABEL", 5, -1, 1, 0, 0, 0, f, 1, -1, u"0", u"#,##0", 2),
  };
  EXPECT_EQ(Describe(tool.CtlTable), Describe(expected));
  // Counts controls, not records. The table has 15 HD_ rows, but HD_Pay and HD_Sex each stand for
  // two buttons, which makes 17.
  EXPECT_EQ(tool.FormHeadCount, 17);
  EXPECT_EQ(tool.FormBodyCount, 7);
  EXPECT_EQ(tool.FormEBodyCount, 1);
  EXPECT_EQ(tool.FormTailCount, 4);
  EXPECT_EQ(tool.FormItemTotal, 29);
  // The same five numbers must also stand in Items, the total being 17 + 7 + 1 + 4 = 29.
  EXPECT_EQ((std::vector<int>{tool.Items.Head, tool.Items.Body, tool.Items.EBody, tool.Items.Tail,
                              tool.Items.Total}),
            (std::vector<int>{17, 7, 1, 4, 29}));
  // An entry is the tab's number in two digits followed by the item's name without its index, so
  // the two elements of BD_Qty give two equal entries.
  EXPECT_EQ(tool.SSTabItemList, (std::vector<ustring>{u"00BD_Qty", u"00BD_Qty", u"01ED_Note"}));
  EXPECT_EQ(tool.FormObjectName, u"FR_Order");
  // The base name is the object name without FR_, and the procedure name keeps the underscore.
  EXPECT_EQ(tool.FormBaseName, u"Order");
  EXPECT_EQ(tool.FormProcName, u"_Order");
  EXPECT_EQ(tool.FormClientHeight, 6000);
}

TEST_F(OrderFormTest, ReportsEachNamingProblemInFileOrder) {
  // The reports come as the lines are read, so their order differs from that of the sorted table.
  // HD_Pay appears twice, once for each of its buttons.
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(
      Log(),
      Logged({
          {u"オブジェクト HD_Pay がフレームに含まれていません。", 16},
          {u"オブジェクト HD_Pay がフレームに含まれていません。", 16},
          {u"コントロール BD_List に関する CP.LineCount の拡張複数選択サポートはありません。", 48},
          {u"データ項目 ab のコントロール略称の長さを３文字以上にしてください。\r\n"
           u"このデータ項目は存在しないものとして以下の処理を続けます。",
           48},
          {u"コントロール LB_Wrong は、ラベルでないので LB_ "
           u"というプレフィックスをつけることができません。",
           48},
          {u"コントロール SM_Wrong は、メニューでないので SM_ "
           u"というプレフィックスをつけることができません。",
           48},
          {u"コントロール HV_Virtual には、HV_ という ZORNIKA "
           u"のプレフィックスをつけることができません。",
           64},
          {u"コントロール FM_Pic のプロパティ TabStop を False にすることをお勧めいたします。", 64},
          {u"コントロール PICTUREBOX の名前 Picture1 には、FM_ "
           u"というプレフィックスをつけることをお勧めいたします。",
           64},
      }));
}

TEST_F(OrderFormTest, ANewReadReplacesThePreviousResults) {
  FrmAnalyze(tool, tool, tool);
  // The second read must clear the counts and the tab list as well as the table; added to the
  // first, they would come to 58 items and 6 tab entries.
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(tool.CtlTable.size(), 37u);
  EXPECT_EQ(tool.FormItemTotal, 29);
  EXPECT_EQ(tool.SSTabItemList.size(), 3u);
}

TEST_F(OrderFormTest, ThePeekNamesTheFormWithoutAReport) {
  // The peek answers the name as the file spells it, here for a form whose full analysis logs many
  // reports.
  EXPECT_EQ(FrmPeek(tool, tool, u"C:\\main\\order\\FR_ORDER.FRM"), u"FR_Order");
  EXPECT_EQ(Log(), u"");
  EXPECT_TRUE(screen.calls.empty());
}

// ---- single controls ---------------------------------------------------------------------------

struct ControlCase {
  // The body is placed inside the form FR_Test, and one record is then looked up by name. The
  // expected reports must be complete, as the whole log is compared.
  std::string name;
  std::string body;      // the form's controls
  std::string control;   // the record looked at ("" none: the table must hold only the form)
  std::string expected;  // its description; "" when it must be missing
  std::vector<Report> reports;
  int items = -1;  // FormItemTotal when it matters
};

// Lets GoogleTest name a failing case instead of printing its bytes.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

// "   Begin VB.TextBox HD_Item" with its property lines.
std::string Ctl(const std::string& begin, std::initializer_list<std::string> lines) {
  // The lines may themselves be Begin and End lines, which is how the cases put option buttons
  // into a frame.
  std::string s = "   Begin " + begin + " \n";
  for (const std::string& l : lines) s += "      " + l + "\n";
  return s + "   End\n";
}

// The value is passed with its own quotation marks, so it may just as well be a reference into the
// companion file.
std::string TextBox(const std::string& name, const std::string& value) {
  return Ctl("VB.TextBox " + name, {"Text            =   " + value});
}

// The description of a record on FR_Test with the defaults but for what is given.
struct Expect {
  // The defaults are the attributes of a control whose lines give nothing: length 1, no index,
  // style 1, class letter A, kind 1. A case then names only what its lines change.
  std::string name, cls = "TEXTBOX";
  int len = 1, index = -1, style = 1;
  float height = 0, top = 0, left = 0;
  std::string in = "FR_Test";
  int align = 0, auto_enter = -1;
  std::string letter = "A", format;
  int kind = 1;
  // This conversion lets an Expect stand in a case or a list where a description is wanted. Both
  // sides go through Describe, so they cannot differ in layout.
  operator std::string() const {
    return Describe(Rec(from_utf8(name), from_utf8(cls), len, index, style, height, top, left,
                        from_utf8(in), align, auto_enter, from_utf8(letter), from_utf8(format),
                        kind, u"FR_TEST.FRM"));
  }
};

// Sets the fields an example text can influence; what is left, such as the control's class, is
// changed by the caller.
Expect Item(const std::string& name, int len, const std::string& letter, int kind, int align = 0,
            const std::string& format = "", int auto_enter = -1) {
  Expect e;
  e.name = name;
  e.len = len;
  e.letter = letter;
  e.kind = kind;
  e.align = align;
  e.format = format;
  e.auto_enter = auto_enter;
  return e;
}

// Lengths count columns, two for a full-width character: 平10/05/01 makes 2 + 8 = 10 and 平成10年
// makes 8. In these cases a date gets kind 3, a number kind 2 with alignment 1, other half-width
// text kind 1, and full-width text kind 0 with automatic entry off. A picture is given only where
// the example has separators or a decimal point, so -123 gets none.
const ControlCase kControlCases[] = {
    {"ASlashedDateIsADate",
     TextBox("HD_Day", "\"1998/05/01\""),
     "HD_Day",
     Item("HD_Day", 10, "0", 3, 0, "YYYY/MM/DD"),
     {}},
    {"ADashedDateIsADate",
     TextBox("HD_Day", "\"1998-05-01\""),
     "HD_Day",
     Item("HD_Day", 10, "0", 3, 0, "YYYY-MM-DD"),
     {}},
    {"ADottedDateIsADate",
     TextBox("HD_Day", "\"1998.05.01\""),
     "HD_Day",
     Item("HD_Day", 10, "0", 3, 0, "YYYY.MM.DD"),
     {}},
    {"AnEraLetterBeforeADateGivesAnEraDate",
     TextBox("HD_Day", "\"平10/05/01\""),
     "HD_Day",
     Item("HD_Day", 10, "W", 3, 0, "ggee/MM/DD"),
     {}},
    {"AnEraYearIsAName",
     TextBox("HD_Day", "\"平成10年\""),
     "HD_Day",
     Item("HD_Day", 8, "N", 0, 0, "", 0),
     {}},
    {"APhoneNumberIsText",
     TextBox("HD_Tel", "\"123-4567\""),
     "HD_Tel",
     Item("HD_Tel", 8, "T", 1),
     {}},
    {"AFiveDigitCodeWithASeparatorIsAZipCode",
     TextBox("HD_Zip", "\"123-45\""),
     "HD_Zip",
     Item("HD_Zip", 6, "Z", 1),
     {}},
    {"ALeadingMinusMakesASignedNumber",
     TextBox("BD_Diff", "\"-123\""),
     "BD_Diff",
     Item("BD_Diff", 4, "C", 2, 1),
     {}},
    {"ThousandsGiveANumberPicture",
     TextBox("BD_Amount", "\"1,234\""),
     "BD_Amount",
     Item("BD_Amount", 5, "0", 2, 1, "#,##0"),
     {}},
    {"AYenSignKeepsALiteralBackslashInThePicture",
     TextBox("BD_Amount", "\"\\1,234\""),
     "BD_Amount",
     Item("BD_Amount", 6, "0", 2, 1, "\\\\#,##0"),
     {}},
    {"AYenSignBeforeNoNumberIsSymbols",
     TextBox("BD_Amount", "\"\\1 2\""),
     "BD_Amount",
     Item("BD_Amount", 4, "S", 1),
     {}},
    {"ADecimalPointGivesClassC",
     TextBox("BD_Rate", "\"12.5\""),
     "BD_Rate",
     Item("BD_Rate", 4, "C", 2, 1, "#0.0"),
     {}},
    {"CapitalsAreClassU", TextBox("HD_Code", "\"ABC\""), "HD_Code", Item("HD_Code", 3, "U", 1), {}},
    {"SmallLettersAreClassL",
     TextBox("HD_Code", "\"abc\""),
     "HD_Code",
     Item("HD_Code", 3, "L", 1),
     {}},
    {"MixedLettersAreClassA",
     TextBox("HD_Code", "\"Abc\""),
     "HD_Code",
     Item("HD_Code", 3, "A", 1),
     {}},
    {"ThreeHalfWidthKanaAreClassK",
     TextBox("HD_Kana", "\"ｱｲｳ\""),
     "HD_Kana",
     Item("HD_Kana", 3, "K", 1),
     {}},
    {"ADigitAfterALetterKeepsTheLettersClass",
     TextBox("HD_Code", "\"A1\""),
     "HD_Code",
     Item("HD_Code", 2, "U", 1),
     {}},
    {"AnEmptyExampleLeavesNoClass",
     TextBox("HD_Code", "\"\""),
     "HD_Code",
     Item("HD_Code", 0, "", 1),
     {}},
    {"ALabelsCaptionIsItsExample",
     Ctl("VB.Label HD_Name", {"Caption         =   \"氏名\""}),
     "HD_Name",
     [] {
       // A label has no Text property, so its Caption is the example: two full-width characters
       // make 4 columns. The lambda is called on the spot to change the class in the middle of the
       // list.
       Expect e = Item("HD_Name", 4, "N", 0, 0, "", 0);
       e.cls = "LABEL";
       return e;
     }(),
     {}},
    {"AnotherClassesCaptionIsNoExample",
     Ctl("VB.CheckBox HD_Flag", {"Caption         =   \"氏名\""}),
     "HD_Flag",
     [] {
       // The same caption on a check box is passed over, which leaves length 1 and letter A. Taken
       // as an example, it would have given 4 and N.
       Expect e = Item("HD_Flag", 1, "A", 1);
       e.cls = "CHECKBOX";
       return e;
     }(),
     {}},
    {"ADoubledQuoteCountsOneColumn",
     TextBox("HD_Code", "\"A\"\"B\""),
     "HD_Code",
     Item("HD_Code", 3, "S", 1),
     {}},
    {"AnInputPatternKeepsTheControlsOwnAttributes",
     Ctl("QxEdit.QxText HD_Code", {"InputPattern    =   2", "Text            =   \"ABC\""}),
     "HD_Code",
     [] {
       // Only the length comes from the text here. The kind of 2 is the InputPattern, and the
       // letter stays A although ABC alone would give U.
       Expect e = Item("HD_Code", 3, "A", 2);
       e.cls = "QXTEXT";
       return e;
     }(),
     {}},
    {"AFalseAutoEnterIsReadDespiteItsComment",
     Ctl("QxEdit.QxText HD_Code",
         {"AutoEnter       =   0   'False", "CharacterSet    =   \"u\" ' capitals"}),
     "HD_Code",
     [] {
       // The comment after each value must be cut off before it is read, or neither the 0 nor the
       // quoted text would be recognised. The letter is stored upper-cased, u as U.
       Expect e = Item("HD_Code", 1, "U", 1, 0, "", 0);
       e.cls = "QXTEXT";
       return e;
     }(),
     {}},
    {"AFrameIsEnteredOnceAtItsFirstButton",
     Ctl("VB.Frame FM_Group",
         {"BorderStyle     =   0  'None", "Top             =   100",
          "Begin VB.OptionButton HD_Group", "   Index           =   0", "End",
          "Begin VB.OptionButton HD_Group", "   Index           =   1", "End"}),
     "FM_Group",
     [] {
       // Top stands before the nested Begin lines, so it is known when the first button causes the
       // frame to be entered. Entering it again at the second button would bring a duplicate
       // report, and none is expected. The 2 items are the buttons.
       Expect e;
       e.name = "FM_Group";
       e.cls = "FRAME";
       e.top = 100;
       return e;
     }(),
     {},
     2},
    {"AForeignPrefixIsRefusedByName",
     TextBox("HV_Name", "\"ABC\""),
     "HV_Name",
     "",
     {{u"コントロール HV_Name には、HV_ という ZORNIKA のプレフィックスをつけることができません。",
       64}},
     0},
    {"ANameWithoutPrefixShapeIsPassedOverSilently",
     TextBox("Text1", "\"ABC\""),
     "Text1",
     "",
     {},
     0},
    {"AnAbbreviationOfTwoColumnsIsNeitherCountedNorEntered",
     TextBox("HD_ab", "\"ABC\""),
     "HD_ab",
     "",
     {{u"データ項目 ab のコントロール略称の長さを３文字以上にしてください。\r\n"
       u"このデータ項目は存在しないものとして以下の処理を続けます。",
       48}},
     0},
    {"AFullWidthAbbreviationOfOneCharacterIsTooShort",
     TextBox("BD_名", "\"ABC\""),
     "BD_名",
     "",
     {{u"データ項目 名 のコントロール略称の長さを３文字以上にしてください。\r\n"
       u"このデータ項目は存在しないものとして以下の処理を続けます。",
       48}},
     0},
    {"AListBoxWidthGivesItsLength",
     Ctl("VB.ListBox BD_List", {"Width           =   1455"}),
     "BD_List",
     [] {
       // With no example text, the list box takes its length from its Width.
       Expect e = Item("BD_List", 15, "A", 1);
       e.cls = "LISTBOX";
       return e;
     }(),
     {}},
    {"AListBoxLengthStopsAt9999",
     Ctl("VB.ListBox BD_List", {"Width           =   2000000"}),
     "BD_List",
     [] {
       // However large the Width, the length is held at 9999.
       Expect e = Item("BD_List", 9999, "A", 1);
       e.cls = "LISTBOX";
       return e;
     }(),
     {}},
    {"AComboBoxStyleNamesItsClass",
     Ctl("VB.ComboBox HD_Kind", {"Style           =   1  'Simple Combo"}),
     "HD_Kind",
     [] {
       // The Style number is appended to the class name and does not go into the style field,
       // which keeps its default of 1.
       Expect e = Item("HD_Kind", 1, "A", 1);
       e.cls = "COMBOBOX1";
       return e;
     }(),
     {}},
    {"AFrameThatCanTakeNoFocusNeedsNoTabStopAdvice",
     Ctl("Threed.SSPanel FM_Panel", {"Begin VB.CommandButton CM_Exec", "End"}),
     "FM_Panel",
     [] {
       // The nested button makes the panel a container like the picture box of the next case, but
       // no TabStop advice may follow. The only report is the one about the control's class.
       Expect e;
       e.name = "FM_Panel";
       e.cls = "SSPANEL";
       return e;
     }(),
     {{u"納得できないことですが、マイクロソフト社は OCX SSPANEL (FM_Panel) を Visual Basic 5.0 "
       u"では使うなと言っています。"
       u"\r\nそこで、代わりにお使いいただけるように、SSPANEL とほぼ互換性のある OCX Vexlon5 "
       u"を提供しています。",
       64}}},
    {"APictureBoxFrameWithTabStopFalseNeedsNoAdvice",
     Ctl("VB.PictureBox FM_Pic",
         {"TabStop         =   0   'False", "Begin VB.CommandButton CM_Exec", "End"}),
     "FM_Pic",
     [] {
       // The TabStop line is what silences the advice; FM_Pic of the order form is a picture box
       // too and does get it.
       Expect e;
       e.name = "FM_Pic";
       e.cls = "PICTUREBOX";
       return e;
     }(),
     {}},
    {"AThreeDOptionButtonIsAdvisedAgainst",
     Ctl("Threed.SSOption HD_Sex", {"Index           =   0"}),
     "HD_Sex",
     [] {
       // This class is checked as an option button as well: lying directly on the form, it draws
       // the missing-frame report after the two about its class. The order of the three is part of
       // the expectation.
       Expect e = Item("HD_Sex", 1, "A", 1);
       e.cls = "SSOPTION";
       e.index = 0;
       return e;
     }(),
     {{u"納得できないことですが、マイクロソフト社は OCX SSOPTION (HD_Sex) を Visual Basic 5.0 "
       u"では使うなと言っています。"
       u"\r\nそこで、代わりにお使いいただけるように、SSOPTION とほぼ互換性のある OCX Vexlon5 "
       u"を提供しています。",
       64},
      {u"コントロール HD_Sex を OptionButton に変更することをお勧めいたします。", 64},
      {u"オブジェクト HD_Sex がフレームに含まれていません。", 16}},
     1},
    {"TheInputCodeControlShouldNotTakeTheFocus",
     Ctl("VB.TextBox Kv_InchCd", {}),
     "KV_InchCd",
     [] {
       // The record holds the prefix upper-cased, while the report quotes the name as the file
       // writes it.
       Expect e;
       e.name = "KV_InchCd";
       return e;
     }(),
     {{u"コントロール Kv_InchCd のプロパティ TabStop を False にすることをお勧めいたします。",
       64}}},
    {"NumbersBeyondSixteenBitsAreHeldAtTheirLimits",
     Ctl("VB.TextBox BD_Qty",
         {"Index           =   99999", "Alignment       =   -70000", "Top = 1E+40"}),
     "BD_Qty",
     [] {
       // Values out of range are held at the nearest limit and do not wrap: 99999 becomes 32767,
       // -70000 becomes -32768, and 1E+40 becomes the largest float, about 3.4E+38. The Top line
       // has single blanks around its equals sign, so the reader cannot depend on aligned columns.
       Expect e = Item("BD_Qty", 1, "A", 1, -32768);
       e.index = 32767;
       e.top = std::numeric_limits<float>::max();
       return e;
     }(),
     {}},
    {"AnExtendedMultiSelectionIsReported",
     Ctl("VB.ListBox BD_List", {"MultiSelect     =   2  'Extended"}),
     "BD_List",
     [] {
       // A MultiSelect of 2 ends up as style 3.
       Expect e = Item("BD_List", 1, "A", 1);
       e.cls = "LISTBOX";
       e.style = 3;
       return e;
     }(),
     {{u"コントロール BD_List に関する CP.LineCount の拡張複数選択サポートはありません。", 48}}},
};

struct ControlTest : ::testing::TestWithParam<ControlCase>, ReaderFixture {};

TEST_P(ControlTest, EntersTheControlWithTheAttributesItsLinesGive) {
  const ControlCase& c = GetParam();
  WriteForm(Form(c.body));
  FrmAnalyze(tool, tool, tool);
  ASSERT_EQ(tool.AnalysisCode, 0);
  // Stays empty when no record has the name, which is what a case with a refused control expects.
  std::string found;
  // Names are compared upper-cased because the table may have changed the case of the prefix.
  for (const CtlRecord& r : tool.CtlTable)
    if (text::UCase(r.Name) == text::UCase(from_utf8(c.control))) found = Describe(r);
  EXPECT_EQ(found, c.expected);
  EXPECT_EQ(Log(), Logged(c.reports));
  // A count of -1 means the case makes no claim about the number of items.
  if (c.items >= 0) {
    EXPECT_EQ(tool.FormItemTotal, c.items);
  }
}

INSTANTIATE_TEST_SUITE_P(FormReader, ControlTest, ::testing::ValuesIn(kControlCases), ByName());

struct FormReaderTest : ::testing::Test, ReaderFixture {
  std::vector<std::string> Table() const { return Describe(tool.CtlTable); }
};

TEST_F(FormReaderTest, TheTabLinesOfSSTabListTheDataItemsByTab) {
  // Only lines of the form Tab(n).Control(m)= that name a data item count. CM_Go is a command and
  // drops out, and so do the Enabled and ControlCount lines. The property name may be in any case,
  // BD_Qty(0) loses its index, and hd_Name keeps its spelling.
  WriteForm(Form(Ctl(
      "TabDlg.SSTab SS_TAB",
      {"Height          =   2000", "Tab(0).ControlEnabled=   -1  'True",
       "Tab(0).Control(0)=   \"CM_Go\"", "TAB(2).CONTROL(0)=   \"BD_Qty(0)\"",
       "Tab(2).Control(0).Enabled=   0   'False", "Tab(2).ControlCount=   1",
       "Tab(12).Control(3)=   \"hd_Name\"", "Begin VB.TextBox BD_Qty", "   Index = 0", "End"})));
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(tool.SSTabItemList, (std::vector<ustring>{u"02BD_Qty", u"12hd_Name"}));
  // Only its tab lines are read: the height stays unread.
  Expect tab;
  tab.name = "SS_TAB";
  tab.cls = "SSTAB";
  std::string found;
  for (const CtlRecord& r : tool.CtlTable)
    if (r.Name == u"SS_TAB") found = Describe(r);
  // The macro deduces the types of its arguments and would not convert an Expect by itself, hence
  // the cast.
  EXPECT_EQ(found, static_cast<std::string>(tab));
}

TEST_F(FormReaderTest, TheInputCodeControlIsLeftAloneWithATabStopOrInEditionHhh) {
  WriteForm(Form(Ctl("VB.TextBox KV_InchCd", {"TabStop         =   0   'False"})));
  FrmAnalyze(tool, tool, tool);
  // Without this the second form would draw the TabStop advice, as its control has no such line.
  // The first form is silent because its TabStop is False.
  tool.Edition = u"hhh";
  WriteForm(Form(Ctl("VB.TextBox KV_InchCd", {})));
  FrmAnalyze(tool, tool, tool);
  // Read once, after both analyses, because the log is closed by reading; an empty text covers
  // both.
  EXPECT_EQ(Log(), u"");
  EXPECT_TRUE(ObjExists(tool, u"KV_INCHCD"));
}

TEST_F(FormReaderTest, AFormWithoutControlsIsEnteredAtItsOwnEnd) {
  WriteForm(Form(""));
  FrmAnalyze(tool, tool, tool);
  Expect form;
  form.name = "FR_Test";
  form.cls = "FORM";
  // The form's own record differs from a control's in two defaults: its length is 0 and it lies in
  // no container. Its height is the ClientHeight.
  form.len = 0;
  form.height = 3000;
  form.in = "";
  EXPECT_EQ(Table(), (std::vector<std::string>{form}));
  EXPECT_EQ(Log(), u"");
  EXPECT_EQ(tool.FormItemTotal, 0);
}

TEST_F(FormReaderTest, AnMdiFormOrAUserDocumentIsTheTopObjectAsAFormIs) {
  for (const std::string cls : {"MDIForm", "UserDocument"}) {
    // The same control is placed under each kind of top object, which must then appear as its
    // container.
    WriteForm(Form(TextBox("HD_Code", "\"ABC\""), "Begin VB." + cls + " FR_Main"));
    FrmAnalyze(tool, tool, tool);
    ASSERT_EQ(tool.AnalysisCode, 0) << cls;
    // Stops before the elements are used. The top object is the first record because FR_ sorts
    // before HD_.
    ASSERT_EQ(tool.CtlTable.size(), 2u) << cls;
    EXPECT_EQ(tool.CtlTable[0].Name, u"FR_Main") << cls;
    EXPECT_EQ(tool.CtlTable[0].Class, text::UCase(from_utf8(cls))) << cls;
    EXPECT_EQ(tool.CtlTable[1].Container, u"FR_Main") << cls;
    EXPECT_EQ(tool.FormBaseName, u"Main") << cls;
  }
}

TEST_F(FormReaderTest, ABeginLineWithoutANameEndsTheReadingAsTheFileWould) {
  // HD_Other after the nameless line must not be read, and the analysis still ends without an
  // error. FrmPeek differs: it passes over such a line and goes on to the next.
  WriteForm(Form(TextBox("HD_Code", "\"ABC\"") + "   Begin VB.TextBox\n   End\n" +
                 TextBox("HD_Other", "\"1\"")));
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(tool.AnalysisCode, 0);
  ASSERT_EQ(tool.CtlTable.size(), 2u);
  EXPECT_EQ(tool.CtlTable[1].Name, u"HD_Code");
  EXPECT_EQ(tool.FormItemTotal, 1);
}

TEST_F(FormReaderTest, LinesAfterTheFormsEndAreNotRead) {
  // The End that matches the form's Begin closes the reading. HD_Ghost has the shape of a control,
  // so it would be entered if the reader went on.
  WriteForm(Form("") +
            "Attribute VB_Name = \"FR_Test\"\nBegin VB.TextBox HD_Ghost\nEnd\nEnd Sub\n");
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(tool.CtlTable.size(), 1u);
  EXPECT_EQ(tool.FormItemTotal, 0);
}

TEST_F(FormReaderTest, DamagedBytesAreReadAsTheTextLayerShowsThem) {
  // A lead byte swallows the closing quote: the example runs to the line's end.
  const std::string bytes =
      "VERSION 5.00\r\nBegin VB.Form FR_Test\r\n   Begin VB.TextBox HD_Code\r\n"
      "      Text = \"AB\x82\"\r\n   End\r\n   Begin VB.TextBox HD_Next\r\n"
      "      Text = \"\x83\"\r\n   End\r\nEnd\r\n";
  // Written as raw bytes, since the broken characters have to reach the file unchanged.
  WriteBinary(dir / "forms/FR_TEST.FRM", bytes);
  UseForm(u"C:\\forms\\FR_TEST.FRM");
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(Table(), (std::vector<std::string>{
                         [] {
                           // No ClientHeight line is in these bytes, so the height stays 0.
                           // HD_Code is 4 wide, A and B and two bytes for the broken pair, and
                           // HD_Next is 2 wide. Both count as full-width text, and HD_Next being
                           // found shows that the damage ends with its line.
                           Expect e;
                           e.name = "FR_Test";
                           e.cls = "FORM";
                           e.len = 0;
                           e.in = "";
                           return e;
                         }(),
                         Item("HD_Code", 4, "N", 0, 0, "", 0),
                         Item("HD_Next", 2, "N", 0, 0, "", 0),
                     }));
}

// ---- fatal errors of the form ------------------------------------------------------------------

TEST_F(FormReaderTest, AnUnreadableFormSetsTheOpenError) {
  // A record from an earlier form, to show that the table is not cleared before the new file has
  // been opened.
  tool.CtlTable.push_back(Rec(u"HD_Old", u"TEXTBOX", 1, -1, 1, 0, 0, 0, u"", 0, -1, u"A", u"", 1));
  UseForm(u"C:\\forms\\FR_NONE.FRM");
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(tool.AnalysisCode, 16485);
  // The system's reason is appended in brackets, taken from the same function the expectation
  // calls, so the text does not depend on the platform's wording.
  EXPECT_EQ(tool.AnalysisMessage,
            u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_NONE.FRM がオープンできません。\r\n(" +
                qx::winapi::system_reason(ENOENT) + u")");
  EXPECT_EQ(tool.CtlTable.size(), 1u);  // nothing read, nothing lost
}

TEST_F(FormReaderTest, AnotherVersionSetsTheFormatError) {
  // The body is well formed, so the version line alone must bring the refusal.
  WriteForm("VERSION 4.00\nBegin VB.Form FR_Test\nEnd\n");
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(tool.AnalysisCode, 16486);
  EXPECT_EQ(tool.AnalysisMessage,
            u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_TEST.FRM が Visual Basic 5.0 の形式に合っていません｡ ");
  EXPECT_TRUE(tool.CtlTable.empty());
}

// A form file cut short would read as a form without its later controls, and the rows of their
// items would drop out of the rewritten files.
TEST_F(FormReaderTest, AFormCutShortSetsTheFormatErrorNamingTheFile) {
  // BD_Qty comes last, so every cut falls at or after its Begin line. The search for Text starts
  // from that name and so finds the property, not the TextBox before it.
  const std::string whole = Form(TextBox("HD_Code", "\"ABC\"") + TextBox("BD_Qty", "\"999\""));
  const std::string cuts[] = {
      whole.substr(0, whole.rfind("End")),                        // the form's own End
      whole.substr(0, whole.rfind("   End")),                     // and the last control's
      whole.substr(0, whole.find("Text", whole.find("BD_Qty"))),  // inside a control's lines
  };
  for (const std::string& cut : cuts) {
    // Each cut overwrites the same file, so one message naming one path serves all three.
    WriteForm(cut);
    FrmAnalyze(tool, tool, tool);
    EXPECT_EQ(tool.AnalysisCode, 16486) << cut;
    EXPECT_EQ(tool.AnalysisMessage,
              u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_TEST.FRM の内容が異常です。(最後の End がありません)");
  }
}

TEST_F(FormReaderTest, ATopObjectWithoutFrSetsThePrefixError) {
  // The control inside is a good one, yet neither the table nor the count may take it once the top
  // object's name is refused.
  WriteForm(Form(TextBox("HD_Code", "\"ABC\""), "Begin VB.Form Form1"));
  FrmAnalyze(tool, tool, tool);
  EXPECT_EQ(tool.AnalysisCode, 16488);
  EXPECT_EQ(tool.AnalysisMessage,
            u"ZORNIKA ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_TEST.FRM のオブジェクト名 Form1 "
            u"のプレフィックスが誤っています "
            u"(正しいプレフィックスは FR_ "
            u"です)。\r\nあるいは、プロジェクトの指定が誤っているかもりません。");
  EXPECT_TRUE(tool.CtlTable.empty());
  EXPECT_EQ(tool.FormItemTotal, 0);
}

// ---- examples kept in the binary file ----------------------------------------------------------

struct ReferenceCase {
  // The defaults are those of half-width text: kind 1, automatic entry on and no alignment.
  std::string name;
  std::string value;  // the Text property's value
  int len;
  std::string letter;
  int kind = 1;
  int auto_enter = -1;
  int align = 0;
};

void PrintTo(const ReferenceCase& c, std::ostream* os) { *os << c.name; }

// A quoted name and an offset of at least four hex digits, with nothing after them, are taken as a
// reference in these cases. Otherwise the quoted part itself is the example: "..\FR_TEST.frx"
// counts 14 columns and "sub/FR_TEST.frx" 15. A missing companion file gives an empty example, not
// a literal.
const ReferenceCase kReferenceCases[] = {
    {"APlainReferenceLosesItsLineEnd", "\"FR_TEST.frx\":0000", 5, "U"},
    {"AShortPlainReferenceKeepsItsTwoCharacters", "\"FR_TEST.frx\":0008", 2, "U"},
    {"ADollarReferenceIsAsWideAsItsBytes", "$\"FR_TEST.frx\":000B", 4, "N", 0, 0},
    {"AFullWidthPlainReferenceIsAsWideAsItsBytes", "\"FR_TEST.frx\":0013", 6, "N", 0, 0},
    {"ALowerCaseOffsetReads", "$\"fr_test.FRX\":000b", 4, "N", 0, 0},
    {"AMissingBinaryFileGivesAnEmptyExample", "\"NONE.frx\":0000", 0, ""},
    {"ANameClimbingOutOfTheFolderIsALiteral", "\"..\\FR_TEST.frx\":0000", 14, "S"},
    {"TheParentFolderIsALiteral", "\"..\":0000", 2, "C", 2, -1, 1},
    {"ANameWithASlashIsALiteral", "\"sub/FR_TEST.frx\":0000", 15, "S"},
    {"AnOffsetOfTwoDigitsIsALiteral", "\"FR_TEST.frx\":00", 11, "S"},
    {"AnythingAfterTheOffsetMakesALiteral", "\"FR_TEST.frx\":0000x", 11, "S"},
    {"ADollarBeforeALiteralIsDropped", "$\"AB\"", 2, "U"},
};

struct ReferenceTest : ::testing::TestWithParam<ReferenceCase>, ReaderFixture {};

TEST_P(ReferenceTest, TakesTheExampleFromTheFormsOwnFolderOnly) {
  const ReferenceCase& c = GetParam();
  const Frx frx = MakeFrx("FR_TEST.frx", {{FrxKind::Plain, "ABCDE\r\n"},
                                          {FrxKind::Plain, "AB"},
                                          {FrxKind::Dollar, "明細"},
                                          {FrxKind::Plain, "備考欄\r\n"}});
  // The references above depend on these offsets. One length byte and 7 bytes end at 0008, one and
  // 2 at 000B, and the dollar value's four-byte header and 4 bytes at 0013.
  ASSERT_EQ(frx.offsets, (std::vector<std::uint32_t>{0x00, 0x08, 0x0B, 0x13}));
  WriteBinary(dir / "forms/FR_TEST.frx", frx.bytes);
  // Decoys the literal names must not reach.
  WriteBinary(dir / "FR_TEST.frx", frx.bytes);
  // The name with a slash would lead here if it were followed. The example would then be 5 wide
  // with letter U instead of 15 with S.
  WriteBinary(dir / "forms/sub/FR_TEST.frx", frx.bytes);
  WriteForm(Form(TextBox("HD_Code", c.value)));
  FrmAnalyze(tool, tool, tool);
  ASSERT_EQ(tool.CtlTable.size(), 2u);
  // Position 1 is the control, as the form's own record sorts first.
  EXPECT_EQ(Describe(tool.CtlTable[1]),
            static_cast<std::string>(
                Item("HD_Code", c.len, c.letter, c.kind, c.align, "", c.auto_enter)));
}

INSTANTIATE_TEST_SUITE_P(FormReader, ReferenceTest, ::testing::ValuesIn(kReferenceCases), ByName());

struct FrxCase {
  std::string name;
  std::string bytes;
  // Signed, so that a case can ask for a place before the start of the file.
  long offset;
  // Chooses the header expected at the offset. A plain value has one length byte, or FF and two
  // bytes with the low one first; a dollar value has a length of four bytes.
  bool dollar;
  ustring expected;
};

void PrintTo(const FrxCase& c, std::ostream* os) { *os << c.name; }

// In the long value, 2C 01 after FF is hex 012C, or 300. The s suffix keeps strings with NUL bytes
// whole, where a plain literal would end at the first one. The literals are split after a length
// byte because a, b and c would otherwise be read as more hex digits. Whatever runs past the end
// of the file gives an empty value, never a part of it.
const FrxCase kFrxCases[] = {
    {"APlainValue",
     "\x03"
     "abc",
     0, false, u"abc"},
    {"ALongPlainValue", "\xFF\x2C\x01" + std::string(300, 'x'), 0, false, ustring(300, u'x')},
    {"ADollarValue", "zz\x04\x00\x00\x00\x96\xbe\x8d\xd7"s, 2, true, u"明細"},
    {"AnEmptyValue", "\x00"s, 0, false, u""},
    {"ATruncatedPlainValue",
     "\x0A"
     "abc",
     0, false, u""},
    {"ATruncatedDollarValue",
     "\x0A\x00\x00\x00"
     "abc"s,
     0, true, u""},
    {"ALengthCutShort", "\xFF\x01", 0, false, u""},
    {"ADollarHeaderCutShort", "\x02\x00\x00"s, 0, true, u""},
    {"AnOffsetBeyondTheEnd",
     "\x03"
     "abc",
     10, false, u""},
    {"ANegativeOffset",
     "\x03"
     "abc",
     -1, false, u""},
};

struct FrxTest : ::testing::TestWithParam<FrxCase>, ReaderFixture {};

TEST_P(FrxTest, ReadsTheValueOrNothing) {
  const FrxCase& c = GetParam();
  WriteBinary(dir / "A.FRX", c.bytes);
  EXPECT_EQ(FrxRead(tool, u"C:\\A.FRX", c.offset, c.dollar), c.expected);
}

INSTANTIATE_TEST_SUITE_P(FormReader, FrxTest, ::testing::ValuesIn(kFrxCases), ByName());

TEST_F(FormReaderTest, AMissingBinaryFileReadsAsNothing) {
  // The first file is absent from a known drive; the second lies on a drive the tool has no folder
  // for. Neither may be treated as an error.
  EXPECT_EQ(FrxRead(tool, u"C:\\NONE.FRX", 0, false), u"");
  EXPECT_EQ(FrxRead(tool, u"Q:\\UNMAPPED.FRX", 0, true), u"");
}

// ---- the peek ----------------------------------------------------------------------------------

struct PeekCase {
  std::string name;
  std::string text;  // "" for a file that is not there
  ustring answer;
  ustring report;  // "" none
  // When the start panel shows, the help box is not brought back after the report.
  bool start_panel = false;
};

void PrintTo(const PeekCase& c, std::ostream* os) { *os << c.name; }

// The file must begin with version 5.00, and the first Begin line with a name then decides. A top
// object of another kind or prefix is an ordinary answer and brings no report. Reports are kept
// for a file that cannot be opened, has another version or holds no object. Nothing after the
// Begin line matters, so forms without an End are accepted here.
const PeekCase kPeekCases[] = {
    {"AFormOfTheSystemsKind", "VERSION 5.00\nObject = \"x\"\nBegin VB.Form FR_Order\nEnd\n",
     u"FR_Order", u""},
    {"AnyCaseOfThePrefix", "version 5.00\n  begin VB.Form fr_order\n", u"fr_order", u""},
    {"AnMdiForm", "VERSION 5.00\nBegin VB.MDIForm FR_Main\nEnd\n", u"FR_Main", u""},
    {"AUserDocument", "VERSION 5.00\nBegin VB.UserDocument FR_Doc\nEnd\n", u"FR_Doc", u""},
    {"AFormOfAnotherKind", "VERSION 5.00\nBegin VB.Form Form1\nEnd\n", u"", u""},
    {"ATopObjectThatIsNoForm", "VERSION 5.00\nBegin VB.TextBox FR_Order\nEnd\n", u"", u""},
    {"ABeginLineWithoutANameIsPassedOver", "VERSION 5.00\nBegin VB.Form\nBegin VB.Form FR_Order\n",
     u"FR_Order", u""},
    {"AFileWithoutObjects", "VERSION 5.00\nAttribute VB_Name = \"FR_Order\"\n", u"",
     u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_PEEK.FRM "
     u"の内容が異常です。(ﾌｫｰﾑ系のオブジェクトが含まれていません)"},
    {"AnotherVersion", "VERSION 6.00\nBegin VB.Form FR_Order\n", u"",
     u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_PEEK.FRM が Visual Basic 5.0 の形式に合っていません｡ "},
    {"AnEmptyFile", "\n", u"",
     u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_PEEK.FRM が Visual Basic 5.0 の形式に合っていません｡ "},
    {"AFileThatIsNotThere", "", u"",
     u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_PEEK.FRM がオープンできません。\r\n(" +
         qx::winapi::system_reason(ENOENT) + u")"},
    {"AReportWhileTheStartPanelShows", "VERSION 6.00\n", u"",
     u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\forms\\FR_PEEK.FRM が Visual Basic 5.0 の形式に合っていません｡ ", true},
};

struct PeekTest : ::testing::TestWithParam<PeekCase>, ReaderFixture {};

TEST_P(PeekTest, AnswersTheTopObjectOrReportsWhyNot) {
  const PeekCase& c = GetParam();
  // No file is written for an empty text, which makes the open fail.
  if (!c.text.empty()) WriteProject(dir / "forms", {{"FR_PEEK.FRM", c.text}});
  // Differs from the peeked file on purpose: the help box must name the form chosen in the tool,
  // not the one being looked at.
  tool.FormFileName = u"F.FRM";
  screen.start_panel_visible = c.start_panel;
  EXPECT_EQ(FrmPeek(tool, tool, u"C:\\forms\\FR_PEEK.FRM"), c.answer);
  // A case without a report must leave the screen alone as well as the log.
  if (c.report.empty()) {
    EXPECT_EQ(Log(), u"");
    EXPECT_TRUE(screen.calls.empty());
    return;
  }
  EXPECT_EQ(Log(), Logged({{c.report, 48}}));
  // Around a report the pointer is reset and the help box hidden; afterwards the pointer and the
  // progress message are put back.
  std::vector<std::string> calls = {"Pointer 0", "HelpBox hide", "Pointer 11",
                                    "Message C:\\p.vbp の解析中です(10)。"};
  // The help box is set up anew in this order: look, place, text, and only then shown.
  if (!c.start_panel)
    calls.insert(calls.end(),
                 {"HelpBox look FFFFFF ZORNIKA", "HelpBox move 1700 2000",
                  "HelpBox text 1200 255 C:\\p.vbp(F.FRM) の構成要素を解析しています。\r\n",
                  "HelpBox show"});
  EXPECT_EQ(screen.calls, calls);
}

INSTANTIATE_TEST_SUITE_P(FormReader, PeekTest, ::testing::ValuesIn(kPeekCases), ByName());

// ---- the small helpers
// ---------------------------------------------------------------------------

struct PictureCase {
  // The example is the text of a control, and an empty picture means that it was not taken as a
  // number.
  std::string name;
  ustring example, picture;
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

// Commas and the point stay in place, the last digit before the point and all digits after it
// become 0, and the others become #. So 1,234.56 gives #,##0.00. A minus sign counts as a digit,
// which makes -1,234 into ##,##0, and in -.5 it supplies the 0 before the point.
const PictureCase kPictureCases[] = {
    {"Thousands", u"1,234", u"#,##0"},
    {"ThousandsWithDecimals", u"1,234.56", u"#,##0.00"},
    {"AFraction", u"0.5", u"0.0"},
    {"AMinusSignTakesADigitsPlace", u"-1,234", u"##,##0"},
    {"AMinusSignBeforeThePoint", u"-.5", u"0.0"},
    {"ALoneMinusIsNoNumber", u"-", u""},
    {"TwoPointsAreNoNumber", u"1.2.3", u""},
    {"APointAtTheEndIsNoNumber", u"12.", u""},
    {"ALetterIsNoNumber", u"12a", u""},
    {"ALeadingCommaBeforeAnyPointIsTaken", u",12", u",#0"},
    {"ACommaAtTheEndAfterThePointIsNoNumber", u"1.5,", u""},
    {"AnEmptyExample", u"", u""},
};

struct PictureTest : ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, DescribesTheExamplesDigits) {
  EXPECT_EQ(NumPictureGet(GetParam().example), GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(FormReader, PictureTest, ::testing::ValuesIn(kPictureCases), ByName());

TEST(FormReaderHelpers, DateSepTestWantsEqualSeparatorsAndDigitsElsewhere) {
  // Positions count from 1, so 5 and 8 are the two slashes.
  EXPECT_TRUE(DateSepTest(u"1998/05/01", 5, 8));
  EXPECT_FALSE(DateSepTest(u"1998/05-01", 5, 8));
  EXPECT_FALSE(DateSepTest(u"19a8/05/01", 5, 8));
  // Giving the same position twice tests a text with a single separator.
  EXPECT_TRUE(DateSepTest(u"123-45", 4, 4));
  EXPECT_FALSE(DateSepTest(u"1234", 4, 5));  // a position beyond the text
  EXPECT_FALSE(DateSepTest(u"", 1, 1));
}

TEST(FormReaderHelpers, PropNameGetStopsAtTheFirstBlankOrEqualsSign) {
  EXPECT_EQ(PropNameGet(u"Caption         =   \"a b\""), u"Caption");
  // Brackets and points belong to the name, which is how the tab lines can be told apart by it.
  EXPECT_EQ(PropNameGet(u"Tab(0).Control(1)=   \"x\""), u"Tab(0).Control(1)");
  // With no blank or equals sign the whole line is the name.
  EXPECT_EQ(PropNameGet(u"EndProperty"), u"EndProperty");
  EXPECT_EQ(PropNameGet(u""), u"");
}

TEST(FormReaderHelpers, HasCtlPrefixWantsALetterAnotherCharacterAndAnUnderscore) {
  EXPECT_TRUE(HasCtlPrefix(u"HD_Name"));
  // Three characters are enough, and the second may be a digit.
  EXPECT_TRUE(HasCtlPrefix(u"h1_"));
  EXPECT_FALSE(HasCtlPrefix(u"1D_Name"));
  EXPECT_FALSE(HasCtlPrefix(u"H__Name"));
  EXPECT_FALSE(HasCtlPrefix(u"HDName"));
  // The full-width letter does not count, so a name must begin with a plain one.
  EXPECT_FALSE(HasCtlPrefix(u"ＨD_Name"));
  EXPECT_FALSE(HasCtlPrefix(u"HD"));
}

}  // namespace
}  // namespace qx::analysis
