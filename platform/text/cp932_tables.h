// Private to platform/text: the CP932 tables, generated from iconv's CP932 converter at build time
// (cp932_tables_gen.cpp), so that no process builds them nor needs iconv.
#pragma once

#include <cstdint>

namespace qx::text::cp932 {

extern const char16_t kSingle[0x100];         // byte -> char; 0 = not a character on its own
extern const bool kLead[0x100];               // byte starts a two-byte sequence
extern const char16_t kPair[0x10000];         // (lead << 8 | trail) -> char; 0 = none
extern const std::uint16_t kEncode[0x10000];  // char -> code (one byte: < 0x100); 0 = none

}  // namespace qx::text::cp932
