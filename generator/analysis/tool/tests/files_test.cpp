/*
 * Checks the tool's file routines on real files: the CP932 text form, the replacing of one or
 * several files, the test whether a path lies inside given folders, the read-only bit and the
 * numbered open files. Each test that touches the disk works in its own TempFolder and compares
 * what is there afterwards, contents, modes and names, with what was there before. The failure
 * tests set up a real obstacle, call the routine, and take the obstacle away again so that the
 * folder can be removed. Cases that depend on permission bits do not run as root, which those bits
 * do not stop.
 */
#include "generator/analysis/tool/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/testing/tests/support.h"

namespace qx::analysis {
namespace {

namespace fs = std::filesystem;
using qx::testing::ReadBytes;
using qx::testing::TempFolder;
using qx::testing::WriteBytes;

// Names beginning with a dot are included, so a temporary file left behind shows up in a
// comparison. Subfolders are listed but not entered.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Uses lstat, so a link answers with its own bits and not its target's. A missing path gives 0,
// the same as a file without any permission.
mode_t Mode(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(TextFiles, LinesAreWrittenAsCp932WithCrLf) {
  // The empty line still gets its CR LF. The emoji has no CP932 form and takes two UTF-16 units,
  // hence two question marks.
  EXPECT_EQ(TextBytes({u"受注", u"", u"x😀"}), "\x8e\xf3\x92\x8d\r\n\r\nx??\r\n");
  EXPECT_EQ(TextBytes({}), "");
}

TEST(ReplaceFile, PutsTheNewTextInPlaceAndKeepsTheOldBits) {
  TempFolder temp("qx_files");
  const fs::path file = temp / "FR_A.PSI";
  ASSERT_TRUE(ReplaceFile(file, "new\r\n"));
  EXPECT_EQ(ReadBytes(file), "new\r\n");
  ::chmod(file.c_str(), 0444);
  ustring reason;
  // The old file has just lost all its write bits; the replacement must succeed all the same and
  // carry 0444 over to the new file.
  ASSERT_TRUE(ReplaceFile(file, "second\r\n", &reason)) << text::to_utf8(reason);
  EXPECT_EQ(ReadBytes(file), "second\r\n");
  EXPECT_EQ(Mode(file), 0444u);
  EXPECT_EQ(Names(temp.path()), (std::set<std::string>{"FR_A.PSI"}));
}

// Lets the process write files only so far, as a full disk does; the signal that limit raises is
// ignored, so the write fails instead.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit is lowered, since the default action of SIGXFSZ ends the process.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. An ordinary user can raise it again up to the untouched hard
    // limit, which the destructor relies on.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

TEST(ReplaceFile, AFailureKeepsTheOldFileAndLeavesNoTemporaryOne) {
  const struct {
    const char* name;
    bool needs_non_root;
    void (*arrange)(const fs::path& folder, const fs::path& target);
    void (*undo)(const fs::path& folder);
  } cases[] = {
      {"folder that may not be written", true,
       [](const fs::path& folder, const fs::path& target) {
         // The old file must be written before the folder loses its write bit.
         WriteBytes(target, "old");
         ::chmod(folder.c_str(), 0555);
       },
       [](const fs::path& folder) { ::chmod(folder.c_str(), 0755); }},
      {"target is a folder with files", false,
       [](const fs::path&, const fs::path& target) {
         // A file cannot be renamed over a folder, so the failure comes from the target itself and
         // not from writing the new text.
         fs::create_directory(target);
         WriteBytes(target / "inside", "old");
       },
       nullptr},
      {"disk full while writing", false,
       [](const fs::path&, const fs::path& target) { WriteBytes(target, "old"); }, nullptr},
  };
  for (const auto& c : cases) {
    if (c.needs_non_root && ::geteuid() == 0) continue;
    TempFolder temp("qx_files");
    const fs::path target = temp / "FR_A.SMR";
    c.arrange(temp.path(), target);
    // Taken after the obstacle is in place, so any additional name found later was left by
    // ReplaceFile.
    const std::set<std::string> before = Names(temp.path());
    const std::string big(1 << 16, 'x');
    ustring reason;
    bool replaced;
    // The case is picked by its label: a "disk full" row whose name begins otherwise would run
    // without the limit, and the replacement would succeed.
    if (std::string(c.name).starts_with("disk full")) {
      // 65536 bytes against a limit of 1024, so the write breaks off partway. The limit holds for
      // the whole process and is therefore kept to this one call.
      FileSizeLimit limit(1024);
      replaced = ReplaceFile(target, big, &reason);
    } else {
      replaced = ReplaceFile(target, big, &reason);
    }
    // Comes before the checks and the end of TempFolder, which could not delete files from a
    // folder without its write bit.
    if (c.undo) c.undo(temp.path());
    EXPECT_FALSE(replaced) << c.name;
    EXPECT_FALSE(reason.empty()) << c.name;
    EXPECT_EQ(Names(temp.path()), before) << c.name;
    if (fs::is_directory(target))
      EXPECT_EQ(ReadBytes(target / "inside"), "old") << c.name;
    else
      EXPECT_EQ(ReadBytes(target), "old") << c.name;
  }
}

// Two files replaced together: when either cannot be, both stay as they were and no other name
// is left beside them; the failure names the file and the reason.
TEST(ReplaceFiles, ReplacesBothOrNeither) {
  // Only the second folder gets its mode back at the end of a case, so kFolderNotWritable belongs
  // in the second column only.
  enum Obstacle { kNone, kFolder, kImmutable, kFolderNotWritable };
  const struct {
    const char* name;
    Obstacle first, second;
    size_t failed;
  } cases[] = {
      {"the second is a folder", kNone, kFolder, 1},
      {"the first is a folder", kFolder, kNone, 0},
      {"the second is immutable", kNone, kImmutable, 1},
      {"the first is immutable", kImmutable, kNone, 0},
      {"the second's folder may not be written", kNone, kFolderNotWritable, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp("qx_files");
    const fs::path folders[] = {temp / "smr", temp / "mod"};
    const fs::path files[] = {folders[0] / "FR_A.SMR", folders[1] / "FR_A.PSI"};
    std::vector<std::unique_ptr<qx::testing::ScopedImmutable>> immutable;
    // Stays true unless an obstacle could not be set up on this system; the case then passes
    // without its checks. Each row has one obstacle, so a later assignment never hides an earlier
    // false.
    bool arranged = true;
    for (size_t k = 0; k < 2; ++k) {
      fs::create_directory(folders[k]);
      const Obstacle o = k == 0 ? c.first : c.second;
      if (o == kFolder) {
        fs::create_directory(files[k]);
        WriteBytes(files[k] / "inside", "old");
      } else {
        WriteBytes(files[k], "old " + std::to_string(k));
      }
      if (o == kImmutable) {
        immutable.push_back(std::make_unique<qx::testing::ScopedImmutable>(files[k]));
        arranged = immutable.back()->made();
      }
      if (o == kFolderNotWritable) {
        ::chmod(folders[k].c_str(), 0555);
        arranged = ::geteuid() != 0;
      }
    }
    if (arranged) {
      const std::set<std::string> before[] = {Names(folders[0]), Names(folders[1])};
      ustring reason;
      // 9 is no index into the two files, so a call that leaves it unset is noticed.
      size_t failed = 9;
      EXPECT_FALSE(
          ReplaceFiles({{files[0], "new 0", false}, {files[1], "new 1", true}}, &reason, &failed));
      EXPECT_EQ(failed, c.failed);
      EXPECT_NE(reason, u"");
      for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(Names(folders[k]), before[k]);
        const bool folder = (k == 0 ? c.first : c.second) == kFolder;
        EXPECT_EQ(ReadBytes(folder ? files[k] / "inside" : files[k]),
                  folder ? "old" : "old " + std::to_string(k));
      }
    }
    // The immutable files are released while the folder still exists, as they could not be deleted
    // otherwise.
    immutable.clear();
    ::chmod(folders[1].c_str(), 0755);
  }
}

// The third value of an entry asks for a read-only result. FR_A.PSI does not exist beforehand, so
// this also covers a file made for the first time.
TEST(ReplaceFiles, PutsEveryNewFileInPlaceTheReadOnlyOneWithoutWriteBits) {
  TempFolder temp("qx_files");
  WriteBytes(temp / "FR_A.SMR", "old");
  ASSERT_TRUE(ReplaceFiles(
      {{temp / "FR_A.SMR", "new table", false}, {temp / "FR_A.PSI", "new module", true}}));
  EXPECT_EQ(ReadBytes(temp / "FR_A.SMR"), "new table");
  EXPECT_EQ(ReadBytes(temp / "FR_A.PSI"), "new module");
  EXPECT_EQ(Mode(temp / "FR_A.PSI") & 0222, 0u);
  EXPECT_NE(Mode(temp / "FR_A.SMR") & 0200, 0u);
  EXPECT_EQ(Names(temp.path()), (std::set<std::string>{"FR_A.PSI", "FR_A.SMR"}));
}

TEST(ReplaceFile, RemovesWhatAKilledRunLeftOfTheSameFileOnly) {
  TempFolder temp("qx_files");
  const fs::path target = temp / "FR_X.SMR";
  WriteBytes(target, "old");
  // The temporary name is a dot, the target's name, a dot, twelve hex digits and "~".
  const std::vector<std::string> left = {".FR_X.SMR.0123456789ab~", ".FR_X.SMR.00000000ffff~"};
  // The locked name must stay last, because the lock below is taken on kept.back().
  const std::vector<std::string> kept = {
      ".FR_Y.SMR.0123456789ab~",  // another file's
      ".FR_X.SMR.0123456789ab",   // no temporary name
      ".FR_X.SMR.0123456789ag~",  // not hex
      ".FR_X.SMR.012345~",        // too short
      ".FR_X.SMR.aaaaaaaaaaaa~",  // another run is writing it
  };
  for (const auto& n : left) WriteBytes(temp / n, "half");
  for (const auto& n : kept) WriteBytes(temp / n, "keep");
  const int writing = ::open((temp / kept.back()).c_str(), O_RDONLY | O_CLOEXEC);
  // Stands in for another run. A flock belongs to the open file description, so it also conflicts
  // with a lock tried through a second open in this same process.
  ASSERT_EQ(::flock(writing, LOCK_EX), 0);
  ASSERT_TRUE(ReplaceFile(target, "new"));
  ::close(writing);
  std::set<std::string> want(kept.begin(), kept.end());
  want.insert("FR_X.SMR");
  EXPECT_EQ(Names(temp.path()), want);
  EXPECT_EQ(ReadBytes(target), "new");
}

TEST(ReplaceFile, NeverWritesThroughALink) {
  TempFolder temp("qx_files");
  fs::create_directory(temp / "elsewhere");
  const fs::path outside = temp / "elsewhere" / "precious";
  WriteBytes(outside, "precious");
  const fs::path target = temp / "FR_A.PSI";
  fs::create_symlink(outside, target);
  ASSERT_TRUE(ReplaceFile(target, "new"));
  EXPECT_EQ(ReadBytes(outside), "precious");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(ReadBytes(target), "new");
  // A dangling link goes the same way: nothing is made where it points.
  fs::remove(target);
  // An ordinary creating open would follow this link and make the file "made" in the other folder.
  fs::create_symlink(temp / "elsewhere" / "made", target);
  ASSERT_TRUE(ReplaceFile(target, "new"));
  EXPECT_FALSE(fs::exists(temp / "elsewhere" / "made"));
}

TEST(InsideFolders, ResolvesDotsAndLinksBeforeDeciding) {
  TempFolder temp("qx_files");
  const fs::path root = fs::canonical(temp.path());
  const fs::path folder = root / "proj";
  fs::create_directories(folder / "sub");
  fs::create_directories(root / "outside");
  // Shares its first letters with "proj", so a plain comparison of path texts would wrongly take
  // it as inside.
  fs::create_directories(root / "projx");
  fs::create_directory_symlink(root / "outside", folder / "out");
  fs::create_directory_symlink(folder / "sub", folder / "in");
  fs::create_directory_symlink(folder, root / "alias");
  const struct {
    // Links are resolved before "..": proj/out/../a.smr goes to "outside" first and ends as a.smr
    // in the root, although its text seems to stay in proj. A part that does not exist is still
    // cancelled by its "..". The folder itself does not count as inside.
    fs::path path;
    bool inside;
  } cases[] = {
      {folder / "sub" / "a.smr", true},
      {folder / "a.smr", true},
      {folder / "sub" / ".." / "a.smr", true},
      {folder / "sub" / "missing" / ".." / ".." / "a.smr", true},
      {folder / ".." / "outside" / "a.smr", false},
      {folder / "sub" / ".." / ".." / "a.smr", false},
      {folder / "out" / "a.smr", false},
      {folder / "out" / ".." / "a.smr", false},
      {folder / "in" / "a.smr", true},
      {root / "alias" / "a.smr", true},
      {root / "projx" / "a.smr", false},
      {folder, false},
      {folder / ".", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InsideFolders(c.path, {folder}), c.inside) << c.path;
    // A folder that does not exist and a trailing slash must not change the answer; one matching
    // folder in the list is enough.
    EXPECT_EQ(InsideFolders(c.path, {root / "elsewhere", folder.string() + "/"}), c.inside)
        << c.path;
  }
  EXPECT_FALSE(InsideFolders(folder / "a.smr", {}));
  // The permitted folders are resolved too: alias/out leads through proj/out to "outside".
  EXPECT_TRUE(InsideFolders(root / "outside" / "a", {root / "alias" / "out"}));
}

TEST(ReadOnly, IsTheOwnersWriteBitAndNeverFollowsALink) {
  TempFolder temp("qx_files");
  const fs::path file = temp / "FR_A.PSI";
  WriteBytes(file, "x");
  ::chmod(file.c_str(), 0664);
  EXPECT_EQ(IsReadOnly(file), false);
  ASSERT_TRUE(SetReadOnly(file, true));
  EXPECT_EQ(IsReadOnly(file), true);
  EXPECT_EQ(Mode(file), 0444u);
  ASSERT_TRUE(SetReadOnly(file, false));
  EXPECT_EQ(IsReadOnly(file), false);
  // Going back gives the owner alone the write bit: 0664 became 0444 and now 0644, so the group's
  // bit is not restored.
  EXPECT_EQ(Mode(file), 0644u);

  const fs::path link = temp / "link.PSI";
  fs::create_symlink(file, link);
  ustring reason;
  EXPECT_FALSE(SetReadOnly(link, true, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(Mode(file), 0644u);
  EXPECT_FALSE(IsReadOnly(link));
  EXPECT_FALSE(IsReadOnly(temp / "none"));
}

TEST(OpenFiles, NumbersFilesAndKnowsASecondOpenOfOneFile) {
  TempFolder temp("qx_files");
  const fs::path log = temp / "ZORNIKA.LOG", data = temp / "FuncKey.TXT";
  WriteBytes(data, "0123456789ABCD\n");
  fs::create_directory(temp / "folder");
  OpenFiles files;
  EXPECT_EQ(files.FreeFile(), 1);
  ASSERT_EQ(files.Open(log, OpenFiles::Mode::Append, 1), 0);
  EXPECT_EQ(files.FreeFile(), 2);
  EXPECT_TRUE(files.Write(1, "line\r\n"));

  // The rows run in order on one OpenFiles and build on each other. FuncKey.TXT is opened as
  // number 2, may be opened again for reading as 3, and is then refused for writing as 4. The log,
  // open for appending, is refused even for reading, also under a path with "..".
  const struct {
    const char* name;
    fs::path file;
    OpenFiles::Mode mode;
    int number;
    int answer;
  } cases[] = {
      {"log again for reading", log, OpenFiles::Mode::Input, 2, OpenFiles::kFileAlreadyOpen},
      {"log again by another name", temp / "folder" / ".." / "ZORNIKA.LOG", OpenFiles::Mode::Output,
       2, OpenFiles::kFileAlreadyOpen},
      {"number in use", data, OpenFiles::Mode::Input, 1, OpenFiles::kFileAlreadyOpen},
      {"number 0", data, OpenFiles::Mode::Input, 0, OpenFiles::kBadFileNumber},
      {"number 256", data, OpenFiles::Mode::Input, 256, OpenFiles::kBadFileNumber},
      {"missing file", temp / "none.txt", OpenFiles::Mode::Input, 2, OpenFiles::kFileNotFound},
      {"missing folder", temp / "none" / "a.txt", OpenFiles::Mode::Output, 2,
       OpenFiles::kPathNotFound},
      {"a folder", temp / "folder", OpenFiles::Mode::Input, 2, OpenFiles::kPathFileAccess},
      {"data for random access", data, OpenFiles::Mode::Random, 2, 0},
      {"data again for reading", data, OpenFiles::Mode::Input, 3, 0},
      {"data again for writing", data, OpenFiles::Mode::Output, 4, OpenFiles::kFileAlreadyOpen},
  };
  for (const auto& c : cases) {
    ustring reason;
    EXPECT_EQ(files.Open(c.file, c.mode, c.number, &reason), c.answer) << c.name;
    EXPECT_EQ(reason.empty(), c.answer == 0) << c.name;
  }
  // The log as 1 and the data file as 2 and 3; the refused opens took no number.
  EXPECT_EQ(files.Count(), 3);
  // With a file open twice the lower number is answered; once 2 is closed it is 3.
  EXPECT_EQ(files.NumberOf(data), 2);
  EXPECT_EQ(files.NumberOf(temp / "folder" / ".." / "ZORNIKA.LOG"), 1);
  EXPECT_EQ(files.PathOf(3), data);

  files.Close(2);
  // Closing a number that is already closed, or was never opened, does nothing.
  files.Close(2);
  files.Close(200);
  // The lowest free number is given, so 2 comes back while 3 is still in use.
  EXPECT_EQ(files.FreeFile(), 2);
  EXPECT_EQ(files.NumberOf(data), 3);
  files.CloseAll();
  EXPECT_EQ(files.Count(), 0);
  EXPECT_EQ(files.FreeFile(), 1);
  EXPECT_FALSE(files.Write(1, "late"));
  EXPECT_EQ(ReadBytes(log), "line\r\n");
}

TEST(OpenFiles, ARunsFilesAreClosedWithIt) {
  TempFolder temp("qx_files");
  int fd = -1;
  {
    OpenFiles files;
    ASSERT_EQ(files.Open(temp / "a", OpenFiles::Mode::Output, files.FreeFile()), 0);
    fd = files.Descriptor(1);
    ASSERT_GE(fd, 0);
  }
  // fcntl fails on a closed descriptor. Nothing may open a file between the end of the block and
  // this check, since the system could hand out the same descriptor again.
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

}  // namespace
}  // namespace qx::analysis
