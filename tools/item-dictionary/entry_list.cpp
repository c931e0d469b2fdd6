#include "tools/item-dictionary/entry_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/text/lines.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"
#include "tools/item-dictionary/order_cache.h"

namespace qx::item_dictionary {

namespace {

using qx::apps::FileHandle;

// The list box's order key of a field as stored: its bytes with ASCII letters in capitals, which
// is what the box makes of the field's text as long as it holds only single bytes (ASCII and
// half-width katakana); a double-byte character may come back as other bytes, so such a field
// goes the box's own way.
void FieldKey(std::string& out, std::string_view bytes) {
  const size_t from = out.size();
  out.resize(from + bytes.size());
  char* to = out.data() + from;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80 && (b < 0xA1 || b > 0xDF)) {
      out.resize(from);
      qx::forms::AppendListKey(out, qx::text::from_cp932(bytes));
      return;
    }
    *to++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
}

// The order keys of the live entries as they are read, in one buffer: each as wide as the field,
// unless one decoded to another width; where each ends is then kept too.
struct OrderKeys {
  OrderKeys(size_t field_width, int32_t records) : width(field_width) {
    bytes.reserve(static_cast<size_t>(records) * width);
  }
  void add(std::string_view field) {
    FieldKey(bytes, field);
    ++count;
    if (ends.empty() && bytes.size() == count * width) return;
    if (ends.empty())
      for (size_t i = 1; i < count; ++i) ends.push_back(i * width);
    ends.push_back(bytes.size());
  }
  std::vector<std::string_view> views() const {
    std::vector<std::string_view> out;
    out.reserve(count);
    for (size_t i = 0, from = 0; i < count; ++i) {
      const size_t to = ends.empty() ? from + width : ends[i];
      out.emplace_back(bytes.data() + from, to - from);
      from = to;
    }
    return out;
  }
  size_t width, count = 0;
  std::string bytes;
  std::vector<size_t> ends;
};

// The places of the live entries `live` in list order, from their order keys, which it frees.
std::vector<int32_t> ListOrderOf(const std::vector<int32_t>& live, OrderKeys&& keys) {
  std::vector<size_t> order;
  {
    const OrderKeys sorted = std::move(keys);
    order = qx::text::StableByteOrder(sorted.views());
  }
  std::vector<int32_t> places;
  places.reserve(order.size());
  for (size_t i : order) places.push_back(live[i]);
  return places;
}

}  // namespace

bool EntryList::FillKept(const DictionaryFile& dictionary, Field f,
                         std::shared_ptr<StartRead> read) {
  Clear();
  field_ = f;
  width_ = f.width;
  start_read_ = std::move(read);
  return open_file(dictionary) && take_kept_head();
}

void EntryList::Fill(DictionaryFile& dictionary, Field f) {
  if (FillKept(dictionary, f)) return;
  const bool aside = file_.is_open();
  const size_t width = static_cast<size_t>(width_);
  const int32_t records = dictionary.count();
  struct timespec read_at {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &read_at);
  const std::string before = state_of(dictionary);
  std::vector<int32_t> live;
  live.reserve(static_cast<size_t>(records));
  // Only the keys are kept for the sort: the lines' own bytes are read after it, aside, unless
  // the file cannot be opened again for that.
  OrderKeys keys(width, records);
  std::string packed;
  int32_t cursor = 0;
  for (;;) {
    dictionary.ScanRec(cursor);
    if (cursor <= 0) break;
    live.push_back(cursor);
    const std::string_view field = dictionary.record().substr(static_cast<size_t>(f.offset), width);
    keys.add(field);
    if (aside) continue;
    packed.resize(static_cast<size_t>(cursor - 1) * width, ' ');
    packed += field;
  }
  if (!aside) fields_ = PlacedFields::Packed(std::move(packed), width);
  std::vector<int32_t> order = ListOrderOf(live, std::move(keys));
  live = {};
  filled_ = true;
  // A file changed during the read leaves the list as of the state it began with, which is read
  // again when next shown: what the read found is no state the file was in throughout.
  const std::string after = state_of(dictionary);
  state_ = before;
  settled_ = !state_.empty() && state_ == after && ChangedBefore(state_, read_at);
  if (settled_) {
    KeepListOrder(state_, f, order);
    kept_state_ = state_;
  }
  order_ = PlaceRuns(std::move(order));
  struct stat st {};
  if (file_.is_open() && ::fstat(file_.get(), &st) == 0 && FileStateOf(st) == state_)
    start_aside(false, state_);
}

PlacedFields PlacedFields::Packed(std::string packed, size_t width) {
  auto owner = std::make_shared<const std::string>(std::move(packed));
  PlacedFields out;
  out.size = owner->size();
  out.stride = out.width = width;
  out.bytes = std::shared_ptr<const char>(owner, owner->data());
  return out;
}

namespace {

// The tests' hold on fills aside.
std::mutex held_mutex;
std::condition_variable held_changed;
int holds = 0, waiting = 0;

void WaitWhileHeld(const std::atomic<bool>& stop) {
  std::unique_lock lock(held_mutex);
  ++waiting;
  held_changed.wait(lock, [&] { return holds == 0 || stop.load(); });
  --waiting;
}

// The tests' hold of a start's read once its head is handed over.
int head_holds = 0;

void WaitAfterHeadWhileHeld(const std::atomic<bool>& stop) {
  std::unique_lock lock(held_mutex);
  held_changed.wait(lock, [&] { return head_holds == 0 || stop.load(); });
}

// The tests' hold of a start's read before it sorts.
int order_holds = 0;

void WaitForOrdersWhileHeld(const std::atomic<bool>& stop) {
  std::unique_lock lock(held_mutex);
  held_changed.wait(lock, [&] { return order_holds == 0 || stop.load(); });
}

void NotifyHeld() {
  const std::lock_guard lock(held_mutex);
  held_changed.notify_all();
}

// Reads field `f` of each of the `records` records of the file behind `fd`, as asked: by place
// into `fields` (a deleted entry's left blank), the live places into `live`, their order keys
// into `keys`. False when a read fell short or `stop` was set.
bool ReadField(int fd, int32_t records, Field f, std::string* fields, std::vector<int32_t>* live,
               OrderKeys* keys, const std::atomic<bool>& stop) {
  const size_t length = DictEntry::kLength, width = static_cast<size_t>(f.width);
  if (fields) fields->reserve(static_cast<size_t>(records) * width);
  if (live) live->reserve(static_cast<size_t>(records));
  constexpr int32_t kBlock = 8192;
  std::string block(kBlock * length, '\0');
  for (int32_t first = 1; first <= records; first += kBlock) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const int32_t n = std::min(kBlock, records - first + 1);
    const size_t want = static_cast<size_t>(n) * length;
    const off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(length);
    if (qx::winapi::read_all_at(fd, block.data(), want, at) != static_cast<ssize_t>(want))
      return false;
    for (int32_t k = 0; k < n; ++k) {
      const char* rec = block.data() + static_cast<size_t>(k) * length;
      if (rec[0] != '1') continue;
      const int32_t place = first + k;
      const std::string_view field(rec + f.offset, width);
      if (live) live->push_back(place);
      if (keys) keys->add(field);
      if (!fields) continue;
      fields->resize(static_cast<size_t>(place - 1) * width, ' ');
      *fields += field;
    }
  }
  return true;
}

