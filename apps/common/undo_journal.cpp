#include "apps/common/undo_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/winapi/posix_io.h"

namespace qx::apps {

namespace {

constexpr std::string_view kMagic = "QXUNDO1\n";

// FNV-1a: a journal cut short or overwritten with stray bytes never passes for a whole one.
std::uint64_t checksum(std::string_view bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Reads "<word> <number><end>" from `in`, moving past it. The number is at most 19 digits, never
// negative, so no sum of two of them overflows.
std::optional<long long> take_number(std::string_view& in, std::string_view word, char end) {
  if (in.substr(0, word.size()) != word || in.size() <= word.size() || in[word.size()] != ' ') return std::nullopt;
  in.remove_prefix(word.size() + 1);
  long long value = 0;
  const auto [p, ec] = std::from_chars(in.data(), in.data() + in.size(), value);
  if (ec != std::errc() || value < 0 || p == in.data() + in.size() || *p != end) return std::nullopt;
  in.remove_prefix(static_cast<size_t>(p - in.data()) + 1);
  return value;
}

constexpr std::string_view kEnd = "end ";
constexpr size_t kEndLine = 4 + 16 + 1;  // "end " and the checksum in hex, LF
constexpr std::string_view kFailed = "failed ";

// The most bytes a journal of a file of `old_size` bytes can hold: the magic, its size line,
// the end, a failure noted after it, the old bytes (never more than the file held), and the line
// of each place they came from (a record, at least 3 bytes, or one torn tail).
long long max_journal_bytes(long long old_size) {
  constexpr long long kFixed = 128, kPlaceLine = 48;
  if (old_size > (LLONG_MAX - kFixed) / (kPlaceLine + 1)) return LLONG_MAX;
  return kFixed + old_size + kPlaceLine * (old_size / 3 + 1);
}

struct Parsed {
  long long old_size = 0;
  std::vector<UndoJournal::OldBytes> old_bytes;
  int failure = 0;  // the error its unit failed with, when noted
};

// The failure noted after the end line, taken off `all`; 0 when none is noted.
int take_failure(std::string_view& all) {
  if (all.size() < kEndLine || all.back() != '\n') return 0;
  const size_t line = all.rfind('\n', all.size() - 2);
  if (line == std::string_view::npos) return 0;
  std::string_view note = all.substr(line + 1);
  int err = 0;
  if (note.substr(0, kFailed.size()) != kFailed) return 0;
  const auto [p, ec] = std::from_chars(note.data() + kFailed.size(), note.data() + note.size() - 1, err);
  if (ec != std::errc() || p != note.data() + note.size() - 1 || err <= 0) return 0;
  all = all.substr(0, line + 1);
  return err;
}

// The journal as written whole, or none when it is not (cut off while it was written, or no
// journal at all). Its numbers are only read here; whether they fit the file is the caller's.
std::optional<Parsed> parse(std::string_view all) {
  Parsed out;
  out.failure = take_failure(all);
  if (all.size() < kEndLine || all.back() != '\n') return std::nullopt;
  const size_t end = all.size() - kEndLine;
  if (all.substr(end, kEnd.size()) != kEnd) return std::nullopt;
  std::uint64_t sum = 0;
  const auto [p, ec] = std::from_chars(all.data() + end + kEnd.size(), all.data() + all.size() - 1, sum, 16);
  if (ec != std::errc() || p != all.data() + all.size() - 1 || sum != checksum(all.substr(0, end))) return std::nullopt;
  std::string_view in = all.substr(0, end);
  if (in.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  in.remove_prefix(kMagic.size());
  const auto size = take_number(in, "size", '\n');
  if (!size) return std::nullopt;
  out.old_size = *size;
  while (!in.empty()) {
    const auto at = take_number(in, "at", ' ');
    if (!at) return std::nullopt;
    long long count = 0;
    const auto [q, ec2] = std::from_chars(in.data(), in.data() + in.size(), count);
    if (ec2 != std::errc() || count < 0 || q == in.data() + in.size() || *q != '\n') return std::nullopt;
    in.remove_prefix(static_cast<size_t>(q - in.data()) + 1);
    if (static_cast<unsigned long long>(count) >= in.size() || in[static_cast<size_t>(count)] != '\n')
      return std::nullopt;
    out.old_bytes.emplace_back(static_cast<off_t>(*at), std::string(in.substr(0, static_cast<size_t>(count))));
    in.remove_prefix(static_cast<size_t>(count) + 1);
  }
  return out;
}

// Whether a unit on a file of `old_size` bytes, now `size` bytes, can have written the journal:
// units never shrink a file, and every place lies within the old file, once, so putting the
// bytes back never grows the file.
bool fits(const Parsed& unit, long long size) {
  if (unit.old_size > size) return false;
  long long total = 0;
  for (const auto& [at, bytes] : unit.old_bytes) {
    const auto count = static_cast<long long>(bytes.size());
    if (at < 0 || at > unit.old_size || count > unit.old_size - at) return false;
    total += count;
    if (total > unit.old_size) return false;
  }
  return true;
}

// Reads `count` bytes at `at` through file_calls(); none when the file gives fewer or fails.
std::optional<std::string> read_exactly(int fd, size_t count, off_t at) {
  std::string bytes(count, '\0');
  size_t done = 0;
  while (done < count) {
    const ssize_t r = file_calls().pread(fd, bytes.data() + done, count - done, at + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return std::nullopt;
    if (r == 0) {
      errno = EIO;
      return std::nullopt;
    }
    done += static_cast<size_t>(r);
  }
  return bytes;
}

// Whether the journal's first and last bytes are those of a journal: a stray file is told from
// one without being read whole. A journal's last line is its end, or the failure noted after it.
bool looks_whole(int fd, long long size) {
  const auto head = read_exactly(fd, std::min<size_t>(static_cast<size_t>(size), kMagic.size()), 0);
  if (!head || *head != kMagic) return false;
  constexpr size_t kTail = kEndLine + 24;
  const size_t tail = std::min<size_t>(static_cast<size_t>(size), kTail);
  const auto last = read_exactly(fd, tail, static_cast<off_t>(size - static_cast<long long>(tail)));
  if (!last) return false;
  std::string_view end(*last);
  take_failure(end);
  return end.size() >= kEndLine && end.substr(end.size() - kEndLine, kEnd.size()) == kEnd;
}

}  // namespace

FileCalls& file_calls() {
  static FileCalls calls;
  return calls;
}

bool WriteAllAt(int fd, const char* bytes, size_t count, off_t at, size_t* written) {
  size_t done = 0;
  const auto out = [&](bool ok) {
    if (written) *written = done;
    return ok;
  };
  while (done < count) {
    const ssize_t w = file_calls().pwrite(fd, bytes + done, count - done, at + static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return out(false);
    }
    done += static_cast<size_t>(w);
  }
  return out(true);
}

bool SyncFolderOf(const std::string& path) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return dir.get() >= 0 && file_calls().fsync(dir.get()) == 0;
}

bool UnitLock::Take(int fd, bool wait) {
  Release();
  int r;
  while ((r = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
  }
  if (r != 0) return false;
  fd_ = fd;
  return true;
}

void UnitLock::Release() {
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  fd_ = -1;
}

// A file with hard links in other folders has no one folder: the file itself notes where the
// journal of its last unit lies (the journal's path, and its device and inode, so a pointer that
// outlived its journal is never taken for another file).
constexpr char kPlaceAttribute[] = "user.qx.undo";

std::string place_value(const std::string& journal, const struct stat& st) {
  return journal + '\0' + std::to_string(st.st_dev) + ' ' + std::to_string(st.st_ino);
}

UndoJournal::UndoJournal(const std::string& data_path) : data_path_(data_path) {
  // Beside the name the links lead to: a folder that reaches the file by a symbolic link finds
  // the journal another folder's copy left. A missing file keeps its own name.
  if (char* real = ::realpath(data_path.c_str(), nullptr)) {
    data_path_ = real;
    std::free(real);
  }
  const std::filesystem::path p(data_path_);
  path_ = (p.parent_path() / ("." + p.filename().string() + ".undo")).string();
  // A unit cut off while written through another hard link left its journal beside that name.
  struct stat data {};
  if (::stat(data_path_.c_str(), &data) != 0 || data.st_nlink < 2) return;
  char noted[4096];
  const ssize_t n = ::getxattr(data_path_.c_str(), kPlaceAttribute, noted, sizeof noted);
  if (n <= 0) return;
  const std::string value(noted, static_cast<size_t>(n));
  const std::string elsewhere = value.substr(0, value.find('\0'));
  struct stat st {};
  if (elsewhere != path_ && ::lstat(elsewhere.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      place_value(elsewhere, st) == value)
    path_ = elsewhere;
}

void UndoJournal::note_place(const struct stat& journal) {
  Fd data(::open(data_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const std::string value = place_value(path_, journal);
  // Where the file system keeps no such note, only an open by this name finds the journal.
  if (data.get() >= 0 && ::fsetxattr(data.get(), kPlaceAttribute, value.data(), value.size(), 0) == 0)
    file_calls().fsync(data.get());
}

bool UndoJournal::Write(long long old_size, const std::vector<OldBytes>& old_bytes) {
  std::string text(kMagic);
  text += "size " + std::to_string(old_size) + "\n";
  for (const auto& [at, bytes] : old_bytes) {
    text += "at " + std::to_string(static_cast<long long>(at)) + " " + std::to_string(bytes.size()) + "\n";
    text += bytes;
    text += '\n';
  }
  char sum[17];
  const auto [end, ec] = std::to_chars(sum, sum + 16, checksum(text), 16);
  text += "end " + std::string(16 - (end - sum), '0') + std::string(sum, end) + "\n";

  bool ok;
  {
    // Never through a link put in the journal's place, never waiting on a FIFO there.
    Fd fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
    struct stat st {}, data {};
    ok = fd.get() >= 0 && ::fstat(fd.get(), &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
      errno = EINVAL;
      return false;  // not ours to remove
    }
    const bool data_known = ok && ::stat(data_path_.c_str(), &data) == 0;
    // Open to whoever may write the data file, so another user's next open can roll it back.
    if (data_known && st.st_uid == ::geteuid()) qx::winapi::share_like(fd.get(), data);
    ok = ok && WriteAllAt(fd.get(), text.data(), text.size(), 0) && file_calls().fsync(fd.get()) == 0;
    if (ok && data_known && data.st_nlink > 1) note_place(st);
  }
  if (ok && SyncFolderOf(path_)) return true;
  const int err = errno;
  if (NotAFileThere().empty()) ::unlink(path_.c_str());
  errno = err;
  return false;
}

void UndoJournal::NoteFailure(int err) {
  Fd fd(::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::string note = std::string(kFailed) + std::to_string(err) + "\n";
  if (WriteAllAt(fd.get(), note.data(), note.size(), st.st_size)) file_calls().fsync(fd.get());
}

bool UndoJournal::Unlink() {
  if (::unlink(path_.c_str()) == 0 || errno == ENOENT) return true;
  const int err = errno;
  if (err == EPERM || err == EACCES) {
    // An empty journal is no unit's: emptied on disk, it is as good as gone.
    Fd fd(::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_size == 0 || file_calls().ftruncate(fd.get(), 0) == 0) && file_calls().fsync(fd.get()) == 0)
      return true;
  }
  errno = err;
  return false;
}

bool UndoJournal::Remove() { return Unlink() && SyncFolderOf(path_); }

std::u16string UndoJournal::NotAFileThere() const {
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISLNK(st.st_mode)) return u"シンボリックリンク";
  if (S_ISDIR(st.st_mode)) return u"フォルダ";
  if (S_ISFIFO(st.st_mode)) return u"名前付きパイプ";
  return u"通常のファイルではないもの";
}

UndoJournal::Outcome UndoJournal::RollBack(int fd) {
  if (!NotAFileThere().empty()) return {Found::NotAFile};
  Fd journal(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {}, data {};
  if (journal.get() < 0) {
    const int err = errno;
    if (err == ENOENT) return {Found::Nothing};
    if (!NotAFileThere().empty()) return {Found::NotAFile};
    Outcome failed{Found::Failed};
    if (::lstat(path_.c_str(), &st) == 0) failed.owner = st.st_uid;
    errno = err;
    return failed;
  }
  if (::fstat(journal.get(), &st) != 0 || ::fstat(fd, &data) != 0) return {Found::Failed};
  if (!S_ISREG(st.st_mode)) return {Found::NotAFile};
  // What the journal leaves behind once its unit is settled: the file as before it, or a journal
  // that stays (told with its owner) and holds every unit off until it is gone.
  const auto settled = [&](Found found, bool restored) {
    if (Remove()) return Outcome{found};
    return Outcome{Found::Stuck, 0, restored, st.st_uid};
  };
  // An emptied journal is one another user cleared but could not remove: nothing to do.
  if (st.st_size == 0) {
    ::unlink(path_.c_str());
    return {Found::Nothing};
  }
  // No journal of this file is longer: a bigger one is not this file's, and is not read.
  if (st.st_size > max_journal_bytes(data.st_size)) return settled(Found::Foreign, false);
  // Cut off while it was written (or no journal at all): the unit had not touched the file yet.
  if (!looks_whole(journal.get(), st.st_size)) return settled(Found::Nothing, false);
  const auto bytes = read_exactly(journal.get(), static_cast<size_t>(st.st_size), 0);
  if (!bytes) return {Found::Failed, 0, false, st.st_uid};
  const std::optional<Parsed> unit = parse(*bytes);
  if (!unit) return settled(Found::Nothing, false);
  if (!fits(*unit, data.st_size)) return settled(Found::Foreign, false);
  if (!PutBack(fd, unit->old_size, unit->old_bytes)) return {Found::Failed, 0, false, st.st_uid};
  Outcome out = settled(Found::RolledBack, true);
  out.failure = unit->failure;
  return out;
}

bool UndoJournal::PutBack(int fd, long long old_size, const std::vector<OldBytes>& old_bytes, bool* touched) {
  int first_error = 0;
  bool reached = false;
  const auto step = [&first_error](bool ok) {
    if (!ok && first_error == 0) first_error = errno;
    return ok;
  };
  struct stat st {};
  const bool sized = step(::fstat(fd, &st) == 0);
  if (sized && st.st_size > old_size) reached |= step(file_calls().ftruncate(fd, static_cast<off_t>(old_size)) == 0);
  for (const auto& [at, bytes] : old_bytes) {
    size_t written = 0;
    step(WriteAllAt(fd, bytes.data(), bytes.size(), at, &written));
    reached |= written > 0;
  }
  step(file_calls().fsync(fd) == 0);
  if (touched) *touched = reached;
  if (first_error == 0) return true;
  errno = first_error;
  return false;
}

}  // namespace qx::apps
