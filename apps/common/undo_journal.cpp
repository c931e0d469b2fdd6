#include "apps/common/undo_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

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

// Reads "<word> <number>" up to the line's end from `in`, moving past it.
std::optional<long long> take_number(std::string_view& in, std::string_view word, char end) {
  if (in.substr(0, word.size()) != word || in.size() <= word.size() || in[word.size()] != ' ') return std::nullopt;
  in.remove_prefix(word.size() + 1);
  long long value = 0;
  const auto [p, ec] = std::from_chars(in.data(), in.data() + in.size(), value);
  if (ec != std::errc() || value < 0 || p == in.data() + in.size() || *p != end) return std::nullopt;
  in.remove_prefix(static_cast<size_t>(p - in.data()) + 1);
  return value;
}

struct Parsed {
  long long old_size = 0;
  std::vector<UndoJournal::OldBytes> old_bytes;
};

std::optional<Parsed> parse(std::string_view all) {
  const size_t end = all.rfind("end ");
  if (end == std::string_view::npos || all.size() - end != 4 + 16 + 1 || all.back() != '\n') return std::nullopt;
  std::uint64_t sum = 0;
  const auto [p, ec] = std::from_chars(all.data() + end + 4, all.data() + all.size() - 1, sum, 16);
  if (ec != std::errc() || p != all.data() + all.size() - 1 || sum != checksum(all.substr(0, end))) return std::nullopt;
  std::string_view in = all.substr(0, end);
  if (in.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  in.remove_prefix(kMagic.size());
  Parsed out;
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
    if (static_cast<long long>(in.size()) < count + 1 || in[count] != '\n' || *at + count > out.old_size)
      return std::nullopt;
    out.old_bytes.emplace_back(static_cast<off_t>(*at), std::string(in.substr(0, count)));
    in.remove_prefix(static_cast<size_t>(count) + 1);
  }
  return out;
}

}  // namespace

FileCalls& file_calls() {
  static FileCalls calls;
  return calls;
}

bool WriteAllAt(int fd, const char* bytes, size_t count, off_t at) {
  size_t done = 0;
  while (done < count) {
    const ssize_t w = file_calls().pwrite(fd, bytes + done, count - done, at + static_cast<off_t>(done));
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(w);
  }
  return true;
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

UndoJournal::UndoJournal(const std::string& data_path) {
  const std::filesystem::path p(data_path);
  path_ = (p.parent_path() / ("." + p.filename().string() + ".undo")).string();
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
    // Never through a link put in the journal's place.
    Fd fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    ok = fd.get() >= 0 && WriteAllAt(fd.get(), text.data(), text.size(), 0) && file_calls().fsync(fd.get()) == 0;
  }
  if (ok && SyncFolderOf(path_)) return true;
  const int err = errno;
  ::unlink(path_.c_str());
  errno = err;
  return false;
}

bool UndoJournal::Remove() {
  if (::unlink(path_.c_str()) != 0 && errno != ENOENT) return false;
  return SyncFolderOf(path_);
}

UndoJournal::Found UndoJournal::RollBack(int fd) {
  std::string all;
  {
    Fd journal(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (journal.get() < 0) return errno == ENOENT ? Found::Nothing : Found::Failed;
    struct stat st {};
    if (::fstat(journal.get(), &st) != 0) return Found::Failed;
    if (!S_ISREG(st.st_mode)) {
      errno = EINVAL;
      return Found::Failed;
    }
    char block[65536];
    for (;;) {
      const ssize_t r = ::read(journal.get(), block, sizeof block);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) return Found::Failed;
      if (r == 0) break;
      all.append(block, static_cast<size_t>(r));
    }
  }
  const std::optional<Parsed> unit = parse(all);
  // Cut off while it was written: the unit had not touched the file yet.
  if (!unit) return Remove() ? Found::Nothing : Found::Failed;
  if (!PutBack(fd, unit->old_size, unit->old_bytes) || !Remove()) return Found::Failed;
  return Found::RolledBack;
}

bool UndoJournal::PutBack(int fd, long long old_size, const std::vector<OldBytes>& old_bytes) {
  int first_error = 0;
  const auto step = [&first_error](bool ok) {
    if (!ok && first_error == 0) first_error = errno;
  };
  struct stat st {};
  const bool sized = ::fstat(fd, &st) == 0;
  step(sized);
  if (sized && st.st_size > old_size) step(file_calls().ftruncate(fd, static_cast<off_t>(old_size)) == 0);
  for (const auto& [at, bytes] : old_bytes) step(WriteAllAt(fd, bytes.data(), bytes.size(), at));
  step(file_calls().fsync(fd) == 0);
  if (first_error == 0) return true;
  errno = first_error;
  return false;
}

}  // namespace qx::apps
