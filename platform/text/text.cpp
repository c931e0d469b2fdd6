#include "platform/text/text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/text/cp932_tables.h"
#include "platform/text/lines.h"

namespace qx::text {
namespace {

constexpr char16_t kBadDouble = u'\u30FB';  // "・": a two-byte sequence that is not CP932
constexpr char kBadSingle = '?';

namespace t = cp932;

bool encodable(char16_t c) { return c == 0 || t::kEncode[c] != 0; }

void put_code(std::string& out, std::uint16_t code) {
  if (code < 0x100) {
    out.push_back(static_cast<char>(code));
  } else {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  }
}

}  // namespace

std::optional<std::string> to_cp932(ustring_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char16_t c : s) {
    c = normalize_input(c);
    if (!encodable(c)) return std::nullopt;
    put_code(out, t::kEncode[c]);
  }
  return out;
}

std::string to_cp932_lossy(ustring_view s, char fallback) {
  std::string out;
  append_cp932_lossy(out, s, fallback);
  return out;
}

void append_cp932_lossy(std::string& out, ustring_view s, char fallback) {
  // Written in place and cut to length after: a list's keys run to millions of characters.
  const size_t from = out.size();
  out.resize(from + s.size() * 2);
  char* p = out.data() + from;
  for (char16_t c : s) {
    c = normalize_input(c);
    const std::uint16_t code = t::kEncode[c];
    // Both bytes written and the second kept only for a double-byte code: no branch on the
    // width, which changes from character to character in a line.
    const bool two = code >= 0x100;
    const char single = code != 0 || c == 0 ? static_cast<char>(code) : fallback;
    p[0] = two ? static_cast<char>(code >> 8) : single;
    p[1] = static_cast<char>(code & 0xFF);
    p += two ? 2 : 1;
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

namespace {

// The bytes append_cp932_lossy writes for a text, one at a time, a-z read as A-Z.
class UpperBytes {
 public:
  UpperBytes(ustring_view s, size_t from) : s_(s), next_(from) {}
  bool next(unsigned char& byte) {
    if (at_ == size_) {
      if (next_ == s_.size()) return false;
      const char16_t c = normalize_input(s_[next_++]);
      const std::uint16_t code = t::kEncode[c];
      if (code >= 0x100) {
        bytes_[0] = static_cast<unsigned char>(code >> 8);
        bytes_[1] = static_cast<unsigned char>(code & 0xFF);
        size_ = 2;
      } else {
        bytes_[0] = code != 0 || c == 0 ? static_cast<unsigned char>(code) : '?';
        size_ = 1;
      }
      at_ = 0;
    }
    byte = bytes_[at_++];
    if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - ('a' - 'A'));
    return true;
  }

 private:
  ustring_view s_;
  size_t next_;
  unsigned char bytes_[2] = {};
  int size_ = 0, at_ = 0;
};

}  // namespace

int compare_cp932_upper(ustring_view a, ustring_view b) {
  // A character is written the same wherever it stands: the texts' common start writes the same
  // bytes.
  size_t same = 0;
  const size_t shorter = std::min(a.size(), b.size());
  while (same < shorter && a[same] == b[same]) ++same;
  UpperBytes x(a, same), y(b, same);
  for (;;) {
    unsigned char p = 0, q = 0;
    const bool more_a = x.next(p), more_b = y.next(q);
    if (!more_a || !more_b) return more_a == more_b ? 0 : more_a ? 1 : -1;
    if (p != q) return p < q ? -1 : 1;
  }
}

ustring from_cp932(std::string_view bytes) {
  ustring out;
  append_from_cp932(out, bytes);
  return out;
}

char16_t next_from_cp932(std::string_view bytes, size_t& at) {
  const auto b = static_cast<unsigned char>(bytes[at++]);
  if (t::kLead[b]) {
    if (at >= bytes.size()) return kBadSingle;
    const char16_t u = t::kPair[b << 8 | static_cast<unsigned char>(bytes[at++])];
    return u != 0 ? u : kBadDouble;
  }
  const char16_t u = t::kSingle[b];
  return u != 0 || b == 0 ? u : static_cast<char16_t>(kBadSingle);
}

namespace {

// cp932_kept character by character: decoded, mapped as typed input is, and encoded again.
bool KeptOneByOne(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const size_t from = i;
    const char16_t u = normalize_input(next_from_cp932(bytes, i));
    const std::uint16_t code = t::kEncode[u];
    if (code == 0 && u != 0) return false;
    const auto lead = static_cast<unsigned char>(bytes[from]);
    const std::uint16_t was =
        i - from == 2
            ? static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[from + 1]))
            : lead;
    if (code != was) return false;
  }
  return true;
}

// Whether each single byte, and each lead byte with each trail, comes back as itself: a field is
// kept when each of its characters is, and a list reads a million of them at a start.
struct KeptTable {
  KeptTable() {
    for (unsigned b = 0; b < 256; ++b) {
      if (!t::kLead[b]) {
        const char one[2] = {static_cast<char>(b), 0};
        single[b] = KeptOneByOne({one, 1});
        continue;
      }
      for (unsigned trail = 0; trail < 256; ++trail) {
        const char two[2] = {static_cast<char>(b), static_cast<char>(trail)};
        if (KeptOneByOne({two, 2})) pair[b << 2 | trail >> 6] |= std::uint64_t{1} << (trail & 63);
      }
    }
    ascii_kept = std::all_of(single.begin(), single.begin() + 0x80, [](bool b) { return b; });
  }
  std::array<bool, 256> single{};
  std::array<std::uint64_t, 1024> pair{};
  // Whether every byte below 0x80 comes back as itself: a run of them is then passed eight at a
  // time, as most of a field with a few kanji is.
  bool ascii_kept = false;
};

}  // namespace

