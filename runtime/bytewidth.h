// Cutting and measuring texts by their width in bytes of the Japanese ANSI code page: item
// lengths, display widths and record fields all count these bytes, never characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/variant.h"

namespace qx::runtime {

struct ScreenBlock;

// Byte width of the value's text. Null is a system error: the program ends.
long LenWid(const qx::basic::ItemValue& value);
// The first / last n bytes. A double-byte character that the cut splits leaves a blank in its
// place, so the result is exactly n bytes wide unless the text is shorter.
std::u16string LeftWid(std::u16string_view text, long n);
std::u16string RightWid(std::u16string_view text, long n);
// The bytes from `start` (1-based byte position), `length` of them or to the end.
std::u16string MidWid(std::u16string_view text, long start, std::optional<long> length = {});

// The forms the screen module and the hooks call; the screen is not used.
long QX_LenWid(ScreenBlock& screen, const qx::basic::ItemValue& value);
std::u16string QX_LeftWid(ScreenBlock& screen, std::u16string_view text, long n);
std::u16string QX_RightWid(ScreenBlock& screen, std::u16string_view text, long n);
std::u16string QX_MidWid(ScreenBlock& screen, std::u16string_view text, long start,
                         std::optional<long> length = {});

}  // namespace qx::runtime
