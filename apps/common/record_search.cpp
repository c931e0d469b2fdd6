#include "apps/common/record_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <thread>

#include "apps/common/record_parts.h"
#include "apps/common/record_texts.h"
#include "apps/common/undo_journal.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {

namespace {

using qx::text::from_utf8;
using qx::winapi::system_reason;
using std::u16string;

// Every index build of the program waits while it lives: the scan reads alone.
class ScanAlone {
 public:
  ScanAlone() { KeyIndex::ScanBegins(); }
  ~ScanAlone() { KeyIndex::ScanEnds(); }
  ScanAlone(const ScanAlone&) = delete;
  ScanAlone& operator=(const ScanAlone&) = delete;
};

bool PlainAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c <= 0x7e; });
}

// A key compared with records' fields as a search compares them. Most keys are plain ASCII: a
// case-blind one is then compared byte by byte with the letters folded, since no other byte of a
// field can read as plain ASCII text.
class KeyMatcher {
 public:
  KeyMatcher(const KeyField& field, std::u16string_view key) : field_(field) {
    if (!field.ignore_case) {
      padded_ = KeyBytes(field, key);
      if (padded_) set_head(*padded_, false);
      return;
    }
    folded_ = qx::text::LCase(qx::text::RTrim(key));
    if (folded_.size() <= static_cast<size_t>(field.width) && PlainAscii(folded_)) {
      plain_.assign(folded_.begin(), folded_.end());
      plain_.resize(field.width, ' ');
      set_head(plain_, true);
    }
  }

  // A first look at the key's first bytes, up to eight read as one word, which rules out nearly
  // every other record: codes mostly share their first byte ("V0...", "00..."), so one byte alone
  // would let most records through to the full compare.
  bool may_match(const char* rec) const {
    if (!looks_first()) return true;
    uint64_t word;
    std::memcpy(&word, rec + field_.offset, sizeof word);
    return ((word | fold_) & mask_) == head_;
  }
  // Whether may_match looks at the field's first bytes. It reads eight bytes from the field's
  // start: the caller's buffer holds that many past the record.
  bool looks_first() const { return field_.width != 0 && (padded_ || !plain_.empty()); }
  // The field's bytes exactly as a hit holds them, where letter case counts (else empty).
  std::string_view exact() const {
    if (field_.ignore_case || !padded_ || field_.width == 0) return {};
    return std::string_view(*padded_).substr(0, static_cast<size_t>(field_.width));
  }
  // A hit's field bytes with its letters small where case is ignored, when the key is bytes so
  // (else empty): a field holding it holds them, in some letter case where `blind`.
  std::string_view folded_bytes() const {
    if (!field_.ignore_case) return exact();
    return field_.width == 0 ? std::string_view() : std::string_view(plain_);
  }
  bool blind() const { return field_.ignore_case; }
  int offset() const { return field_.offset; }

  bool operator()(const char* rec) const {
    const char* at = rec + field_.offset;
    if (!field_.ignore_case)
      return padded_ && (field_.width == 0 || at[0] == (*padded_)[0]) &&
             std::memcmp(at, padded_->data(), field_.width) == 0;
    if (!plain_.empty()) {
      for (int i = 0; i < field_.width; ++i) {
        const char c = at[i];
        if ((c >= 'A' && c <= 'Z' ? c + 0x20 : c) != plain_[i]) return false;
      }
      return true;
    }
    std::u16string text = qx::text::from_cp932(std::string_view(at, field_.width));
    return qx::text::LCase(qx::text::RTrim(text)) == folded_;
  }

 private:
  // The word may_match compares: the key's first bytes, those past the field masked off, and a
  // letter's case bit set on both sides where case is ignored (only 'A' and 'a' give 'a' so).
  void set_head(std::string_view bytes, bool blind) {
    const size_t n =
        std::min<size_t>({bytes.size(), sizeof head_, static_cast<size_t>(field_.width)});
    unsigned char head[sizeof head_] = {}, mask[sizeof head_] = {}, fold[sizeof head_] = {};
    for (size_t i = 0; i < n; ++i) {
      head[i] = static_cast<unsigned char>(bytes[i]);
      mask[i] = 0xff;
      if (blind && bytes[i] >= 'a' && bytes[i] <= 'z') fold[i] = 0x20;
    }
    std::memcpy(&head_, head, sizeof head_);
    std::memcpy(&mask_, mask, sizeof mask_);
    std::memcpy(&fold_, fold, sizeof fold_);
  }

  KeyField field_;
  std::optional<std::string> padded_;
  std::u16string folded_;
  std::string plain_;  // the folded key padded to the field, when it is plain ASCII
  uint64_t head_ = 0, mask_ = 0, fold_ = 0;
};