bool cp932_kept(std::string_view bytes) {
  static const KeptTable table;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  for (size_t i = 0; i < bytes.size();) {
    if (table.ascii_kept && i + 8 <= bytes.size()) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      const std::uint64_t highs = word & kHighs;
      if (highs == 0) {
        i += 8;
        continue;
      }
      // Up to the first byte of 0x80 or more (the lowest-addressed one).
      if constexpr (std::endian::native == std::endian::little)
        i += static_cast<size_t>(std::countr_zero(highs)) / 8;
    }
    // The last few bytes in one look too: the eight bytes that end the field, those before i left.
    if (table.ascii_kept && i + 8 > bytes.size() && bytes.size() >= 8 &&
        std::endian::native == std::endian::little) {
      std::uint64_t word;
      std::memcpy(&word, bytes.data() + bytes.size() - 8, 8);
      if (((word & kHighs) >> (8 * (i + 8 - bytes.size()))) == 0) return true;
    }
    const auto b = static_cast<unsigned char>(bytes[i++]);
    if (!t::kLead[b]) {
      if (!table.single[b]) return false;
      continue;
    }
    // A lead byte at the end reads as a bad single byte.
    if (i == bytes.size()) return false;
    const auto trail = static_cast<unsigned char>(bytes[i++]);
    if (!(table.pair[b << 2 | trail >> 6] >> (trail & 63) & 1)) return false;
  }
  return true;
}

void append_from_cp932(ustring& out, std::string_view bytes) {
  out.reserve(out.size() + bytes.size());
  for (size_t i = 0; i < bytes.size();) out.push_back(next_from_cp932(bytes, i));
}

