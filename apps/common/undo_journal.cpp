#include "apps/common/undo_journal.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "apps/common/unit_mark.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {

namespace {

constexpr std::string_view kMagic = "QXUNDO2\n";
// The form before journals held the unit's own bytes: nothing in it proves which bytes are the
// unit's, so it is never rolled back.
constexpr std::string_view kFormerMagic = "QXUNDO1\n";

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
// Written by a roll-back before it changes the file, with a flag for each place, "1" where it
// takes the unit's bytes out: one that is cut off and done again later names as taken out the
// places so flagged that it finds put back, and no other, so each record is named once.
// A note of an earlier build has no flags: every place found put back counts then.
constexpr std::string_view kUndoing = "undoing";
// No line of a journal but its places' bytes is longer: "at", three numbers of 19 digits, LF.
constexpr size_t kLongestLine = 64;
// A note after the end: "failed" and a number, or "undoing"; LF.
constexpr size_t kLongestNote = 32;
constexpr size_t kNotes = 2;

// A number of at most 19 digits and nothing else, no larger than a long long holds.
std::optional<long long> number(std::string_view text) {
  if (text.empty() || text.size() > 19 ||
      text.find_first_not_of("0123456789") != std::string_view::npos)
    return std::nullopt;
  long long value = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return value;
}

// `count` numbers parted by single blanks, and nothing else.
std::optional<std::vector<long long>> numbers(std::string_view text, size_t count) {
  std::vector<long long> out;
  for (size_t i = 0; i < count; ++i) {
    const bool last = i + 1 == count;
    const size_t blank = last ? text.size() : text.find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::optional<long long> n = number(text.substr(0, blank));
    if (!n) return std::nullopt;
    out.push_back(*n);
    text.remove_prefix(last ? blank : blank + 1);
  }
  return out;
}

struct Parsed {
  long long old_size = 0;
  long long file = -1;  // the data file's inode number
  std::vector<UndoJournal::Place> places;
  int failure = 0;       // the error its unit failed with, when noted
  bool undoing = false;  // a roll-back of it began
  std::string taken;     // that roll-back's flags, "" when its note has none
  bool former = false;   // written in the former form
  size_t end = 0;        // where the bytes after its end line start
};

// What the first bytes of a journal file are: a whole journal (its end line holds the checksum of
// all before it), the start of one with nothing wrong so far (more bytes may make it whole), or
// none.
enum class Read { Whole, Short, Broken };

// The notes right after the end line, each a whole line; a note torn off is no note.
void read_notes(std::string_view rest, Parsed& out) {
  for (size_t i = 0; i < kNotes; ++i) {
    const size_t lf = rest.substr(0, kLongestNote + out.places.size()).find('\n');
    if (lf == std::string_view::npos) return;
    const std::string_view note = rest.substr(0, lf);
    rest.remove_prefix(lf + 1);
    if (note == kUndoing) {
      out.undoing = true;
    } else if (note.substr(0, kUndoing.size() + 1) == std::string(kUndoing) + " ") {
      const std::string_view flags = note.substr(kUndoing.size() + 1);
      if (flags.size() != out.places.size() ||
          flags.find_first_not_of("01") != std::string_view::npos)
        return;
      out.undoing = true;
      out.taken = std::string(flags);
    } else if (note.substr(0, kFailed.size()) == kFailed) {
      const std::optional<long long> err = number(note.substr(kFailed.size()));
      if (!err || *err <= 0 || *err > INT_MAX) return;
      out.failure = static_cast<int>(*err);
    } else {
      return;
    }
  }
}

// Reads a journal from its first byte. Its numbers are only read here; whether they fit the file
// is the caller's. Whatever follows the end line is no part of it but its notes.
Read parse(std::string_view all, Parsed& out) {
  out = Parsed{};
  if (all.size() < kMagic.size())
    return kMagic.substr(0, all.size()) == all || kFormerMagic.substr(0, all.size()) == all
               ? Read::Short
               : Read::Broken;
  out.former = all.substr(0, kMagic.size()) == kFormerMagic;
  if (!out.former && all.substr(0, kMagic.size()) != kMagic) return Read::Broken;
  size_t at = kMagic.size();
  // The next line from `at`, moving past it; none when `all` ends first (Short) or it is too long.
  Read fault = Read::Broken;
  const auto line = [&]() -> std::optional<std::string_view> {
    const size_t lf = all.substr(at, kLongestLine).find('\n');
    if (lf == std::string_view::npos) {
      fault = all.size() - at < kLongestLine ? Read::Short : Read::Broken;
      return std::nullopt;
    }
    const std::string_view text = all.substr(at, lf);
    at += lf + 1;
    return text;
  };
  // A line of `word` and `count` numbers.
  const auto numbered = [&](std::string_view word,
                            size_t count) -> std::optional<std::vector<long long>> {
    const std::optional<std::string_view> text = line();
    if (!text) return std::nullopt;
    fault = Read::Broken;
    if (text->substr(0, word.size()) != word) return std::nullopt;
    return numbers(text->substr(word.size()), count);
  };
  const auto size = numbered("size ", 1);
  if (!size) return fault;
  out.old_size = (*size)[0];
  if (!out.former) {
    const auto file = numbered("file ", 1);
    if (!file) return fault;
    out.file = (*file)[0];
  }
  for (;;) {
    const size_t line_start = at;
    const std::optional<std::string_view> text = line();
    if (!text) return fault;
    if (text->substr(0, kEnd.size()) == kEnd) {
      std::uint64_t sum = 0;
      const std::string_view hex = text->substr(kEnd.size());
      const auto [p, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), sum, 16);
      if (hex.size() != 16 || ec != std::errc() || p != hex.data() + hex.size() ||
          sum != checksum(all.substr(0, line_start)))
        return Read::Broken;
      out.end = at;
      read_notes(all.substr(at), out);
      return Read::Whole;
    }
    if (text->substr(0, 3) != "at ") return Read::Broken;
    // The former form holds the old bytes only; this one the old bytes, then the unit's.
    const auto n = numbers(text->substr(3), out.former ? 2 : 3);
    if (!n) return Read::Broken;
    const auto old_count = static_cast<unsigned long long>((*n)[1]);
    const auto new_count = out.former ? 0ull : static_cast<unsigned long long>((*n)[2]);
    const unsigned long long left = all.size() - at;
    if (old_count >= left || new_count >= left - old_count) return Read::Short;
    if (all[at + old_count + new_count] != '\n') return Read::Broken;
    out.places.push_back({static_cast<off_t>((*n)[0]), std::string(all.substr(at, old_count)),
                          std::string(all.substr(at + old_count, new_count))});
    at += old_count + new_count + 1;
  }
}