// A scan of a large file reads it in big blocks, each record's status, end and first key byte
// looked at in one tight loop (a search pays for a record what grep pays for its bytes). It reads
// in parts side by side only where that pays: a file of many megabytes on a machine with cores to
// spare; on a busy one the threads would wait for the cores and cost more time than they save.
// Each part has its own place and buffer; a hit ends the parts after it, and the first hit of
// the lowest part is the first in the file. None when a read fell short or a record is damaged in
// place: the caller then scans in order, which reports them as a pass does.
constexpr long long kPartedScanBytes = 1024 * 1024;

constexpr long long kSideBySideBytes = 64ll * 1024 * 1024;

constexpr size_t kScanBlockBytes = kHeapBlockBytes;

// The look for the key's bytes in a block pays for records up to two of its steps long: past
// that, the look a record at a time reads less of each (its status and the key's first word)
// than the look reads of all its bytes.
constexpr size_t kKeyLookLongest = 64;

size_t ScanParts(long long bytes) {
  if (bytes < kSideBySideBytes) return 1;
  const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
  double load = 0;
  if (::getloadavg(&load, 1) != 1) return 1;
  const auto idle = static_cast<long>(static_cast<double>(cores) - load);
  return static_cast<size_t>(std::clamp(idle, 1L, 4L));
}

