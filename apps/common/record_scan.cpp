#include <sys/stat.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>

#include "apps/common/record_file.h"
#include "apps/common/record_parts.h"
#include "apps/common/record_texts.h"
#include "apps/common/undo_journal.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {

namespace {

using std::u16string;

// A torn append holds the start of a record: a line end in it (an LF, a CR before anything) means
// another program's record, or a record moved there, never a write cut short.
bool tail_is_torn(const char* bytes, size_t size) {
  if (std::memchr(bytes, '\n', size)) return false;
  // A write cut right after its CR: that CR is the tail's last byte.
  return size == 0 || !std::memchr(bytes, '\r', size - 1);
}

// How many of the `size` bytes lie below 14, which takes in every CR, LF and NUL (and the other
// control bytes, which no CP932 text holds either): one compare a byte, 32 bytes a step, each
// lane's count in a byte of its own for up to 255 steps. It costs about what a copy of the bytes
// costs; a plain loop was left a byte at a time by the compiler and cost the one-off search more
// than its read of the file. Where the processor has AVX2 a step is one instruction, else two.
#if defined(__x86_64__)
#define QX_WIDE_STEPS __attribute__((target_clones("avx2", "default")))
#else
#define QX_WIDE_STEPS
#endif
QX_WIDE_STEPS size_t LowBytes(const char* bytes, size_t size) {
  using Lanes = unsigned char __attribute__((vector_size(32)));
  constexpr size_t kLanes = sizeof(Lanes);
  const Lanes below = Lanes{} + 14;
  size_t total = 0, at = 0;
  while (size - at >= kLanes) {
    Lanes counts{};
    const size_t steps = std::min<size_t>((size - at) / kLanes, 255);
    for (size_t i = 0; i < steps; ++i, at += kLanes) {
      Lanes v;
      std::memcpy(&v, bytes + at, kLanes);
      // A lane that is below is all ones: taking it away counts one.
      counts -= reinterpret_cast<Lanes>(v < below);
    }
    for (size_t lane = 0; lane < kLanes; ++lane) total += counts[lane];
  }
  for (; at < size; ++at) total += static_cast<unsigned char>(bytes[at]) < 14;
  return total;
}

// Records up to this long are looked at 32 bytes a step, the others one at a time: short ones
// cost a loop over records more than their bytes.
constexpr size_t kShortRecord = 32;

constexpr size_t kShortTablesPay = 2048;

// How many of the first of `records` short records of `length` bytes are whole, 32 bytes a step
// against the places their status and CR LF fall in each step (the same every
// length / gcd(length, 32) steps), with no byte below 14 elsewhere; 0 when one of them may not be
// (a tab is no damage), which the caller then looks at record by record.
QX_WIDE_STEPS size_t WholeShortRecords(const char* bytes, size_t records, size_t length) {
  using Lanes = unsigned char __attribute__((vector_size(32)));
  constexpr size_t kLanes = sizeof(Lanes);
  // In each step's place: the bits that must be `want` (a CR or LF whole; a status but for its
  // last bit, which tells live from deleted) and where a byte below 14 belongs.
  static_assert(kLive == (kDeleted | 1) && (kDeleted & 1) == 0);
  const size_t period = length / std::gcd(length, kLanes);
  Lanes care[kShortRecord], want[kShortRecord], low[kShortRecord];
  // A byte's place in its record counted along, not divided out: this is made for every block.
  for (size_t c = 0, at = 0; c < period; ++c)
    for (size_t k = 0; k < kLanes; ++k, at = at + 1 == length ? 0 : at + 1) {
      const bool end = at >= length - 2;
      care[c][k] = end ? 0xff : at == 0 ? 0xfe : 0;
      want[c][k] = at == length - 2 ? '\r' : at == length - 1 ? '\n' : at == 0 ? kDeleted : 0;
      low[c][k] = end ? 0xff : 0;
    }
  const Lanes kBelow = Lanes{} + 14;
  const size_t steps = records * length / kLanes;
  Lanes bad{};
  for (size_t c = 0, p = 0; c < steps; ++c, p = p + 1 == period ? 0 : p + 1) {
    Lanes v;
    std::memcpy(&v, bytes + c * kLanes, kLanes);
    bad |= ((v & care[p]) ^ want[p]) | (reinterpret_cast<Lanes>(v < kBelow) ^ low[p]);
  }
  uint64_t words[kLanes / 8];
  std::memcpy(words, &bad, sizeof words);
  if (words[0] | words[1] | words[2] | words[3]) return 0;
  return steps * kLanes / length;
}

}  // namespace

