/*
 * Measures and cuts by byte width through the text library, adding rules only for null values and
 * lengths. The QX_ forms drop their screen and forward, so a rule changed in the plain functions
 * reaches both.
 */
#include "runtime/bytewidth.h"

#include <algorithm>

#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::runtime {

// Null has to be caught before CStr turns the value into text.
long LenWid(const qx::basic::ItemValue& value) {
  if (value.is_null()) QX_SysError(u"LenWid のパラメタに", 190);
  return qx::text::byte_width(qx::basic::CStr(value));
}

std::u16string LeftWid(std::u16string_view text, long n) { return qx::text::left_bytes(text, n); }

std::u16string RightWid(std::u16string_view text, long n) { return qx::text::right_bytes(text, n); }

// A missing length is passed on as -1, while a given -3 is raised to 0.
std::u16string MidWid(std::u16string_view text, long start, std::optional<long> length) {
  // A negative length would read as "to the end" below; a caller asking for less than nothing
  // gets nothing.
  return qx::text::mid_bytes(text, start, length ? std::max(*length, 0L) : -1);
}

long QX_LenWid(ScreenBlock&, const qx::basic::ItemValue& value) { return LenWid(value); }

std::u16string QX_LeftWid(ScreenBlock&, std::u16string_view text, long n) {
  return LeftWid(text, n);
}

std::u16string QX_RightWid(ScreenBlock&, std::u16string_view text, long n) {
  return RightWid(text, n);
}

std::u16string QX_MidWid(ScreenBlock&, std::u16string_view text, long start,
                         std::optional<long> length) {
  return MidWid(text, start, length);
}

}  // namespace qx::runtime
