#include "tools/item-dictionary/entry_read.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"
#include "tools/item-dictionary/entry_ends.h"
#include "tools/item-dictionary/entry_holds.h"
#include "tools/item-dictionary/entry_list.h"

namespace qx::item_dictionary {

bool ReadField(int fd, int32_t records, Field f, std::string* fields, std::vector<int32_t>* live,
               OrderKeys* keys, const std::atomic<bool>& stop, bool* cut) {
  if (cut) *cut = false;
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
    const auto whole = static_cast<int32_t>(WholeRecordsIn(block.data(), n));
    for (int32_t k = 0; k < whole; ++k) {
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
    if (whole < n) {
      if (cut) *cut = true;
      return true;
    }
  }
  return true;
}

size_t WholeRecordsIn(const char* bytes, int32_t records) {
  return qx::apps::FirstNotWholeIn(bytes, static_cast<size_t>(records), DictEntry::kLength);
}

int32_t RecordsOf(const struct stat& st) {
  return static_cast<int32_t>(st.st_size / DictEntry::kLength);
}

bool IsCodeField(Field f) {
  return f.offset == DictEntry::kCode.offset && f.width == DictEntry::kCode.width;
}

namespace {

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
    // Nothing from the first record not whole on is an entry: the parts after its own are left.
    size_t count = 0, parts = 0;
    while (parts < parts_.size()) {
      count += parts_[parts].live.size();
      if (parts_[parts++].cut != 0) {
        cut_ = parts_[parts - 1].cut;
        size_ = static_cast<size_t>(cut_ - 1) * DictEntry::kLength;
        break;
      }
    }
    parts_.resize(parts, Part(0, 0));
    codes_up_ = codes_down_ = true;
    const char* before = nullptr;
    for (const Part& p : parts_) {
      if (p.live.empty()) continue;
      codes_up_ = codes_up_ && p.codes_up;
      codes_down_ = codes_down_ && p.codes_down;
      const char* first = Record(p.live.front()) + DictEntry::kCode.offset;
      if (before && (codes_up_ || codes_down_)) {
        const int c = CompareKeys(before, first, DictEntry::kCode.width);
        codes_up_ = codes_up_ && c <= 0;
        codes_down_ = codes_down_ && c > 0;
      }
      before = Record(p.live.back()) + DictEntry::kCode.offset;
    }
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

  // The first record not whole, 0 when every one is: the entries are those before it.
  int32_t cut() const { return cut_; }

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

  // The places of the live entries in the list order of the codes: a file whose codes were in
  // order as it was read, or the other way round, takes the places as they were read.
  std::shared_ptr<const std::vector<int32_t>> CodeOrder() const {
    if (codes_up_) return places_;
    if (codes_down_)
      return std::make_shared<const std::vector<int32_t>>(places_->rbegin(), places_->rend());
    return std::make_shared<const std::vector<int32_t>>(Order(true));
  }

  // The places of the live entries in the list order of the codes or the readings.
  std::vector<int32_t> Order(bool codes) const {
    const std::shared_ptr<const OrderBasis> basis = Basis(codes);
    // A file in the order of its keys, or the other way round, is read once in place, in order,
    // without the heads laid out for a sort.
    if (auto presorted = qx::text::PresortedValues(FieldKeys(*basis, false), *places_))
      return std::move(*presorted);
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
    int32_t cut = 0;  // the first record of the part not whole
    std::vector<int32_t> live;
    // Of `live`, those whose code or reading goes the box's own way.
    std::vector<size_t> odd_codes, odd_readings;
    // The readings' first and last lines among this part's.
    OrderEnd reading_first, reading_last;
    // Whether no code goes the box's way and each comes no later than the next in the file /
    // each before it: the code order is then the places as read or the other way round.
    bool codes_up = true, codes_down = true;
  };

  const char* Record(int32_t place) const {
    return bytes_.get() + static_cast<size_t>(place - 1) * DictEntry::kLength;
  }

  void ReadPart(int fd, Part& part, const std::atomic<bool>& stop, std::atomic<bool>& failed) {
    const size_t length = DictEntry::kLength;
    constexpr int32_t kBlock = 8192;
    part.live.reserve(static_cast<size_t>(part.last - part.first + 1));
    Keyed probe;
    const char* code_before = nullptr;
    for (int32_t first = part.first; first <= part.last; first += kBlock) {
      if (stop.load(std::memory_order_relaxed) || failed.load(std::memory_order_relaxed))
        return failed.store(true);
      const int32_t n = std::min(kBlock, part.last - first + 1);
      const size_t want = static_cast<size_t>(n) * length;
      const off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(length);
      char* block = bytes_.get() + static_cast<size_t>(at);
      if (qx::winapi::read_all_at(fd, block, want, at) != static_cast<ssize_t>(want))
        return failed.store(true);
      const auto whole = static_cast<int32_t>(WholeRecordsIn(block, n));
      if (whole < n) part.cut = first + whole;
      for (int32_t k = 0; k < whole; ++k) {
        const char* rec = block + static_cast<size_t>(k) * length;
        const int32_t place = first + k;
        const bool live = rec[0] == '1';
        live_[static_cast<size_t>(place - 1)] = live;
        if (!live) continue;
        // Each code beside the one before while it is in the cache.
        const char* code = rec + DictEntry::kCode.offset;
        if (GoesTheBoxsWay(code, DictEntry::kCode.width)) {
          part.odd_codes.push_back(part.live.size());
          part.codes_up = part.codes_down = false;
        } else if (code_before && (part.codes_up || part.codes_down)) {
          const int c = CompareKeys(code_before, code, DictEntry::kCode.width);
          part.codes_up = part.codes_up && c <= 0;
          part.codes_down = part.codes_down && c > 0;
        }
        code_before = code;
        const std::string_view reading(rec + DictEntry::kReading.offset, DictEntry::kReading.width);
        const bool odd = GoesTheBoxsWay(reading.data(), reading.size());
        if (odd) part.odd_readings.push_back(part.live.size());
        Offer(part.reading_first, part.reading_last, reading, odd, place, probe);
        part.live.push_back(place);
      }
      if (part.cut != 0) return;
    }
  }

  int32_t records_;
  int32_t cut_ = 0;
  std::shared_ptr<char[]> bytes_;
  size_t size_ = 0;
  std::vector<char> live_;
  std::vector<Part> parts_;
  // The live places in file order, and which of them go the box's own way.
  std::shared_ptr<std::vector<int32_t>> places_;
  std::vector<size_t> odd_codes_, odd_readings_;
  bool codes_up_ = false, codes_down_ = false;
  ListHead readings_head_;
};

}  // namespace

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
      bool cut = false;
      if (!ReadField(fd, records, f, nullptr, &live, &keys, stop, &cut) ||
          ::fstat(fd, &after) != 0 || FileStateOf(after) != state)
        return finish(kDone);
      out.order = ListOrderOf(live, std::move(keys));
      out.cut = cut;
      // Only the order of a whole file is kept: a kept order stands for a file read whole.
      out.settled = !cut && ChangedBefore(state, read_at);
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
  // Only the orders and indexes of a whole file are kept: the record file makes its own.
  const bool settled = pass.cut() == 0 && ChangedBefore(state, read_at);
  if (!codes_kept) {
    const std::shared_ptr<const std::vector<int32_t>> order = pass.CodeOrder();
    out.shared_order = order;
    out.cut = pass.cut() != 0;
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

}  // namespace qx::item_dictionary
