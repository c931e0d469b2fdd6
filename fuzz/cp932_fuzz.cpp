// CP932 at the file boundary: whatever a file holds must decode to text that keeps its byte
// width, and text must survive the trip to CP932 and back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/text/text.h"

using namespace qx::text;

namespace {

// Fields are cut and padded by bytes; a split double-byte character must not change the width.
void CheckByteCuts(ustring_view s, long n, long start) {
  const long width = byte_width(s);
  FUZZ_CHECK(byte_width(left_bytes(s, n)) == std::min(n, width));
  FUZZ_CHECK(byte_width(right_bytes(s, n)) == std::min(n, width));
  FUZZ_CHECK(byte_width(fit_bytes(s, n)) == n);
  FUZZ_CHECK(byte_width(fit_bytes(s, n, true)) == n);
  FUZZ_CHECK(byte_width(mid_bytes(s, start, n)) ==
             std::clamp(width - (std::max(start, 1L) - 1), 0L, n));
  const long chars = chars_in_bytes(s, n);
  FUZZ_CHECK(chars >= 0 && chars <= Len(s));
  FUZZ_CHECK(byte_width(s.substr(0, static_cast<size_t>(chars))) <= n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The input as a file's bytes: every bad spot keeps its width, so fields after it stay put.
  const ustring text = from_cp932(bytes);
  FUZZ_CHECK(byte_width(text) == static_cast<long>(size));
  FUZZ_CHECK(text.size() <= size);
  const std::optional<std::string> again = to_cp932(text);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(again->size() == size);
  FUZZ_CHECK(to_cp932_lossy(text) == *again);
  FUZZ_CHECK(from_cp932(*again) == text);

  // The input as UTF-16 units, as typed or pasted text may bring them.
  ustring typed(size / 2, u'\0');
  for (size_t i = 0; i < typed.size(); ++i)
    typed[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  const std::optional<std::string> encoded = to_cp932(typed);
  FUZZ_CHECK(encoded.has_value() == is_cp932(typed));
  const std::string lossy = to_cp932_lossy(typed);
  if (encoded) {
    FUZZ_CHECK(lossy == *encoded);
    FUZZ_CHECK(static_cast<long>(encoded->size()) == byte_width(normalize_input(typed)));
    FUZZ_CHECK(from_cp932(*encoded) == normalize_input(typed));
  }
  // The lossy form still decodes, one character per unit typed.
  FUZZ_CHECK(from_cp932(lossy).size() == typed.size());

  const long n = size > 0 ? data[0] % 48 : 0;
  const long start = size > 1 ? data[1] % 48 - 2 : 1;
  CheckByteCuts(text, n, start);
  CheckByteCuts(typed, n, start);
  FUZZ_CHECK(from_utf8(to_utf8(text)) == text);
  return 0;
}
