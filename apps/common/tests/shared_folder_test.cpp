// Record files in folders several users share, and files reached by more than one name: a unit
// cut off by one user or through one name is rolled back, and cleared, by the next open of any
// user who may run the program there, by any name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/common/undo_journal.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {
namespace {

namespace fs = std::filesystem;
using qx::testing::ChildAs;
using qx::testing::ReadBytes;
using qx::testing::TempFolder;
using qx::testing::WriteBytes;
using qx::text::from_utf8;

// status 0:1, key 1:4, name 5:5, CR LF 10:2
const RecordLayout kLayout{12, {1, 4}};
using test::FileBytes;

bool mentions(const std::u16string& report, const std::string& utf8) {
  return report.find(from_utf8(utf8)) != std::u16string::npos;
}

mode_t mode_of(const fs::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A unit whose process dies once its records are on the data file, its journal still there:
// a kill between the unit's writes and the journal's removal.
ino_t& data_inode() {
  static ino_t ino = 0;
  return ino;
}
ssize_t die_after_data_write(int fd, const void* bytes, size_t n, off_t at) {
  struct stat st {};
  const ssize_t w = ::pwrite(fd, bytes, n, at);
  if (::fstat(fd, &st) == 0 && st.st_ino == data_inode()) ::_exit(9);
  return w;
}

// Appends slip `key`'s two lines through `name` as one unit; answers the commit's result.
int append_slip(RecordFile& file, const char* key) {
  file.BeginUnit();
  for (const char16_t* line : {u"x1", u"x2"}) {
    file.set_field(1, 4, from_utf8(key));
    file.set_field(5, 5, line);
    if (file.AppendRec() != rfDone) return rfFailed;
  }
  return file.CommitUnit();
}

// Opens `name` and appends slip `key`, dying once its records are written: the exit code is 9.
int killed_mid_unit(const fs::path& name, const char* key) {
  RecordFile writer(kLayout);
  if (writer.OpenFile(from_utf8(name.string())) == rfFailed) return 20;
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return 21;
  data_inode() = st.st_ino;
  file_calls().pwrite = die_after_data_write;
  append_slip(writer, key);
  return 22;
}

int wait_for(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The journal follows the file: a unit cut off while written through a link in another program
// folder, symbolic or hard, is rolled back by the next open by the file's own name, and by the
// link, and only once.
TEST(SharedFile, AUnitCutOffThroughALinkIsRolledBackByEveryName) {
  const struct {
    const char* name;
    void (*link)(const fs::path& file, const fs::path& name);
  } cases[] = {
      {"SymbolicLink", [](const fs::path& file, const fs::path& name) { fs::create_symlink(file, name); }},
      {"HardLink", [](const fs::path& file, const fs::path& name) { fs::create_hard_link(file, name); }},
  };
  const std::string before = FileBytes({"1A   a1   ", "1A   a2   "});
  for (const auto& c : cases) {
    TempFolder home("qx_home"), other("qx_linked");
    const fs::path file = home / "Test.Fil", link = other / "Test.Fil";
    WriteBytes(file, before);
    c.link(file, link);
    for (const fs::path& next_name : {file, link}) {
      SCOPED_TRACE(std::string(c.name) + " " + next_name.string());
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) ::_exit(killed_mid_unit(link, "B"));
      ASSERT_EQ(wait_for(pid), 9);
      ASSERT_NE(ReadBytes(file), before) << "the unit reached the file";

      RecordFile next(kLayout);
      EXPECT_EQ(next.OpenFile(from_utf8(next_name.string())), rfDone);
      EXPECT_EQ(ReadBytes(file), before);
      ASSERT_EQ(next.reports().size(), 1u);
      EXPECT_TRUE(mentions(next.reports()[0], "への前回の書き込みは途中で止まっていました"));
      EXPECT_FALSE(fs::exists(home / ".Test.Fil.undo"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(other / ".Test.Fil.undo")));
      RecordFile again(kLayout);
      EXPECT_EQ(again.OpenFile(from_utf8(file.string())), rfDone);
      EXPECT_TRUE(again.reports().empty());
    }
  }
}

// A data file or journal made under a narrow umask is still open to the users the folder is
// open to: their access follows the folder's, never the first user's umask, and never goes wider
// than the folder.
TEST(SharedFile, NewDataFilesAndJournalsGiveTheFolderUsersTheirAccess) {
  const struct {
    mode_t folder, file;
  } cases[] = {{0700, 0600}, {0755, 0644}, {0775, 0664}, {02770, 0660}, {01777, 0666}, {0711, 0600}};
  const mode_t umask_before = ::umask(077);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.folder));
    TempFolder temp("qx_modes");
    fs::permissions(temp.path(), static_cast<fs::perms>(c.folder));
    const fs::path file = temp / "Test.Fil";
    RecordFile records(kLayout);
    EXPECT_EQ(records.OpenFile(from_utf8(file.string())), rfEmpty);
    EXPECT_EQ(mode_of(file), c.file);
    EXPECT_TRUE(UndoJournal(file.string()).Write(0, {}));
    EXPECT_EQ(mode_of(temp / ".Test.Fil.undo"), c.file);
  }
  ::umask(umask_before);
}