// Two of the key's bytes are looked for at once, its first and its last that is not a blank (a
// code's last digit tells most codes sharing its head apart; a field's padding would not), 32
// places a step; only a step where both turn up is compared whole.
QX_WIDE_STEPS const char* FindBytes(const char* at, const char* end, std::string_view key) {
  const size_t n = key.size();
  if (n == 0 || at > end || static_cast<size_t>(end - at) < n) return nullptr;
  size_t j = n - 1;
  while (j > 1 && key[j] == ' ') --j;
  using Lanes = unsigned char __attribute__((vector_size(32)));
  constexpr size_t kLanes = sizeof(Lanes);
  const Lanes first = Lanes{} + static_cast<unsigned char>(key[0]);
  const Lanes other = Lanes{} + static_cast<unsigned char>(key[j]);
  const char* const last = end - n;  // the last place a match may begin
  for (; static_cast<size_t>(last - at) >= kLanes; at += kLanes) {
    Lanes head, tail;
    std::memcpy(&head, at, kLanes);
    std::memcpy(&tail, at + j, kLanes);
    const auto both = (head == first) & (tail == other);
    uint64_t words[kLanes / 8];
    std::memcpy(words, &both, sizeof words);
    if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
    for (size_t k = 0; k < kLanes; ++k)
      if (both[k] && std::memcmp(at + k, key.data(), n) == 0) return at + k;
  }
  for (; at <= last; ++at)
    if (at[0] == key[0] && std::memcmp(at, key.data(), n) == 0) return at;
  return nullptr;
}

struct ShortRecordLook::Tables {
  size_t period = 1, width = 0, last_at = 0, before_last_at = 0;
  bool blind = false;
  // For each step of a period, a byte a lane: `thr` less the byte (its last bit dropped where it
  // is a status, `care`) is `expect` in a whole record: a status "0" or "1" leaves 1, a CR 1, an
  // LF 4 and every other byte, 14 or over, 0. Each row lies within a cache line: a load across
  // two lines cost the quick look a fifth more.
  alignas(kStep) unsigned char care[kLongest][kStep], thr[kLongest][kStep], expect[kLongest][kStep];
  uint32_t field[kLongest] = {};  // bit k: a key field begins at the step's byte k
  std::string key;
  // The quick look's: a byte less `low` (wrapping) is at most `span` where the byte is as a whole
  // record holds it there. At the key's last byte that is not a blank the bytes from that byte
  // up are held back too, so that a field which may hold the key is held back with damage.
  alignas(kStep) unsigned char low[kLongest][kStep], span[kLongest][kStep];
  bool quick = false;
};

