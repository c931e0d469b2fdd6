/*
 * Implements the conversions, arithmetic and comparison of Basic values. Conversions of most kinds
 * pass through an exact decimal form made by decimal_of, which also raises the errors for Null and
 * for texts that are no number. Add, Sub and Mul meet in arith, which picks whole, Currency,
 * Double or date arithmetic from the higher rank of the two operands. Conversions raise an error
 * on Null, while the arithmetic operators hand it on as their result. Errors leave through fail as
 * a BasicError.
 */
#include "platform/basic/variant.h"

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/basic/decimal.h"
#include "platform/text/text.h"

namespace qx::basic {

using detail::Decimal;
using detail::decimal_of;
using K = Variant::Kind;

namespace {

// A number without a case of its own is raised as a type mismatch, so a new error needs a case
// here. As fail never returns, callers may use an optional right after checking it, and a case
// that ends in fail does not run into the next one.
[[noreturn]] void fail(int number) {
  switch (number) {
    case kErrOverflow: throw BasicError(number, "オーバーフローしました。");
    case kErrDivByZero: throw BasicError(number, "0 で除算しました。");
    case kErrInvalidNull: throw BasicError(number, "Null の使い方が不正です。");
    default: throw BasicError(kErrTypeMismatch, "型が一致しません。");
  }
}

void no_null(const Variant& v) {
  if (v.is_null()) fail(kErrInvalidNull);
}

// Rounded half to even to a whole number (the Basic rule for CLng, CInt and "\").
long long round_even(const Variant& v) {
  if (v.kind() == K::Double || v.kind() == K::Date) {
    // Rounds by the current floating-point mode, which is half to even unless the program changes
    // it.
    double r = std::nearbyint(CDbl(v));
    // Written as a negated "less than" so that NaN fails too. The bound lies just under the
    // largest long long, about 9.22e18, which keeps the cast below defined.
    if (!(std::fabs(r) < 9.2e18)) fail(kErrOverflow);
    return static_cast<long long>(r);
  }
  Decimal d = detail::round_to(decimal_of(v), 0, detail::Rounding::HalfEven);
  // The value is its digits followed by exp zeros, so this sum is its length. Eighteen digits fit
  // a long long; a longer text could make stoll throw an exception that is no BasicError.
  if (d.digits.size() + d.exp > 18) fail(kErrOverflow);
  long long r = d.is_zero() ? 0 : std::stoll(d.digits + std::string(d.exp, '0'));
  return d.neg ? -r : r;
}

// Promotion rank of an operand: 1 Integer, 2 Long, 3 Currency, 4 Double.
int rank(const Variant& v) {
  switch (v.kind()) {
    case K::Long: return 2;
    case K::Currency: return 3;
    case K::Double:
    case K::Date:
    case K::String: return 4;
    default: return 1;
  }
}

// Meant for operands of rank 1 or 2. A Currency, Double or text would come out as 0 without an
// error, so callers check the rank first.
long long whole(const Variant& v) {
  switch (v.kind()) {
    case K::Boolean: return v.as_bool() ? -1 : 0;
    case K::Integer: return v.as_integer();
    case K::Long: return v.as_long();
    default: return 0;  // Empty
  }
}

// For operands up to rank 3: whole numbers are scaled up so that both sides count ten-thousandths.
Currency currency_of(const Variant& v) {
  return v.kind() == K::Currency ? v.as_currency() : Currency::from_units(whole(v));
}

// Gives the narrowest kind that holds r, but Integer only when the flag says both operands ranked
// as Integer. Long 5 minus Long 3 therefore stays a Long, and a result past the Long range becomes
// a Double instead of an error.
Variant whole_result(long long r, bool integer) {
  if (integer && r >= std::numeric_limits<std::int16_t>::min() &&
      r <= std::numeric_limits<std::int16_t>::max())
    return Variant(static_cast<std::int16_t>(r));
  if (r >= std::numeric_limits<std::int32_t>::min() &&
      r <= std::numeric_limits<std::int32_t>::max())
    return Variant(static_cast<std::int32_t>(r));
  return Variant(static_cast<double>(r));
}

Variant double_result(double r) {
  if (!std::isfinite(r)) fail(kErrOverflow);
  return Variant(r);
}

Variant date_result(double serial) {
  auto d = from_serial(serial);
  if (!d) fail(kErrOverflow);
  return Variant(*d);
}

enum class Op { Add, Sub, Mul };

// Null is settled first because CDbl would raise an error on it. Dates come next, as their rank
// alone would make the result a plain Double.
Variant arith(Op op, const Variant& a, const Variant& b) {
  if (a.is_null() || b.is_null()) return Variant::null();
  if (op != Op::Mul && (a.is_date() || b.is_date())) {
    double x = CDbl(a), y = CDbl(b);
    // The distance between two dates is a number of days; with one date and a number the result is
    // a date again. Mul skips this branch and multiplies serials as Doubles.
    if (op == Op::Sub && a.is_date() && b.is_date()) return double_result(x - y);
    return date_result(op == Op::Add ? x + y : x - y);
  }
  int r = std::max(rank(a), rank(b));
  if (r <= 2) {
    // Two Longs multiply to at most 2 to the 62nd, so none of the three operations overflows a
    // long long.
    long long x = whole(a), y = whole(b);
    return whole_result(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y, r == 1);
  }
  if (r == 3) {
    std::int64_t x = currency_of(a).scaled, y = currency_of(b).scaled, s;
    if (op == Op::Mul) {
      // Both factors carry the scale, so the product carries it twice and is divided by it once:
      // 1.5 * 1.5 is 15000 * 15000 = 225000000, then 22500. The product can need more than 64 bits
      // before that division.
      __int128 p = static_cast<__int128>(x) * y;
      __int128 q = p / Currency::kScale, rem = p % Currency::kScale;
      // Doubling the remainder finds the half without fractions. For 3 * 5000 the quotient is 1
      // and the remainder 5000; doubled it equals the scale, and as 1 is odd the result becomes 2.
      // For 1 * 5000 the quotient is 0, which is even and stays.
      __int128 twice = (rem < 0 ? -rem : rem) * 2;
      if (twice > Currency::kScale || (twice == Currency::kScale && q % 2 != 0))
        q += p < 0 ? -1 : 1;
      if (q > std::numeric_limits<std::int64_t>::max() ||
          q < std::numeric_limits<std::int64_t>::min())
        fail(kErrOverflow);
      s = static_cast<std::int64_t>(q);
    } else if (op == Op::Add ? __builtin_add_overflow(x, y, &s)
                             : __builtin_sub_overflow(x, y, &s)) {
      fail(kErrOverflow);
    }
    return Variant(Currency::from_scaled(s));
  }
  // A text operand is read here, so one that is no number raises a type mismatch.
  double x = CDbl(a), y = CDbl(b);
  return double_result(op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y);
}

int sign_of(auto x, auto y) { return x < y ? -1 : x > y ? 1 : 0; }

}  // namespace

namespace detail {

// The common way in for conversions: Empty is zero, True is -1, and a Date is its serial number.
// Null and unreadable texts end here with their own errors, which is why most callers do not test
// for them.
Decimal decimal_of(const Variant& v) {
  switch (v.kind()) {
    case K::Null: fail(kErrInvalidNull);
    case K::Empty: return Decimal{};
    case K::Boolean: return detail::from_long(v.as_bool() ? -1 : 0);
    case K::Integer: return detail::from_long(v.as_integer());
    case K::Long: return detail::from_long(v.as_long());
    case K::Currency: return detail::from_currency(v.as_currency());
    case K::Double: return detail::from_double(v.as_double());
    case K::Date: return detail::from_double(to_serial(v.as_date()));
    case K::String: break;
  }
  auto d = detail::parse_number(v.as_string());
  if (!d) fail(kErrTypeMismatch);
  return *d;
}

}  // namespace detail

bool Variant::is_number() const {
  K k = kind();
  return k == K::Boolean || k == K::Integer || k == K::Long || k == K::Currency || k == K::Double;
}

std::ostream& operator<<(std::ostream& os, const Variant& v) {
  // Indexed by the value of the kind, so the order must follow the Kind enumeration.
  static const char* const kNames[] = {"Empty",    "Null",   "Boolean", "Integer", "Long",
                                       "Currency", "Double", "Date",    "String"};
  os << kNames[static_cast<int>(v.kind())];
  // CStr raises an error on Null, so that kind is printed by name alone.
  if (!v.is_empty() && !v.is_null()) os << "(" << qx::text::to_utf8(CStr(v)) << ")";
  return os;
}

// ---- conversions --------------------------------------------------------------------------

ustring CStr(const Variant& v) {
  switch (v.kind()) {
    case K::Empty: return u"";
    case K::Null: fail(kErrInvalidNull);
    case K::Boolean: return v.as_bool() ? u"True" : u"False";
    case K::Date: return date_text(v.as_date());
    case K::String: return v.as_string();
    default: return detail::plain_text(decimal_of(v));
  }
}

Currency CCur(const Variant& v) {
  auto c = detail::to_currency(decimal_of(v));
  if (!c) fail(kErrOverflow);
  return *c;
}

std::int32_t CLng(const Variant& v) {
  // The range test works on the rounded value: -2147483648.5 rounds back into range and passes,
  // while 2147483647.5 rounds out of it and fails.
  long long r = round_even(v);
  if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
    fail(kErrOverflow);
  return static_cast<std::int32_t>(r);
}

std::int16_t CInt(const Variant& v) {
  long long r = round_even(v);
  if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max())
    fail(kErrOverflow);
  return static_cast<std::int16_t>(r);
}

