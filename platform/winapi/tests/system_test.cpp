#include "platform/winapi/system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/testing/tests/support.h"
#include "platform/winapi/paths.h"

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

TEST(InstanceLock, AFolderWithoutRoomForALockDoesNotStopTheProgram) {
  TempFolder temp("qx_lock");
  InstanceLock lock;
  EXPECT_TRUE(lock.Take(temp / "missing", "kobix"));
  EXPECT_FALSE(lock.held());
  for (const char* bad : {"", "a/b", "..", "."})
    EXPECT_THROW(lock.Take(temp.path(), bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace qx::winapi