ShortRecordLook::ShortRecordLook(size_t length, size_t offset, std::string_view key, bool blind) {
  auto t = std::make_shared<Tables>();
  static_assert(kLive == (kDeleted | 1) && (kDeleted & 1) == 0 && '\r' < 14 && '\n' < 14);
  t->period = length / std::gcd(length, kStep);
  for (size_t c = 0, at = 0; c < t->period; ++c)
    for (size_t k = 0; k < kStep; ++k, at = at + 1 == length ? 0 : at + 1) {
      t->care[c][k] = at == 0 ? 0xfe : 0xff;
      t->thr[c][k] = at == 0 ? kDeleted + 1 : 14;
      t->expect[c][k] = at == 0            ? 1
                        : at == length - 2 ? 14 - '\r'
                        : at == length - 1 ? 14 - '\n'
                                           : 0;
      if (at == offset) t->field[c] |= uint32_t{1} << k;
    }
  t->key = key;
  t->width = key.size();
  t->blind = blind;
  // The last bytes that are not blanks, besides the first: codes sharing their head ("V0...")
  // differ in their last digits, and a field's padding tells nothing.
  size_t j = key.size() - 1;
  while (j > 1 && key[j] == ' ') --j;
  t->last_at = j;
  t->before_last_at = j > 1 ? j - 1 : 0;
  // The quick look holds back a field whose byte at last_at is the key's or above (either case
  // where blind: the capital is the lower), so that key byte must stand above the control bytes
  // and the blank that pads most fields, and fall inside the record's text.
  auto last = static_cast<unsigned char>(key[j]);
  if (blind && last >= 'a' && last <= 'z') last -= 0x20;
  const size_t last_place = offset + j;
  t->quick = last > ' ' && last_place > 0 && last_place < length - 2;
  for (size_t c = 0, at = 0; c < t->period; ++c)
    for (size_t k = 0; k < kStep; ++k, at = at + 1 == length ? 0 : at + 1) {
      t->low[c][k] = at == 0 ? kDeleted : at == length - 2 ? '\r' : at == length - 1 ? '\n' : 14;
      t->span[c][k] = at == 0                        ? 1
                      : at >= length - 2             ? 0
                      : at == last_place && t->quick ? last - 1 - 14
                                                     : 255 - 14;
    }
  tables_ = std::move(t);
}

namespace {

using Seen = ShortRecordLook::Seen;

// Whether the field at `at` holds the key, in either case where the key's letters are small and
// the look is blind.
bool HoldsKey(const ShortRecordLook::Tables& t, const char* at) {
  if (!t.blind) return std::memcmp(at, t.key.data(), t.width) == 0;
  for (size_t i = 0; i < t.width; ++i) {
    const auto c = static_cast<unsigned char>(at[i]);
    if ((c >= 'A' && c <= 'Z' ? c | 0x20 : c) != static_cast<unsigned char>(t.key[i])) return false;
  }
  return true;
}

// Of the steps' places, those whose field holds the key.
uint32_t Holding(const ShortRecordLook::Tables& t, const char* step, uint32_t places) {
  uint32_t holding = 0;
  for (uint32_t left = places; left != 0; left &= left - 1) {
    const int k = std::countr_zero(left);
    if (HoldsKey(t, step + k)) holding |= uint32_t{1} << k;
  }
  return holding;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i Load32(const void* at) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline __m256i Splat(int c) {
  return _mm256_set1_epi8(static_cast<char>(c));
}

// A bit for each of the step's bytes that is `key`, a letter's case bit set first where blind.
template <bool kBlind>
__attribute__((target("avx2"))) inline uint32_t Lanes32(__m256i v, __m256i key, __m256i fold) {
  return static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(kBlind ? _mm256_or_si256(v, fold) : v, key)));
}

// Three vector steps for the whole check and two or three for the key's bytes, each ending in a
// mask of bits that the integer units take on: the vector units are what a step waits for. No
// call is made inside the loop, which would cost the registers holding the key.
template <bool kBlind, bool kThree, bool kFirst>
__attribute__((target("avx2"))) Seen NextAvx2(const ShortRecordLook::Tables& t, const char* bytes,
                                              size_t from, size_t steps) {
  const auto fold_of = [&](size_t i) {
    const auto c = static_cast<unsigned char>(t.key[i]);
    return kBlind && c >= 'a' && c <= 'z' ? 0x20 : 0;
  };
  const __m256i k0 = Splat(t.key[0]), f0 = Splat(fold_of(0));
  const __m256i kl = Splat(t.key[t.last_at]), fl = Splat(fold_of(t.last_at));
  const __m256i kb = Splat(t.key[t.before_last_at]), fb = Splat(fold_of(t.before_last_at));
  size_t p = from % t.period;
  for (size_t c = from; c < steps; ++c) {
    const char* at = bytes + c * ShortRecordLook::kStep;
    const __m256i v = Load32(at);
    const auto whole = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(
        _mm256_subs_epu8(Load32(t.thr[p]), _mm256_and_si256(v, Load32(t.care[p]))),
        Load32(t.expect[p]))));
    uint32_t places = t.field[p] & Lanes32<kBlind>(Load32(at + t.last_at), kl, fl);
    if (kThree) places &= Lanes32<kBlind>(Load32(at + t.before_last_at), kb, fb);
    if (kFirst) places &= Lanes32<kBlind>(v, k0, f0);
    if ((~whole | places) != 0) return {c, places, whole != UINT32_MAX};
    p = p + 1 == t.period ? 0 : p + 1;
  }
  return {steps, 0, false};
}

