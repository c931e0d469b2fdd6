/*
 * Runs a Remover over an install folder and a start menu group filled with the listed names, then
 * checks what is gone, what stays and what the records say. The fixture writes the files in
 * another letter case, and MakeRemover checks the folder and supplies hooks that note the shown
 * names and the progress and can press the stop button. Tests that stop a run must point the
 * fixture's `remover` at their object before Run, because the hook calls RequestStop through it.
 * Other tests change the tree before or during the run to put links, folders or mounts where the
 * remover expects its own.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/winapi/system.h"
#include "removal/removal.h"
#include "removal/support.h"
#include "removal/tests/tree.h"

namespace qx::removal {
namespace {

using testing::Tree;
namespace fs = std::filesystem;

// Every listed file of the install folder, with its name written in another case.
std::vector<std::string> ListedInstallNames(Product p) {
  std::vector<std::string> names;
  auto lists = RemoveFileListEntries(p);
  const auto extra = RemoveExtraFilesEntries();
  // The order matters: the stop test takes the names before the stop as removed and the rest as
  // still there, so this has to be the order of the run.
  lists.insert(lists.end(), extra.begin(), extra.end());
  for (const ListedFile& f : lists)
    if (f.folder == ListFolder::Install) names.push_back(f.name);
  return names;
}

// Even positions become lower case and odd ones upper case: "Mefra.ico" turns into "mEfRa.iCo".
std::string OtherCase(std::string s) {
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<char>(i % 2 ? std::toupper(s[i]) : std::tolower(s[i]));
  return s;
}

class RemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& name : ListedInstallNames(Product::Zornika))
      Tree::Write(tree.install / OtherCase(name));
    fs::create_directories(group());
    for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
      Tree::Write(group() / e.file_name, "[Desktop Entry]\nName=" + text::to_utf8(e.title) + "\n");
  }

  fs::path group() const { return tree.apps / StartMenuFolderName(Product::Zornika); }
  // The path as SetUp spelled it. A file that a test writes in its own spelling has to be looked
  // up by that spelling.
  fs::path installed(const std::string& name) const { return tree.install / OtherCase(name); }

  // A remover whose stop button is pressed while `stop_at` is shown; `answer` is the reply.
  Remover MakeRemover(const std::string& stop_at = {}, bool answer = true) {
    // The folder is checked at this point, so what a test changes in the tree afterwards is met by
    // the run and not by this check.
    const auto folder = CheckInstallFolder(tree.install.string());
    EXPECT_TRUE(folder);
    RemovalHooks hooks;
    // The parameter hides the member of the same name, hence `this->`.
    hooks.show_file = [this](const ustring& shown) { this->shown.push_back(text::to_utf8(shown)); };
    hooks.pending_events = [this, stop_at] {
      // The slash makes the whole file name match, not just its end. `pressed` limits this to one
      // press, since after a "no" the same name may still be the last one shown.
      if (!stop_at.empty() && !shown.empty() && shown.back().ends_with("/" + stop_at) && !pressed) {
        pressed = true;
        // MakeRemover returns the object by value, so only the test can know its final address and
        // set this pointer.
        remover->RequestStop();
      }
    };
    hooks.confirm_stop = [this, answer] {
      ++questions;
      return answer;
    };
    hooks.draw_progress = [this](float f) { fractions.push_back(f); };
    return Remover(*folder, hooks, u"/state/");
  }

  Tree tree;
  Remover* remover = nullptr;
  std::vector<std::string> shown;
  std::vector<float> fractions;
  int questions = 0;
  bool pressed = false;
};

TEST_F(RemovalTest, AFullRunRemovesEveryListedFileCaseBlindAndKeepsAUsersFileAndTheFolder) {
  Tree::Write(tree.install / "my-notes.txt", "mine");
  // This name is listed, but for another folder than the install folder, so a file of that name
  // here has to stay.
  Tree::Write(tree.install / "SetupApp.exe", "not the Windows folder's");
  Remover r = MakeRemover();
  EXPECT_EQ(r.Run(), RunEnd::Completed);
  for (const std::string& name : ListedInstallNames(Product::Zornika))
    EXPECT_FALSE(Tree::There(installed(name))) << name;
  EXPECT_EQ(tree.root.read("install/my-notes.txt"), "mine");
  EXPECT_TRUE(Tree::There(tree.install / "SetupApp.exe"));
  EXPECT_FALSE(r.folder_removed());
  EXPECT_TRUE(fs::is_directory(tree.install));

  // The three Windows and System folder entries are shown and counted, never touched.
  std::vector<std::string> untouched;
  for (const FileRecord& f : r.files()) {
    if (f.outcome == FileOutcome::NotTouched) {
      untouched.push_back(f.entry.name);
    } else {
      EXPECT_EQ(f.outcome, FileOutcome::Removed) << f.entry.name;
    }
  }
  EXPECT_EQ(untouched, (std::vector<std::string>{"Comdlg32.ocx", "Gorv@Apv.exe", "SetupApp.exe"}));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "/state/Gorv@Apv.exe"), shown.end());
  // Entries that are not touched count as well: one step for each record.
  EXPECT_EQ(r.progress_count(), static_cast<int>(r.files().size()));
  // Bar full first, empty before the menu step, whatever the count reached.
  ASSERT_GE(fractions.size(), 2u);
  EXPECT_EQ(fractions.front(), 1.0f);
  EXPECT_EQ(fractions.back(), -0.01f);
  // The index is unsigned and would wrap with fewer than two values, which the ASSERT above rules
  // out.
  EXPECT_EQ(ProgressPercent(fractions[fractions.size() - 2]), 0);
}

// SetUp writes only listed names and menu entries, so both folders are empty once those are gone
// and can be removed themselves.
TEST_F(RemovalTest, WithoutAUsersFileTheFolderAndTheGroupGo) {
  Remover r = MakeRemover();
  EXPECT_EQ(r.Run(), RunEnd::Completed);
  EXPECT_TRUE(r.folder_removed());
  EXPECT_FALSE(Tree::There(tree.install));
  EXPECT_TRUE(r.group_removed());
  EXPECT_FALSE(Tree::There(group()));
}

TEST_F(RemovalTest, ALinkToAnOutsideFileGoesAndItsTargetStays) {
  Tree::Write(tree.root / "outside.txt", "keep me");
  // Takes away the regular file first, so that the link is the one match for the listed name.
  fs::remove(installed("Mefra.ico"));
  fs::create_symlink(tree.root / "outside.txt", tree.install / "MEFRA.ICO");
  Remover r = MakeRemover();
  r.Run();
  EXPECT_FALSE(Tree::There(tree.install / "MEFRA.ICO"));
  EXPECT_EQ(tree.root.read("outside.txt"), "keep me");
}

TEST_F(RemovalTest, AListedNameThatIsAFolderStaysWithItsContentAndKeepsTheInstallFolder) {
  fs::remove(installed("Kyaku.fil"));
  fs::create_directory(tree.install / "Kyaku.fil");
  // The file inside has a listed name too, so a removal that went down into subfolders would show
  // here.
  Tree::Write(tree.install / "Kyaku.fil" / "Mefra.ico", "inside");
  Remover r = MakeRemover();
  EXPECT_EQ(r.Run(), RunEnd::Completed);
  EXPECT_EQ(tree.root.read("install/Kyaku.fil/Mefra.ico"), "inside");
  const auto kyaku = std::find_if(r.files().begin(), r.files().end(),
                                  [](const FileRecord& f) { return f.entry.name == "Kyaku.fil"; });
  ASSERT_NE(kyaku, r.files().end());
  EXPECT_EQ(kyaku->outcome, FileOutcome::LeftFolder);
  EXPECT_FALSE(r.folder_removed());
}

TEST_F(RemovalTest, AFolderPutInTheCheckedOnesPlaceIsNotTouched) {
  const auto checked = CheckInstallFolder(tree.install.string());
  ASSERT_TRUE(checked);
  // The new folder has the same path and holds a listed name, so the path alone cannot tell it
  // from the checked one. The run has to notice that it is a different folder, and it still ends
  // as Completed.
  fs::rename(tree.install, tree.root / "moved");
  fs::create_directory(tree.install);
  Tree::Write(tree.install / "mefra", "another folder's");
  Remover r(*checked, {});
  EXPECT_EQ(r.Run(), RunEnd::Completed);
  EXPECT_EQ(tree.root.read("install/mefra"), "another folder's");
  EXPECT_FALSE(r.folder_removed());
  EXPECT_TRUE(Tree::There(tree.install));
}

TEST_F(RemovalTest, AReadOnlyFileGoes) {
  // On Linux, deleting a file needs write permission on its folder, not on the file, so this mode
  // does not stand in the way.
  fs::permissions(installed("mefra"), fs::perms::owner_read);
  Remover r = MakeRemover();
  EXPECT_TRUE(r.RemoveOneFile({ListFolder::Install, "mefra"}));
  EXPECT_FALSE(Tree::There(installed("mefra")));
}

TEST_F(RemovalTest, TheHelpFileTakesItsIndexAndAMissingIndexIsNoError) {
  // The index is found by the help file's name without regard to case: Appoprth.hlp takes
  // APPOPRTH.GID along, while Other.gid belongs to neither help file and stays.
  Tree::Write(tree.install / "APPOPRTH.GID");
  Tree::Write(tree.install / "Other.gid");
  Remover r = MakeRemover();
  EXPECT_TRUE(r.RemoveOneFile({ListFolder::Install, "Appoprth.hlp"}));
  EXPECT_TRUE(r.RemoveOneFile({ListFolder::Install, "Refer.hlp"}));
  EXPECT_FALSE(Tree::There(installed("Appoprth.hlp")));
  EXPECT_FALSE(Tree::There(tree.install / "APPOPRTH.GID"));
  EXPECT_TRUE(Tree::There(tree.install / "Other.gid"));
  // The last record comes from the call for Refer.hlp, which has no index in this tree and still
  // counts as removed.
  EXPECT_EQ(r.files().back().outcome, FileOutcome::Removed);
}

TEST_F(RemovalTest, ExactlyTheTwelveMenuEntriesGoAndOtherFilesAndFoldersStay) {
  Tree::Write(group() / "mine.desktop");
  fs::create_directory(group() / "sub");
  fs::create_directories(tree.apps / "other");
  Tree::Write(tree.apps / "other" / "uninstall.desktop");
  // An unlisted file keeps the install folder in place, which shows that the menu step does not
  // depend on that folder going.
  Tree::Write(tree.install / "keeps-the-folder");
  Remover r = MakeRemover();
  ASSERT_EQ(r.Run(), RunEnd::Completed);
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
    EXPECT_FALSE(Tree::There(group() / e.file_name)) << e.file_name;
  EXPECT_TRUE(Tree::There(group() / "mine.desktop"));
  EXPECT_TRUE(Tree::There(group() / "sub"));
  EXPECT_TRUE(Tree::There(tree.apps / "other" / "uninstall.desktop"));
  EXPECT_FALSE(r.group_removed());
  EXPECT_EQ(r.menu_entries().size(), 12u);
}

TEST_F(RemovalTest, AGroupFolderThatIsALinkIsNotFollowed) {
  const fs::path elsewhere = tree.root / "elsewhere";
  // The entries can still be reached under the group's old path, but through a link. They have to
  // survive, and so does the link.
  fs::rename(group(), elsewhere);
  fs::create_directory_symlink(elsewhere, group());
  Remover r = MakeRemover();
  r.Run();
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
    EXPECT_TRUE(Tree::There(elsewhere / e.file_name)) << e.file_name;
  EXPECT_FALSE(r.group_removed());
  EXPECT_TRUE(Tree::There(group()));
}

// A group folder that is another folder mounted in its place (a bind mount, made before the run or
// while the install folder's files go) is no more the copy's than a link there: nothing in the
// other folder is removed.
class GroupFolderMounted : public RemovalTest, public ::testing::WithParamInterface<bool> {
 protected:
  void TearDown() override {
    // This comes before the tree member is destroyed, so the mount is gone by then. MNT_DETACH
    // takes it away even if something still holds it open.
    if (mounted) ::umount2(group().c_str(), MNT_DETACH);
  }
  // The mount is this thread's alone (a mount namespace of its own): nothing outside the test
  // sees it, and it goes with the test.
  bool Mount(const fs::path& from) {
    if (!own_namespace) {
      // A new namespace starts with the propagation settings of the old one. Making every mount
      // private keeps the bind mount below from spreading back out. Without the needed rights
      // these calls fail and the test is skipped.
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
      own_namespace = true;
    }
    mounted = ::mount(from.c_str(), group().c_str(), nullptr, MS_BIND, nullptr) == 0;
    return mounted;
  }
  bool own_namespace = false, mounted = false;
};

TEST_P(GroupFolderMounted, LeavesTheMountedFolderAsALink) {
  const bool during = GetParam();
  const fs::path elsewhere = tree.root / "elsewhere";
  fs::create_directories(elsewhere);
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
    Tree::Write(elsewhere / e.file_name, "another folder's");
  // Its own entries were removed before the mount: only the other folder's stand there.
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika)) fs::remove(group() / e.file_name);
  if (!during && !Mount(elsewhere))
    GTEST_SKIP() << "needs root: no mount namespace or bind mount here";
  // GTEST_SKIP only returns from the function it stands in, so the hook just notes a failed mount
  // and the test skips after the run.
  bool tried = false, failed = false;
  RemovalHooks hooks;
  if (during)
    hooks.show_file = [&](const ustring&) {
      // Mounts once, at the first file shown, when the remover is already built and its run has
      // begun.
      if (!tried) failed = !Mount(elsewhere);
      tried = true;
    };
  Remover r(*CheckInstallFolder(tree.install.string()), hooks, u"/state/");
  r.Run();
  if (failed) GTEST_SKIP() << "needs root: no mount namespace or bind mount here";
  // Without a mount the other folder would be out of reach and the checks below would pass for
  // nothing.
  ASSERT_TRUE(mounted);
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
    EXPECT_TRUE(Tree::There(elsewhere / e.file_name)) << e.file_name;
  EXPECT_FALSE(r.group_removed());
  // The entries may have records, but none may claim a removal.
  for (const MenuRecord& m : r.menu_entries())
    EXPECT_NE(m.outcome, MenuOutcome::Removed) << text::to_utf8(m.entry.title);
}

INSTANTIATE_TEST_SUITE_P(RemovalTest, GroupFolderMounted, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "DuringTheRun" : "BeforeTheRun");
});

TEST_F(RemovalTest, WithoutTheWin95AnswerNoMenuEntryIsTouched) {
  winapi::SetWinPlatform(1);
  Remover r = MakeRemover();
  // Calls the menu and folder step on its own, without the file step of a full run.
  r.RemoveStartMenuAndFolder();
  // The platform value is kept outside the remover and would reach later tests, so it is set to 2
  // again before the checks.
  winapi::SetWinPlatform(2);
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
    EXPECT_TRUE(Tree::There(group() / e.file_name)) << e.file_name;
  EXPECT_FALSE(r.group_removed());
}

TEST_F(RemovalTest, AStopAtAFileLeavesItAndEverythingLater) {
  Remover r = MakeRemover("Mefra.frm", true);
  remover = &r;
  EXPECT_EQ(r.Run(), RunEnd::Stopped);
  EXPECT_EQ(questions, 1);
  const auto names = ListedInstallNames(Product::Zornika);
  const auto at = std::find(names.begin(), names.end(), "Mefra.frm");
  // With the names A, Mefra.frm and B, only A may be gone: the file the stop came at is kept along
  // with all that follow.
  for (auto it = names.begin(); it != names.end(); ++it)
    EXPECT_EQ(Tree::There(installed(*it)), it >= at) << *it;
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
    EXPECT_TRUE(Tree::There(group() / e.file_name)) << e.file_name;
  EXPECT_EQ(r.files().back().outcome, FileOutcome::Stopped);
  // The stopped file gets a record but no progress step: a stop at the third file leaves three
  // records and a count of 2.
  EXPECT_EQ(r.progress_count(), static_cast<int>(r.files().size()) - 1);
}

TEST_F(RemovalTest, AStopAnsweredNoGoesOnWithTheSameFile) {
  Remover r = MakeRemover("Mefra.frm", false);
  remover = &r;
  EXPECT_EQ(r.Run(), RunEnd::Completed);
  EXPECT_EQ(questions, 1);
  EXPECT_FALSE(Tree::There(installed("Mefra.frm")));
  // Had the "no" skipped the file instead of going on with it, the leftover would have kept the
  // folder.
  EXPECT_TRUE(r.folder_removed());
}

std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted to make two listings
  // comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(RemovalTest, TheWriteTestLeavesTheFolderAsItWas) {
  const auto before = Listing(tree.install);
  EXPECT_TRUE(IsFolderWritable(tree.install.string()));
  // A trial file left behind by the write test would show up as an extra name.
  EXPECT_EQ(Listing(tree.install), before);
}

TEST_F(RemovalTest, AReadOnlyInstallFolderFailsTheWriteTestAndKeepsEveryFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only folder";
  const auto before = Listing(tree.install);
  // Only the write bits go. Reading and searching stay allowed, so Listing still works afterwards.
  fs::permissions(tree.install,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_FALSE(IsFolderWritable(tree.install.string()));
  EXPECT_EQ(Listing(tree.install), before);
}

}  // namespace
}  // namespace qx::removal
