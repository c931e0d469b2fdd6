#include "apps/common/key_index.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "apps/common/record_file.h"
#include "platform/text/text.h"

namespace qx::apps {

namespace {

constexpr char kLive = '1';
// Records read at a time while the index is built.
constexpr int32_t kReadBlockRecords = 8192;

bool same_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool before_time(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The folded text's UTF-16 units as bytes, zero-padded: equal slots for equal folded texts.
std::string units_slot(const std::u16string& folded, size_t slot_width) {
  std::string slot(slot_width, '\0');
  std::memcpy(slot.data(), folded.data(), std::min(slot_width, folded.size() * sizeof(char16_t)));
  return slot;
}

}  // namespace

bool KeyIndex::Seen::operator==(const Seen& o) const {
  return size == o.size && same_time(mtime, o.mtime) && same_time(ctime, o.ctime);
}

KeyIndex::Seen KeyIndex::seen_of(const struct stat& st) { return {st.st_size, st.st_mtim, st.st_ctim}; }

KeyIndex::KeyIndex(const KeyField& key, int record_length)
    : offset_(key.offset),
      width_(key.width),
      ignore_case_(key.ignore_case),
      length_(record_length),
      slot_width_(key.ignore_case ? 2 * static_cast<size_t>(key.width) : static_cast<size_t>(key.width)) {}

void KeyIndex::clear() {
  built_ = false;
  trusted_ = false;
  seen_ = {};
  slots_.clear();
  live_.clear();
  sorted_.clear();
}

// The same fold as the scan's: blanks at the end dropped, letters lowered when case is ignored.
std::string KeyIndex::slot_of(const char* field) const {
  if (!ignore_case_) return std::string(field, width_);
  std::u16string folded;
  const bool plain = std::all_of(field, field + width_, [](char c) { return c >= 0x20 && c <= 0x7e; });
  if (plain) {  // most keys: no conversion needed
    int end = width_;
    while (end > 0 && field[end - 1] == ' ') --end;
    folded.resize(end);
    for (int i = 0; i < end; ++i) {
      const char c = field[i];
      folded[i] = static_cast<char16_t>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    }
  } else {
    folded = qx::text::LCase(qx::text::RTrim(qx::text::from_cp932(std::string_view(field, width_))));
  }
  return units_slot(folded, slot_width_);
}

std::optional<std::string> KeyIndex::slot_of_key(std::u16string_view key) const {
  if (!ignore_case_) return KeyBytes(KeyField{offset_, width_, false}, key);
  const std::u16string folded = qx::text::LCase(qx::text::RTrim(key));
  // A field of w bytes reads as at most w characters.
  if (folded.size() > static_cast<size_t>(width_)) return std::nullopt;
  return units_slot(folded, slot_width_);
}

bool KeyIndex::before(int32_t a, int32_t b) const {
  const int c = std::memcmp(slot(a), slot(b), slot_width_);
  return c != 0 ? c < 0 : a < b;
}

// Sorted by each slot's first eight bytes held as a number, so most comparisons touch no slot;
// the rest of the slot and the record number decide between equal heads.
void KeyIndex::sort_live() {
  struct Entry {
    std::uint64_t head;
    int32_t n;
  };
  std::vector<Entry> entries;
  entries.reserve(live_.size());
  const size_t head_bytes = std::min<size_t>(slot_width_, 8);
  for (int32_t n = 1; n <= static_cast<int32_t>(live_.size()); ++n) {
    if (!live_[n - 1]) continue;
    std::uint64_t head = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(slot(n));
    for (size_t i = 0; i < 8; ++i) head = head << 8 | (i < head_bytes ? bytes[i] : 0);
    entries.push_back({head, n});
  }
  const auto cmp = [this, head_bytes](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    const int c = std::memcmp(slot(a.n) + head_bytes, slot(b.n) + head_bytes, slot_width_ - head_bytes);
    return c != 0 ? c < 0 : a.n < b.n;
  };
  // Codes are mostly written in order: a sorted file costs one pass.
  if (!std::is_sorted(entries.begin(), entries.end(), cmp)) std::sort(entries.begin(), entries.end(), cmp);
  sorted_.clear();
  sorted_.reserve(entries.size());
  for (const Entry& e : entries) sorted_.push_back(e.n);
}

bool KeyIndex::read(int fd) {
  clear();
  // Taken before the file's state: a change after it gets a later time, at least this tick's.
  struct timespec read_at {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &read_at);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  const int32_t whole = static_cast<int32_t>(std::min<long long>(st.st_size / length_, INT32_MAX - 1));
  slots_.reserve(static_cast<size_t>(whole) * slot_width_);
  live_.reserve(whole);
  std::string block;
  for (int32_t first = 1; first <= whole;) {
    const int32_t want = std::min(kReadBlockRecords, whole - first + 1);
    block.resize(static_cast<size_t>(want) * length_);
    const off_t at = static_cast<off_t>(first - 1) * length_;
    size_t got = 0;
    while (got < block.size()) {
      const ssize_t r = ::pread(fd, block.data() + got, block.size() - got, at + static_cast<off_t>(got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;  // an error, or the file shrank while read: the caller scans
      got += static_cast<size_t>(r);
    }
    for (int32_t i = 0; i < want; ++i) {
      const char* rec = block.data() + static_cast<size_t>(i) * length_;
      if (ignore_case_)
        slots_ += slot_of(rec + offset_);
      else
        slots_.append(rec + offset_, width_);
      live_.push_back(rec[0] == kLive);
    }
    first += want;
  }
  sort_live();
  seen_ = seen_of(st);
  trusted_ = before_time(st.st_ctim, read_at) && before_time(st.st_mtim, read_at);
  built_ = true;
  return true;
}

int32_t KeyIndex::refresh(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  if (!follows(st) && !read(fd)) {
    clear();
    return -1;
  }
  return static_cast<int32_t>(live_.size());
}

std::vector<int32_t> KeyIndex::candidates(std::u16string_view key) const {
  std::vector<int32_t> found;
  const std::optional<std::string> want = slot_of_key(key);
  if (!want || !built_) return found;
  auto it = std::partition_point(sorted_.begin(), sorted_.end(), [&](int32_t n) {
    return std::memcmp(slot(n), want->data(), slot_width_) < 0;
  });
  for (; it != sorted_.end() && std::memcmp(slot(*it), want->data(), slot_width_) == 0; ++it) found.push_back(*it);
  return found;
}

bool KeyIndex::holds(int32_t n, const char* rec) const {
  return built_ && n >= 1 && static_cast<size_t>(n) <= live_.size() && live_[n - 1] == (rec[0] == kLive) &&
         std::memcmp(slot(n), slot_of(rec + offset_).data(), slot_width_) == 0;
}

bool KeyIndex::follows(const struct stat& before) const { return built_ && trusted_ && seen_ == seen_of(before); }

void KeyIndex::put(int32_t n, const char* rec) {
  if (!built_) return;
  const size_t count = live_.size();
  if (n < 1 || static_cast<size_t>(n) > count + 1) {
    clear();
    return;
  }
  const auto cmp = [this](int32_t a, int32_t b) { return before(a, b); };
  if (static_cast<size_t>(n) <= count) {
    if (live_[n - 1]) {
      const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), n, cmp);
      if (at == sorted_.end() || *at != n) {
        clear();
        return;
      }
      sorted_.erase(at);
    }
    slots_.replace(static_cast<size_t>(n - 1) * slot_width_, slot_width_, slot_of(rec + offset_));
  } else {
    slots_ += slot_of(rec + offset_);
    live_.push_back(false);
  }
  live_[n - 1] = rec[0] == kLive;
  if (live_[n - 1]) sorted_.insert(std::upper_bound(sorted_.begin(), sorted_.end(), n, cmp), n);
}

// The times are now those of this module's write. A foreign write in the same tick after it would
// go unseen, as one racing the write itself would: record files take no locks between programs.
void KeyIndex::written(int fd) {
  struct stat st {};
  if (!built_ || ::fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size / length_) != live_.size()) {
    clear();
    return;
  }
  seen_ = seen_of(st);
}

}  // namespace qx::apps