long append_from_cp932_within(ustring& out, std::string_view bytes, long columns) {
  // Whether each byte below 0x80 reads as the character of that code, a column wide.
  static const bool ascii_as_is = [] {
    for (unsigned b = 0; b < 0x80; ++b)
      if (t::kLead[b] || t::kSingle[b] != b || char_bytes(static_cast<char16_t>(b)) != 1)
        return false;
    return true;
  }();
  // Written in place and cut to length after (a character takes at least a byte): a list of a
  // million lines makes three columns a line, mostly of such bytes, taken eight at a time.
  const size_t from = out.size();
  out.resize(from + bytes.size());
  char16_t* put = out.data() + from;
  long used = 0;
  size_t i = 0;
  if (ascii_as_is)
    for (std::uint64_t word; i + 8 <= bytes.size() && used + 8 <= columns; i += 8, used += 8) {
      std::memcpy(&word, bytes.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
      for (size_t k = 0; k < 8; ++k) put[k] = static_cast<unsigned char>(bytes[i + k]);
      put += 8;
    }
  while (i < bytes.size()) {
    if (ascii_as_is && static_cast<unsigned char>(bytes[i]) < 0x80) {
      if (used + 1 > columns) break;
      *put++ = static_cast<unsigned char>(bytes[i++]);
      ++used;
      continue;
    }
    const char16_t c = next_from_cp932(bytes, i);
    const int w = char_bytes(c);
    if (used + w > columns) break;
    *put++ = c;
    used += w;
  }
  out.resize(static_cast<size_t>(put - out.data()));
  return used;
}

bool has_cp932(char16_t c) { return encodable(normalize_input(c)); }

bool is_cp932(ustring_view s) {
  for (char16_t c : s)
    if (!has_cp932(c)) return false;
  return true;
}

// Linux input methods and UTF-8 text give these symbols as characters the code page has no code
// for; each becomes the character CP932 reads the code for that symbol as.
char16_t normalize_input(char16_t c) {
  if (c < u'\u00A2') return c;
  switch (c) {
    case u'\u00A5': return u'\\';
    case u'\u301C': return u'\uFF5E';
    case u'\u2212': return u'\uFF0D';
    case u'\u2016': return u'\u2225';
    case u'\u2014': return u'\u2015';  // 0x815C reads as the horizontal bar, not the em dash
    case u'\u00A2': return u'\uFFE0';
    case u'\u00A3': return u'\uFFE1';
    case u'\u00AC': return u'\uFFE2';
    // Kana the code page has only in katakana, and the marks only in their spacing forms.
    case u'\u3094': return u'\u30F4';  // ゔ -> ヴ
    case u'\u3095': return u'\u30F5';  // ゕ -> ヵ
    case u'\u3096': return u'\u30F6';  // ゖ -> ヶ
    case u'\u3099': return u'\u309B';  // combining voiced sound mark -> ゛
    case u'\u309A': return u'\u309C';  // combining semi-voiced sound mark -> ゜
    case u'\u30A0': return u'\uFF1D';  // ゠ -> ＝
    default: return c;
  }
}

char16_t compose_mark(char16_t before, char16_t mark) {
  const bool voiced = mark == u'\u3099';
  if (!voiced && mark != u'\u309A') return 0;
  // ハ to ホ take either mark, the other rows of the voiced consonants (and ウ) only the voiced.
  static constexpr std::u16string_view kHalfVoiced = u"ｳｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾊﾋﾌﾍﾎ";
  static constexpr std::u16string_view kHalfSemi = u"ﾊﾋﾌﾍﾎ";
  if (before >= u'\uFF61' && before <= u'\uFF9F') {
    if (voiced) return kHalfVoiced.find(before) != std::u16string_view::npos ? u'\uFF9E' : 0;
    return kHalfSemi.find(before) != std::u16string_view::npos ? u'\uFF9F' : 0;
  }
  // Katakana lie 0x60 above their hiragana; the voiced kana follows its base, the semi-voiced one
  // comes second.
  const bool katakana = before >= u'\u30A1' && before <= u'\u30FE';
  const char16_t base =
      katakana && before <= u'\u30F6' ? static_cast<char16_t>(before - 0x60) : before;
  static constexpr std::u16string_view kVoiced = u"かきくけこさしすせそたちつてとはひふへほゝ";
  static constexpr std::u16string_view kSemi = u"はひふへほ";
  char16_t made = 0;
  if (!voiced) {
    if (kSemi.find(base) != std::u16string_view::npos) made = static_cast<char16_t>(before + 2);
  } else if (kVoiced.find(base) != std::u16string_view::npos || before == u'\u30FD') {  // ゝ ヽ
    made = static_cast<char16_t>(before + 1);
  } else if (base == u'う') {
    made = katakana ? u'\u30F4' : u'\u3094';  // ヴ ゔ
  }
  return made && has_cp932(made) ? made : 0;
}

ustring normalize_input(ustring_view s) {
  ustring out(s);
  for (char16_t& c : out) c = normalize_input(c);
  return out;
}

long byte_width(ustring_view s) {
  long n = 0;
  for (char16_t c : s) n += char_bytes(c);
  return n;
}

ustring left_bytes(ustring_view s, long n_bytes) {
  ustring out;
  long used = 0;
  for (char16_t c : s) {
    int w = char_bytes(c);
    if (used + w > n_bytes) {
      if (used < n_bytes) out.push_back(u' ');  // half of a double-byte character
      break;
    }
    out.push_back(c);
    used += w;
  }
  return out;
}

ustring right_bytes(ustring_view s, long n_bytes) {
  long total = byte_width(s);
  if (n_bytes >= total) return ustring(s);
  if (n_bytes <= 0) return {};
  return mid_bytes(s, total - n_bytes + 1, n_bytes);
}

ustring mid_bytes(ustring_view s, long start, long n_bytes) {
  if (start < 1) start = 1;
  long from = start - 1;  // 0-based first byte
  long to = n_bytes < 0 ? byte_width(s) : from + n_bytes;
  // No byte asked: a character that the start falls inside has none of its bytes taken.
  if (to <= from) return {};
  ustring out;
  long pos = 0;
  for (char16_t c : s) {
    if (pos >= to) break;
    int w = char_bytes(c);
    long end = pos + w;
    if (pos >= from && end <= to) {
      out.push_back(c);
    } else if (end > from) {
      out.push_back(u' ');  // the cut splits this character: one byte of it is inside
    }
    pos = end;
  }
  return out;
}

ustring fit_bytes(ustring_view s, long n_bytes, bool right_align) {
  long w = byte_width(s);
  if (w == n_bytes) return ustring(s);
  if (w > n_bytes) return right_align ? right_bytes(s, n_bytes) : left_bytes(s, n_bytes);
  ustring pad(static_cast<size_t>(n_bytes - w), u' ');
  return right_align ? pad + ustring(s) : ustring(s) + pad;
}

long chars_in_bytes(ustring_view s, long bytes) {
  long used = 0, n = 0;
  for (char16_t c : s) {
    used += char_bytes(c);
    if (used > bytes) break;
    ++n;
  }
  return n;
}

namespace {

// The length of the well-formed UTF-8 character at `i` (its code point in `cp`), 0 when the byte
// there starts none: overlong forms, surrogates and code points above U+10FFFF are no
// characters, so a name never reads as another ("\xC0\xAF" is not "/").
size_t utf8_char(std::string_view s, size_t i, char32_t& cp) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = at(i);
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const unsigned char c = at(i + k);
    if (k == 1 ? (c < lo || c > hi) : (c & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (c & 0x3F);
  }
  return n;
}

void push_code_point(ustring& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Decodes well-formed UTF-8; `odd(byte)` gives the unit for a byte that starts no character.
template <typename Odd>
ustring decode_utf8(std::string_view s, Odd odd) {
  ustring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp;
    if (const size_t n = utf8_char(s, i, cp)) {
      push_code_point(out, cp);
      i += n;
    } else {
      out.push_back(odd(static_cast<unsigned char>(s[i])));
      ++i;
    }
  }
  return out;
}

bool is_high(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
bool is_low(char16_t c) { return c >= 0xDC00 && c < 0xE000; }
bool is_carried_byte(char16_t c) { return c >= kHostByteFirst && c <= kHostByteLast; }

// Encodes as UTF-8; a lone surrogate goes through `lone(unit, out)`.
template <typename Lone>
std::string encode_utf8(ustring_view s, Lone lone) {
  std::string out;
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (is_high(s[i]) && i + 1 < s.size() && is_low(s[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (is_high(s[i]) || is_low(s[i])) {
      lone(s[i], out);
      continue;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | cp >> 6));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | cp >> 12));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | cp >> 18));
      out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

// The three bytes a lone surrogate's code point would take: what to_host writes for one that
// carries no byte (no host name gives such a unit; a program may still make one).
void three_bytes(char16_t c, std::string& out) {
  out.push_back(static_cast<char>(0xE0 | c >> 12));
  out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace

ustring from_utf8(std::string_view s) {
  return decode_utf8(s, [](unsigned char) { return u'\uFFFD'; });
}

std::string to_utf8(ustring_view s) {
  return encode_utf8(s, [](char16_t c, std::string& out) { three_bytes(c, out); });
}

ustring from_host(std::string_view bytes) {
  return decode_utf8(
      bytes, [](unsigned char b) { return static_cast<char16_t>(kHostByteFirst - 0x80 + b); });
}

std::string to_host(ustring_view s) {
  return encode_utf8(s, [](char16_t c, std::string& out) {
    if (is_carried_byte(c)) {
      out.push_back(static_cast<char>(c - kHostByteFirst + 0x80));
    } else {
      three_bytes(c, out);
    }
  });
}

bool carries_bytes(ustring_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (is_high(s[i]) && i + 1 < s.size() && is_low(s[i + 1])) {
      ++i;
    } else if (is_high(s[i]) || is_low(s[i])) {
      return true;
    }
  }
  return false;
}

ustring escaped(ustring_view s) {
  if (!carries_bytes(s)) return ustring(s);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  ustring out;
  out.reserve(s.size() + 8);
  bool in_run = false;  // inside "<...>": the bytes of a run go in one pair of brackets
  const auto escape = [&](unsigned char b) {
    out += in_run ? u' ' : u'<';
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
    in_run = true;
  };
  const auto end_run = [&] {
    if (in_run) out += u'>';
    in_run = false;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (is_high(s[i]) && i + 1 < s.size() && is_low(s[i + 1])) {
      end_run();
      out += s[i];
      out += s[++i];
    } else if (is_carried_byte(s[i])) {
      escape(static_cast<unsigned char>(s[i] - kHostByteFirst + 0x80));
    } else if (is_high(s[i]) || is_low(s[i])) {
      std::string bytes;
      three_bytes(s[i], bytes);
      for (char b : bytes) escape(static_cast<unsigned char>(b));
    } else {
      end_run();
      out += s[i];
    }
  }
  end_run();
  return out;
}

// ---- Basic string functions --------------------------------------------------------------------

long Len(ustring_view s) { return static_cast<long>(s.size()); }

ustring Left(ustring_view s, long n) {
  if (n <= 0) return {};
  return ustring(s.substr(0, static_cast<size_t>(n)));
}

ustring Right(ustring_view s, long n) {
  if (n <= 0) return {};
  size_t k = static_cast<size_t>(n);
  return k >= s.size() ? ustring(s) : ustring(s.substr(s.size() - k));
}

ustring Mid(ustring_view s, long start, long n) {
  if (start < 1) start = 1;
  size_t from = static_cast<size_t>(start - 1);
  if (from >= s.size()) return {};
  return ustring(s.substr(from, n < 0 ? ustring_view::npos : static_cast<size_t>(n)));
}

long InStr(long start, ustring_view s, ustring_view find) {
  if (start < 1) start = 1;
  size_t from = static_cast<size_t>(start - 1);
  if (from > s.size()) return 0;
  if (find.empty()) return start;
  size_t p = s.find(find, from);
  return p == ustring_view::npos ? 0 : static_cast<long>(p + 1);
}

ustring LTrim(ustring_view s) {
  size_t b = s.find_first_not_of(u' ');
  return b == ustring_view::npos ? ustring() : ustring(s.substr(b));
}

ustring RTrim(ustring_view s) {
  size_t e = s.find_last_not_of(u' ');
  return e == ustring_view::npos ? ustring() : ustring(s.substr(0, e + 1));
}

ustring Trim(ustring_view s) { return LTrim(RTrim(s)); }

ustring UCase(ustring_view s) {
  ustring out(s);
  UCaseFrom(out);
  return out;
}

void UCaseFrom(ustring& s, size_t from) {
  for (size_t i = from; i < s.size(); ++i) {
    char16_t& c = s[i];
    if ((c >= u'a' && c <= u'z') || (c >= u'\uFF41' && c <= u'\uFF5A'))
      c = static_cast<char16_t>(c - 0x20);
  }
}

ustring LCase(ustring_view s) {
  ustring out(s);
  for (char16_t& c : out) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'\uFF21' && c <= u'\uFF3A'))
      c = static_cast<char16_t>(c + 0x20);
  }
  return out;
}

