/*
 * Checks the Variant type and the functions on it: kinds, conversions, numeric texts, arithmetic
 * and comparison. Most tests loop over a table of inputs and results, and errors are checked by
 * the number of the BasicError that error_of catches. Short helpers build operands of one exact
 * kind, since the kind decides which rule of promotion or comparison applies. Many rows sit on a
 * limit or on an exact half, where a change in rounding or in range checks shows first.
 */
#include "platform/basic/variant.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "platform/text/text.h"

namespace qx::basic {
namespace {

using qx::text::from_utf8;
using qx::text::to_utf8;

Variant Cur(std::int64_t scaled) { return Variant(Currency::from_scaled(scaled)); }
// A plain literal such as Variant(1) makes a Long; the 16-bit parameter is what gives an Integer.
Variant Int(std::int16_t i) { return Variant(i); }
Variant Dt(int y, int m, int d) { return Variant(make_date(y, m, d).value()); }
Variant S(const char* utf8) { return Variant(from_utf8(utf8)); }

// Gives the number of the BasicError that f raises, or 0 when it raises none, so an expected error
// that does not come fails the comparison. An exception of another type passes through and fails
// the test by itself.
int error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const BasicError& e) {
    return e.number();
  }
  return 0;
}

TEST(VariantTest, KindsAndEmptyDiffersFromNull) {
  EXPECT_EQ(Variant().kind(), Variant::Kind::Empty);
  EXPECT_EQ(Variant::null().kind(), Variant::Kind::Null);
  // Both hold no value, yet they must stay apart: Empty acts as 0 or "" in expressions, while Null
  // carries through them.
  EXPECT_NE(Variant(), Variant::null());
  EXPECT_EQ(Variant(true).kind(), Variant::Kind::Boolean);
  EXPECT_EQ(Int(1).kind(), Variant::Kind::Integer);
  EXPECT_EQ(Variant(1).kind(), Variant::Kind::Long);
  EXPECT_EQ(Cur(1).kind(), Variant::Kind::Currency);
  EXPECT_EQ(Variant(1.0).kind(), Variant::Kind::Double);
  EXPECT_EQ(Dt(2000, 1, 1).kind(), Variant::Kind::Date);
  EXPECT_EQ(Variant(u"a").kind(), Variant::Kind::String);
  EXPECT_EQ(CInt(Variant(true)), -1);
}

TEST(VariantTest, CStrNeverUsesExponentsAndKeepsOnlyTheDigitsThereAre) {
  // A Double is written with 15 significant digits. The sum 0.1 + 0.2 is slightly above 0.3 in
  // binary and still prints as 0.3, and 123456789012345678 is rounded to 123456789012346000.
  // Currency drops trailing zeros: 1000000 ten-thousandths print as 100.
  struct Case {
    Variant v;
    const char* text;
  } cases[] = {
      {Variant(0.00001), "0.00001"},
      {Variant(1e20), "100000000000000000000"},
      {Variant(0.1 + 0.2), "0.3"},
      {Variant(123456789012345678.0), "123456789012346000"},
      {Variant(-1.5), "-1.5"},
      {Variant(0.0), "0"},
      {Cur(15000), "1.5"},
      {Cur(1000000), "100"},
      {Cur(1), "0.0001"},
      {Cur(-12345), "-1.2345"},
      {Cur(std::numeric_limits<std::int64_t>::min()), "-922337203685477.5808"},
      {Int(-5), "-5"},
      {Variant(2147483647), "2147483647"},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Dt(1999, 12, 31), "1999/12/31"},
      {Variant(), ""},
      {S("abc"), "abc"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_utf8(CStr(c.v)), c.text) << c.text;
  EXPECT_EQ(error_of([] { CStr(Variant::null()); }), kErrInvalidNull);
}

