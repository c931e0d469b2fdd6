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

// Opens `file` (made when missing) and locks it: the descriptor, or -1 with errno EWOULDBLOCK when
// another holds it, another errno when it cannot be opened or locked.
int lock_file(const fs::path& file) {
  // Never through a link put in the lock's place.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  // A lock file that is there already locks through a read-only open as well; when there is none,
  // the refused write is the reason.
  if (fd < 0 && (errno == EACCES || errno == EROFS)) {
    const int refused = errno;
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) errno = refused;
  }
  if (fd < 0) return -1;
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

// The lock of a folder that cannot hold one, in the user's runtime folder. None (errno) when the
// folder or the runtime folder cannot be found.
std::optional<fs::path> runtime_lock_file(const fs::path& folder, std::string_view program) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') {
    errno = ENOENT;
    return std::nullopt;
  }
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  std::string name = "qx-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-";
  name.append(program).append(".lock");
  return fs::path(runtime) / name;
}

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
  int fd = lock_file(file);
  const int folder_err = errno;
  std::optional<fs::path> fallback;
  if (fd < 0 && folder_err != EWOULDBLOCK && (fallback = runtime_lock_file(folder, program))) fd = lock_file(*fallback);
  if (fd >= 0) {
    fd_ = fd;
    return true;
  }
  const int err = errno;
  if (err == EWOULDBLOCK) return false;
  if (reason) {
    *reason = u"二重起動を防ぐロックを取れないため、終了します。\r\n\r\nロックファイル " +
              text::from_host(file.native()) + u": " + system_reason(folder_err);
    if (fallback)
      *reason += u"\r\nロックファイル " + text::from_host(fallback->native()) + u": " + system_reason(err);
    else
      *reason += u"\r\n(XDG_RUNTIME_DIR のフォルダも使えません)";
  }
  return false;
}

}  // namespace qx::winapi
