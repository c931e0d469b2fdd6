#include "apps/common/record_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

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

bool line_end_at(const char* bytes, long long size, long long at) {
  return at >= 0 && at + 1 < size && bytes[at] == '\r' && bytes[at + 1] == '\n';
}

bool tail_has_line_end(const char* bytes, long long size) {
  for (long long at = 0; at + 1 < size; ++at)
    if (line_end_at(bytes, size, at)) return true;
  return false;
}

}  // namespace

void RecordFile::report_damaged(int32_t n, const char* rec) {
  // Once the file is known to be shifted, every later record is damaged for the same reason.
  if ((misaligned_ && n >= misaligned_from_) || damaged_reported_.count(n)) return;
  const int L = layout_.length;
  // A record whose line end is in place after one out of place may hold the bytes that end a
  // shift: the shift is what is told, not this record.
  const bool end_off = rec[L - 2] != '\r' || rec[L - 1] != '\n';
  if (!misaligned_ && (end_off || (n > 1 && !line_end_in_place(n - 1))) &&
      report_if_shifted(end_off ? n : n - 1))
    return;
  damaged_reported_.insert(n);
  tell_damage(n, damaged_text(path_, n));
}

void RecordFile::report_damaged_field(int32_t n, std::u16string_view field_name) {
  // Fields of shifted records are unreadable for the reason already reported; a record already
  // named as damaged is not named again for one of its fields.
  if ((misaligned_ && n >= misaligned_from_) || damaged_reported_.count(n)) return;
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

bool RecordFile::line_end_in_place(int32_t n) const {
  char end[2] = {};
  ssize_t got = 0;
  const off_t at = static_cast<off_t>(n) * layout_.length - 2;
  return !read_all(handle_.get(), end, 2, at, got) || got < 2 || (end[0] == '\r' && end[1] == '\n');
}

// How far off record n's place its CR LF lies, the nearer side first, up to half a record either
// way (further on, the CR LF is a neighbour's): none when none lies that near. `bytes` hold `size`
// bytes of the file from byte `base`.
std::optional<int> RecordFile::line_end_off(const char* bytes, long long size, long long base,
                                            int32_t n) const {
  const long long at = static_cast<long long>(n) * layout_.length - 2 - base;
  for (int step = 1; step <= layout_.length / 2; ++step)
    for (int d : {-step, step})
      if (line_end_at(bytes, size, at + d)) return d;
  return std::nullopt;
}

// A byte lost or added moves every later record alike: two records in a row whose CR LF lies the
// same distance off are shifted, and so is each record whose CR LF lies off in the row before
// them, whatever the distance (several bytes lost one record after another); so is a row of two
// or more that the run ends with (`Ends`), its bytes made up for in the record after it. A record
// whose line end is damaged where it stands breaks the row; one alone is damaged in place.
int32_t RecordFile::RunWalk::Next(int32_t n, std::optional<int> off_by) {
  in_run = true;
  if (!off_by) {
    stretch = 0;
    row = 0;
    return 0;
  }
  if (stretch != 0 && *off_by == off) return stretch;
  if (stretch == 0) stretch = n;
  off = *off_by;
  ++row;
  return 0;
}

int32_t RecordFile::RunWalk::Ends() {
  const int32_t shift = row >= 2 ? stretch : 0;
  *this = {};
  return shift;
}

// Walks the line ends of records first to last, a block at a time, until a shift is found; when
// `past_last`, a run of misplaced ones that reaches past last is followed to its end (at most the
// file's `whole` records). Else the walk goes on from there at the next part.
RecordFile::Followed RecordFile::follow_line_ends(int32_t first, int32_t last, int32_t whole,
                                                  RunWalk& walk, bool past_last) {
  const int L = layout_.length;
  // With a record more on either side.
  const int32_t block_records =
      static_cast<int32_t>(std::max<long long>(1, static_cast<long long>(kHeapBlockBytes / L) - 2));
  std::string block;
  Followed out{0, first - 1};
  for (int32_t from = first;;) {
    const int32_t to = walk.in_run && past_last ? whole : std::min(last, whole);
    if (from > to) return out;
    const int32_t want = std::min(block_records, to - from + 1);
    // A record more on either side: a CR LF off its place may lie in a neighbour.
    const long long base = std::max<long long>(0, static_cast<long long>(from - 2) * L);
    block.resize(static_cast<size_t>(static_cast<long long>(from + want) * L - base));
    ssize_t got = 0;
    if (!read_all(handle_.get(), block.data(), block.size(), static_cast<off_t>(base), got))
      return out;
    const long long whole_read = std::min<long long>(want, (base + got) / L - (from - 1));
    for (int32_t i = 0; i < whole_read; ++i) {
      const int32_t n = from + i;
      out.stopped = n;
      if (line_end_at(block.data(), got, static_cast<long long>(n) * L - 2 - base)) {
        if (const int32_t shift = walk.Ends()) {
          out.shift = shift;
          return out;
        }
        if (n >= last) return out;
        continue;
      }
      if (const int32_t shift = walk.Next(n, line_end_off(block.data(), got, base, n))) {
        out.shift = shift;
        return out;
      }
    }
    if (whole_read < want) return out;  // the file got shorter meanwhile; its writes tell it
    from += want;
  }
}

// Record n's line end is out of place: told as a shift when the run of misplaced line ends it
// starts (or lies in) shows one, followed to its end, or ends the file before a tail. Each run is
// followed once; a pass over a file of damaged records reads it no more than twice.
bool RecordFile::report_if_shifted(int32_t n) {
  if (auto it = runs_followed_.upper_bound(n);
      it != runs_followed_.begin() && std::prev(it)->second >= n)
    return false;
  // The file as it is now: another program may have made it shorter or longer since.
  struct stat st {};
  if (::fstat(handle_.get(), &st) != 0) return false;
  const int L = layout_.length;
  const auto whole = static_cast<int32_t>(std::min<long long>(st.st_size / L, INT32_MAX - 1));
  const int32_t first = first_of_run(n);
  RunWalk walk;
  const Followed run = follow_line_ends(first, first, whole, walk, true);
  if (run.shift != 0) {
    report_shift_from(run.shift);
    return true;
  }
  // The shifted records run to the file's end, a part of a record after them.
  if (run.stopped == whole && st.st_size % L != 0 && walk.stretch != 0) {
    report_shift_from(walk.stretch);
    return true;
  }
  runs_followed_[first] = std::max(n, run.stopped);
  return false;
}

// The first of the records up to n whose line ends are all out of place, read back a block at a
// time: a shift near the start of a large file is found from its end.
int32_t RecordFile::first_of_run(int32_t n) {
  const int L = layout_.length;
  const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kReadAheadBytes / L));
  std::string block;
  int32_t first = n;
  while (first > 1) {
    const int32_t from = std::max(1, first - block_records);
    block.resize(static_cast<size_t>(first - from) * L);
    ssize_t got = 0;
    if (!read_all(handle_.get(), block.data(), block.size(), static_cast<off_t>(from - 1) * L,
                  got) ||
        got != static_cast<ssize_t>(block.size()))
      return first;
    for (int32_t k = first - 1; k >= from; --k) {
      const char* end = block.data() + static_cast<size_t>(k - from + 1) * L - 2;
      if (end[0] == '\r' && end[1] == '\n') return first;
      first = k;
    }
  }
  return first;
}

