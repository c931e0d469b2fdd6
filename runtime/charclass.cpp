/*
 * Tests one typed character against an item's character class and may rewrite it on the way. The
 * class is folded to its capital, some classes then change the case of the character, and the
 * result must be a single character that the class admits. The caller has to go on with the
 * rewritten text, not the key it passed in, and the text may have changed even when the answer is
 * false.
 */
#include "runtime/charclass.h"

#include <string_view>

#include "platform/text/text.h"
#include "runtime/keys.h"

namespace qx::runtime {

namespace {

using qx::text::char_bytes;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool IsLower(char16_t c) { return c >= u'a' && c <= u'z'; }
// The whole half-width katakana block, punctuation and sound marks included.
bool IsHalfKana(char16_t c) { return c >= u'｡' && c <= u'ﾟ'; }
bool IsOneOf(char16_t c, std::u16string_view set) {
  return set.find(c) != std::u16string_view::npos;
}

// Era letters as typed and the era characters they stand for, oldest first.
constexpr std::u16string_view kEraLetters = u"MTSHR";
// Matched by index with kEraLetters, so both strings need the same length and order.
constexpr std::u16string_view kEraChars = u"明大昭平令";

}  // namespace

bool QX_StdCharOk(ScreenBlock&, std::u16string& ch, int cls) {
  // A lower-case class letter acts like its capital.
  const int klass = cls >= u'a' && cls <= u'z' ? cls - (u'a' - u'A') : cls;

  switch (klass) {  // the classes that first rewrite the character
    case u'D':
    case u'E':
    case u'F':
    case u'G':
    case u'H':
    case u'U':
    case u'W': ch = qx::text::UCase(ch); break;
    case u'L': ch = qx::text::LCase(ch); break;
    default: break;
  }
  // Empty text and text of several characters are refused here, which also keeps ch[0] within the
  // text.
  if (ch.size() != 1) return false;
  const char16_t c = ch[0];

  switch (klass) {
    case u'0':
    case u'1':
    case u'2':
    case u'3': return IsDigit(c);
    case u'A': return IsUpper(c) || IsLower(c) || IsDigit(c) || c == u'-';
    case u'B': return IsUpper(c) || IsLower(c) || IsDigit(c) || c == u'_';
    case u'C': return IsOneOf(c, u"0123456789+-. ");
    case u'D':
    case u'S': return char_bytes(c) == 1 && c != kCr && c != kBs && c != u' ';
    case u'E':
    case u'K': return IsHalfKana(c) || IsDigit(c) || c == u' ';
    case u'F': return IsUpper(c) || IsDigit(c) || c == u'-' || c == u' ';
    case u'G': return IsUpper(c) || IsDigit(c) || c == u' ';
    case u'H': return char_bytes(c) == 1 && c != kCr && c != kBs;
    case u'L': return IsLower(c) || IsDigit(c) || c == u'-';
    case u'M': return char_bytes(c) == 2 || c == u' ';
    case u'N': return c != kCr && c != kBs && c != kEsc;
    case u'T': return IsOneOf(c, u"0123456789-");
    case u'U': return IsUpper(c) || IsDigit(c) || c == u'-';
    case u'W':
      // A typed s has become S by now; it stands at index 2, so ch is replaced by 昭.
      if (const auto at = kEraLetters.find(c); at != std::u16string_view::npos) {
        ch = std::u16string(1, kEraChars[at]);
        return true;
      }
      return IsDigit(c) || IsOneOf(c, kEraChars);
    case u'Z': return IsOneOf(c, u"0123456789 ");
    default: return false;
  }
}

}  // namespace qx::runtime