int32_t RecordsOf(const struct stat& st) {
  return static_cast<int32_t>(st.st_size / DictEntry::kLength);
}

bool IsCodeField(Field f) {
  return f.offset == DictEntry::kCode.offset && f.width == DictEntry::kCode.width;
}

// A start's read that ended short: the readings' view reads on its own, the indexes are built.
void FailStartRead(StartRead& read) {
  {
    const std::lock_guard lock(read.mutex);
    read.readings_ordered = read.readings_done = true;
    read.readings_ok = false;
    read.readings_changed.notify_all();
  }
  if (read.indexes) read.indexes->Done(false);
}

// Records `first` to `last` (from 1), read on a thread of their own.
struct Stretch {
  int32_t first, last;
};

// The dictionary's `records` in stretches side by side: one a processor, up to eight, none of fewer
// than 65,536 records but the only one.
std::vector<Stretch> StretchesOf(int32_t records) {
  constexpr int32_t kRecordsAPart = 65536;
  const int32_t parts = std::clamp<int32_t>(
      std::min<int32_t>(static_cast<int32_t>(std::thread::hardware_concurrency()), 8), 1,
      std::max<int32_t>(1, (records + kRecordsAPart - 1) / kRecordsAPart));
  std::vector<Stretch> runs;
  for (int32_t i = 0; i < parts; ++i)
    runs.push_back({static_cast<int32_t>(static_cast<int64_t>(records) * i / parts) + 1,
                    static_cast<int32_t>(static_cast<int64_t>(records) * (i + 1) / parts)});
  return runs;
}

// Runs `part(i)` for i from 0 to `parts` - 1, each on a thread of its own (the first on this one).
template <typename Part>
void InParallel(size_t parts, const Part& part) {
  std::vector<std::thread> threads;
  for (size_t i = 1; i < parts; ++i) threads.emplace_back([&part, i] { part(i); });
  if (parts > 0) part(0);
  for (std::thread& t : threads) t.join();
}

// Whether the `n` bytes at `bytes` are all ASCII: a field whose order key is its bytes with the
// letters in capitals.
bool AsciiOnly(const char* bytes, size_t n) {
  std::uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    any |= word;
  }
  for (; i < n; ++i) any |= static_cast<unsigned char>(bytes[i]);
  return (any & 0x8080808080808080ull) == 0;
}

// Eight bytes of a field that goes no box's way (ASCII and half-width katakana), as loaded, with
// the small letters in capitals: no byte of such a field carries into the next one.
std::uint64_t Capitals(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t from_a = word + (0x80 - 'a') * kOnes;  // high bit: the byte is 'a' or more
  const std::uint64_t past_z = word + (0x80 - 'z' - 1) * kOnes;  // high bit: the byte is past 'z'
  return word - (((from_a & ~past_z) & 0x8080808080808080ull) >> 2);  // 0x20 off each small letter
}

// The first eight bytes of the order key of a field that goes no box's way (letters in
// capitals) as one number that orders as the bytes do.
std::uint64_t KeyHead(const char* field) {
  std::uint64_t word;
  std::memcpy(&word, field, 8);
  return __builtin_bswap64(Capitals(word));
}

// Whether a field's order key is not its bytes with the letters in capitals: it holds a byte of a
// double-byte character, and goes the box's own way (FieldKey).
bool GoesTheBoxsWay(const char* bytes, size_t n) {
  if (AsciiOnly(bytes, n)) return false;
  for (size_t i = 0; i < n; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80 && (b < 0xA1 || b > 0xDF)) return true;
  }
  return false;
}

// An order key's first eight bytes, zeros after a shorter one, as KeyHead's number: a key whose
// number is greater sorts after it.
std::uint64_t PaddedHead(std::string_view key) {
  std::uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i)
    head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return head;
}

using Keyed = std::pair<std::string, int32_t>;  // a line's order key and its place

// The first (or last) `lines` lines of an order among the lines it is offered: a heap whose top
// is the kept line that would go first, and once it is full the first eight bytes of that line's
// key as KeyHead's number, against which a field that goes no box's way is passed over unmade.
struct OrderEnd {
  OrderEnd(bool last_lines, size_t n) : last(last_lines), lines(n) {}
  bool later(const Keyed& a, const Keyed& b) const { return last ? b < a : a < b; }
  // Whether a field whose key's first eight bytes are `head` can stay out unmade.
  bool passes(std::uint64_t head) const {
    return kept.size() == lines && (last ? head < bar : head > bar);
  }
  void offer(const Keyed& line) {
    const auto order = [this](const Keyed& a, const Keyed& b) { return later(a, b); };
    if (lines == 0 || (kept.size() == lines && !later(line, kept.front()))) return;
    kept.push_back(line);
    std::push_heap(kept.begin(), kept.end(), order);
    if (kept.size() > lines) {
      std::pop_heap(kept.begin(), kept.end(), order);
      kept.pop_back();
    }
    if (kept.size() == lines) bar = PaddedHead(kept.front().first);
  }
  void MoveTo(std::vector<Keyed>& out) {
    out.insert(out.end(), std::make_move_iterator(kept.begin()),
               std::make_move_iterator(kept.end()));
    kept.clear();
  }
  bool last;
  size_t lines;
  std::vector<Keyed> kept;
  std::uint64_t bar = 0;
};

// Offers the line of `field` at `place` to both ends of an order, its key made in `probe` only
// when either may keep it.
void Offer(OrderEnd& first, OrderEnd& last, std::string_view field, int32_t place, Keyed& probe) {
  if (!GoesTheBoxsWay(field.data(), field.size())) {
    const std::uint64_t head = KeyHead(field.data());
    if (first.passes(head) && last.passes(head)) return;
  }
  probe.first.clear();
  FieldKey(probe.first, field);
  probe.second = place;
  first.offer(probe);
  last.offer(probe);
}

// The first and last lines of an order from the ends its parts kept.
ListHead HeadOf(int32_t lines, std::vector<Keyed>&& least, std::vector<Keyed>&& most, size_t n) {
  ListHead head;
  head.lines = lines;
  std::sort(least.begin(), least.end());
  std::sort(most.begin(), most.end());
  for (size_t i = 0; i < least.size() && i < n; ++i) head.places.push_back(least[i].second);
  for (size_t i = most.size() - std::min(most.size(), n); i < most.size(); ++i)
    head.tail.push_back(most[i].second);
  return head;
}