// Doubles and Dates are returned directly and keep their full precision, without a pass through
// the decimal form.
double CDbl(const Variant& v) {
  switch (v.kind()) {
    case K::Double: return v.as_double();
    case K::Date: return to_serial(v.as_date());
    case K::String: {
      double d = detail::to_double(decimal_of(v));
      // A text may hold a number that parses but lies beyond a Double.
      if (!std::isfinite(d)) fail(kErrOverflow);
      return d;
    }
    default: return detail::to_double(decimal_of(v));
  }
}

bool CBool(const Variant& v) {
  if (v.is_string()) {
    // The words are matched without regard to case or outer blanks. Other texts must be numbers,
    // or decimal_of raises a type mismatch.
    ustring t = qx::text::UCase(qx::text::Trim(v.as_string()));
    if (t == u"TRUE") return true;
    if (t == u"FALSE") return false;
  }
  return !decimal_of(v).is_zero();
}

Date CDate(const Variant& v) {
  no_null(v);
  if (v.is_date()) return v.as_date();
  if (v.is_string()) {
    auto d = parse_date(v.as_string());
    if (!d) fail(kErrTypeMismatch);
    return *d;
  }
  // A number is taken as a serial, and one outside the calendar overflows.
  return date_result(CDbl(v)).as_date();
}