int AscW(ustring_view s) { return s.empty() ? 0 : static_cast<int>(s[0]); }

ustring ChrW(int code) { return ustring(1, static_cast<char16_t>(code & 0xFFFF)); }

ustring Space(long n) { return n > 0 ? ustring(static_cast<size_t>(n), u' ') : ustring(); }

ustring String(long n, char16_t c) {
  return n > 0 ? ustring(static_cast<size_t>(n), c) : ustring();
}

ustring Replace(ustring_view s, ustring_view find, ustring_view with) {
  if (find.empty()) return ustring(s);
  ustring out;
  size_t pos = 0;
  for (;;) {
    size_t p = s.find(find, pos);
    if (p == ustring_view::npos) break;
    out.append(s.substr(pos, p - pos));
    out.append(with);
    pos = p + find.size();
  }
  out.append(s.substr(pos));
  return out;
}

// Sorted eight bytes at a time, most significant first: each key's next eight bytes held as one
// number beside how many bytes it still has, so a comparison reads no string and moves 16 bytes.
// Keys alike so far are sorted again by their next eight bytes, run by run. At a million keys,
// reading them in no order, or moving larger items, costs more than the sort itself.
namespace {

struct Digit {
  std::uint64_t word;  // bytes [from, from + 8) of the key, big-endian, zero-padded
  std::uint32_t left;  // bytes of the key from `from`, at most 9 (9: more after these eight)
  std::uint32_t at;    // the key's position
};

bool operator<(const Digit& a, const Digit& b) {
  if (a.word != b.word) return a.word < b.word;
  if (a.left != b.left) return a.left < b.left;
  return a.at < b.at;
}

bool Alike(const Digit& a, const Digit& b) { return a.word == b.word && a.left == b.left; }

// Keys held as strings.
struct StringKeys {
  const std::vector<std::string_view>& keys;
  size_t size() const { return keys.size(); }
  void set(Digit& d, size_t from) const;
};

void StringKeys::set(Digit& d, size_t from) const {
  const std::string_view key = keys[d.at];
  const size_t left = key.size() - from;
  std::uint64_t word = 0;
  if (left >= 8) {
    std::memcpy(&word, key.data() + from, 8);
    word = __builtin_bswap64(word);
  } else {
    for (size_t k = 0; k < left; ++k)
      word |= std::uint64_t{static_cast<unsigned char>(key[from + k])} << (56 - 8 * k);
  }
  d.word = word;
  d.left = static_cast<std::uint32_t>(std::min<size_t>(left, 9));
}

// Reserved and advised before the first write: see PreferHugePages.
void Fresh(std::vector<Digit>& v, size_t n) {
  v.reserve(n);
  PreferHugePages(v.data(), n * sizeof(Digit));
  v.resize(n);
}

// Keys given eight bytes at a time.
struct WordKeys {
  const ByteKeys& keys;
  size_t size() const { return keys.size(); }
  void set(Digit& d, size_t from) const {
    std::uint32_t left = 0;
    d.word = keys.word(d.at, from, left);
    d.left = left;
  }
};

template <typename Keys>
void SortDigits(const Keys& keys, Digit* lo, Digit* hi, size_t from, bool words_set = false);

// Digits [lo, hi) sorted by the eight bytes from `from`: each run alike in them whose keys go on
// is sorted by the next eight.
template <typename Keys>
void SortTies(const Keys& keys, Digit* lo, Digit* hi, size_t from) {
  for (Digit* run = lo; run != hi;) {
    Digit* end = run + 1;
    while (end != hi && Alike(*end, *run)) ++end;
    if (end - run > 1 && run->left > 8) SortDigits(keys, run, end, from + 8);
    run = end;
  }
}

// Digits [a, a + n), whose keys are alike before `from` and which hold the eight bytes from it,
// sorted by a byte at a time from the word's most significant (part 8) to its least (1), then by
// left (0), each byte's runs sorted on by the next: a comparison sort guesses wrong at half its
// comparisons, and keys that share most of their bytes (codes with a common head, kanji lead
// bytes) are told apart in a pass or two. Parts in which every digit of a run is alike are passed
// over, and runs of a few are sorted by comparison. With `kDeeper` a run alike in all eight bytes
// whose keys go on is sorted by their next eight; without, it is left in the order of its
// positions, as std::sort leaves it. `spare` holds n digits.
constexpr size_t kFewDigits = 16;

template <bool kDeeper, typename Keys>
void SortByParts(const Keys& keys, Digit* a, size_t n, size_t from, Digit* spare,
                 int next_part = 8) {
  if (n < kFewDigits) {
    std::sort(a, a + n);
    if constexpr (kDeeper) SortTies(keys, a, a + n, from);
    return;
  }
  int part = -1;
  for (;; from += 8, next_part = 8) {
    std::uint64_t words_differ = 0;
    std::uint32_t lefts_differ = 0;
    for (size_t i = 0; i < n; ++i) {
      words_differ |= a[i].word ^ a[0].word;
      lefts_differ |= a[i].left ^ a[0].left;
    }
    part = next_part;
    while (part >= 1 && ((words_differ >> (8 * (part - 1))) & 0xff) == 0) --part;
    if (part == 0 && lefts_differ == 0) part = -1;
    if (part >= 0) break;
    if (!kDeeper || a[0].left <= 8) {
      // Alike in word and left: in the order of their positions.
      if (!std::is_sorted(a, a + n)) std::sort(a, a + n);
      return;
    }
    // Alike in these eight bytes, and the keys go on.
    for (size_t i = 0; i < n; ++i) keys.set(a[i], from + 8);
  }
  const auto key = [part](const Digit& d) -> unsigned {
    return part == 0 ? d.left : (d.word >> (8 * (part - 1))) & 0xff;
  };
  // Only the bytes between the least and the most met are stepped over: a run of a few dozen
  // kanji takes a few dozen of the 256.
  std::array<std::uint32_t, 257> run_from{};
  unsigned least = 255, most = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned k = key(a[i]);
    ++run_from[k + 1];
    least = std::min(least, k);
    most = std::max(most, k);
  }
  for (unsigned r = least + 1; r <= most + 1; ++r) run_from[r] += run_from[r - 1];
  std::array<std::uint32_t, 256> next;
  std::copy(run_from.begin() + least, run_from.begin() + most + 1, next.begin() + least);
  for (size_t i = 0; i < n; ++i) spare[next[key(a[i])]++] = a[i];
  std::copy(spare, spare + n, a);
  for (unsigned r = least; r <= most; ++r)
    if (const size_t size = run_from[r + 1] - run_from[r]; size > 1)
      SortByParts<kDeeper>(keys, a + run_from[r], size, from, spare + run_from[r], part - 1);
}

