/*
 * Holds numbers as a sign, a digit string and a power of ten, and converts them from and to
 * integers, Currency, Double and text. The from_ functions and parse_number build a Decimal,
 * round_to cuts it to a number of places, and to_currency, to_double, plain_text and split_digits
 * turn it into what callers need. Built and rounded values pass through normalize, so zero is the
 * empty digit string, which the later steps test for.
 */
#include "platform/basic/decimal.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace qx::basic::detail {

namespace {

// Trailing zeros move into exp: "1200" with exp 0 becomes "12" with exp 2. All zeros reset the
// whole value, sign included, so no negative zero remains.
void normalize(Decimal& d) {
  size_t lead = d.digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    d = Decimal{};
    return;
  }
  d.digits.erase(0, lead);
  size_t last = d.digits.find_last_not_of('0');
  d.exp += static_cast<int>(d.digits.size() - last - 1);
  d.digits.resize(last + 1);
}

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }
bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_yen(char16_t c) { return c == u'\\' || c == u'\u00A5' || c == u'\uFFE5'; }

// "&H1F", "&O17": read as the Basic language does, as an Integer for up to 4 hex (6 octal)
// digits and as a Long for up to 8 hex (11 octal) digits, so "&HFFFF" is -1.
std::optional<Decimal> parse_radix(std::u16string_view s) {
  if (s.size() < 3) return std::nullopt;
  int base = (s[1] == u'H' || s[1] == u'h') ? 16 : (s[1] == u'O' || s[1] == u'o') ? 8 : 0;
  if (base == 0) return std::nullopt;
  std::uint64_t v = 0;
  size_t n = 0;
  for (char16_t c : s.substr(2)) {
    int digit = is_digit(c)                              ? c - u'0'
                : (base == 16 && c >= u'A' && c <= u'F') ? c - u'A' + 10
                : (base == 16 && c >= u'a' && c <= u'f') ? c - u'a' + 10
                                                         : -1;
    if (digit < 0 || digit >= base) return std::nullopt;
    v = v * base + digit;
    // Eleven hex digits fill 44 bits, so v cannot overflow before the 32-bit test below.
    if (++n > 11) return std::nullopt;
  }
  if (v > 0xFFFFFFFFu) return std::nullopt;
  // The width follows the value: &H8000 gives -32768, &H10000 gives 65536, &HFFFFFFFF gives -1.
  long long value = (v <= 0xFFFF) ? static_cast<std::int16_t>(v) : static_cast<std::int32_t>(v);
  return from_long(value);
}

}  // namespace

Decimal from_long(long long v) {
  Decimal d;
  d.neg = v < 0;
  // Negating as unsigned also works for the smallest long long, whose magnitude does not fit the
  // signed type.
  std::uint64_t a = d.neg ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  d.digits = std::to_string(a);
  normalize(d);
  return d;
}

Decimal from_currency(Currency c) {
  Decimal d = from_long(c.scaled);
  if (!d.is_zero()) d.exp -= 4;
  normalize(d);
  return d;
}

Decimal from_double(double v) {
  if (!std::isfinite(v) || v == 0) return Decimal{};
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));  // d.dddddddddddddde+XX
  Decimal d;
  d.neg = v < 0;
  d.digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
  // The 15 digits are taken as one whole number, hence the 14: 1.5 becomes 150000000000000 with
  // exp -14, which normalize turns into 15 with exp -1.
  d.exp = std::atoi(buf + 17) - 14;
  normalize(d);
  return d;
}