// Whether a unit on a file of `old_size` bytes can have written these places: each writes the
// unit's bytes over at least as many old ones, the old ones within the old file; the places that
// grow the file follow each other from its old end, after all others; no two overlap. So putting
// the old bytes back never grows the file nor writes outside it.
bool fits(const Parsed& unit) {
  std::vector<const UndoJournal::Place*> sorted;
  for (const auto& place : unit.places) sorted.push_back(&place);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->at < b->at; });
  long long next_free = 0;
  long long growing_end = -1;  // where the places that grow the file have reached so far
  for (const UndoJournal::Place* p : sorted) {
    const auto old_count = static_cast<long long>(p->old_bytes.size());
    const auto new_count = static_cast<long long>(p->new_bytes.size());
    if (p->at < next_free || new_count == 0 || old_count > new_count ||
        new_count > LLONG_MAX - p->at)
      return false;
    if (new_count > old_count) {
      if (growing_end < 0 ? p->at > unit.old_size || old_count != unit.old_size - p->at
                          : old_count != 0 || p->at != growing_end)
        return false;
      growing_end = p->at + new_count;
    } else if (growing_end >= 0 || p->at > unit.old_size || new_count > unit.old_size - p->at) {
      return false;
    }
    next_free = p->at + new_count;
  }
  return true;
}