// Sorts digits [lo, hi), whose keys are alike in every byte before `from` and go on after it, by
// the rest of their keys. A long range is sorted in parts side by side and the parts merged two
// by two, then its runs sorted further in slices side by side. No two digits are equal (their
// positions differ), so the order is the one a single sort gives. With `words_set` the digits
// hold the eight bytes from `from` already.
template <typename Keys>
void SortDigits(const Keys& keys, Digit* lo, Digit* hi, size_t from, bool words_set) {
  const size_t n = static_cast<size_t>(hi - lo);
  if (n < 2) return;
  const size_t parts = PartsFor(n);
  const auto set_words = [&](Digit* a, Digit* b) {
    if (!words_set)
      for (Digit* d = a; d != b; ++d) keys.set(*d, from);
  };
  if (parts == 1) {
    set_words(lo, hi);
    std::unique_ptr<Digit[]> spare(n < kFewDigits ? nullptr : new Digit[n]);
    return SortByParts<true>(keys, lo, n, from, spare.get());
  }
  const auto sort_part = [&](Digit* a, Digit* b) {
    set_words(a, b);
    const size_t size = static_cast<size_t>(b - a);
    const std::unique_ptr<Digit[]> spare(new Digit[size]);
    SortByParts<false>(keys, a, size, from, spare.get());
  };
  // Keys alike in every byte so far go on to their next eight here, not one call deeper each.
  for (;; from += 8) {
    SideBySide(n, parts, [&](size_t, size_t a, size_t b) { sort_part(lo + a, lo + b); });
    std::vector<size_t> bounds;
    for (size_t p = 0; p <= parts; ++p) bounds.push_back(n * p / parts);
    std::vector<Digit> merged;
    Fresh(merged, n);
    Digit* in = lo;
    Digit* out = merged.data();
    for (size_t width = 1; width < parts; width *= 2) {
      const size_t merges = parts / (2 * width);
      SideBySide(merges, merges, [&](size_t m, size_t, size_t) {
        const size_t a = bounds[2 * width * m], mid = bounds[2 * width * m + width],
                     b = bounds[2 * width * (m + 1)];
        std::merge(in + a, in + mid, in + mid, in + b, out + a);
      });
      std::swap(in, out);
    }
    if (in != lo) std::copy(in, in + n, lo);
    if (!Alike(lo[0], hi[-1]) || lo[0].left <= 8) break;
    words_set = false;
  }
  // Slices end between runs, so that no run is split.
  std::vector<size_t> cuts{0};
  for (size_t p = 1; p < parts; ++p) {
    size_t at = std::max(n * p / parts, cuts.back());
    while (at > 0 && at < n && Alike(lo[at], lo[at - 1])) ++at;
    cuts.push_back(at);
  }
  cuts.push_back(n);
  SideBySide(parts, parts, [&](size_t p, size_t, size_t) {
    SortTies(keys, lo + cuts[p], lo + cuts[p + 1], from);
  });
}

