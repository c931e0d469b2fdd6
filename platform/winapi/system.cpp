#include "platform/winapi/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/winapi/paths.h"
#include "platform/winapi/posix_io.h"

namespace qx::winapi {

namespace fs = std::filesystem;
using text::ustring;

namespace {
long& platform_answer() {
  static long answer = 2;
  return answer;
}
}  // namespace

long GetWinPlatform() { return platform_answer(); }
void SetWinPlatform(long answer) { platform_answer() = answer; }
bool IsWin95() { return (GetWinPlatform() & 2) != 0; }

std::optional<fs::path> WindowsFolder(ustring* reason, bool make) {
  fs::path folder;
  // The base directory specification ignores a relative value.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
    folder = state;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    folder = fs::path(home) / ".local" / "state";
  } else {
    if (reason) *reason = u"ホームフォルダが分かりません (HOME が設定されていません)。";
    return std::nullopt;
  }
  if (!make) return folder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    if (reason)
      *reason = u"フォルダ " + text::from_host(folder.native()) + u" を作れません (" +
                (ec ? system_reason(ec.value()) : system_reason(ENOTDIR)) + u")。";
    return std::nullopt;
  }
  return folder;
}

ustring GetWindowsDirectoryA() {
  const auto folder = WindowsFolder();
  return folder ? WindowsPath(*folder, PathRulesInUse()) : ustring();
}

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      data_fds_(std::exchange(other.data_fds_, {})),
      in_use_(std::exchange(other.in_use_, {})) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    data_fds_ = std::exchange(other.data_fds_, {});
    in_use_ = std::exchange(other.in_use_, {});
  }
  return *this;
}

void InstanceLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  for (int fd : data_fds_) ::close(fd);
  data_fds_.clear();
}

namespace {

// Readable by every user who may run the program in the folder: flock needs no more.
constexpr mode_t kLockMode = 0644;

// What stands in the lock's place when it is not a file one can lock; "" for anything else.
ustring not_a_lock_file(const fs::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  if (S_ISLNK(st.st_mode)) return u"シンボリックリンクです";
  if (S_ISDIR(st.st_mode)) return u"フォルダです";
  if (S_ISFIFO(st.st_mode)) return u"名前付きパイプです";
  return u"通常のファイルではありません";
}

// Makes the lock file whole before anyone can open it: nameless, open to every user whatever the
// umask, then linked into place, where a file another start made first stays. Where the folder
// cannot hold a nameless file, under a fresh name no other start can have, so neither a start
// killed here nor another user's start with the same process number is ever in the way. Making it
// also proves that the folder takes new files, as the data files' journals and the tool's log
// need. False (errno) when the folder takes none.
bool make_lock_file(const fs::path& file) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const auto put_in_place = [&](int fd, bool as_asked, const auto& link) {
    const bool ok = (as_asked || ::fchmod(fd, kLockMode) == 0) && (link() || errno == EEXIST);
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
  };
  if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kLockMode); fd >= 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    // A folder's access list gives the file what it gives every program's file asked for so.
    if (put_in_place(fd, folder_gives_access(folder.native()), [&] {
          return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, file.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }))
      return true;
  }
  std::string fresh = file.string() + ".XXXXXX";
  const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = put_in_place(fd, false, [&] { return ::link(fresh.c_str(), file.c_str()) == 0; });
  const int err = errno;
  ::unlink(fresh.c_str());
  errno = err;
  return ok;
}

// Opens the lock file and locks it: the descriptor, or -1 with errno EWOULDBLOCK when another
// holds it, another errno when it cannot be opened or locked. Never through a link, never
// waiting for a FIFO's peer; only a regular file counts.
int lock_file(const fs::path& file) {
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
  int fd = ::open(file.c_str(), O_RDWR | kFlags);
  // Another user's lock file is readable, and that is all flock needs.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(file.c_str(), O_RDONLY | kFlags);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = errno;
    ::close(fd);
    errno = S_ISREG(st.st_mode) ? err : EINVAL;
    return -1;
  }
  // A lock file made under a narrow umask before: open it to the other users again.
  if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != kLockMode &&
      !folder_gives_access(folder_of(file.native())))
    ::fchmod(fd, kLockMode);
  // flock, not fcntl locks: two opens in one process conflict too, so a second holder is refused
  // even when it is this process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

ustring folder_text(const fs::path& folder) { return text::from_host(folder.native()); }

