// Text model: UTF-16 inside the programs, CP932 bytes only at the file boundary.
//
// Two counts exist and are never mixed: characters (UTF-16 units: caret positions, Mid, Len, InStr)
// and bytes of the Japanese ANSI code page CP932 (item widths, record fields). A name that holds a
// byte count says so ("bytes", "width").
#pragma once

#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::text {

using ustring = std::u16string;
using ustring_view = std::u16string_view;

// ---- CP932 at the file boundary -------------------------------------------------------------

// Encodes text as CP932. Gives nullopt when a character has no CP932 form.
std::optional<std::string> to_cp932(ustring_view s);
// Encodes text as CP932, putting `fallback` (one byte) for every character with no CP932 form.
std::string to_cp932_lossy(ustring_view s, char fallback = '?');
void append_cp932_lossy(std::string& out, ustring_view s, char fallback = '?');
// Decodes CP932 bytes. A lead byte and the byte after it that form no character become one U+30FB
// ("・", two columns); any other byte that is no character, a lead byte at the end included,
// becomes "?". A damaged file thus still shows, each bad spot as wide as its bytes.
ustring from_cp932(std::string_view bytes);
void append_from_cp932(ustring& out, std::string_view bytes);
// As append_from_cp932, only the characters that fit in `columns` bytes of CP932 (char_bytes),
// up to the first that does not: the columns they take.
long append_from_cp932_within(ustring& out, std::string_view bytes, long columns);
// The character at `bytes[at]`, as from_cp932 reads it; `at` moves past its bytes.
char16_t next_from_cp932(std::string_view bytes, size_t& at);
// How append_cp932_lossy's bytes of `a` and of `b` (fallback "?") compare, each byte a-z read as
// A-Z (-1, 0 or 1, as the strings of those bytes would): a list's order of two lines, without
// their keys made (mostly the first characters that differ decide).
int compare_cp932_upper(ustring_view a, ustring_view b);
// True when every character of the bytes comes back as its own bytes through from_cp932 and
// append_cp932_lossy: no bad sequence, no code whose character the code page writes otherwise (a
// duplicate such as the NEC-selected IBM extensions). Such bytes are their own list key, the
// letters folded, without a trip through UTF-16.
bool cp932_kept(std::string_view bytes);

// True when the character has a CP932 form (a single UTF-16 unit; surrogates never have one).
bool has_cp932(char16_t c);
// True when every character of the text has a CP932 form.
bool is_cp932(ustring_view s);

// Maps what a typist or a paste may bring in to what the code page holds. The yen sign U+00A5
// becomes "\"; the forms Linux input methods and UTF-8 text give some symbols become the ones
// CP932 reads its codes as: wave dash U+301C to ～ U+FF5E, minus U+2212 to － U+FF0D, U+2016 to
// ∥ U+2225, em dash U+2014 to ― U+2015, ¢ £ ¬ (U+00A2, U+00A3, U+00AC) to their full-width
// forms U+FFE0, U+FFE1, U+FFE2; the kana the code page holds only in katakana become their
// katakana twins (ゔ ゕ ゖ to ヴ ヵ ヶ), the combining voicing marks the spacing ゛ ゜, and ゠ ＝.
// Other characters are returned unchanged.
char16_t normalize_input(char16_t c);
ustring normalize_input(ustring_view s);

// A combining voicing mark (U+3099 voiced, U+309A semi-voiced) that comes as a character of its own
// right after `before` (a typing tool that sends text decomposed): the kana the two make, to stand
// in `before`'s place (か: が, ハ: パ); after a half-width katakana that takes the mark, the
// half-width mark that follows it (ｶ: ﾞ). 0 when they make nothing the code page holds: the mark
// then stands alone (normalize_input).
char16_t compose_mark(char16_t before, char16_t mark);

// The order that sorts byte strings (bytes compared unsigned, a prefix first), equal ones kept in
// the order given: the positions of `keys`, first to last.
std::vector<size_t> StableByteOrder(const std::vector<std::string_view>& keys);
// The same over keys that are not held as strings (fields read in place and changed on the way):
// eight bytes at a time, asked for from several threads at once.
class ByteKeys {
 public:
  virtual ~ByteKeys() = default;
  virtual size_t size() const = 0;
  // Bytes [from, from + 8) of key i as one number, big-endian, zeros past the key's end, and in
  // `left` how many bytes the key has from `from` on, at most 9 (9: more after these eight).
  // `from` is a multiple of 8 not past the key's end.
  virtual std::uint64_t word(size_t i, size_t from, std::uint32_t& left) const = 0;
};
std::vector<size_t> StableByteOrder(const ByteKeys& keys);
// The same order given as `values` (one a key) in it: the value of each key, first to last.
std::vector<int32_t> StableByteOrder(const ByteKeys& keys, const std::vector<int32_t>& values);
// That order when the keys are in it already (none goes before the one ahead of it) or in its
// reverse (each goes before the one ahead of it), as a file that grew one code after the other
// is: `values` as they are, or backwards. None for other keys, told within a few of them. One
// look at each pair of neighbours: no more than reading the keys once.
std::optional<std::vector<int32_t>> PresortedValues(const ByteKeys& keys,
                                                    const std::vector<int32_t>& values);