// Two users of a folder every user may write (sticky, as shared folders are), each under umask
// 077. The first makes the file at its first start and is killed mid-unit; the second user's
// next open puts the file back and says so, clears the journal it may not remove, and writes; the
// first user's later open finds nothing left over.
TEST(SharedFile, AnotherUserRollsBackClearsAndWritesAfterACrash) {
  TempFolder temp("qx_sticky");
  fs::permissions(temp.path(), fs::perms::all | fs::perms::sticky_bit);
  const fs::path file = temp / "Test.Fil", journal = temp / ".Test.Fil.undo";
  {
    ChildAs first(qx::testing::kOtherUser, 077, [&] {
      RecordFile records(kLayout);
      if (records.OpenFile(from_utf8(file.string())) != rfEmpty) return 30;
      if (append_slip(records, "A") != rfDone) return 31;
      return killed_mid_unit(file, "B");
    });
    const int code = first.wait();
    QX_SKIP_UNLESS_OTHER_USERS(code);
    ASSERT_EQ(code, 9);
  }
  const std::string before = FileBytes({"1A   x1   ", "1A   x2   "});
  ASSERT_TRUE(fs::exists(journal));
  EXPECT_EQ(mode_of(journal), mode_of(file)) << "the journal is as open as its data file";

  ChildAs second(qx::testing::kThirdUser, 077, [&] {
    RecordFile records(kLayout);
    if (records.OpenFile(from_utf8(file.string())) != rfDone) return 40;
    if (ReadBytes(file) != before) return 41;
    if (records.reports().size() != 1 || !mentions(records.reports()[0], "その書き込みの前の状態に戻しました"))
      return 42;
    if (append_slip(records, "C") != rfDone) return 43;
    if (records.reports().size() != 1) return 44;
    return 0;
  });
  ASSERT_EQ(second.wait(), 0);
  EXPECT_EQ(ReadBytes(file), before + FileBytes({"1C   x1   ", "1C   x2   "}));

  ChildAs first_again(qx::testing::kOtherUser, 077, [&] {
    RecordFile records(kLayout);
    if (records.OpenFile(from_utf8(file.string())) != rfDone) return 50;
    if (!records.reports().empty() || records.count() != 4) return 51;
    return 0;
  });
  EXPECT_EQ(first_again.wait(), 0);
}

// A journal another user left that this user may not read (made before journals were open to
// the folder) holds the file up: the box names the journal and its owner, and nothing is written.
TEST(SharedFile, AJournalThisUserCannotReadIsNamedWithItsOwner) {
  TempFolder temp("qx_sticky");
  fs::permissions(temp.path(), fs::perms::all | fs::perms::sticky_bit);
  const fs::path file = temp / "Test.Fil", journal = temp / ".Test.Fil.undo";
  const std::string before = FileBytes({"1A   x1   "});
  WriteBytes(file, before);
  fs::permissions(file, static_cast<fs::perms>(0666));
  {
    ChildAs first(qx::testing::kOtherUser, 077, [&] {
      RecordFile records(kLayout);
      if (records.OpenFile(from_utf8(file.string())) != rfDone) return 30;
      if (!UndoJournal(file.string()).Write(static_cast<long long>(before.size()), {})) return 31;
      return ::chmod(journal.c_str(), 0600) == 0 ? 0 : 32;
    });
    const int code = first.wait();
    QX_SKIP_UNLESS_OTHER_USERS(code);
    ASSERT_EQ(code, 0);
  }
  const std::u16string owner = qx::winapi::user_name(qx::testing::kOtherUser);
  ChildAs second(qx::testing::kThirdUser, 077, [&] {
    RecordFile records(kLayout);
    records.OpenFile(from_utf8(file.string()));
    if (records.reports().empty()) return 40;
    const std::u16string& box = records.reports()[0];
    if (!mentions(box, journal.string()) || box.find(u"所有者 " + owner) == std::u16string::npos) return 41;
    if (append_slip(records, "C") == rfDone) return 42;
    return 0;
  });
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(ReadBytes(file), before);
}

}  // namespace
}  // namespace qx::apps