// The data files are locked with open-file-description locks on a byte far past any record: they
// follow the file whatever name opened it, never meet the flock a unit takes on the same file, and
// stay held while the program opens and closes the file by other descriptors.
constexpr off_t kDataLockByte = std::numeric_limits<off_t>::max() - 1;

enum class DataHold { Held, ByAnother, Left, Failed };

// Locks the data file: Held (`fd` set), ByAnother (another copy has it), Left (it cannot be
// opened at all: the program's own open tells why and writes nothing to it), Failed (errno; `what`
// says what stands there when that is the reason).
DataHold hold_data_file(const InstanceLock::DataFile& file, int& fd, ustring& what) {
  constexpr int kFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const std::string& path = file.path.native();
  for (int attempt = 0; attempt < 2; ++attempt) {
    fd = ::open(path.c_str(), O_RDWR | kFlags);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | kFlags);
    if (fd >= 0 || errno != ENOENT || !file.make) break;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // Made through the link, the file would be another folder's to make; the program's open
      // refuses it too. Locking nothing here would let that folder's copy run beside this one.
      what = u"リンク先のないシンボリックリンクです";
      errno = ENOENT;
      return DataHold::Failed;
    }
    fd = create_like_folder(path, O_RDWR | kFlags);
    if (fd >= 0) {
      const fs::path folder =
          file.path.parent_path().empty() ? fs::path(".") : file.path.parent_path();
      if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);  // a created file survives a crash only with its entry
        ::close(dir);
      }
      break;
    }
    if (errno != EEXIST) return DataHold::Left;  // made by another start meanwhile: open it again
  }
  if (fd < 0) return DataHold::Left;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return DataHold::Left;
  }
  const int access = ::fcntl(fd, F_GETFL) & O_ACCMODE;
  struct flock lock {};
  // A copy that can only read the file writes nothing to it: readers may run side by side.
  lock.l_type = access == O_RDONLY ? F_RDLCK : F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kDataLockByte;
  lock.l_len = 1;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return DataHold::Held;
  const int err = errno;
  ::close(fd);
  fd = -1;
  errno = err;
  return err == EAGAIN || err == EACCES ? DataHold::ByAnother : DataHold::Failed;
}

}  // namespace

bool InstanceLock::Take(const fs::path& folder, std::string_view program, ustring* reason,
                        const std::vector<DataFile>& files) {
  if (program.empty() || program.find('/') != std::string_view::npos || program == "." ||
      program.find("..") != std::string_view::npos)
    throw std::invalid_argument("not a program name: " + std::string(program));
  if (reason) reason->clear();
  in_use_.clear();
  if (held()) return true;
  std::string name = ".";
  name.append(program).append(".lock");
  const fs::path file = folder / name;
  if (!make_lock_file(file)) {
    set_reason(reason, u"プログラムのフォルダ " + folder_text(folder) +
                           u" にファイルを作れないため、終了します。このフォルダには二重起動を防ぐ"
                           u"ロックファイルと、"
                           u"データファイルを書き込むときの控えを置きます。フォルダに書き込めるよう"
                           u"にしてから、もう一度起動してください。"
                           u"\r\n\r\n" +
                           system_reason(errno));
    return false;
  }
  const int fd = lock_file(file);
  if (fd < 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      in_use_ = file;
      return false;
    }
    const ustring what = not_a_lock_file(file);
    set_reason(reason, u"二重起動を防ぐロックを取れないため、終了します。\r\n\r\nロックファイル " +
                           folder_text(file) + u": " + (what.empty() ? system_reason(err) : what) +
                           u"\r\n\r\nこのロックファイルを消すか、すべての利用者が読めるようにしてか"
                           u"ら、もう一度起動してください。");
    return false;
  }
  fd_ = fd;
  for (const DataFile& data : files) {
    int data_fd = -1;
    ustring what;
    switch (hold_data_file(data, data_fd, what)) {
      case DataHold::Held: data_fds_.push_back(data_fd); continue;
      case DataHold::Left: continue;
      case DataHold::ByAnother:
        // A copy in another folder whose data file is this one, by a link or a mount, or a copy
        // that only reads it.
        Release();
        in_use_ = data.path;
        return false;
      case DataHold::Failed: {
        const int err = errno;
        Release();
        set_reason(reason,
                   u"二重起動を防ぐロックを取れないため、終了します。\r\n\r\nデータファイル " +
                       folder_text(data.path) + u": " + (what.empty() ? system_reason(err) : what) +
                       u"\r\n\r\nこのファイルを直すか消してから、もう一度起動してください。");
        return false;
      }
    }
  }
  return true;
}

}  // namespace qx::winapi
