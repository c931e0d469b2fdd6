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

constexpr std::string_view kEnd = "end ";
constexpr std::string_view kFailed = "failed ";
// No line of a journal but its place's bytes is longer: "at", two numbers of 19 digits, LF.
constexpr size_t kLongestLine = 64;
// A failure note after the end: "failed", a number, LF.
constexpr size_t kLongestNote = 32;

// A number of at most 19 digits and nothing else, so no sum of two of them overflows.
std::optional<long long> number(std::string_view text) {
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  long long value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

struct Parsed {
  long long old_size = 0;
  std::vector<UndoJournal::OldBytes> old_bytes;
  int failure = 0;  // the error its unit failed with, when noted
  size_t end = 0;   // where the bytes after its end line start
};

// What the first bytes of a journal file are: a whole journal (its end line holds the checksum of
// all before it), the start of one with nothing wrong so far (more bytes may make it whole), or
// none.
enum class Read { Whole, Short, Broken };

// The failure noted right after the end line; 0 when none is (or it was torn off).
int failure_noted(std::string_view rest) {
  const size_t lf = rest.find('\n');
  if (rest.substr(0, kFailed.size()) != kFailed || lf == std::string_view::npos) return 0;
  const std::optional<long long> err = number(rest.substr(kFailed.size(), lf - kFailed.size()));
  return err && *err > 0 && *err <= INT_MAX ? static_cast<int>(*err) : 0;
}

// Reads a journal from its first byte. Its numbers are only read here; whether they fit the file
// is the caller's. Whatever follows the end line is no part of it.
Read parse(std::string_view all, Parsed& out) {
  out = Parsed{};
  if (all.size() < kMagic.size()) return kMagic.substr(0, all.size()) == all ? Read::Short : Read::Broken;
  if (all.substr(0, kMagic.size()) != kMagic) return Read::Broken;
  size_t at = kMagic.size();
  // The next line from `at`, moving past it; none when `all` ends first (Short) or it is too long.
  const auto line = [&](Read& fault) -> std::optional<std::string_view> {
    const size_t lf = all.substr(at, kLongestLine).find('\n');
    if (lf == std::string_view::npos) {
      fault = all.size() - at < kLongestLine ? Read::Short : Read::Broken;
      return std::nullopt;
    }
    const std::string_view text = all.substr(at, lf);
    at += lf + 1;
    return text;
  };
  Read fault = Read::Broken;
  const std::optional<std::string_view> size_line = line(fault);
  if (!size_line) return fault;
  if (size_line->substr(0, 5) != "size ") return Read::Broken;
  const std::optional<long long> size = number(size_line->substr(5));
  if (!size) return Read::Broken;
  out.old_size = *size;
  for (;;) {
    const size_t line_start = at;
    const std::optional<std::string_view> text = line(fault);
    if (!text) return fault;
    if (text->substr(0, kEnd.size()) == kEnd) {
      std::uint64_t sum = 0;
      const std::string_view hex = text->substr(kEnd.size());
      const auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), sum, 16);
      if (hex.size() != 16 || ec != std::errc() || p != hex.data() + hex.size() ||
          sum != checksum(all.substr(0, line_start)))
        return Read::Broken;
      out.end = at;
      out.failure = failure_noted(all.substr(at));
      return Read::Whole;
    }
    if (text->substr(0, 3) != "at ") return Read::Broken;
    const std::string_view numbers = text->substr(3);
    const size_t blank = numbers.find(' ');
    if (blank == std::string_view::npos) return Read::Broken;
    const std::optional<long long> place = number(numbers.substr(0, blank));
    const std::optional<long long> count = number(numbers.substr(blank + 1));
    if (!place || !count) return Read::Broken;
    if (static_cast<unsigned long long>(*count) >= all.size() - at) return Read::Short;
    if (all[at + static_cast<size_t>(*count)] != '\n') return Read::Broken;
    out.old_bytes.emplace_back(static_cast<off_t>(*place), std::string(all.substr(at, static_cast<size_t>(*count))));
    at += static_cast<size_t>(*count) + 1;
  }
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

// Reads the journal through `fd` (of `size` bytes) no further than `most` bytes, and no further
// than it takes to tell what it is: a stray file is told from a journal by its first bytes.
// None when a read failed (errno).
std::optional<Read> read_journal(int fd, long long size, long long most, Parsed& unit) {
  const size_t limit = static_cast<size_t>(std::min(size, most));
  std::string bytes;
  size_t want = std::min<size_t>(limit, 4096);
  for (;;) {
    const auto more = read_exactly(fd, want - bytes.size(), static_cast<off_t>(bytes.size()));
    if (!more) return std::nullopt;
    bytes += *more;
    const Read read = parse(bytes, unit);
    // A failure note read only in part is read whole before it is looked at.
    const size_t whole_note = std::min(limit, unit.end + kLongestNote);
    if (read == Read::Whole && bytes.size() < whole_note) {
      want = whole_note;
      continue;
    }
    if (read != Read::Short || bytes.size() == limit) return read;
    want = std::min(limit, want * 2);
  }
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
  if (NotAFileThere().empty()) file_calls().unlink(path_.c_str());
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
  if (file_calls().unlink(path_.c_str()) == 0 || errno == ENOENT) return true;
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

long long UndoJournal::MostBytes(long long places, long long place_bytes) {
  // The magic, the size line, the end line and a failure note after it; then each place's line.
  constexpr long long kFixed = 128, kPlaceLine = 48;
  return kFixed + place_bytes + kPlaceLine * places;
}

std::u16string UndoJournal::NotAFileThere() const {
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISLNK(st.st_mode)) return u"シンボリックリンク";
  if (S_ISDIR(st.st_mode)) return u"フォルダ";
  if (S_ISFIFO(st.st_mode)) return u"名前付きパイプ";
  return u"通常のファイルではないもの";
}

UndoJournal::Outcome UndoJournal::RollBack(int fd, long long most_bytes, const Undoing& undoing) {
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
    file_calls().unlink(path_.c_str());
    return {Found::Nothing};
  }
  Parsed unit;
  const std::optional<Read> read = read_journal(journal.get(), st.st_size, most_bytes, unit);
  if (!read) return {Found::Failed, 0, false, st.st_uid};
  if (*read != Read::Whole) {
    // Cut off while it was written (or no journal at all): the unit had not touched the file yet.
    // Past what a unit's journal can hold it is no journal of this file, and is told.
    const bool foreign = st.st_size > most_bytes;
    return settled(foreign ? Found::Foreign : Found::Nothing, false);
  }
  if (!fits(unit, data.st_size)) return settled(Found::Foreign, false);
  if (undoing) undoing(unit.old_size, unit.old_bytes);
  if (!PutBack(fd, unit.old_size, unit.old_bytes)) return {Found::Failed, 0, false, st.st_uid};
  Outcome out = settled(Found::RolledBack, true);
  out.failure = unit.failure;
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
