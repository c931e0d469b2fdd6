// Record files in folders several users share, and files reached by more than one name: a unit
// cut off by one user or through one name is rolled back, and cleared, by the next open of any
// user who may run the program there, by any name.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/common/tests/clerk_process.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/common/undo_journal.h"
#include "platform/testing/tests/access_list.h"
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
using test::ClerkRun;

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

// The journal follows the file: a unit cut off while written through a link in another program
// folder, symbolic or hard, is rolled back by the next open by the file's own name, and by the
// link, and only once.
TEST(SharedFile, AUnitCutOffThroughALinkIsRolledBackByEveryName) {
  const struct {
    const char* name;
    void (*link)(const fs::path& file, const fs::path& name);
  } cases[] = {
      {"SymbolicLink",
       [](const fs::path& file, const fs::path& name) { fs::create_symlink(file, name); }},
      {"HardLink",
       [](const fs::path& file, const fs::path& name) { fs::create_hard_link(file, name); }},
  };
  const std::string before = FileBytes({"1A   a1   ", "1A   a2   "});
  for (const auto& c : cases) {
    TempFolder home("qx_home"), other("qx_linked");
    const fs::path file = home / "Test.Fil", link = other / "Test.Fil";
    WriteBytes(file, before);
    c.link(file, link);
    for (const fs::path& next_name : {file, link}) {
      SCOPED_TRACE(std::string(c.name) + " " + next_name.string());
      const ClerkRun killed = test::RunClerk({"killed", link.string(), "B"});
      ASSERT_EQ(killed.code, 9) << killed.output;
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
  } cases[] = {{0700, 0600},  {0755, 0644},  {0775, 0664},
               {02770, 0660}, {01777, 0666}, {0711, 0600}};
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

// The system's protection of files in folders with the sticky bit, set while it lives and put
// back after: 2 refuses to open another user's file there to make it, as some distributions set.
class ProtectedRegular {
 public:
  explicit ProtectedRegular(std::optional<int> value) {
    if (!value) return;
    std::ifstream in(kSetting);
    if (!(in >> before_)) return;
    set_ = Write(*value);
  }
  ~ProtectedRegular() {
    if (set_) Write(before_);
  }
  ProtectedRegular(const ProtectedRegular&) = delete;
  ProtectedRegular& operator=(const ProtectedRegular&) = delete;
  // False where the machine would not take the setting (no root, a read-only /proc/sys).
  bool set() const { return set_; }

 private:
  static constexpr const char* kSetting = "/proc/sys/fs/protected_regular";
  static bool Write(int value) {
    std::ofstream out(kSetting);
    return static_cast<bool>(out << value << std::flush);
  }
  int before_ = 0;
  bool set_ = false;
};

const std::string kFirst = std::to_string(qx::testing::kOtherUser),
                  kThird = std::to_string(qx::testing::kThirdUser);

std::string Slip(const char* key) {
  return FileBytes({std::string("1") + key + "   x1   ", std::string("1") + key + "   x2   "});
}

// Two users of a folder every user may write (sticky, as shared folders are), each under umask
// 077, as the system leaves the protection of such folders and with it at its strictest. The
// first makes the file at its first start and is killed mid-slip; the second user's next open
// puts the file back and says so, clears the journal it may not remove, and writes slip after
// slip; the first user's later open finds nothing left over.
class AnotherUser : public ::testing::TestWithParam<std::optional<int>> {};

TEST_P(AnotherUser, RollsBackClearsAndWritesAfterACrash) {
  const ProtectedRegular protection(GetParam());
  if (GetParam() && !protection.set())
    GTEST_SKIP() << "needs root and a writable /proc/sys: to set fs.protected_regular";
  TempFolder temp("qx_sticky");
  fs::permissions(temp.path(), fs::perms::all | fs::perms::sticky_bit);
  const fs::path file = temp / "Test.Fil", journal = temp / ".Test.Fil.undo";
  const ClerkRun first = test::RunClerk(
      {"--as", kFirst, "--umask", "077", "slip", file.string(), "A", "killed", file.string(), "B"});
  QX_SKIP_UNLESS_CLERK_RAN(first);
  ASSERT_EQ(first.code, 9) << first.output;
  ASSERT_EQ(first.answer("slip"), rfDone);
  ASSERT_TRUE(fs::exists(journal));
  EXPECT_EQ(mode_of(journal), mode_of(file)) << "the journal is as open as its data file";

  const ClerkRun second = test::RunClerk({"--as", kThird, "--umask", "077", "open", file.string(),
                                          "slip", file.string(), "C", "slip", file.string(), "D"});
  ASSERT_EQ(second.code, 0) << second.output;
  EXPECT_EQ(second.answer("slip", 0), rfDone) << second.output;
  EXPECT_EQ(second.answer("slip", 1), rfDone) << second.output;
  ASSERT_EQ(second.boxes().size(), 1u) << second.output;
  EXPECT_TRUE(second.told(
      {"その書き込みの前の状態に戻しました", "取り消したレコード: 2 件（伝票番号 B）"}));
  EXPECT_TRUE(qx::testing::FileHolds(file, Slip("A") + Slip("C") + Slip("D")));

  const ClerkRun first_again =
      test::RunClerk({"--as", kFirst, "open", file.string(), "slip", file.string(), "E"});
  EXPECT_EQ(first_again.answer("slip"), rfDone) << first_again.output;
  EXPECT_TRUE(first_again.boxes().empty()) << first_again.output;
  EXPECT_TRUE(qx::testing::FileHolds(file, Slip("A") + Slip("C") + Slip("D") + Slip("E")));
}

INSTANTIATE_TEST_SUITE_P(SharedFile, AnotherUser, ::testing::Values(std::nullopt, 2),
                         [](const auto& info) {
                           return std::string(info.param ? "ProtectedRegular2" : "AsTheSystemIs");
                         });

// A folder shared by access lists (ACLs), as `setfacl -m g:G:rwx` and `setfacl -d -m g:G:rw`
// share one, or the same for each user: the files a program makes there take what the list gives
// every program's (its mask kept), whatever the umask of the user who made them. Each user's
// start makes a file the other then opens, writes and rolls back after a crash.
struct SharedByList {
  const char* name;
  bool by_group;  // else an entry per user
};
void PrintTo(const SharedByList& c, std::ostream* os) { *os << c.name; }

class FolderSharedByList : public ::testing::TestWithParam<SharedByList> {};

TEST_P(FolderSharedByList, EveryUserItAdmitsOpensWritesAndRollsBack) {
  using qx::testing::AclEntry;
  constexpr uint32_t kGroup = 61100;
  const bool by_group = GetParam().by_group;
  TempFolder temp("qx_acl");
  ASSERT_EQ(::chmod(temp.path().c_str(), 0770), 0);
  const auto entries = [&](uint16_t perms) {
    std::vector<AclEntry> list{{AclEntry::Owner, 7, {}},
                               {AclEntry::OwningGroup, 7, {}},
                               {AclEntry::Mask, 7, {}},
                               {AclEntry::Others, 0, {}}};
    if (by_group)
      list.push_back({AclEntry::Group, perms, kGroup});
    else
      for (uid_t user : {qx::testing::kOtherUser, qx::testing::kThirdUser})
        list.push_back({AclEntry::User, perms, static_cast<uint32_t>(user)});
    return list;
  };
  if (!qx::testing::SetAcl(temp.path(), entries(7)) ||
      !qx::testing::SetAcl(temp.path(), entries(6), true))
    GTEST_SKIP() << "access lists cannot be set here (no root, or no support in " << temp.path()
                 << "'s file system)";
  const std::string group = by_group ? "," + std::to_string(kGroup) : "";
  const std::string first = kFirst + group, second = kThird + group;
  const fs::path one = temp / "One.Fil", two = temp / "Two.Fil";

  const ClerkRun made = test::RunClerk(
      {"--as", first, "--umask", "077", "slip", one.string(), "A", "killed", one.string(), "K"});
  QX_SKIP_UNLESS_CLERK_RAN(made);
  ASSERT_EQ(made.code, 9) << made.output;
  ASSERT_EQ(made.answer("slip"), rfDone) << made.output;
  // What the list gives the other user is not masked off.
  const auto given = [&](const fs::path& file) {
    return by_group ? qx::testing::AclPerms(file, AclEntry::Group, kGroup)
                    : qx::testing::AclPerms(file, AclEntry::User, qx::testing::kThirdUser);
  };
  for (const fs::path& file : {one, temp / ".One.Fil.undo"}) {
    EXPECT_EQ(given(file), 6) << file;
    EXPECT_EQ(qx::testing::AclPerms(file, AclEntry::Mask), 6) << file;
  }

  const ClerkRun other =
      test::RunClerk({"--as", second, "--umask", "077", "open", one.string(), "slip", one.string(),
                      "B", "slip", two.string(), "X", "killed", two.string(), "L"});
  ASSERT_EQ(other.code, 9) << other.output;
  EXPECT_EQ(other.answer("open"), rfDone) << other.output;
  EXPECT_TRUE(
      other.told({"その書き込みの前の状態に戻しました", "取り消したレコード: 2 件（伝票番号 K）"}))
      << other.output;
  EXPECT_EQ(other.answer("slip", 0), rfDone) << other.output;
  EXPECT_EQ(other.answer("slip", 1), rfDone) << other.output;
  EXPECT_TRUE(qx::testing::FileHolds(one, Slip("A") + Slip("B")));
  EXPECT_EQ(given(two), 6);

  const ClerkRun back = test::RunClerk({"--as", first, "--umask", "077", "open", two.string(),
                                        "slip", two.string(), "Y", "slip", one.string(), "C"});
  ASSERT_EQ(back.code, 0) << back.output;
  EXPECT_TRUE(
      back.told({"その書き込みの前の状態に戻しました", "取り消したレコード: 2 件（伝票番号 L）"}))
      << back.output;
  EXPECT_EQ(back.answer("slip", 0), rfDone) << back.output;
  EXPECT_EQ(back.answer("slip", 1), rfDone) << back.output;
  EXPECT_TRUE(qx::testing::FileHolds(two, Slip("X") + Slip("Y")));
  EXPECT_TRUE(qx::testing::FileHolds(one, Slip("A") + Slip("B") + Slip("C")));
}

INSTANTIATE_TEST_SUITE_P(SharedFile, FolderSharedByList,
                         ::testing::Values(SharedByList{"ForAGroup", true},
                                           SharedByList{"ForEachUser", false}),
                         qx::testing::ByName());

// Who wrote a journal beside a file in a shared folder decides whether the file's owner's next
// start rolls it back: only a user who may write the file could have put its records there, as
// the system says (mode, access lists, groups, users it has no name for). A journal of anyone
// else is named with its owner, the file is left byte for byte, and no slip is written until the
// journal is gone. The file's own mark, which only its writers can set, proves a journal; where
// the file system keeps no marks, who may write the journal is judged instead, and then also
// one that anyone else may write is not acted on.
struct JournalAuthor {
  const char* name;
  mode_t folder, file;
  bool in_group;         // the folder and the file are daemon's group, the file's owner a member
  const char* author;    // "owner", "member" (daemon), "other" (a user of no name), "grouped"
                         // (a user of no name in group kGroup)
  mode_t journal;        // the journal's mode once planted (0: as its author made it)
  const char* acl;       // the data file's access list (setfacl's form), or none
  const char* defaults;  // the folder's default access list, set after the file was made; the
                         // owner is then killed mid-slip first, his journal inheriting it
  bool writer;           // the author may write the data file: his journal is rolled back
  bool judged_writer;    // without marks, the author judged one who may, and no one else may
                         // write the journal
};
void PrintTo(const JournalAuthor& c, std::ostream* os) { *os << c.name; }

constexpr gid_t kGroup = 61600;

// Sets `text` (setfacl's form, whole) as the access list of `path` of `type`. False where the
// file system keeps none.
bool SetAcl(const fs::path& path, const char* text, acl_type_t type) {
  acl_t acl = ::acl_from_text(text);
  if (!acl) return false;
  const bool set = ::acl_set_file(path.c_str(), type, acl) == 0;
  ::acl_free(acl);
  return set;
}

class JournalsAuthor : public ::testing::TestWithParam<std::tuple<JournalAuthor, bool>> {};

TEST_P(JournalsAuthor, DecidesWhetherItIsRolledBack) {
  QX_SKIP_UNLESS_ROOT("to give the file and its folder to other users");
  const auto& [c, marks] = GetParam();
  // A group a user of the system's list belongs to: that user's own.
  const struct passwd* member = ::getpwnam("daemon");
  if (!member) GTEST_SKIP() << "no user \"daemon\" in this system's user list";
  const gid_t group = member->pw_gid;
  TempFolder temp("qx_authors");
  const fs::path file = temp / "Test.Fil", journal = temp / ".Test.Fil.undo";
  qx::testing::WriteBytes(file, Slip("A") + Slip("B"));
  if (::chown(file.c_str(), qx::testing::kOtherUser,
              c.in_group ? group : qx::testing::kOtherUser) != 0)
    GTEST_SKIP() << "needs root: the files are given to other users";
  ASSERT_EQ(::chmod(file.c_str(), c.file), 0);
  if (c.acl && !SetAcl(file, c.acl, ACL_TYPE_ACCESS))
    GTEST_SKIP() << "needs access lists: this file system keeps none";
  if (c.in_group) {
    ASSERT_EQ(::chown(temp.path().c_str(), 0, group), 0);
  }
  ASSERT_EQ(::chmod(temp.path().c_str(), c.folder), 0);
  const std::vector<std::string> no_marks =
      marks ? std::vector<std::string>{} : std::vector<std::string>{"--no-marks"};
  const auto run = [&](const std::string& who, std::vector<std::string> steps) {
    steps.insert(steps.begin(), no_marks.begin(), no_marks.end());
    steps.insert(steps.begin(), {"--as", who});
    return test::RunClerk(steps);
  };
  const std::string groups = c.in_group ? "," + std::to_string(group) : "";
  const std::string owner = kFirst + groups;
  if (c.defaults) {
    ASSERT_TRUE(SetAcl(temp.path(), c.defaults, ACL_TYPE_DEFAULT));
    const ClerkRun killed = run(owner, {"killed", file.string(), "K"});
    QX_SKIP_UNLESS_CLERK_RAN(killed);
    ASSERT_EQ(killed.code, 9) << killed.output;
  }
  const std::string before = qx::testing::ReadBytes(file);
  const std::string author = std::string(c.author) == "owner"    ? owner
                             : std::string(c.author) == "member" ? std::to_string(member->pw_uid)
                             : std::string(c.author) == "grouped"
                                 ? kThird + "," + std::to_string(kGroup)
                                 : kThird + groups;
  const std::string forged = "1Z   zzzzz";
  const ClerkRun planted = run(author, {"plant", file.string(), forged});
  QX_SKIP_UNLESS_CLERK_RAN(planted);
  ASSERT_EQ(planted.answer("plant"), 0) << planted.output;
  ASSERT_TRUE(fs::exists(journal));
  if (c.journal) {
    ASSERT_EQ(::chmod(journal.c_str(), c.journal), 0);
  }
  struct stat planted_st {};
  ASSERT_EQ(::stat(journal.c_str(), &planted_st), 0);

  const ClerkRun start = run(owner, {"open", file.string(), "slip", file.string(), "C"});
  ASSERT_EQ(start.code, 0) << start.output;
  if (marks ? c.writer : c.judged_writer) {
    EXPECT_TRUE(start.told({"途中で止まっていました"})) << start.output;
    EXPECT_EQ(start.answer("slip"), rfDone) << start.output;
    EXPECT_TRUE(qx::testing::FileHolds(file, forged + "\r\n" + before.substr(12) + Slip("C")));
    return;
  }
  const std::string box = "書き込みの控え " + journal.string() + "（所有者 " +
                          qx::text::to_utf8(qx::winapi::user_name(planted_st.st_uid)) + "）";
  EXPECT_TRUE(start.told({box, marks ? "このファイル自身にその書き込みの印がなく"
                                     : "このファイルに書き込めない利用者"}))
      << start.output;
  EXPECT_EQ(start.answer("slip"), rfFailed) << start.output;
  EXPECT_TRUE(qx::testing::FileHolds(file, before));
  EXPECT_TRUE(fs::exists(journal));
  // Once someone who may has taken it away, slips are written again.
  fs::remove(journal);
  const ClerkRun later = run(owner, {"slip", file.string(), "C"});
  EXPECT_EQ(later.answer("slip"), rfDone) << later.output;
  EXPECT_TRUE(later.boxes().empty()) << later.output;
  EXPECT_TRUE(qx::testing::FileHolds(file, before + Slip("C")));
}

INSTANTIATE_TEST_SUITE_P(
    SharedFile, JournalsAuthor,
    ::testing::Combine(
        ::testing::Values(
            JournalAuthor{"StickyOwner", 01777, 0644, false, "owner", 0, nullptr, nullptr, true,
                          true},
            JournalAuthor{"StickyUserWhoMayNotWrite", 01777, 0644, false, "other", 0, nullptr,
                          nullptr, false, false},
            JournalAuthor{"StickyUserWhoMayWrite", 01777, 0666, false, "other", 0, nullptr, nullptr,
                          true, true},
            JournalAuthor{"StickyOwnersJournalAnyoneMayWrite", 01777, 0644, false, "owner", 0666,
                          nullptr, nullptr, true, false},
            JournalAuthor{"OwnersJournalOthersButNotItsGroupMayWrite", 01777, 0644,
                          false, "owner", 0646, nullptr, nullptr, true, false},
            JournalAuthor{"GroupMemberWhoMayWrite", 02770, 0660, true, "member", 0,
                          nullptr, nullptr, true, true},
            JournalAuthor{"GroupMemberWhoMayNotWrite", 02770, 0640, true, "other", 0, nullptr,
                          nullptr, false, false},
            JournalAuthor{"NamedUserDenied", 01777, 0666, false, "other", 0,
                          "u::rw-,u:61002:r--,g::rw-,m::rw-,o::rw-", nullptr, false, false},
            JournalAuthor{"FilesGroupEntryUnderTheMask", 02777, 0664, true, "member", 0,
                          "u::rw-,u:61003:rw-,g::r--,m::rw-,o::r--", nullptr, false, false},
            JournalAuthor{"DefaultAclForAUser", 01777, 0664, false, "other", 0, nullptr,
                          "u::rwx,u:61002:rw-,g::rwx,m::rwx,o::rwx", false, false},
            JournalAuthor{"DefaultAclForAGroup", 01777, 0664, false, "grouped", 0, nullptr,
                          "u::rwx,g::rwx,g:61600:rw-,m::rwx,o::rwx", false, false},
            JournalAuthor{"UserGrantedByAcl", 01777, 0644, false, "other", 0,
                          "u::rw-,u:61002:rw-,g::r--,m::rw-,o::r--", nullptr, true, true},
            JournalAuthor{"UserOfNoNameWhoseGroupMayWrite", 01777, 0644, false, "grouped", 0,
                          "u::rw-,g::r--,g:61600:rw-,m::rw-,o::r--", nullptr, true, false}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "" : "WithoutMarks");
    });

// A data file of the first user's, 0666, in a shared folder (sticky, as such folders are), and a
// hard link to it in his own folder, which only he may enter. Not `made` where the files cannot
// be given to him (no root).
struct PrivateLink {
  PrivateLink() {
    fs::permissions(shared.path(), fs::perms::all | fs::perms::sticky_bit);
    qx::testing::WriteBytes(file, Slip("A"));
    made = ::chown(file.c_str(), qx::testing::kOtherUser, qx::testing::kOtherUser) == 0 &&
           ::chmod(file.c_str(), 0666) == 0 && ::link(file.c_str(), link.c_str()) == 0 &&
           ::chown(own.path().c_str(), qx::testing::kOtherUser, qx::testing::kOtherUser) == 0 &&
           ::chmod(own.path().c_str(), 0700) == 0;
  }
  TempFolder shared{"qx_shared"}, own{"qx_private"};
  const fs::path file = shared / "Test.Fil", link = own / "Test.Fil";
  bool made = false;
};

// A whole slip written through a hard link in a folder only its writer may enter leaves nothing
// that sends another user's start there: every user of the shared name writes on.
TEST(SharedFile, AWholeUnitThroughALinkInAPrivateFolderStopsNobody) {
  const PrivateLink names;
  if (!names.made) GTEST_SKIP() << "needs root: the files are given to other users";
  const fs::path &file = names.file, &link = names.link;

  const ClerkRun whole = test::RunClerk({"--as", kFirst, "slip", link.string(), "K"});
  QX_SKIP_UNLESS_CLERK_RAN(whole);
  ASSERT_EQ(whole.answer("slip"), rfDone) << whole.output;
  const ClerkRun other =
      test::RunClerk({"--as", kThird, "open", file.string(), "slip", file.string(), "C"});
  EXPECT_EQ(other.answer("open"), rfDone) << other.output;
  EXPECT_EQ(other.answer("slip"), rfDone) << other.output;
  EXPECT_TRUE(other.boxes().empty()) << other.output;
  EXPECT_TRUE(qx::testing::FileHolds(file, Slip("A") + Slip("K") + Slip("C")));
}

// A data file reached by two names whose folders hold no journal of each other: a single file
// mounted into a second folder, and a hard link in a user's private folder. A slip cut off
// through one name is rolled back before the next slip through the other; where the user cannot
// look into the folder of the other name, the box says so and nothing is written.
TEST(SharedFile, ASingleFileMountedElsewhereRollsBackThroughEitherName) {
  for (const bool killed_through_mount : {true, false}) {
    SCOPED_TRACE(killed_through_mount ? "killed through the mount" : "killed through the folder");
    TempFolder host("qx_host"), mounted("qx_mounted");
    const fs::path file = host / "Test.Fil", mount = mounted / "Test.Fil";
    qx::testing::WriteBytes(file, Slip("A"));
    qx::testing::WriteBytes(mount, "");
    const std::vector<std::string> bind{"--bind", file.string(), mount.string()};
    std::vector<std::string> killed = {"killed", (killed_through_mount ? mount : file).string(),
                                       "K"};
    std::vector<std::string> next = {"slip", (killed_through_mount ? file : mount).string(), "N"};
    (killed_through_mount ? killed : next)
        .insert((killed_through_mount ? killed : next).begin(), bind.begin(), bind.end());
    const ClerkRun cut = test::RunClerk(killed);
    QX_SKIP_UNLESS_CLERK_RAN(cut);
    ASSERT_EQ(cut.code, 9) << cut.output;
    ASSERT_EQ(qx::testing::ReadBytes(file), Slip("A") + Slip("K"));
    const ClerkRun written = test::RunClerk(next);
    QX_SKIP_UNLESS_CLERK_RAN(written);
    EXPECT_EQ(written.answer("slip"), rfDone) << written.output;
    EXPECT_TRUE(written.told({"途中で止まっていました", "取り消したレコード: 2 件（伝票番号 K）"}))
        << written.output;
    EXPECT_TRUE(qx::testing::FileHolds(file, Slip("A") + Slip("N")));
  }
}

TEST(SharedFile, AHardLinkInAPrivateFolderStopsOthersUntilItsUnitIsRolledBack) {
  QX_SKIP_UNLESS_ROOT("to give the file and a private folder to another user");
  const PrivateLink names;
  if (!names.made) GTEST_SKIP() << "needs root: the files are given to other users";
  const fs::path &file = names.file, &link = names.link;

  const ClerkRun cut = test::RunClerk({"--as", kFirst, "killed", link.string(), "K"});
  QX_SKIP_UNLESS_CLERK_RAN(cut);
  ASSERT_EQ(cut.code, 9) << cut.output;
  const std::string crashed = qx::testing::ReadBytes(file);
  ASSERT_EQ(crashed, Slip("A") + Slip("K"));

  const ClerkRun stopped = test::RunClerk({"--as", kThird, "slip", file.string(), "C"});
  EXPECT_EQ(stopped.answer("slip"), rfFailed) << stopped.output;
  EXPECT_TRUE(stopped.told({"この利用者が入れないフォルダ " + names.own.path().string()}))
      << stopped.output;
  EXPECT_TRUE(qx::testing::FileHolds(file, crashed));

  const ClerkRun owner = test::RunClerk({"--as", kFirst, "slip", file.string(), "D"});
  EXPECT_EQ(owner.answer("slip"), rfDone) << owner.output;
  EXPECT_TRUE(owner.told({"途中で止まっていました", "取り消したレコード: 2 件（伝票番号 K）"}))
      << owner.output;
  const ClerkRun other = test::RunClerk({"--as", kThird, "slip", file.string(), "C"});
  EXPECT_EQ(other.answer("slip"), rfDone) << other.output;
  EXPECT_TRUE(other.boxes().empty()) << other.output;
  EXPECT_TRUE(qx::testing::FileHolds(file, Slip("A") + Slip("D") + Slip("C")));
}

// A data file linked from a folder the user may write into one he may not: its journal, beside
// the file, cannot be made, and the start says so, naming that folder; every slip is refused
// with the same box rather than one that blames the data file.
TEST(SharedFile, AJournalFolderTheUserMayNotWriteIsSaidAtTheStart) {
  TempFolder theirs("qx_theirs"), mine("qx_mine");
  fs::permissions(theirs.path(), static_cast<fs::perms>(0755));
  fs::permissions(mine.path(), fs::perms::all | fs::perms::sticky_bit);
  const fs::path file = theirs / "Test.Fil", link = mine / "Test.Fil";
  qx::testing::WriteBytes(file, Slip("A"));
  fs::permissions(file, static_cast<fs::perms>(0666));
  fs::create_symlink(file, link);
  const ClerkRun start =
      test::RunClerk({"--as", kFirst, "open", link.string(), "slip", link.string(), "B"});
  QX_SKIP_UNLESS_CLERK_RAN(start);
  const std::string folder_box =
      "控えを置くフォルダ " + theirs.path().string() + " にファイルを作れない";
  EXPECT_EQ(start.answer("open"), rfDone) << start.output;
  EXPECT_EQ(start.answer("slip"), rfFailed) << start.output;
  ASSERT_EQ(start.boxes().size(), 3u)
      << start.output;  // the open's, then the slip's open and write
  for (const std::string& box : start.boxes())
    EXPECT_NE(box.find(folder_box), std::string::npos) << box;
  EXPECT_TRUE(qx::testing::FileHolds(file, Slip("A")));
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
    if (!mentions(box, journal.string()) || box.find(u"所有者 " + owner) == std::u16string::npos)
      return 41;
    if (append_slip(records, "C") == rfDone) return 42;
    return 0;
  });
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(ReadBytes(file), before);
}

}  // namespace
}  // namespace qx::apps
