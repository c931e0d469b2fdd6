// The Basic conversions over any text a user or a data file may hand them. A Basic run-time error
// is an answer; any other exception, a crash or a sanitizer report is a fault.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "fuzz/check.h"
#include "platform/basic/date.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"

using namespace qx::basic;

namespace {

// The Basic error number the call raised, or none.
template <class F>
std::optional<int> ErrorOf(F&& f) {
  try {
    f();
    return std::nullopt;
  } catch (const BasicError& e) {
    return e.number();
  }
}

constexpr ustring_view kFormats[] = {
    u"",
    u"#,##0",
    u"0.00",
    u"\\\\#,##0;(#,##0);ゼロ;なし",
    u"yyyy/mm/dd hh:nn:ss",
    u"ggge年m月d日",
    u"ee/mm/dd",
    u"y",
    u"#,##0.;-0.0000",
    u"@@@",
};

void FormatAll(const Variant& v, ustring_view fmt) {
  for (ustring_view f : kFormats) ErrorOf([&] { Format(v, f); });
  ErrorOf([&] { Format(v, fmt); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The value text, then after the first NUL a format of its own.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find('\0');
  const ustring text = qx::text::from_utf8(bytes.substr(0, cut));
  const ustring fmt =
      cut == std::string_view::npos ? ustring() : qx::text::from_utf8(bytes.substr(cut + 1));
  const Variant v(text);

  // IsNumeric answers whether CDbl reads the text; reading it may still overflow.
  double d = 0;
  const std::optional<int> dbl = ErrorOf([&] { d = CDbl(v); });
  FUZZ_CHECK(!dbl || *dbl == kErrOverflow || *dbl == kErrTypeMismatch);
  FUZZ_CHECK(IsNumeric(v) == (dbl != kErrTypeMismatch));
  if (!dbl) {
    FUZZ_CHECK(std::isfinite(d));
    // The text of a Double has no exponent and 15 significant digits, and reads back as a number.
    const ustring shown = CStr(Variant(d));
    double back = 0;
    FUZZ_CHECK(!ErrorOf([&] { back = CDbl(Variant(shown)); }));
    if (d == 0 || std::fabs(d) >= DBL_MIN) FUZZ_CHECK(std::fabs(back - d) <= 1e-14 * std::fabs(d));
    FormatAll(Variant(d), fmt);
  }

  Currency c;
  if (!ErrorOf([&] { c = CCur(v); })) {
    FUZZ_CHECK(dbl != kErrTypeMismatch);
    // Four decimals at most: the text of a Currency is exact.
    FUZZ_CHECK(CCur(Variant(CStr(Variant(c)))) == c);
    FormatAll(Variant(c), fmt);
  }

  std::int32_t l = 0;
  const std::optional<int> lng = ErrorOf([&] { l = CLng(v); });
  std::int16_t i = 0;
  const std::optional<int> integer = ErrorOf([&] { i = CInt(v); });
  // Both round half to even: they differ only in the range they hold.
  if (!integer) FUZZ_CHECK(!lng && l == i);
  if (!lng && l >= INT16_MIN && l <= INT16_MAX) FUZZ_CHECK(!integer);
  if (lng) FUZZ_CHECK(*lng == kErrOverflow || *lng == kErrTypeMismatch);

  ErrorOf([&] { CBool(v); });
  const std::optional<int> val = ErrorOf([&] {
    const double x = Val(text);
    FUZZ_CHECK(std::isfinite(x));
  });
  FUZZ_CHECK(!val || *val == kErrOverflow);

  // A date text reads as CDate reads it, and the date's own text reads back as the same date.
  Date date;
  const std::optional<int> cdate = ErrorOf([&] { date = CDate(v); });
  FUZZ_CHECK(IsDate(v) == !cdate);
  if (!cdate) {
    FUZZ_CHECK(parse_date(date_text(date)) == date);
    FUZZ_CHECK(from_serial(to_serial(date)) == date);
    FormatAll(Variant(date), fmt);
  }

  FormatAll(v, fmt);
  return 0;
}
