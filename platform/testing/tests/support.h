// Helpers every test program may share: case names, a folder of its own, whole-file reads.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace qx::testing {

// The heap in use by the process, in bytes: a bound on what one step may take.
inline size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

// Names a parameterised case by the `name` field of its row.
struct ByName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return std::string(info.param.name);
  }
};

// No file a test makes is larger; one that is was grown by a fault, and is not read whole.
inline constexpr std::uintmax_t kLargestFileRead = 256u << 20;

// A file's bytes ("" when it cannot be read). A file larger than any a test makes fails the
// test instead.
inline std::string ReadBytes(const std::filesystem::path& p) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  if (!ec && size > kLargestFileRead) {
    ADD_FAILURE() << p << " has grown to " << size << " bytes";
    return {};
  }
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether the file holds exactly `bytes`: its size is compared before its bytes, so a file a
// fault grew is never read.
inline ::testing::AssertionResult FileHolds(const std::filesystem::path& p,
                                            std::string_view bytes) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  if (ec) return ::testing::AssertionFailure() << p << " cannot be read: " << ec.message();
  if (size != bytes.size())
    return ::testing::AssertionFailure()
           << p << " holds " << size << " bytes, not " << bytes.size();
  const std::string held = ReadBytes(p);
  if (held != bytes) {
    size_t at = 0;
    while (at < held.size() && at < bytes.size() && held[at] == bytes[at]) ++at;
    return ::testing::AssertionFailure() << p << " differs from byte " << at;
  }
  return ::testing::AssertionSuccess();
}

inline void WriteBytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The file immutable (chattr +i: no rename, no replacement, no write) while it lives. Needs root
// (CAP_LINUX_IMMUTABLE) and a file system that keeps the attribute: made() says whether it is.
class ScopedImmutable {
 public:
  explicit ScopedImmutable(std::filesystem::path p) : path_(std::move(p)) { made_ = Set(true); }
  ~ScopedImmutable() {
    if (made_) Set(false);
  }
  ScopedImmutable(const ScopedImmutable&) = delete;
  ScopedImmutable& operator=(const ScopedImmutable&) = delete;
  bool made() const { return made_; }

 private:
  bool Set(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
      flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
      ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
  }
  std::filesystem::path path_;
  bool made_ = false;
};

// Sets an environment variable (nullptr: unsets it) while it lives, then puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Waits until the clock file times come from has left the tick of the file's last change, so that
// a change from now on shows in the file's times (as it does for anything a person starts after
// a file was written).
inline void AfterLastChange(const std::filesystem::path& p) {
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  for (;;) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > st.st_ctim.tv_sec ||
        (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
      return;
    ::usleep(500);
  }
}

// A fresh folder under the system's temporary one, unique to the process and the moment, so that
// suites run side by side never share one; removed with everything in it.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "qx") {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed for " + tmpl);
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  // A file in the folder: its bytes ("" when it cannot be read), written as they stand, there or
  // not (a link counts as there, wherever it points).
  std::string read(const std::filesystem::path& name) const { return ReadBytes(path_ / name); }
  void write(const std::filesystem::path& name, std::string_view bytes) const {
    WriteBytes(path_ / name, bytes);
  }
  bool exists(const std::filesystem::path& name) const {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path_ / name, ec));
  }

 private:
  std::filesystem::path path_;
};

// The threads this process runs, from /proc (0 when it cannot be read).
inline int ThreadCount() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return 0;
}

// fork() for a test whose process runs no other thread. A fork copies a lock another thread
// holds, and the child would wait on it for ever: with another thread there, nothing is forked,
// the test fails saying so, and the answer is -1. A child that must run beside threads is a
// program of its own, started with posix_spawn.
inline pid_t ForkAlone() {
  // Helpers a list or a search started and no longer waits for end on their own: a moment.
  int threads = ThreadCount();
  for (int waited = 0; threads > 1 && waited < 100; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    threads = ThreadCount();
  }
  if (threads != 1) {
    ADD_FAILURE() << "the test would fork a process of " << threads << " threads";
    return -1;
  }
  return ::fork();
}

// A forked child run as another user: `body`'s answer is its exit code. Only root can change
// user, so elsewhere the child answers kCannotChangeUser and the test skips with a message. Two
// users given different numbers never share a group.
inline constexpr int kCannotChangeUser = 254;
inline constexpr uid_t kOtherUser = 61001, kThirdUser = 61002;

class ChildAs {
 public:
  template <class Body>
  ChildAs(uid_t user, mode_t umask, Body body) : pid_(ForkAlone()) {
    if (pid_ != 0) return;
    ::umask(umask);
    if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0 ||
        ::geteuid() != user)
      ::_exit(kCannotChangeUser);
    ::_exit(body());
  }
  ChildAs(const ChildAs&) = delete;
  ChildAs& operator=(const ChildAs&) = delete;
  ~ChildAs() { wait(); }

  // The child's exit code; -1 when it did not exit (a signal, or no child at all).
  int wait() {
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = 0;
    }
    return code_;
  }

 private:
  pid_t pid_;
  int code_ = -1;
};

// Whether this process may give a file to another user, as root may: asked of the system on a
// scratch file of its own, so that root without the right (in some containers) counts as not.
inline bool MayGiveFilesAway() {
  std::string name = (std::filesystem::temp_directory_path() / "qx-owner-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  const bool given = ::fchown(fd, kOtherUser, kOtherUser) == 0;
  ::close(fd);
  ::unlink(name.c_str());
  return given;
}

// At a test's start: skips it, naming what it needs root for, where this user or machine cannot
// give files to other users.
#define QX_SKIP_UNLESS_ROOT(what) \
  if (!::qx::testing::MayGiveFilesAway()) GTEST_SKIP() << "needs root: " << (what)

// Skips the test where the machine cannot run a child as another user.
#define QX_SKIP_UNLESS_OTHER_USERS(code)          \
  if ((code) == ::qx::testing::kCannotChangeUser) \
  GTEST_SKIP() << "needs root: to run a child as another user"

}  // namespace qx::testing