std::optional<int32_t> ScanInParts(int fd, int length, int32_t count, const KeyMatcher& matches) {
  const size_t parts = ScanParts(static_cast<long long>(count) * length);
  std::atomic<int32_t> first_hit{INT32_MAX};
  std::atomic<bool> in_order{false};  // a read fell short, or a damaged record
  const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kScanBlockBytes / length));
  const bool looks = matches.looks_first();
  const auto take_hit = [&](int32_t hit) {
    for (int32_t seen = first_hit.load();
         hit < seen && !first_hit.compare_exchange_weak(seen, hit);) {
    }
  };
  // A key whose case counts is looked for in the block's bytes at once, as grep looks (most
  // fields' bytes rule themselves out far faster than a record at a time): a place holding it is
  // the hit where it is a live record's field. Where the key's bytes keep turning up elsewhere
  // (a code that is also part of other fields), the look gives up and leaves the rest of the
  // block to the look record by record. Whether the hit was found; none is before record `done`
  // of the block, which begins with record `first`.
  const auto look_for_key = [&](const char* block, int32_t first, int32_t whole,
                                std::string_view key, int32_t& done) {
    const size_t L = static_cast<size_t>(length), off = static_cast<size_t>(matches.offset());
    const char* const end = block + static_cast<size_t>(whole) * L;
    int32_t strays = 0;
    const int32_t stray_limit = whole / 16 + 16;
    done = whole;
    for (const char* at = block + off; static_cast<size_t>(end - at) >= key.size();) {
      const char* p = FindBytes(at, end, key);
      if (!p) return false;
      const size_t from_field = static_cast<size_t>(p - block) - off;
      const auto r = static_cast<int32_t>(from_field / L);
      if (from_field % L == 0) {
        const char* rec = block + static_cast<size_t>(r) * L;
        if (rec[0] == kLive && matches(rec)) {
          take_hit(first + r);
          done = r;
          return true;
        }
      } else if (++strays > stray_limit) {
        done = r + 1;
        return false;
      }
      at = p + 1;
    }
    return false;
  };
  // Short records' whole check and the look for the key's bytes go over the block once.
  std::optional<ShortRecordLook> short_look;
  const size_t L = static_cast<size_t>(length);
  if (const std::string_view key = matches.folded_bytes();
      L <= ShortRecordLook::kLongest && !key.empty())
    short_look.emplace(L, static_cast<size_t>(matches.offset()), key, matches.blind());
  qx::text::SideBySide(static_cast<size_t>(count), parts, [&](size_t, size_t from, size_t to) {
    // Past the last record: eight bytes the first look at a key may read, a step the short look
    // may read.
    constexpr size_t kPast = std::max<size_t>(8, ShortRecordLook::kStep);
    const size_t block_bytes = static_cast<size_t>(block_records) * L;
    const auto block = std::make_unique_for_overwrite<char[]>(block_bytes + kPast);
    std::memset(block.get() + block_bytes, 0, kPast);
    for (int32_t n = static_cast<int32_t>(from) + 1; n <= static_cast<int32_t>(to);) {
      if (n > first_hit.load(std::memory_order_relaxed) || in_order.load(std::memory_order_relaxed))
        return;
      const int32_t want = std::min(block_records, static_cast<int32_t>(to) - n + 1);
      const size_t bytes = static_cast<size_t>(want) * length;
      if (qx::winapi::read_all_at(fd, block.get(), bytes, static_cast<off_t>(n - 1) * length) !=
          static_cast<ssize_t>(bytes)) {
        in_order.store(true);
        return;
      }
      // The short look settles a block where it finds its hit, or every record whole and none the
      // hit. Damage it may have seen is left to the looks below, which tell where.
      enum class Settled { kHit, kNoHit, kNo };
      const auto short_look_settles = [&] {
        const size_t steps = bytes / ShortRecordLook::kStep;
        for (size_t step = 0;;) {
          const ShortRecordLook::Seen seen = short_look->Next(block.get(), step, steps);
          if (seen.step == steps) break;
          if (seen.damage) return Settled::kNo;
          for (uint32_t places = seen.places; places != 0; places &= places - 1) {
            const size_t r = (seen.step * ShortRecordLook::kStep +
                              static_cast<size_t>(std::countr_zero(places))) /
                             L;
            const char* rec = block.get() + r * L;
            if (rec[0] == kLive && FirstNotWholeIn(rec, 1, length) == 1 && matches(rec)) {
              take_hit(n + static_cast<int32_t>(r));
              return Settled::kHit;
            }
          }
          step = seen.step + 1;
        }
        // The records the steps did not hold whole, one by one.
        const size_t tail = steps * ShortRecordLook::kStep / L;
        if (FirstNotWholeIn(block.get() + tail * L, static_cast<size_t>(want) - tail, length) !=
            static_cast<size_t>(want) - tail)
          return Settled::kNo;
        for (size_t r = tail; r < static_cast<size_t>(want); ++r) {
          const char* rec = block.get() + r * L;
          if (rec[0] == kLive && matches(rec)) {
            take_hit(n + static_cast<int32_t>(r));
            return Settled::kHit;
          }
        }
        return Settled::kNoHit;
      };
      if (short_look) {
        const Settled settled = short_look_settles();
        if (settled == Settled::kHit) return;
        if (settled == Settled::kNoHit) {
          n += want;
          continue;
        }
      }
      // Every record before a hit is checked whole (status, CR LF, no line end or NUL inside):
      // one not whole before it has the caller scan in order, which tells it.
      const auto whole =
          static_cast<int32_t>(FirstNotWholeIn(block.get(), static_cast<size_t>(want), length));
      // Records [0, i) are known not to be the hit.
      int32_t i = 0;
      bool ended = false;
      if (const std::string_view key = matches.exact(); !key.empty() && L <= kKeyLookLongest)
        ended = look_for_key(block.get(), n, whole, key, i);
      const char* rec = block.get() + static_cast<size_t>(i) * length;
      // Records [i, to) one by one: whether one of them was the hit.
      const auto one_by_one = [&](int32_t i, int32_t to) {
        for (const char* r = block.get() + static_cast<size_t>(i) * length; i < to;
             ++i, r += length) {
          if (r[0] == kLive && matches.may_match(r) && matches(r)) {
            take_hit(n + i);
            return true;
          }
        }
        return false;
      };
      // Four records a step without a branch: each one's status and the key's first bytes; only
      // a step where one may be the hit looks again one by one.
      for (; i + 4 <= whole && !ended; i += 4, rec += 4 * static_cast<size_t>(length)) {
        unsigned look = 0;
        for (int k = 0; k < 4; ++k) {
          const char* r = rec + static_cast<size_t>(k) * length;
          look |= static_cast<unsigned>(r[0] == kLive) &
                  (static_cast<unsigned>(!looks) | static_cast<unsigned>(matches.may_match(r)));
        }
        if (look) ended = one_by_one(i, i + 4);
      }
      if (ended || one_by_one(i, whole)) return;
      if (whole < want) {
        in_order.store(true);
        return;
      }
      n += want;
    }
  });
  if (in_order.load()) return std::nullopt;
  const int32_t hit = first_hit.load();
  return hit == INT32_MAX ? 0 : hit;
}

}  // namespace

void RecordFile::IndexField(const KeyField& field) {
  require_inside(field.offset, field.width, layout_.length);
  if (index_of(field)) return;
  field_indexes_.emplace_back(field, std::make_unique<KeyIndex>(field, layout_.length));
}

void RecordFile::BuildIndexes() {
  if (!handle_.is_open()) return;
  for (KeyIndex* index : indexes()) index->build(handle_.get());
}

std::vector<KeyIndex::Made> RecordFile::IndexesToMake(int32_t records) {
  std::vector<KeyIndex::Made> made;
  for (KeyIndex* index : indexes()) made.emplace_back(*index, records);
  return made;
}

void RecordFile::MadeIndexes(std::vector<KeyIndex::Made>&& made) {
  const std::vector<KeyIndex*> all = indexes();
  for (size_t i = 0; i < all.size(); ++i)
    if (!handle_.is_open() || i >= made.size() || !all[i]->take(std::move(made[i]), handle_.get()))
      if (handle_.is_open()) all[i]->build(handle_.get());
}