std::optional<Decimal> parse_number(std::u16string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  if (!s.empty() && s[0] == u'&') return parse_radix(s);
  size_t i = 0, n = s.size();
  bool neg = false, sign = false;
  // Tried at three places, but the flag lets one succeed: "-\5", "\-5" and "5-" all give -5, while
  // "-5-" keeps an unread sign and is refused at the end.
  auto take_sign = [&] {
    if (!sign && i < n && (s[i] == u'+' || s[i] == u'-')) {
      sign = true;
      neg = s[i++] == u'-';
      while (i < n && is_blank(s[i])) ++i;
    }
  };
  take_sign();
  if (i < n && is_yen(s[i])) ++i;
  take_sign();
  Decimal d;
  int frac = 0;
  bool any = false, point = false;
  for (; i < n; ++i) {
    char16_t c = s[i];
    if (is_digit(c)) {
      d.digits += static_cast<char>(c);
      any = true;
      if (point) ++frac;
    } else if (c == u',' && any && !point) {
      continue;
    } else if (c == u'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return std::nullopt;
  long exponent = 0;
  if (i < n && (s[i] == u'E' || s[i] == u'e' || s[i] == u'D' || s[i] == u'd')) {
    size_t j = i + 1;
    bool eneg = false;
    if (j < n && (s[j] == u'+' || s[j] == u'-')) eneg = s[j++] == u'-';
    if (j >= n || !is_digit(s[j])) return std::nullopt;
    // The cap keeps a long run of exponent digits from overflowing.
    for (; j < n && is_digit(s[j]); ++j)
      exponent = std::min(exponent * 10 + (s[j] - u'0'), 100000L);
    if (eneg) exponent = -exponent;
    i = j;
  }
  take_sign();
  while (i < n && is_blank(s[i])) ++i;
  if (i != n) return std::nullopt;
  d.neg = neg;
  // "1,234.5e2" has digits 12345, frac 1 and exponent 2, so exp is 1 and the value 123450.
  d.exp = static_cast<int>(exponent) - frac;
  normalize(d);
  // Zero leaves before the range test, so "0e999" is read as 0.
  if (d.is_zero()) return d;
  // Counts the digits before the point: 1e308 has 309 and passes, 1e309 has 310.
  long magnitude = static_cast<long>(d.digits.size()) + d.exp;
  if (magnitude > 309) return std::nullopt;  // beyond a Double: not a number the platform reads
  if (magnitude < -400) return Decimal{};
  return d;
}

Decimal round_to(Decimal d, int places, Rounding mode) {
  if (d.is_zero() || d.exp >= -places) return d;
  size_t cut = static_cast<size_t>(-places - d.exp);
  // Leading zeros make sure one digit is kept: 0.004 to 2 places becomes "04", keeps "0" and ends
  // as zero.
  if (d.digits.size() < cut + 1) d.digits.insert(0, cut + 1 - d.digits.size(), '0');
  std::string kept = d.digits.substr(0, d.digits.size() - cut);
  std::string dropped = d.digits.substr(d.digits.size() - cut);
  // An exact half grows under HalfAway or when the last kept digit is odd: 2.345 to 2 places gives
  // 2.35 by HalfAway and 2.34 by HalfEven.
  bool up = dropped[0] > '5' ||
            (dropped[0] == '5' && (dropped.find_first_not_of('0', 1) != std::string::npos ||
                                   mode == Rounding::HalfAway || (kept.back() - '0') % 2 == 1));
  if (up) {
    size_t k = kept.size();
    while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
    // Each kept digit was a 9: 9.996 to 2 places turns 999 into 000, and the added 1 makes 1000,
    // which is 10.
    if (k == 0)
      kept.insert(0, 1, '1');
    else
      ++kept[k - 1];
  }
  d.digits = kept;
  d.exp = -places;
  normalize(d);
  return d;
}

std::optional<Currency> to_currency(const Decimal& in) {
  Decimal d = round_to(in, 4, Rounding::HalfEven);
  if (d.is_zero()) return Currency{};
  // Rounding left exp at -4 or more, so shift is not negative: 1.5 has exp -1, shift 3 and a
  // scaled value of 15000.
  int shift = d.exp + 4;
  // The largest 64-bit value has 19 digits; longer ones stop here, before the loops could overflow
  // 128 bits.
  if (d.digits.size() + shift > 19) return std::nullopt;
  unsigned __int128 v = 0;
  for (char c : d.digits) v = v * 10 + (c - '0');
  for (int k = 0; k < shift; ++k) v *= 10;
  unsigned __int128 limit =
      static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + (d.neg ? 1 : 0);
  if (v > limit) return std::nullopt;
  std::int64_t scaled = d.neg ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v))
                              : static_cast<std::int64_t>(v);
  return Currency::from_scaled(scaled);
}

double to_double(const Decimal& d) {
  if (d.is_zero()) return 0;
  // Whole digits with an exponent need no decimal point, so the locale's separator plays no part.
  std::string text = (d.neg ? "-" : "") + d.digits + "e" + std::to_string(d.exp);
  return std::strtod(text.c_str(), nullptr);
}

std::u16string plain_text(const Decimal& d) {
  if (d.is_zero()) return u"0";
  std::string s;
  long n = static_cast<long>(d.digits.size());
  if (d.exp >= 0) {
    s = d.digits + std::string(d.exp, '0');
  } else {
    // p is the number of digits before the point: 12345 with exp -2 gives p 3 and 123.45; with exp
    // -7, p is -2 and the text 0.0012345.
    long p = n + d.exp;
    s = p > 0 ? d.digits.substr(0, p) + "." + d.digits.substr(p)
              : "0." + std::string(-p, '0') + d.digits;
  }
  if (d.neg) s.insert(0, 1, '-');
  return std::u16string(s.begin(), s.end());
}

void split_digits(const Decimal& d, int places, std::string& int_digits, std::string& frac_digits) {
  std::string all = d.digits;
  // A negative count here would be an error, which is why d must be rounded first. With 2 places
  // 1.5 becomes "150" and splits into "1" and "50"; 0.05 becomes "5", padded to "05".
  if (!d.is_zero()) all += std::string(d.exp + places, '0');
  if (all.size() <= static_cast<size_t>(places)) {
    int_digits.clear();
    frac_digits = std::string(places - all.size(), '0') + all;
  } else {
    int_digits = all.substr(0, all.size() - places);
    frac_digits = all.substr(all.size() - places);
  }
}

}  // namespace qx::basic::detail
