/*
 * Tests and converts kana one UTF-16 unit at a time, keeping no state. Hiragana is shifted onto
 * the katakana block, so one table serves both scripts. A reading is made in two steps: full-width
 * ASCII forms are narrowed first, then the result goes through the kana conversion. Both tests
 * answer false for empty text, while the conversions return it empty.
 */
#include "platform/text/kana.h"

#include <algorithm>
#include <array>

namespace qx::text {

namespace {

// These bounds also fix the table's size and index. An entry dropped from the table would still
// compile, shifting the later ones and leaving a null pointer at the end.
constexpr char16_t kFirstKatakana = u'\u30A1', kLastKatakana = u'\u30FA';
constexpr char16_t kHiraganaOffset = 0x60;  // ぁ U+3041 lies 0x60 below ァ U+30A1

// ァ U+30A1 to ヺ U+30FA in half-width katakana.
constexpr std::array<const char16_t*, kLastKatakana - kFirstKatakana + 1> kHalfWidth = {
    u"ｧ",  u"ｱ",  u"ｨ",  u"ｲ",  u"ｩ",  u"ｳ",  u"ｪ",  u"ｴ",  u"ｫ",  u"ｵ",  u"ｶ",  u"ｶﾞ", u"ｷ",
    u"ｷﾞ", u"ｸ",  u"ｸﾞ", u"ｹ",  u"ｹﾞ", u"ｺ",  u"ｺﾞ", u"ｻ",  u"ｻﾞ", u"ｼ",  u"ｼﾞ", u"ｽ",  u"ｽﾞ",
    u"ｾ",  u"ｾﾞ", u"ｿ",  u"ｿﾞ", u"ﾀ",  u"ﾀﾞ", u"ﾁ",  u"ﾁﾞ", u"ｯ",  u"ﾂ",  u"ﾂﾞ", u"ﾃ",  u"ﾃﾞ",
    u"ﾄ",  u"ﾄﾞ", u"ﾅ",  u"ﾆ",  u"ﾇ",  u"ﾈ",  u"ﾉ",  u"ﾊ",  u"ﾊﾞ", u"ﾊﾟ", u"ﾋ",  u"ﾋﾞ", u"ﾋﾟ",
    u"ﾌ",  u"ﾌﾞ", u"ﾌﾟ", u"ﾍ",  u"ﾍﾞ", u"ﾍﾟ", u"ﾎ",  u"ﾎﾞ", u"ﾎﾟ", u"ﾏ",  u"ﾐ",  u"ﾑ",  u"ﾒ",
    u"ﾓ",  u"ｬ",  u"ﾔ",  u"ｭ",  u"ﾕ",  u"ｮ",  u"ﾖ",  u"ﾗ",  u"ﾘ",  u"ﾙ",  u"ﾚ",  u"ﾛ",  u"ﾜ",
    u"ﾜ",  u"ｲ",  u"ｴ",  u"ｦ",  u"ﾝ",  u"ｳﾞ", u"ｶ",  u"ｹ",  u"ﾜﾞ", u"ｲﾞ", u"ｴﾞ", u"ｦﾞ"};

bool is_hiragana(char16_t c) { return c >= u'\u3041' && c <= u'\u3096'; }
bool is_katakana(char16_t c) { return c >= kFirstKatakana && c <= kLastKatakana; }
bool is_kana_char(char16_t c) {
  return is_hiragana(c) || is_katakana(c) || c == u'ー' || c == u'゛' || c == u'゜' ||
         (c >= u'\uFF66' && c <= u'\uFF9F');
}

}  // namespace

bool is_kana(ustring_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_kana_char); }

ustring to_half_width_kana(ustring_view s) {
  ustring out;
  // Only a first estimate: a voiced kana takes two units, so the result can outgrow it.
  out.reserve(s.size());
  for (char16_t c : s) {
    // Shifted before the katakana test, so that hiragana falls into it: が U+304C becomes ガ U+30AC,
    // entry 11, "ｶﾞ".
    if (is_hiragana(c)) c = static_cast<char16_t>(c + kHiraganaOffset);
    if (is_katakana(c)) {
      out += kHalfWidth[static_cast<size_t>(c - kFirstKatakana)];
      continue;
    }
    switch (c) {
      case u'ー': out += u'ｰ'; break;
      case u'゛': out += u'ﾞ'; break;
      case u'゜': out += u'ﾟ'; break;
      case u'、': out += u'､'; break;
      case u'。': out += u'｡'; break;
      case u'「': out += u'｢'; break;
      case u'」': out += u'｣'; break;
      case u'・': out += u'･'; break;
      default: out += c;
    }
  }
  return out;
}

bool is_typed_reading(ustring_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) {
    // The middle dot is listed apart because it lies just past the katakana range, so is_kana
    // refuses it.
    return is_kana_char(c) || (c >= u' ' && c <= u'~') ||
           (c >= u'\u3000' && c <= u'\u303F') ||  // ideographic blank and punctuation
           c == u'・' || (c >= u'\uFF01' && c <= u'\uFF65');
  });
}

ustring to_reading(ustring_view s) {
  ustring single;
  single.reserve(s.size());
  for (char16_t c : s) {
    // Ａ U+FF21 less 0xFEE0 is 0x41, "A". Half-width kana start above this range and pass
    // unchanged.
    if (c >= u'\uFF01' && c <= u'\uFF5E')
      c = static_cast<char16_t>(c - 0xFEE0);  // ！ .. ～
    else if (c == u'\u3000')
      c = u' ';
    single += c;
  }
  return to_half_width_kana(single);
}

}  // namespace qx::text
