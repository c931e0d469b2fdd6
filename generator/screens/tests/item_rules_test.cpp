// The rules of the main screen's item definitions as the developer meets them: values typed into
// the lines and the head counts, refused with their texts or rewritten, the relations and advice
// of a line, the defaults of a new line, and the cursor's way over the head.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/screens/form_hooks.h"
#include "generator/screens/item_rules.h"
#include "generator/screens/tests/tool_screen.h"
#include "platform/testing/tests/support.h"

namespace qx::tool_screens::test {
namespace {

namespace fm = qx::forms;
using text::to_utf8;

// In a Windows colour value the low byte is red, so 255 is pure red, the colour in which the
// message line shows a refusal.
constexpr long kRed = 255;

// The help window breaks long lines: the text as written.
std::string WithoutBreaks(std::string text) {
  // The search starts anew after each erase and ends when no break is left: "ab\r\ncd" becomes
  // "abcd".
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 2);
  return text;
}

class ItemRules : public ToolScreen {
 protected:
  // The base class's set-up is replaced by nothing, because the tests need different tables. A
  // test that uses the screen must first call one of the Start helpers.
  void SetUp() override {}
  void StartRules() { Start(RulesProject()); }
  // The summary table's line `from` replaced by `to`.
  void StartWithTable(const std::string& from, const std::string& to) {
    Start(Edited(RulesProject(), "FR_RULES.SMR", from, to));
  }
  // The rules project under the Kadeon ID.
  void StartKadeon() {
    // The replaced line is repeated in the new text, so the table keeps it and gains the ID behind
    // it.
    StartWithTable("VirtualCtrl = 1\n", "VirtualCtrl = 1\nSpecID = \"Kadeon\"\n");
  }

