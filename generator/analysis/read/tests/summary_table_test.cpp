// The summary table's defaults and the reading of its keys.
#include "generator/analysis/read/summary_table.h"

#include <gtest/gtest.h>

#include <functional>

#include "generator/analysis/tests/smr_reading.h"
#include "generator/analysis/tool/tool.h"

namespace qx::analysis {
namespace {

using qx::testing::ByName;

// ---- defaults ----

struct DefaultsCase {
  // Names the case in gtest's output through PrintTo.
  const char* name;
  // Chosen before SmrDefaults runs, because the defaults depend on it.
  ustring edition;
  // Text rather than numbers, since edition vvv defaults both to the word 現状, which no numeric
  // field could hold.
  ustring height, font_size;
  ustring hhh_flags;  // VirtualCtrl, InitValDerived, NullZero, TermCheck, BrightOn, TabKey
  // Auxili is a row of ten one-character flags read by position, so a missing character would
  // shift the ones after it.
  ustring auxili, init_val_opt;
  ustring head_in_first;  // with NullDeUp and CursorScrl
  ustring cursor_rr, spec_id;
  bool kadeon;
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DefaultsCase; without it a failing case is printed as raw bytes.
void PrintTo(const DefaultsCase& c, std::ostream* os) { *os << c.name; }

class SmrDefaultsTest : public ::testing::TestWithParam<DefaultsCase> {};

// Fills the tool with values that differ from the defaults, runs SmrDefaults and checks both what
// depends on the edition and what does not.
TEST_P(SmrDefaultsTest, SetsTheEditionsValuesAndKeepsTheRest) {
  const DefaultsCase& c = GetParam();
  SmrReading r;
  Tool& t = r.tool;
  t.Edition = c.edition;
  t.ProjectTitle = u"受注入力";
  // No edition defaults to 999, so a Height that was left alone would fail in each case. FileSys 2
  // and DataC 7 serve the same purpose: they have to come back as 0 and -1.
  t.Smr.Height = u"999";
  t.Smr.FileSys = u"2";
  t.Details.DataC = 7;
  SmrDefaults(t, t);
  const SmrOptions& o = t.Smr;
  EXPECT_EQ(o.Height, c.height);
  EXPECT_EQ(o.FontSize, c.font_size);
  // These six flags move together: 1 in edition hhh and 0 in the others, so one expected value
  // covers them.
  for (const ustring* f :
       {&o.VirtualCtrl, &o.InitValDerived, &o.NullZero, &o.TermCheck, &o.BrightOn, &o.TabKey})
    EXPECT_EQ(*f, c.hhh_flags);
  EXPECT_EQ(o.Auxili, c.auxili);
  EXPECT_EQ(o.InitValOpt, c.init_val_opt);
  // Another group with one value, 0 in vvv and 1 elsewhere.
  for (const ustring* f : {&o.HeadInFirst, &o.NullDeUp, &o.CursorScrl})
    EXPECT_EQ(*f, c.head_in_first);
  EXPECT_EQ(o.CursorRR, c.cursor_rr);
  EXPECT_EQ(o.SpecID, c.spec_id);
  EXPECT_EQ(t.Kadeon, c.kadeon);
  // The same in every edition.
  EXPECT_EQ(o.FontName, u"ＭＳ ゴシック");
  EXPECT_EQ(o.CheckOpt, u"111");
  for (const ustring* f : {&o.LongItemN, &o.WidCompati, &o.BdEdHigher}) EXPECT_EQ(*f, u"1");
  // ItemColor is 0 here for vvv too; it is the reading of a table that forces it to 1 in that
  // edition, not the defaults. WidCompati above goes the other way, from 1 to 0.
  for (const ustring* f : {&o.NotYetInput, &o.SprsHdClr, &o.InitValTag, &o.RRelCheck, &o.ItemColor,
                           &o.UniScrl, &o.No2Scroll, &o.FileSys, &o.ModelNo})
    EXPECT_EQ(*f, u"0");
  // TitleStr was empty before the call, so it takes the project's title.
  EXPECT_EQ(o.TitleStr, u"受注入力");
  // Row counts are kept as the index of the last row, so -1 stands for no rows and 0 for one row.
  EXPECT_EQ(t.Details.DataC, -1);
  EXPECT_EQ(t.Details.BodyB, 0);
  EXPECT_EQ(t.Details.BodyWid, u"0");
  // Setting the defaults also puts the plain caption back on the name column and makes no other
  // call on the screen.
  EXPECT_EQ(r.screen.calls, std::vector<std::string>{"DetailF caption 名前"});
}

// The case without an edition is the base. Dwf differs from it only in CursorRR and Ukz only in
// SpecID, while Hhh and Vvv change several values. Kadeon is true only for Vvv, the one edition
// whose SpecID is Kadeon.
INSTANTIATE_TEST_SUITE_P(
    Editions, SmrDefaultsTest,
    ::testing::Values(DefaultsCase{"None", u"", u"360", u"12", u"0", u"0101110010", u"1", u"1",
                                   u"1", u"ZORNIKA", false},
                      DefaultsCase{"Hhh", u"hhh", u"285", u"9", u"1", u"0101110010", u"0", u"1",
                                   u"1", u"hhh", false},
                      DefaultsCase{"Vvv", u"vvv", u"現状", u"現状", u"0", u"1101111010", u"0", u"0",
                                   u"1", u"Kadeon", true},
                      DefaultsCase{"Dwf", u"dwf", u"360", u"12", u"0", u"0101110010", u"1", u"1",
                                   u"0", u"ZORNIKA", false},
                      DefaultsCase{"Ukz", u"ukz", u"360", u"12", u"0", u"0101110010", u"1", u"1",
                                   u"1", u"ukz", false}),
    ByName());

// The counterpart of the title check above: ProjectTitle fills TitleStr only when that is empty,
// so a title set earlier survives the defaults.
TEST(SmrDefaults, KeepsATitleAlreadySet) {
  SmrReading r;
  r.tool.ProjectTitle = u"受注入力";
  r.tool.Smr.TitleStr = u"前の題";
  SmrDefaults(r.tool, r.tool);
  EXPECT_EQ(r.tool.Smr.TitleStr, u"前の題");
}

// The flag is found by comparing the whole id without regard to case: "kadeon" sets it, "Kadeon2"
// does not. The id itself keeps its spelling. The second call also shows that the flag is cleared
// again when the id changes, not merely set.
TEST(SpecIdSet, StoresTheIdAsGivenAndFollowsItWithTheKadeonFlag) {
  Tool t;
  SpecIdSet(t, u"kadeon");
  EXPECT_EQ(t.Smr.SpecID, u"kadeon");
  EXPECT_TRUE(t.Kadeon);
  SpecIdSet(t, u"Kadeon2");
  EXPECT_FALSE(t.Kadeon);
}

// ---- whole tables ----

TEST(MakeErDi, ACanonicalTableLeavesEveryValueAsWritten) {
  // The values in the table differ from the defaults in many keys, for example Height 300 against
  // 360 and CheckOpt 101 against 111, so a key that was skipped shows up as a wrong value.
  SmrReading r;
  r.CanonicalForm();
  ASSERT_EQ(r.Read(6), 0);
  const Tool& t = r.tool;
  const SmrOptions& o = t.Smr;
  // Pairs each value with its key so that one loop can check them all and a failure names the key.
  struct Value {
    const char* key;
    ustring got, want;
  };
  // F1 to F12 fill entries 0 to 11 of FuncKeyTable and SF1 to SF12 entries 12 to 23, which makes
  // SF12 entry 23. F2 is listed to show that a key without a binding stays empty.
  const Value values[] = {
      {"AppType", t.AppType, u"ﾃﾞｰﾀｴﾝﾄﾘ更新"},
      {"Height", o.Height, u"300"},
      {"FontName", o.FontName, u"ＭＳ 明朝"},
      {"FontSize", o.FontSize, u"11"},
      {"CheckOpt", o.CheckOpt, u"101"},
      {"VirtualCtrl", o.VirtualCtrl, u"1"},
      {"InitValDerived", o.InitValDerived, u"1"},
      {"NullZero", o.NullZero, u"1"},
      {"TermCheck", o.TermCheck, u"1"},
      {"BrightOn", o.BrightOn, u"1"},
      {"LongItemN", o.LongItemN, u"0"},
      {"WidCompati", o.WidCompati, u"0"},
      {"NotYetInput", o.NotYetInput, u"1"},
      {"SprsHdClr", o.SprsHdClr, u"1"},
      {"InitValTag", o.InitValTag, u"1"},
      {"Auxili", o.Auxili, u"1111001101"},
      {"TabKey", o.TabKey, u"1"},
      {"RRelCheck", o.RRelCheck, u"1"},
      {"BdEdHigher", o.BdEdHigher, u"0"},
      {"ItemColor", o.ItemColor, u"1"},
      {"InitValOpt", o.InitValOpt, u"0"},
      {"HeadInFirst", o.HeadInFirst, u"0"},
      {"UniScrl", o.UniScrl, u"0"},
      {"NullDeUp", o.NullDeUp, u"0"},
      {"CursorScrl", o.CursorScrl, u"0"},
      {"CursorRR", o.CursorRR, u"0"},
      {"No2Scroll", o.No2Scroll, u"1"},
      {"TitleStr", o.TitleStr, u"受注入力"},
      {"SpecID", o.SpecID, u"Kadeon"},
      {"FileSys", o.FileSys, u"2"},
      {"ModelNo", o.ModelNo, u"3"},
      {"BodyWid", t.Details.BodyWid, u"1200"},
      {"F1", t.FuncKeyTable[0], u"Help"},
      {"F5", t.FuncKeyTable[4], u"MenuRepl"},
      {"SF12", t.FuncKeyTable[23], u"EndCm"},
      {"F2", t.FuncKeyTable[1], u""},
  };
  // Compared as UTF-8 so that a mismatch is printed as readable Japanese.
  for (const Value& v : values) EXPECT_EQ(text::to_utf8(v.got), text::to_utf8(v.want)) << v.key;
  // The flag has to agree with the SpecID that was read.
  EXPECT_TRUE(t.Kadeon);
  // Each count is one less than the number of rows or columns: DataC 11 means twelve data rows,
  // BodyC 5 six detail rows and BodyB 1 two detail columns. The extended counts are -1 because
  // there are no extended rows.
  const SmrDetails& d = t.Details;
  EXPECT_EQ(
      (std::vector<int>{d.DataC, d.BodyC, d.EDataC, d.EBodyC, d.BodyB, d.DenbunC, d.EDenbunC}),
      (std::vector<int>{11, 5, -1, -1, 1, 11, -1}));
  // Reading a table that needs no correction must not mark the project as changed, nor report
  // anything.
  EXPECT_FALSE(t.ProjectChanged);
  EXPECT_EQ(r.Reports(), u"");
}

TEST(MakeErDi, AnOlderTableIsReadWithExactlyItsReports) {
  SmrReading r;
  // Has to be set before the reading: with no body items on the form, the row counts would be
  // dropped to -1 instead of being corrected.
  r.tool.FormBodyCount = 1;
  r.FixtureTable("older.smr");
  ASSERT_EQ(r.Read(0), 0);
  const Tool& t = r.tool;
  EXPECT_EQ(t.Smr.Height, u"285");
  EXPECT_EQ(t.Smr.CheckOpt, u"101");
  EXPECT_EQ(t.Smr.Auxili, u"1111100000");
  EXPECT_EQ(t.Smr.SprsHdClr, u"1");
  // A faulty AppType statement is reported and leaves the value empty; the reading still answers
  // 0.
  EXPECT_EQ(t.AppType, u"");
  EXPECT_EQ(t.Details.DataC, 4);
  // The table asks for more detail rows than its five data rows, so BodyC is cut to DataC, which
  // is the first report below.
  EXPECT_EQ(t.Details.BodyC, 4);
  EXPECT_EQ(t.Details.DenbunC, 4);
  EXPECT_EQ(t.FuncKeyTable[4], u"MenuRepl");
  EXPECT_EQ(t.FuncKeyTable[0], u"");
  // The reports are compared as one joined string, so their order, their number and their style
  // all count. Statements that cannot be read are reported one by one and do not stop the reading.
  EXPECT_EQ(r.Reports(), Reported(u"ボディ部の明細行数がデータ行数よりも大きかったので、仮にデータ"
                                  u"行数と同じ値に変更しておきます。"
                                  u"正しい値を設定してください。",
                                  48) +
                             Reported(u"Smr ファイルの中に複数の Project 文があります。", 48) +
                             Reported(u"Smr ファイルの中の AppType 文に誤りあります。", 48) +
                             Reported(u"Smr ファイルの中の * 文は解釈できません。", 48) +
                             Reported(u"Smr ファイルの中の F13 文は解釈できません。", 48) +
                             Reported(u"Smr ファイルの中の SF0 文は解釈できません。", 48));
}

// The project's title wins over the table's whenever it is set; the table's title is used only
// when the project has none.
TEST(MakeErDi, TheTablesTitleGivesWayToTheProjectsTitle) {
  SmrReading r;
  r.Table("TitleStr = \"表の題\"\n");
  r.tool.ProjectTitle = u"受注入力";
  r.Read(0);
  EXPECT_EQ(r.tool.Smr.TitleStr, u"受注入力");
  r.tool.ProjectTitle.clear();
  // SmrDefaults keeps a title that is already set, so the one left by the first reading is cleared
  // as well.
  r.tool.Smr.TitleStr.clear();  // a new project
  r.Read(0);
  EXPECT_EQ(r.tool.Smr.TitleStr, u"表の題");
}

// Reads two tables with the same tool. The second has no AppType statement, so a value left from
// the first would show that the reading does not reset it.
TEST(MakeErDi, EveryReadingStartsWithoutAnAppType) {
  SmrReading r;
  r.Table("AppType = ﾃﾞｰﾀ照会\n");
  r.Read(0);
  EXPECT_EQ(r.tool.AppType, u"ﾃﾞｰﾀ照会");
  r.Table("Height = 300\n");
  r.Read(0);
  EXPECT_EQ(r.tool.AppType, u"");
}

// For AppType the first statement holds. MaxDetails behaves the other way: its second statement is
// reported too, but replaces the first.
TEST(MakeErDi, ASecondAppTypeIsReportedAndTheFirstStays) {
  SmrReading r;
  r.Table("AppType = ﾃﾞｰﾀ照会\nAppType = ﾃﾞｰﾀ更新\n");
  r.Read(0);
  EXPECT_EQ(r.tool.AppType, u"ﾃﾞｰﾀ照会");
  EXPECT_EQ(r.Reports(), Reported(u"Smr ファイルの中に複数の AppType 文があります。", 48));
}

// ---- single lines ----

struct LineCase {
  const char* name;
  ustring edition;
  std::string table;
  // Picks the value to look at from the tool after the reading. Numbers are turned into text so
  // that every case can be compared in the same way.
  std::function<ustring(const Tool&)> value;
  ustring want;
  ustring report;  // "" none; else reported with style 48
  // The numbers of body and extended body items on the form. The default is a form with body items
  // only, which is why UniScrl needs a case with 1 and 1.
  int body = 1, extended = 0;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SmrLineTest : public ::testing::TestWithParam<LineCase> {};

// Runs one table through the reading and checks one value together with the complete reports, so
// an unexpected report fails a case even if the value is right.
TEST_P(SmrLineTest, IsReadAsTheSyntaxSays) {
  const LineCase& c = GetParam();
  SmrReading r;
  r.tool.Edition = c.edition;
  r.tool.FormBodyCount = c.body;
  r.tool.FormEBodyCount = c.extended;
  r.Table(c.table);
  // The answer is 0 even for tables with statements that get reported.
  ASSERT_EQ(r.Read(0), 0);
  EXPECT_EQ(text::to_utf8(c.value(r.tool)), text::to_utf8(c.want));
  EXPECT_EQ(r.Reports(), c.report.empty() ? u"" : Reported(c.report, 48));
}

// Six flags are filled up to ten with 0000, or with 1000 in vvv: 010110 becomes 0101100000 or
// 0101101000. Nine flags get one 0, but a single flag is not filled up. Then the second flag is
// set to 1 whatever was written, so 0 becomes 01. Auxil3 replaces only the third flag of the
// current value: the default 0101110010 becomes 0111110010.
ustring Auxili(const Tool& t) { return t.Smr.Auxili; }
// The result has three flags: a missing third one is added as 1, so 10 becomes 101, and a fourth
// is cut off, so 1101 becomes 110.
ustring CheckOpt(const Tool& t) { return t.Smr.CheckOpt; }
// Also serves the cases about the form of a line. 360 is the default, so it shows that a statement
// had no effect, as with an empty value or with Height=285, where the key needs a blank after it
// to be recognised.
ustring Height(const Tool& t) { return t.Smr.Height; }
// Quotes keep the blanks inside a title; without the closing quote the title runs to the end of
// the line, less its trailing blanks. The Title key is a different one and leaves TitleStr alone.
ustring Title(const Tool& t) { return t.Smr.TitleStr; }
// Takes the rest of the line without its outer blanks, so a name with a blank inside needs no
// quotes. Unlike Height, a line without a value empties the name instead of keeping the default.
ustring FontName(const Tool& t) { return t.Smr.FontName; }
// A 1 stands only when the form has both body and extended body items; otherwise it is turned back
// to 0 without a report.
ustring UniScrl(const Tool& t) { return t.Smr.UniScrl; }
// Looked at for F13 and SF0 as well: key numbers run from 1 to 12, so these two are reported and
// bind nothing.
ustring F5(const Tool& t) { return t.FuncKeyTable[4]; }
// SF keys follow the twelve F keys: 12 + 10 - 1 = 21, the 22nd entry.
ustring SF10(const Tool& t) { return t.FuncKeyTable[21]; }
// The number of items taken into the list. An Obj statement that belongs to no screen item adds
// none and is not reported.
ustring Items(const Tool& t) { return text::from_utf8(std::to_string(t.ItemList.size())); }
// An empty SpecID in quotes keeps the default id, here ZORNIKA.
ustring SpecId(const Tool& t) { return t.Smr.SpecID; }
// One less than the number written, so the second statement, MaxDetails = 5 2, is seen here as 4.
ustring DataRows(const Tool& t) { return text::from_utf8(std::to_string(t.Details.DataC)); }

// Each case gives the edition, the table, the value to look at, what it should be and the report.
// The last two numbers are given only where the form's item counts matter.
INSTANTIATE_TEST_SUITE_P(
    Lines, SmrLineTest,
    ::testing::Values(
        LineCase{"SixAuxiliFlagsAreFilledWithZeros", u"", "Auxili = 010110\n", Auxili,
                 u"0101100000", u""},
        LineCase{"SixAuxiliFlagsInVvvAreFilledWith1000", u"vvv", "Auxili = 010110\n", Auxili,
                 u"0101101000", u""},
        LineCase{"NineAuxiliFlagsGetOneZero", u"", "Auxili = 000000000\n", Auxili, u"0100000000",
                 u""},
        LineCase{"TenZeroAuxiliFlagsGetTheSecondOne", u"", "Auxili = 0000000000\n", Auxili,
                 u"0100000000", u""},
        LineCase{"OneAuxiliFlagGetsTheSecondOne", u"", "Auxili = 0\n", Auxili, u"01", u""},
        LineCase{"Auxil3ReplacesTheThirdFlag", u"", "Auxil3 = 1\n", Auxili, u"0111110010", u""},
        LineCase{"TwoCheckOptFlagsGetAThirdOne", u"", "CheckOpt = 10\n", CheckOpt, u"101", u""},
        LineCase{"FourCheckOptFlagsAreCutToThree", u"", "CheckOpt = 1101\n", CheckOpt, u"110", u""},
        LineCase{"AKeyWithoutEqualsReadsTheSame", u"", "Height 285\n", Height, u"285", u""},
        LineCase{"AKeyInCapitalsReadsTheSame", u"", "HEIGHT = 285\n", Height, u"285", u""},
        LineCase{"AnEmptyValueKeepsTheDefault", u"", "Height =\n", Height, u"360", u""},
        LineCase{"AKeyJoinedToItsValueIsNoKey", u"", "Height=285\n", Height, u"360",
                 u"Smr ファイルの中の Height=285 文は解釈できません。"},
        LineCase{"ACommentMarkAfterBlanksIsNoComment", u"", "  * 注記\n", Height, u"360",
                 u"Smr ファイルの中の * 文は解釈できません。"},
        LineCase{"ALineOfBlanksIsSkipped", u"", "   \nHeight = 300\n", Height, u"300", u""},
        LineCase{"AQuotedTitleKeepsItsBlank", u"", "TitleStr = \"受注 入力\"\n", Title,
                 u"受注 入力", u""},
        LineCase{"AnUnclosedQuotedTitleRunsToTheEnd", u"", "TitleStr \"受注 入力  \n", Title,
                 u"受注 入力", u""},
        LineCase{"TheFontNameIsTheRestOfTheLine", u"", "FontName =   ＭＳ 明朝  \n", FontName,
                 u"ＭＳ 明朝", u""},
        LineCase{"AFontNameLineWithoutValueEmptiesTheName", u"", "FontName\n", FontName, u"", u""},
        LineCase{"UniScrlIsForcedOffWithoutExtendedItems", u"", "UniScrl = 1\n", UniScrl, u"0",
                 u""},
        LineCase{"UniScrlIsTakenWithBothBodies", u"", "UniScrl = 1\n", UniScrl, u"1", u"", 1, 1},
        LineCase{"AnF5KeyInLowerCaseBindsF5", u"", "f5 = MenuRepl\n", F5, u"MenuRepl", u""},
        LineCase{"AnSF10KeyBindsEntry22", u"", "SF10 Help\n", SF10, u"Help", u""},
        LineCase{"F13IsNoKey", u"", "F13 = Help\n", F5, u"",
                 u"Smr ファイルの中の F13 文は解釈できません。"},
        LineCase{"SF0IsNoKey", u"", "SF0 = Help\n", F5, u"",
                 u"Smr ファイルの中の SF0 文は解釈できません。"},
        LineCase{"ASecondTitleIsReported", u"", "Title = 甲\nTitle = 乙\n", Title, u"",
                 u"Smr ファイルの中に複数の Title 文があります。"},
        LineCase{"ASecondMaxDetailsIsReportedAndReplacesTheFirst", u"",
                 "MaxDetails = 3 3\nMaxDetails = 5 2\n", DataRows, u"4",
                 u"Smr ファイルの中に複数の MaxDetails 文があります。"},
        LineCase{"OlderKeysAreAcceptedWithoutEffect", u"",
                 "WidthDerive = 1\nTabCtrl 0\nGenEnd = 1\nActiveXD = 1\n", Height, u"360", u""},
        LineCase{
            "KeysWithoutValuesChangeNothing", u"",
            "Obj\nVObj =\nMaxDetails\nF1\nAuxil1\nAuxil3 =\nCheckOpt\nTitleStr\nSpecID = \"\"\n=\n",
            SpecId, u"ZORNIKA", u"Smr ファイルの中の = 文は解釈できません。", 0},
        // A DOS editor ends the file with ^Z: no statement of the table.
        LineCase{"ATrailingControlZIsTheEndOfTheFile", u"", "Height = 300\n\x1A", Height, u"300",
                 u""},
        // CP932 kanji whose bytes happen to be well-formed UTF-8 too.
        LineCase{"ACp932TitleThatIsValidUtf8TooIsCp932", u"", "TitleStr = \"遘男\"\n", Title,
                 u"遘男", u""},
        LineCase{"AStatementOfNoScreenItemIsIgnored", u"",
                 "Obj = XX_Sum 0222 numb 6 6 A L N A - - - 1\n", Items, u"0", u""}),
    ByName());

// One MaxDetails statement, the form's item counts and everything the reading makes of them.
struct MaxDetailsCase {
  const char* name;
  // By position: data rows, detail rows, the same two for the extended body, then detail columns
  // in fifth place. The seventh and eighth numbers become DenbunC and EDenbunC, and the ninth is
  // the block width. Numbers may be missing at the end.
  std::string numbers;
  int body, extended;
  std::vector<int> want;  // DataC, BodyC, EDataC, EBodyC, BodyB, DenbunC, EDenbunC
  ustring width;
  // Text and style in the order they are expected. Counts dropped for want of items are reported
  // with 64, counts replaced or unreadable with 48.
  std::vector<std::pair<ustring, int>> reports;
};
void PrintTo(const MaxDetailsCase& c, std::ostream* os) { *os << c.name; }

class MaxDetailsTest : public ::testing::TestWithParam<MaxDetailsCase> {};

// The item counts of the form decide how the numbers are corrected, so they are set before the
// table is read.
TEST_P(MaxDetailsTest, CorrectsTheCountsToTheFormsItems) {
  const MaxDetailsCase& c = GetParam();
  SmrReading r;
  r.tool.FormBodyCount = c.body;
  r.tool.FormEBodyCount = c.extended;
  r.Table("MaxDetails = " + c.numbers + "\n");
  r.Read(0);
  const SmrDetails& d = r.tool.Details;
  EXPECT_EQ(
      (std::vector<int>{d.DataC, d.BodyC, d.EDataC, d.EBodyC, d.BodyB, d.DenbunC, d.EDenbunC}),
      c.want);
  // The width is kept only with several detail columns: 1200 stays with two columns, while 800
  // becomes 0 once the columns are set back to one.
  EXPECT_EQ(d.BodyWid, c.width);
  std::u16string reports;
  // Joined in order, so a missing, additional or misplaced report fails the case.
  for (const auto& [text, style] : c.reports) reports += Reported(text, style);
  EXPECT_EQ(r.Reports(), reports);
}

// A count is plain ASCII digits from 1 to 32767. Anything else, such as 32768, 1e30, -1 or
// full-width digits, is replaced by 1 when the form has items of that body. Detail rows are then
// cut to the data rows: 5 8 gives 4 and 4. DenbunC falls back to the data rows if its number is
// missing, zero or unreadable, but is not cut to them: 12 beside one data row stays 11. A missing
// column count gives BodyB 0, an unreadable one -1.
INSTANTIATE_TEST_SUITE_P(
    Numbers, MaxDetailsTest,
    ::testing::Values(
        MaxDetailsCase{"MoreDetailRowsThanDataRowsAreCut",
                       "5 8 0 0 1 1 5 0 0 0",
                       1,
                       0,
                       {4, 4, -1, -1, 0, 4, -1},
                       u"0",
                       {{u"ボディ部の明細行数がデータ行数よりも大きかったので、仮にデータ行数と同じ"
                         u"値に変更しておきます。"
                         u"正しい値を設定してください。",
                         48}}},
        MaxDetailsCase{"CountsWithoutBodyItemsBecomeNone",
                       "5 3 0 0 2 1 5 0 800 0",
                       0,
                       0,
                       {-1, -1, -1, -1, 0, -1, -1},
                       u"0",
                       {{u"ボディ項目がないので、データ行数を 0 に変更します。", 64},
                        {u"ボディ項目がないので、明細行数を 0 に変更します。", 64},
                        {u"ボディ項目がないので、ボディ部の明細列数を 1 に変更します。", 64}}},
        MaxDetailsCase{"BodyItemsWithoutCountsGetOneRow",
                       "0 0 0 0 1 1 0 0 0 0",
                       1,
                       0,
                       {0, 0, -1, -1, 0, 0, -1},
                       u"0",
                       {{u"ボディ部のデータ行数が 0 でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48},
                        {u"ボディ部の明細行数が 0 でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48}}},
        MaxDetailsCase{"ExtendedCountsFollowTheSameRules",
                       "3 3 0 9 1 1 3 7 0 0",
                       1,
                       1,
                       {2, 2, 0, 0, 0, 2, 6},
                       u"0",
                       {{u"拡張ボディ部のデータ行数が 0 でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48},
                        {u"拡張ボディ部の明細行数がデータ行数よりも大きかったので、仮にデータ行数と"
                         u"同じ値に変更しておきます。"
                         u"正しい値を設定してください。",
                         48}}},
        MaxDetailsCase{"ExtendedCountsWithoutExtendedItemsBecomeNone",
                       "3 3 4 2 1 1 3 4 0 0",
                       1,
                       0,
                       {2, 2, -1, -1, 0, 2, -1},
                       u"0",
                       {{u"拡張ボディ項目がないので、データ行数を 0 に変更します。", 64},
                        {u"拡張ボディ項目がないので、明細行数を 0 に変更します。", 64}}},
        MaxDetailsCase{
            "TheLargestCountIsHeld", "32767 1", 1, 0, {32766, 0, -1, -1, 0, 32766, -1}, u"0", {}},
        MaxDetailsCase{"ACountBeyondTheLargestIsNone",
                       "32768 1",
                       1,
                       0,
                       {0, 0, -1, -1, 0, 0, -1},
                       u"0",
                       {{u"ボディ部のデータ行数が 32768 でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48}}},
        MaxDetailsCase{"AnExponentIsNoCount",
                       "1e30 1",
                       1,
                       0,
                       {0, 0, -1, -1, 0, 0, -1},
                       u"0",
                       {{u"ボディ部のデータ行数が 1e30 でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48}}},
        MaxDetailsCase{
            "MissingNumbersTakeTheDataRows", "6 3", 1, 0, {5, 2, -1, -1, 0, 5, -1}, u"0", {}},
        MaxDetailsCase{"TheBlockWidthNeedsSeveralColumns",
                       "6 3 0 0 2 1 6 0 1200 0",
                       1,
                       0,
                       {5, 2, -1, -1, 1, 5, -1},
                       u"1200",
                       {}},
        // A number that is no count in digits is none, said as it stands in the table.
        MaxDetailsCase{"NumbersThatAreNoCountsAreSaidAsWritten",
                       "6.7 x 0 0 2.5 1 3x 0 1200.9 0",
                       1,
                       0,
                       {0, 0, -1, -1, -1, 0, -1},
                       u"0",
                       {{u"ボディ部のデータ行数が 6.7 でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48},
                        {u"ボディ部の明細行数が x でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48},
                        {u"Smr ファイルの中の MaxDetails 文の明細列数の値 2.5 "
                         u"は数として読めません。正しい値を設定してください。",
                         48},
                        {u"Smr ファイルの中の MaxDetails 文のﾃﾞｰﾀ行数の控えの値 3x "
                         u"は数として読めません。正しい値を設定してください。",
                         48},
                        {u"Smr ファイルの中の MaxDetails 文のﾎﾞﾃﾞｨ部のﾌﾞﾛｯｸの幅の値 1200.9 "
                         u"は数として読めません。"
                         u"正しい値を設定してください。",
                         48}}},
        MaxDetailsCase{"ASignIsNoCount",
                       "-1 １２ 0 0 +2 1 12 0 0 0",
                       1,
                       0,
                       {0, 0, -1, -1, -1, 11, -1},
                       u"0",
                       {{u"ボディ部のデータ行数が -1 でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48},
                        {u"ボディ部の明細行数が １２ でしたが、仮に 1 "
                         u"に変更しておきます。正しい値を設定してください。",
                         48},
                        {u"Smr ファイルの中の MaxDetails 文の明細列数の値 +2 "
                         u"は数として読めません。正しい値を設定してください。",
                         48}}}),
    ByName());

// ---- progress, captions and the missing table ----

// The calls of the main screen, the help box's own left out but its showing.
std::vector<std::string> ScreenCalls(const testing::RecordingScreen& screen) {
  std::vector<std::string> calls;
  // rfind with position 0 matches only at the start of the call, so it is a test for the prefix.
  for (const std::string& call : screen.calls)
    if (call.rfind("HelpBox ", 0) != 0 || call == "HelpBox show") calls.push_back(call);
  return calls;
}

// The first caption comes from the defaults, the last from the LongItemN that was read: with 1 the
// menu is enabled and the caption names F5, with 0 the caption stays plain.
TEST(MakeErDi, ShowsItsProgressAndCaptionsTheNameColumnByLongItemN) {
  SmrReading r;
  r.Table("LongItemN = 1\n");
  r.Read(0);
  EXPECT_EQ(ScreenCalls(r.screen), (std::vector<std::string>{
                                       "DetailF caption 名前",
                                       "HelpBox show",
                                       "Message /p/受注.vbp(FR_受注.frm) の解析中です(33)。",
                                       "DetailF menu enabled",
                                       "DetailF caption 名前 (F5)",
                                   }));
  // The recorder keeps adding to its list, so the calls of the first reading are removed.
  r.screen.calls.clear();
  // With the start panel visible the help box is not shown. The calls are compared without
  // ScreenCalls here, so any call to the help box would fail the test.
  r.screen.start_panel_visible = true;
  r.Table("LongItemN = 0\n");
  r.Read(0);
  EXPECT_EQ(r.screen.calls, (std::vector<std::string>{
                                "DetailF caption 名前",
                                "Message /p/受注.vbp(FR_受注.frm) の解析中です(33)。",
                                "DetailF caption 名前",
                            }));
}

// No table is given to the reading. It answers 16585, but the defaults are set all the same, as
// SpecID shows.
TEST(MakeErDi, AMissingTableAnswers16585AndBindsThePullMenusInHhh) {
  for (const ustring edition : {u"", u"hhh"}) {
    SmrReading r;
    r.tool.Edition = edition;
    // A binding from before the reading, which has to be gone afterwards in both editions.
    r.tool.FuncKeyTable[5] = u"Old";
    EXPECT_EQ(r.Read(0), 16585);
    const bool hhh = edition == u"hhh";
    EXPECT_EQ(r.tool.FuncKeyTable[0], hhh ? u"PullMn1" : u"");
    EXPECT_EQ(r.tool.FuncKeyTable[1], hhh ? u"PullMn2" : u"");
    EXPECT_EQ(r.tool.FuncKeyTable[2], hhh ? u"PullMn3" : u"");
    EXPECT_EQ(r.tool.FuncKeyTable[5], u"");
    EXPECT_EQ(r.tool.Smr.SpecID, hhh ? u"hhh" : u"ZORNIKA");
  }
}

// The forced values are applied after the statements of the table. They also cover keys the table
// does not mention: WidCompati defaults to 1 and ItemColor to 0, yet both come out reversed.
TEST(MakeErDi, EditionVvvForcesItsValuesWhateverTheTableSays) {
  SmrReading r;
  r.tool.Edition = u"vvv";
  r.Table(
      "SpecID = \"ZORNIKA\"\nNullZero = 1\nBrightOn = 0\nTabKey = 0\nCursorRR = 0\nHeadInFirst = "
      "1\n"
      "VirtualCtrl = 1\n");
  r.Read(0);
  const SmrOptions& o = r.tool.Smr;
  // The id written in the table loses to the edition's, and the Kadeon flag follows the forced id.
  EXPECT_EQ(o.SpecID, u"Kadeon");
  EXPECT_TRUE(r.tool.Kadeon);
  for (const ustring* f : {&o.NullZero, &o.TermCheck, &o.NotYetInput, &o.WidCompati, &o.InitValTag,
                           &o.InitValOpt, &o.HeadInFirst, &o.NullDeUp, &o.CursorScrl})
    EXPECT_EQ(*f, u"0");
  for (const ustring* f : {&o.BrightOn, &o.TabKey, &o.ItemColor, &o.CursorRR}) EXPECT_EQ(*f, u"1");
  EXPECT_EQ(o.VirtualCtrl, u"1");  // not forced
}

}  // namespace
}  // namespace qx::analysis
