/*
 * Keeps a list of text lines as one character buffer plus a vector of places in it, so list order
 * and text order may differ. A new line's text goes at the buffer's end, while removal drops only
 * the place and counts the text in unused_, until erase lays the buffer out again. That count must
 * equal the buffer's size less the sum of the places' sizes. The bulk builders first fix where
 * each thread writes, then fill separate ranges at once without locks.
 */
#include "platform/text/lines.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/text/text.h"

namespace qx::text {

namespace {

// Callers take the size before changing anything, so a line too long for a span's 32-bit size
// throws with the list as it was.
std::uint32_t line_size(std::u16string_view line) {
  if (line.size() > UINT32_MAX) throw std::length_error("a line of more than 4G characters");
  return static_cast<std::uint32_t>(line.size());
}

}  // namespace

void PreferHugePages(const void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  if (bytes < 2 * kHuge) return;
  // The start is rounded up and the end down, so the advice stays inside the buffer: 8 MB at
  // 0x300000 ends at 0xB00000 and gives 0x400000 to 0xA00000, 6 MB.
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  // Only advice: a system without huge pages answers an error and the buffer stays as it is.
  if (from < to) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
  // One byte a page, written as it was, on several threads: the faults scale, one thread's
  // do not.
  constexpr size_t kPage = 4096, kThreads = 8;
  if (bytes < kThreads * (size_t{1} << 20)) return;
  auto* const bytes_at = static_cast<char*>(const_cast<void*>(data));
  const auto touch = [&](size_t part) {
    for (size_t at = bytes * part / kThreads; at < bytes * (part + 1) / kThreads; at += kPage)
      std::atomic_ref<char>(bytes_at[at]).fetch_or(0, std::memory_order_relaxed);
  };
  std::vector<std::thread> threads;
  for (size_t part = 1; part < kThreads; ++part) threads.emplace_back(touch, part);
  touch(0);
  for (std::thread& t : threads) t.join();
}

void Lines::reserve(size_t lines, size_t units) {
  spans_.reserve(lines);
  text_.reserve(units);
  PreferHugePages(spans_.data(), spans_.capacity() * sizeof(Span));
  PreferHugePages(text_.data(), text_.capacity() * sizeof(char16_t));
}

void Lines::push_back(std::u16string_view line) {
  const std::uint32_t n = line_size(line);
  spans_.push_back({text_.size(), n});
  text_.append(line);
}

void Lines::insert(size_t at, std::u16string_view line) {
  const std::uint32_t n = line_size(line);
  spans_.insert(spans_.begin() + static_cast<std::ptrdiff_t>(at), Span{text_.size(), n});
  text_.append(line);
}

// The buffer is laid out again once removed lines take more than half of it, so removals one by
// one stay cheap and the buffer never grows without bound.
void Lines::erase(size_t at) {
  unused_ += spans_[at].size;
  spans_.erase(spans_.begin() + static_cast<std::ptrdiff_t>(at));
  // With 6000 units in the buffer, 4096 removed ones are left and 4097 start the copy; the fixed
  // floor spares short lists from frequent copying.
  if (unused_ > 4096 && unused_ > text_.size() / 2) {
    std::u16string kept;
    kept.reserve(text_.size() - unused_);
    for (Span& s : spans_) {
      // The old place must be read before it is overwritten. Walking the places in list order also
      // puts the text back in that order.
      const size_t from = s.at;
      s.at = kept.size();
      kept.append(text_, from, s.size);
    }
    text_ = std::move(kept);
    unused_ = 0;
  }
}

void Lines::clear() {
  text_.clear();
  spans_.clear();
  unused_ = 0;
}

void Lines::append(const Lines& other) {
  reserve(spans_.size() + other.size(), text_.size() + other.text_.size() - other.unused_);
  for (size_t i = 0; i < other.size(); ++i) push_back(other[i]);
}

// Works in two passes: a running sum of sizes gives each line its place, then threads copy into
// ranges that do not overlap. Sizes 3, 0 and 2 get places 0, 3 and 3. An index named twice is
// simply copied twice.
Lines Lines::reordered(const std::vector<size_t>& order) const {
  Lines out;
  out.spans_.reserve(order.size());
  PreferHugePages(out.spans_.data(), order.size() * sizeof(Span));
  size_t units = 0;
  for (size_t j = 0; j < order.size(); ++j) {
    const std::uint32_t n = spans_[order[j]].size;
    out.spans_.push_back({units, n});
    units += n;
  }
  out.text_.reserve(units);
  PreferHugePages(out.text_.data(), units * sizeof(char16_t));
  out.text_.resize(units);
  SideBySide(order.size(), PartsFor(order.size()), [&](size_t, size_t from, size_t to) {
    for (size_t j = from; j < to; ++j) {
      // The order may jump about the old buffer, so the text eight lines ahead is asked for early;
      // the test against `to` keeps the look-ahead within this slice.
      if (j + 8 < to) __builtin_prefetch(text_.data() + spans_[order[j + 8]].at);
      const Span& s = spans_[order[j]];
      text_.copy(out.text_.data() + out.spans_[j].at, s.size, s.at);
    }
  });
  return out;
}

// unused_ is carried over unchanged, so an order that left out or repeated a line would break the
// count erase relies on. The places go to a second vector because threads still read the old one.
void Lines::reorder(const std::vector<size_t>& order) {
  std::vector<Span> spans;
  spans.reserve(order.size());
  PreferHugePages(spans.data(), order.size() * sizeof(Span));
  spans.resize(order.size());
  SideBySide(order.size(), PartsFor(order.size()), [&](size_t, size_t from, size_t to) {
    for (size_t j = from; j < to; ++j) spans[j] = spans_[order[j]];
  });
  spans_ = std::move(spans);
}

void Lines::Part::push_back(std::u16string_view line) {
  if (line.size() > end_ - at_) throw std::length_error("a part's lines beyond its room");
  spans_.push_back({at_, static_cast<std::uint32_t>(line.size())});
  std::copy(line.begin(), line.end(), text_ + at_);
  at_ += line.size();
}

std::u16string Lines::RoomFor(size_t n, size_t most_units, const std::function<bool()>& stop) {
  std::u16string room;
  const size_t units = n * most_units;
  room.reserve(units);
  PreferHugePages(room.data(), units * sizeof(char16_t));
  constexpr size_t kStep = size_t{2} << 20;
  // The reserve above keeps the buffer from moving as it grows. 5,000,000 units take three steps,
  // to 2,097,152, 4,194,304 and 5,000,000, with `stop` asked before each.
  while (room.size() < units) {
    if (stop && stop()) break;
    room.resize(std::min(units, room.size() + kStep));
  }
  return room;
}

Lines Lines::InParts(size_t n, size_t parts, size_t most_units,
                     const std::function<void(size_t, size_t, size_t, Part&)>& make) {
  return InParts(n, parts, most_units, make, {});
}

Lines Lines::InParts(size_t n, size_t parts, size_t most_units,
                     const std::function<void(size_t, size_t, size_t, Part&)>& make,
                     std::u16string room) {
  if (most_units > UINT32_MAX) throw std::length_error("a line of more than 4G characters");
  Lines out;
  const size_t units = n * most_units;
  // For 100 units needed, a room of 100 to 201 is taken and one of 202 refused, as 202 / 2 is
  // above 100.
  if (room.size() >= units && room.size() / 2 <= units) {
    out.text_ = std::move(room);
    out.text_.resize(units);
  } else {
    room = {};
    out.text_ = RoomFor(n, most_units);
  }
  std::vector<Part> made(parts);
  SideBySide(n, parts, [&](size_t p, size_t from, size_t to) {
    // Filled here and handed over at the end: the parts side by side in `made` share cache lines.
    Part part;
    part.text_ = out.text_.data();
    // Items [5, 10) at 4 units each own units [20, 40), so parts write without locks.
    part.at_ = from * most_units;
    part.end_ = to * most_units;
    part.spans_.reserve(to - from);
    make(p, from, to, part);
    made[p] = std::move(part);
  });
  size_t lines = 0;
  for (const Part& part : made) lines += part.spans_.size();
  out.spans_.reserve(lines);
  PreferHugePages(out.spans_.data(), lines * sizeof(Span));
  size_t used = 0;
  for (const Part& part : made) {
    out.spans_.insert(out.spans_.end(), part.spans_.begin(), part.spans_.end());
    for (const Span& span : part.spans_) used += span.size;
  }
  // The room the lines left free counts as removed lines' would.
  out.unused_ = out.text_.size() - used;
  return out;
}

// Copies each part's buffer whole, removed units included, so a line's place only shifts by the
// units before its part: after a part of 5 units, place 1 becomes 6. That is why the unused counts
// are summed.
Lines Lines::Joined(const std::vector<Lines>& parts) {
  Lines out;
  if (parts.empty()) return out;
  std::vector<size_t> first_line, first_unit;
  size_t lines = 0, units = 0;
  for (const Lines& part : parts) {
    first_line.push_back(lines);
    first_unit.push_back(units);
    lines += part.size();
    units += part.text_.size();
    out.unused_ += part.unused_;
  }
  out.spans_.reserve(lines);
  PreferHugePages(out.spans_.data(), lines * sizeof(Span));
  out.spans_.resize(lines);
  out.text_.reserve(units);
  PreferHugePages(out.text_.data(), units * sizeof(char16_t));
  out.text_.resize(units);
  SideBySide(parts.size(), parts.size(), [&](size_t p, size_t, size_t) {
    const Lines& in = parts[p];
    std::copy(in.text_.begin(), in.text_.end(), out.text_.begin() + first_unit[p]);
    for (size_t i = 0; i < in.size(); ++i)
      out.spans_[first_line[p] + i] = {in.spans_[i].at + first_unit[p], in.spans_[i].size};
  });
  return out;
}

}  // namespace qx::text