  void EnterOn(const char16_t* abbr, const char16_t* item, std::u16string_view typed) {
    // The line is looked up by its present name before anything is typed. If the name is not
    // found, the ASSERT ends just this helper, and the calling test goes on.
    const int line = LineOf(abbr);
    ASSERT_GE(line, 0) << to_utf8(abbr);
    // An empty text has no characters to type over the old value, so clearing a column takes the
    // Delete key and then Return to leave the box.
    if (!typed.empty()) {
      Enter(item, line, typed);
      return;
    }
    Type(item, line, u"");  // the old text selected: Delete empties the box
    d.key(fm::VK_DELETE).key(fm::VK_RETURN);
  }
  // A new virtual line behind the lines in use, named `abbr`; its line.
  int NewLine(const char16_t* abbr) {
    // Lines count from 0, so the number of lines in use is also the index of the first free one.
    // It is read before the entry, which makes the line one in use.
    const int line = pp().UsedLines1;
    Enter(u"BD_ObjAbbr", line, abbr);
    return line;
  }
  // The line is found by its abbreviation at the time of the call. After a rename the old name no
  // longer leads to it, so such tests keep the line number instead.
  std::string ShownOn(const char16_t* abbr, const char16_t* item) {
    return Shown(item, LineOf(abbr));
  }
  // The refusal of `code` as the message line shows it.
  bool Refused(int code) {
    const MessageLine m = Message();
    // Both the colour and the text are compared, so a refusal for another reason does not count as
    // this one.
    return m.colour == kRed && m.text.find(to_utf8(CheckMessage(code))) != std::string::npos;
  }
  bool AnyRefusal() { return Message().colour == kRed; }
};

// ---- checks of a line's columns -----------------------------------------------------------------

struct CheckCase {
  const char* name;
  const char16_t* abbr;  // the line
  const char16_t* item;
  const char16_t* typed;
  int code;          // 0: accepted
  // With a code other than 0 this field is not looked at.
  const char* kept;  // accepted: the column's value afterwards
  const char* edition = "";
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class LineChecks : public ItemRules, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(LineChecks, AnswerTheirCodeOrRewriteTheValue) {
  const CheckCase& c = GetParam();
  StartRules();
  // The edition is set after the start and before the entry, so the check has to follow the
  // edition in force when the value is typed.
  tool().Edition = text::from_utf8(c.edition);
  // The line is taken before the entry because some cases change the very abbreviation by which it
  // is found.
  const int line = LineOf(c.abbr);
  EnterOn(c.abbr, c.item, c.typed);
  if (c.code) {
    EXPECT_TRUE(Refused(c.code)) << Message().text;
  } else {
    EXPECT_FALSE(AnyRefusal()) << Message().text;
    EXPECT_EQ(Shown(c.item, line), c.kept);
  }
}

// A typed 0 or 1 is rewritten to the column's letter, as 0 to M in BD_AutoEnt. The letters allowed
// in BD_Align depend on the edition: M is taken and C refused normally, the reverse in hhh. An
// abbreviation needs three bytes, so あ with two is refused and あa with three accepted. "price"
// collides with the line Price, so case does not make a name different.
INSTANTIATE_TEST_SUITE_P(
    Table, LineChecks,
    ::testing::Values(
        CheckCase{"AutoEntZeroIsManual", u"Memo", u"BD_AutoEnt", u"0", 0, "M"},
        CheckCase{"AutoEntOneIsAutomatic", u"Memo", u"BD_AutoEnt", u"1", 0, "A"},
        CheckCase{"AutoEntOtherLetterRefused", u"Memo", u"BD_AutoEnt", u"X", 410, ""},
        CheckCase{"FixedZeroIsN", u"Memo", u"BD_Fixed", u"0", 0, "N"},
        CheckCase{"FixedOneIsY", u"Memo", u"BD_Fixed", u"1", 0, "Y"},
        CheckCase{"FixedOtherLetterRefused", u"Memo", u"BD_Fixed", u"Q", 430, ""},
        CheckCase{"AlignZeroIsL", u"Memo", u"BD_Align", u"0", 0, "L"},
        CheckCase{"AlignOneIsR", u"Memo", u"BD_Align", u"1", 0, "R"},
        CheckCase{"AlignMKept", u"Memo", u"BD_Align", u"M", 0, "M"},
        CheckCase{"AlignCRefusedOutsideHhh", u"Memo", u"BD_Align", u"C", 420, ""},
        CheckCase{"AlignCKeptInHhh", u"Memo", u"BD_Align", u"C", 0, "C", "hhh"},
        CheckCase{"AlignNKeptInHhh", u"Memo", u"BD_Align", u"N", 0, "N", "hhh"},
        CheckCase{"AlignMRefusedInHhh", u"Memo", u"BD_Align", u"M", 420, "", "hhh"},
        CheckCase{"ClassLetterOfTheSet", u"Memo", u"BD_Class", u"K", 0, "K"},
        CheckCase{"ClassLetterOutsideTheSet", u"Memo", u"BD_Class", u"J", 440, ""},
        CheckCase{"PreCheckOutsideFinx", u"Qty", u"BD_PreCheck", u"Q", 520, ""},
        CheckCase{"HeadComboKeepsItsPreCheck", u"Kind", u"BD_PreCheck", u"F", 0, "F"},
        CheckCase{"InOutDisplayDigitNotZero", u"Memo", u"BD_InOutM", u"2230", 252, ""},
        CheckCase{"InOutOnALabelOnlyZeroOrOne", u"Title", u"BD_InOutM", u"0120", 253, ""},
        CheckCase{"InOutDigitAboveThree", u"Memo", u"BD_InOutM", u"0140", 251, ""},
        CheckCase{"InOutOfFourGoodDigits", u"Memo", u"BD_InOutM", u"3201", 0, "3201"},
        CheckCase{"DateOnACheckBox", u"Tax", u"BD_TypeNm", u"日付", 261, ""},
        CheckCase{"NumberVariant", u"Qty", u"BD_TypeNm", u"数値02", 0, "数値02"},
        CheckCase{"UnknownTypeName", u"Qty", u"BD_TypeNm", u"金額", 260, ""},
        CheckCase{"AbbreviationBeginningWithADigit", u"Memo", u"BD_ObjAbbr", u"1ab", 231, ""},
        CheckCase{"AbbreviationBeginningWithAnUnderscore", u"Memo", u"BD_ObjAbbr", u"_ab", 231, ""},
        // A name begins with a letter: of either width, or a kana or kanji; no digit or sign.
        CheckCase{"AbbreviationBeginningWithAFullWidthDigit", u"Memo", u"BD_ObjAbbr", u"１ab", 231,
                  ""},
        CheckCase{"AbbreviationBeginningWithAFullWidthColon", u"Memo", u"BD_ObjAbbr", u"：ab", 231,
                  ""},
        CheckCase{"AbbreviationBeginningWithAFullWidthUnderscore", u"Memo", u"BD_ObjAbbr", u"＿ab",
                  231, ""},
        CheckCase{"AbbreviationBeginningWithAFullWidthLetter", u"Memo", u"BD_ObjAbbr", u"Ａbc", 0,
                  "Ａbc"},
        CheckCase{"AbbreviationBeginningWithAKanji", u"Memo", u"BD_ObjAbbr", u"備考", 0, "備考"},
        CheckCase{"AbbreviationBeginningWithASmallLetter", u"Memo", u"BD_ObjAbbr", u"zab", 0,
                  "zab"},
        CheckCase{"AbbreviationOfTwoLetters", u"Memo", u"BD_ObjAbbr", u"ab", 232, ""},
        // The limits are byte widths: a double-byte character counts two.
        CheckCase{"AbbreviationOfOneDoubleByteCharacter", u"Memo", u"BD_ObjAbbr", u"あ", 232, ""},
        CheckCase{"AbbreviationOfADoubleByteCharacterAndALetter", u"Memo", u"BD_ObjAbbr", u"あa", 0,
                  "あa"},
        CheckCase{"AbbreviationOfAnotherVirtualLine", u"Memo", u"BD_ObjAbbr", u"CHECK", 233, ""},
        CheckCase{"AbbreviationOfAControl", u"Memo", u"BD_ObjAbbr", u"price", 233, ""},
        CheckCase{"NineLettersWithLongNames", u"Memo", u"BD_ObjAbbr", u"MemoLines", 0, "MemoLines"},
        CheckCase{"SelectionLetterOnAVirtualLine", u"Memo", u"BD_SLISTPRM", u"S", 461, ""},
        CheckCase{"SelectionLetterOutsideSkf", u"Qty", u"BD_SLISTPRM", u"X", 460, ""},
        CheckCase{"SelectionLetterOfAControl", u"Qty", u"BD_SLISTPRM", u"K", 0, "K"}),
    qx::testing::ByName());

// The two types fail at different stages. The time is refused by the check of its own column, with
// 262. The date passes that check and is stopped by the relation between type and format, with
// 428.
TEST_F(ItemRules, ATimeNeedsAControlToShowItADateDoesNot) {
  StartRules();
  const int line = NewLine(u"Extra");
  Enter(u"BD_TypeNm", line, u"時刻");
  EXPECT_TRUE(Refused(262)) << Message().text;
  Enter(u"BD_TypeNm", line, u"日付");
  EXPECT_TRUE(Refused(428)) << Message().text;  // accepted; the line then wants a format
}

TEST_F(ItemRules, ABodyComboCannotBePreCheckedAndIsForcedToXWithOneBeep) {
  StartRules();
  // The count is taken after the start, so beeps made while loading do not disturb the comparison.
  const int beeps = d.beeps();
  EnterOn(u"Unit", u"BD_PreCheck", u"F");
  EXPECT_FALSE(AnyRefusal()) << Message().text;
  // The typed F is neither refused nor kept: the value is rewritten to X, and the beep is the sign
  // of it. The combo Kind in the head keeps the same F.
  EXPECT_EQ(ShownOn(u"Unit", u"BD_PreCheck"), "X");
  EXPECT_EQ(d.beeps(), beeps + 1);
}

struct LongNameCase {
  const char* name;
  const char16_t* typed;
  int code;  // 0: accepted
};
void PrintTo(const LongNameCase& c, std::ostream* os) { *os << c.name; }

class LongNames : public ItemRules, public ::testing::WithParamInterface<LongNameCase> {};

// Eight bytes at most without the long-name option, a double-byte character counting two.
TEST_P(LongNames, AreCountedInBytesWithoutTheLongNameOption) {
  // The option is switched off in the table. With the table as it stands, the nine letters of
  // MemoLines are accepted, as LineChecks shows.
  StartWithTable("VirtualCtrl = 1\n", "VirtualCtrl = 1\nLongItemN = 0\n");
  EnterOn(u"Memo", u"BD_ObjAbbr", GetParam().typed);
  if (GetParam().code)
    EXPECT_TRUE(Refused(GetParam().code)) << Message().text;
  else
    EXPECT_FALSE(AnyRefusal()) << Message().text;
}

// The cases lie on both sides of eight bytes. ああああ is 4 × 2 = 8 and passes, and one more letter
// makes 9. あaあaあ is 2 + 1 + 2 + 1 + 2 = 8 with five characters, so the number of characters does
// not decide.
INSTANTIATE_TEST_SUITE_P(
    Table, LongNames,
    ::testing::Values(LongNameCase{"NineLetters", u"MemoLines", 234},
                      LongNameCase{"EightLetters", u"MemoLine", 0},
                      LongNameCase{"FourDoubleByteCharacters", u"ああああ", 0},
                      LongNameCase{"FourDoubleByteCharactersAndALetter", u"ああああa", 234},
                      LongNameCase{"FiveCharactersOfEightBytes", u"あaあaあ", 0},
                      LongNameCase{"SixCharactersOfNineBytes", u"あaあaあa", 234}),
    qx::testing::ByName());

// A value the screen refuses when typed is refused when read from the table: the re-check after
// the loading leaves it in error (red), and the completion check keeps F12 from generating.
TEST_F(ItemRules, TableValuesTheChecksRefuseStayInErrorAndF12DoesNotGenerate) {
  // The box opens while the project is being loaded, so its answer has to be ready before the
  // start.
  d.answer_box(fm::vbOK);  // the re-check's count of the values in error
  // Three values of the line are spoiled: 2202 becomes 2230, A becomes X and R becomes Z. They are
  // the 3 errors the box counts and the three columns checked below.
  StartWithTable("Obj = BD_Qty 2202 numb 4 3 A R N 0 ##0 - N 1",
                 "Obj = BD_Qty 2230 numb 4 3 X Z N 0 ##0 - N 1");
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_NE(to_utf8(d.boxes()[0].box.prompt).find("ボディ項目に 3 個のエラー"), std::string::npos)
      << to_utf8(d.boxes()[0].box.prompt);
  const int line = LineOf(u"Qty");
  for (const char16_t* item : {u"BD_InOutM", u"BD_AutoEnt", u"BD_Align"}) {
    SCOPED_TRACE(to_utf8(item));
    EXPECT_EQ(screen::ItemOf(screen(), item, line).Status, 2);
  }
  // The refused value stays on the screen as it was read, so it can be seen and corrected.
  EXPECT_EQ(Shown(u"BD_InOutM", line), "2230");
  // The table is read before F12 so that it can be compared afterwards: neither a rewritten table
  // nor a new PSI file may come out of the refused run.
  const std::string table = folder.read("rules/FR_RULES.SMR");
  d.answer_box(fm::vbOK);
  d.key(fm::VK_F12);
  EXPECT_FALSE(d.ended());
  // One box came from the loading and one from F12, each with its own prepared answer.
  EXPECT_EQ(d.boxes().size(), 2u);
  EXPECT_EQ(folder.read("rules/FR_RULES.SMR"), table);
  EXPECT_FALSE(folder.exists("rules/FR_RULES.PSI"));
}

// ---- the head counts
// ------------------------------------------------------------------------------

TEST_F(ItemRules, DataRowsAreLimitedByTheSizeOfTheGeneratedScreen) {
  StartRules();
  // 5 body items, the virtual one counted: 5 × 9998 alone is beyond the limit, 5 × 5999 within.
  Enter(u"HD_DataC", -1, u"9999");
  EXPECT_TRUE(Refused(162)) << Message().text;
  Enter(u"HD_DataC", -1, u"6000");
  EXPECT_FALSE(AnyRefusal()) << Message().text;
  // Counts are kept as the highest index: 6000 typed rows are stored as 5999.
  EXPECT_EQ(tool().Details.DataC, 5999);
  // No data rows at all is an error of its own, with code 160 and not the size code 162.
  Enter(u"HD_DataC", -1, u"0");
  EXPECT_TRUE(Refused(160)) << Message().text;
}

// The generated screen at its largest: 2 × lines + extended items × (extended data rows − 1) +
// body items × (data rows − 1) may be 32765 and not one more. The extended rows of the table are
// chosen so that a typed data-row count lands on each side exactly.
struct ScreenSizeCase {
  const char* name;
  const char* extended_rows;  // MaxDetails' third number
  int typed;                  // data rows
  int size;
};
void PrintTo(const ScreenSizeCase& c, std::ostream* os) { *os << c.name; }

class ScreenSizeEdge : public ItemRules, public ::testing::WithParamInterface<ScreenSizeCase> {};

TEST_P(ScreenSizeEdge, DataRowsUpToTheExactSizeOfTheLargestScreen) {
  const ScreenSizeCase& c = GetParam();
  StartWithTable("MaxDetails = 12 6 3 2",
                 std::string("MaxDetails = 12 6 ") + c.extended_rows + " 2");
  Enter(u"HD_DataC", -1, text::from_utf8(std::to_string(c.typed)));
  // The size is computed again from the running program and compared with the case. If the rules
  // project gained a line or an item, the ASSERT would report that the case no longer lies on the
  // edge, instead of the test passing for another reason.
  const int size = 2 * pp().UsedLines1 + tool().Items.EBody * tool().Details.EDataC +
                   tool().Items.Body * (c.typed - 1);
  ASSERT_EQ(size, c.size) << "lines " << pp().UsedLines1 << ", body " << tool().Items.Body
                          << ", extended " << tool().Items.EBody << " × " << tool().Details.EDataC;
  if (c.size <= 32765) {
    EXPECT_FALSE(AnyRefusal()) << Message().text;
    EXPECT_EQ(tool().Details.DataC, c.typed - 1);
  } else {
    EXPECT_TRUE(Refused(162)) << Message().text;
  }
}

// With 16 lines, 2 extended and 5 body items, the first case is 32 + 2 × 4 + 5 × 6545 = 32765. The
// second is 32 + 2 × 2 + 5 × 6546 = 32766. Changing the typed rows alone moves the size by 5, so
// the extended rows are needed to hit both numbers.
INSTANTIATE_TEST_SUITE_P(Limit, ScreenSizeEdge,
                         ::testing::Values(ScreenSizeCase{"AtTheLimit", "5", 6546, 32765},
                                           ScreenSizeCase{"OnePast", "3", 6547, 32766}),
                         qx::testing::ByName());

// The function works on its arguments alone, so no project is started. The first sum is 25185 and
// fits, the second is 35185 and does not. In the last two calls a section of 0 items and 0 rows
// adds 0 × -1 = 0, so it does not change the sum.
TEST_F(ItemRules, TheScreenSizeRuleCountsEachSection) {
  EXPECT_TRUE(ScreenSizeFits(100, 10, 1000, 5, 3000));   // 200 + 14995 + 9990
  EXPECT_FALSE(ScreenSizeFits(100, 10, 1000, 5, 5000));  // 200 + 24995 + 9990
  EXPECT_TRUE(ScreenSizeFits(2, 1, 9999, 0, 0));
  EXPECT_FALSE(ScreenSizeFits(8, 30, 9999, 0, 0));
}

TEST_F(ItemRules, MoreColumnsKeepTheRowsAndMultiplyTheDetailRows) {
  // 10 detail rows in 2 columns, a block width that lets the cursor reach the columns
  StartWithTable("MaxDetails = 12 6 3 2 2 1 12 3 0 0", "MaxDetails = 20 10 3 2 2 1 20 3 48 0");
  ASSERT_EQ(tool().Details.BodyC, 9);
  // The 10 detail rows in 2 columns are 5 in each column. With 3 columns they become 15, stored as
  // 14, and they still fit into the 20 data rows. The 3 columns themselves are stored as 2.
  Enter(u"HD_BodyB", -1, u"3");
  EXPECT_FALSE(AnyRefusal()) << Message().text;
  EXPECT_EQ(tool().Details.BodyB, 2);
  EXPECT_EQ(tool().Details.BodyC, 14);
}

TEST_F(ItemRules, ColumnsOfNoneInTheTableAreRefusedBesideTheTablesRows) {
  // The fifth number, the columns, is 0 here. The rows cannot be divided by it, so HD_BodyC shows
  // the table's 10 undivided.
  StartWithTable("MaxDetails = 12 6 3 2 2 1 12 3 0 0", "MaxDetails = 20 10 3 2 0 1 20 3 48 0");
  // The rows stay the table's: the columns are refused until the clerk gives them.
  EXPECT_EQ(Shown(u"HD_DataC"), "20");
  EXPECT_EQ(Shown(u"HD_BodyC"), "10");
  EXPECT_EQ(Shown(u"HD_BodyB"), "0");
  EXPECT_EQ(screen::ItemOf(screen(), u"HD_BodyB").Status, 2);
  // With one column the 10 rows per column are also the total, so 9 is stored, and the columns
  // themselves are stored as 0.
  Enter(u"HD_BodyB", -1, u"1");
  EXPECT_FALSE(AnyRefusal()) << Message().text;
  EXPECT_EQ(tool().Details.BodyB, 0);
  EXPECT_EQ(tool().Details.BodyC, 9);
}

TEST_F(ItemRules, AFractionalDetailCountKeepsTheRowsOfTheTable) {
  StartWithTable("MaxDetails = 12 6 3 2 2 1 12 3 0 0", "MaxDetails = 7 7 3 2 2 1 7 3 48 0");
  // 7 detail rows in 2 columns show as 3.5 rows in each column.
  ASSERT_EQ(Shown(u"HD_BodyC"), "3.5");
  // Entering the head again re-checks the untouched counts: the rows stay 7.
  Enter(u"HD_DataC", -1, u"7");
  Enter(u"HD_BodyB", -1, u"2");
  EXPECT_FALSE(AnyRefusal()) << Message().text;
  // 3.5 × 2 gives the 7 rows back, stored as 6. Cutting the shown value to 3 would leave 6 rows,
  // and one would be lost without any entry by the user.
  EXPECT_EQ(tool().Details.BodyC, 6);
  EXPECT_EQ(Shown(u"HD_BodyC"), "3.5");
}

// 5 is a good count by itself, so neither 160 nor 162 applies. It is refused because the detail
// rows no longer fit into the data rows.
TEST_F(ItemRules, DetailRowsBeyondTheDataRowsBreakTheRelation) {
  StartRules();
  Enter(u"HD_DataC", -1, u"5");  // 6 rows × 2 columns
  EXPECT_TRUE(Refused(170)) << Message().text;
}

// ---- relations and advice of a line
// --------------------------------------------------------------

struct Step {
  const char16_t* item;
  const char16_t* typed;
};

struct RelationCase {
  const char* name;
  const char16_t* abbr;
  std::vector<Step> steps;
  int code;            // 0: accepted
  const char* advice;  // with `code` 0: the help window's text after a beep; "" none
  bool kadeon = false;
};
void PrintTo(const RelationCase& c, std::ostream* os) { *os << c.name; }

class Relations : public ItemRules, public ::testing::WithParamInterface<RelationCase> {};

TEST_P(Relations, RefuseOrAdviseOnTheWholeLine) {
  const RelationCase& c = GetParam();
  if (c.kadeon)
    StartKadeon();
  else
    StartRules();
  // The steps are typed in their order and the message is read after the last one, so a case is
  // judged on the finished line. An earlier step must therefore leave a value that the next one
  // can build on.
  for (const Step& step : c.steps) EnterOn(c.abbr, step.item, step.typed);
  if (c.code) {
    EXPECT_TRUE(Refused(c.code)) << Message().text;
    return;
  }
  EXPECT_FALSE(AnyRefusal()) << Message().text;
  // Advice does not refuse the entry, so it is looked for in the help window and not in the
  // message line. With an empty text, just the acceptance is checked.
  if (*c.advice) {
    EXPECT_TRUE(program->help_box.Visible());
    const std::string shown = to_utf8(program->help_box.Label1().Caption());
    EXPECT_NE(WithoutBreaks(shown).find(c.advice), std::string::npos) << shown;
  }
}

// Some entries appear twice to show what the Kadeon ID changes. A date of class A is refused with
// 427 under it, but accepted with advice otherwise. A signed number of length 1 is refused with
// 331 under it and accepted otherwise. Length 9 with class M gives 510, because 9 bytes do not
// divide into double-byte characters.
INSTANTIATE_TEST_SUITE_P(
    Table, Relations,
    ::testing::Values(
        RelationCase{
            "RightAlignedFixed", u"Memo", {{u"BD_Align", u"R"}, {u"BD_Fixed", u"Y"}}, 425, ""},
        RelationCase{
            "NumberFixed", u"Memo", {{u"BD_TypeNm", u"数値"}, {u"BD_Fixed", u"Y"}}, 426, ""},
        RelationCase{"NumberVariantFixed",
                     u"Memo",
                     {{u"BD_TypeNm", u"数値01"}, {u"BD_Fixed", u"Y"}},
                     426,
                     ""},
        RelationCase{"DateWithoutFormat", u"Date", {{u"BD_FormatCh", u""}}, 428, ""},
        RelationCase{"DateVariantWithStoredLength",
                     u"Date",
                     {{u"BD_TypeNm", u"日付1"}, {u"BD_Length2", u"8"}},
                     429,
                     ""},
        RelationCase{
            "OddDoubleByteLength", u"Memo", {{u"BD_Class", u"M"}, {u"BD_Length1", u"9"}}, 510, ""},
        RelationCase{"DateOfAnotherClassWithKadeon", u"Date", {{u"BD_Class", u"A"}}, 427, "", true},
        RelationCase{
            "DateOfAnotherClassAdvisedWithoutKadeon",
            u"Date",
            {{u"BD_Class", u"A"}},
            0,
            "日付項目は、文字セット (C 欄) を 0 または B または Z にすることをお勧めします。"},
        RelationCase{"OneDigitSignedNumberWithKadeon",
                     u"Memo",
                     {{u"BD_TypeNm", u"符数"}, {u"BD_Length1", u"1"}},
                     331,
                     "",
                     true},
        RelationCase{"OneDigitSignedNumberWithoutKadeon",
                     u"Memo",
                     {{u"BD_TypeNm", u"符数"}, {u"BD_Length1", u"1"}},
                     0,
                     ""},
        RelationCase{"DateNotFixedIsAdvised",
                     u"Date",
                     {{u"BD_Fixed", u"N"}},
                     0,
                     "日付は固定カラム指定 (F 欄を \"Y\") にすることをお勧めいたします。"},
        RelationCase{"LengthsThatDifferAreQuestioned",
                     u"Memo",
                     {{u"BD_Length2", u"12"}},
                     0,
                     "項目長の左欄の方が右欄よりも小さくてもよいですか？"}),
    qx::testing::ByName());

// Advice must not touch the entry: one beep, and the typed N stays although the window recommends
// Y.
TEST_F(ItemRules, AdviceBeepsAndAcceptsTheValue) {
  StartRules();
  const int beeps = d.beeps();
  EnterOn(u"Date", u"BD_Fixed", u"N");
  EXPECT_EQ(d.beeps(), beeps + 1);
  EXPECT_EQ(ShownOn(u"Date", u"BD_Fixed"), "N");
}

// ---- a new line
// -----------------------------------------------------------------------------------

TEST_F(ItemRules, ANewNameBehindTheLinesTakesTheDefaultsOfItsSection) {
  StartRules();
  const int line = NewLine(u"Extra");
  EXPECT_FALSE(AnyRefusal()) << Message().text;
  // The prefix is filled in by the program, since typing the name alone created the line. TV marks
  // it as a virtual one.
  EXPECT_EQ(Shown(u"BD_Prefix", line), "TV");
  const std::vector<std::pair<const char16_t*, std::string>> defaults = {
      {u"BD_InOutM", "0000"}, {u"BD_TypeNm", "コード"}, {u"BD_Length1", "8"},
      {u"BD_AutoEnt", "A"},   {u"BD_Align", "L"},       {u"BD_Fixed", "N"},
      {u"BD_Class", "A"},     {u"BD_PreCheck", "N"}};
  for (const auto& [item, value] : defaults) EXPECT_EQ(Shown(item, line), value) << to_utf8(item);
  // The block number is no fixed default: it is taken over from the line above.
  EXPECT_EQ(Shown(u"BD_BlockNo", line), Shown(u"BD_BlockNo", line - 1));
}

TEST_F(ItemRules, TheTailTotalCountsDoubleByteLengthsInCharacters) {
  StartRules();
  // The total includes the other lines as well, so the test compares differences and not a fixed
  // sum.
  const long before = std::stol(Shown(u"TL_RecordL"));
  EnterOn(u"Memo", u"BD_Class", u"M");  // 10 bytes are 5 characters
  EXPECT_EQ(std::stol(Shown(u"TL_RecordL")), before - 5);
  // 14 bytes are 7 characters. Against the 10 that the line first counted, this is 3 less, and 2
  // more than the 5 of the step before.
  EnterOn(u"Memo", u"BD_Length1", u"14");
  EXPECT_EQ(std::stol(Shown(u"TL_RecordL")), before - 3);
}

TEST_F(ItemRules, WithKadeonABodyBlockNumberGoesToEveryBodyLine) {
  StartKadeon();
  // The letter is refused first, so the number typed next has to replace an entry in error and
  // still reach the other lines.
  EnterOn(u"Qty", u"BD_BlockNo", u"A");
  EXPECT_TRUE(Refused(481)) << Message().text;
  EnterOn(u"Qty", u"BD_BlockNo", u"3");
  EXPECT_FALSE(AnyRefusal()) << Message().text;
  for (const char16_t* abbr : {u"Qty", u"Price", u"Unit", u"Tax", u"Amount"})
    EXPECT_EQ(ShownOn(abbr, u"BD_BlockNo"), "3") << to_utf8(abbr);
  // Code is a line of the head and keeps its block. Just the body lines move together, and the
  // highest block number follows them to 3.
  EXPECT_EQ(ShownOn(u"Code", u"BD_BlockNo"), "1");
  EXPECT_EQ(Shown(u"TV_MaxBlock"), "3");
}

// ---- the cursor's way
// -----------------------------------------------------------------------------

TEST_F(ItemRules, AfterTheSelectionTheCursorPassesTheHeadCountsOnceAndUpReachesThem) {
  StartRules();
  ASSERT_FALSE(tool().SelectionFlag);  // spent on the way to the first line
  // The cursor already stands in the lines, at or behind the first body control, so it has passed
  // over the head counts.
  EXPECT_EQ(pp().CurCtl >= pp().Body1Ctl, true);
  d.click(*Cell(u"BD_ObjAbbr", LineOf(u"Memo")));
  d.key(fm::VK_UP);
  // The loop is bounded, so the test ends with a failure instead of hanging if the cursor does not
  // reach the count.
  for (int k = 0; k < 20 && d.focus() != main().HD_DataC; ++k) d.key(fm::VK_UP);
  EXPECT_EQ(d.focus(), main().HD_DataC);
}

TEST_F(ItemRules, TheBlockColumnIsVisitedOnlyWithKadeonOrInEditionDwf) {
  StartRules();
  const int qty = LineOf(u"Qty");
  d.click(*Cell(u"BD_PreCheck", qty));
  d.key(fm::VK_RETURN);
  EXPECT_NE(d.focus(), Cell(u"BD_BlockNo", qty));
  // The edition is changed in the running program. The same click and Return now lead to the block
  // column, so the way of the cursor is decided at each move and not at the start.
  tool().Edition = u"dwf";
  d.click(*Cell(u"BD_PreCheck", qty));
  d.key(fm::VK_RETURN);
  EXPECT_EQ(d.focus(), Cell(u"BD_BlockNo", qty));
}

TEST_F(ItemRules, ThePrefixColumnIsNeverVisited) {
  StartRules();
  const int memo = LineOf(u"Memo");
  d.click(*Cell(u"BD_ObjAbbr", memo));
  d.key(fm::VK_LEFT, fm::ShiftMask);  // nothing: stays
  // Shift+Tab goes backwards from the abbreviation, and the move has to pass over the prefix.
  d.key(fm::VK_TAB, fm::ShiftMask);
  EXPECT_NE(d.focus(), Cell(u"BD_Prefix", memo));
  // A click is the other way to reach a column, and it must not put the focus there either.
  d.click(*Cell(u"BD_Prefix", memo));
  EXPECT_NE(d.focus(), Cell(u"BD_Prefix", memo));
}

}  // namespace
}  // namespace qx::tool_screens::test
