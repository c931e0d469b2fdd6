#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/basic/date.h"
#include "runtime/tests/fixture.h"
#include "runtime/values.h"

namespace qx::runtime::test {
namespace {

using qx::basic::Currency;

enum : int { kLeft = 0, kRight = 1 };

ItemDef Item(int disp_type, int align, int len, std::u16string format = {}, int fixed = 0) {
  ItemDef item;
  item.DispType = disp_type;
  item.Align = align;
  item.DispLen = len;
  item.Format = std::move(format);
  item.Fixed = fixed;
  return item;
}

ItemValue Cur(std::int64_t scaled) { return ItemValue(Currency::from_scaled(scaled)); }
ItemValue Text(const char16_t* s) { return ItemValue(std::u16string(s)); }
ItemValue DateOf(int y, int m, int d) { return ItemValue(*qx::basic::make_date(y, m, d)); }
const ItemValue kNull = ItemValue::null();

using Values = RuntimeTest;

// ---- numbers --------------------------------------------------------------------------------

struct NumberIn {
  const char16_t* text;
  ItemValue value;
  int state;
  int beeps;
};
void PrintTo(const NumberIn& c, std::ostream* os) { *os << "'" << u8(c.text) << "'"; }

const NumberIn kNumbersIn[] = {
    {u"", kNull, 0, 0},
    {u"   ", kNull, 0, 0},
    // half-typed shapes
    {u"-", Cur(0), -1000, 0},
    {u"-0", Cur(0), -1001, 0},
    {u"-0.", Cur(0), -1, 0},
    {u"-0.00", Cur(0), -3, 0},
    {u"-0.05", Cur(-500), 3, 0},
    {u"-.5", Cur(-5000), 2, 0},
    {u"-05", Cur(-50000), 0, 0},
    {u"-5.", Cur(-50000), 1, 0},
    {u".", Cur(0), 1, 0},
    {u"1.50", Cur(15000), 3, 0},
    {u"  42 ", Cur(420000), 0, 0},
    // what is skipped, silently or with a beep
    {u"1,234", Cur(12340000), 0, 0},
    {u"\\1,234", Cur(12340000), 0, 0},
    {u"1 2", Cur(120000), 0, 0},
    {u"12a3", Cur(1230000), 0, 1},
    {u"１", Cur(0), 0, 1},
    {u"abc", Cur(0), 0, 3},
    {u"1.2.3", Cur(12300), 3, 1},
    {u"5-", Cur(50000), 0, 1},
    {u"1-2", Cur(120000), 0, 1},
    {u"--5", Cur(-50000), 0, 1},
    {u"+5", Cur(50000), 0, 0},
    // a sign after the currency sign still counts as the sign
    {u"\\-5", Cur(-50000), 0, 0},
    {u"\\-1,000", Cur(-10000000), 0, 0},
    // 14 integer digits and 4 decimals at most
    {u"12345678901234.5678", Cur(123456789012345678), 5, 0},
    {u"1234567890123456", Cur(123456789012340000), 0, 1},
    {u"-123456789012345", Cur(-123456789012340000), 0, 1},
    {u"123456789012345.5", Cur(123456789012340000), 0, 1},
    {u"1.23456", Cur(12345), 5, 1},
    {u"-0.00000", Cur(0), -5, 1},
    {u"-0.000001", Cur(0), 5, 1},
    // leading zeros are no digits of the value
    {u"00000000000000001", Cur(10000), 0, 0},
    {u"-0000000000000000012", Cur(-120000), 0, 0},
};

TEST_F(Values, NumberTextGivesValueDigitStateAndBeeps) {
  for (const int type : {kNumb, kSnum}) {
    const ItemDef item = Item(type, kRight, 10, u"#,##0.00");
    for (const NumberIn& c : kNumbersIn) {
      SCOPED_TRACE(::testing::PrintToString(c));
      driver.clear_log();
      int state = 99;
      EXPECT_EQ(QX_TextToValue(item, c.text, state), c.value);
      EXPECT_EQ(state, c.state);
      EXPECT_EQ(driver.beeps(), c.beeps);
    }
  }
}

// A value shown in an item, in typing form (with the digit state) and in final form.
struct Shown {
  int type;
  int align;
  int len;
  const char16_t* format;
  ItemValue value;
  int state;
  const char* typing;
  const char* final;
};
void PrintTo(const Shown& c, std::ostream* os) {
  *os << c.type << (c.align == kRight ? " right " : " left ") << c.len << " '" << u8(c.format)
      << "' " << c.value << " state " << c.state;
}

void ExpectShown(const Shown& c) {
  SCOPED_TRACE(::testing::PrintToString(c));
  const ItemDef item = Item(c.type, c.align, c.len, c.format);
  EXPECT_EQ(u8(QX_ValueToText(item, c.value, c.state, kTypingForm)), c.typing);
  EXPECT_EQ(u8(QX_ValueToText(item, c.value, c.state, kFinalForm)), c.final);
}

const Shown kNumbersOut[] = {
    {kNumb, kRight, 8, u"", kNull, 0, "        ", "        "},
    {kNumb, kRight, 8, u"", Cur(0), -1000, "       -", "       0"},
    {kNumb, kRight, 8, u"", Cur(0), -1001, "      -0", "       0"},
    {kNumb, kRight, 8, u"", Cur(0), -1, "     -0.", "       0"},
    {kNumb, kRight, 8, u"", Cur(0), -3, "   -0.00", "       0"},
    {kNumb, kRight, 8, u"", Cur(-500), 3, "   -0.05", "   -0.05"},
    {kNumb, kRight, 8, u"", Cur(15000), 3, "    1.50", "     1.5"},
    {kNumb, kRight, 8, u"", Cur(10000), 1, "      1.", "       1"},
    {kNumb, kRight, 8, u"", Cur(12345), 5, "  1.2345", "  1.2345"},
    // a right-aligned number wider than the item is not cut
    {kNumb, kRight, 8, u"", Cur(123456789012340000), 0, "12345678901234", "12345678901234"},
    // with a format: as many places as typed so far
    {kNumb, kRight, 10, u"#,##0.00", Cur(12340000), 0, "     1,234", "  1,234.00"},
    {kNumb, kRight, 10, u"#,##0.00", Cur(12340000), 1, "    1,234.", "  1,234.00"},
    {kNumb, kRight, 10, u"#,##0.00", Cur(12345000), 2, "   1,234.5", "  1,234.50"},
    {kNumb, kRight, 10, u"#,##0.00", Cur(12345600), 3, "  1,234.56", "  1,234.56"},
    {kNumb, kRight, 10, u"#,##0.00", Cur(12390), 4, "      1.23", "      1.24"},
    {kNumb, kRight, 10, u"#,##0.00", Cur(0), -1000, "         -", "      0.00"},
    {kNumb, kRight, 10, u"#,##0.00", Cur(0), -1001, "        -0", "      0.00"},
    {kNumb, kRight, 10, u"#,##0.00", Cur(0), -3, "     -0.00", "      0.00"},
    // the negative section shows only in final form
    {kNumb, kRight, 10, u"#,##0.00;△#,##0.00", Cur(-50000), 0, "        -5", "    △5.00"},
    {kNumb, kRight, 6, u"#,##0;△#,##0", Cur(-50000), 0, "   △5", "   △5"},
    // left-aligned: the plain text, then the format
    {kNumb, kLeft, 6, u"", Cur(15000), 3, "1.50  ", "1.5   "},
    {kNumb, kLeft, 6, u"", Cur(0), -1000, "-     ", "0     "},
    {kNumb, kLeft, 4, u"", Cur(1234560000), 0, "1234", "1234"},
    {kNumb, kLeft, 6, u"#,##0", Cur(12340000), 0, "1,234 ", "1,234 "},
    {kNumb, kLeft, 6, u"", kNull, 0, "      ", "      "},
};

TEST_F(Values, NumberValueShowsItsTypingAndFinalText) {
  for (const Shown& c : kNumbersOut) ExpectShown(c);
}

// What the user typed comes back in the same shape while typing.
TEST_F(Values, TypedNumberKeepsItsShapeThroughValueAndBack) {
  const ItemDef item = Item(kSnum, kRight, 8);
  for (const char* typed : {"-", "-0", "-0.", "-0.0", "-0.05", "1.50", "1.", "12.3400", "0.0"}) {
    SCOPED_TRACE(typed);
    int state = 0;
    const std::u16string text = qx::text::from_utf8(typed);
    const ItemValue v = QX_TextToValue(item, text, state);
    EXPECT_EQ(u8(qx::text::Trim(QX_ValueToText(item, v, state, kTypingForm))), typed);
  }
}

// ---- dates ----------------------------------------------------------------------------------

struct DateIn {
  int align;
  const char16_t* format;
  const char16_t* text;
  ItemValue value;
};
void PrintTo(const DateIn& c, std::ostream* os) {
  *os << "'" << u8(c.format) << "' '" << u8(c.text) << "'";
}

const DateIn kDatesIn[] = {
    {kLeft, u"YYYY/MM/DD", u"", kNull},
    {kLeft, u"YYYY/MM/DD", u"          ", kNull},
    {kLeft, u"YYYY-MM-DD", u"20240115", Text(u"2024/01/15")},
    {kLeft, u"yyyy/mm/dd", u"20240115", Text(u"2024/01/15")},
    {kLeft, u"", u"20240115", Text(u"20240115")},
    {kLeft, u"YYYY/MM", u"20240115", Text(u"20240115")},
    // no such day: the text as it came
    {kLeft, u"YYYY/MM/DD", u"20240230", Text(u"20240230")},
    // still being typed
    {kLeft, u"YYYY/MM/DD", u"2024/ 1/15", Text(u"2024/ 1/15")},
    {kLeft, u"YYYY/MM/DD", u" 2024/01/15", Text(u" 2024/01/15")},
    {kRight, u"YYYY/MM/DD", u" 2024/01/15", Text(u"2024/01/15")},
    {kLeft, u"YYYY/MM/DD", u"2024/01/15  ", Text(u"2024/01/15")},
    // era dates take "/" as both separators
    {kLeft, u"ggee/mm/dd", u"H01-01-08", Text(u"H01/01/08")},
    {kLeft, u"ggee/mm/dd", u"R06.05.01", Text(u"R06/05/01")},
    {kLeft, u"ggee/mm/dd", u"平10/05/01", Text(u"平10/05/01")},
    // a text that does not end in its day keeps its own form
    {kLeft, u"YYYY/MM/DD", u"2024/1/5", Text(u"2024/1/5")},
};

TEST_F(Values, DateTextGivesItsValue) {
  for (const DateIn& c : kDatesIn) {
    SCOPED_TRACE(::testing::PrintToString(c));
    int state = 99;
    EXPECT_EQ(QX_TextToValue(Item(kDate, c.align, 10, c.format), c.text, state), c.value);
    EXPECT_EQ(state, 0);
  }
  EXPECT_EQ(driver.beeps(), 0);
}

struct DateOut {
  int align;
  int len;
  const char16_t* format;
  int fixed;
  ItemValue value;
  const char* text;
};
void PrintTo(const DateOut& c, std::ostream* os) {
  *os << c.len << " '" << u8(c.format) << "' fixed " << c.fixed << " " << c.value;
}

// Built when the test runs: dates made during static initialisation are not to be trusted.
std::vector<DateOut> DatesOut() {
  return {
      {kLeft, 10, u"YYYY/MM/DD", 0, Text(u"2024/01/15"), "2024/01/15"},
      {kLeft, 10, u"YYYY/MM/DD", 0, kNull, "          "},
      {kLeft, 10, u"YY-MM-DD", 0, DateOf(1994, 1, 1), "94-01-01  "},
      {kRight, 10, u"YY-MM-DD", 0, DateOf(1994, 1, 1), "  94-01-01"},
      // a date text longer than its format keeps its form where it fits, else takes the format
      {kLeft, 10, u"YY-MM-DD", 0, Text(u"1994/01/01"), "1994/01/01"},
      {kLeft, 8, u"YY-MM-DD", 0, Text(u"1994/01/01"), "94-01-01"},
      {kRight, 8, u"YY-MM-DD", 0, Text(u"1994/01/01"), "94-01-01"},
      {kLeft, 10, u"ggee/mm/dd", 0, Text(u"H01/01/08"), "平01/01/08"},
      {kLeft, 10, u"ggee/mm/dd", 0, DateOf(2024, 5, 1), "令06/05/01"},
      {kLeft, 10, u"ggee/mm/dd", 0, Text(u"2024/05/01"), "2024/05/01"},
      // not a date: its own text, cut to the item
      {kLeft, 6, u"YYYY/MM/DD", 0, Text(u"20241399"), "202413"},
      {kRight, 6, u"YYYY/MM/DD", 0, Text(u"20241399"), "241399"},
      // a text with a blank is still being typed: as it is, even wider than the item
      {kLeft, 6, u"YYYY/MM/DD", 0, Text(u"2024/ 1/15"), "2024/ 1/15"},
      // before the first era the fixed era formats show the era's first year
      {kLeft, 10, u"ggee/mm/dd", 1, DateOf(1800, 5, 6), "明01/05/06"},
      {kLeft, 12, u"gggee/mm/dd", 1, DateOf(1800, 5, 6), "明治01/05/06"},
      {kLeft, 10, u"ggee/mm/dd", 0, DateOf(1800, 5, 6), "1800/05/06"},
      // a fixed four-digit year field keeps its width
      {kLeft, 10, u"yyyy/mm/dd", 1, DateOf(999, 1, 1), "0999/01/01"},
      {kLeft, 10, u"yyyy/mm/dd", 0, DateOf(999, 1, 1), "999/01/01 "},
      {kLeft, 10, u"yyyy/mm/dd", 1, DateOf(2024, 1, 15), "2024/01/15"},
      // an item without a length shows the whole date
      {kLeft, 0, u"YYYY/MM/DD", 0, Text(u"2024/01/15"), "2024/01/15"},
  };
}

TEST_F(Values, DateValueShowsInTheItemsFormat) {
  for (const DateOut& c : DatesOut()) {
    SCOPED_TRACE(::testing::PrintToString(c));
    const ItemDef item = Item(kDate, c.align, c.len, c.format, c.fixed);
    EXPECT_EQ(u8(QX_ValueToText(item, c.value, 0, kFinalForm)), c.text);
    EXPECT_EQ(u8(QX_ValueToText(item, c.value, 0, kTypingForm)), c.text);
  }
}

// ---- codes, names and other texts -----------------------------------------------------------

struct TextIn {
  int type;
  const char16_t* text;
  ItemValue value;
  int state;
};
void PrintTo(const TextIn& c, std::ostream* os) { *os << c.type << " '" << u8(c.text) << "'"; }

const TextIn kTextsIn[] = {
    {kCode, u"AB  ", Text(u"AB"), 2},
    {kCode, u" AB", Text(u" AB"), 0},
    {kCode, u"    ", kNull, 0},
    {kCode, u"", kNull, 0},
    {kName, u"山田  ", Text(u"山田"), 2},
    {kName, u"山田　", Text(u"山田　"), 0},
    {kMemo, u"a b ", Text(u"a b"), 1},
    {0, u"x", Text(u"x"), 0},
    // a time is taken as it stands
    {kTime, u"12:30 ", Text(u"12:30 "), 0},
    {kTime, u"", Text(u""), 0},
};

TEST_F(Values, OtherTextsLoseTheirTrailingBlanks) {
  for (const TextIn& c : kTextsIn) {
    SCOPED_TRACE(::testing::PrintToString(c));
    int state = 99;
    EXPECT_EQ(QX_TextToValue(Item(c.type, kLeft, 4), c.text, state), c.value);
    EXPECT_EQ(state, c.state);
  }
}

const Shown kTextsOut[] = {
    // the blanks typed at the end come back while typing
    {kCode, kLeft, 4, u"", Text(u"AB"), 2, "AB  ", "AB  "},
    {kCode, kLeft, 0, u"", Text(u"AB"), 2, "AB  ", "AB"},
    {kCode, kRight, 4, u"", Text(u"AB"), 0, "  AB", "  AB"},
    {kCode, kLeft, 0, u"", kNull, 3, "   ", ""},
    {kCode, kLeft, 3, u"", kNull, 3, "   ", "   "},
    // cut to the item's bytes
    {kCode, kLeft, 4, u"", Text(u"ABCDEF"), 0, "ABCD", "ABCD"},
    {kCode, kRight, 4, u"", Text(u"ABCDEF"), 0, "CDEF", "CDEF"},
    {kName, kLeft, 5, u"", Text(u"山田太郎"), 0, "山田 ", "山田 "},
    // the format only in final form
    {kCode, kRight, 4, u"0000", Text(u"12"), 0, "  12", "0012"},
};

TEST_F(Values, OtherValuesShowTheirText) {
  for (const Shown& c : kTextsOut) ExpectShown(c);
}

// ---- the wrappers and helpers ---------------------------------------------------------------

TEST_F(Values, WrappersKeepOrDropTheDigitState) {
  ItemDef item = Item(kNumb, kRight, 8);
  item.Text = u"   -0.0";
  item.DigitState = 7;

  EXPECT_EQ(QX_TextValueOnly(item, u"1.5"), Cur(15000));
  EXPECT_EQ(QX_ItemValueOnly(item), Cur(0));
  EXPECT_EQ(item.DigitState, 7);

  EXPECT_EQ(QX_TextValue(item, u"1.50"), Cur(15000));
  EXPECT_EQ(item.DigitState, 3);
  EXPECT_EQ(QX_ItemValue(item), Cur(0));
  EXPECT_EQ(item.DigitState, -2);
}

TEST_F(Values, StripSepDropsDateAndTimeSeparators) {
  EXPECT_EQ(u8(QX_StripSep(u"2024/01-15")), "20240115");
  EXPECT_EQ(u8(QX_StripSep(u"12:30.5 平")), "12305 平");
  EXPECT_EQ(u8(QX_StripSep(u"")), "");
}

TEST_F(Values, CheckTextIsOneOrZeroForCheckBoxesOnly) {
  struct {
    const char16_t* text;
    int type;
    const char* out;
  } const cases[] = {
      {u" 1 ", kCheckBox, "1"},  {u"1", kCheckBox, "1"},    {u"0", kCheckBox, "0"},
      {u"", kCheckBox, "0"},     {u"-1", kCheckBox, "0"},   {u"11", kCheckBox, "0"},
      {u" 1 ", kTextBox, " 1 "}, {u"x", kOptionGroup, "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(u8(QX_CheckText(c.text, c.type)), c.out) << u8(c.text) << " " << c.type;
  }
}

}  // namespace
}  // namespace qx::runtime::test