// Runs `work(part, from, to)` on `parts` consecutive slices of [0, n), side by side on up to a
// thread a processor (the caller's one of them), each thread taking the next part not begun, and
// returns when all are done: the work of a list of a million lines spread over the processors.
void SideBySide(size_t n, size_t parts, const std::function<void(size_t, size_t, size_t)>& work);
// How many parts a list of n lines is worth cutting into: a power of two.
size_t PartsFor(size_t n);
// Whether a step over n lines or records (a few hundred nanoseconds each) is worth handing to
// another thread and waiting for it: below it the thread's start, and on a busy machine its wait
// for a processor, cost more than the work.
bool WorthAThread(size_t n);
// How many parts making n lines of a list, or their keys, from stored bytes is worth cutting
// into: the caller takes parts too and waits for no thread that has not begun, so a few thousand
// lines are worth the processors.
size_t LinePartsFor(size_t n);

// ---- byte widths ----------------------------------------------------------------------------

// Bytes the character takes in CP932: 1 for U+0000-U+007F and half-width katakana U+FF61-U+FF9F,
// 2 for everything else.
inline int char_bytes(char16_t c) { return (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2; }
inline bool is_double_byte(char16_t c) { return char_bytes(c) == 2; }
// Byte width of a text.
long byte_width(ustring_view s);

// Cuts by bytes. A double-byte character that a cut splits is replaced by one blank, so the result
// is exactly as many bytes wide as were asked for (or the whole text when it is shorter).
ustring left_bytes(ustring_view s, long n_bytes);
ustring right_bytes(ustring_view s, long n_bytes);
// Bytes from the 1-based byte position `start`, `n_bytes` of them (negative: to the end).
ustring mid_bytes(ustring_view s, long start, long n_bytes = -1);
// Pads with blanks (on the right, or on the left when `right_align`) to `n_bytes`, or cuts to it
// (keeping the first bytes, or the last bytes when `right_align`).
ustring fit_bytes(ustring_view s, long n_bytes, bool right_align = false);

// Character index (0-based) at which the byte offset `bytes` falls: the count of characters whose
// bytes end at or before it.
long chars_in_bytes(ustring_view s, long bytes);

// ---- UTF-8 for logs, tests and the front end --------------------------------------------------

// Well-formed UTF-8 only: a byte that starts no character (an overlong form, a surrogate's
// bytes, a cut sequence) becomes U+FFFD. For texts; names of the host's files go through
// from_host.
ustring from_utf8(std::string_view s);
std::string to_utf8(ustring_view s);

// ---- host bytes: file names, folders and the command line ------------------------------------

// The host's names are bytes, mostly UTF-8 but not always ("d\xFF" from another system, a CP932
// name). from_host reads the well-formed UTF-8 in them as characters and carries every other
// byte b as the unit U+DC00 + b (U+DC80-U+DCFF, a lone low surrogate, which no character is);
// to_host gives the bytes back. So to_host(from_host(b)) == b for every b, and names that differ
// in their bytes stay different texts: "d\xFF" is never "d\xEF\xBF\xBD" ("d\uFFFD").
inline constexpr char16_t kHostByteFirst = 0xDC80, kHostByteLast = 0xDCFF;
ustring from_host(std::string_view bytes);
std::string to_host(ustring_view s);
// Whether the text holds a lone surrogate (a carried byte, or one a program made).
bool carries_bytes(ustring_view s);
// The text as a person reads it: each run of carried bytes as their hex values in angle brackets,
// upper case, a blank between ("d\xFF" shows as "d<FF>", "d\xC0\xAFx" as "d<C0 AF>x"); a lone
// surrogate that carries no byte as the three bytes to_host writes for it. Neither "<" nor ">"
// may stand in a Windows name, and "\" separates in every path these programs read, so the
// escape never reads as another name a program could open. Texts without lone surrogates come
// back unchanged.
ustring escaped(ustring_view s);

// ---- Basic string functions (characters, 1-based where Basic is) ------------------------------

long Len(ustring_view s);
ustring Left(ustring_view s, long n);
ustring Right(ustring_view s, long n);
// Mid$(s, start[, n]): start is 1-based; n < 0 means to the end.
ustring Mid(ustring_view s, long start, long n = -1);
// InStr([start,] s, find): 1-based position of `find` in `s` from `start`, 0 when absent.
// An empty `find` gives `start` (when start <= Len+1).
long InStr(long start, ustring_view s, ustring_view find);
inline long InStr(ustring_view s, ustring_view find) { return InStr(1, s, find); }
// Trims only U+0020, as the Basic functions do.
ustring Trim(ustring_view s);
ustring LTrim(ustring_view s);
ustring RTrim(ustring_view s);
// Case mapping of ASCII letters and full-width Latin letters only.
ustring UCase(ustring_view s);
// UCase of the text from `from` on, in place: a list of a million lines makes no string a line.
void UCaseFrom(ustring& s, size_t from = 0);
ustring LCase(ustring_view s);
// Code of the first character (its UTF-16 unit); 0 for an empty text.
int AscW(ustring_view s);
ustring ChrW(int code);
ustring Space(long n);
ustring String(long n, char16_t c);
// Replace all occurrences of `find` (not empty) with `with`.
ustring Replace(ustring_view s, ustring_view find, ustring_view with);

}  // namespace qx::text