// The first and the last `lines` of the code view's list order and how many lines it has: each
// thread reads its run of records a few at a time into a block of its own, which stays in the
// processor's cache, and keeps the least and the greatest order keys it met. No buffer of the
// file is made, so the window shows them long before the whole order is made. Nor is the file
// mapped: a mapping of a million entries took longer to fault in and take down than the copy,
// and held up the window's thread while it built the window beside it.
std::optional<ListHead> ReadHead(int fd, int32_t records, size_t lines,
                                 const std::atomic<bool>& stop) {
  // A line of the cache each: a thread's counts would else share it with its neighbour's.
  struct alignas(64) Part {
    explicit Part(size_t lines) : first(false, lines), last(true, lines) {}
    OrderEnd first, last;
    int32_t live = 0;
    bool ok = true;
  };
  const size_t length = DictEntry::kLength;
  constexpr int32_t kBlock = 256;
  const std::vector<Stretch> runs = StretchesOf(records);
  std::vector<Part> parts(runs.size(), Part(lines));
  InParallel(runs.size(), [&](size_t i) {
    Part& part = parts[i];
    const int32_t last = runs[i].last;
    std::string block;
    Keyed probe;
    const auto look = [&](const char* record, int32_t place) {
      if (record[0] != '1') return;
      ++part.live;
      Offer(part.first, part.last, {record + DictEntry::kCode.offset, DictEntry::kCode.width},
            place, probe);
    };
    block.resize(static_cast<size_t>(kBlock) * length);
    for (int32_t first = runs[i].first; first <= last && part.ok; first += kBlock) {
      const int32_t n = std::min(kBlock, last - first + 1);
      const size_t want = static_cast<size_t>(n) * length;
      const off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(length);
      if (stop.load(std::memory_order_relaxed) ||
          qx::winapi::read_all_at(fd, block.data(), want, at) != static_cast<ssize_t>(want)) {
        part.ok = false;
        break;
      }
      for (int32_t k = 0; k < n; ++k)
        look(block.data() + static_cast<size_t>(k) * length, first + k);
    }
  });
  int32_t live = 0;
  std::vector<Keyed> least, most;
  for (Part& part : parts) {
    if (!part.ok) return std::nullopt;
    live += part.live;
    part.first.MoveTo(least);
    part.last.MoveTo(most);
  }
  return HeadOf(live, std::move(least), std::move(most), lines);
}

}  // namespace

class HeadAhead {
 public:
  explicit HeadAhead(const std::string& host_path) {
    thread_ = std::thread([this, host_path] { Look(host_path); });
  }
  ~HeadAhead() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  HeadAhead(const HeadAhead&) = delete;
  HeadAhead& operator=(const HeadAhead&) = delete;
  // The head, once the look is over, when the file was in `state` throughout it.
  std::optional<ListHead> Take(const std::string& state) {
    if (thread_.joinable()) thread_.join();
    if (state_ != state) return std::nullopt;
    return std::move(head_);
  }

 private:
  void Look(const std::string& host_path) {
    // Non-blocking: a FIFO in the file's place would else hold the look, and the program's end.
    const FileHandle file(::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct timespec look_at {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &look_at);
    struct stat before {
    }, after{};
    if (!file.is_open() || ::fstat(file.get(), &before) != 0 || !S_ISREG(before.st_mode)) return;
    // A change in the tick of the look could hide from the file's times: the start looks again.
    const std::string state = FileStateOf(before);
    if (!ChangedBefore(state, look_at) || KeptListHead(state, DictEntry::kCode)) return;
    std::optional<ListHead> head =
        ReadHead(file.get(), RecordsOf(before), EntryList::kHeadLines, stop_);
    if (!head || ::fstat(file.get(), &after) != 0 || FileStateOf(after) != state) return;
    head_ = std::move(head);
    state_ = state;
  }
  std::atomic<bool> stop_{false};
  std::optional<ListHead> head_;
  std::string state_;
  std::thread thread_;
};

std::shared_ptr<HeadAhead> LookAhead(const std::string& host_path) {
  return std::make_shared<HeadAhead>(host_path);
}

namespace {

// The order keys of a view's field of the live records, read in place from the records read,
// eight bytes at a time with the letters in capitals: no key is copied for the sort. A field that
// goes the box's own way has its key made once, aside. For a sort the first 16 bytes of each key
// are laid out in a row first (`heads`): a sort reads them in no order, and records scattered
// over the whole file each cost a trip to memory where the row stays in the processor's cache.
class FieldKeys final : public qx::text::ByteKeys {
 public:
  FieldKeys(const OrderBasis& basis, bool heads) : fields_(basis.fields), live_(*basis.live) {
    for (size_t i : basis.odd) FieldKey(odd_[i], field(i));
    if (!heads) return;
    // Faulted in by the threads that fill it.
    heads_.reset(new std::uint64_t[std::max<size_t>(1, live_.size() * kHeadWords)]);
    qx::text::PreferHugePages(heads_.get(), live_.size() * kHeadWords * sizeof(std::uint64_t));
    const std::vector<Stretch> runs = StretchesOf(static_cast<int32_t>(live_.size()));
    InParallel(runs.size(), [&](size_t r) {
      for (auto i = static_cast<size_t>(runs[r].first - 1); i < static_cast<size_t>(runs[r].last);
           ++i)
        for (size_t w = 0; w < kHeadWords; ++w) {
          std::uint32_t left = 0;
          heads_[i * kHeadWords + w] = ReadWord(i, w * 8, left);
        }
    });
  }
  size_t size() const override { return live_.size(); }
  std::uint64_t word(size_t i, size_t from, std::uint32_t& left) const override {
    if (!odd_.empty())
      if (const auto it = odd_.find(i); it != odd_.end()) return WordOf(it->second, from, left);
    if (from < kHeadWords * 8 && heads_) {
      left = static_cast<std::uint32_t>(std::min<size_t>(fields_.width - from, 9));
      return heads_[i * kHeadWords + from / 8];
    }
    return ReadWord(i, from, left);
  }
  // The words of a key read from its record.
  std::uint64_t ReadWord(size_t i, size_t from, std::uint32_t& left) const {
    const size_t rest = fields_.width - std::min(from, fields_.width);
    left = static_cast<std::uint32_t>(std::min<size_t>(rest, 9));
    std::uint64_t word = 0;
    std::memcpy(&word, field(i).data() + std::min(from, fields_.width), std::min<size_t>(rest, 8));
    return __builtin_bswap64(Capitals(word));
  }
  // Whether line i goes before line j in the order: by key, equal keys in file order.
  bool before(size_t i, size_t j) const {
    for (size_t from = 0;; from += 8) {
      std::uint32_t left_i = 0, left_j = 0;
      const std::uint64_t a = word(i, from, left_i), b = word(j, from, left_j);
      if (a != b) return a < b;
      if (left_i != left_j) return left_i < left_j;
      if (left_i <= 8) return i < j;
    }
  }