Variant CVDate(const Variant& v) { return v.is_null() ? Variant::null() : Variant(CDate(v)); }

// Scans for the longest leading number, then hands just that piece to parse_number. The index i
// marks its end and read counts its digits, so a sign, point or prefix without digits can be told
// from a number.
double Val(ustring_view s) {
  std::u16string t;  // the text without the blanks the Basic Val skips
  for (char16_t c : s)
    if (c != u' ' && c != u'\t' && c != u'\n') t += c;
  size_t i = 0, n = t.size(), read = 0;
  auto digits = [&](auto ok) {
    for (; i < n && ok(t[i]); ++i) ++read;
  };
  auto dec = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  if (n >= 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h' || t[1] == u'O' || t[1] == u'o')) {
    bool hex = t[1] == u'H' || t[1] == u'h';
    i = 2;
    digits([&](char16_t c) {
      return hex ? dec(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f')
                 : c >= u'0' && c <= u'7';
    });
  } else {
    if (i < n && (t[i] == u'+' || t[i] == u'-')) ++i;
    digits(dec);
    if (i < n && t[i] == u'.') ++i, digits(dec);
    // The exponent joins the number only when a digit follows it. Until then j looks ahead and i
    // stays put, so "1e+" ends after the 1 and still gives 1.
    if (read > 0 && i < n && (t[i] == u'E' || t[i] == u'e' || t[i] == u'D' || t[i] == u'd')) {
      size_t j = i + 1;
      if (j < n && (t[j] == u'+' || t[j] == u'-')) ++j;
      if (j < n && dec(t[j])) i = j, digits(dec);
    }
  }
  // Without this return, "-", "&H" or "abc" would reach parse_number as no number and be reported
  // as an overflow.
  if (read == 0) return 0;
  // What is left unread can only fail by its size.
  auto d = detail::parse_number(ustring_view(t).substr(0, i));
  // parse_number lets through up to 309 digits, and the top of those lies beyond a Double.
  const double r = d ? detail::to_double(*d) : 0;
  if (!d || !std::isfinite(r)) fail(kErrOverflow);
  return r;
}

bool IsNumeric(const Variant& v) {
  // Null must be turned away here; Empty and Boolean fall through to true.
  if (v.is_null() || v.is_date()) return false;
  return !v.is_string() || detail::parse_number(v.as_string()).has_value();
}

bool IsDate(const Variant& v) {
  return v.is_date() || (v.is_string() && parse_date(v.as_string()).has_value());
}

// Turns failed conversions into false, so a caller gets an answer for each kind of value and no
// BasicError.
bool is_true(const Variant& v) {
  if (v.is_empty() || v.is_null()) return false;
  try {
    return CBool(v);
  } catch (const BasicError&) {
    return false;
  }
}

// ---- arithmetic ---------------------------------------------------------------------------

Variant Add(const Variant& a, const Variant& b) {
  if (a.is_null() || b.is_null()) return Variant::null();
  // Joins when at least one side is a text and the other is a text or Empty: "1" and "2" give
  // "12". Two Empties go on to arith and give the Integer 0.
  if ((a.is_string() || a.is_empty()) && (b.is_string() || b.is_empty()) &&
      (a.is_string() || b.is_string()))
    return Variant(CStr(a) + CStr(b));
  return arith(Op::Add, a, b);
}

Variant Sub(const Variant& a, const Variant& b) { return arith(Op::Sub, a, b); }
Variant Mul(const Variant& a, const Variant& b) { return arith(Op::Mul, a, b); }

Variant Div(const Variant& a, const Variant& b) {
  if (a.is_null() || b.is_null()) return Variant::null();
  double y = CDbl(b);
  // Tested before dividing, so 0 / 0 also reports a division by zero and not an overflow.
  if (y == 0) fail(kErrDivByZero);
  return double_result(CDbl(a) / y);
}

Variant IntDiv(const Variant& a, const Variant& b) {
  if (a.is_null() || b.is_null()) return Variant::null();
  // Both sides are rounded first, so 7.5 by 2 is 8 by 2, which is 4. The zero test has to come
  // after this, as 0.4 turns into 0 only here. With long long, the lowest Long divided by -1 gives
  // 2147483648, which whole_result returns as a Double.
  long long x = CLng(a), y = CLng(b);
  if (y == 0) fail(kErrDivByZero);
  return whole_result(x / y, rank(a) == 1 && rank(b) == 1);
}

Variant Neg(const Variant& a) {
  switch (a.kind()) {
    case K::Null: return a;
    case K::Currency:
      // The lowest scaled value has no positive counterpart in 64 bits, so negating it would
      // overflow.
      if (a.as_currency().scaled == std::numeric_limits<std::int64_t>::min()) fail(kErrOverflow);
      return Variant(Currency::from_scaled(-a.as_currency().scaled));
    case K::Double:
    case K::String: return Variant(-CDbl(a));
    case K::Date: return date_result(-CDbl(a));
    default: return whole_result(-whole(a), rank(a) == 1);
  }
}

std::optional<int> Compare(const Variant& a, const Variant& b) {
  if (a.is_null() || b.is_null()) return std::nullopt;
  if (a.is_string() || b.is_string()) {
    if (a.is_string() && b.is_string()) return sign_of(a.as_string(), b.as_string());
    if (a.is_empty()) return sign_of(ustring(), b.as_string());
    if (b.is_empty()) return sign_of(a.as_string(), ustring());
    // One side is a text and the other a number, Boolean or Date: the text is the greater, and its
    // content is not read.
    return a.is_string() ? 1 : -1;
  }
  if (rank(a) == 4 || rank(b) == 4) return sign_of(CDbl(a), CDbl(b));
  // Whole numbers and Currency are compared as scaled integers, so 1.0001 differs from 1 without
  // rounding.
  return sign_of(currency_of(a).scaled, currency_of(b).scaled);
}

bool same_value(const Variant& a, const Variant& b) {
  // Compare has no answer for Null, and an empty optional never equals 0, so two Nulls would
  // otherwise count as different.
  if (a.is_null() || b.is_null()) return a.is_null() && b.is_null();
  return Compare(a, b) == 0;
}

}  // namespace qx::basic
