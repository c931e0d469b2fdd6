#include "platform/winapi/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

InstanceLock::InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void InstanceLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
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

// Makes the lock file whole before anyone can open it: under a name of this start's own, open
// to every user whatever the umask, then linked into place, where a file another start made
// first stays. The name of its own also proves that the folder takes new files, as the data
// files' journals and the tool's log need. False (errno) when the folder takes none.
bool make_lock_file(const fs::path& file) {
  const fs::path fresh = file.string() + "." + std::to_string(::getpid()) + ".new";
  ::unlink(fresh.c_str());  // left by a start that was killed here and whose number came back
  const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kLockMode);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, kLockMode) == 0;
  ::close(fd);
  if (ok && ::link(fresh.c_str(), file.c_str()) != 0 && errno != EEXIST) ok = false;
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
  if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != kLockMode) ::fchmod(fd, kLockMode);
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

}  // namespace

bool InstanceLock::Take(const fs::path& folder, std::string_view program, ustring* reason) {
  if (program.empty() || program.find('/') != std::string_view::npos || program == "." ||
      program.find("..") != std::string_view::npos)
    throw std::invalid_argument("not a program name: " + std::string(program));
  if (reason) reason->clear();
  if (held()) return true;
  std::string name = ".";
  name.append(program).append(".lock");
  const fs::path file = folder / name;
  if (!make_lock_file(file)) {
    set_reason(reason, u"プログラムのフォルダ " + folder_text(folder) +
                           u" にファイルを作れないため、終了します。このフォルダには二重起動を防ぐロックファイルと、"
                           u"データファイルを書き込むときの控えを置きます。フォルダに書き込めるようにしてから、もう一度起動してください。"
                           u"\r\n\r\n" +
                           system_reason(errno));
    return false;
  }
  const int fd = lock_file(file);
  if (fd >= 0) {
    fd_ = fd;
    return true;
  }
  const int err = errno;
  if (err == EWOULDBLOCK) return false;
  const ustring what = not_a_lock_file(file);
  set_reason(reason, u"二重起動を防ぐロックを取れないため、終了します。\r\n\r\nロックファイル " + folder_text(file) + u": " +
                         (what.empty() ? system_reason(err) : what) +
                         u"\r\n\r\nこのロックファイルを消すか、すべての利用者が読めるようにしてから、もう一度起動してください。");
  return false;
}

}  // namespace qx::winapi