// Reads up to `count` bytes at `at` through file_calls(), fewer at the file's end; none when a
// read fails (errno).
std::optional<std::string> read_upto(int fd, size_t count, off_t at) {
  std::string bytes(count, '\0');
  size_t done = 0;
  while (done < count) {
    const ssize_t r =
        file_calls().pread(fd, bytes.data() + done, count - done, at + static_cast<off_t>(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return std::nullopt;
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  bytes.resize(done);
  return bytes;
}

// Reads the journal through `fd` (of `size` bytes) no further than `most` bytes, and no further
// than it takes to tell what it is: a stray file is told from a journal by its first bytes.
// None when a read failed (errno). `digest` gets the digest of a whole journal (JournalDigest).
std::optional<Read> read_journal(int fd, long long size, long long most, Parsed& unit,
                                 std::string& digest) {
  const size_t limit = static_cast<size_t>(std::min(size, most));
  std::string bytes;
  size_t want = std::min<size_t>(limit, 4096);
  for (;;) {
    const auto more = read_upto(fd, want - bytes.size(), static_cast<off_t>(bytes.size()));
    if (!more) return std::nullopt;
    const bool ended = more->size() < want - bytes.size();  // shorter than it was a moment ago
    bytes += *more;
    const Read read = parse(bytes, unit);
    // Notes read only in part are read whole before they are looked at.
    const size_t whole_notes =
        std::min(limit, unit.end + kNotes * kLongestNote + unit.places.size());
    if (read == Read::Whole && bytes.size() < whole_notes && !ended) {
      want = whole_notes;
      continue;
    }
    if (read == Read::Whole) digest = JournalDigest(std::string_view(bytes).substr(0, unit.end));
    if (read != Read::Short || bytes.size() == limit || ended) return read;
    want = std::min(limit, want * 2);
  }
}

// How a place of a unit stands in the file now.
enum class Holds {
  Old,        // its old bytes: the unit never wrote it, or it was put back
  Unit,       // each piece a write leaves whole the unit's or the old one (a write cut short)
  Withdrawn,  // the unit's record marked as deleted by an earlier roll-back
  Neither,    // other bytes: another program wrote it since, or it is no place of this unit
};

// The pieces of a file a write cut short leaves each whole, old or new: a disk writes a sector
// whole or not at all, and a killed program's write stops between pages, which are whole sectors.
constexpr long long kWholePiece = 512;

// A place's bytes in the file (`now`, no further than the file goes), and how it stands. It is the
// unit's only where a write cut short could have left it so: each aligned piece of it all the
// unit's bytes or all the old ones, where, past the old end, zeros (what a file system shows of a
// write a power loss cut short) are the old ones. Bytes old in one field and the unit's in the next
// of one piece are another program's.
Holds holds(const UndoJournal::Place& p, const std::string& now,
            const UndoJournal::Withdrawn& withdrawn) {
  if (now == p.old_bytes) return Holds::Old;
  const size_t old_count = p.old_bytes.size();
  const bool grows = p.new_bytes.size() > old_count;
  if (now.size() < old_count || (!grows && now.size() < p.new_bytes.size())) return Holds::Neither;
  if (grows && withdrawn && now == withdrawn(p.new_bytes)) return Holds::Withdrawn;
  for (size_t from = 0; from < now.size();) {
    const long long at = static_cast<long long>(p.at) + static_cast<long long>(from);
    const size_t to =
        std::min(now.size(), from + static_cast<size_t>(kWholePiece - at % kWholePiece));
    bool unit = true, old = true;
    for (size_t i = from; i < to; ++i) {
      unit = unit && now[i] == p.new_bytes[i];
      old = old && now[i] == (i < old_count ? p.old_bytes[i] : '\0');
    }
    if (!unit && !old) return Holds::Neither;
    from = to;
  }
  return Holds::Unit;
}

// What putting a unit back would do to the file as it is now.
struct Plan {
  std::vector<Holds> places;
  std::vector<bool> whole;  // the place holds all of the unit's bytes
  bool cut = false;         // the file ends in what the unit appended, which is cut off
  long long size = 0;       // the file's size now
  bool acts() const { return std::find(places.begin(), places.end(), Holds::Unit) != places.end(); }
};

// None when the file cannot be read (errno).
std::optional<Plan> plan(int fd, const std::vector<UndoJournal::Place>& places,
                         const UndoJournal::Withdrawn& withdrawn) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::nullopt;
  Plan out;
  bool growing_own = true;  // every place that grows the file holds nothing but the unit's
  long long growing_end = -1;
  for (const auto& p : places) {
    const long long in_file =
        std::clamp<long long>(st.st_size - p.at, 0, static_cast<long long>(p.new_bytes.size()));
    const std::optional<std::string> now = read_upto(fd, static_cast<size_t>(in_file), p.at);
    if (!now) return std::nullopt;
    const Holds h = holds(p, *now, withdrawn);
    out.places.push_back(h);
    out.whole.push_back(*now == p.new_bytes);
    if (p.new_bytes.size() > p.old_bytes.size()) {
      growing_own = growing_own && (h == Holds::Old || h == Holds::Unit);
      growing_end = std::max(growing_end, p.at + static_cast<long long>(p.new_bytes.size()));
    }
  }
  // Only while nothing follows what the unit appended: records another program wrote after it stay.
  out.cut = growing_own && st.st_size <= growing_end;
  out.size = st.st_size;
  return out;
}

// Whether carrying out `plan` takes the unit's bytes out of place `i`: puts them back, cuts them
// off or marks them deleted.
bool takes_out(const UndoJournal::Place& p, const Plan& plan, size_t i,
               const UndoJournal::Withdrawn& withdrawn) {
  const bool grows = p.new_bytes.size() > p.old_bytes.size();
  return plan.places[i] == Holds::Withdrawn ||
         (plan.places[i] == Holds::Unit && (!grows || plan.cut || (plan.whole[i] && withdrawn)));
}

// The flags of the undoing note for `plan`.
std::string taken_flags(const std::vector<UndoJournal::Place>& places, const Plan& plan,
                        const UndoJournal::Withdrawn& withdrawn) {
  std::string flags;
  for (size_t i = 0; i < places.size(); ++i)
    flags += takes_out(places[i], plan, i, withdrawn) ? '1' : '0';
  return flags;
}

// An earlier roll-back of the unit that began: none, or its flags ("" when its note had none).
using Earlier = std::optional<std::string>;

// Carries out `plan`, telling each place in `done`; after an `earlier` roll-back, a place that
// holds its old bytes counts as taken out where that one flagged it (every one, without flags),
// as that one may have put it back. False (errno of the first failure) when any of it failed; it
// goes on past one, to put back what it can.
bool act(int fd, long long old_size, const std::vector<UndoJournal::Place>& places,
         const Plan& plan, const UndoJournal::Withdrawn& withdrawn, const Earlier& earlier,
         UndoJournal::Outcome& done, bool& touched) {
  int first_error = 0;
  const auto step = [&first_error](bool ok) {
    if (!ok && first_error == 0) first_error = errno;
    return ok;
  };
  const auto write = [&](const std::string& bytes, off_t at) {
    size_t written = 0;
    step(WriteAllAt(fd, bytes.data(), bytes.size(), at, &written));
    touched |= written > 0;
  };
  if (plan.cut && plan.size > old_size)
    touched |= step(file_calls().ftruncate(fd, static_cast<off_t>(old_size)) == 0);
  for (size_t i = 0; i < places.size(); ++i) {
    const UndoJournal::Place& p = places[i];
    const bool grows = p.new_bytes.size() > p.old_bytes.size();
    switch (plan.places[i]) {
      case Holds::Old:
        if (earlier && (earlier->empty() || (*earlier)[i] == '1'))
          done.undone.push_back(p.new_bytes);
        break;
      case Holds::Unit:
        if (!grows || plan.cut) {
          if (!p.old_bytes.empty()) write(p.old_bytes, p.at);
          done.undone.push_back(p.new_bytes);
        } else if (plan.whole[i] && withdrawn) {
          write(withdrawn(p.new_bytes), p.at);
          done.withdrawn.push_back(p.new_bytes);
        } else {
          done.left.push_back(p.new_bytes);
        }
        break;
      case Holds::Withdrawn: done.withdrawn.push_back(p.new_bytes); break;
      case Holds::Neither:
        // What the unit appended and another program wrote over is no record of the unit's.
        if (!grows) done.left.push_back(p.new_bytes);
        break;
    }
  }
  if (plan.acts()) step(file_calls().fsync(fd) == 0);
  if (first_error == 0) return true;
  errno = first_error;
  return false;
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
    const ssize_t w =
        file_calls().pwrite(fd, bytes + done, count - done, at + static_cast<off_t>(done));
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

UndoJournal::UndoJournal(const std::string& data_path) : data_path_(data_path) {
  // Beside the name the links lead to: a folder that reaches the file by a symbolic link finds
  // the journal another folder's copy left. A missing file keeps its own name.
  if (char* real = ::realpath(data_path.c_str(), nullptr)) {
    data_path_ = real;
    std::free(real);
  }
  const std::filesystem::path p(data_path_);
  path_ = (p.parent_path() / ("." + p.filename().string() + ".undo")).string();
  // Only a unit's mark sends the open elsewhere: an earlier build's note proves no unit there.
  Fd data(::open(data_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  UnitMark mark;
  if (data.get() >= 0 && ReadMark(data.get(), mark) == Marked::Mark && mark.journal != path_)
    noted_ = mark.journal;
}

std::optional<UndoJournal> UndoJournal::Noted() const {
  if (noted_.empty()) return std::nullopt;
  UndoJournal there;
  there.data_path_ = data_path_;
  there.path_ = noted_;
  there.by_note_ = true;
  return there;
}

void UndoJournal::Unmark(int fd) { ClearMark(fd); }

namespace {

// Opens the journal's place for a unit's journal: a regular file left there (emptied: another
// user's, in a folder with the sticky bit, which no one else may remove) is written over when the
// file's mark proves what it will hold (`marked`), or else when everyone who may write it may
// write the data file; else the file is made. The system refuses
// to open another user's file in such a folder to make it, so a file there is never opened so.
int open_for_unit(const std::string& path, int data_fd, const struct stat& data, bool marked) {
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  const int fd = ::open(path.c_str(), kFlags);
  if (fd < 0) return errno == ENOENT ? qx::winapi::create_like_folder(path, kFlags, &data) : -1;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;  // not ours to remove
  else if (!marked && !WrittenByWriters(fd, st, data_fd, data))
    err = EPERM;
  else if (st.st_size > 0 && file_calls().ftruncate(fd, 0) != 0)
    err = errno;
  if (err == 0) return fd;
  ::close(fd);
  errno = err;
  return -1;
}

}  // namespace

bool UndoJournal::Write(long long old_size, const std::vector<Place>& places) {
  Fd data_fd(::open(data_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat data {};
  if (data_fd.get() < 0 || ::fstat(data_fd.get(), &data) != 0) return false;
  std::string text(kMagic);
  text += "size " + std::to_string(old_size) + "\n";
  text += "file " + std::to_string(static_cast<unsigned long long>(data.st_ino) & LLONG_MAX) + "\n";
  for (const auto& p : places) {
    text += "at " + std::to_string(static_cast<long long>(p.at)) + " " +
            std::to_string(p.old_bytes.size()) + " " + std::to_string(p.new_bytes.size()) + "\n";
    text += p.old_bytes;
    text += p.new_bytes;
    text += '\n';
  }
  char sum[17];
  const auto [end, ec] = std::to_chars(sum, sum + 16, checksum(text), 16);
  text += "end " + std::string(16 - (end - sum), '0') + std::string(sum, end) + "\n";

  // The mark first, on disk before the journal: a journal whose file bears no mark of it is no
  // unit's. Where the file system keeps no marks, who wrote the journal decides instead.
  const bool marked = SetMark(
      data_fd.get(), {path_, static_cast<unsigned long long>(data.st_ino), JournalDigest(text)});
  if (!marked && errno != ENOTSUP && errno != EOPNOTSUPP) return false;
  if (marked && file_calls().fsync(data_fd.get()) != 0) {
    const int err = errno;
    ClearMark(data_fd.get());
    errno = err;
    return false;
  }
  bool ok;
  {
    // Never through a link put in the journal's place, never waiting on a FIFO there.
    Fd fd(open_for_unit(path_, data_fd.get(), data, marked));
    struct stat st {};
    ok = fd.get() >= 0 && ::fstat(fd.get(), &st) == 0;
    if (!ok && (errno == EINVAL || errno == EPERM)) {  // not ours to remove
      const int err = errno;
      ClearMark(data_fd.get());
      errno = err;
      return false;
    }
    // Open to whoever may write the data file, so another user's next open can roll it back;
    // where the folder's access list gives it, as the folder gives it.
    if (ok && st.st_uid == ::geteuid() &&
        !qx::winapi::folder_gives_access(qx::winapi::folder_of(path_))) {
      qx::winapi::share_like(fd.get(), data);
      ShareAccessList(fd.get(), data_fd.get(), data);
    }
    ok = ok && WriteAllAt(fd.get(), text.data(), text.size(), 0) &&
         file_calls().fsync(fd.get()) == 0;
  }
  if (ok && SyncFolderOf(path_)) return true;
  const int err = errno;
  if (NotAFileThere().empty() && Unlink()) ClearMark(data_fd.get());
  errno = err;
  return false;
}

namespace {

// Appends a note line to the journal at `path` and puts it on disk. False when it could not.
bool append_note(const std::string& path, std::string_view note) {
  Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::string line = std::string(note) + "\n";
  return WriteAllAt(fd.get(), line.data(), line.size(), st.st_size) &&
         file_calls().fsync(fd.get()) == 0;
}

}  // namespace

void UndoJournal::NoteFailure(int err) {
  append_note(path_, std::string(kFailed) + std::to_string(err));
}

bool UndoJournal::Unlink() {
  if (file_calls().unlink(path_.c_str()) == 0 || errno == ENOENT) return true;
  const int err = errno;
  if (err == EPERM || err == EACCES) {
    // An empty journal is no unit's: emptied on disk, it is as good as gone.
    Fd fd(::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_size == 0 || file_calls().ftruncate(fd.get(), 0) == 0) &&
        file_calls().fsync(fd.get()) == 0)
      return true;
  }
  errno = err;
  return false;
}

bool UndoJournal::Remove() { return Unlink() && SyncFolderOf(path_); }

long long UndoJournal::MostBytes(long long places, long long place_bytes) {
  // The magic, the size and file lines, the end line and the notes after it; then each place's
  // line and its flag in the undoing note.
  constexpr long long kFixed = 256, kPlaceLine = 64 + 1;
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

namespace {

UndoJournal::Outcome only(UndoJournal::Found found) {
  UndoJournal::Outcome out;
  out.found = found;
  return out;
}

}  // namespace

UndoJournal::Outcome UndoJournal::RollBack(int fd, long long most_bytes,
                                           const Withdrawn& withdrawn) {
  struct stat data {};
  if (::fstat(fd, &data) != 0) return only(Found::Failed);
  return roll_back(fd, data, most_bytes, withdrawn);
}

namespace {

// A whole journal the file's mark does not vouch for: another file's or user's, or one of an
// earlier build, which set no mark. Nothing of it is done. One whose roll-back was done (its note
// says it began, and every place holds its old bytes) is what a roll-back could not take away: it
// is taken away now, or told as stuck, without naming its records again.
UndoJournal::Outcome unproved(UndoJournal& journal, int fd, const Parsed& unit,
                              const UndoJournal::Withdrawn& withdrawn, UndoJournal::Outcome out) {
  using Found = UndoJournal::Found;
  const std::optional<Plan> planned =
      fits(unit) ? plan(fd, unit.places, withdrawn) : std::optional<Plan>();
  if (planned && unit.undoing &&
      std::all_of(planned->places.begin(), planned->places.end(),
                  [](Holds h) { return h == Holds::Old || h == Holds::Withdrawn; })) {
    out.found = journal.Remove() ? Found::Nothing : Found::Stuck;
    return out;
  }
  out.found = Found::Unproved;
  return out;
}

}  // namespace

UndoJournal::Outcome UndoJournal::roll_back(int fd, const struct stat& data, long long most_bytes,
                                            const Withdrawn& withdrawn) {
  UnitMark mark;
  const Marked marked = ReadMark(fd, mark);
  // The file's own mark names this journal: a unit of the file was under way through this name.
  const bool named = marked == Marked::Mark && mark.journal == path_ &&
                     mark.file == static_cast<unsigned long long>(data.st_ino);
  // No journal there: what the mark vouched for never reached the disk, or is gone.
  const auto nothing = [&] {
    if (named) ClearMark(fd);
    return only(Found::Nothing);
  };
  struct stat st {};
  if (by_note_) {
    // Whatever stands at a place a note names is this file's journal only when it says so.
    if (::lstat(path_.c_str(), &st) != 0)
      return errno == EACCES ? only(Found::Unreachable) : nothing();
    if (!S_ISREG(st.st_mode)) return only(Found::Nothing);
  } else if (!NotAFileThere().empty()) {
    return only(Found::NotAFile);
  }
  Fd journal(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (journal.get() < 0) {
    const int err = errno;
    if (err == ENOENT) return nothing();
    if (!by_note_ && !NotAFileThere().empty()) return only(Found::NotAFile);
    Outcome failed = only(Found::Failed);
    if (::lstat(path_.c_str(), &st) == 0) failed.owner = st.st_uid;
    errno = err;
    return failed;
  }
  if (::fstat(journal.get(), &st) != 0) return only(Found::Failed);
  if (!S_ISREG(st.st_mode)) return only(by_note_ ? Found::Nothing : Found::NotAFile);
  Outcome out;
  out.owner = st.st_uid;
  // What the journal leaves behind once its unit is settled: the file as before it, or a journal
  // that stays (told with its owner) and holds every unit off until it is gone. Either way the
  // mark vouches for it no more, so a journal that stays is never taken for a unit again.
  const auto settled = [&](Found found, bool restored) {
    if (Remove()) {
      out.found = found;
    } else {
      out.found = Found::Stuck;
      out.restored = restored;
    }
    if (named) ClearMark(fd);
    return out;
  };
  // Where the file system keeps no marks, who may write the journal decides.
  if (marked == Marked::Unsupported && !WrittenByWriters(journal.get(), st, fd, data)) {
    out.found = Found::Unproved;
    out.by_access = true;
    return out;
  }
  // An emptied journal is one another user cleared but could not remove: nothing to do.
  if (st.st_size == 0) {
    if (!by_note_) file_calls().unlink(path_.c_str());
    return nothing();
  }
  Parsed unit;
  std::string digest;
  const std::optional<Read> read =
      read_journal(journal.get(), st.st_size, most_bytes, unit, digest);
  if (!read) {
    out.found = Found::Failed;
    return out;
  }
  if (by_note_ && (*read != Read::Whole || unit.former ||
                   unit.file != static_cast<long long>(data.st_ino & LLONG_MAX)))
    return named && *read != Read::Whole ? settled(Found::Nothing, false)
                                         : only(Found::Nothing);  // another file's: left as it is
  if (*read != Read::Whole) {
    // Cut off while it was written (or no journal at all): the unit had not touched the file yet.
    // Past what a unit's journal can hold it is no journal of this file, and is told.
    const bool foreign = st.st_size > most_bytes;
    return settled(foreign ? Found::Foreign : Found::Nothing, false);
  }
  if (unit.former) return settled(Found::Former, false);
  if (marked != Marked::Unsupported && !(named && digest == mark.digest))
    return unproved(*this, fd, unit, withdrawn, out);
  if (!fits(unit)) return settled(Found::Foreign, false);
  const std::optional<Plan> planned = plan(fd, unit.places, withdrawn);
  if (!planned) {
    out.found = Found::Failed;
    return out;
  }
  out.failure = unit.failure;
  const Earlier earlier = unit.undoing ? Earlier(unit.taken) : std::nullopt;
  if (planned->acts()) {
    // Should this roll-back be cut off, the next one tells what it took out all the same; without
    // the note it could not, so nothing is changed.
    if (!unit.undoing && !append_note(path_, std::string(kUndoing) + " " +
                                                 taken_flags(unit.places, *planned, withdrawn))) {
      out.found = Found::Failed;
      return out;
    }
    bool touched = false;
    if (!act(fd, unit.old_size, unit.places, *planned, withdrawn, earlier, out, touched)) {
      const int err = errno;
      out.found = Found::Failed;
      errno = err;
      return out;
    }
    return settled(Found::RolledBack, true);
  }
  bool touched = false;
  act(fd, unit.old_size, unit.places, *planned, withdrawn, earlier, out,
      touched);  // tells the places only
  // Nothing of the unit is left: it never reached the file, or no place holds what it wrote.
  const bool own = !out.undone.empty() || !out.withdrawn.empty() ||
                   std::find(planned->places.begin(), planned->places.end(), Holds::Neither) ==
                       planned->places.end();
  if (!own) {
    // Another program wrote over (or packed away) every place the unit wrote: its records may be
    // in the file still, half written, wherever that program put them.
    out.left.clear();
    for (size_t i = 0; i < unit.places.size(); ++i)
      if (planned->places[i] == Holds::Neither) out.left.push_back(unit.places[i].new_bytes);
  }
  return settled(own ? Found::RolledBack : Found::Overtaken, own);
}

bool UndoJournal::PutBack(int fd, long long old_size, const std::vector<Place>& places,
                          const Withdrawn& withdrawn, Outcome* done, bool* touched) {
  Outcome told;
  bool reached = false;
  const std::optional<Plan> planned = plan(fd, places, withdrawn);
  const bool ok = planned && act(fd, old_size, places, *planned, withdrawn, std::nullopt,
                                 done ? *done : told, reached);
  if (touched) *touched = reached;
  return ok;
}

}  // namespace qx::apps