// Back from record `first`, a block at a time: the first of the records before it in a row whose
// CR LF lies off (where the records stop being readable), and the first of the run of misplaced
// line ends that holds them (records damaged where they stand before them).
std::pair<int32_t, int32_t> RecordFile::run_before(int32_t first) {
  const int L = layout_.length;
  const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kReadAheadBytes / L));
  std::string block;
  int32_t shifted = first, run = first;
  bool in_row = true;
  if (first > 1 && ends_part_way_before(first)) {
    shifted = run = first - 1;
    in_row = false;
  }
  for (int32_t to = run - 1; to >= 1;) {
    const int32_t from = std::max(1, to - block_records + 1);
    const long long base = std::max<long long>(0, static_cast<long long>(from - 2) * L);
    block.resize(static_cast<size_t>(static_cast<long long>(to + 1) * L - base));
    ssize_t got = 0;
    if (!read_all(handle_.get(), block.data(), block.size(), static_cast<off_t>(base), got)) break;
    for (int32_t k = to; k >= from; --k) {
      if (line_end_at(block.data(), got, static_cast<long long>(k) * L - 2 - base))
        return {shifted, run};
      run = k;
      in_row = in_row && line_end_off(block.data(), got, base, k).has_value();
      if (in_row) shifted = k;
    }
    to = from - 1;
  }
  return {shifted, run};
}

// Record first - 1's line end is half there in the way the run from `first` is off: a byte lost
// takes its LF (CR in place) or its CR (LF a byte early); bytes added lie between its CR and LF.
// That record is where the bytes went, the first not readable.
bool RecordFile::ends_part_way_before(int32_t first) const {
  const int L = layout_.length;
  const long long base = static_cast<long long>(first - 2) * L;
  std::string window(3 * static_cast<size_t>(L), '\0');
  ssize_t got = 0;
  if (!read_all(handle_.get(), window.data(), window.size(), static_cast<off_t>(base), got))
    return false;
  const std::optional<int> off = line_end_off(window.data(), got, base, first);
  if (!off) return false;
  const long long at = static_cast<long long>(first - 1) * L - 2 - base;  // where its CR belongs
  auto byte = [&](long long i) {
    return i >= 0 && i < got ? window[static_cast<size_t>(i)] : '\0';
  };
  if (*off == -1)
    return (byte(at) == '\r' && byte(at + 1) != '\n') || (byte(at) == '\n' && byte(at - 1) != '\r');
  return *off > 0 && byte(at) == '\r' && byte(at + 1) != '\n' && byte(at + 1 + *off) == '\n';
}

