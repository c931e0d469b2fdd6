// The item value: a Variant like the Basic one, with the conversions and the arithmetic of the
// Basic language that the runtime and the hooks use.
//
// Failures raise BasicError with the Basic error number (6 overflow, 11 division by zero,
// 13 type mismatch, 94 invalid use of Null), as the Basic language raises its run-time errors.
#pragma once

#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "platform/basic/date.h"

namespace qx::basic {

using ustring = std::u16string;
using ustring_view = std::u16string_view;

// Fixed point with four decimals: `scaled` is the value times 10000.
struct Currency {
  static constexpr std::int64_t kScale = 10000;
  std::int64_t scaled = 0;

  static constexpr Currency from_scaled(std::int64_t s) { return Currency{s}; }
  static constexpr Currency from_units(std::int64_t units) { return Currency{units * kScale}; }
  double to_double() const { return static_cast<double>(scaled) / kScale; }
  friend auto operator<=>(const Currency&, const Currency&) = default;
};

class BasicError : public std::runtime_error {
 public:
  BasicError(int number, const std::string& what) : std::runtime_error(what), number_(number) {}
  int number() const { return number_; }

 private:
  int number_;
};
enum : int { kErrOverflow = 6, kErrDivByZero = 11, kErrTypeMismatch = 13, kErrInvalidNull = 94 };

class Variant {
 public:
  enum class Kind { Empty, Null, Boolean, Integer, Long, Currency, Double, Date, String };

  Variant() = default;  // Empty
  Variant(bool b) : v_(b) {}
  Variant(std::int16_t i) : v_(i) {}
  Variant(std::int32_t l) : v_(l) {}
  Variant(qx::basic::Currency c) : v_(c) {}
  Variant(double d) : v_(d) {}
  Variant(qx::basic::Date d) : v_(d) {}
  Variant(ustring s) : v_(std::move(s)) {}
  Variant(ustring_view s) : v_(ustring(s)) {}
  Variant(const char16_t* s) : v_(ustring(s)) {}

  static Variant empty() { return Variant(); }
  static Variant null() {
    Variant v;
    v.v_ = NullTag{};
    return v;
  }
  static Variant integer(std::int16_t i) { return Variant(i); }
  static Variant long_(std::int32_t l) { return Variant(l); }
  static Variant currency(qx::basic::Currency c) { return Variant(c); }
  // 123.45 is currency_scaled(1234500).
  static Variant currency_scaled(std::int64_t scaled) {
    return Variant(Currency::from_scaled(scaled));
  }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_empty() const { return kind() == Kind::Empty; }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_string() const { return kind() == Kind::String; }
  bool is_date() const { return kind() == Kind::Date; }
  // Boolean, Integer, Long, Currency or Double.
  bool is_number() const;

  // Accessors for the kind held (calling one for another kind is a programming error: it throws
  // std::bad_variant_access).
  bool as_bool() const { return std::get<bool>(v_); }
  std::int16_t as_integer() const { return std::get<std::int16_t>(v_); }
  std::int32_t as_long() const { return std::get<std::int32_t>(v_); }
  qx::basic::Currency as_currency() const { return std::get<qx::basic::Currency>(v_); }
  double as_double() const { return std::get<double>(v_); }
  qx::basic::Date as_date() const { return std::get<qx::basic::Date>(v_); }
  const ustring& as_string() const { return std::get<ustring>(v_); }

  // Same kind and same content (two Nulls are identical); not the Basic "=", see Compare.
  friend bool operator==(const Variant&, const Variant&) = default;

 private:
  struct EmptyTag {
    friend bool operator==(EmptyTag, EmptyTag) { return true; }
  };
  struct NullTag {
    friend bool operator==(NullTag, NullTag) { return true; }
  };
  std::variant<EmptyTag, NullTag, bool, std::int16_t, std::int32_t, qx::basic::Currency, double,
               qx::basic::Date, ustring>
      v_;
};

using ItemValue = Variant;

// For test output.
std::ostream& operator<<(std::ostream& os, const Variant& v);

// ---- conversions ------------------------------------------------------------------------------

// Text of a value. Numbers never take exponent notation and keep at most the digits the value has
// (Double: 15 significant digits); Currency at most 4 decimals; Boolean "True"/"False"; Date its
// short date (Part of date.h: date_text); Empty "". Null raises 94.
ustring CStr(const Variant& v);
// Fixed point of a value, rounded half to even to 4 decimals. Texts are read exactly (no binary
// rounding): blanks around, a sign before or after, a leading "\", thousands separators, a point,
// an exponent. Empty is 0; Boolean True is -1; a Date is its serial. Raises 13, 6 or 94.
Currency CCur(const Variant& v);
// Rounded half to even (std::nearbyint): CLng(284.5) = 284, CLng(285.5) = 286. Raises 6, 13, 94.
std::int32_t CLng(const Variant& v);
std::int16_t CInt(const Variant& v);
double CDbl(const Variant& v);
// Numbers: not zero; texts "True"/"False" (any case) or numeric. Raises 13 or 94.
bool CBool(const Variant& v);
// A date from a Date, a date text (parse_date) or a serial number. Raises 13, 6 (out of range), 94.
Date CDate(const Variant& v);
// As CDate, but Null gives Null (the Variant form).
Variant CVDate(const Variant& v);

// Basic Val: blanks, tabs and line feeds are skipped anywhere; reading stops at the first
// character that cannot continue a number; "&H" and "&O" prefixes read hex and octal.
double Val(ustring_view s);
// True for Empty, numbers, Booleans and texts that CDbl reads; False for Null, dates and other
// texts.
bool IsNumeric(const Variant& v);
// True for Date values and texts parse_date reads.
bool IsDate(const Variant& v);

// A hook's answer counts as True only when it converts to True: Empty, Null and texts that do not
// convert count as not True.
bool is_true(const Variant& v);

// ---- arithmetic -------------------------------------------------------------------------------
//
// Basic promotion: the result takes the wider of the operand kinds (Boolean and Integer < Long <
// Currency < Double); Integer and Long results that overflow widen (Integer -> Long -> Double);
// Currency overflow raises 6. Empty counts as 0 (as "" beside a text in Add). Null in either
// operand gives Null. A numeric text counts as a Double. Date + number and Date - number give a
// Date, Date - Date a Double. Add of two texts joins them.
Variant Add(const Variant& a, const Variant& b);
Variant Sub(const Variant& a, const Variant& b);
Variant Mul(const Variant& a, const Variant& b);
// "/": always a Double. Division by zero raises 11.
Variant Div(const Variant& a, const Variant& b);
// "\": both operands rounded half to even to Long, then the quotient truncated. Raises 11.
Variant IntDiv(const Variant& a, const Variant& b);
Variant Neg(const Variant& a);

// Basic comparison: nullopt when either side is Null; otherwise -1, 0 or 1. Numbers (Boolean,
// Date and Empty among them) compare by value, texts by their UTF-16 units, Empty beside a text as
// ""; a number beside a text is the smaller.
std::optional<int> Compare(const Variant& a, const Variant& b);
// Equality as the runtime checks "unchanged": two Nulls are equal, Null and a value are not.
bool same_value(const Variant& a, const Variant& b);

}  // namespace qx::basic
