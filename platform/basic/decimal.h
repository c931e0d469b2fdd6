// Decimal numbers as digit strings: the common ground of CStr, CCur of a text and Format$, so that
// currency amounts are never rounded through binary fractions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/variant.h"

namespace qx::basic::detail {

// value = (neg ? -1 : 1) * digits * 10^exp; digits has no leading zeros ("" is zero).
struct Decimal {
  bool neg = false;
  std::string digits;
  int exp = 0;
  bool is_zero() const { return digits.empty(); }
};

Decimal from_currency(Currency c);
// A Double at the 15 significant digits the Basic language keeps.
Decimal from_double(double d);
Decimal from_long(long long v);
// Reads a number text: blanks around, a sign before or after ("-" may be followed by blanks),
// a leading "\" or yen sign, thousands separators after the first digit, a point, an exponent
// (E or D), or "&H" / "&O" with hex / octal digits.
std::optional<Decimal> parse_number(std::u16string_view text);

// The exact decimal of any value but Null (raises 94); a text that is no number raises 13.
Decimal decimal_of(const Variant& v);

enum class Rounding { HalfEven, HalfAway };
Decimal round_to(Decimal d, int places, Rounding mode);
// Rounded half to even to four places; nullopt when it does not fit.
std::optional<Currency> to_currency(const Decimal& d);
double to_double(const Decimal& d);
// Plain text, no exponent, no trailing zeros after the point.
std::u16string plain_text(const Decimal& d);
// Digits before the point ("" for none) and exactly `places` digits after it; d must already be
// rounded to `places`.
void split_digits(const Decimal& d, int places, std::string& int_digits, std::string& frac_digits);

}  // namespace qx::basic::detail
