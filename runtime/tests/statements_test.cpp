/*
 * Checks how QX_ObjParse turns a blank-separated statement into an ItemDef and how SmrGetPrm cuts
 * one token from such a text. The statement tests go through one helper that queues OK answers for
 * the expected message boxes, runs the parser under the driver and returns the filled item, while
 * the parsed name stays in the fixture. Tables of cases feed the parameterized tests: well-formed
 * statements must show no box, faulty ones exactly one, with the other columns still read. Boxes
 * accumulate in the driver during a test, so repeated parses compare only the new ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tests/fixture.h"

namespace qx::runtime::test {
namespace {

using qx::forms::vbOK;

class Statements : public RuntimeTest {
 protected:
  // Parses one statement as the load hands it over (trimmed, one blank appended), answering the
  // boxes it is expected to show with OK.
  ItemDef Parse(std::u16string statement, int boxes = 0, ItemDef item = {}) {
    // SmrGetPrm cuts a token only where a blank follows it (see the NoBlank case), so the last
    // column needs one too.
    statement += u" ";
    // The answers are queued before the parser runs; any left over afterwards means that it
    // reported fewer faults than the caller expected.
    for (int i = 0; i < boxes; ++i) driver.answer_box(vbOK);
    driver.run([&] { QX_ObjParse(item, 7, statement, name); });
    EXPECT_EQ(driver.boxes_pending(), 0u) << "fewer boxes than expected";
    return item;
  }
  // Written by each Parse with the statement's first column, which ItemDef is not checked for; it
  // holds the name of the latest statement only.
  std::u16string name;
};

struct Good {
  const char* case_name;
  const char16_t* statement;
  const char* name;
  // disp_type by word: 1 date, 2 time, 3 number, 4 signed number, 5 code, 6 memo, 7 name, 0 for an
  // unknown word. disp_len is column 4; the digit count in column 5 has no expectation here. cls
  // is the character code of column 9.
  int in_out, disp_type, disp_len, auto_enter, align, fixed, cls;
  const char* format;
  // A "-" gives tab_no -1 but block 0. Block letters continue after the digits, so 9 is 9, A is 10
  // and Z is 35. obj_type is '-' when column 13 is left out.
  int tab_no, block, obj_type, status;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Good; a failing case then prints its statement readably.
void PrintTo(const Good& g, std::ostream* os) { *os << g.case_name << ": " << u8(g.statement); }

class GoodStatements : public Statements, public ::testing::WithParamInterface<Good> {};

TEST_P(GoodStatements, FillTheItem) {
  const Good& g = GetParam();
  const ItemDef item = Parse(g.statement);

  // The streamed part is evaluated only when the check fails, so front() is not reached while the
  // list is empty.
  EXPECT_TRUE(driver.boxes().empty()) << Prompts().front();
  EXPECT_EQ(u8(name), g.name);
  EXPECT_EQ(item.InOut, g.in_out);
  EXPECT_EQ(item.DispType, g.disp_type);
  EXPECT_EQ(item.DispLen, g.disp_len);
  EXPECT_EQ(item.AutoEnter, g.auto_enter);
  EXPECT_EQ(item.Align, g.align);
  EXPECT_EQ(item.Fixed, g.fixed);
  EXPECT_EQ(item.Class, g.cls);
  EXPECT_EQ(u8(item.Format), g.format);
  EXPECT_EQ(item.TabNo, g.tab_no);
  EXPECT_EQ(item.Block, g.block);
  EXPECT_EQ(item.ObjType, g.obj_type);
  EXPECT_EQ(item.Status, g.status);
  EXPECT_EQ(item.SetStatus, g.status);
  EXPECT_EQ(item.PrevStatus, 0);
  EXPECT_EQ(item.ChangeState, 0);
  EXPECT_EQ(item.Pos, 7);
}

// "3101": append 3, select 1, display 0, update 1 = 3*64 + 16 + 1 = 209.
constexpr int k3101 = 209 * 256 + 209;
constexpr int k3333 = 255 * 256 + 255;
constexpr int k0000 = 0;
// The digits are base 4, and the resulting byte stands twice in the field: 2200 is 2*64 + 2*16 =
// 160, giving 160*256 + 160 = 41120.
constexpr int k2200 = 160 * 256 + 160;

const Good kGood[] = {
    {"NumberWithoutALength", u"BD_予定期間 3101 numb 2 - M R N 0 #0 - 1 -", "BD_予定期間", k3101, 3,
     2, 0, 1, 0, '0', "#0", -1, 1, '-', 0},
    // 12 columns: a text box.
    {"TextBoxOfTwelveColumns", u"HD_顧客コード 3333 code 6 6 A L Y 0 000000 3 1", "HD_顧客コード",
     k3333, 5, 6, 1, 0, 1, '0', "000000", 3, 1, '-', 0},
    // "O" is a label that keeps status 0; "o" a label that is an output item.
    {"LabelThatKeepsStatus0", u"HD_顧客氏名 0000 name 20 20 - - - N - - 1 O", "HD_顧客氏名", k0000,
     7, 20, 0, 0, 0, 'N', "", -1, 1, 'O', 0},
    {"LabelThatIsAnOutputItem", u"HD_顧客氏名 0000 name 20 20 - - - N - - 1 o", "HD_顧客氏名",
     k0000, 7, 20, 0, 0, 0, 'N', "", -1, 1, 'O', 8},
    {"SignedNumberWithEveryColumn", u"HV_年齢 0000 snum 3 3 0 1 0 1 ##0 12 9 K", "HV_年齢", k0000,
     4, 3, 0, 1, 0, '1', "##0", 12, 9, 'K', 0},
    // English words are matched on their first four characters in any case.
    {"DateWordInMixedCase", u"TL_合計 2200 Date 10 10 1 Q 1 W YYYY/MM/DD - A I", "TL_合計", k2200,
     1, 10, 1, 1, 1, 'W', "YYYY/MM/DD", -1, 10, 'I', 0},
    {"TimeWordLongerThanFour", u"TL_合計 2200 TIMEX 8 8 - C - Z hh:mm - Z L", "TL_合計", k2200, 2,
     8, 0, 0, 0, 'Z', "hh:mm", -1, 35, 'L', 0},
    {"MemoWordInLowerCase", u"BV_区分 2200 memox 8 8 - - - M - - - r", "BV_区分", k2200, 6, 8, 0, 0,
     0, 'M', "", -1, 0, 'r', 0},
    // Japanese words: two characters compared, three for 符数 and コード.
    {"DateAndWeekdayInJapanese", u"HD_日 3333 日付曜日 10 10 - - - W - - 1 -", "HD_日", k3333, 1,
     10, 0, 0, 0, 'W', "", -1, 1, '-', 0},
    {"TimeInJapanese", u"HD_日 3333 時刻 5 5 - - - 0 - - 1", "HD_日", k3333, 2, 5, 0, 0, 0, '0', "",
     -1, 1, '-', 0},
    {"NumberInJapanese", u"HD_日 3333 数値 5 5 - - - 0 - - 1", "HD_日", k3333, 3, 5, 0, 0, 0, '0',
     "", -1, 1, '-', 0},
    {"SignedNumberInJapanese", u"HD_日 3333 符数 5 5 - - - 0 - - 1", "HD_日", k3333, 4, 5, 0, 0, 0,
     '0', "", -1, 1, '-', 0},
    {"SignedNumberValueInJapanese", u"HD_日 3333 符数値 5 5 - - - 0 - - 1", "HD_日", k3333, 0, 5, 0,
     0, 0, '0', "", -1, 1, '-', 0},
    {"CodeInJapanese", u"HD_日 3333 コード 5 5 - - - 0 - - 1", "HD_日", k3333, 5, 5, 0, 0, 0, '0',
     "", -1, 1, '-', 0},
    {"MemoInJapanese", u"HD_日 3333 メモ欄 5 5 - - - 0 - - 1", "HD_日", k3333, 6, 5, 0, 0, 0, '0',
     "", -1, 1, '-', 0},
    {"NameInJapanese", u"HD_日 3333 名称 5 5 - - - 0 - - 1", "HD_日", k3333, 7, 5, 0, 0, 0, '0', "",
     -1, 1, '-', 0},
    {"UnknownWord", u"HD_日 3333 other 5 5 - - - 0 - - 1", "HD_日", k3333, 0, 5, 0, 0, 0, '0', "",
     -1, 1, '-', 0},
    // Several blanks separate like one.
    {"SeveralBlanksBetweenColumns", u"ED_拡張   3333    numb  4 4   1 R   Y K   -  -  1   -",
     "ED_拡張", k3333, 3, 4, 1, 1, 1, 'K', "", -1, 1, '-', 0},
};

// The case names become part of the test names, so they must be unique and hold only ASCII
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Columns, GoodStatements, ::testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.case_name); });

TEST_F(Statements, EverySwitchCharacter) {
  struct Switch {
    int column;  // 6 auto-enter, 7 alignment, 8 fixed format
    const char16_t* off;
    const char16_t* on;
  };
  // Each character of a string is tried by itself: in column 7, for instance, "L" must give 0 and
  // "R" must give 1.
  const Switch switches[] = {{6, u"-0M", u"1A"}, {7, u"-0LMCN", u"1RQ"}, {8, u"-0N", u"1Y"}};
  for (const auto& sw : switches) {
    for (int value : {0, 1}) {
      for (const char16_t* c = value ? sw.on : sw.off; *c; ++c) {
        std::u16string cols[] = {u"-", u"-", u"-"};
        // Only the column under test gets the character, the other two stay "-". Column 7 with Q
        // sets cols[1] and parses "HD_A 3333 code 4 4 - Q - 0 - - 1".
        cols[sw.column - 6] = std::u16string(1, *c);
        ItemDef before;
        // The fields start at the opposite of the expected value, so a parser that left them
        // untouched would fail.
        before.AutoEnter = before.Align = before.Fixed = 1 - value;
        const ItemDef item =
            Parse(u"HD_A 3333 code 4 4 " + cols[0] + u" " + cols[1] + u" " + cols[2] + u" 0 - - 1",
                  0, before);
        const int got[] = {item.AutoEnter, item.Align, item.Fixed};
        EXPECT_EQ(got[sw.column - 6], value) << "column " << sw.column << " " << u8({c, 1});
      }
    }
  }
}

TEST_F(Statements, ASwitchColumnOfAnotherCharacterLeavesTheFieldAsItWas) {
  // Starting at 1 tells a field left alone from one reset to 0, which is also what "-" would give.
  ItemDef before;
  before.AutoEnter = 1;
  before.Align = 1;
  before.Fixed = 1;
  const ItemDef item = Parse(u"HD_A 3333 code 4 4 X X X 0 - - 1", 0, before);
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_EQ(item.AutoEnter, 1);
  EXPECT_EQ(item.Align, 1);
  EXPECT_EQ(item.Fixed, 1);
}

std::string Msg(const char* what) { return std::string("Obj 文に誤り(") + what + ")。"; }

// The message for a missing column, columns 3 to 12 in order.
const char* const kMissing[] = {
    "表示形式の指定が足りない",
    "表示の長さの指定が足りない",
    "桁数の指定が足りない",
    "自動エンターの指定が足りない",
    "左揃え、右揃えの指定が足りない",
    "固定フォーマットの指定が足りない",
    "基本フォーマットの指定が指定が足りない",
    "フォーマットの指定が足りない",
    "Tab 番号の指定が足りない",
    "ブロック番号の指定が足りない",
};

TEST_F(Statements, EveryMissingColumnIsReportedAndParsingGoesOn) {
  const std::u16string columns[] = {u"HD_A", u"3333", u"code", u"4", u"4", u"1",
                                    u"R",    u"Y",    u"0",    u"-", u"-", u"1"};
  // Starts at 2 because kMissing begins with column 3, and stops at 12 because column 13 may be
  // left out without a message.
  for (int given = 2; given < 12; ++given) {
    SCOPED_TRACE(given);
    std::u16string statement;
    for (int c = 0; c < given; ++c) statement += (c ? u" " : u"") + columns[c];
    const size_t before = driver.boxes().size();  // boxes accumulate: compare the new ones
    // Each missing column shows its own box: 10 boxes when two columns are given, down to 1 when
    // eleven are.
    Parse(statement, 12 - given);
    std::vector<std::string> expected;
    // c counts from 0 while the messages begin at column 3, hence the 2: with 10 columns given, c
    // = 10 and 11 pick kMissing[8] and kMissing[9].
    for (int c = given; c < 12; ++c) expected.push_back(Msg(kMissing[c - 2]));
    const auto prompts = Prompts();
    EXPECT_EQ(std::vector<std::string>(prompts.begin() + static_cast<long>(before), prompts.end()),
              expected);
  }
  for (const auto& box : driver.boxes()) {
    EXPECT_EQ(box.box.style, 48);
    EXPECT_EQ(u8(box.box.title), "レンタルビデオ");
  }
}

struct Bad {
  const char* case_name;
  const char16_t* statement;
  const char* message;
};
void PrintTo(const Bad& b, std::ostream* os) { *os << b.case_name << ": " << u8(b.statement); }

class BadStatements : public Statements, public ::testing::WithParamInterface<Bad> {};

TEST_P(BadStatements, ShowOneMessageAndKeepTheOtherColumns) {
  const ItemDef item = Parse(GetParam().statement, 1);
  EXPECT_EQ(Prompts(), std::vector<std::string>{Msg(GetParam().message)});
  // Stops the test here on a wrong count, since the next line indexes the first box.
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].box.style, 48);
  // Columns after the faulty one were still read.
  EXPECT_EQ(item.Block, 1);
  EXPECT_EQ(item.Pos, 7);
}

// Every row has "1" in column 12, which the test reads back as the block. A wrong length and a
// wrong digit in column 2 share one message. For 3343 the sum would be 192 + 48 + 16 + 3 = 259,
// more than a byte holds.
const Bad kBad[] = {
    {"InOutOfTwoDigits", u"HD_A 12 code 4 4 1 R Y 0 - - 1", "入出力区分が4文字でない"},
    {"InOutOfFiveDigits", u"HD_A 33333 code 4 4 1 R Y 0 - - 1", "入出力区分が4文字でない"},
    // Digits above 3 or other characters would spill into the defined digits.
    {"InOutDigitAbove3", u"HD_A 3343 code 4 4 1 R Y 0 - - 1", "入出力区分が4文字でない"},
    {"InOutLetter", u"HD_A 33a3 code 4 4 1 R Y 0 - - 1", "入出力区分が4文字でない"},
    {"AutoEnterOfTwoCharacters", u"HD_A 3333 code 4 4 1A R Y 0 - - 1",
     "自動エンターの指定が1文字でない"},
    {"AlignOfTwoCharacters", u"HD_A 3333 code 4 4 1 RR Y 0 - - 1",
     "左揃え、右揃えの指定が1文字でない"},
    {"FixedOfTwoCharacters", u"HD_A 3333 code 4 4 1 R YN 0 - - 1",
     "固定フォーマットの指定が1文字でない"},
    {"BasicFormatOfTwoCharacters", u"HD_A 3333 code 4 4 1 R Y 01 - - 1",
     "基本フォーマットの指定が1文字でない"},
    {"ObjectTypeOfTwoCharacters", u"HD_A 3333 code 4 4 1 R Y 0 - - 1 --",
     "オブジェクトタイプの指定が1文字でない"},
};

INSTANTIATE_TEST_SUITE_P(Columns, BadStatements, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.case_name); });

// A faulty in/out column leaves no partial sum of its valid digits behind, and it does not shift
// the columns that follow.
TEST_F(Statements, WrongInOutDigitsGiveZeroAndTheNextColumnsStillCount) {
  const ItemDef item = Parse(u"HD_A 3343 numb 4 4 1 R Y 0 #0 5 1", 1);
  EXPECT_EQ(item.InOut, 0);
  EXPECT_EQ(item.DispType, 3);
  EXPECT_EQ(item.DispLen, 4);
  EXPECT_EQ(item.TabNo, 5);
}

// Unlike the basic format column, a block of two characters is dropped whole: AB gives 0, not the
// 10 that A alone would.
TEST_F(Statements, ALongBlockColumnIsReportedAndGivesNoBlock) {
  const ItemDef item = Parse(u"HD_A 3333 code 4 4 1 R Y 0 - - AB", 1);
  EXPECT_EQ(Prompts(), std::vector<std::string>{Msg("ブロック番号の指定が1文字でない")});
  EXPECT_EQ(item.Block, 0);
}

TEST_F(Statements, ALongClassColumnStillTakesItsFirstCharacter) {
  // The 1 expects the length message to be shown as well; the character is taken in spite of it.
  const ItemDef item = Parse(u"HD_A 3333 code 4 4 1 R Y KX - - 1", 1);
  EXPECT_EQ(item.Class, 'K');
}

struct Cut {
  const char* case_name;
  const char16_t* rest;
  const char* token;
  const char* rest_after;
};
void PrintTo(const Cut& c, std::ostream* os) { *os << c.case_name << ": \"" << u8(c.rest) << '"'; }

class GetPrm : public RuntimeTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(GetPrm, CutsTheFirstToken) {
  // The token starts with old text to show that it is emptied even when nothing can be cut.
  std::u16string token = u"old", rest = GetParam().rest;
  SmrGetPrm(token, rest);
  EXPECT_EQ(u8(token), GetParam().token);
  EXPECT_EQ(u8(rest), GetParam().rest_after);
}

// The blanks after a token go with it, so the rest begins with the next token and can be passed in
// again; the blank at its end stays. A rest that begins with a blank is not listed, because it
// raises a system error, which system_errors_test.cpp provokes.
const Cut kCuts[] = {
    {"OneBlankBetween", u"abc def ", "abc", "def "},
    {"SeveralBlanksBetween", u"abc    def ", "abc", "def "},
    {"ATrailingBlankOnly", u"abc ", "abc", ""},
    {"NoBlank", u"abc", "", "abc"},  // no blank: nothing is cut
    {"Nothing", u"", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Tokens, GetPrm, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.case_name); });

}  // namespace
}  // namespace qx::runtime::test