KeyIndex* RecordFile::index_of(const KeyField& field) {
  for (auto& [f, index] : field_indexes_)
    if (f.offset == field.offset && f.width == field.width && f.ignore_case == field.ignore_case)
      return index.get();
  return nullptr;
}

std::vector<KeyIndex*> RecordFile::indexes() {
  std::vector<KeyIndex*> all{&index_};
  for (auto& [f, index] : field_indexes_) all.push_back(index.get());
  return all;
}

int32_t RecordFile::readable_hit(int32_t n) {
  if (n == 0 || !beyond_shift(n)) return n;
  blank_buffer();
  return 0;
}

int32_t RecordFile::FindField(const KeyField& field, std::u16string_view key) {
  return readable_hit(find_field(field, key));
}

int32_t RecordFile::find_field(const KeyField& field, std::u16string_view key) {
  require_inside(field.offset, field.width, layout_.length);
  if (KeyIndex* index = keeps_indexes_ ? index_of(field) : nullptr)
    if (const std::optional<int32_t> n = indexed_find(*index, field, key)) return *n;
  const KeyMatcher matches(field, key);
  drop_block();
  const ScanAlone alone;
  const int L = layout_.length;
  if (handle_.is_open() && static_cast<long long>(count_) * L >= kPartedScanBytes)
    if (const std::optional<int32_t> n = ScanInParts(handle_.get(), L, count_, matches)) {
      // The record found, or after a miss the last one, in the buffer.
      load(*n > 0 ? *n : count_, buffer_.data());
      return *n;
    }
  for (int32_t n = 1; n <= count_;) {
    const char* rec = fetch(n);
    if (rec == buffer_.data()) {  // not read: reported, and blank
      if (n++ == count_) return 0;
      continue;
    }
    // The rest of the block read ahead, in one loop: records damaged in place before the hit are
    // reported as a pass reports them.
    const int32_t in_block = block_first_ + block_whole_ - n;
    for (int32_t i = 0; i < in_block; ++i, rec += L) {
      if (i > 0 && n + i - block_first_ >= block_checked_ && is_damaged(rec))
        report_damaged(n + i, rec);
      if (rec[0] == kLive && matches(rec)) {
        std::memcpy(buffer_.data(), rec, L);
        return n + i;
      }
    }
    n += in_block;
    // A miss leaves the last record in the buffer.
    if (n > count_) std::memcpy(buffer_.data(), rec - L, L);
  }
  return 0;
}

// A field through its index: the candidates' records are read and compared as a scan would.
// None when the file cannot be indexed now; the caller then scans.
std::optional<int32_t> RecordFile::indexed_find(KeyIndex& index, const KeyField& field,
                                                std::u16string_view key) {
  if (!handle_.is_open()) return std::nullopt;
  if (!keeps_indexes_) {
    // Records another program appended since the open are searched as an index would have them.
    struct stat st {};
    if (::fstat(handle_.get(), &st) == 0)
      count_ = std::max(count_, static_cast<int32_t>(std::min<long long>(
                                    st.st_size / layout_.length, INT32_MAX - 1)));
    return std::nullopt;
  }
  drop_block();
  const KeyMatcher matches(field, key);
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t whole = index.refresh(handle_.get());
    if (whole < 0) return std::nullopt;
    count_ = std::max(count_, whole);         // records another program appended since the open
    if (!index.ready()) return std::nullopt;  // still being built: this search scans
    bool stale = false;
    for (int32_t n : index.candidates(key)) {
      const bool read = load(n, buffer_.data());
      if (read && buffer_[0] == kLive && matches(buffer_.data())) return n;
      if (!read || !index.holds(n, buffer_.data())) stale = true;
    }
    if (!stale) {
      // A miss leaves the last record in the buffer.
      if (count_ > 0) load(count_, buffer_.data());
      return 0;
    }
    index.clear();  // changed since the index was read, with its times as they were
  }
  return std::nullopt;
}

int32_t RecordFile::FindKeyRecord(std::u16string_view key) {
  const std::optional<int32_t> n = indexed_find(index_, layout_.key, key);
  return readable_hit(n ? *n : find_field(layout_.key, key));
}

int RecordFile::KeyExists(std::u16string_view key) {
  return FindKeyRecord(key) ? rfDone : rfNotFound;
}

int RecordFile::FindKey(std::u16string_view key) {
  int32_t n = FindKeyRecord(key);
  if (n == 0) {
    // The buffer now holds another record; writing it over the current one would lose that.
    search_missed_ = true;
    return rfNotFound;
  }
  position_ = n;
  search_missed_ = false;
  return rfDone;
}

}  // namespace qx::apps
