#include "platform/winapi/system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/testing/tests/access_list.h"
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

using qx::testing::ScopedEnv;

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
  // A file where the folder should be: no folder, and the empty answer Windows gives.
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

// Two users of one shared folder, each under umask 077: while the first copy runs, the second
// user's start ends as a second copy does, saying nothing of its own; once the first ended, the
// second user's copy runs.
TEST(InstanceLock, OneCopyPerFolderWhoeverStartsIt) {
  TempFolder temp("qx_lock");
  fs::permissions(temp.path(), fs::perms::all);
  const fs::path folder = temp.path();
  // Any other lock would let the second user run: there must be none to fall back on.
  TempFolder runtime("qx_runtime");
  fs::permissions(runtime.path(), fs::perms::all);
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());

  int held[2], done[2];
  ASSERT_EQ(::pipe(held), 0);
  ASSERT_EQ(::pipe(done), 0);
  qx::testing::ChildAs first(qx::testing::kOtherUser, 077, [&] {
    ::close(held[0]);
    ::close(done[1]);
    InstanceLock lock;
    if (!lock.Take(folder, "kobix")) return 1;
    if (::write(held[1], "x", 1) != 1) return 2;
    char c;
    while (::read(done[0], &c, 1) > 0) {
    }
    return 0;
  });
  ::close(held[1]);
  ::close(done[0]);
  char c = 0;
  const bool first_runs = ::read(held[0], &c, 1) == 1;
  ::close(held[0]);
  if (!first_runs) {
    ::close(done[1]);
    QX_SKIP_UNLESS_OTHER_USERS(first.wait());
    FAIL() << "the first user's copy did not start: " << first.wait();
  }
  // Readable by everyone though made under umask 077.
  EXPECT_EQ(fs::status(temp / ".kobix.lock").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  const auto second_start = [&] {
    qx::testing::ChildAs second(qx::testing::kThirdUser, 077, [&] {
      InstanceLock lock;
      ustring reason;
      if (lock.Take(folder, "kobix", &reason)) return 10;
      return reason.empty() ? 0 : 11;
    });
    return second.wait();
  };
  EXPECT_EQ(second_start(), 0) << "the second user's copy runs beside the first";
  ::close(done[1]);
  EXPECT_EQ(first.wait(), 0);
  // The first copy ended: the second user now runs, on the first user's lock file.
  qx::testing::ChildAs later(qx::testing::kThirdUser, 077, [&] {
    InstanceLock lock;
    return lock.Take(folder, "kobix") ? 0 : 1;
  });
  EXPECT_EQ(later.wait(), 0);
  EXPECT_TRUE(fs::is_empty(runtime.path()));
}

// A folder shared by an access list naming each user, each under umask 077: the data file and
// the lock file the first user's start made open to the second as the list says (the data
// file's mask kept), so the second user's copy runs and writes the file once the first ended.
TEST(InstanceLock, AFolderSharedByAnAccessListGivesItsFilesToEveryUserItNames) {
  using qx::testing::AclEntry;
  TempFolder temp("qx_lock_acl");
  ASSERT_EQ(::chmod(temp.path().c_str(), 0770), 0);
  const auto entries = [](uint16_t perms) {
    return std::vector<AclEntry>{{AclEntry::Owner, 7, {}},
                                 {AclEntry::User, perms, qx::testing::kOtherUser},
                                 {AclEntry::User, perms, qx::testing::kThirdUser},
                                 {AclEntry::OwningGroup, 0, {}},
                                 {AclEntry::Mask, 7, {}},
                                 {AclEntry::Others, 0, {}}};
  };
  if (!qx::testing::SetAcl(temp.path(), entries(7)) ||
      !qx::testing::SetAcl(temp.path(), entries(6), true))
    GTEST_SKIP() << "access lists cannot be set here (no root, or no support in " << temp.path()
                 << "'s file system)";
  const fs::path data = temp / "Slips.Fil";
  const std::vector<InstanceLock::DataFile> files{{data}};
  const auto start = [&](uid_t user) {
    qx::testing::ChildAs copy(user, 077, [&] {
      InstanceLock lock;
      if (!lock.Take(temp.path(), "kobix", nullptr, files)) return 1;
      const int fd = ::open(data.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0) return 2;
      ::close(fd);
      return 0;
    });
    return copy.wait();
  };
  const int first = start(qx::testing::kOtherUser);
  QX_SKIP_UNLESS_OTHER_USERS(first);
  ASSERT_EQ(first, 0);
  EXPECT_EQ(start(qx::testing::kThirdUser), 0);
  EXPECT_EQ(qx::testing::AclPerms(data, AclEntry::Mask), 6);
}

