// The control table: insertion with its naming rules, the lookups and the screen order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "runtime/runtime.h"

namespace qx::analysis {
namespace {

using qx::testing::TempFolder;
using text::to_utf8;

// Checks the control table by handing records one at a time to ObjAppendSub and comparing the
// resulting table and the logged reports with expected ones. TableFixture gives a case its own
// folder and a batch-mode tool whose log can be read back; LookupFixture fills that tool's table
// further, and both the lookup cases and the system-error cases run against it. Reading the log
// closes it, so that comes after the last insertion. The screen-order test needs no log and sets
// the table directly.
constexpr std::u16string_view kForm = u"FM_Order";
constexpr std::u16string_view kModule = u"Order.frm";

// An index of -1 stands for a control that is no array element, and Describe prints an index only
// from 0 up. The container defaults to the form itself, so a record made without one lies in no
// frame.
CtlRecord Ctl(ustring_view name, ustring_view cls = u"TEXTBOX", int index = -1,
              ustring_view container = kForm) {
  CtlRecord r;
  r.Name = name;
  r.Module = kModule;
  r.Class = cls;
  r.Index = static_cast<std::int16_t>(index);
  r.Container = container;
  return r;
}

// The container has no default here because the reports on option buttons depend on it. A button
// of the group HD_Sex belongs in the frame FM_Sex, compared without regard to case; another frame
// name, a second frame or the form itself is reported.
CtlRecord Option(ustring_view name, int index, ustring_view container) {
  return Ctl(name, u"OPTIONBUTTON", index, container);
}

// "HD_Name" or "BD_Qty(3)", the class after a blank.
std::string Describe(const CtlRecord& r) {
  std::string s = to_utf8(r.Name);
  if (r.Index >= 0) s += "(" + std::to_string(r.Index) + ")";
  return s + " " + to_utf8(r.Class);
}

// Logged passes both fields to ReporterLine, so the expectations follow the log's own line format
// instead of spelling it out.
struct Report {
  ustring text;
  int style;
};

// The name is spelled as in the refused record, not as in the one already stored: hd_name coming
// after HD_Name is reported as hd_name.
ustring Duplicate(ustring_view name) {
  return u"モジュール Order.frm のオブジェクトの名前 " + ustring(name) +
         u" が重複しています。\r\n★このために、文法エラーが含まれたプログラムを生成する場合がありま"
         u"す。";
}

// The new record comes first and the one already in the table second. The abbreviation is the part
// after the prefix, compared without regard to case, so BD_code clashes with HD_Code.
ustring Clash(ustring_view name, ustring_view other) {
  return u"モジュール Order.frm のオブジェクト " + ustring(name) + u" のコントロール略称が " +
         ustring(other) + u" と重複しています。\r\nコントロール名を変更してください。";
}

// A batch-mode tool whose reports land in a log of its own, for reading back.
struct TableFixture {
  // Declared before the tool and therefore destroyed after it, so the folder outlives the tool
  // that logs into it.
  TempFolder dir;
  Tool tool;
  TableFixture() {
    tool.BatchMode = true;
    // Must be set before LogFolder, because WindowsPath works from these Paths.
    tool.Paths.start_folder = dir.path();
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    // The form's name begins with FM_ here, as a frame's does, so the prefix cannot tell the two
    // apart. An option button placed directly on the form is recognised only because the tool
    // knows this name.
    tool.FormObjectName = kForm;
  }
  // Closing comes first so that what was written is in the file before it is read. The file is
  // CP932, hence the conversion before any comparison.
  ustring Log() {
    tool.Log.Close();
    return text::from_cp932(dir.read("ZORNIKA.LOG"));
  }
  // Gives one line per report, in order, each ended by CR LF. Comparing whole texts makes a
  // missing, extra or reordered report fail.
  static ustring Logged(const std::vector<Report>& reports) {
    ustring log;
    for (const Report& r : reports) log += ReporterLine(r.text, r.style) + u"\r\n";
    return log;
  }
  // Keeps the table's order but shows only name, index and class; a difference in another field
  // does not fail these cases.
  std::vector<std::string> Table() const {
    std::vector<std::string> out;
    for (const CtlRecord& r : tool.CtlTable) out.push_back(Describe(r));
    return out;
  }
};

// The staged records are in insertion order, while the expected table is in the order the table
// keeps them.
struct AppendCase {
  std::string name;
  ustring mode;
  std::vector<CtlRecord> staged;
  std::vector<std::string> table;
  std::vector<Report> reports;
};

// GoogleTest finds this function through the argument's namespace and prints the case's name in
// place of its raw bytes.
void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest builds a new object for each case, so no table or log carries over from one case to
// the next.
struct AppendTest : ::testing::TestWithParam<AppendCase>, TableFixture {};

TEST_P(AppendTest, InsertsInNameOrderWithTheNamingReports) {
  const AppendCase& c = GetParam();
  // Set before the insertions because it decides what is reported: the same duplicate is reported
  // under Msg and hhh but dropped without a word under MsgLess.
  tool.AnalysisMode = c.mode;
  for (const CtlRecord& r : c.staged) ObjAppendSub(tool, tool, r);
  EXPECT_EQ(Table(), c.table);
  EXPECT_EQ(Log(), Logged(c.reports));
}

// The indexes stay in the order given and are not sorted, so a case can show that the table keeps
// insertion order among elements of one name.
std::vector<CtlRecord> Elements(ustring_view name, std::initializer_list<int> indexes,
                                ustring_view cls = u"TEXTBOX") {
  std::vector<CtlRecord> out;
  for (int i : indexes) out.push_back(Ctl(name, cls, i));
  return out;
}

std::vector<CtlRecord> Join(std::initializer_list<std::vector<CtlRecord>> parts) {
  std::vector<CtlRecord> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The table is sorted by upper-cased name, and records of equal name keep their insertion order.
// Only the prefix is stored upper-cased: bd_qty becomes BD_qty. An option group shrinks to one
// record with its highest index, so 0, 2, 1 leaves HD_Sex(2). Elsewhere an element beside a plain
// control, or one of another class, is a duplicate, except under the CM_, MN_ and LB_ prefixes
// shown here.
const AppendCase kAppendCases[] = {
    {"ArrayElementsOfOneClassEachGetARecordInInsertionOrder",
     u"",
     Join({{Ctl(u"HD_Name"), Ctl(u"BD_Amount")},
           Elements(u"BD_Qty", {3, 0, 9, 1, 2, 4, 8, 5, 6, 7})}),
     {"BD_Amount TEXTBOX", "BD_Qty(3) TEXTBOX", "BD_Qty(0) TEXTBOX", "BD_Qty(9) TEXTBOX",
      "BD_Qty(1) TEXTBOX", "BD_Qty(2) TEXTBOX", "BD_Qty(4) TEXTBOX", "BD_Qty(8) TEXTBOX",
      "BD_Qty(5) TEXTBOX", "BD_Qty(6) TEXTBOX", "BD_Qty(7) TEXTBOX", "HD_Name TEXTBOX"},
     {}},
    {"NamesSortUpperCasedWithThePrefixStoredUpperCased",
     u"Msg",
     {Ctl(u"hd_b"), Ctl(u"HD_a"), Ctl(u"BD_Z"), Ctl(u"bd_qty", u"TEXTBOX", 0),
      Ctl(u"BD_Qty", u"TEXTBOX", 1)},
     {"BD_qty(0) TEXTBOX", "BD_Qty(1) TEXTBOX", "BD_Z TEXTBOX", "HD_a TEXTBOX", "HD_b TEXTBOX"},
     {}},
    {"OptionButtonsInTheirFrameMakeOneGroupSilently",
     u"",
     {Ctl(u"FM_Sex", u"FRAME"), Option(u"HD_Sex", 0, u"FM_Sex"), Option(u"HD_Sex", 2, u"fm_sex"),
      Option(u"HD_Sex", 1, u"FM_Sex")},
     {"FM_Sex FRAME", "HD_Sex(2) OPTIONBUTTON"},
     {}},
    {"OptionButtonsOnTheFormAreEachReported",
     u"Msg",
     {Option(u"HD_Sex", 0, u"fm_order"), Option(u"HD_Sex", 1, kForm), Option(u"HD_Sex", 2, kForm)},
     {"HD_Sex(2) OPTIONBUTTON"},
     {{u"オブジェクト HD_Sex がフレームに含まれていません。", 16},
      {u"オブジェクト HD_Sex がフレームに含まれていません。", 16},
      {u"オブジェクト HD_Sex がフレームに含まれていません。", 16}}},
    {"AnOptionButtonInAFrameNamedOtherwiseIsReported",
     u"Msg",
     {Ctl(u"FM_Gender", u"FRAME"), Option(u"HD_Sex", 0, u"FM_Gender")},
     {"FM_Gender FRAME", "HD_Sex(0) OPTIONBUTTON"},
     {{u"オブジェクト HD_Sex のフレーム FM_Gender の名前が規約に合っていません。", 48}}},
    {"OptionButtonsOfOneGroupInTwoFramesAreReported",
     u"Msg",
     {Option(u"HD_Sex", 0, u"FM_Sex"), Option(u"HD_Sex", 1, u"FM_Other")},
     {"HD_Sex(1) OPTIONBUTTON"},
     {{u"オブジェクト HD_Sex のフレーム FM_Other の名前が規約に合っていません。", 48},
      {u"オブジェクト HD_Sex が同一のフレームに含まれていません。", 16}}},
    {"ADuplicateIsDroppedAndReportedInTheMsgMode",
     u"Msg",
     {Ctl(u"HD_Name"), Ctl(u"HD_Name", u"LABEL")},
     {"HD_Name TEXTBOX"},
     {{Duplicate(u"HD_Name"), 48}}},
    {"ADuplicateIsReportedDuringTheFormParse",
     u"",
     {Ctl(u"HD_Name"), Ctl(u"hd_name")},
     {"HD_Name TEXTBOX"},
     {{Duplicate(u"hd_name"), 48}}},
    {"ADuplicateIsReportedInEditionHhh",
     u"hhh",
     {Ctl(u"HD_Name"), Ctl(u"HD_Name")},
     {"HD_Name TEXTBOX"},
     {{Duplicate(u"HD_Name"), 48}}},
    {"ADuplicateIsDroppedSilentlyInTheMsgLessMode",
     u"MsgLess",
     {Ctl(u"HD_Name"), Ctl(u"HD_Name")},
     {"HD_Name TEXTBOX"},
     {}},
    {"AnArrayElementBesideAPlainControlIsADuplicate",
     u"Msg",
     {Ctl(u"HD_Name"), Ctl(u"HD_Name", u"TEXTBOX", 0)},
     {"HD_Name TEXTBOX"},
     {{Duplicate(u"HD_Name"), 48}}},
    {"ArrayElementsOfDifferentClassesAreDuplicates",
     u"Msg",
     {Ctl(u"HD_Name", u"TEXTBOX", 0), Ctl(u"HD_Name", u"LABEL", 1)},
     {"HD_Name(0) TEXTBOX"},
     {{Duplicate(u"HD_Name"), 48}}},
    {"CommandMenuAndTitleArrayElementsEachGetARecord",
     u"Msg",
     {Ctl(u"CM_Exec", u"COMMANDBUTTON"), Ctl(u"CM_Exec", u"COMMANDBUTTON", 0),
      Ctl(u"MN_File", u"MENU", 0), Ctl(u"MN_File", u"MENU", 1), Ctl(u"LB_Head", u"LABEL", 0),
      Ctl(u"LB_Head", u"TEXTBOX", 1)},
     {"CM_Exec COMMANDBUTTON", "CM_Exec(0) COMMANDBUTTON", "LB_Head(0) LABEL", "LB_Head(1) TEXTBOX",
      "MN_File(0) MENU", "MN_File(1) MENU"},
     {}},
    {"AnAbbreviationClashIsReportedDuringTheFormParse",
     u"",
     {Ctl(u"HD_Code"), Ctl(u"BD_code")},
     {"BD_code TEXTBOX", "HD_Code TEXTBOX"},
     {{Clash(u"BD_code", u"HD_Code"), 48}}},
    {"AnAbbreviationClashIsNotReportedAfterTheFormParse",
     u"Msg",
     {Ctl(u"HD_Code"), Ctl(u"BD_Code")},
     {"BD_Code TEXTBOX", "HD_Code TEXTBOX"},
     {}},
    {"CommandAndMenuMayShareAnAbbreviation",
     u"",
     {Ctl(u"CM_Exec", u"COMMANDBUTTON"), Ctl(u"MN_Exec", u"MENU"),
      Ctl(u"CM_Quit", u"COMMANDBUTTON"), Ctl(u"MN_Quit", u"MENU", 0)},
     {"CM_Exec COMMANDBUTTON", "CM_Quit COMMANDBUTTON", "MN_Exec MENU", "MN_Quit(0) MENU"},
     {}},
    {"FramesImagesTitlesAndTotalsShareAbbreviationsFreely",
     u"",
     {Ctl(u"FM_Code", u"FRAME"), Ctl(u"HD_Code"), Ctl(u"IM_Code", u"IMAGE"),
      Ctl(u"LB_Code", u"LABEL"), Ctl(u"CS_Code", u"LABEL")},
     {"CS_Code LABEL", "FM_Code FRAME", "HD_Code TEXTBOX", "IM_Code IMAGE", "LB_Code LABEL"},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, AppendTest, ::testing::ValuesIn(kAppendCases),
                         [](const ::testing::TestParamInfo<AppendCase>& info) {
                           // GoogleTest wants unique test names without blanks or punctuation,
                           // which is why the cases are named by sentences run together.
                           return info.param.name;
                         });

TEST(ObjAppendSub, EqualNamesKeepInsertionOrderAmongManyRecords) {
  // The shape of a big form: many arrays inserted interleaved, names in mixed case.
  Tool tool;
  // Each record is an array element of one class with an index of its own, so none may be refused
  // as a duplicate and all 300 must arrive.
  tool.AnalysisMode = u"Msg";
  std::vector<std::pair<std::string, int>> expected;
  const char16_t* names[] = {u"HD_Item", u"bd_qty",  u"BD_Amount",
                             u"BD_QTY",  u"ED_Note", u"hd_item"};
  for (int i = 0; i < 300; ++i) {
    // As 7 leaves 1 when divided by 6, this walks through the six names in turn. Upper-cased they
    // are only four: BD_QTY and HD_ITEM get 100 records each, BD_AMOUNT and ED_NOTE 50 each.
    const ustring name = names[(i * 7) % 6];
    ObjAppendSub(tool, tool, Ctl(name, u"TEXTBOX", i));
    // Upper-cased on both sides of the comparison, since the stored prefix may differ in case from
    // the name given.
    expected.emplace_back(to_utf8(text::UCase(name)), i);
  }
  // Compares names only, and a stable sort leaves equal names in the order of i. BD_QTY must thus
  // read 1, 3, 7, 9 and so on, with elements from both of its spellings mixed.
  std::stable_sort(expected.begin(), expected.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, int>> got;
  for (const CtlRecord& r : tool.CtlTable) got.emplace_back(to_utf8(text::UCase(r.Name)), r.Index);
  EXPECT_EQ(got, expected);
}

// A table as the form reader leaves it, with the padding a summary table may bring.
struct LookupFixture : TableFixture {
  // After the insertions the table reads BD_Qty(0), BD_Qty(2), BD_Qty(1), CM_Exec, CS_Total, FM_X,
  // HD_X, IM_Logo, LB_Title. The positions the lookup cases expect come from this order, so a
  // record added here can shift them.
  LookupFixture() {
    tool.AnalysisMode = u"Msg";
    // The class is in mixed case so that ObjClassGet can be seen to answer it upper-cased.
    CtlRecord x = Ctl(u"HD_X", u"TextBox");
    x.DispLen = 8;
    // FM_X and HD_X share the abbreviation X so that a lookup by abbreviation has a frame to pass
    // over.
    for (const CtlRecord& r : {Ctl(u"FM_X", u"FRAME"), x, Ctl(u"BD_Qty  ", u"TEXTBOX", 0),
                               Ctl(u"BD_Qty  ", u"TEXTBOX", 2), Ctl(u"BD_Qty  ", u"TEXTBOX", 1),
                               Ctl(u"CS_Total", u"LABEL"), Ctl(u"LB_Title", u"LABEL"),
                               Ctl(u"IM_Logo", u"IMAGE"), Ctl(u"CM_Exec", u"COMMANDBUTTON")})
      ObjAppendSub(tool, tool, r);
  }
};

// Every lookup is turned into text, so one table of cases can hold answers that are names, numbers
// or yes and no.
struct LookupCase {
  std::string name;
  std::function<std::string(const Tool&)> lookup;
  std::string answer;
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

struct LookupTest : ::testing::TestWithParam<LookupCase>, LookupFixture {};

TEST_P(LookupTest, Answers) {
  ASSERT_EQ(Log(), u"");  // the fixture's table went in without a report
  EXPECT_EQ(GetParam().lookup(tool), GetParam().answer);
}

// The callable is copied into the returned function, because the lambda passed in is a temporary
// that is gone when the case runs.
template <class F>
std::function<std::string(const Tool&)> Text(F f) {
  return [f](const Tool& t) { return to_utf8(f(t)); };
}
// A bool goes through to_string as a number, so ObjExists answers "1" or "0".
template <class F>
std::function<std::string(const Tool&)> Number(F f) {
  return [f](const Tool& t) { return std::to_string(f(t)); };
}

// Positions count from 0, which puts HD_X at 6. The highest index of BD_Qty is 2 although its last
// record holds 1. ObjPrefixGet and ObjFullName take an abbreviation without its prefix, whereas
// the other lookups take the full name.
const LookupCase kLookupCases[] = {
    {"ExistsComparesUpperCased", Number([](const Tool& t) { return ObjExists(t, u"hd_x"); }), "1"},
    {"ExistsIgnoresTrailingBlanksOfStoredNames",
     Number([](const Tool& t) { return ObjExists(t, u"BD_QTY"); }), "1"},
    {"ExistsIsFalseForAnUnknownName", Number([](const Tool& t) { return ObjExists(t, u"HD_Y"); }),
     "0"},
    {"IndexGetAnswersTheFirstRecordsPosition",
     Number([](const Tool& t) { return ObjIndexGet(t, u"bd_qty"); }), "0"},
    {"IndexGetAnswersAPositionInTheTable",
     Number([](const Tool& t) { return ObjIndexGet(t, u"HD_X"); }), "6"},
    {"LengthGetAnswersDecimalText", Text([](const Tool& t) { return ObjLengthGet(t, u"HD_X"); }),
     "8"},
    {"LengthGetOfAnUnknownNameIsEmpty",
     Text([](const Tool& t) { return ObjLengthGet(t, u"HD_Y"); }), ""},
    {"ClassGetAnswersUpperCased", Text([](const Tool& t) { return ObjClassGet(t, u"hd_x"); }),
     "TEXTBOX"},
    {"ClassGetOfAnUnknownNameIsEmpty", Text([](const Tool& t) { return ObjClassGet(t, u"HD_Y"); }),
     ""},
    {"MaxIndexGetAnswersTheHighestIndex",
     Number([](const Tool& t) { return ObjMaxIndexGet(t, u"BD_Qty"); }), "2"},
    {"MaxIndexGetOfAPlainControlIsMinusOne",
     Number([](const Tool& t) { return ObjMaxIndexGet(t, u"HD_X"); }), "-1"},
    {"PrefixGetPassesOverTheFrame", Text([](const Tool& t) { return ObjPrefixGet(t, u"x"); }),
     "HD_"},
    {"PrefixGetIgnoresTrailingBlanks", Text([](const Tool& t) { return ObjPrefixGet(t, u"Qty"); }),
     "BD_"},
    {"PrefixGetPassesOverTotalsAndTitles",
     Text([](const Tool& t) { return ObjPrefixGet(t, u"Total") + ObjPrefixGet(t, u"Title"); }), ""},
    {"PrefixGetAnswersAnImage", Text([](const Tool& t) { return ObjPrefixGet(t, u"LOGO"); }),
     "IM_"},
    {"FullNameAnswersTheStoredNameWithoutPadding",
     Text([](const Tool& t) { return ObjFullName(t, u"qty"); }), "BD_Qty"},
    {"FullNameAnswersAnItemOrACommand",
     Text([](const Tool& t) { return ObjFullName(t, u"X") + u" " + ObjFullName(t, u"exec"); }),
     "HD_X CM_Exec"},
    {"FullNameIsEmptyForOtherPrefixes", Text([](const Tool& t) {
       // The three answers are joined, so a single one that is not empty fails the case. IM_Logo
       // is left out here although ObjPrefixGet does answer its prefix.
       return ObjFullName(t, u"Logo") + ObjFullName(t, u"Total") + ObjFullName(t, u"Title");
     }),
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, LookupTest, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<LookupCase>& info) {
                           return info.param.name;
                         });

struct SysErrorCase {
  std::string name;
  std::function<void(Tool&)> call;
  ustring place;
  int number;
};

void PrintTo(const SysErrorCase& c, std::ostream* os) { *os << c.name; }

struct SysErrorTest : ::testing::TestWithParam<SysErrorCase>, LookupFixture {};

TEST_P(SysErrorTest, EndsTheProgram) {
  const SysErrorCase& c = GetParam();
  // Taken before the call to show that a refused insertion leaves the table as it was.
  const std::vector<std::string> before = Table();
  forms::Session s;
  qx::testing::Driver d(s);
  // The answer has to be prepared before the run, because the box opens inside it.
  d.answer_box(forms::vbOK);
  bool after = false;
  d.run([&] {
    c.call(tool);
    // Reached only if the call returns; a system error must end the program before this line.
    after = true;
  });
  EXPECT_FALSE(after);
  EXPECT_TRUE(d.ended());
  // An assertion that stops the test, since the next line takes the first box. The box is expected
  // although the fixture's tool is in batch mode.
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt, runtime::SysErrorText(c.place, c.number));
  EXPECT_EQ(Table(), before);
}

// ObjIndexGet and ObjMaxIndexGet end the program on an unknown name, while ObjLengthGet and
// ObjClassGet answer an empty text. A caller unsure of a name has to ask ObjExists first.
const SysErrorCase kSysErrorCases[] = {
    {"AnEmptyName", [](Tool& t) { ObjAppendSub(t, t, Ctl(u"")); }, u"ObjAppendSub に", 950},
    {"IndexGetOfAMissingName", [](Tool& t) { ObjIndexGet(t, u"HD_Y"); }, u"ObjIndexGet に", 973},
    {"MaxIndexGetOfAMissingName", [](Tool& t) { ObjMaxIndexGet(t, u"HD_Y"); }, u"ObjMaxIndexGet に",
     971},
};

INSTANTIATE_TEST_SUITE_P(Cases, SysErrorTest, ::testing::ValuesIn(kSysErrorCases),
                         [](const ::testing::TestParamInfo<SysErrorCase>& info) {
                           return info.param.name;
                         });

TEST(ObjScreenOrder, ListsEachPrefixTopToBottomThenLeftToRight) {
  Tool tool;
  auto at = [](ustring_view name, float top, float left) {
    CtlRecord r = Ctl(name);
    r.Top = top;
    r.Left = left;
    return r;
  };
  // Assigned directly and already in name order, bypassing ObjAppendSub. The order to be worked
  // out refers to positions in this list.
  tool.CtlTable = {at(u"BD_A", 100, 0),   at(u"BD_B", 50, 0),    at(u"HD_A", 200, 300),
                   at(u"HD_B", 200, 100), at(u"HD_C", 100, 500), at(u"HD_D", 200, 100)};
  // It has eight entries for six controls, so the result is right only if the old content is
  // replaced and not merely overwritten from the front.
  tool.ScreenOrder = {9, 9, 9, 9, 9, 9, 9, 9};  // an older order of a larger table
  // Among the BD_ controls, BD_B at 50 comes before BD_A at 100, which gives 1, 0. Among the HD_
  // controls, HD_C at 100 leads with 4; the rest share the top 200, where HD_B and HD_D at left
  // 100 precede HD_A at 300, giving 3, 5, 2.
  ObjScreenOrder(tool);
  // HD_B and HD_D share a place: they stay in name order.
  EXPECT_EQ(tool.ScreenOrder, (std::vector<int>{1, 0, 4, 3, 5, 2}));

  tool.CtlTable.clear();
  ObjScreenOrder(tool);
  EXPECT_TRUE(tool.ScreenOrder.empty());
}

}  // namespace
}  // namespace qx::analysis
