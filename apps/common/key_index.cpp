#include "apps/common/key_index.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <ctime>
#include <system_error>
#include <utility>

#include "apps/common/key_field.h"
#include "platform/text/lines.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {

namespace {

constexpr char kLive = '1';
// Bytes read at a time while the index is built: small enough that a hold or a stop waits little.
constexpr size_t kReadBlockBytes = 64 * 1024;
// Reads of a file that keeps changing in the tick of each read before its last one is taken.
constexpr int kSettleReads = 4;

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool before_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// A slot is a hash of the field's bytes (or of its folded text's UTF-16 units): eight bytes a
// record whatever the field's width, so an index of a wide field stays small. Equal fields give
// equal slot_bytes; records whose slot_bytes merely collide are weeded out by the caller's compare.
constexpr size_t kSlotBytes = sizeof(std::uint64_t);

constexpr std::uint64_t kFnvBasis = 14695981039346656037ull, kFnvPrime = 1099511628211ull;

// FNV-1a, then mixed, so the slot_bytes spread evenly.
std::string slot_from(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  std::string slot(kSlotBytes, '\0');
  for (size_t i = 0; i < kSlotBytes; ++i)
    slot[i] = static_cast<char>(h >> (8 * (kSlotBytes - 1 - i)));
  return slot;
}

std::string hash_slot(std::string_view bytes) {
  std::uint64_t h = kFnvBasis;
  for (unsigned char c : bytes) h = (h ^ c) * kFnvPrime;
  return slot_from(h);
}

// The hash of folded text, a unit at a time (low byte first): blanks at the end dropped, letters
// lowered.
class FoldedHash {
 public:
  void add(char16_t c) {
    if (c == u' ') {
      ++blanks_;
      return;
    }
    for (; blanks_ > 0; --blanks_) mix(u' ');
    if ((c >= u'A' && c <= u'Z') || (c >= u'\uFF21' && c <= u'\uFF3A'))
      c = static_cast<char16_t>(c + 0x20);
    mix(c);
  }
  std::string slot() const { return slot_from(h_); }

 private:
  void mix(char16_t c) {
    h_ = (h_ ^ (c & 0xFFu)) * kFnvPrime;
    h_ = (h_ ^ (c >> 8)) * kFnvPrime;
  }
  std::uint64_t h_ = kFnvBasis;
  size_t blanks_ = 0;
};

// What every build of the program shares. A search that scans holds them all, whatever their
// file: a key never waits for an index it does not need. And they read one at a time, the
// smallest file first (a code file before the slips), so each is ready as soon as it would be
// alone.
struct Builds {
  std::mutex mutex;
  std::condition_variable changed;
  int scans = 0;
  const void* reading = nullptr;
  std::list<std::pair<off_t, const void*>> waiting;  // by the size of their files
};

Builds& builds() {
  static Builds* all = new Builds;  // outlives every index, which may end with the program
  return *all;
}

}  // namespace

void KeyIndex::ScanBegins() {
  Builds& b = builds();
  const std::lock_guard lock(b.mutex);
  ++b.scans;
}

void KeyIndex::ScanEnds() {
  Builds& b = builds();
  {
    const std::lock_guard lock(b.mutex);
    if (b.scans > 0) --b.scans;
  }
  b.changed.notify_all();
}

bool FileSeen::operator==(const FileSeen& o) const {
  return dev == o.dev && ino == o.ino && size == o.size && same_time(mtime, o.mtime) &&
         same_time(ctime, o.ctime);
}

FileSeen FileSeen::Of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool FileSeen::Settled(const struct timespec& look) const { return before_time(ctime, look); }

KeyIndex::Seen KeyIndex::seen_of(const struct stat& st) { return FileSeen::Of(st); }

KeyIndex::KeyIndex(const KeyField& key, int record_length)
    : offset_(key.offset),
      width_(key.width),
      ignore_case_(key.ignore_case),
      length_(record_length),
      slot_width_(kSlotBytes) {}

KeyIndex::~KeyIndex() { stop_build(); }

void KeyIndex::clear() {
  stop_build();
  built_ = false;
  set_table({});
}

void KeyIndex::set_table(Table&& t) {
  table_ = std::move(t);
  writes_.clear();
  written_live_.clear();
  records_ = static_cast<int32_t>(table_.live.size());
}

void KeyIndex::stop_build() {
  if (!builder_.joinable()) return;
  tell(kStop);
  builder_.join();
  run_.store(kGo);
  done_.store(false);
  pending_ = {};
  pending_ok_ = false;
}

