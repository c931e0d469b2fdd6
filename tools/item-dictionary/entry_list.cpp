#include "tools/item-dictionary/entry_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <utility>

#include "platform/text/text.h"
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

// The places of the live entries `live` in list order, from their fields (by place) and their
// order keys made as they were read: as wide as the fields unless one decoded lossily.
std::vector<int32_t> ListOrderOf(const std::vector<int32_t>& live, std::string& keys, const std::string& fields,
                                 size_t width) {
  std::vector<std::string_view> views;
  views.reserve(live.size());
  if (keys.size() == live.size() * width) {
    for (size_t i = 0; i < live.size(); ++i) views.emplace_back(keys.data() + i * width, width);
  } else {
    keys.clear();
    std::vector<size_t> ends;
    ends.reserve(live.size());
    for (int32_t p : live) {
      FieldKey(keys, std::string_view(fields).substr(static_cast<size_t>(p - 1) * width, width));
      ends.push_back(keys.size());
    }
    for (size_t i = 0, from = 0; i < live.size(); from = ends[i++])
      views.emplace_back(keys.data() + from, ends[i] - from);
  }
  const std::vector<size_t> order = qx::text::StableByteOrder(views);
  std::vector<int32_t> places;
  places.reserve(order.size());
  for (size_t i : order) places.push_back(live[i]);
  return places;
}

}  // namespace

void EntryList::Fill(DictionaryFile& dictionary, Field f) {
  Clear();
  field_ = f;
  width_ = f.width;
  if (take_kept(dictionary, f)) return;
  const size_t width = static_cast<size_t>(width_);
  const int32_t records = dictionary.count();
  struct timespec read_at {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &read_at);
  const std::string before = state_of(dictionary);
  // Places only grow in a pass: a deleted entry's field is left blank as the pass goes by it.
  fields_.reserve(static_cast<size_t>(records) * width);
  std::vector<int32_t> live;
  live.reserve(static_cast<size_t>(records));
  std::string keys;
  keys.reserve(static_cast<size_t>(records) * width);
  int32_t cursor = 0;
  for (;;) {
    dictionary.ScanRec(cursor);
    if (cursor <= 0) break;
    live.push_back(cursor);
    fields_.resize(static_cast<size_t>(cursor - 1) * width, ' ');
    const std::string_view field = dictionary.record().substr(static_cast<size_t>(f.offset), width);
    fields_ += field;
    FieldKey(keys, field);
  }
  order_ = ListOrderOf(live, keys, fields_, width);
  filled_ = true;
  state_ = state_of(dictionary);
  settled_ = !state_.empty() && state_ == before && ChangedBefore(state_, read_at);
  if (!settled_) return;
  KeepListOrder(state_, f, order_);
  kept_state_ = state_;
}

namespace {

// Reads field `f` of each of the `records` records of the file behind `fd`: by place into
// `fields` (a deleted entry's left blank), the live places into `live`, and their order keys
// into `keys` when given. False when a read fell short or `stop` was set.
bool ReadField(int fd, int32_t records, Field f, std::string& fields, std::vector<int32_t>& live,
               std::string* keys, const std::atomic<bool>& stop) {
  const size_t length = DictEntry::kLength, width = static_cast<size_t>(f.width);
  fields.reserve(static_cast<size_t>(records) * width);
  live.reserve(static_cast<size_t>(records));
  if (keys) keys->reserve(static_cast<size_t>(records) * width);
  constexpr int32_t kBlock = 8192;
  std::string block(kBlock * length, '\0');
  for (int32_t first = 1; first <= records; first += kBlock) {
    if (stop.load(std::memory_order_relaxed)) return false;
    const int32_t n = std::min(kBlock, records - first + 1);
    const size_t want = static_cast<size_t>(n) * length;
    size_t got = 0;
    while (got < want) {
      const ssize_t r = ::pread(fd, block.data() + got, want - got, static_cast<off_t>((first - 1) * length + got));
      if (r <= 0) return false;
      got += static_cast<size_t>(r);
    }
    for (int32_t k = 0; k < n; ++k) {
      const char* rec = block.data() + static_cast<size_t>(k) * length;
      if (rec[0] != '1') continue;
      const int32_t place = first + k;
      live.push_back(place);
      fields.resize(static_cast<size_t>(place - 1) * width, ' ');
      const std::string_view field(rec + f.offset, width);
      fields += field;
      if (keys) FieldKey(*keys, field);
    }
  }
  return true;
}

int32_t RecordsOf(const struct stat& st) { return static_cast<int32_t>(st.st_size / DictEntry::kLength); }

}  // namespace

