/*
 * Decides whether a folder may be removed and then removes the known files, the menu entries and
 * the folder itself. CheckInstallFolder resolves the path, refuses protected places, looks for a
 * product's marker and notes the folder's device and inode. A Remover opens that folder again,
 * checks that it is the same one and deletes by name relative to the open descriptor, so a path
 * swapped later does not redirect the file deletions. Run works through two file lists, then the
 * menu group, then the folder, reporting through optional hooks. Only listed names are deleted and
 * folders go only when empty, so the user's own files stay and keep their folder.
 */
#include "removal/removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "removal/support.h"

namespace qx::removal {

namespace {

// A file descriptor closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Not copyable, since two owners would close the same descriptor number twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Folds a to z only, whatever the locale. Bytes of UTF-8 or other multibyte names stay as they are
// and must match exactly.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length is tested first, as the subtraction would otherwise wrap around for a name shorter
// than the tail.
bool EndsWithNoCase(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && SameNameNoCase(s.substr(s.size() - tail.size()), tail);
}

// The names in an open folder; the folder's own descriptor stays usable.
std::vector<std::string> NamesIn(int dir_fd) {
  std::vector<std::string> names;
  // fdopendir takes over the descriptor it is given and closedir closes it, so it works on a copy.
  const int copy = ::dup(dir_fd);
  if (copy < 0) return names;
  DIR* dir = ::fdopendir(copy);
  // The copy was not taken over when fdopendir fails, so it has to be closed here.
  if (!dir) {
    ::close(copy);
    return names;
  }
  ::rewinddir(dir);  // the copy shares the offset of earlier listings
  // The names are collected before the caller deletes anything, so the folder does not change
  // under the listing.
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Resolves links, "." and ".." to one absolute path; a path with a missing part gives nothing.
// realpath allocates the buffer, hence the free.
std::optional<std::string> Canonical(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return std::nullopt;
  std::string out = real;
  ::free(real);
  return out;
}

// A relative value counts as unset, as the XDG rules ask.
std::optional<std::string> AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (v && v[0] == '/') return std::string(v);
  return std::nullopt;
}

// Takes the fallback when the variable is unset or empty, then splits at colons and drops empty
// and relative parts: "/a::b:/c" adds "/a" and "/c".
void AddEnvList(std::vector<std::string>& out, const char* name, std::string_view fallback) {
  const char* v = std::getenv(name);
  std::string_view list = v && *v ? std::string_view(v) : fallback;
  while (!list.empty()) {
    const size_t colon = list.find(':');
    const std::string_view one = list.substr(0, colon);
    if (!one.empty() && one[0] == '/') out.emplace_back(one);
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
  }
}

// Folders that no removal may take as its install folder, nor any folder above them: the home
// folder, the XDG base folders and the system's own.
std::vector<std::string> GuardedFolders() {
  // Read from the environment afresh at each call. Entries need not exist, because IsGuarded skips
  // those that do not resolve.
  std::vector<std::string> out = {
      "/usr/local/bin", "/usr/local/lib", "/usr/local/share", "/usr/bin", "/usr/lib",
      "/usr/share",     "/usr/sbin",      "/var/lib",         "/var/log", "/etc/xdg"};
  const auto home = AbsoluteEnv("HOME");
  if (home) {
    out.push_back(*home);
    for (const char* sub : {"/.local/share/applications", "/.local/share", "/.local/state",
                            "/.local/bin", "/.config", "/.cache"})
      out.push_back(*home + sub);
  }
  for (const char* name :
       {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"})
    if (const auto v = AbsoluteEnv(name)) out.push_back(*v);
  if (const auto apps = ApplicationsFolder()) out.push_back(*apps);
  AddEnvList(out, "XDG_DATA_DIRS", "/usr/local/share:/usr/share");
  AddEnvList(out, "XDG_CONFIG_DIRS", "/etc/xdg");
  return out;
}

// Expects a path already resolved by Canonical; with a link in it the comparisons below would
// miss.
bool IsGuarded(const std::string& canonical) {
  // "/" and everything directly under it (/usr, /etc, /var, /opt, /bin, /lib*, /home ...).
  if (canonical == "/" || canonical.rfind('/') == 0) return true;
  for (const std::string& g : GuardedFolders()) {
    // The guarded folder is resolved too, so that both sides are compared free of links.
    const auto real = Canonical(g);
    if (!real) continue;
    if (*real == canonical) return true;
    // True when the candidate lies above a guarded folder. "/usr/local" is caught through
    // "/usr/local/bin", while the test for "/" keeps "/usr/lo" from matching by its letters alone.
    // Folders below a guarded one are not caught here, so a program may be installed there.
    if (real->size() > canonical.size() && real->compare(0, canonical.size(), canonical) == 0 &&
        (*real)[canonical.size()] == '/')
      return true;
  }
  return false;
}

// A marker counts only as a regular file that opens for reading, never through a link.
bool HasMarker(int dir_fd, const std::vector<std::string>& names, std::string_view marker) {
  // Several spellings of the marker can stand side by side on a case-sensitive file system, so one
  // that fails the test does not end the search.
  for (const std::string& name : names) {
    if (!SameNameNoCase(name, marker)) continue;
    // O_NONBLOCK keeps the open from hanging on a named pipe. The type is read from the open
    // descriptor, so it is that of the very file opened.
    Fd fd(::openat(dir_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (fd.ok() && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) return true;
  }
  return false;
}

std::optional<InstallFolder> Refuse(FolderRefusal reason, FolderRefusal* why) {
  if (why) *why = reason;
  return std::nullopt;
}

ListedFile InFolder(std::string name) { return {ListFolder::Install, std::move(name)}; }

}  // namespace

bool SameNameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

ustring ProductWord(Product p) { return p == Product::Zornika ? u"Zornika" : u"Quellor"; }
ustring ProductName(Product p) {
  return p == Product::Zornika ? u"ZORNIKA V5 ｱﾌﾟﾘ" : u"Ｕｋｚ V5 ｱﾌﾟﾘ";
}
ustring RemovalTitle(Product p) { return ProductName(p) + u" の ｱﾝｲﾝｽﾄｰﾙ"; }
ustring GroupName(Product p) { return text::UCase(ProductWord(p)) + u" V5 ｱﾌﾟﾘの例"; }

// Ends in a backslash so that RemoveOneFile can append a file name directly.
ustring InstallFolder::Display() const {
  ustring s = text::from_host(path);
  EnsureTrailingBackslash(s);
  return s;
}
ustring InstallFolder::DisplayNoSlash() const { return text::from_host(path); }

// The checks run from cheap to specific, and the first that fails gives the reason. `why` may be
// null; when given, it is set on success too, to None.
std::optional<InstallFolder> CheckInstallFolder(std::string_view argument, FolderRefusal* why) {
  if (why) *why = FolderRefusal::None;
  if (argument.empty()) return Refuse(FolderRefusal::NoArgument, why);
  const auto canonical = Canonical(std::string(argument));
  struct stat st {};
  if (!canonical || ::stat(canonical->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return Refuse(FolderRefusal::NotAFolder, why);
  if (IsGuarded(*canonical)) return Refuse(FolderRefusal::ProtectedFolder, why);
  // The path has no links left after Canonical, so O_NOFOLLOW fails only if a link has taken the
  // folder's place since.
  Fd dir(::open(canonical->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.ok()) return Refuse(FolderRefusal::NotAFolder, why);
  // Taken from the descriptor and not the path, so the device and inode kept in the result belong
  // to the folder whose names are read next.
  if (::fstat(dir.get(), &st) != 0) return Refuse(FolderRefusal::NotAFolder, why);
  const auto names = NamesIn(dir.get());
  InstallFolder found{*canonical, Product::Zornika, static_cast<std::uint64_t>(st.st_dev),
                      static_cast<std::uint64_t>(st.st_ino)};
  // Zornika's marker is asked first, so a folder with both is Zornika's.
  if (HasMarker(dir.get(), names, "ZORNIKA.ini")) return found;
  found.product = Product::Quellor;
  if (HasMarker(dir.get(), names, "QUELLOR.ini")) return found;
  return Refuse(FolderRefusal::NoMarker, why);
}

// The order is the order of removal. Entries marked System or Windows are shown and counted, but
// RemoveOneFile deletes nothing for them.
std::vector<ListedFile> RemoveFileListEntries(Product p) {
  std::vector<ListedFile> list = {{ListFolder::System, "Comdlg32.ocx"}};
  for (const char* name :
       {"Qx_sup32.dll", "Funckey.txt", "Qx_msgl0.bas", "Qx_proc.bas",  "Qx_rsmr.bas",
        "Mefra.ico",    "mefra",       "Mefra.smr",    "Hatmtcd.fil",  "Syohncd.fil",
        "Mefracd.fil",  "Refer.hlp",   "Prom.hlp",     "Appoprth.hlp", "ZORNIKA.wri",
        "Contract.txt", "Mefra.frm",   "Mefra.frx",    "Mefra.d01",    "Mefracd.f01",
        "Mefradt.f01",  "Mefrakn.f01", "Mefragk.f01",  "Hatmtcd.f01",  "Hatmtnm.f01",
        "Syohncd.f01",  "Syohnnm.f01", "Mefraks.f01",  "Syohntk.f01",  "Number.f01",
        "Mefra.vbp",    "kobix",       "Kobixcd.fil",  "Videocd.fil",  "Kyaku.fil",
        "walnu",        "zornikas",    "dervalt",      "Dervalt.fil",  "Buten.fil",
        "Sikaku.fil",   "Syoku.fil",   "Yaku.fil",     "Walnucd.fil",  "Hovak.dct",
        "Affix.dct",    "Affixe.dct",  "Keywd.dct",    "hovak2",       "Mefra.vbw"})
    list.push_back(InFolder(name));
  list.push_back({ListFolder::Windows, "Gorv@Apv.exe"});
  // The marker goes last in this list. A run stopped before it can be started again, since
  // CheckInstallFolder still finds the marker.
  list.push_back(InFolder(text::to_utf8(ProductWord(p)) + ".ini"));
  return list;
}

std::vector<ListedFile> RemoveExtraFilesEntries() {
  std::vector<ListedFile> list = {{ListFolder::Windows, "SetupApp.exe"}};
  // The instance locks and the batch tool would otherwise keep the folder.
  for (const char* name : {"Mefra.psi", "Zornika.log", ".mefra.lock", ".kobix.lock", ".walnu.lock",
                           ".zornikas.lock", ".dervalt.lock", ".hovak2.lock", "zornikas_batch"})
    list.push_back(InFolder(name));
  return list;
}

// The first text is the entry's caption, the second the file that RemoveStartMenuItem deletes; one
// set of file names serves both products.
std::vector<MenuEntry> StartMenuEntries(Product p) {
  const ustring word = text::UCase(ProductWord(p));
  return {
      {u"操作方法", "operating-help.desktop"},
      {u"受注", "order-entry.desktop"},
      {u"ﾚﾝﾀﾙﾋﾞﾃﾞｵ", "video-rental.desktop"},
      {u"得意先管理", "customer-master.desktop"},
      {u"人事管理", "personnel.desktop"},
      {word, "development-tool.desktop"},
      {u"項目辞書登録", "item-dictionary.desktop"},
      {u"参考資料", "reference.desktop"},
      {u"注文書", "order-form.desktop"},
      {u"ZORNIKA とは？", "introduction.desktop"},
      {u"補足説明資料", "supplement.desktop"},
      {u"ｱﾝｲﾝｽﾄｰﾙ", "uninstall.desktop"},
  };
}

// A single path part with no slash, which SetStartMenuGroup appends to the applications folder.
std::string StartMenuFolderName(Product p) {
  return p == Product::Zornika ? "zornika-v5-apps" : "quellor-v5-apps";
}

// XDG_DATA_HOME wins over HOME. With neither set to an absolute path there is no answer, and the
// menu steps then leave everything alone.
std::optional<std::string> ApplicationsFolder() {
  if (const auto data = AbsoluteEnv("XDG_DATA_HOME")) return *data + "/applications";
  if (const auto home = AbsoluteEnv("HOME")) return *home + "/.local/share/applications";
  return std::nullopt;
}

// ---- Remover --------------------------------------------------------------------------------

Remover::Remover(InstallFolder folder, RemovalHooks hooks, ustring windows_folder)
    : folder_(std::move(folder)),
      hooks_(std::move(hooks)),
      windows_folder_(std::move(windows_folder)) {
  // Opened anew by path, because time has passed since CheckInstallFolder looked, with the user's
  // questions in between.
  dir_fd_ = ::open(folder_.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  // Device and inode together identify the folder. If they differ from those noted, opened_ stays
  // false, the files are recorded as failed and RemoveFolder refuses.
  opened_ = dir_fd_ >= 0 && ::fstat(dir_fd_, &st) == 0 &&
            static_cast<std::uint64_t>(st.st_dev) == folder_.device &&
            static_cast<std::uint64_t>(st.st_ino) == folder_.inode;
  if (!opened_ && dir_fd_ >= 0) {
    // Another folder now stands at that path: nothing in it is touched.
    ::close(dir_fd_);
    dir_fd_ = -1;
  }
}

// RemoveFolder sets the descriptor to -1 after closing it, so it is not closed a second time here.
Remover::~Remover() {
  if (dir_fd_ >= 0) ::close(dir_fd_);
}

// Answers true to go on. Events run first, so a stop clicked during them is seen at once, before
// the next file. The flag is cleared before the question, so a no is not followed by the same
// question at the next file. Without a confirm_stop hook the request is dropped and the run goes
// on.
bool Remover::PassAndAskStop() {
  if (hooks_.pending_events) hooks_.pending_events();
  if (!abort_flag_) return true;
  abort_flag_ = false;
  return !(hooks_.confirm_stop && hooks_.confirm_stop());
}

// Hands on the share still to do, not the share done: after a quarter of kProgressTotal the hook
// gets 0.75.
void Remover::Count() {
  ++progress_count_;
  if (hooks_.draw_progress)
    hooks_.draw_progress(1.0f - static_cast<float>(progress_count_) / kProgressTotal);
}

// Resets the count, which RemoveExtraFiles then carries on, so this list must come first. False
// means that the user stopped the run, not that a file failed.
bool Remover::RemoveFileList() {
  progress_count_ = 0;
  for (const ListedFile& f : RemoveFileListEntries(folder_.product))
    if (!RemoveOneFile(f)) return false;
  if (hooks_.pending_events) hooks_.pending_events();
  return true;
}

bool Remover::RemoveExtraFiles() {
  for (const ListedFile& f : RemoveExtraFilesEntries())
    if (!RemoveOneFile(f)) return false;
  if (hooks_.pending_events) hooks_.pending_events();
  return true;
}

namespace {

// Several spellings may match one name, so removed and left_folder can both be true; error keeps
// the last failure.
struct Unlinked {
  bool removed = false, left_folder = false;
  int error = 0;
};

// Every case-blind match of `name` directly in the folder: links and files go, folders stay.
Unlinked UnlinkMatches(int dir_fd, std::string_view name) {
  Unlinked u;
  // Reported as an error and not as an empty folder, so that the files count as failed instead of
  // missing.
  if (dir_fd < 0) {
    u.error = EBADF;
    return u;
  }
  for (const std::string& found : NamesIn(dir_fd)) {
    if (!SameNameNoCase(found, name)) continue;
    struct stat st {};
    // The entry itself is examined, not what it points to: a link to a folder is deleted as a
    // link, and its target stays.
    if (::fstatat(dir_fd, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      u.left_folder = true;
    } else if (::unlinkat(dir_fd, found.c_str(), 0) == 0) {
      u.removed = true;
    } else if (errno != ENOENT) {
      // A name that vanished between listing and deleting is no failure, so ENOENT is passed over.
      u.error = errno;
    }
  }
  return u;
}

// Whether `dir` lies on the mount of `parent`. A folder mounted there (a bind mount of another
// folder, on this file system too) is another folder's, as a link would be.
bool OnParentsMount(int parent, int dir) {
  struct statx p {
  }, d{};
  const unsigned want = STATX_MNT_ID | STATX_INO;
  // When the question cannot be answered, the folder counts as mounted and is left alone.
  if (::statx(parent, "", AT_EMPTY_PATH, want, &p) != 0 ||
      ::statx(dir, "", AT_EMPTY_PATH, want, &d) != 0)
    return false;
  // The attribute means something only if the mask says the system reports it. Mount ids come
  // next, where both calls supplied them.
  if ((d.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (d.stx_attributes & STATX_ATTR_MOUNT_ROOT))
    return false;
  if ((p.stx_mask & STATX_MNT_ID) && (d.stx_mask & STATX_MNT_ID) && p.stx_mnt_id != d.stx_mnt_id)
    return false;
  // The last test compares devices, which by itself would not notice a bind mount within one file
  // system.
  return p.stx_dev_major == d.stx_dev_major && p.stx_dev_minor == d.stx_dev_minor;
}

// The group folder opened where it stands, never through a link or a mount: -1 with errno
// (ENOENT when missing, ELOOP for a link, EXDEV for a folder mounted there).
int OpenGroupFolder(const std::string& path) {
  // Splits off the last part: "/a/b" gives "/a" and "b", "/b" gives "/" and "b". No slash or a
  // trailing one leaves no name to open and is refused.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) {
    errno = EINVAL;
    return -1;
  }
  const std::string parent_path = slash == 0 ? "/" : path.substr(0, slash);
  // Links on the way to the parent are followed; only the last part, the group folder, must not be
  // one.
  const Fd parent(::open(parent_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parent.ok()) return -1;
  const int group = ::openat(parent.get(), path.c_str() + slash + 1,
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (group < 0) return -1;
  if (!OnParentsMount(parent.get(), group)) {
    ::close(group);
    // Set after the close, which could change errno itself.
    errno = EXDEV;
    return -1;
  }
  return group;
}

}  // namespace

// Answers false only when the user stops; a failed deletion is recorded and the run continues. For
// a help file such as "Refer.hlp" it also deletes "Refer.gid", and the outcome of that is not
// recorded.
bool Remover::RemoveOneFile(const ListedFile& entry) {
  const bool here = entry.folder == ListFolder::Install;
  if (hooks_.show_file)
    hooks_.show_file((here ? folder_.Display() : windows_folder_) + text::from_host(entry.name));
  FileRecord record{entry, FileOutcome::NotTouched, 0};
  if (here) {
    // The name is shown before this pause, so the window can paint it. A stopped entry is recorded
    // but not counted.
    if (!PassAndAskStop()) {
      record.outcome = FileOutcome::Stopped;
      files_.push_back(record);
      return false;
    }
    const Unlinked u = UnlinkMatches(dir_fd_, entry.name);
    record.error = u.error;
    // One outcome stands for all matches, the worst first. If "Mefra.ico" is a file and
    // "MEFRA.ICO" a folder, the file goes and the record says LeftFolder.
    record.outcome = u.error         ? FileOutcome::Failed
                     : u.left_folder ? FileOutcome::LeftFolder
                     : u.removed     ? FileOutcome::Removed
                                     : FileOutcome::Missing;
    // The help engine's index goes with its help file; a missing one is no error.
    if (EndsWithNoCase(entry.name, ".HLP"))
      UnlinkMatches(dir_fd_, entry.name.substr(0, entry.name.size() - 4) + ".gid");
  }
  files_.push_back(record);
  Count();
  return true;
}

// The entries go before their group and the group before the install folder, as a folder can be
// removed only once it is empty. Failures are kept in group_removed_ and folder_removed_; the
// answer itself is true either way.
bool Remover::RemoveStartMenuAndFolder() {
  SetStartMenuGroup(GroupName(folder_.product));
  for (const MenuEntry& e : StartMenuEntries(folder_.product)) RemoveStartMenuItem(e);
  group_removed_ = RemoveStartMenuGroup() == 1;
  folder_removed_ = RemoveFolder();
  return true;
}

bool Remover::SetStartMenuGroup(const ustring& group) {
  group_ = group;
  const auto apps = ApplicationsFolder();
  // An empty path means there is no place for a menu, and the later menu steps test for that.
  group_folder_ = apps ? *apps + "/" + StartMenuFolderName(folder_.product) : std::string();
  return true;
}

void Remover::RemoveStartMenuItem(const MenuEntry& entry) {
  if (hooks_.pending_events) hooks_.pending_events();
  MenuRecord record{entry, MenuOutcome::NoBranch};
  if (IsWin95() && !group_folder_.empty()) {
    // The group folder itself is never followed through a link or into a mount, at each entry:
    // one may stand there since the last.
    Fd group(OpenGroupFolder(group_folder_));
    struct stat st {};
    // errno still comes from OpenGroupFolder here; a call placed between the two could overwrite
    // it.
    if (!group.ok())
      record.outcome = errno == ENOENT ? MenuOutcome::Missing : MenuOutcome::Failed;
    else if (::fstatat(group.get(), entry.file_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      record.outcome = MenuOutcome::Missing;
    else if (S_ISDIR(st.st_mode))
      record.outcome = MenuOutcome::LeftFolder;
    else
      record.outcome = ::unlinkat(group.get(), entry.file_name.c_str(), 0) == 0
                           ? MenuOutcome::Removed
                           : MenuOutcome::Failed;
  }
  menu_.push_back(record);
}

// Answers 1 when the group is gone, which includes one that was not there, and 0 when it remains
// or was not touched.
int Remover::RemoveStartMenuGroup() {
  if (hooks_.pending_events) hooks_.pending_events();
  if (!IsWin95() || group_folder_.empty()) return 0;
  struct stat st {};
  if (::lstat(group_folder_.c_str(), &st) != 0) return errno == ENOENT ? 1 : 0;
  // The descriptor lives only for this test and is closed again before the rmdir.
  if (!S_ISDIR(st.st_mode) || !Fd(OpenGroupFolder(group_folder_)).ok()) return 0;
  // rmdir takes only an empty folder and never goes through a link.
  return ::rmdir(group_folder_.c_str()) == 0 ? 1 : 0;
}

bool Remover::RemoveFolder() {
  if (hooks_.pending_events) hooks_.pending_events();
  // Closed before the folder is removed, and later deletions through it are then refused by
  // UnlinkMatches.
  if (dir_fd_ >= 0) ::close(dir_fd_);
  dir_fd_ = -1;
  if (!opened_) return false;
  struct stat st {};
  if (::lstat(folder_.path.c_str(), &st) != 0) return errno == ENOENT;
  // Compared again, since rmdir works by path and another folder may have taken the place during
  // the run. A folder already gone counts as removed.
  if (static_cast<std::uint64_t>(st.st_dev) != folder_.device ||
      static_cast<std::uint64_t>(st.st_ino) != folder_.inode)
    return false;
  return ::rmdir(folder_.path.c_str()) == 0;
}

// A stop is possible during the two file lists only; it skips the menu and the folder. Once the
// menu step begins, pending events are still handled but the stop request is no longer looked at.
RunEnd Remover::Run() {
  if (hooks_.draw_progress) hooks_.draw_progress(1.0f);
  if (!RemoveFileList() || !RemoveExtraFiles()) return RunEnd::Stopped;
  if (hooks_.draw_progress) hooks_.draw_progress(-0.01f);
  RemoveStartMenuAndFolder();
  return RunEnd::Completed;
}

}  // namespace qx::removal