template <bool kFirst>
Seen NextAvx2Of(const ShortRecordLook::Tables& t, const char* bytes, size_t from, size_t steps) {
  const bool three = t.before_last_at != 0;
  if (t.blind)
    return three ? NextAvx2<true, true, kFirst>(t, bytes, from, steps)
                 : NextAvx2<true, false, kFirst>(t, bytes, from, steps);
  return three ? NextAvx2<false, true, kFirst>(t, bytes, from, steps)
               : NextAvx2<false, false, kFirst>(t, bytes, from, steps);
}

// Four steps at a time, two table loads and two vector steps each: the first of four steps from
// `from` that holds a byte the quick tables hold back, or where fewer than four are left. The
// look above loads five times a step, and the loads are what it waits for.
__attribute__((target("avx2"))) size_t QuickAvx2(const ShortRecordLook::Tables& t,
                                                 const char* bytes, size_t from, size_t steps) {
  constexpr size_t kFour = 4;
  size_t p = from % t.period, c = from;
  for (; steps - c >= kFour; c += kFour) {
    const char* at = bytes + c * ShortRecordLook::kStep;
    __m256i held = _mm256_setzero_si256();
#pragma GCC unroll 4
    for (size_t i = 0; i < kFour; ++i) {
      const __m256i v = Load32(at + i * ShortRecordLook::kStep);
      held = _mm256_or_si256(
          held, _mm256_subs_epu8(_mm256_sub_epi8(v, Load32(t.low[p])), Load32(t.span[p])));
      p = p + 1 == t.period ? 0 : p + 1;
    }
    if (!_mm256_testz_si256(held, held)) return c;
  }
  return c;
}
#endif

// The same a byte at a time, where the processor lacks the vector steps.
Seen NextPlain(const ShortRecordLook::Tables& t, const char* bytes, size_t from, size_t steps) {
  size_t p = from % t.period;
  for (size_t c = from; c < steps; ++c) {
    const char* at = bytes + c * ShortRecordLook::kStep;
    bool whole = true;
    for (size_t k = 0; k < ShortRecordLook::kStep; ++k) {
      const auto b = static_cast<unsigned char>(at[k]);
      const int left = std::max(0, t.thr[p][k] - (b & t.care[p][k]));
      whole &= left == t.expect[p][k];
    }
    if (!whole) return {c, 0, true};
    if (t.field[p] != 0) return {c, t.field[p], false};
    p = p + 1 == t.period ? 0 : p + 1;
  }
  return {steps, 0, false};
}

}  // namespace

// The key's first byte is looked at too only once its last bytes alone have let a few fields
// through that do not hold it: codes share their head far more often than their last digits.
ShortRecordLook::Seen ShortRecordLook::Next(const char* bytes, size_t from, size_t steps) const {
  const Tables& t = *tables_;
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
  int misses = 0;
  // Steps the quick look held back for nothing: past a few, the key's byte is common where it
  // stands, and the look above goes on alone.
  int held_for_nothing = 0;
  for (;;) {
#if defined(__x86_64__)
    const auto exact = [&](size_t first, size_t end) {
      return misses < 4 ? NextAvx2Of<false>(t, bytes, first, end)
                        : NextAvx2Of<true>(t, bytes, first, end);
    };
    Seen seen;
    if (avx2 && t.quick && held_for_nothing < 6) {
      const size_t held = QuickAvx2(t, bytes, from, steps);
      const size_t end = std::min(held + 4, steps);
      // A field beginning in the step before the held ones has its last bytes in them.
      seen = exact(held > from ? held - 1 : held, end);
      if (seen.step == end && end < steps) {
        ++held_for_nothing;
        from = end;
        continue;
      }
      if (seen.step == end) seen.step = steps;
    } else {
      seen = avx2 ? exact(from, steps) : NextPlain(t, bytes, from, steps);
    }
#else
    Seen seen = NextPlain(t, bytes, from, steps);
#endif
    if (seen.step == steps || seen.damage) return seen;
    const uint32_t looked = seen.places;
    seen.places = Holding(t, bytes + seen.step * kStep, looked);
    if (seen.places != 0) return seen;
    misses += std::popcount(looked);
    from = seen.step + 1;
  }
}

