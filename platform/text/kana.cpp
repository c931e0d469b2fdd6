#include "platform/text/kana.h"

#include <array>

namespace qx::text {

namespace {

constexpr char16_t kFirstKatakana = u'\u30A1', kLastKatakana = u'\u30FA';
constexpr char16_t kHiraganaOffset = 0x60;  // ぁ U+3041 lies 0x60 below ァ U+30A1

// ァ U+30A1 to ヺ U+30FA in half-width katakana.
constexpr std::array<const char16_t*, kLastKatakana - kFirstKatakana + 1> kHalfWidth = {
    u"ｧ", u"ｱ", u"ｨ", u"ｲ", u"ｩ", u"ｳ", u"ｪ", u"ｴ", u"ｫ", u"ｵ", u"ｶ", u"ｶﾞ", u"ｷ", u"ｷﾞ", u"ｸ",
    u"ｸﾞ", u"ｹ", u"ｹﾞ", u"ｺ", u"ｺﾞ", u"ｻ", u"ｻﾞ", u"ｼ", u"ｼﾞ", u"ｽ", u"ｽﾞ", u"ｾ", u"ｾﾞ", u"ｿ",
    u"ｿﾞ", u"ﾀ", u"ﾀﾞ", u"ﾁ", u"ﾁﾞ", u"ｯ", u"ﾂ", u"ﾂﾞ", u"ﾃ", u"ﾃﾞ", u"ﾄ", u"ﾄﾞ", u"ﾅ", u"ﾆ",
    u"ﾇ", u"ﾈ", u"ﾉ", u"ﾊ", u"ﾊﾞ", u"ﾊﾟ", u"ﾋ", u"ﾋﾞ", u"ﾋﾟ", u"ﾌ", u"ﾌﾞ", u"ﾌﾟ", u"ﾍ", u"ﾍﾞ",
    u"ﾍﾟ", u"ﾎ", u"ﾎﾞ", u"ﾎﾟ", u"ﾏ", u"ﾐ", u"ﾑ", u"ﾒ", u"ﾓ", u"ｬ", u"ﾔ", u"ｭ", u"ﾕ", u"ｮ",
    u"ﾖ", u"ﾗ", u"ﾘ", u"ﾙ", u"ﾚ", u"ﾛ", u"ﾜ", u"ﾜ", u"ｲ", u"ｴ", u"ｦ", u"ﾝ", u"ｳﾞ", u"ｶ", u"ｹ",
    u"ﾜﾞ", u"ｲﾞ", u"ｴﾞ", u"ｦﾞ"};

bool is_hiragana(char16_t c) { return c >= u'\u3041' && c <= u'\u3096'; }
bool is_katakana(char16_t c) { return c >= kFirstKatakana && c <= kLastKatakana; }

}  // namespace

bool is_kana(ustring_view s) {
  if (s.empty()) return false;
  for (const char16_t c : s) {
    const bool kana = is_hiragana(c) || is_katakana(c) || c == u'ー' || c == u'゛' || c == u'゜' ||
                      (c >= u'\uFF66' && c <= u'\uFF9F');
    if (!kana) return false;
  }
  return true;
}

ustring to_half_width_kana(ustring_view s) {
  ustring out;
  out.reserve(s.size());
  for (char16_t c : s) {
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

}  // namespace qx::text
