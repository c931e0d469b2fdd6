#include "platform/winapi/system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/testing/tests/support.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/posix_io.h"

namespace qx::winapi {
namespace {

namespace fs = std::filesystem;
using qx::testing::TempFolder;
using text::ustring;

TEST(WinPlatform, AnswersTwoAndTheWindows95TestReadsItsBit) {
  EXPECT_EQ(GetWinPlatform(), 2);
  EXPECT_TRUE(IsWin95());
  const struct {
    long answer;
    bool win95;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {6, true}};
  for (const auto& c : cases) {
    SetWinPlatform(c.answer);
    EXPECT_EQ(IsWin95(), c.win95) << c.answer;
  }
  SetWinPlatform(2);
}

// Sets an environment variable for one test, and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The boxes around the reason are Japanese: so is the reason of every error a file meets.
TEST(SystemReason, IsJapaneseForTheErrorsAFileMeets) {
  for (int err : {EACCES, ENOENT, ENOSPC, EROFS, EIO, ENOTDIR, EISDIR, EEXIST, EPERM, EDQUOT}) {
    const ustring reason = system_reason(err);
    EXPECT_FALSE(reason.empty()) << err;
    bool japanese = false;
    for (char16_t c : reason) japanese = japanese || c >= 0x3000;
    EXPECT_TRUE(japanese) << err << ": " << text::to_utf8(reason);
  }
}

TEST(WindowsFolder, IsTheStateFolderMadeWhenMissing) {
  TempFolder temp("qx_state");
  const fs::path home = fs::canonical(temp.path()) / "home";
  const fs::path state = fs::canonical(temp.path()) / "xdg" / "state";
  ScopedEnv h("HOME", home.c_str());
  const struct {
    const char* name;
    const char* xdg;
    fs::path folder;
  } cases[] = {
      {"XDG_STATE_HOME", state.c_str(), state},
      {"unset", nullptr, home / ".local" / "state"},
      {"relative, so ignored", "rel/state", home / ".local" / "state"},
  };
  for (const auto& c : cases) {
    ScopedEnv x("XDG_STATE_HOME", c.xdg);
    const auto folder = WindowsFolder();
    ASSERT_TRUE(folder) << c.name;
    EXPECT_EQ(*folder, c.folder) << c.name;
    EXPECT_TRUE(fs::is_directory(c.folder)) << c.name;
    EXPECT_EQ(GetWindowsDirectoryA(), WindowsPath(c.folder, PathRulesInUse())) << c.name;
  }
  // A file where the folder should be: no folder, and the original's empty answer.
  qx::testing::WriteBytes(temp / "file", "x");
  ScopedEnv x("XDG_STATE_HOME", (temp.path() / "file" / "state").c_str());
  ustring reason;
  EXPECT_FALSE(WindowsFolder(&reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(GetWindowsDirectoryA(), u"");
}

TEST(InstanceLock, OneHolderPerProgramAndFolder) {
  TempFolder temp("qx_lock");
  InstanceLock first, second, other;
  EXPECT_TRUE(first.Take(temp.path(), "zornikas"));
  EXPECT_TRUE(first.held());
  EXPECT_TRUE(fs::exists(temp / ".zornikas.lock"));
  EXPECT_TRUE(first.Take(temp.path(), "zornikas")) << "taking what one holds";
  EXPECT_FALSE(second.Take(temp.path(), "zornikas"));
  EXPECT_FALSE(second.held());
  EXPECT_TRUE(other.Take(temp.path(), "kobix"));
  EXPECT_TRUE(other.held());

  // Moved, the lock stays held; released, the next holder gets it.
  InstanceLock moved = std::move(first);
  EXPECT_FALSE(second.Take(temp.path(), "zornikas"));
  moved.Release();
  EXPECT_TRUE(second.Take(temp.path(), "zornikas"));
}

TEST(InstanceLock, ABadProgramNameIsRefused) {
  TempFolder temp("qx_lock");
  InstanceLock lock;
  for (const char* bad : {"", "a/b", "..", "."})
    EXPECT_THROW(lock.Take(temp.path(), bad), std::invalid_argument) << bad;
}

// A folder the program cannot write: the lock moves to the runtime folder, or, with none, the
// program is told it cannot run guarded.
struct NoRoom {
  const char* name;
  bool lock_file_there;  // made before the folder became read-only
  bool runtime_folder;
  bool folder_missing;
  bool first_runs;
  int err;  // why no lock could be taken, told in the box's words
};
void PrintTo(const NoRoom& c, std::ostream* os) { *os << c.name; }

class FolderWithoutRoom : public ::testing::TestWithParam<NoRoom> {};

// Root writes anywhere, so the two starts run in a child dropped to an unprivileged user. Its exit
// code is the first broken step; 254 means the privileges could not be dropped.
TEST_P(FolderWithoutRoom, ASecondStartEndsAndNoStartRunsUnguarded) {
  const NoRoom& c = GetParam();
  TempFolder temp("qx_lock"), runtime("qx_runtime");
  fs::permissions(runtime.path(), fs::perms::all);
  if (c.lock_file_there) temp.write(".kobix.lock", "");
  // Read-only for everyone, its owner included (root is dropped below).
  fs::permissions(temp.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                   fs::perms::others_exec);
  const fs::path folder = c.folder_missing ? temp / "missing" : temp.path();
  ScopedEnv env("XDG_RUNTIME_DIR", c.runtime_folder ? runtime.path().c_str() : nullptr);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(254);
    if (::access(temp.path().c_str(), W_OK) == 0) ::_exit(253);
    InstanceLock first, second, other;
    ustring reason;
    if (first.Take(folder, "kobix", &reason) != c.first_runs) ::_exit(1);
    if (!c.first_runs) {
      if (reason.find(u"ロックを取れない") == ustring::npos) ::_exit(2);
      // The system's reason in Japanese, as every other box gives it.
      if (reason.find(system_reason(c.err)) == ustring::npos) ::_exit(7);
      if (reason.find(text::from_utf8(std::strerror(c.err))) != ustring::npos) ::_exit(8);
      ::_exit(0);
    }
    if (!reason.empty() || !first.held()) ::_exit(3);
    if (second.Take(folder, "kobix", &reason) || !reason.empty() || second.held()) ::_exit(4);
    if (!other.Take(folder, "mefra", &reason)) ::_exit(5);
    first.Release();
    if (!second.Take(folder, "kobix", &reason)) ::_exit(6);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  fs::permissions(temp.path(), fs::perms::owner_all, fs::perm_options::add);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 254) GTEST_SKIP() << "cannot drop privileges here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // Nothing was made in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), c.lock_file_there ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(InstanceLock, FolderWithoutRoom,
                         ::testing::Values(NoRoom{"ReadOnly", false, true, false, true, 0},
                                           NoRoom{"ReadOnlyWithItsLockFile", true, true, false, true, 0},
                                           NoRoom{"ReadOnlyWithoutARuntimeFolder", false, false, false, false, EACCES},
                                           NoRoom{"Missing", false, true, true, false, ENOENT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::winapi
