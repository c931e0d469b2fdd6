/*
 * Runs Format over tables of formats and values and compares the text as UTF-8, so that a failure
 * prints readably. The number tables take Currency, Double, text and Null through the same
 * formats; the date tables do so for a Date and for its text. Each date format is also put to
 * is_date_format, which tells the two families apart. The last test covers the case with no
 * format, where the plain text of the value comes back.
 */
#include "platform/basic/format.h"

#include <gtest/gtest.h>

#include "platform/text/text.h"

namespace qx::basic {
namespace {

using qx::text::from_utf8;
using qx::text::to_utf8;

// The argument counts ten-thousandths: 12345670000 stands for 1234567 and 15000 for 1.5.
Variant Cur(std::int64_t scaled) { return Variant(Currency::from_scaled(scaled)); }
Variant Dt(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return Variant(make_date(y, m, d, h, mi, s).value());
}

// Every number format the programs carry, and the shapes their typing form cuts them to.
TEST(FormatTest, NumberFormatsOnPositiveNegativeZeroAndNull) {
  // C++ and the format each take a backslash as an escape, so four in the source are two in the
  // format and one in the result. The minus goes in front of that literal: -1234 gives "-\1234".
  // The places of a format are a minimum: "00" still shows all of 1234567.
  struct Case {
    const char* fmt;
    const char* positive;  // 1234567
    const char* negative;  // -1234
    const char* zero;
    const char* fraction;  // 12.5
  } cases[] = {
      {"#0", "1234567", "-1234", "0", "13"},
      {"##0", "1234567", "-1234", "0", "13"},
      {"###0", "1234567", "-1234", "0", "13"},
      {"#,##0", "1,234,567", "-1,234", "0", "13"},
      {"##,##0", "1,234,567", "-1,234", "0", "13"},
      {"\\\\##0", "\\1234567", "-\\1234", "\\0", "\\13"},
      {"\\\\##,##0", "\\1,234,567", "-\\1,234", "\\0", "\\13"},
      {"\\\\###,##0", "\\1,234,567", "-\\1,234", "\\0", "\\13"},
      {"\\\\#,###,##0", "\\1,234,567", "-\\1,234", "\\0", "\\13"},
      {"\\\\#,###,###,##0", "\\1,234,567", "-\\1,234", "\\0", "\\13"},
      {"\\\\###,###,###,##0", "\\1,234,567", "-\\1,234", "\\0", "\\13"},
      {"0", "1234567", "-1234", "0", "13"},
      {"00", "1234567", "-1234", "00", "13"},
      {"0000", "1234567", "-1234", "0000", "0013"},
      {"000000", "1234567", "-001234", "000000", "000013"},
      {"#,##0.", "1,234,567.", "-1,234.", "0.", "13."},
      {"#,##0.0", "1,234,567.0", "-1,234.0", "0.0", "12.5"},
      {"#,##0.00", "1,234,567.00", "-1,234.00", "0.00", "12.50"},
      {"0.0", "1234567.0", "-1234.0", "0.0", "12.5"},
      {"#,##0.##", "1,234,567.", "-1,234.", "0.", "12.5"},
      {"#", "1234567", "-1234", "", "13"},
      {"#,##0;(#,##0);\\z\\e\\r\\o;\\n\\u\\l\\l", "1,234,567", "(1,234)", "zero", "13"},
  };
  for (const auto& c : cases) {
    std::u16string fmt = from_utf8(c.fmt);
    EXPECT_EQ(to_utf8(Format(Cur(12345670000), fmt)), c.positive) << c.fmt;
    EXPECT_EQ(to_utf8(Format(Cur(-12340000), fmt)), c.negative) << c.fmt;
    EXPECT_EQ(to_utf8(Format(Cur(0), fmt)), c.zero) << c.fmt;
    // This value is a Double while the others are Currency, so both kinds pass through each
    // format. A format with no decimal places turns 12.5 into 13.
    EXPECT_EQ(to_utf8(Format(Variant(12.5), fmt)), c.fraction) << c.fmt;
    // The one format with ";" has all four sections, and its fourth spells out "null"; under the
    // others Null gives an empty text.
    EXPECT_EQ(to_utf8(Format(Variant::null(), fmt)),
              std::string(c.fmt).find(";") == std::string::npos ? "" : "null")
        << c.fmt;
  }
}

TEST(FormatTest, RoundsHalfAwayFromZero) {
  // Rounding comes before the digits are laid out and before the section is chosen. 9.9995 to one
  // place carries into a new digit, "10.0", and 999.5 gains a comma, "1,000". -0.4 becomes zero,
  // so it shows neither a minus nor the brackets of the negative section.
  struct Case {
    Variant v;
    const char* fmt;
    const char* text;
  } cases[] = {
      {Variant(2.5), "0", "3"},
      {Variant(-2.5), "0", "-3"},
      {Variant(0.125), "0.00", "0.13"},
      {Cur(12345), "0.000", "1.235"},
      {Cur(99995), "#,##0.0", "10.0"},
      {Variant(999.5), "#,##0", "1,000"},
      {Variant(-0.4), "0", "0"},
      {Variant(-0.4), "#,##0;(#,##0)", "0"},
      {Variant(0.4), "#", ""},
      {Variant(1e20), "#,##0", "100,000,000,000,000,000,000"},
      {Variant(0.00001), "0.00000", "0.00001"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_utf8(Format(c.v, from_utf8(c.fmt))), c.text) << c.v << c.fmt;
}

TEST(FormatTest, TextsUnderNumberFormats) {
  // A text that reads as a number loses its own layout first: "0012345" becomes 12345 and is then
  // padded to six places, "012345". Blanks around the number are dropped, while "12a", "abc" and
  // the empty text come back as they were.
  struct Case {
    const char* text;
    const char* fmt;
    const char* result;
  } cases[] = {
      {"12", "0000", "0012"},      {"2301", "0000", "2301"}, {"0012345", "000000", "012345"},
      {"1,234", "#,##0", "1,234"}, {" -5 ", "#,##0", "-5"},  {"abc", "0000", "abc"},
      {"12a", "#,##0", "12a"},     {"", "0000", ""},         {"1234.5", "\\\\##,##0", "\\1,235"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(to_utf8(Format(Variant(from_utf8(c.text)), from_utf8(c.fmt))), c.result) << c.text;
}

// Every date format the programs carry, on a Date and on its text.
TEST(FormatTest, DateFormats) {
  // The minutes of the sample, 05, differ from its month, 12, so "hh:mm" shows which of the two mm
  // stood for. The last two rows hold letters that would be date codes if they were not escaped or
  // quoted.
  struct Case {
    const char* fmt;
    const char* text;  // of 1999-12-31 10:05:03
  } cases[] = {
      {"YYYY-MM-DD", "1999-12-31"},
      {"YYYY/MM/DD", "1999/12/31"},
      {"yyyy/mm/dd", "1999/12/31"},
      {"YY-MM-DD", "99-12-31"},
      {"yyyy年mm月dd日", "1999年12月31日"},
      {"ggee-MM-DD", "平11-12-31"},
      {"ggee/MM/DD", "平11/12/31"},
      {"gggee", "平成11"},
      {"ggee", "平11"},
      {"gee.MM.DD", "H11.12.31"},
      {"GGGE年M月D日", "平成11年12月31日"},
      {"hh:mm", "10:05"},
      {"h:nn:ss", "10:05:03"},
      {"YYYY/M/D", "1999/12/31"},
      {"\\Y\\: YYYY", "Y: 1999"},
      {"\"date\" YYYY", "date 1999"},
  };
  Variant date = Dt(1999, 12, 31, 10, 5, 3);
  for (const auto& c : cases) {
    std::u16string fmt = from_utf8(c.fmt);
    EXPECT_TRUE(is_date_format(fmt)) << c.fmt;
    EXPECT_EQ(to_utf8(Format(date, fmt)), c.text) << c.fmt;
    EXPECT_EQ(to_utf8(Format(Variant::null(), fmt)), "") << c.fmt;
  }
  // The text is parsed as a date first, so an era date such as H06/01/01 comes out under a Western
  // format as 1994/01/01.
  EXPECT_EQ(Format(Variant(u"1999/12/31"), u"YYYY-MM-DD"), u"1999-12-31");
  EXPECT_EQ(Format(Variant(u"H06/01/01"), u"YYYY/MM/DD"), u"1994/01/01");
  EXPECT_EQ(Format(Dt(1994, 1, 1), u"ggee-MM-DD"), u"平06-01-01");
  EXPECT_EQ(Format(Dt(2000, 2, 5), u"M/D"), u"2/5");
  // YYYY does not pad a year below 1000.
  EXPECT_EQ(Format(Dt(999, 1, 2), u"YYYY/MM/DD"), u"999/01/02");
  // The day lies before the first era: gg adds nothing and ee writes 1867 in full.
  EXPECT_EQ(Format(Dt(1867, 1, 2), u"ggee-MM-DD"), u"1867-01-02");
  EXPECT_EQ(Format(Variant(u"abc"), u"YYYY-MM-DD"), u"abc");
  // The blank inside the date keeps it from being parsed, so the text passes through untouched.
  EXPECT_EQ(Format(Variant(u"1999/12/ 1"), u"YYYY-MM-DD"), u"1999/12/ 1");
  EXPECT_FALSE(is_date_format(u"\\\\#,##0"));
  // The E here belongs to a number format, although e alone is an era code.
  EXPECT_FALSE(is_date_format(u"0.00E+00"));
}

TEST(FormatTest, EmptyFormatGivesTheText) {
  EXPECT_EQ(Format(Cur(15000)), u"1.5");
  EXPECT_EQ(Format(Variant(0.00001)), u"0.00001");
  EXPECT_EQ(Format(Dt(1999, 12, 31)), u"1999/12/31");
  EXPECT_EQ(Format(Variant(true)), u"True");
  EXPECT_EQ(Format(Variant(u"abc")), u"abc");
  EXPECT_EQ(Format(Variant::null()), u"");
  // Empty counts as zero in arithmetic but not here: it gives no text at all, where a zero would
  // give "0000".
  EXPECT_EQ(Format(Variant(), u"0000"), u"");
}

}  // namespace
}  // namespace qx::basic