// A long list in ranges of its keys' eight bytes after the head a sample of them shares (none
// for most lists; `txtCustomerName<n>` shares fifteen bytes, which put every key in one range),
// cut where the sample says the ranges come out about equal: each key's position goes to its
// range's stretch (each part of the list counts and moves its own keys), then the ranges are
// sorted each on its own, as many at once as there are parts, by whichever part is free. The
// ranges are in order already: no merge pass, and the last stretch of the sort is no longer than
// a range. A key without the sample's head goes to the first range or the last, before or after
// every key with it. Keys alike in the bytes ranged share a range, so its sort orders them by
// the rest.
template <typename Keys, typename Put>
void OrderInRanges(const Keys& keys, const Put& put) {
  const size_t n = keys.size(), parts = PartsFor(n);
  constexpr size_t kRanges = 256, kSamples = kRanges * 16, kLongestHead = 32;
  const auto digit_at = [&keys](size_t i, size_t from) {
    Digit d{0, 0, static_cast<std::uint32_t>(i)};
    keys.set(d, from);
    return d;
  };
  // The words every key of the sample has alike, each going on after it.
  std::vector<Digit> head;
  for (size_t from = 0; from < kLongestHead; from += 8) {
    const Digit first = digit_at(0, from);
    bool alike = first.left > 8;
    for (size_t s = 1; alike && s < kSamples; ++s)
      alike = Alike(digit_at(s * n / kSamples, from), first);
    if (!alike) break;
    head.push_back(first);
  }
  const size_t depth = head.size() * 8;
  // Without a head every range is cut by the first word; with one the first and the last hold
  // the keys without it.
  const size_t first_cut = head.empty() ? 0 : 1, cut_ranges = head.empty() ? kRanges : kRanges - 2;
  std::vector<std::uint64_t> sample(kSamples);
  for (size_t s = 0; s < kSamples; ++s) sample[s] = digit_at(s * n / kSamples, depth).word;
  std::sort(sample.begin(), sample.end());
  std::vector<std::uint64_t> cuts;  // range r holds the words from cuts[r - 1] to below cuts[r]
  for (size_t r = 1; r < cut_ranges; ++r) cuts.push_back(sample[r * kSamples / cut_ranges]);
  const auto range_of_key = [&](size_t i) {
    for (size_t w = 0; w < head.size(); ++w) {
      const Digit d = digit_at(i, w * 8);
      if (Alike(d, head[w])) continue;
      const bool before = d.word != head[w].word ? d.word < head[w].word : d.left < head[w].left;
      return static_cast<std::uint8_t>(before ? 0 : kRanges - 1);
    }
    const std::uint64_t word = digit_at(i, depth).word;
    return static_cast<std::uint8_t>(
        first_cut +
        static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), word) - cuts.begin()));
  };
  const auto beside_head = [&](size_t r) { return !head.empty() && (r == 0 || r == kRanges - 1); };
  // Each buffer is faulted in by the parts that fill it.
  const std::unique_ptr<std::uint8_t[]> range_of(new std::uint8_t[n]);
  PreferHugePages(range_of.get(), n);
  std::vector<std::array<size_t, kRanges>> next(parts);
  SideBySide(n, parts, [&](size_t p, size_t a, size_t b) {
    std::array<size_t, kRanges>& count = next[p];
    count.fill(0);
    for (size_t i = a; i < b; ++i) ++count[range_of[i] = range_of_key(i)];
  });
  std::vector<size_t> range_from(kRanges + 1, 0);
  for (size_t r = 0, at = 0; r < kRanges; ++r) {
    range_from[r] = at;
    for (std::array<size_t, kRanges>& count : next) at += std::exchange(count[r], at);
  }
  range_from[kRanges] = n;
  // Each key's ranged eight bytes are read again in list order as it is moved: a range's sort
  // then reads no key.
  const std::unique_ptr<Digit[]> placed(new Digit[n]);
  PreferHugePages(placed.get(), n * sizeof(Digit));
  SideBySide(n, parts, [&](size_t p, size_t a, size_t b) {
    std::array<size_t, kRanges>& at = next[p];
    for (size_t i = a; i < b; ++i) {
      const std::uint8_t r = range_of[i];
      Digit& d = placed[at[r]++];
      d.at = static_cast<std::uint32_t>(i);
      keys.set(d, beside_head(r) ? 0 : depth);
    }
  });
  std::atomic<size_t> next_range{0};
  SideBySide(parts, parts, [&](size_t, size_t, size_t) {
    for (size_t r; (r = next_range.fetch_add(1)) < kRanges;) {
      const size_t lo = range_from[r], hi = range_from[r + 1];
      SortDigits(keys, placed.get() + lo, placed.get() + hi, beside_head(r) ? 0 : depth, true);
      for (size_t k = lo; k < hi; ++k) put(k, placed[k].at);
    }
  });
}