TEST(VariantTest, WholeNumbersRoundHalfToEven) {
  // Only an exact half goes to the even neighbour: 284.5 gives 284 and 285.5 gives 286. 2.51 lies
  // past the half and gives 3, and so does -2.5001, held as -25001, which gives -3.
  struct Case {
    Variant v;
    std::int32_t expected;
  } cases[] = {
      {Variant(284.5), 284}, {Variant(285.5), 286}, {Variant(2.5), 2},  {Variant(-2.5), -2},
      {Variant(1.5), 2},     {Variant(-0.5), 0},    {Variant(2.51), 3}, {Cur(25000), 2},
      {Cur(35000), 4},       {Cur(-25001), -3},     {S("284.5"), 284},  {S(" 285.5 "), 286},
      {Variant(true), -1},   {Variant(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CLng(c.v), c.expected) << c.v;
  // The range is checked after rounding: 32766.5 goes down to the even 32766 and fits, while
  // 32767.5 goes up to 32768 and does not.
  EXPECT_EQ(CInt(Variant(32766.5)), 32766);
  EXPECT_EQ(error_of([] { CInt(Variant(32767.5)); }), kErrOverflow);
  EXPECT_EQ(error_of([] { CLng(Variant(2147483647.5)); }), kErrOverflow);
  EXPECT_EQ(error_of([] { CLng(S("abc")); }), kErrTypeMismatch);
  EXPECT_EQ(error_of([] { CLng(Variant::null()); }), kErrInvalidNull);
}

// The Long range's own ends convert, in every form a value comes in; one past either end, or a
// half that rounds past it, overflows.
TEST(VariantTest, CLngTakesTheLongRangeToItsEndsAndNotOnePast) {
  // The lowest Long is written as -2147483647 - 1 because 2147483648 does not fit an int, so
  // negating that literal would give a wider type. The halves fit only when the even neighbour
  // lies inside: -2147483648.5 rounds back to -2147483648.
  const Variant ends[] = {Variant(2147483647),    Variant(-2147483647 - 1), Variant(2147483647.0),
                          Variant(-2147483648.0), Variant(2147483646.5),    Variant(-2147483648.5),
                          S("2147483647"),        S("-2147483648"),         S(" -2147483648.5 "),
                          Cur(21474836470000),    Cur(-21474836480000),     Cur(-21474836485000)};
  // Matched to the entries of ends by position, so the two arrays must change together.
  const std::int32_t values[] = {2147483647,      -2147483647 - 1, 2147483647,
                                 -2147483647 - 1, 2147483646,      -2147483647 - 1,
                                 2147483647,      -2147483647 - 1, -2147483647 - 1,
                                 2147483647,      -2147483647 - 1, -2147483647 - 1};
  for (size_t i = 0; i < std::size(ends); ++i) EXPECT_EQ(CLng(ends[i]), values[i]) << ends[i];
  // 2147483647.5 has an odd whole part, so it rounds up to 2147483648 and out of range, whether it
  // comes as a Double, a text or a Currency.
  const Variant past[] = {Variant(2147483648.0),  Variant(-2147483649.0), Variant(2147483647.5),
                          Variant(-2147483649.5), S("2147483648"),        S("-2147483649"),
                          S("2147483647.5"),      Cur(21474836480000),    Cur(-21474836490000),
                          Cur(21474836475000)};
  for (const Variant& v : past) EXPECT_EQ(error_of([&] { CLng(v); }), kErrOverflow) << v;
}

TEST(VariantTest, CCurReadsTextsExactly) {
  // Halves of a ten-thousandth go to even: 0.00005 gives 0, while 0.00015 and 0.00025 both give 2.
  // The sign may stand before or after the number. &HFFFF is read as a signed 16-bit value, -1,
  // hence -10000 after scaling.
  struct Case {
    const char* text;
    std::int64_t scaled;
  } cases[] = {
      {"123.4567", 1234567}, {"1,234", 12340000},
      {"\\1,234", 12340000}, {" -5 ", -50000},
      {"5-", -50000},        {"- 5", -50000},
      {"+.5", 5000},         {"0.00005", 0},
      {"0.00015", 2},        {"0.00025", 2},
      {"1e3", 10000000},     {"1.5D1", 150000},
      {"&HFFFF", -10000},    {"922337203685477.5807", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(CCur(S(c.text)).scaled, c.scaled) << c.text;
  // 0.1 has no exact binary form, yet the result is exactly 1000 ten-thousandths.
  EXPECT_EQ(CCur(Variant(0.1)).scaled, 1000);
  EXPECT_EQ(CCur(Variant(true)).scaled, -10000);
  // One ten-thousandth above the largest Currency of the table.
  EXPECT_EQ(error_of([] { CCur(S("922337203685477.5808")); }), kErrOverflow);
  // Unlike Val, CCur wants the whole text to be a number: the empty text and "5e" raise a type
  // mismatch instead of giving 0 or 5.
  for (const char* bad : {"abc", "", "1,2.3.4", ",5", "1 2", "--5", "5e"})
    EXPECT_EQ(error_of([&] { CCur(S(bad)); }), kErrTypeMismatch) << bad;
}

TEST(VariantTest, NumericTexts) {
  // Empty counts as numeric and a Date does not, although both convert with CDbl. "1e999" has the
  // form of a number but is too large to count as one.
  struct Case {
    Variant v;
    bool numeric;
  } cases[] = {
      {S("12"), true},    {S(" -1,234.5 "), true}, {S("\\100"), true},
      {S("1e5"), true},   {S("&H1F"), true},       {S("12a"), false},
      {S(""), false},     {S("."), false},         {S("1e999"), false},
      {S("True"), false}, {Variant(), true},       {Variant::null(), false},
      {Cur(1), true},     {Variant(true), true},   {Dt(2000, 1, 1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumeric(c.v), c.numeric) << c.v;
  EXPECT_TRUE(IsDate(S("H01/01/08")));
  EXPECT_TRUE(IsDate(Dt(2000, 1, 1)));
  // A number is not taken for a date even when CDate would accept it: 36525 is the serial of
  // 1999-12-31.
  EXPECT_FALSE(IsDate(Variant(36525.0)));
  EXPECT_FALSE(IsDate(Variant::null()));
}

TEST(VariantTest, ValReadsTheLeadingNumber) {
  // Blanks are skipped even between digits, so "1 2 3" reads as 123. Reading stops at the first
  // character that cannot continue the number: the comma ends "1,234" at 1, and an exponent
  // without digits is left out, so "1e" is 1.
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"  12abc", 12}, {"1 2 3", 123}, {"-1.5e2x", -150}, {"&H1F", 31},   {"&HFFFF", -1},
      {"&O17", 15},    {"abc", 0},     {"", 0},           {"1.2.3", 1.2}, {"1e", 1},
      {"1,234", 1},    {"-", 0},       {".5", 0.5},       {"\t7\n", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(from_utf8(c.text)), c.value) << c.text;
  // Beyond a Double, below and above the largest exponent it has.
  for (const char* big : {"2e308", "1e999"})
    EXPECT_EQ(error_of([&] { Val(from_utf8(big)); }), kErrOverflow) << big;
}

TEST(VariantTest, HookAnswerIsTrueOnlyWhenItConvertsToTrue) {
  // Texts follow two paths: True and False in either case are read as words and the others as
  // numbers. "abc" is neither and counts as false instead of raising an error.
  struct Case {
    Variant v;
    bool truth;
  } cases[] = {
      {Variant(), false}, {Variant::null(), false}, {Variant(true), true}, {Variant(false), false},
      {Int(-1), true},    {Int(0), false},          {Variant(0.5), true},  {Cur(0), false},
      {S("True"), true},  {S("true"), true},        {S("False"), false},   {S("1"), true},
      {S("0"), false},    {S("abc"), false},        {S(""), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_true(c.v), c.truth) << c.v;
}

TEST(VariantTest, DatesConvert) {
  EXPECT_EQ(CDate(S("1999/12/31")), make_date(1999, 12, 31).value());
  // The fraction is the part of the day gone by: .5 is noon.
  EXPECT_EQ(CDate(Variant(36525.5)), make_date(1999, 12, 31, 12).value());
  EXPECT_EQ(CVDate(Variant::null()), Variant::null());
  EXPECT_EQ(CVDate(S("H01/01/08")), Dt(1989, 1, 8));
  // A text that is no date is a type mismatch, while a number outside the range of dates is an
  // overflow.
  EXPECT_EQ(error_of([] { CDate(S("1999/02/30")); }), kErrTypeMismatch);
  EXPECT_EQ(error_of([] { CDate(Variant(1e9)); }), kErrOverflow);
  EXPECT_EQ(error_of([] { CDate(Variant::null()); }), kErrInvalidNull);
  EXPECT_DOUBLE_EQ(CDbl(Dt(1999, 12, 31)), 36525);
}

TEST(VariantTest, ArithmeticPromotesAsBasicDoes) {
  using Fn = Variant (*)(const Variant&, const Variant&);
  // Whole results widen when they must: 32767 + 1 becomes a Long, and 2147483647 + 1 a Double.
  // Currency stays Currency beside whole numbers but gives way to a Double or a text. Two texts
  // are joined, while a text beside a number is added to it. Whole division drops the fraction
  // toward zero, so -7 by 2 gives -3.
  struct Case {
    Fn op;
    Variant a, b, result;
  } cases[] = {
      {Add, Cur(15000), Cur(25001), Cur(40001)},
      {Add, Int(32767), Int(1), Variant(32768)},
      {Add, Variant(2147483647), Int(1), Variant(2147483648.0)},
      {Add, Cur(10000), Int(2), Cur(30000)},
      {Add, Cur(10000), Variant(0.5), Variant(1.5)},
      {Add, Cur(10000), S("2"), Variant(3.0)},
      {Add, S("a"), S("b"), S("ab")},
      {Add, Variant(), S("x"), S("x")},
      {Add, Variant(), Variant(), Int(0)},
      {Add, Variant::null(), Cur(1), Variant::null()},
      {Add, Dt(1999, 12, 31), Int(1), Dt(2000, 1, 1)},
      {Sub, Dt(2000, 1, 1), Dt(1999, 12, 31), Variant(1.0)},
      {Sub, Dt(2000, 1, 1), Int(1), Dt(1999, 12, 31)},
      {Sub, Cur(10000), Cur(30000), Cur(-20000)},
      {Sub, Int(-32768), Int(1), Variant(-32769)},
      {Mul, Cur(15000), Cur(15000), Cur(22500)},  // 1.5 * 1.5
      {Mul, Cur(1), Cur(5000), Cur(0)},           // 0.00005 rounds to even
      {Mul, Cur(3), Cur(5000), Cur(2)},           // 0.00015 rounds to even
      {Mul, Cur(-3), Cur(5000), Cur(-2)},
      {Mul, Int(300), Int(300), Variant(90000)},
      {Mul, Variant::null(), Variant(), Variant::null()},
      {Div, Int(7), Int(2), Variant(3.5)},
      {Div, Cur(10000), Cur(40000), Variant(0.25)},
      {IntDiv, Variant(7.5), Int(2), Variant(4)},  // 7.5 rounds to 8
      {IntDiv, Int(7), Int(2), Int(3)},
      {IntDiv, Variant(-7), Variant(2), Variant(-3)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.op(c.a, c.b), c.result) << c.a << " " << c.b;
  // 32768 is one above the largest Integer, so the result is a Long.
  EXPECT_EQ(Neg(Int(-32768)), Variant(32768));
  EXPECT_EQ(Neg(Cur(5)), Cur(-5));
  EXPECT_EQ(error_of([] { Div(Int(1), Variant()); }), kErrDivByZero);
  EXPECT_EQ(error_of([] { IntDiv(Int(1), Variant(0.4)); }), kErrDivByZero);
  EXPECT_EQ(error_of([] { Add(Cur(std::numeric_limits<std::int64_t>::max()), Cur(1)); }),
            kErrOverflow);
  EXPECT_EQ(error_of([] { Add(Cur(1), S("abc")); }), kErrTypeMismatch);
  EXPECT_EQ(error_of([] { Add(Dt(9999, 12, 31), Int(1)); }), kErrOverflow);
}

TEST(VariantTest, ComparisonAndSameValue) {
  // A text sorts after a number whatever it says, so "0" is greater than 0.0001. Empty equals both
  // "" and 0, taking the type of the other side. A comparison with Null has no order at all.
  struct Case {
    Variant a, b;
    std::optional<int> order;
  } cases[] = {
      {Cur(10000), Variant(1), 0},
      {Cur(10001), Variant(1.0), 1},
      {Variant(0.5), Cur(5001), -1},
      {S("a"), S("b"), -1},
      {S("b"), S("a"), 1},
      {S("a"), S("a"), 0},
      {Variant(), S(""), 0},
      {Variant(), Int(0), 0},
      {Cur(1), S("0"), -1},
      {S("0"), Cur(1), 1},
      {Variant::null(), Cur(1), std::nullopt},
      {Dt(2000, 1, 1), Dt(1999, 12, 31), 1},
      {Variant(true), Int(-1), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Compare(c.a, c.b), c.order) << c.a << " " << c.b;
  // Here two Nulls are the same, where Compare would give no answer.
  EXPECT_TRUE(same_value(Variant::null(), Variant::null()));
  EXPECT_FALSE(same_value(Variant::null(), Variant()));
  EXPECT_TRUE(same_value(Cur(20000), Int(2)));
  // The text "2" is not read as a number for this test.
  EXPECT_FALSE(same_value(S("2"), Int(2)));
}

}  // namespace
}  // namespace qx::basic