 private:
  std::string_view field(size_t i) const { return fields_.at(live_[i]); }
  static std::uint64_t WordOf(std::string_view key, size_t from, std::uint32_t& left) {
    const std::string_view rest = key.substr(std::min(from, key.size()));
    left = static_cast<std::uint32_t>(std::min<size_t>(rest.size(), 9));
    std::uint64_t word = 0;
    for (size_t k = 0; k < 8; ++k)
      word = word << 8 | (k < rest.size() ? static_cast<unsigned char>(rest[k]) : 0u);
    return word;
  }
  static constexpr size_t kHeadWords = 2;
  const PlacedFields& fields_;
  const std::vector<int32_t>& live_;
  std::unordered_map<size_t, std::string> odd_;
  std::unique_ptr<std::uint64_t[]> heads_;
};

// One read of the whole dictionary, on a few threads each over its own run of records, into one
// buffer the views and the indexes take their fields from, with the live places. Each view's
// order is then sorted from the fields in that buffer, and the indexes' slots made from it. The
// buffer is not cleared first: at a million entries clearing 133 MB on one thread took longer than
// reading it on eight.
class OnePass {
 public:
  explicit OnePass(int32_t records) : records_(records) {}

  bool Run(int fd, const std::atomic<bool>& stop) {
    size_ = static_cast<size_t>(records_) * DictEntry::kLength;
    bytes_ = std::shared_ptr<char[]>(new char[std::max<size_t>(size_, 1)]);
    qx::text::PreferHugePages(bytes_.get(), size_);
    live_.resize(static_cast<size_t>(records_));
    for (const Stretch& run : StretchesOf(records_)) parts_.emplace_back(run.first, run.last);
    std::atomic<bool> failed{false};
    InParallel(parts_.size(), [&](size_t i) { ReadPart(fd, parts_[i], stop, failed); });
    if (failed.load()) return false;
    size_t count = 0;
    for (const Part& p : parts_) count += p.live.size();
    auto places = std::make_shared<std::vector<int32_t>>();
    places->reserve(count);
    std::vector<Keyed> least, most;
    for (Part& p : parts_) {
      for (size_t k : p.odd_codes) odd_codes_.push_back(places->size() + k);
      for (size_t k : p.odd_readings) odd_readings_.push_back(places->size() + k);
      places->insert(places->end(), p.live.begin(), p.live.end());
      p.reading_first.MoveTo(least);
      p.reading_last.MoveTo(most);
      p = Part(p.first, p.last);
    }
    readings_head_ = HeadOf(static_cast<int32_t>(count), std::move(least), std::move(most),
                            EntryList::kHeadLines);
    places_ = std::move(places);
    return true;
  }

  // The readings' first and last lines, found as the file was read.
  ListHead ReadingsHead() const { return readings_head_; }

  // What the order of the codes or the readings is made of.
  std::shared_ptr<const OrderBasis> Basis(bool codes) const {
    auto basis = std::make_shared<OrderBasis>();
    basis->fields = Fields(codes ? DictEntry::kCode : DictEntry::kReading);
    basis->live = places_;
    basis->odd = codes ? odd_codes_ : odd_readings_;
    return basis;
  }

  // Field `f` of every record read, by place.
  PlacedFields Fields(Field f) const {
    PlacedFields out;
    out.bytes = std::shared_ptr<const char>(bytes_, bytes_.get());
    out.size = size_;
    out.stride = DictEntry::kLength;
    out.offset = static_cast<size_t>(f.offset);
    out.width = static_cast<size_t>(f.width);
    return out;
  }

  // The places of the live entries in the list order of the codes or the readings.
  std::vector<int32_t> Order(bool codes) const {
    const std::shared_ptr<const OrderBasis> basis = Basis(codes);
    return qx::text::StableByteOrder(FieldKeys(*basis, true), *places_);
  }

  // Each index's slot of every record, from the records read.
  void MakeIndexes(std::vector<qx::apps::KeyIndex::Made>& made) {
    for (qx::apps::KeyIndex::Made& m : made) m.ready();
    const std::vector<Stretch> runs = StretchesOf(records_);
    InParallel(runs.size(), [&](size_t i) {
      for (qx::apps::KeyIndex::Made& m : made)
        for (int32_t n = runs[i].first; n <= runs[i].last; ++n)
          m.add(n, Record(n) + m.offset(), live_[static_cast<size_t>(n - 1)] != 0);
    });
  }

 private:
  // A line of the cache each, as ReadHead's.
  struct alignas(64) Part {
    Part(int32_t from, int32_t to)
        : first(from),
          last(to),
          reading_first(false, EntryList::kHeadLines),
          reading_last(true, EntryList::kHeadLines) {}
    int32_t first, last;
    std::vector<int32_t> live;
    // Of `live`, those whose code or reading goes the box's own way.
    std::vector<size_t> odd_codes, odd_readings;
    // The readings' first and last lines among this part's.
    OrderEnd reading_first, reading_last;
  };

  const char* Record(int32_t place) const {
    return bytes_.get() + static_cast<size_t>(place - 1) * DictEntry::kLength;
  }

  void ReadPart(int fd, Part& part, const std::atomic<bool>& stop, std::atomic<bool>& failed) {
    const size_t length = DictEntry::kLength;
    constexpr int32_t kBlock = 8192;
    part.live.reserve(static_cast<size_t>(part.last - part.first + 1));
    Keyed probe;
    for (int32_t first = part.first; first <= part.last; first += kBlock) {
      if (stop.load(std::memory_order_relaxed) || failed.load(std::memory_order_relaxed))
        return failed.store(true);
      const int32_t n = std::min(kBlock, part.last - first + 1);
      const size_t want = static_cast<size_t>(n) * length;
      const off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(length);
      char* block = bytes_.get() + static_cast<size_t>(at);
      if (qx::winapi::read_all_at(fd, block, want, at) != static_cast<ssize_t>(want))
        return failed.store(true);
      for (int32_t k = 0; k < n; ++k) {
        const char* rec = block + static_cast<size_t>(k) * length;
        const int32_t place = first + k;
        const bool live = rec[0] == '1';
        live_[static_cast<size_t>(place - 1)] = live;
        if (!live) continue;
        if (GoesTheBoxsWay(rec + DictEntry::kCode.offset, DictEntry::kCode.width))
          part.odd_codes.push_back(part.live.size());
        const std::string_view reading(rec + DictEntry::kReading.offset, DictEntry::kReading.width);
        if (GoesTheBoxsWay(reading.data(), reading.size()))
          part.odd_readings.push_back(part.live.size());
        Offer(part.reading_first, part.reading_last, reading, place, probe);
        part.live.push_back(place);
      }
    }
  }