// A start killed while it made the lock file leaves it under a name of its own; another start,
// of any user, never meets such a name, even with the same process number (a container where the
// program is process 1). A folder in the way stands for another user's file one cannot remove.
TEST(InstanceLock, ALeftoverOfAKilledStartIsNeverInTheWay) {
  TempFolder temp("qx_lock");
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = qx::testing::ForkAlone();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(go[1]);
    char c;
    if (::read(go[0], &c, 1) != 1) ::_exit(2);
    InstanceLock lock;
    ustring reason;
    ::_exit(lock.Take(temp.path(), "kobix", &reason) ? 0 : reason.empty() ? 3 : 4);
  }
  ::close(go[0]);
  fs::create_directory(temp / (".kobix.lock." + std::to_string(pid) + ".new"));
  ASSERT_EQ(::write(go[1], "x", 1), 1);
  ::close(go[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_regular_file(temp / ".kobix.lock"));
  // Nothing of the start's own is left beside the lock.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);
}

// The copies of two folders whose data files are one file, by any name, are one copy on it: the
// second ends as a second copy does, saying nothing; a program of another name, or a copy on
// other files, runs beside it.
TEST(InstanceLock, OneHolderPerSetOfDataFilesWhateverNamesReachThem) {
  TempFolder first_folder("qx_first"), data_folder("qx_data");
  const fs::path data = first_folder / "KobixCd.Fil";
  const struct {
    const char* name;
    void (*reach)(const fs::path& data, const fs::path& name);
  } cases[] = {
      {"SymbolicLink",
       [](const fs::path& data, const fs::path& name) { fs::create_symlink(data, name); }},
      {"HardLink",
       [](const fs::path& data, const fs::path& name) { fs::create_hard_link(data, name); }},
      {"LinkedFolder",
       [](const fs::path& data, const fs::path& name) {
         fs::remove(name.parent_path());
         fs::create_directory_symlink(data.parent_path(), name.parent_path());
       }},
  };
  InstanceLock first;
  ASSERT_TRUE(first.Take(first_folder.path(), "kobix", nullptr, {{data}}));
  ASSERT_TRUE(fs::is_regular_file(data)) << "the first start makes its data file to hold it";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder second_folder("qx_second");
    const fs::path folder = second_folder / "program";
    fs::create_directory(folder);
    c.reach(data, folder / "KobixCd.Fil");
    InstanceLock second, other_program, other_files;
    ustring reason = u"not cleared";
    EXPECT_FALSE(second.Take(folder, "kobix", &reason, {{folder / "KobixCd.Fil"}}));
    EXPECT_EQ(reason, u"");
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(other_program.Take(folder, "mefra", &reason, {{folder / "MefraCd.Fil"}}));
    EXPECT_TRUE(
        other_files.Take(data_folder.path(), "kobix", &reason, {{data_folder / "KobixCd.Fil"}}));
  }
  first.Release();
  InstanceLock after;
  EXPECT_TRUE(after.Take(first_folder.path(), "kobix", nullptr, {{data}}));
}

// A data file named by a link that leads nowhere cannot be held: made through the link, it would
// be another folder's file. The start ends naming it, and makes nothing there.
TEST(InstanceLock, ADataFileLinkedToNothingEndsTheStartNamingIt) {
  TempFolder temp("qx_lock");
  const fs::path name = temp / "KobixCd.Fil", nowhere = temp / "elsewhere" / "KobixCd.Fil";
  fs::create_symlink(nowhere, name);
  InstanceLock lock;
  ustring reason;
  EXPECT_FALSE(lock.Take(temp.path(), "kobix", &reason, {{name}}));
  EXPECT_FALSE(lock.held());
  EXPECT_NE(reason.find(text::from_utf8(name.string())), ustring::npos) << text::to_utf8(reason);
  EXPECT_FALSE(fs::exists(nowhere.parent_path()));
  // A file the program may not make (named on a command line) is left to its own open.
  EXPECT_TRUE(lock.Take(temp.path(), "kobix", &reason, {{name, false}}));
}

// Whatever stands in the lock file's place and cannot be locked stops every start with the
// reason and what to do, never hangs on it, and leaves it as it was.
struct InThePlace {
  const char* name;
  void (*make)(const fs::path& lock, const fs::path& elsewhere);
  const char16_t* what;  // how the box names it; nullptr: the system's reason
};
void PrintTo(const InThePlace& c, std::ostream* os) { *os << c.name; }

class LockFileInThePlace : public ::testing::TestWithParam<InThePlace> {};

