#include "tools/item-dictionary/entry_ends.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/winapi/posix_io.h"
#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/entry_list.h"
#include "tools/item-dictionary/entry_read.h"

namespace qx::item_dictionary {

using qx::apps::FileHandle;

bool OrderEnd::PassesPastHead(std::string_view field) const {
  // The rest of the field against the worst kept key, as bytes with the letters in capitals.
  int c = 0;
  const size_t n = std::max(field.size(), bar_size);
  for (size_t from = 8, w = 1; from < n && c == 0; from += 8, ++w) {
    const std::uint64_t f = KeyWord(field, from);
    const std::uint64_t b = w < bar_words.size() ? bar_words[w] : 0;
    if (f != b) c = f < b ? -1 : 1;
  }
  if (c == 0) c = field.size() < bar_size ? -1 : field.size() > bar_size ? 1 : 0;
  return last ? c < 0 : c > 0;
}

void OrderEnd::offer(const Keyed& line) {
  if (lines == 0) return;
  // The heap's top is the worst kept line: `later` puts the better ones below it.
  const auto worse = [this](const Keyed& a, const Keyed& b) { return later(a, b); };
  if (kept.size() == lines) {
    if (!later(line, kept.front())) return;
    std::pop_heap(kept.begin(), kept.end(), worse);
    kept.back().first.assign(line.first);
    kept.back().second = line.second;
  } else {
    kept.push_back(line);
  }
  std::push_heap(kept.begin(), kept.end(), worse);
  if (kept.size() != lines) return;
  const std::string& key = kept.front().first;
  bar = PaddedHead(key);
  bar_size = key.size();
  bar_words.assign(std::max<size_t>(bar_size / 8 + 1, 2), 0);
  for (size_t i = 0; i < bar_size; ++i)
    bar_words[i / 8] |= std::uint64_t{static_cast<unsigned char>(key[i])} << (56 - 8 * (i % 8));
}

void OrderEnd::MoveTo(std::vector<Keyed>& out) {
  out.insert(out.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
  kept.clear();
}

void Offer(OrderEnd& first, OrderEnd& last, std::string_view field, int32_t place, Keyed& probe) {
  Offer(first, last, field, GoesTheBoxsWay(field.data(), field.size()), place, probe);
}

void Offer(OrderEnd& first, OrderEnd& last, std::string_view field, bool odd, int32_t place,
           Keyed& probe) {
  if (!odd) {
    const std::uint64_t head = KeyHead(field.data());
    if (first.passes(head, field) && last.passes(head, field)) return;
  }
  probe.first.clear();
  FieldKey(probe.first, field, odd);
  probe.second = place;
  first.offer(probe);
  last.offer(probe);
}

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
  // The threads take the records a stretch at a time, each the next one not taken: a thread that
  // waits for a processor (another program's, the window's) leaves its share to the others
  // rather than holding the head back.
  constexpr int32_t kStretch = 16384;
  // A processor is left to the window's thread, which builds the window meanwhile: it would
  // else wait for a turn beside every one of the look's threads.
  const size_t threads = StretchesOf(records, 1).size();
  std::vector<Part> parts(threads, Part(lines));
  std::atomic<int32_t> next{1};
  // The first record not whole found so far; 0: none.
  std::atomic<int32_t> cut{0};
  const auto cut_at = [&cut](int32_t place) {
    int32_t was = cut.load();
    while ((was == 0 || place < was) && !cut.compare_exchange_weak(was, place)) {
    }
  };
  InParallel(threads, [&](size_t i) {
    Part& part = parts[i];
    std::string block;
    Keyed probe;
    block.resize(static_cast<size_t>(kBlock) * length);
    // The first record not whole in [from, to], 0 when none; the lines before it are looked at.
    const auto scan = [&](int32_t from, int32_t to) -> int32_t {
      for (int32_t first = from; first <= to && part.ok; first += kBlock) {
        const int32_t n = std::min(kBlock, to - first + 1);
        const size_t want = static_cast<size_t>(n) * length;
        const off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(length);
        if (stop.load(std::memory_order_relaxed) ||
            qx::winapi::read_all_at(fd, block.data(), want, at) != static_cast<ssize_t>(want)) {
          part.ok = false;
          return 0;
        }
        const auto whole = static_cast<int32_t>(WholeRecordsIn(block.data(), n));
        for (int32_t k = 0; k < whole; ++k) {
          const char* record = block.data() + static_cast<size_t>(k) * length;
          if (record[0] != '1') continue;
          ++part.live;
          Offer(part.first, part.last, {record + DictEntry::kCode.offset, DictEntry::kCode.width},
                first + k, probe);
        }
        if (whole < n) return first + whole;
      }
      return 0;
    };
    while (part.ok) {
      const int32_t from = next.fetch_add(kStretch);
      const int32_t found = cut.load();
      // Nothing from a record not whole on is a line.
      if (from > records || (found != 0 && from >= found)) break;
      const int32_t to = from + std::min(kStretch - 1, records - from);
      // The stretch's last lines first, as many as an end keeps, then the rest from its start:
      // in a file in the order of its codes, or the other way round, they fill the end that keeps
      // the greatest lines, or the least, and almost no line after them enters either end.
      const int32_t tail = std::max(from, to - static_cast<int32_t>(lines) + 1);
      int32_t bad = scan(tail, to);
      // A record not whole: one before it in the stretch comes first.
      const int32_t before = scan(from, (bad != 0 ? bad : tail) - 1);
      if (before != 0) bad = before;
      if (bad != 0) cut_at(bad);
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
  // A record not whole (a damaged file, rare): the lines are those before it, looked at again.
  if (const int32_t found = cut.load(); found != 0) return ReadHead(fd, found - 1, lines, stop);
  return HeadOf(live, std::move(least), std::move(most), lines);
}

void HeadAhead::Look(const std::string& host_path) {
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

std::shared_ptr<HeadAhead> LookAhead(const std::string& host_path) {
  return std::make_shared<HeadAhead>(host_path);
}

}  // namespace qx::item_dictionary