  int32_t records_;
  std::shared_ptr<char[]> bytes_;
  size_t size_ = 0;
  std::vector<char> live_;
  std::vector<Part> parts_;
  // The live places in file order, and which of them go the box's own way.
  std::shared_ptr<std::vector<int32_t>> places_;
  std::vector<size_t> odd_codes_, odd_readings_;
  ListHead readings_head_;
};

}  // namespace

std::string EntryList::state_of(const DictionaryFile& dictionary) {
  struct stat st {};
  if (::stat(qx::text::to_host(dictionary.path()).c_str(), &st) != 0) return {};
  return FileStateOf(st);
}

bool EntryList::open_file(const DictionaryFile& dictionary) {
  file_ = FileHandle(::open(qx::text::to_host(dictionary.path()).c_str(), O_RDONLY | O_CLOEXEC));
  return file_.is_open();
}

bool EntryList::take_kept_head() {
  struct stat st {};
  if (::fstat(file_.get(), &st) != 0) return false;
  const std::string state = FileStateOf(st);
  auto head = KeptListHead(state, field_);
  if (!head) return false;
  order_ = PlaceRuns(std::move(head->places));
  tail_ = std::move(head->tail);
  coming_lines_ = head->lines;
  state_ = kept_state_ = coming_state_ = state;
  settled_ = filled_ = true;
  start_aside(true, state);
  return true;
}

void EntryList::FillAside(const DictionaryFile& dictionary, Field f,
                          std::shared_ptr<StartRead> read) {
  Clear();
  field_ = f;
  width_ = f.width;
  start_read_ = std::move(read);
  if (!open_file(dictionary)) return;
  coming_lines_ = -1;
  start_aside(true, {});
}

void EntryList::start_aside(bool order, std::string state) {
  order_coming_ = order;
  phase_ = kRunning;
  std::shared_ptr<StartRead> read = std::move(start_read_);
  if (read && IsCodeField(field_) && read->indexes) read->indexes->Begin();
  filler_ = std::thread(ReadAside, file_.get(), std::move(state), field_, order, std::ref(aside_),
                        std::cref(aside_stop_), std::ref(phase_), std::move(read));
}

EntryList::~EntryList() { stop_aside(); }

namespace {
void ChangeHolds(int& count, int by) {
  const std::lock_guard lock(held_mutex);
  count += by;
  held_changed.notify_all();
}
}  // namespace

void EntryList::hold_fills() { ChangeHolds(holds, 1); }
void EntryList::release_fills() { ChangeHolds(holds, -1); }
void EntryList::hold_after_head() { ChangeHolds(head_holds, 1); }
void EntryList::release_after_head() { ChangeHolds(head_holds, -1); }
void EntryList::hold_orders() { ChangeHolds(order_holds, 1); }
void EntryList::release_orders() { ChangeHolds(order_holds, -1); }

int EntryList::fills_held() {
  const std::lock_guard lock(held_mutex);
  return waiting;
}

void EntryList::stop_aside() {
  if (!filler_.joinable()) return;
  aside_stop_ = true;
  NotifyHeld();
  filler_.join();
  aside_ = Aside{};
  aside_stop_ = false;
  order_coming_ = false;
  coming_state_.clear();
  replaced_ = false;
}

void EntryList::hold() { take(kFields); }

bool EntryList::busy() const {
  take(kNothing);
  if (!filler_.joinable()) return false;
  if (phase_.load(std::memory_order_acquire) != kDone) return true;
  take(kFields);
  return false;
}

void EntryList::take(Need need) const {
  if (!filler_.joinable()) return;
  auto& self = const_cast<EntryList&>(*this);
  // Once the head is there, the read goes on: the window has it, or waits for the whole order.
  const auto head_taken = [&self] {
    int head = kHead;
    self.phase_.compare_exchange_strong(head, kHeadTaken, std::memory_order_acq_rel);
    return self.phase_.load(std::memory_order_acquire);
  };
  int phase = phase_.load(std::memory_order_acquire);
  for (auto waited = std::chrono::steady_clock::now();
       order_coming_ && need != kNothing && phase < kOrdered;) {
    if (phase == kHead) {
      phase = head_taken();
      continue;
    }
    if (!while_waiting) {
      phase_.wait(phase, std::memory_order_acquire);
    } else if (std::chrono::steady_clock::now() - waited < std::chrono::milliseconds(10)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      // The window is drawn meanwhile, which asks for the lines there are: that may take the order.
      while_waiting();
      waited = std::chrono::steady_clock::now();
      if (!filler_.joinable()) return;
    }
    phase = phase_.load(std::memory_order_acquire);
  }
  // The head stands for the order until it comes; the thread no longer touches it.
  if (order_coming_ && (phase == kHead || phase == kHeadTaken) && coming_lines_ < 0) {
    self.order_ = PlaceRuns(aside_.head.places);
    self.tail_ = aside_.head.tail;
    self.basis_ = aside_.basis;
    self.coming_lines_ = aside_.head.lines;
    self.coming_state_ = aside_.head_state;
    head_taken();
  }
  if (order_coming_ && phase >= kOrdered) {
    self.order_coming_ = false;
    self.replaced_ = coming_lines_ >= 0 && (!aside_.order_ok || aside_.state != coming_state_);
    self.coming_state_.clear();
    self.tail_.clear();
    self.basis_.reset();
    self.told_.clear();
    if (aside_.order_ok) {
      self.order_ = aside_.shared_order ? PlaceRuns(std::move(aside_.shared_order))
                                        : PlaceRuns(std::move(aside_.order));
      self.state_ = std::move(aside_.state);
      self.settled_ = aside_.settled;
      if (self.settled_) self.kept_state_ = self.state_;
      self.filled_ = true;
    } else {
      self.order_ = {};
      self.filled_ = false;
    }
  }
  if (phase != kDone && need != kFields) return;
  // Fields handed over with the order are taken without waiting for the rest of the thread's
  // work, which is for the other view and the checks; the thread no longer touches them.
  if (phase != kDone && aside_.fields_with_order) {
    if (aside_.fields_ok && filled_ && aside_.fields_state == state_) self.fields_ = aside_.fields;
    aside_.fields_ok = false;
    return;
  }
  filler_.join();
  // Fields read while this program wrote are taken with its writes over them (`written_`).
  if (aside_.fields_ok && filled_ && aside_.fields_state == state_)
    self.fields_ = std::move(aside_.fields);
  aside_ = Aside{};
}

// The thread's side: with `order`, the list's order (kept for the file as it is, else read and
// sorted), which it hands over first; then the lines' bytes, while the file is in `state` (the
// order's when it made one). The code view's thread of a start reads for the readings' view and
// the indexes as well; the readings' view's then takes what it read.
void EntryList::ReadAside(int fd, std::string state, Field f, bool order, Aside& out,
                          const std::atomic<bool>& stop, std::atomic<int>& phase,
                          std::shared_ptr<StartRead> read) {
  auto finish = [&](int to) {
    phase.store(to, std::memory_order_release);
    phase.notify_all();
  };
  struct stat before {
  }, after{};
  if (::fstat(fd, &before) != 0) {
    if (read && IsCodeField(f)) FailStartRead(*read);
    return finish(kDone);
  }
  WaitWhileHeld(stop);
  if (read && IsCodeField(f)) {
    if (ReadOnce(fd, before, order, out, stop, finish, phase, *read)) return;
    // The file changed after the head was shown: the order of the file as it is now.
    read.reset();
    if (::fstat(fd, &before) != 0) return finish(kDone);
  }
  if (read && TakeReadings(*read, out, stop, finish)) return finish(kDone);
  const int32_t records = RecordsOf(before);
  if (order) {
    struct timespec read_at {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &read_at);
    state = FileStateOf(before);
    if (auto kept = KeptListOrder(state, f)) {
      out.order = std::move(*kept);
      out.settled = true;
    } else {
      std::vector<int32_t> live;
      OrderKeys keys(static_cast<size_t>(f.width), records);
      if (!ReadField(fd, records, f, nullptr, &live, &keys, stop) || ::fstat(fd, &after) != 0 ||
          FileStateOf(after) != state)
        return finish(kDone);
      out.order = ListOrderOf(live, std::move(keys));
      out.settled = ChangedBefore(state, read_at);
      if (out.settled) KeepListOrder(state, f, out.order);
    }
    out.state = state;
    out.order_ok = true;
    finish(kOrdered);
  }
  // The lines' bytes only once the sort's are freed, and of the file as the order is.
  if (FileStateOf(before) != state) return finish(kDone);
  std::string packed;
  out.fields_ok =
      ReadField(fd, records, f, &packed, nullptr, nullptr, stop) && ::fstat(fd, &after) == 0;
  out.fields_state = FileStateOf(after);
  if (out.fields_ok)
    out.fields = PlacedFields::Packed(std::move(packed), static_cast<size_t>(f.width));
  finish(kDone);
}

// The code view's order goes to the window as soon as it is there (kept: before the read), the
// readings' view gets its order and fields, the dictionary its indexes; the code view's fields
// come last. A file changed during the read gives none of them: each is then read on its own.
bool EntryList::ReadOnce(int fd, const struct stat& before, bool order, Aside& out,
                         const std::atomic<bool>& stop, const std::function<void(int)>& finish,
                         const std::atomic<int>& phase, StartRead& read) {
  const std::string state = FileStateOf(before);
  const int32_t records = RecordsOf(before);
  bool codes_kept = !order;
  if (order) {
    if (auto kept = KeptListOrder(state, DictEntry::kCode)) {
      out.order = std::move(*kept);
      out.settled = codes_kept = true;
      out.state = state;
      out.order_ok = true;
      finish(kOrdered);
    }
  }
  // A kept order of the readings goes to their view at once too; their fields come with the read.
  const bool readings_kept = [&] {
    std::optional<std::vector<int32_t>> kept = KeptListOrder(state, DictEntry::kReading);
    if (!kept) return false;
    const std::lock_guard lock(read.mutex);
    read.reading_order = std::move(*kept);
    read.state = state;
    read.readings_settled = read.readings_ok = read.readings_ordered = true;
    read.readings_changed.notify_all();
    return true;
  }();
  std::vector<qx::apps::KeyIndex::Made>* made = nullptr;
  if (read.indexes && !read.indexes->made.empty() &&
      read.indexes->made.front().records() == records)
    made = &read.indexes->made;
  struct timespec read_at {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &read_at);
  // Without a kept order the window shows the order's head while the rest is made.
  bool head_shown = false;
  if (!codes_kept) {
    std::optional<ListHead> head = read.ahead ? read.ahead->Take(state) : std::nullopt;
    read.ahead.reset();
    if (!head) head = ReadHead(fd, records, kHeadLines, stop);
    struct stat now {};
    if (head && ::fstat(fd, &now) == 0 && FileStateOf(now) == state) {
      out.head = std::move(*head);
      out.head_state = state;
      head_shown = true;
      finish(kHead);
      WaitAfterHeadWhileHeld(stop);
      // The rest of the read once the window has the head, for a while at most: its threads
      // would take the processors the window needs to draw it.
      for (int i = 0; i < 200 && phase.load(std::memory_order_acquire) == kHead && !stop.load();
           ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
  }
  OnePass pass(records);
  struct stat after {};
  if (!pass.Run(fd, stop) || ::fstat(fd, &after) != 0 || FileStateOf(after) != state) {
    FailStartRead(read);
    if (head_shown && !stop.load()) return false;
    finish(kDone);
    return true;
  }

  // The readings' first lines go to their view at once: F2 need not wait for their order.
  if (!readings_kept) {
    const std::lock_guard lock(read.mutex);
    read.reading_head = pass.ReadingsHead();
    read.reading_basis = pass.Basis(false);
    read.state = state;
    read.readings_head = true;
    read.readings_changed.notify_all();
  }
  WaitForOrdersWhileHeld(stop);
  const bool settled = ChangedBefore(state, read_at);
  if (!codes_kept) {
    auto order = std::make_shared<const std::vector<int32_t>>(pass.Order(true));
    out.shared_order = order;
    out.settled = settled;
    out.state = state;
    out.order_ok = true;
    // The lines' bytes with the order: the rest of the read is for the other view and the checks.
    out.fields = pass.Fields(DictEntry::kCode);
    out.fields_state = state;
    out.fields_ok = out.fields_with_order = true;
    finish(kOrdered);
    // Kept once the window has it: the window takes the order as soon as it is there.
    if (settled) KeepListOrder(state, DictEntry::kCode, *order);
  }
  // The readings' view next, which F2 and a write wait for.
  std::vector<int32_t> reading_order;
  if (!readings_kept) {
    reading_order = pass.Order(false);
    if (settled) KeepListOrder(state, DictEntry::kReading, reading_order);
  }
  {
    const std::lock_guard lock(read.mutex);
    if (!readings_kept) {
      read.reading_order = std::move(reading_order);
      read.state = state;
      read.readings_settled = settled;
    }
    read.reading_fields = pass.Fields(DictEntry::kReading);
    read.readings_ok = read.readings_ordered = read.readings_done = true;
    read.readings_changed.notify_all();
  }
  // Then the checks' indexes. A change in the tick of the read could hide from the file's times:
  // such a read leaves them to be built.
  if (made && settled) {
    pass.MakeIndexes(*made);
    for (qx::apps::KeyIndex::Made& m : *made) m.finish(before);
  }
  if (read.indexes) read.indexes->Done(made && settled);
  if (codes_kept) {
    out.fields = pass.Fields(DictEntry::kCode);
    out.fields_state = state;
    out.fields_ok = true;
  }
  finish(kDone);
  return true;
}

// The order first, handed over as soon as it is there, then the fields; false, nothing handed
// over, when the start's read gave no order.
bool EntryList::TakeReadings(StartRead& read, Aside& out, const std::atomic<bool>& stop,
                             const std::function<void(int)>& finish) {
  std::unique_lock lock(read.mutex);
  const auto wait = [&](const bool& flag, const bool& or_flag) {
    while (!flag && !or_flag && !stop.load())
      read.readings_changed.wait_for(lock, std::chrono::milliseconds(10));
    return flag;
  };
  // The first lines as soon as they are there.
  if (wait(read.readings_head, read.readings_ordered)) {
    out.head = std::move(read.reading_head);
    out.basis = std::move(read.reading_basis);
    out.head_state = read.state;
    lock.unlock();
    finish(kHead);
    lock.lock();
  }
  if (!wait(read.readings_ordered, read.readings_ordered) || !read.readings_ok) return false;
  out.order = std::move(read.reading_order);
  out.state = read.state;
  out.settled = read.readings_settled;
  out.order_ok = true;
  lock.unlock();
  finish(kOrdered);
  lock.lock();
  // A read that failed after a kept order leaves the lines to be read by place.
  if (!wait(read.readings_done, read.readings_done) || !read.readings_ok) return true;
  out.fields = std::move(read.reading_fields);
  out.fields_state = out.state;
  out.fields_ok = true;
  return true;
}

bool EntryList::follows(const DictionaryFile& dictionary) const {
  take(kOrder);
  return filled_ && !state_.empty() && state_ == state_of(dictionary);
}

bool EntryList::coming_follows(const DictionaryFile& dictionary) const {
  return ordering() && !coming_state_.empty() && coming_state_ == state_of(dictionary);
}

bool EntryList::lines_replaced() {
  take(kNothing);
  return std::exchange(replaced_, false);
}

std::string_view EntryList::stored(int32_t place) const {
  if (const auto it = written_.find(place); it != written_.end()) return it->second;
  const size_t width = static_cast<size_t>(width_);
  if (const std::string_view field = fields_.at(place); !field.empty()) return field;
  if (basis_)
    if (const std::string_view field = basis_->fields.at(place); !field.empty()) return field;
  if (!file_.is_open()) return {};
  // A kept order's line before its fields are read: the file is as the order was kept.
  read_.resize(width);
  const off_t from = static_cast<off_t>(place - 1) * DictEntry::kLength + field_.offset;
  if (::pread(file_.get(), read_.data(), width, from) != static_cast<ssize_t>(width)) return {};
  return read_;
}

int EntryList::bound(std::string_view want, bool after) const {
  std::string probe;
  int lo = 0, hi = count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::string_view k = key(mid, probe);
    if (after ? want < k : want <= k)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

int EntryList::fill_position(const std::string& want, int32_t place) const {
  std::string probe;
  int lo = 0, hi = count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::string_view k = key(mid, probe);
    if (std::string_view(want) < k ||
        (std::string_view(want) == k && place < order_[static_cast<size_t>(mid)]))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void EntryList::follow(const DictionaryFile& dictionary, const std::string& before, int32_t place,
                       std::string_view field) {
  take(kOrder);
  if (!filled_ || before.empty() || before != state_) return;
  // Its line as the file was before the write.
  if (const int at = line_of(place); at >= 0) remove(at);
  state_ = state_of(dictionary);
  added_.erase(place);
  if (field.empty()) return;
  written_[place] = std::string(field);
  std::string want;
  FieldKey(want, field);
  const int at = fill_position(want, place);
  order_.insert(static_cast<size_t>(at), place);
}

void EntryList::followed(const DictionaryFile& dictionary, const std::string& before, int32_t place,
                         std::string_view field) {
  take(kOrder);
  if (!field.empty()) written_[place] = std::string(field);
  if (filled_ && !before.empty() && before == state_) state_ = state_of(dictionary);
}

void EntryList::settle() {
  take(kOrder);
  if (added_.empty()) return;
  std::vector<int32_t> places;
  for (const auto& [p, text] : added_) places.push_back(p);
  std::sort(places.begin(), places.end());
  for (int32_t p : places) {
    if (const int at = line_of(p); at >= 0) remove(at);
    added_.erase(p);
    std::string want;
    FieldKey(want, stored(p));
    order_.insert(static_cast<size_t>(fill_position(want, p)), p);
  }
}

void EntryList::KeepOrder(const DictionaryFile& dictionary) {
  // An order still coming is kept by the read that makes it.
  if (ordering()) return;
  take(kOrder);
  if (!settled_ || state_ == kept_state_ || !follows(dictionary)) return;
  settle();
  KeepListOrder(state_, field_, order_.whole());
  kept_state_ = state_;
}

void EntryList::Clear() {
  stop_aside();
  start_read_.reset();
  file_.close();
  filled_ = false;
  settled_ = false;
  state_.clear();
  kept_state_.clear();
  written_.clear();
  fields_ = {};
  order_ = {};
  tail_.clear();
  added_.clear();
}

std::u16string_view EntryList::line(int index) const {
  const int32_t p = place(index);
  if (p <= 0) return {};
  if (const auto it = added_.find(p); it != added_.end()) return it->second;
  line_ = qx::text::from_cp932(stored(p));
  return line_;
}

int32_t EntryList::place(int index) const {
  take(kNothing);
  if (index < 0) return 0;
  const auto i = static_cast<size_t>(index);
  if (i < order_.size()) return order_[i];
  // Of an order still coming, its last lines and the lines told, when they are known.
  if (!order_coming_ || index >= coming_lines_) return 0;
  const size_t from_end = static_cast<size_t>(coming_lines_ - index);
  if (from_end <= tail_.size()) return tail_[tail_.size() - from_end];
  for (const auto& [line, told] : told_)
    if (line == index) return told;
  return 0;
}

int EntryList::line_there(int32_t place) const {
  take(kNothing);
  if (!order_coming_) return line_of(place);
  if (place <= 0) return -1;
  for (size_t i = 0; i < order_.size(); ++i)
    if (order_[i] == place) return static_cast<int>(i);
  if (const auto in_tail = std::find(tail_.begin(), tail_.end(), place); in_tail != tail_.end())
    return coming_lines_ - static_cast<int>(tail_.end() - in_tail);
  for (const auto& [line, told] : told_)
    if (told == place) return line;
  return -1;
}

int EntryList::line_coming(int32_t place) {
  take(kNothing);
  if (!order_coming_) return line_of(place);
  if (const int there = line_there(place); there >= 0) return there;
  if (!basis_ || place <= 0) return -1;
  const std::vector<int32_t>& live = *basis_->live;
  const auto at = std::lower_bound(live.begin(), live.end(), place);
  if (at == live.end() || *at != place) return -1;
  // Its line is the number of lines that go before it, counted side by side.
  const auto me = static_cast<size_t>(at - live.begin());
  const FieldKeys keys(*basis_, false);
  const std::vector<Stretch> runs = StretchesOf(static_cast<int32_t>(live.size()));
  std::vector<int> before(runs.size());
  InParallel(runs.size(), [&](size_t r) {
    int n = 0;
    for (auto i = static_cast<size_t>(runs[r].first - 1); i < static_cast<size_t>(runs[r].last);
         ++i)
      n += keys.before(i, me) ? 1 : 0;
    before[r] = n;
  });
  int line = 0;
  for (int n : before) line += n;
  told_.emplace_back(line, place);
  return line;
}

int EntryList::line_of(int32_t place) const {
  take(kOrder);
  if (place <= 0) return -1;
  // Among the lines of its key: the lines stand in the order of their keys.
  std::string want, probe;
  key_of(place, want);
  for (int at = bound(want, false), n = count(); at < n && key(at, probe) == want; ++at)
    if (order_[static_cast<size_t>(at)] == place) return at;
  // A place past the file's records as the list last followed it has no line, unless the list
  // has a line of its own for it; else the lines are looked over one by one: read from a file
  // another program changed, they may stand out of the order of their keys.
  if (!state_.empty() &&
      static_cast<long long>(place) * DictEntry::kLength > FileStateSize(state_) &&
      !added_.contains(place) && !written_.contains(place))
    return -1;
  return order_.find(place);
}

std::string_view EntryList::key_of(int32_t place, std::string& buffer) const {
  buffer.clear();
  if (const auto it = added_.find(place); it != added_.end())
    qx::forms::AppendListKey(buffer, it->second);
  else
    FieldKey(buffer, stored(place));
  return buffer;
}

std::string_view EntryList::key(int index, std::string& buffer) const {
  return key_of(order_[static_cast<size_t>(index)], buffer);
}

int EntryList::insert(int32_t place, std::u16string_view text) {
  take(kOrder);
  std::string want;
  qx::forms::AppendListKey(want, text);
  const int at = bound(want, true);
  added_[place] = std::u16string(text);
  order_.insert(static_cast<size_t>(at), place);
  return at;
}

bool EntryList::sorts_before(int index, std::string_view want) const {
  take(kOrder);
  std::string probe;
  std::string_view k = key(index, probe);
  // A blank is one byte in the key as in the line.
  while (!k.empty() && k.back() == ' ') k.remove_suffix(1);
  return k < want;
}

void EntryList::remove(int index) {
  take(kOrder);
  if (index < 0 || index >= count()) return;
  order_.erase(static_cast<size_t>(index));
}

// ---- the order in runs ----

namespace {
constexpr size_t kRunLines = 4096;
}  // namespace

PlaceRuns::PlaceRuns(std::vector<int32_t> places)
    : PlaceRuns(std::make_shared<const std::vector<int32_t>>(std::move(places))) {}

PlaceRuns::PlaceRuns(std::shared_ptr<const std::vector<int32_t>> places)
    : made_(std::move(places)), size_(made_->size()) {
  for (size_t from = 0; from < size_; from += kRunLines) {
    Run run;
    run.from = from;
    run.length = static_cast<uint32_t>(std::min(kRunLines, size_ - from));
    runs_.push_back(std::move(run));
    firsts_.push_back(from);
  }
}

size_t PlaceRuns::run_of(size_t& i) const {
  const size_t r =
      static_cast<size_t>(std::upper_bound(firsts_.begin(), firsts_.end(), i) - firsts_.begin()) -
      1;
  i -= firsts_[r];
  return r;
}

int32_t PlaceRuns::operator[](size_t i) const {
  const Run& run = runs_[run_of(i)];
  return run.owned ? run.own[i] : (*made_)[run.from + i];
}

void PlaceRuns::own(Run& run) {
  if (run.owned) return;
  const auto from = made_->begin() + static_cast<std::ptrdiff_t>(run.from);
  // Room for a few lines more: the line that made it its own comes next.
  run.own.reserve(run.length + kRunLines / 16);
  run.own.assign(from, from + run.length);
  run.owned = true;
}

void PlaceRuns::insert(size_t at, int32_t place) {
  if (runs_.empty()) {
    runs_.emplace_back();
    runs_.back().owned = true;
    firsts_.push_back(0);
  }
  size_t i = at;
  const size_t r = at == size_ ? runs_.size() - 1 : run_of(i);
  if (at == size_) i = at - firsts_[r];
  Run& run = runs_[r];
  own(run);
  run.own.insert(run.own.begin() + static_cast<std::ptrdiff_t>(i), place);
  ++run.length;
  ++size_;
  for (size_t k = r + 1; k < firsts_.size(); ++k) ++firsts_[k];
  if (run.length < 2 * kRunLines) return;
  // A run grown to twice its size is cut in two.
  Run second;
  second.owned = true;
  second.own.assign(run.own.begin() + kRunLines, run.own.end());
  second.length = static_cast<uint32_t>(second.own.size());
  run.own.resize(kRunLines);
  run.length = static_cast<uint32_t>(kRunLines);
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r + 1), std::move(second));
  firsts_.insert(firsts_.begin() + static_cast<std::ptrdiff_t>(r + 1), firsts_[r] + kRunLines);
}

void PlaceRuns::erase(size_t at) {
  if (at >= size_) return;
  size_t i = at;
  const size_t r = run_of(i);
  Run& run = runs_[r];
  own(run);
  run.own.erase(run.own.begin() + static_cast<std::ptrdiff_t>(i));
  --run.length;
  --size_;
  for (size_t k = r + 1; k < firsts_.size(); ++k) --firsts_[k];
  if (run.length > 0 || runs_.size() == 1) return;
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
  firsts_.erase(firsts_.begin() + static_cast<std::ptrdiff_t>(r));
}

int PlaceRuns::find(int32_t place) const {
  for (size_t r = 0; r < runs_.size(); ++r) {
    const Run& run = runs_[r];
    const int32_t* from = run.owned ? run.own.data() : made_->data() + run.from;
    const int32_t* at = std::find(from, from + run.length, place);
    if (at != from + run.length)
      return static_cast<int>(firsts_[r] + static_cast<size_t>(at - from));
  }
  return -1;
}

std::vector<int32_t> PlaceRuns::whole() const {
  std::vector<int32_t> out;
  out.reserve(size_);
  for (const Run& run : runs_) {
    const int32_t* from = run.owned ? run.own.data() : made_->data() + run.from;
    out.insert(out.end(), from, from + run.length);
  }
  return out;
}

}  // namespace qx::item_dictionary
