#include "platform/winapi/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "platform/winapi/paths.h"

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

std::optional<fs::path> WindowsFolder(ustring* reason) {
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
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    if (reason)
      *reason = u"フォルダ " + text::from_utf8(folder.string()) + u" を作れません (" +
                text::from_utf8(ec ? ec.message() : std::strerror(ENOTDIR)) + u")。";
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

bool InstanceLock::Take(const fs::path& folder, std::string_view program) {
  if (program.empty() || program.find('/') != std::string_view::npos || program == "." ||
      program.find("..") != std::string_view::npos)
    throw std::invalid_argument("not a program name: " + std::string(program));
  if (held()) return true;
  std::string name = ".";
  name.append(program).append(".lock");
  const fs::path file = folder / name;
  // Never through a link put in the lock's place.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return true;
  // flock, not fcntl locks: two opens in one process conflict too, so a second holder is refused
  // even when it is this process.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    return err != EWOULDBLOCK;
  }
  fd_ = fd;
  return true;
}

}  // namespace qx::winapi
