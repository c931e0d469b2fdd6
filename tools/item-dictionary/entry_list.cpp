#include "tools/item-dictionary/entry_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "platform/text/text.h"
#include "tools/item-dictionary/entry_holds.h"
#include "tools/item-dictionary/entry_order.h"
#include "tools/item-dictionary/entry_read.h"
#include "tools/item-dictionary/order_cache.h"

namespace qx::item_dictionary {

using qx::apps::FileHandle;

bool EntryList::FillKept(const DictionaryFile& dictionary, Field f,
                         std::shared_ptr<StartRead> read) {
  Clear();
  field_ = f;
  width_ = f.width;
  start_read_ = std::move(read);
  // An order is kept only of a whole file: one the open found not whole is read.
  return dictionary.records().shifted_from() == 0 && open_file(dictionary) && take_kept_head();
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
  settled_ = !state_.empty() && state_ == after && dictionary.records().shifted_from() == 0 &&
             ChangedBefore(state_, read_at);
  if (settled_) {
    KeepListOrder(state_, f, order);
    kept_state_ = state_;
  }
  order_ = PlaceRuns(std::move(order));
  struct stat st {};
  if (file_.is_open() && ::fstat(file_.get(), &st) == 0 && FileStateOf(st) == state_)
    start_aside(false, state_);
}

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
  came_ = false;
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
    self.came_ = coming_lines_ >= 0;
    self.coming_state_.clear();
    self.tail_.clear();
    self.basis_.reset();
    self.told_.clear();
    if (aside_.order_ok) {
      self.cut_ = self.cut_ || aside_.cut;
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

bool EntryList::lines_came() {
  take(kNothing);
  return std::exchange(came_, false);
}

bool EntryList::cut_found() {
  take(kNothing);
  return std::exchange(cut_, false);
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
  cut_ = false;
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

}  // namespace qx::item_dictionary