void KeyIndex::build(int fd) {
  clear();
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return;  // searches scan; the next refresh tries again
  run_.store(kGo);
  struct stat st {};
  size_ = ::fstat(own, &st) == 0 ? st.st_size : 0;
  Builds& b = builds();
  {
    const std::lock_guard lock(b.mutex);
    auto at = b.waiting.begin();
    while (at != b.waiting.end() && at->first <= size_) ++at;
    b.waiting.emplace(at, size_, this);
  }
  try {
    builder_ = std::thread([this, own] {
      Table t;
      const bool ok = wait_turn() && read_settled(own, t);
      ::close(own);
      end_turn();
      pending_ = std::move(t);
      pending_ok_ = ok;
      done_.store(true, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    ::close(own);
    end_turn();
  }
}

void KeyIndex::tell(Run run) {
  Builds& b = builds();
  {
    const std::lock_guard lock(b.mutex);
    run_.store(run);
  }
  b.changed.notify_all();
}

bool KeyIndex::go_on() const {
  Builds& b = builds();
  std::unique_lock lock(b.mutex);
  b.changed.wait(lock, [&] { return run_.load() == kStop || b.scans == 0; });
  if (run_.load() == kStop) return false;
  // A smaller file's build begun since goes first: this one steps back between its reads.
  if (b.reading == this && !b.waiting.empty() && b.waiting.front().first < size_) {
    auto at = b.waiting.begin();
    while (at != b.waiting.end() && at->first <= size_) ++at;
    b.waiting.emplace(at, size_, this);
    b.reading = nullptr;
    b.changed.notify_all();
    b.changed.wait(lock, [&] {
      return run_.load() == kStop || (!b.reading && b.waiting.front().second == this);
    });
    if (run_.load() == kStop) return false;
    b.waiting.pop_front();
    b.reading = this;
  }
  return true;
}

bool KeyIndex::wait_turn() const {
  Builds& b = builds();
  std::unique_lock lock(b.mutex);
  b.changed.wait(lock, [&] {
    return run_.load() == kStop || (!b.reading && b.waiting.front().second == this);
  });
  if (run_.load() == kStop) return false;
  b.waiting.pop_front();
  b.reading = this;
  return true;
}

void KeyIndex::end_turn() const {
  Builds& b = builds();
  {
    const std::lock_guard lock(b.mutex);
    if (b.reading == this) b.reading = nullptr;
    b.waiting.remove_if([this](const auto& w) { return w.second == this; });
  }
  b.changed.notify_all();
}

void KeyIndex::take_build() {
  if (!builder_.joinable() || !done_.load(std::memory_order_acquire)) return;
  builder_.join();
  done_.store(false);
  if (pending_ok_) {
    set_table(std::move(pending_));
    built_ = true;
  }
  pending_ = {};
  pending_ok_ = false;
}

// The same fold as the scan's: blanks at the end dropped, letters lowered when case is ignored.
// Without an allocation a record: an index of a million names makes a million of these.
std::string KeyIndex::slot_of(const char* field) const {
  const std::string_view bytes(field, width_);
  if (!ignore_case_) return hash_slot(bytes);
  FoldedHash h;
  for (size_t at = 0; at < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    if (b >= 0x20 && b <= 0x7e) {  // most keys: no table needed
      h.add(b);
      ++at;
    } else {
      h.add(qx::text::next_from_cp932(bytes, at));
    }
  }
  return h.slot();
}

std::optional<std::string> KeyIndex::slot_of_key(std::u16string_view key) const {
  if (!ignore_case_) {
    const std::optional<std::string> bytes = KeyBytes(KeyField{offset_, width_, false}, key);
    if (!bytes) return std::nullopt;
    return hash_slot(*bytes);
  }
  const std::u16string folded = qx::text::LCase(qx::text::RTrim(key));
  // A field of w bytes reads as at most w characters.
  if (folded.size() > static_cast<size_t>(width_)) return std::nullopt;
  FoldedHash h;
  for (char16_t c : folded) h.add(c);
  return h.slot();
}

const char* KeyIndex::slot(int32_t n) const {
  if (!writes_.empty())
    if (const auto it = writes_.find(n); it != writes_.end()) return it->second.slot.data();
  return slot(table_, n);
}

bool KeyIndex::live(int32_t n) const {
  if (!writes_.empty())
    if (const auto it = writes_.find(n); it != writes_.end()) return it->second.live;
  return table_.live[n - 1];
}

// Sorted by each slot held as a number, then by record number.
// Slots are hashes, spread evenly: one counting pass on their first two bytes puts each live
// record in its bucket, in record order, and each bucket (some fifteen slots at a million records)
// is sorted on its own. A sort of the whole took a tenth of a second at a million.
void KeyIndex::sort_live(Table& t) const {
  static_assert(kSlotBytes == sizeof(std::uint64_t));
  const auto word = [&](int32_t n) {
    std::uint64_t w = 0;
    for (size_t i = 0; i < kSlotBytes; ++i) w = w << 8 | static_cast<unsigned char>(slot(t, n)[i]);
    return w;
  };
  struct Entry {
    std::uint64_t word;
    int32_t n;
    bool operator<(const Entry& o) const { return word != o.word ? word < o.word : n < o.n; }
  };
  constexpr size_t kBuckets = size_t{1} << 16;
  std::vector<std::uint32_t> starts(kBuckets + 1, 0);
  const auto records = static_cast<int32_t>(t.live.size());
  for (int32_t n = 1; n <= records; ++n)
    if (t.live[n - 1]) ++starts[(word(n) >> 48) + 1];
  for (size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
  std::vector<Entry> entries(starts[kBuckets]);
  std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
  for (int32_t n = 1; n <= records; ++n) {
    if (!t.live[n - 1]) continue;
    const std::uint64_t w = word(n);
    entries[next[w >> 48]++] = {w, n};
  }
  for (size_t b = 0; b < kBuckets; ++b)
    std::sort(entries.begin() + starts[b], entries.begin() + starts[b + 1]);
  t.sorted.clear();
  t.sorted.reserve(entries.size());
  for (const Entry& e : entries) t.sorted.push_back(e.n);
}

// The file's state first, then its records: a change after that state shows at the next refresh
// as long as its times differ.
bool KeyIndex::read(int fd, Table& into) const {
  into = {};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const int32_t whole =
      static_cast<int32_t>(std::min<long long>(st.st_size / length_, INT32_MAX - 1));
  into.slot_bytes.reserve(static_cast<size_t>(whole) * slot_width_);
  into.live.reserve(whole);
  const int32_t block_records =
      static_cast<int32_t>(std::max<size_t>(1, kReadBlockBytes / length_));
  const auto block =
      std::make_unique_for_overwrite<char[]>(static_cast<size_t>(block_records) * length_);
  for (int32_t first = 1; first <= whole;) {
    if (!go_on()) return false;
    const int32_t want = std::min(block_records, whole - first + 1);
    const size_t bytes = static_cast<size_t>(want) * length_;
    const off_t at = static_cast<off_t>(first - 1) * length_;
    // An error, or the file shrank while read: searches scan.
    if (qx::winapi::read_all_at(fd, block.get(), bytes, at) != static_cast<ssize_t>(bytes))
      return false;
    for (int32_t i = 0; i < want; ++i) {
      const char* rec = block.get() + static_cast<size_t>(i) * length_;
      into.slot_bytes += slot_of(rec + offset_);
      into.live.push_back(rec[0] == kLive);
    }
    first += want;
  }
  sort_live(into);
  into.seen = seen_of(st);
  return true;
}

// A change in the clock tick of the file's last status change leaves its times as they were. Any
// change sets the status-change time from this machine's clock, so a read begun in a later tick
// than that time sees every change that could go unnoticed; otherwise the file is read again a
// tick later, and a second read that finds the same state is taken (the time is then ahead of the
// clock, as a file server's may be, and waiting would not help).
bool KeyIndex::read_settled(int fd, Table& into) const {
  Seen last;
  for (int i = 0; i < kSettleReads; ++i) {
    struct timespec read_at {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &read_at);
    if (!read(fd, into)) return false;
    if (before_time(into.seen.ctime, read_at) || (i > 0 && into.seen == last)) return true;
    last = into.seen;
    for (struct timespec now = read_at; !before_time(read_at, now);) {
      if (run_.load() == kStop) return false;
      ::usleep(1000);
      ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
  }
  return true;  // still changing: the next refresh compares its times all the same
}

int32_t KeyIndex::refresh(int fd) {
  take_build();
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    clear();
    return -1;
  }
  if (built_ && table_.seen == seen_of(st)) return records_;
  if (built_) {
    built_ = false;
    set_table({});
  }
  if (!builder_.joinable()) build(fd);
  return static_cast<int32_t>(std::min<long long>(st.st_size / length_, INT32_MAX - 1));
}

std::vector<int32_t> KeyIndex::candidates(std::u16string_view key) const {
  std::vector<int32_t> found;
  const std::optional<std::string> want = slot_of_key(key);
  if (!want || !built_) return found;
  auto it = std::partition_point(table_.sorted.begin(), table_.sorted.end(), [&](int32_t n) {
    return std::memcmp(slot(table_, n), want->data(), slot_width_) < 0;
  });
  for (;
       it != table_.sorted.end() && std::memcmp(slot(table_, *it), want->data(), slot_width_) == 0;
       ++it)
    if (writes_.empty() || !writes_.contains(*it)) found.push_back(*it);
  const size_t from_table = found.size();
  for (auto w = written_live_.lower_bound({*want, 0});
       w != written_live_.end() && w->first == *want; ++w)
    found.push_back(w->second);
  if (found.size() > from_table)
    std::inplace_merge(found.begin(), found.begin() + from_table, found.end());
  return found;
}

bool KeyIndex::holds(int32_t n, const char* rec) const {
  return built_ && n >= 1 && n <= records_ && live(n) == (rec[0] == kLive) &&
         std::memcmp(slot(n), slot_of(rec + offset_).data(), slot_width_) == 0;
}

bool KeyIndex::follows(const struct stat& before) const {
  return built_ && table_.seen == seen_of(before);
}

// Kept beside the table: no part of it moves.
void KeyIndex::put(int32_t n, const char* rec) {
  if (!built_) return;
  if (n < 1 || n > records_ + 1) {
    clear();
    return;
  }
  if (n == records_ + 1) ++records_;
  Written& w = writes_[n];
  if (w.live) written_live_.erase({w.slot, n});
  w.slot = slot_of(rec + offset_);
  w.live = rec[0] == kLive;
  if (w.live) written_live_.emplace(w.slot, n);
  // Past a share of the table the writes are folded in, a pass over it, so they never cost more
  // than the table does.
  if (writes_.size() > std::max<size_t>(64, table_.live.size() / 16)) fold_writes();
}

void KeyIndex::fold_writes() {
  Table t;
  t.seen = table_.seen;
  t.slot_bytes = std::move(table_.slot_bytes);
  t.live = std::move(table_.live);
  t.slot_bytes.resize(static_cast<size_t>(records_) * slot_width_);
  t.live.resize(static_cast<size_t>(records_));
  for (const auto& [n, w] : writes_) {
    std::memcpy(t.slot_bytes.data() + static_cast<size_t>(n - 1) * slot_width_, w.slot.data(),
                slot_width_);
    t.live[n - 1] = w.live;
  }
  // The table's order without the records written, merged with the written live ones.
  t.sorted.reserve(table_.sorted.size() + written_live_.size());
  auto w = written_live_.begin();
  const auto before = [&](int32_t n) {
    const int c = std::memcmp(w->first.data(), slot(t, n), slot_width_);
    return c != 0 ? c < 0 : w->second < n;
  };
  for (int32_t n : table_.sorted) {
    if (writes_.contains(n)) continue;
    for (; w != written_live_.end() && before(n); ++w) t.sorted.push_back(w->second);
    t.sorted.push_back(n);
  }
  for (; w != written_live_.end(); ++w) t.sorted.push_back(w->second);
  set_table(std::move(t));
}

KeyIndex::Made::Made(const KeyIndex& index, int32_t records)
    : index_(&index), records_(std::max(records, 0)) {}

void KeyIndex::Made::ready() {
  const size_t bytes = static_cast<size_t>(records_) * index_->slot_width_;
  table_.slot_bytes.reserve(bytes);
  qx::text::PreferHugePages(table_.slot_bytes.data(), bytes);
  table_.slot_bytes.resize(bytes);
  live_.resize(static_cast<size_t>(records_));
}

void KeyIndex::Made::add(int32_t n, const char* field, bool live) {
  const std::string slot = index_->slot_of(field);
  std::memcpy(table_.slot_bytes.data() + static_cast<size_t>(n - 1) * index_->slot_width_,
              slot.data(), index_->slot_width_);
  live_[n - 1] = live;
}

void KeyIndex::Made::finish(const struct stat& st) {
  table_.live.assign(live_.begin(), live_.end());
  live_ = {};
  index_->sort_live(table_);
  table_.seen = seen_of(st);
}

bool KeyIndex::take(Made&& made, int fd) {
  struct stat st {};
  if (made.index_ != this || ::fstat(fd, &st) != 0 || !(made.table_.seen == seen_of(st)))
    return false;
  stop_build();
  set_table(std::move(made.table_));
  built_ = true;
  return true;
}

// The times are now those of this module's write. A foreign write in the same tick after it would
// go unseen, as one racing the write itself would: record files take no locks between programs.
void KeyIndex::written(int fd) {
  struct stat st {};
  if (!built_ || ::fstat(fd, &st) != 0 || st.st_size / length_ != records_) {
    clear();
    return;
  }
  table_.seen = seen_of(st);
}

}  // namespace qx::apps