TEST_P(LockFileInThePlace, StopsEveryStartWithTheReason) {
  const InThePlace& c = GetParam();
  TempFolder temp("qx_lock"), runtime("qx_runtime");
  fs::permissions(temp.path(), fs::perms::all);
  fs::permissions(runtime.path(), fs::perms::all);
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
  const fs::path lock_file = temp / ".kobix.lock";
  c.make(lock_file, temp / "elsewhere");
  const auto before = fs::symlink_status(lock_file).type();
  qx::testing::ChildAs child(qx::testing::kOtherUser, 022, [&] {
    InstanceLock first, second;
    ustring reason;
    if (first.Take(temp.path(), "kobix", &reason) || first.held()) return 1;
    if (reason.find(u"ロックを取れない") == ustring::npos) return 2;
    if (reason.find(text::from_utf8(lock_file.string())) == ustring::npos) return 3;
    if (c.what && reason.find(c.what) == ustring::npos) return 4;
    if (reason.find(u"消す") == ustring::npos) return 5;
    if (second.Take(temp.path(), "kobix", &reason)) return 6;
    return 0;
  });
  const int code = child.wait();
  QX_SKIP_UNLESS_OTHER_USERS(code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(fs::symlink_status(lock_file).type(), before);
  EXPECT_TRUE(fs::is_empty(runtime.path()));
}

INSTANTIATE_TEST_SUITE_P(
    InstanceLock, LockFileInThePlace,
    ::testing::Values(InThePlace{"LinkToAFile",
                                 [](const fs::path& lock, const fs::path& elsewhere) {
                                   qx::testing::WriteBytes(elsewhere, "");
                                   fs::permissions(elsewhere, fs::perms::all);
                                   fs::create_symlink(elsewhere, lock);
                                 },
                                 u"シンボリックリンク"},
                      InThePlace{"DanglingLink",
                                 [](const fs::path& lock, const fs::path& elsewhere) {
                                   fs::create_symlink(elsewhere, lock);
                                 },
                                 u"シンボリックリンク"},
                      InThePlace{"Folder",
                                 [](const fs::path& lock, const fs::path&) {
                                   fs::create_directory(lock);
                                   fs::permissions(lock, fs::perms::all);
                                 },
                                 u"フォルダ"},
                      InThePlace{"Fifo",
                                 [](const fs::path& lock, const fs::path&) {
                                   ::mkfifo(lock.c_str(), 0666);
                                 },
                                 u"名前付きパイプ"},
                      InThePlace{"AnotherUsersClosedFile",
                                 [](const fs::path& lock, const fs::path&) {
                                   qx::testing::WriteBytes(lock, "");
                                   fs::permissions(lock,
                                                   fs::perms::owner_read | fs::perms::owner_write);
                                 },
                                 nullptr}),
    qx::testing::ByName());

// A folder that takes no new file cannot hold the lock or the data files' journals: the start
// ends naming the folder and why, with or without a lock file there, and makes nothing.
struct NoRoom {
  const char* name;
  bool lock_file_there;  // made before the folder became read-only
  bool folder_missing;
  int err;  // why, told in the box's words
};
void PrintTo(const NoRoom& c, std::ostream* os) { *os << c.name; }

class FolderWithoutRoom : public ::testing::TestWithParam<NoRoom> {};

TEST_P(FolderWithoutRoom, TheStartEndsNamingTheFolder) {
  const NoRoom& c = GetParam();
  TempFolder temp("qx_lock"), runtime("qx_runtime");
  fs::permissions(runtime.path(), fs::perms::all);
  if (c.lock_file_there) temp.write(".kobix.lock", "");
  fs::permissions(temp.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  if (c.lock_file_there) fs::permissions(temp / ".kobix.lock", fs::perms::all);
  const fs::path folder = c.folder_missing ? temp / "missing" : temp.path();
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().c_str());
  qx::testing::ChildAs child(qx::testing::kOtherUser, 022, [&] {
    InstanceLock lock;
    ustring reason;
    if (lock.Take(folder, "kobix", &reason) || lock.held()) return 1;
    if (reason.find(u"プログラムのフォルダ " + text::from_utf8(folder.string())) == ustring::npos)
      return 2;
    // The system's reason in Japanese, as every other box gives it.
    if (reason.find(system_reason(c.err)) == ustring::npos) return 3;
    if (reason.find(text::from_utf8(std::strerror(c.err))) != ustring::npos) return 4;
    return 0;
  });
  const int code = child.wait();
  fs::permissions(temp.path(), fs::perms::owner_all, fs::perm_options::add);
  QX_SKIP_UNLESS_OTHER_USERS(code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()),
            c.lock_file_there ? 1 : 0);
  EXPECT_TRUE(fs::is_empty(runtime.path()));
}

INSTANTIATE_TEST_SUITE_P(InstanceLock, FolderWithoutRoom,
                         ::testing::Values(NoRoom{"ReadOnly", false, false, EACCES},
                                           NoRoom{"ReadOnlyWithItsLockFile", true, false, EACCES},
                                           NoRoom{"Missing", false, true, ENOENT}),
                         qx::testing::ByName());

}  // namespace
}  // namespace qx::winapi