std::string EntryList::state_of(const DictionaryFile& dictionary) {
  struct stat st {};
  if (::stat(qx::text::to_host(dictionary.path()).c_str(), &st) != 0) return {};
  return FileStateOf(st);
}

bool EntryList::take_kept(const DictionaryFile& dictionary, Field f) {
  FileHandle file(::open(qx::text::to_host(dictionary.path()).c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!file.is_open() || ::fstat(file.get(), &st) != 0) return false;
  const std::string state = FileStateOf(st);
  auto kept = KeptListOrder(state, f);
  if (!kept) return false;
  order_ = std::move(*kept);
  state_ = kept_state_ = state;
  settled_ = filled_ = true;
  file_ = std::move(file);
  fields_aside_ = true;
  filler_ = std::thread(ReadFieldsAside, file_.get(), state, f, std::ref(aside_), std::cref(aside_stop_),
                        std::ref(aside_done_));
  return true;
}

void EntryList::FillAside(const DictionaryFile& dictionary, Field f) {
  Clear();
  field_ = f;
  width_ = f.width;
  if (take_kept(dictionary, f)) return;
  filler_ = std::thread(ReadAside, qx::text::to_host(dictionary.path()), f, std::ref(aside_), std::cref(aside_stop_));
}

EntryList::~EntryList() { stop_aside(); }

void EntryList::stop_aside() {
  if (!filler_.joinable()) return;
  aside_stop_ = true;
  filler_.join();
  aside_ = Filled{};
  aside_stop_ = false;
  aside_done_ = false;
}

void EntryList::take() const {
  if (!filler_.joinable()) return;
  if (fields_aside_ && !aside_done_.load(std::memory_order_acquire)) return;
  filler_.join();
  auto& self = const_cast<EntryList&>(*this);
  self.aside_done_ = false;
  if (aside_.ok) {
    self.fields_ = std::move(aside_.fields);
    if (!fields_aside_) {
      self.order_ = std::move(aside_.order);
      self.state_ = std::move(aside_.state);
      self.settled_ = aside_.settled;
      if (self.settled_) self.kept_state_ = self.state_;
      self.filled_ = true;
    }
  }
  aside_ = Filled{};
}

void EntryList::ReadAside(std::string path, Field f, Filled& out, const std::atomic<bool>& stop) {
  const FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct timespec read_at {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &read_at);
  struct stat before {}, after {};
  if (!file.is_open() || ::fstat(file.get(), &before) != 0) return;
  std::vector<int32_t> live;
  std::string keys;
  const bool whole = ReadField(file.get(), RecordsOf(before), f, out.fields, live, &keys, stop);
  const bool unchanged = whole && ::fstat(file.get(), &after) == 0 && FileStateOf(after) == FileStateOf(before);
  if (!unchanged) return;
  out.order = ListOrderOf(live, keys, out.fields, static_cast<size_t>(f.width));
  out.state = FileStateOf(before);
  out.ok = true;
  out.settled = ChangedBefore(out.state, read_at);
  if (out.settled) KeepListOrder(out.state, f, out.order);
}

void EntryList::ReadFieldsAside(int fd, std::string state, Field f, Filled& out, const std::atomic<bool>& stop,
                                std::atomic<bool>& done) {
  struct stat before {}, after {};
  std::vector<int32_t> live;
  out.ok = ::fstat(fd, &before) == 0 && FileStateOf(before) == state &&
           ReadField(fd, RecordsOf(before), f, out.fields, live, nullptr, stop) && ::fstat(fd, &after) == 0 &&
           FileStateOf(after) == state;
  if (!out.ok) out.fields = {};
  done.store(true, std::memory_order_release);
}

bool EntryList::follows(const DictionaryFile& dictionary) const {
  take();
  return filled_ && !state_.empty() && state_ == state_of(dictionary);
}

std::string_view EntryList::stored(int32_t place) const {
  if (const auto it = written_.find(place); it != written_.end()) return it->second;
  const size_t width = static_cast<size_t>(width_);
  const size_t at = static_cast<size_t>(place - 1) * width;
  if (at + width <= fields_.size()) return std::string_view(fields_).substr(at, width);
  if (!file_.is_open()) return {};
  // A kept order's line before its fields are read: the file is as the order was kept.
  read_.resize(width);
  const off_t from = static_cast<off_t>(place - 1) * DictEntry::kLength + field_.offset;
  if (::pread(file_.get(), read_.data(), width, from) != static_cast<ssize_t>(width)) return {};
  return read_;
}

int EntryList::fill_position(const std::string& want, int32_t place) const {
  std::string probe;
  int lo = 0, hi = count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    const std::string_view k = key(mid, probe);
    if (std::string_view(want) < k || (std::string_view(want) == k && place < order_[static_cast<size_t>(mid)]))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

void EntryList::follow(const DictionaryFile& dictionary, const std::string& before, int32_t place,
                       std::string_view field) {
  take();
  if (!filled_ || before.empty() || before != state_) return;
  state_ = state_of(dictionary);
  if (const int at = line_of(place); at >= 0) remove(at);
  added_.erase(place);
  if (field.empty()) return;
  written_[place] = std::string(field);
  std::string want;
  FieldKey(want, field);
  const int at = fill_position(want, place);
  order_.insert(order_.begin() + at, place);
}

void EntryList::followed(const DictionaryFile& dictionary, const std::string& before, int32_t place,
                         std::string_view field) {
  take();
  if (!field.empty()) written_[place] = std::string(field);
  if (filled_ && !before.empty() && before == state_) state_ = state_of(dictionary);
}

void EntryList::settle() {
  take();
  if (added_.empty()) return;
  std::vector<int32_t> places;
  for (const auto& [p, text] : added_) places.push_back(p);
  std::sort(places.begin(), places.end());
  added_.clear();
  for (int32_t p : places) {
    if (const int at = line_of(p); at >= 0) remove(at);
    std::string want;
    FieldKey(want, stored(p));
    order_.insert(order_.begin() + fill_position(want, p), p);
  }
}

void EntryList::KeepOrder(const DictionaryFile& dictionary) {
  take();
  if (!settled_ || state_ == kept_state_ || !follows(dictionary)) return;
  settle();
  KeepListOrder(state_, field_, order_);
  kept_state_ = state_;
}

void EntryList::Clear() {
  stop_aside();
  fields_aside_ = false;
  file_.close();
  filled_ = false;
  settled_ = false;
  state_.clear();
  kept_state_.clear();
  written_.clear();
  fields_.clear();
  fields_.shrink_to_fit();
  order_.clear();
  order_.shrink_to_fit();
  added_.clear();
}

std::u16string_view EntryList::line(int index) const {
  take();
  const int32_t p = place(index);
  if (p <= 0) return {};
  if (const auto it = added_.find(p); it != added_.end()) return it->second;
  line_ = qx::text::from_cp932(stored(p));
  return line_;
}

int32_t EntryList::place(int index) const {
  take();
  return index >= 0 && index < count() ? order_[static_cast<size_t>(index)] : 0;
}

int EntryList::line_of(int32_t place) const {
  take();
  if (place <= 0) return -1;
  const auto it = std::find(order_.begin(), order_.end(), place);
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

std::string_view EntryList::key(int index, std::string& buffer) const {
  buffer.clear();
  const int32_t p = order_[static_cast<size_t>(index)];
  if (const auto it = added_.find(p); it != added_.end())
    qx::forms::AppendListKey(buffer, it->second);
  else
    FieldKey(buffer, stored(p));
  return buffer;
}

int EntryList::insert(int32_t place, std::u16string_view text) {
  take();
  std::string want, probe;
  qx::forms::AppendListKey(want, text);
  int lo = 0, hi = count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (std::string_view(want) < key(mid, probe))
      hi = mid;
    else
      lo = mid + 1;
  }
  added_[place] = std::u16string(text);
  order_.insert(order_.begin() + lo, place);
  return lo;
}

bool EntryList::sorts_before(int index, std::string_view want) const {
  take();
  std::string probe;
  std::string_view k = key(index, probe);
  // A blank is one byte in the key as in the line.
  while (!k.empty() && k.back() == ' ') k.remove_suffix(1);
  return k < want;
}

void EntryList::remove(int index) {
  take();
  if (index < 0 || index >= count()) return;
  order_.erase(order_.begin() + index);
}

}  // namespace qx::item_dictionary