size_t FirstNotWholeIn(const char* bytes, size_t records, int length) {
  const size_t L = static_cast<size_t>(length);
  // Every record with its status and its CR LF where they belong holds two of the bytes counted
  // at least: more in all means one of them may hold another, which is then looked for.
  // The steps' tables cost more to make than a look at a few records one by one (a scan's
  // block ends in one or two records its steps did not hold whole).
  const size_t whole = L <= kShortRecord && records * L >= kShortTablesPay
                           ? WholeShortRecords(bytes, records, L)
                           : 0;
  size_t shaped = whole;
  for (const char* rec = bytes + shaped * L; shaped < records; ++shaped, rec += L)
    if ((rec[0] != kLive && rec[0] != kDeleted) || rec[L - 2] != '\r' || rec[L - 1] != '\n') break;
  if (LowBytes(bytes + whole * L, (shaped - whole) * L) == 2 * (shaped - whole)) return shaped;
  for (size_t i = whole; i < shaped; ++i) {
    const char* rec = bytes + i * L;
    if (std::memchr(rec, '\n', L - 2) || std::memchr(rec, '\r', L - 2) ||
        std::memchr(rec, '\0', L - 2))
      return i;
  }
  return shaped;
}

// What keeps `rec` from being a whole record, if anything: its status, its CR LF at the end, and
// no line end or NUL anywhere else (no CP932 text holds one, and a record moved by a byte, or
// converted to other line ends, always shows one).
std::optional<NotWhole> RecordFile::not_whole(const char* rec) const {
  const int L = layout_.length;
  if (rec[L - 2] != '\r' || rec[L - 1] != '\n') return NotWhole::LineEnd;
  const size_t body = static_cast<size_t>(L) - 2;
  if (std::memchr(rec, '\n', body) || std::memchr(rec, '\r', body)) return NotWhole::StrayLineEnd;
  if (std::memchr(rec, '\0', body)) return NotWhole::Nul;
  if (rec[0] != kLive && rec[0] != kDeleted) return NotWhole::Status;
  return std::nullopt;
}

void RecordFile::report_damaged(int32_t n, const char* rec) {
  if (const std::optional<NotWhole> why = not_whole(rec)) tell_first_from(n, *why);
}

// Record n is not whole, found where a read came upon it. The records before it are checked
// first, so the box names the first record the file does not hold whole, whichever read came
// upon it: those this open has not checked yet, or all of them once the file changed since its
// check (another program's shift ends where it is read).
void RecordFile::tell_first_from(int32_t n, NotWhole why) {
  if (not_whole_ && n >= not_whole_from_) return;
  struct stat st {};
  const bool changed =
      ::fstat(handle_.get(), &st) != 0 || !checked_settled_ || !(FileSeen::Of(st) == checked_seen_);
  const int32_t from = changed ? 1 : line_ends_next_;
  const int32_t last = changed ? n - 1 : std::min(n - 1, line_ends_last_);
  if (from <= last) {
    const Found earlier = first_not_whole(from, last);
    if (!changed) line_ends_next_ = last + 1;
    if (earlier.n != 0) {
      tell_not_whole(earlier.n, earlier.why);
      return;
    }
  }
  tell_not_whole(n, why);
}