// How key i compares with key j by their bytes: below 0 before, 0 alike, above 0 after.
template <typename Keys>
int Compare(const Keys& keys, size_t i, size_t j) {
  for (size_t from = 0;; from += 8) {
    Digit a{0, 0, static_cast<std::uint32_t>(i)}, b{0, 0, static_cast<std::uint32_t>(j)};
    keys.set(a, from);
    keys.set(b, from);
    if (a.word != b.word) return a.word < b.word ? -1 : 1;
    if (a.left != b.left) return a.left < b.left ? -1 : 1;
    if (a.left <= 8) return 0;
  }
}

// A list in order already, as a file that grew one code after the other is: kAscending when no key
// goes before the one ahead of it (the order is the positions as they are), kDescending when each
// goes before it (the positions backwards; no two alike, so none is kept in place). One look at
// each pair of neighbours, side by side, given up at the first pair that tells neither.
enum Presorted { kNeither, kAscending, kDescending };
template <typename Keys>
Presorted PresortedOf(const Keys& keys) {
  const size_t n = keys.size();
  if (n < 2) return kAscending;
  const size_t parts = PartsFor(n);
  std::atomic<bool> up{true}, down{true};
  SideBySide(n - 1, parts, [&](size_t, size_t a, size_t b) {
    for (size_t i = a; i < b; ++i) {
      const int c = Compare(keys, i, i + 1);
      if (c > 0) up.store(false, std::memory_order_relaxed);
      if (c <= 0) down.store(false, std::memory_order_relaxed);
      if (!up.load(std::memory_order_relaxed) && !down.load(std::memory_order_relaxed)) return;
    }
  });
  return up ? kAscending : down ? kDescending : kNeither;
}

// The positions of n keys as PresortedOf tells them, first to last.
template <typename Put>
bool PutPresorted(Presorted presorted, size_t n, const Put& put) {
  if (presorted == kNeither) return false;
  SideBySide(n, PartsFor(n), [&](size_t, size_t a, size_t b) {
    for (size_t k = a; k < b; ++k)
      put(k, static_cast<std::uint32_t>(presorted == kAscending ? k : n - 1 - k));
  });
  return true;
}

template <typename Keys>
std::vector<size_t> OrderOf(const Keys& keys) {
  if (keys.size() > UINT32_MAX) throw std::length_error("a list of more than 4G keys");
  if (const Presorted presorted = PresortedOf(keys); presorted != kNeither) {
    std::vector<size_t> order(keys.size());
    PutPresorted(presorted, keys.size(), [&order](size_t k, std::uint32_t at) { order[k] = at; });
    return order;
  }
  if (PartsFor(keys.size()) > 1) {
    std::vector<size_t> order;
    order.reserve(keys.size());
    PreferHugePages(order.data(), keys.size() * sizeof(size_t));
    order.resize(keys.size());
    OrderInRanges(keys, [&order](size_t k, std::uint32_t at) { order[k] = at; });
    return order;
  }
  std::vector<Digit> digits;
  Fresh(digits, keys.size());
  for (size_t i = 0; i < digits.size(); ++i) digits[i].at = static_cast<std::uint32_t>(i);
  SortDigits(keys, digits.data(), digits.data() + digits.size(), 0);
  std::vector<size_t> order;
  order.reserve(digits.size());
  PreferHugePages(order.data(), digits.size() * sizeof(size_t));
  for (const Digit& d : digits) order.push_back(d.at);
  return order;
}

}  // namespace

std::vector<size_t> StableByteOrder(const std::vector<std::string_view>& keys) {
  return OrderOf(StringKeys{keys});
}

std::vector<size_t> StableByteOrder(const ByteKeys& keys) { return OrderOf(WordKeys{keys}); }

std::optional<std::vector<int32_t>> PresortedValues(const ByteKeys& keys,
                                                    const std::vector<int32_t>& values) {
  if (values.size() != keys.size()) throw std::invalid_argument("a value for every key");
  const Presorted presorted = PresortedOf(WordKeys{keys});
  if (presorted == kNeither) return std::nullopt;
  std::vector<int32_t> out(values.size());
  PutPresorted(presorted, values.size(),
               [&out, &values](size_t k, std::uint32_t at) { out[k] = values[at]; });
  return out;
}

