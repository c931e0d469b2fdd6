#include "generator/analysis/read/table_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

namespace {

bool IsHalfWidthKana(char16_t c) { return c >= u'\uFF61' && c <= u'\uFF9F'; }
bool IsPrivateUse(char16_t c) { return c >= u'\uE000' && c <= u'\uF8FF'; }

// The CP932 character at `at` (moved past it); none for bytes that form no character the code
// page assigns (a user-defined one included: no table is written in them).
std::optional<char16_t> Cp932Char(std::string_view bytes, size_t& at) {
  const size_t from = at;
  const char16_t c = text::next_from_cp932(bytes, at);
  const std::string_view used = bytes.substr(from, at - from);
  // The decoder's marks for bytes that form no character.
  if ((c == u'・' && used != "\x81\x45") || (c == u'?' && used != "?") || IsPrivateUse(c)) {
    at = from + 1;
    return std::nullopt;
  }
  return c;
}

// A reading of bytes in one encoding: the text, and how many times a byte formed no character.
struct Reading {
  ustring text;
  int faults = 0;
};

Reading ReadCp932(std::string_view bytes) {
  Reading r;
  for (size_t at = 0; at < bytes.size();) {
    if (const auto c = Cp932Char(bytes, at))
      r.text += *c;
    else
      ++r.faults;
  }
  return r;
}

Reading ReadUtf8(std::string_view bytes) {
  Reading r;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  for (size_t at = 0; at < bytes.size();) {
    const unsigned b = byte(at);
    size_t length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : 0;
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : b & 0x0F;
    for (size_t k = 1; length != 0 && k < length; ++k) {
      if (at + k >= bytes.size() || (byte(at + k) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      c = c << 6 | (byte(at + k) & 0x3F);
    }
    // Overlong forms and surrogates are no characters; four-byte ones have no CP932 form anyway.
    if (length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) length = 0;
    if (length == 0) {
      ++r.faults;
      ++at;
      continue;
    }
    r.text += static_cast<char16_t>(c);
    at += length;
  }
  return r;
}

// EUC-JP read through the code page: a JIS X 0208 pair becomes its Shift JIS pair, a half-width
// kana (SS2) its single byte; JIS X 0212 (SS3) has no CP932 form.
Reading ReadEucJp(std::string_view bytes) {
  std::string sjis;
  int faults = 0;
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const auto in_row = [](unsigned b) { return b >= 0xA1 && b <= 0xFE; };
  for (size_t at = 0; at < bytes.size();) {
    const unsigned b = byte(at);
    if (b < 0x80) {
      sjis += static_cast<char>(b);
      ++at;
    } else if (b == 0x8E && at + 1 < bytes.size() && byte(at + 1) >= 0xA1 && byte(at + 1) <= 0xDF) {
      sjis += bytes[at + 1];
      at += 2;
    } else if (in_row(b) && at + 1 < bytes.size() && in_row(byte(at + 1))) {
      const unsigned j1 = b - 0x80, j2 = byte(at + 1) - 0x80;
      const unsigned s1 = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
      const unsigned s2 = j2 + (j1 % 2 != 0 ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
      sjis += static_cast<char>(s1);
      sjis += static_cast<char>(s2);
      at += 2;
    } else {
      ++faults;
      ++at;
    }
  }
  Reading r = ReadCp932(sjis);
  r.faults += faults;
  return r;
}

enum class Encoding { kCp932, kUtf8, kEucJp };
constexpr Encoding kEncodings[] = {Encoding::kCp932, Encoding::kUtf8, Encoding::kEucJp};

Reading ReadAs(Encoding e, std::string_view bytes) {
  switch (e) {
    case Encoding::kCp932: return ReadCp932(bytes);
    case Encoding::kUtf8: return ReadUtf8(bytes);
    case Encoding::kEucJp: return ReadEucJp(bytes);
  }
  return {};
}

ustring NameOf(Encoding e) {
  switch (e) {
    case Encoding::kCp932: return u"";
    case Encoding::kUtf8: return u"UTF-8";
    case Encoding::kEucJp: return u"EUC-JP";
  }
  return u"";
}

bool BeyondAscii(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
}

// The lines of the bytes, a CR before each LF left out.
std::vector<std::string_view> RawLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (size_t from = 0; from < bytes.size();) {
    size_t end = bytes.find('\n', from);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(from, end - from);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool SameKey(std::string_view token, std::string_view upper) {
  if (token.size() != upper.size()) return false;
  for (size_t k = 0; k < token.size(); ++k) {
    const char c = token[k] >= 'a' && token[k] <= 'z' ? static_cast<char>(token[k] - 32) : token[k];
    if (c != upper[k]) return false;
  }
  return true;
}

// The value bytes of the line's key as the reader cuts them: AppType's one token after an "="
// standing apart, FontName's rest of the line after an "=".
std::optional<std::string_view> ValueOf(std::string_view line, std::string_view key) {
  line = TrimBlanks(line);
  const size_t blank = line.find(' ');
  if (!SameKey(line.substr(0, blank), key)) return std::nullopt;
  std::string_view rest = blank == std::string_view::npos ? "" : TrimBlanks(line.substr(blank));
  if (key == "FONTNAME") {
    if (rest.starts_with('=')) rest = TrimBlanks(rest.substr(1));
    return rest;
  }
  if (rest == "=" || rest.starts_with("= ")) rest = TrimBlanks(rest.substr(1));
  return rest.substr(0, rest.find(' '));
}

bool KnownAppType(const ustring& s) {
  return std::find(std::begin(kAppTypes), std::end(kAppTypes), s) != std::end(kAppTypes);
}

// A font's name: characters of the code page, none of them half-width kana or a control.
bool FontLike(const ustring& s) {
  return !s.empty() && std::none_of(s.begin(), s.end(), [](char16_t c) {
    return c < u' ' || IsHalfWidthKana(c) || !text::has_cp932(c);
  });
}

// The encoding the values of the AppType and FontName lines read right in, as far as they tell:
// CP932 as soon as one reads right in it, else the first other encoding one reads right in.
std::optional<Encoding> EncodingOfKnownValues(std::string_view bytes) {
  std::optional<Encoding> told;
  for (const std::string_view line : RawLines(bytes)) {
    for (const std::string_view key : {std::string_view("APPTYPE"), std::string_view("FONTNAME")}) {
      const auto value = ValueOf(line, key);
      if (!value || !BeyondAscii(*value)) continue;
      for (const Encoding e : kEncodings) {
        const Reading r = ReadAs(e, *value);
        const bool right =
            r.faults == 0 && (key == "APPTYPE" ? KnownAppType(r.text) : FontLike(r.text));
        if (!right) continue;
        if (e == Encoding::kCp932) return e;
        if (!told) told = e;
        break;
      }
    }
  }
  return told;
}

// UTF-16 without its mark: the NUL bytes of its ASCII characters stand at every other place,
// the odd ones (little-endian) or the even ones (big-endian).
ustring Utf16WithoutMark(std::string_view bytes) {
  size_t even = 0, odd = 0;
  for (size_t k = 0; k < bytes.size(); ++k)
    if (bytes[k] == '\0') ++(k % 2 == 0 ? even : odd);
  const size_t units = bytes.size() / 2;
  const auto mostly = [units](size_t here, size_t there) {
    return here * 4 >= units && here >= there * 4;
  };
  if (mostly(odd, even) || mostly(even, odd)) return u"UTF-16 (BOM なし)";
  return u"";
}

ustring Hex(unsigned char b) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  return ustring(u"0x") + kDigits[b >> 4] + kDigits[b & 15];
}

ustring Decimal(size_t n) { return text::from_utf8(std::to_string(n)); }

}  // namespace

std::string_view WithoutEndOfFileMark(std::string_view bytes) {
  const size_t mark = bytes.find('\x1A');
  if (mark == std::string_view::npos) return bytes;
  if (bytes.find_first_not_of("\x1A\r\n", mark) != std::string_view::npos) return bytes;
  return bytes.substr(0, mark);
}

ustring ForeignEncoding(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return u"UTF-8 (BOM 付き)";
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return u"UTF-16";
  for (const std::string_view escape : {"\x1B$B", "\x1B$@", "\x1B(B", "\x1B(J", "\x1B(I"})
    if (bytes.find(escape) != std::string_view::npos) return u"ISO-2022-JP";
  if (bytes.find('\0') != std::string_view::npos) return Utf16WithoutMark(bytes);
  if (!BeyondAscii(bytes)) return u"";
  if (const auto told = EncodingOfKnownValues(bytes)) return NameOf(*told);
  // Without a known value to tell by, the encoding in which far fewer bytes form no character;
  // CP932 when it is among the fewest, so that a stray byte of a CP932 table is named in its
  // column, not taken for another encoding.
  const int cp932 = ReadCp932(bytes).faults, utf8 = ReadUtf8(bytes).faults,
            euc = ReadEucJp(bytes).faults;
  if (cp932 <= std::min(utf8, euc)) return u"";
  return utf8 <= euc ? NameOf(Encoding::kUtf8) : NameOf(Encoding::kEucJp);
}

ustring LineFormFault(std::string_view bytes) {
  size_t line = 1;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const auto b = static_cast<unsigned char>(bytes[k]);
    if (b == '\n') {
      ++line;
      continue;
    }
    if (b == '\r') {
      if (k + 1 < bytes.size() && bytes[k + 1] == '\n') continue;
      // The trail bytes of CP932 are 0x40 and up: a control byte is always one of its own.
      return k > 0 && bytes[k - 1] == '\n'
                 ? ustring(u" の行の終わりが LF CR で、CR LF ではありません。")
                 : ustring(u" の " + Decimal(line) +
                           u" 行目の終わりが CR だけで、CR LF "
                           u"ではありません。");
    }
    if ((b < 0x20 && b != '\t') || b == 0x7F)
      return u" の " + Decimal(line) + u" 行目に制御文字 (" + Hex(b) + u") があります。";
  }
  return u"";
}

}  // namespace qx::analysis
