#include "apps/common/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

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

// Bytes of line ends the open checks, from the end: a larger file's other records are checked
// after it (CheckLineEnds), so a start over a large file takes no longer than over a small one.
constexpr size_t kLineEndsAtOpenBytes = 256 * 1024;

// Whether a journal lies where this file's are looked for (beside it, or where its note says):
// a unit was cut off there, or is being written.
bool journal_left(const std::string& path) {
  const auto there = [](const std::string& journal) {
    struct stat st {};
    return ::lstat(journal.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
  };
  const UndoJournal beside(path);
  const std::optional<UndoJournal> noted = beside.Noted();
  return there(beside.path()) || (noted && there(noted->path()));
}

}  // namespace

std::optional<std::int64_t> FieldNumber(std::string_view field_bytes) {
  const size_t first = field_bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view t = field_bytes.substr(first, field_bytes.find_last_not_of(' ') - first + 1);
  const bool negative = t.front() == '-';
  if (negative || t.front() == '+') t.remove_prefix(1);
  // 18 digits always fit, so the sum below can never overflow.
  if (t.empty() || t.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return negative ? -value : value;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

void FileHandle::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

RecordFile::RecordFile(RecordLayout layout) : RecordFile(layout, false) {}

RecordFile::RecordFile(RecordLayout layout, bool read_only)
    : layout_(layout), read_only_(read_only), index_(layout.key, layout.length) {
  if (layout.length < 3) throw std::invalid_argument("record length below 3");
  require_inside(layout.key.offset, layout.key.width, layout.length);
  blank_buffer();
}

void RecordFile::blank_buffer() {
  buffer_.resize(layout_.length);
  blank_record(buffer_.data(), layout_.length);
}

void RecordFile::report(std::u16string message) {
  reports_.push_back(std::move(message));
  if (on_report) on_report(reports_.back());
}

// Reads record n into dest. A record that cannot be read becomes an empty one (reads as deleted).
bool RecordFile::load(int32_t n, char* dest) {
  const int L = layout_.length;
  ssize_t got = 0;
  if (handle_.is_open()) {
    bool ok = read_all(handle_.get(), dest, L, static_cast<off_t>(n - 1) * L, got);
    if (ok && got == L) {
      if (is_damaged(dest)) report_damaged(n, dest);
      return true;
    }
    // A file made shorter by a byte lost ends in the part of a record that holds a line end: its
    // box alone says so.
    struct stat st {};
    if (ok && !not_whole_ && ::fstat(handle_.get(), &st) == 0) {
      const auto whole = static_cast<int32_t>(std::min<long long>(st.st_size / L, INT32_MAX - 1));
      if (const Found tail = tail_not_whole(whole, st.st_size); tail.n != 0 && tail.n <= n)
        tell_first_from(tail.n, tail.why);
    }
    if (!read_error_reported_ && !beyond_shift(n)) {
      read_error_reported_ = true;
      report(read_failed_text(path_, ok ? kShrunk : system_reason(errno)));
    }
  }
  blank_record(dest, L);
  return false;
}

int RecordFile::OpenFile(std::u16string_view path, Missing missing) {
  CloseFile();
  drop_block();
  path_ = std::u16string(path);
  count_ = 0;
  position_ = 0;
  write_count_ = 0;
  search_missed_ = false;
  roll_back_waits_ = false;
  read_error_reported_ = false;
  damaged_fields_reported_.clear();
  // A pass over the file before held its damage reports; none is under way over this one.
  damage_held_ = 0;
  held_damage_.Clear();
  held_first_.clear();
  not_whole_ = false;
  not_whole_from_ = 0;
  line_ends_next_ = 1;
  line_ends_last_ = 0;
  checked_settled_ = false;
  for (KeyIndex* index : indexes()) index->clear();
  buffer_[layout_.length - 2] = '\r';
  buffer_[layout_.length - 1] = '\n';

  path_native_ = qx::text::to_host(path);
  const std::string& p = path_native_;
  // Non-blocking, so a FIFO or device in the file's place is refused instead of waiting for a peer.
  const int flags = (read_only_ ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
  FileHandle h(::open(p.c_str(), flags));
  if (!h.is_open() && errno == ENOENT && missing == Missing::Create) {
    // Every user the folder lets in may use the file, whatever the umask of its first start.
    h = FileHandle(qx::winapi::create_like_folder(p, flags));
    if (h.is_open()) SyncFolderOf(p);  // a created file survives a crash only with its entry
  }
  if (!h.is_open()) {
    report(open_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  struct stat st {};
  if (::fstat(h.get(), &st) != 0) {
    report(open_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  if (!S_ISREG(st.st_mode)) {
    report(open_failed_text(path_, S_ISDIR(st.st_mode) ? system_reason(EISDIR) : kNotRegular));
    return rfFailed;
  }
  const int status_flags = ::fcntl(h.get(), F_GETFL);
  if (status_flags < 0 || ::fcntl(h.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    report(open_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  // A unit cut off by a crash is rolled back before anything is counted. A unit some other
  // module is writing right now holds the lock, and its journal is left alone; a journal while
  // another program holds the file is waited on a moment (a unit ends), then the roll-back waits
  // for that program, and no new record is taken meanwhile (RollBackWaits).
  if (!read_only_) {
    UnitLock lock;
    bool locked = lock.Take(h.get(), false);
    if (!locked && errno == EWOULDBLOCK && journal_left(p)) {
      locked = wait_for_lock(lock, h.get());
      roll_back_waits_ = !locked && errno == EWOULDBLOCK;
      if (roll_back_waits_)
        report(roll_back_waits_text(path_, qx::winapi::flock_holders(h.get()), true));
    }
    // Something else in the journal's place leaves the file readable; its writes are refused.
    if (locked && roll_back_leftover(h.get()) == Leftover::NotPutBack) return rfFailed;
    // Said at the start rather than at the first slip: no unit can be kept whole without it.
    const std::string journal = UndoJournal(p).path();
    const std::string folder = std::filesystem::path(journal).parent_path().string();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
      report(journal_folder_text(path_, journal, system_reason(errno)));
    if (::fstat(h.get(), &st) != 0) {
      report(open_failed_text(path_, system_reason(errno)));
      return rfFailed;
    }
  }
  // The state the line ends are checked in: a write finding the file otherwise checks it again.
  struct timespec look {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &look);
  if (::fstat(h.get(), &st) != 0) {
    report(open_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  checked_seen_ = FileSeen::Of(st);
  checked_settled_ = checked_seen_.Settled(look);
  const long long whole = st.st_size / layout_.length;
  count_ = static_cast<int32_t>(std::min<long long>(whole, INT32_MAX - 1));
  handle_ = std::move(h);
  if (builds_at_open_) BuildIndexes();
  // Every record is checked whole, the last ones and the tail now and the rest as the caller goes
  // on. One not whole there has all before it checked now: the box names the first.
  const int32_t at_open =
      static_cast<int32_t>(std::max<size_t>(1, kLineEndsAtOpenBytes / layout_.length));
  const int32_t from = std::max(1, count_ - at_open + 1);
  Found found = first_not_whole(from, count_);
  if (found.n == 0) found = tail_not_whole(count_, st.st_size);
  if (found.n != 0) {
    if (const Found earlier = first_not_whole(1, from - 1); earlier.n != 0) found = earlier;
    tell_not_whole(found.n, found.why);
  } else {
    line_ends_last_ = from - 1;
    if (st.st_size % layout_.length != 0)
      report(torn_tail_text(path_, st.st_size % layout_.length));
  }
  return count_ > 0 ? rfDone : rfEmpty;
}

void RecordFile::CloseFile() {
  handle_.close();
  drop_block();
  for (KeyIndex* index : indexes()) index->clear();
}

void RecordFile::ReadRec(int32_t n) {
  // What lies past a shift is read across it: never a record, whatever its bytes look like.
  if (n >= 1 && n <= count_ && !beyond_shift(n)) load(n, buffer_.data());
  if (n < 1 || n > count_ || beyond_shift(n)) blank_buffer();
}

int RecordFile::NextRec() {
  search_missed_ = false;
  for (;;) {
    if (position_ >= 0 && position_ < readable_end()) {
      ++position_;
      load(position_, buffer_.data());
      // The read itself found the shift: the moves end before it.
      if (beyond_shift(position_)) {
        blank_buffer();
        position_ = count_ + 1;
        return rfNoNext;
      }
      if (buffer_[0] == kLive) return rfDone;
    } else {
      position_ = count_ + 1;
      return rfNoNext;
    }
  }
}

int RecordFile::PrevRec() {
  search_missed_ = false;
  for (;;) {
    if (position_ > readable_end() + 1 && position_ <= count_ + 1) position_ = readable_end() + 1;
    if (position_ > 1 && position_ <= count_ + 1) {
      --position_;
      load(position_, buffer_.data());
      if (beyond_shift(position_)) {
        blank_buffer();
        continue;
      }
      if (buffer_[0] == kLive) return rfDone;
    } else {
      position_ = 0;
      return rfNoPrev;
    }
  }
}

int RecordFile::FirstRec() {
  position_ = 0;
  return NextRec();
}

int RecordFile::LastRec() {
  position_ = count_ + 1;
  return PrevRec();
}

int RecordFile::CurrentRec() {
  position_ -= 1;
  return NextRec();
}

// Record n through the block read ahead from it: a pass makes one system call a block. A damaged
// record is reported; one the file does not hold whole is left blank in the buffer by load, which
// says why.
const char* RecordFile::fetch(int32_t n) {
  const int L = layout_.length;
  if (n < block_first_ || n >= block_first_ + block_whole_) {
    const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kReadAheadBytes / L));
    const int32_t want = std::min(block_records, count_ - n + 1);
    block_.resize(static_cast<size_t>(want) * L);
    ssize_t got = 0;
    const bool ok = handle_.is_open() && read_all(handle_.get(), block_.data(), block_.size(),
                                                  static_cast<off_t>(n - 1) * L, got);
    block_first_ = n;
    block_whole_ = ok ? static_cast<int32_t>(got / L) : 0;
    if (block_whole_ == 0) {
      load(n, buffer_.data());
      return buffer_.data();
    }
    // The block looked at in one pass costs a fraction of a look at each record as it is fetched.
    block_checked_ =
        static_cast<int32_t>(FirstNotWholeIn(block_.data(), static_cast<size_t>(block_whole_), L));
  }
  const char* rec = block_.data() + static_cast<size_t>(n - block_first_) * L;
  if (n - block_first_ >= block_checked_ && is_damaged(rec)) report_damaged(n, rec);
  return rec;
}

void RecordFile::ScanRec(int32_t& cursor) {
  while (!ScanRecWithin(cursor, INT32_MAX)) {
  }
}

bool RecordFile::ScanRecWithin(int32_t& cursor, int32_t most) {
  if (cursor == 0) drop_block();  // a new pass reads the file afresh
  for (int32_t looked = 0; looked < most; ++looked) {
    if (cursor < 0 || cursor >= count_) {
      cursor = -1;
      return true;
    }
    // A pass ends before the first record not whole, the one it finds itself included.
    if (cursor >= readable_end()) {
      cursor = -1;
      return true;
    }
    ++cursor;
    const char* rec = fetch(cursor);
    if (beyond_shift(cursor)) {
      blank_buffer();
      cursor = -1;
      return true;
    }
    if (rec != buffer_.data()) std::memcpy(buffer_.data(), rec, layout_.length);
    if (buffer_[0] == kLive) return true;
  }
  return false;
}

FileSeen RecordFile::CountAppended() {
  struct stat st {};
  if (!handle_.is_open() || ::fstat(handle_.get(), &st) != 0) return {};
  count_ = std::max(count_, static_cast<int32_t>(
                                std::min<long long>(st.st_size / layout_.length, INT32_MAX - 1)));
  return FileSeen::Of(st);
}

void RecordFile::set_position(int32_t n) {
  position_ = std::clamp(n, 0, count_ + 1);
  search_missed_ = false;
}

std::u16string RecordFile::field(int offset, int width) const {
  require_inside(offset, width, layout_.length);
  return qx::text::from_cp932(std::string_view(buffer_).substr(offset, width));
}

void RecordFile::set_record(std::string_view bytes) {
  if (static_cast<int>(bytes.size()) != layout_.length)
    throw std::invalid_argument("record of another length");
  buffer_.assign(bytes);
}

void RecordFile::set_field(int offset, int width, std::u16string_view text, bool right_align) {
  require_inside(offset, width, layout_.length);
  std::string bytes = qx::text::to_cp932_lossy(qx::text::fit_bytes(text, width, right_align));
  // A character without a CP932 form comes out narrower than it was counted: pad again.
  if (static_cast<int>(bytes.size()) > width)
    bytes = right_align ? bytes.substr(bytes.size() - width) : bytes.substr(0, width);
  const size_t pad = width - bytes.size();
  if (right_align)
    bytes.insert(0, pad, ' ');
  else
    bytes.append(pad, ' ');
  std::memcpy(buffer_.data() + offset, bytes.data(), width);
}

// Waits for the unit's lock while another program holds it, for kLockWaitMs at most, trying again
// every few hundredths of a second with the windows kept drawn (`while_locked`), never blocked on
// the lock: a reader that keeps its shared lock (a backup tool) stalls no window. False (errno;
// EWOULDBLOCK when the wait ran out, or the clerk gave it up) when it is not taken.
bool RecordFile::wait_for_lock(UnitLock& lock, int fd) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(kLockWaitMs);
  while (!lock.Take(fd, false)) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (Clock::now() >= until || (while_locked && while_locked())) {
      errno = EWOULDBLOCK;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The unit's lock, or a box saying why not: naming the program that holds the file, where the
// system names it.
bool RecordFile::take_unit_lock(UnitLock& lock, int fd) {
  if (wait_for_lock(lock, fd)) return true;
  report(errno == EWOULDBLOCK ? held_by_other_text(path_, qx::winapi::flock_holders(fd))
                              : write_failed_text(path_, system_reason(errno)));
  return false;
}

bool RecordFile::RollBackWaits() {
  if (!roll_back_waits_) return false;
  UnitLock lock;
  if (handle_.is_open() && !lock.Take(handle_.get(), false)) return true;
  // Not put back, the file is closed, as the open would have left it.
  if (handle_.is_open() && roll_back_held_over(handle_.get()) == Leftover::NotPutBack) CloseFile();
  roll_back_waits_ = false;
  return false;
}

RecordFile::Leftover RecordFile::roll_back_held_over(int fd) {
  const Leftover left = roll_back_leftover(fd);
  if (std::exchange(roll_back_waits_, false)) recount(fd);
  return left;
}

// The count, the tail and what is left to check, as the file stands after a roll-back the open
// could not run: what it cut off is no record of the file.
void RecordFile::recount(int fd) {
  drop_block();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  count_ = static_cast<int32_t>(std::min<long long>(st.st_size / layout_.length, INT32_MAX - 1));
  line_ends_last_ = std::min(line_ends_last_, count_);
  position_ = std::min(position_, count_ + 1);
  checked_settled_ = false;
}

}  // namespace qx::apps