void RecordFile::report_damaged_field(int32_t n, std::u16string_view field_name) {
  // A record the file does not hold whole is no record: its fields are not read at all.
  if (not_whole_ && n >= not_whole_from_) return;
  if (!damaged_fields_reported_.emplace(n, u16string(field_name)).second) return;
  tell_damage(n, damaged_field_text(path_, n, field_name));
}

void RecordFile::tell_damage(int32_t n, u16string text) {
  if (damage_held_ == 0) {
    report(std::move(text));
    return;
  }
  if (held_damage_.empty()) held_first_ = std::move(text);
  if (!held_damage_.empty() && n == held_last_) return;
  held_last_ = n;
  held_damage_.AddMade([&] { return number_text(n) + u" 番目"; });
}

void RecordFile::TellHeldDamage() {
  if (damage_held_ == 0 || --damage_held_ > 0) return;
  if (held_damage_.count() == 1) report(held_first_);
  if (held_damage_.count() > 1)
    report(u"ファイル " + path_ + u" の " + number_text(held_damage_.count()) + u" 件のレコード（" +
           held_damage_.Names() +
           u"）が壊れています（状態、行末の CR LF "
           u"または数値の欄が正しくありません）。壊れたレコードは書き換えません。");
  held_damage_.Clear();
  held_first_.clear();
}

// Records first to last, a block at a time: the first the file does not hold whole. A file
// shorter than they reach ends the look (its writes tell it).
RecordFile::Found RecordFile::first_not_whole(int32_t first, int32_t last) const {
  const int L = layout_.length;
  const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kHeapBlockBytes / L));
  std::string block;
  for (int32_t from = first; from <= last;) {
    const int32_t want = std::min(block_records, last - from + 1);
    block.resize(static_cast<size_t>(want) * L);
    ssize_t got = 0;
    if (!read_all(handle_.get(), block.data(), block.size(), static_cast<off_t>(from - 1) * L, got))
      return {};
    const int32_t whole_read = static_cast<int32_t>(got / L);
    // The block is looked at as a whole first; only the record that stops it is asked why.
    for (auto i = static_cast<int32_t>(FirstNotWholeIn(block.data(), whole_read, L));
         i < whole_read; ++i)
      if (const std::optional<NotWhole> why = not_whole(block.data() + static_cast<size_t>(i) * L))
        return {from + i, *why};
    if (whole_read < want) return {};
    from += want;
  }
  return {};
}

// The part of a record after the `whole` records of a file of `size` bytes: a torn append, or
// (holding a line end) the record after them not whole.
RecordFile::Found RecordFile::tail_not_whole(int32_t whole, long long size) const {
  const long long tail = size - static_cast<long long>(whole) * layout_.length;
  if (tail <= 0) return {};
  std::string bytes(static_cast<size_t>(tail), '\0');
  ssize_t got = 0;
  const off_t at = static_cast<off_t>(whole) * layout_.length;
  if (!read_all(handle_.get(), bytes.data(), bytes.size(), at, got) ||
      tail_is_torn(bytes.data(), static_cast<size_t>(got)))
    return {};
  return {whole + 1, NotWhole::Tail};
}

// The whole file as it is now, its `whole` records and its tail: the first record not whole.
RecordFile::Found RecordFile::check_all(int32_t whole, long long size) const {
  if (const Found found = first_not_whole(1, whole); found.n != 0) return found;
  return tail_not_whole(whole, size);
}

void RecordFile::tell_not_whole(int32_t n, NotWhole why) {
  not_whole_ = true;
  not_whole_from_ = n;
  report(not_whole_text(path_, n, why, !read_only_));
}

bool RecordFile::CheckLineEnds(size_t bytes) {
  if (!handle_.is_open() || not_whole_ || line_ends_next_ > line_ends_last_) return true;
  const int32_t records = static_cast<int32_t>(std::clamp<size_t>(
      bytes / static_cast<size_t>(layout_.length), 1, static_cast<size_t>(INT32_MAX)));
  const int32_t last = line_ends_next_ + std::min(records - 1, line_ends_last_ - line_ends_next_);
  const Found found = first_not_whole(line_ends_next_, last);
  line_ends_next_ = last + 1;
  if (found.n != 0) tell_not_whole(found.n, found.why);
  return not_whole_ || line_ends_next_ > line_ends_last_;
}