std::vector<int32_t> StableByteOrder(const ByteKeys& keys, const std::vector<int32_t>& values) {
  if (values.size() != keys.size()) throw std::invalid_argument("a value for every key");
  std::vector<int32_t> out;
  out.reserve(values.size());
  PreferHugePages(out.data(), values.size() * sizeof(int32_t));
  if (std::optional<std::vector<int32_t>> presorted = PresortedValues(keys, values))
    return std::move(*presorted);
  if (PartsFor(keys.size()) == 1) {
    for (size_t at : OrderOf(WordKeys{keys})) out.push_back(values[at]);
    return out;
  }
  out.resize(values.size());
  OrderInRanges(WordKeys{keys},
                [&out, &values](size_t k, std::uint32_t at) { out[k] = values[at]; });
  return out;
}

size_t PartsFor(size_t n) { return n < (1 << 16) ? 1 : 8; }

bool WorthAThread(size_t n) { return n >= (1 << 14); }

size_t LinePartsFor(size_t n) { return n < (1 << 12) ? 1 : 8; }

namespace {

constexpr auto kSpinForParts = std::chrono::milliseconds(1);

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// The parts of one SideBySide call, shared with the helpers that take some of them.
struct PartsShared {
  std::atomic<size_t> next{0}, done{0};
  size_t n = 0, parts = 0;
  const std::function<void(size_t, size_t, size_t)>* work = nullptr;  // lives while parts are undone

  void take() {
    for (size_t p; (p = next.fetch_add(1, std::memory_order_relaxed)) < parts;) {
      (*work)(p, n * p / parts, n * (p + 1) / parts);
      if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == parts) done.notify_all();
    }
  }
};

// Threads that take parts, kept a short while after: a list's fill makes several calls in a row,
// and starting a thread costs more than a part of a few thousand lines. An idle one sleeps, and
// ends after kLinger without work, so that an idle program, or a test about to fork, is left
// with its own thread alone.
class Helpers {
 public:
  // Asks `wanted` helpers to take parts of `shared`: those waiting, and as many more started as
  // are missing, up to a helper a processor besides the caller.
  void call(const std::shared_ptr<PartsShared>& shared, size_t wanted) {
    size_t start = 0;
    {
      const std::lock_guard<std::mutex> hold(m_);
      calls_.push_back({shared, wanted});
      const size_t most = std::max(1u, std::thread::hardware_concurrency()) - 1;
      if (wanted > waiting_ && helpers_ < most)
        start = std::min(wanted - waiting_, most - helpers_);
      helpers_ += start;
    }
    woken_.notify_all();
    for (size_t t = 0; t < start; ++t) {
      try {
        std::thread([this] { serve(); }).detach();
      } catch (const std::system_error&) {
        // No thread to be had: the caller takes the parts itself.
        const std::lock_guard<std::mutex> hold(m_);
        helpers_ -= start - t;
        if (helpers_ == 0) calls_.clear();  // none left to take them
        break;
      }
    }
  }

 private:
  static constexpr auto kLinger = std::chrono::milliseconds(100);
  struct Call {
    std::shared_ptr<PartsShared> shared;
    size_t wanted;
  };

  void serve() {
    std::unique_lock<std::mutex> hold(m_);
    for (;;) {
      while (!calls_.empty()) {
        Call& c = calls_.front();
        const std::shared_ptr<PartsShared> shared = c.shared;
        if (--c.wanted == 0) calls_.pop_front();
        hold.unlock();
        shared->take();
        hold.lock();
      }
      ++waiting_;
      const bool called = woken_.wait_for(hold, kLinger, [this] { return !calls_.empty(); });
      --waiting_;
      if (!called) {
        --helpers_;
        return;
      }
    }
  }

  std::mutex m_;
  std::condition_variable woken_;
  std::deque<Call> calls_;
  size_t helpers_ = 0, waiting_ = 0;
};

// Never destroyed: a helper may still be ending as the program exits.
Helpers& TheHelpers() {
  static Helpers* const helpers = new Helpers;
  return *helpers;
}

}  // namespace

void SideBySide(size_t n, size_t parts, const std::function<void(size_t, size_t, size_t)>& work) {
  // More parts than processors are taken in turn by a thread a processor, the caller's one of
  // them: on a busy machine a thread that gets less of its processor takes fewer parts, and the
  // end waits for one small part, not for a slow thread's share. A helper that has not begun when
  // the parts are all taken is not waited for either: it finds none left.
  const size_t threads = std::min<size_t>(parts, std::max(1u, std::thread::hardware_concurrency()));
  const auto shared = std::make_shared<PartsShared>();
  shared->n = n;
  shared->parts = parts;
  shared->work = &work;
  if (threads > 1) TheHelpers().call(shared, threads - 1);
  shared->take();
  // A part a helper began ends within a part's time: looked for without sleeping a while first.
  // Beside busy processes a thread that sleeps gets its processor back only when the one running
  // there has had its turn, milliseconds later.
  const auto spin_until = std::chrono::steady_clock::now() + kSpinForParts;
  for (unsigned turn = 0; shared->done.load(std::memory_order_acquire) < parts; ++turn) {
    CpuRelax();
    if (turn % 64 == 0 && std::chrono::steady_clock::now() > spin_until) break;
  }
  for (size_t done; (done = shared->done.load(std::memory_order_acquire)) < parts;)
    shared->done.wait(done, std::memory_order_acquire);
}

}  // namespace qx::text