// Checks the line ends of records first to last in order, a block at a time, until a shift is
// found; a run of misplaced ones is followed to its end, across parts.
void RecordFile::check_line_ends(int32_t first, int32_t last, bool past_last) {
  if (misaligned_) return;
  const Followed run = follow_line_ends(first, last, count_, line_ends_walk_, past_last);
  if (run.shift != 0) report_shift_from(run.shift);
}

// A part of a record after the last whole one: a write cut short when it follows a record in
// place and holds no line end; else the end of shifted records.
void RecordFile::check_tail(int32_t whole, long long size, bool tell_torn) {
  const long long tail = size - static_cast<long long>(whole) * layout_.length;
  if (tail <= 0 || misaligned_) return;
  const int L = layout_.length;
  const bool last_out = whole > 0 && !line_end_in_place(whole);
  if (last_out) {
    std::string window(2 * static_cast<size_t>(L), '\0');
    const long long base = static_cast<long long>(whole - 1) * L;
    ssize_t got = 0;
    if (read_all(handle_.get(), window.data(), window.size(), static_cast<off_t>(base), got) &&
        line_end_off(window.data(), got, base, whole)) {
      report_shift_from(whole);
      return;
    }
  }
  if (tail_holds_line_end(whole, tail)) {
    report_shift_from(last_out ? whole : whole + 1);
    return;
  }
  if (tell_torn) report(torn_tail_text(path_, tail));
}

bool RecordFile::CheckLineEnds(size_t bytes) {
  if (!handle_.is_open() || misaligned_ || line_ends_next_ > line_ends_last_) return true;
  const int32_t records = static_cast<int32_t>(std::clamp<size_t>(
      bytes / static_cast<size_t>(layout_.length), 1, static_cast<size_t>(INT32_MAX)));
  const int32_t last = line_ends_next_ + std::min(records - 1, line_ends_last_ - line_ends_next_);
  check_line_ends(line_ends_next_, last, last == line_ends_last_);
  line_ends_next_ = last + 1;
  return misaligned_ || line_ends_next_ > line_ends_last_;
}

void RecordFile::report_shift_from(int32_t first) {
  const auto [shifted, run] = run_before(first);
  misaligned_ = true;
  misaligned_from_ = shifted;
  // Line ends damaged in place just before the shift are told with it, in the same box.
  for (int32_t n = run; n < shifted; ++n) damaged_reported_.insert(n);
  report(misaligned_text(path_, shifted, static_cast<long long>(shifted) * layout_.length - 2, run,
                         !read_only_));
}

// A tail that holds CR LF is the end of a whole record moved there, never a write cut short: an
// append over it would write over that record.
bool RecordFile::tail_holds_line_end(int32_t whole, long long tail) const {
  std::string bytes(static_cast<size_t>(tail), '\0');
  ssize_t got = 0;
  const off_t at = static_cast<off_t>(whole) * layout_.length;
  return read_all(handle_.get(), bytes.data(), bytes.size(), at, got) &&
         tail_has_line_end(bytes.data(), got);
}

// Before a write: the file's records are where they were read, up to its end. A file changed
// since its line ends were checked (in size or times, or in the clock tick of that look) is
// checked again from its first record, and its tail; else only what is left to check. A shift
// found is reported.
void RecordFile::prove_in_place(const struct stat& st, const struct timespec& look) {
  if (misaligned_) return;
  const FileSeen now = FileSeen::Of(st);
  const long long whole = st.st_size / layout_.length;
  if (!checked_settled_ || !(now == checked_seen_)) {
    line_ends_next_ = 1;
    line_ends_last_ = static_cast<int32_t>(std::min<long long>(whole, INT32_MAX - 1));
    line_ends_walk_ = {};
    runs_followed_.clear();
    tail_checked_ = false;
    checked_seen_ = now;
    checked_settled_ = now.Settled(look);
  }
  if (line_ends_next_ <= line_ends_last_) {
    const Followed run =
        follow_line_ends(line_ends_next_, line_ends_last_, line_ends_last_, line_ends_walk_, true);
    line_ends_next_ = line_ends_last_ + 1;
    if (run.shift != 0) report_shift_from(run.shift);
  }
  if (!misaligned_ && !tail_checked_) {
    check_tail(static_cast<int32_t>(std::min<long long>(whole, INT32_MAX - 1)), st.st_size, false);
    tail_checked_ = true;
  }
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
  if (misaligned_) return shifted_append_text(path_);
  if (roll_back_waits_)
    return roll_back_waits_text(path_, qx::winapi::flock_holders(handle_.get()), false);
  return u16string();
}

int32_t RecordFile::readable_end() const {
  return misaligned_ ? std::min(count_, misaligned_from_ - 1) : count_;
}

bool RecordFile::beyond_shift(int32_t n) const { return misaligned_ && n >= misaligned_from_; }

}  // namespace qx::apps