// Before a write: the file as it is now. Changed since it was checked (in size or times, or in
// the clock tick of that look), it is checked again whole, and a file mended meanwhile takes
// writes again; else only what is left to check. True when a record not whole was told now.
bool RecordFile::prove_in_place(const struct stat& st, const struct timespec& look) {
  const FileSeen now = FileSeen::Of(st);
  const long long whole = std::min<long long>(st.st_size / layout_.length, INT32_MAX - 1);
  if (!checked_settled_ || !(now == checked_seen_)) {
    checked_seen_ = now;
    checked_settled_ = now.Settled(look);
    line_ends_next_ = line_ends_last_ + 1;
    const Found found = check_all(static_cast<int32_t>(whole), st.st_size);
    if (found.n == 0) {
      not_whole_ = false;
      return false;
    }
    // The same record as told before is not told again: the write's own box says it.
    if (not_whole_ && found.n == not_whole_from_) return false;
    tell_not_whole(found.n, found.why);
    return true;
  }
  if (not_whole_ || line_ends_next_ > line_ends_last_) return false;
  const Found found = first_not_whole(line_ends_next_, line_ends_last_);
  line_ends_next_ = line_ends_last_ + 1;
  if (found.n == 0) return false;
  tell_not_whole(found.n, found.why);
  return true;
}

// The file's state after this module's own write of `size` bytes is taken for checked once the
// clock has left the tick of the write, as another program's change in that tick would leave its
// times as they were; a change by another program meanwhile has it checked again.
void RecordFile::note_written(int fd, long long size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size != size || !checked_settled_) {
    checked_settled_ = false;
    return;
  }
  const FileSeen written = FileSeen::Of(st);
  struct timespec look {};
  for (int wait = 0; wait < 50; ++wait) {
    ::clock_gettime(CLOCK_REALTIME_COARSE, &look);
    if (written.Settled(look)) break;
    ::usleep(1000);
  }
  checked_settled_ = ::fstat(fd, &st) == 0 && FileSeen::Of(st) == written && written.Settled(look);
  checked_seen_ = written;
}

std::u16string RecordFile::new_records_refused() const {
  if (not_whole_) return not_whole_write_text(path_, not_whole_from_);
  if (roll_back_waits_)
    return roll_back_waits_text(path_, qx::winapi::flock_holders(handle_.get()), false);
  return u16string();
}

bool RecordFile::ReadWholeInParts(
    size_t parts, const std::function<bool(int32_t first, const char* records, size_t k)>& take) {
  if (!handle_.is_open() || not_whole_ || count_ <= 0) return count_ == 0 && !not_whole_;
  const int fd = handle_.get();
  const size_t L = static_cast<size_t>(layout_.length);
  const size_t block_records = std::max<size_t>(1, kHeapBlockBytes / L);
  std::atomic<bool> whole{true};
  qx::text::SideBySide(static_cast<size_t>(count_), parts, [&](size_t, size_t from, size_t to) {
    const auto block = std::make_unique_for_overwrite<char[]>(block_records * L);
    for (size_t n = from; n < to && whole.load(std::memory_order_relaxed);) {
      const size_t want = std::min(block_records, to - n);
      if (qx::winapi::read_all_at(fd, block.get(), want * L, static_cast<off_t>(n * L)) !=
              static_cast<ssize_t>(want * L) ||
          FirstNotWholeIn(block.get(), want, layout_.length) != want ||
          !take(static_cast<int32_t>(n + 1), block.get(), want)) {
        whole.store(false);
        return;
      }
      n += want;
    }
  });
  return whole.load();
}

int32_t RecordFile::readable_end() const {
  return not_whole_ ? std::min(count_, not_whole_from_ - 1) : count_;
}

bool RecordFile::beyond_shift(int32_t n) const { return not_whole_ && n >= not_whole_from_; }

}  // namespace qx::apps
