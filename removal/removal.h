// Gorvina's removal core: which install folder it may work on, the fixed lists of what it removes,
// and the removal itself over POSIX calls. It deletes only what its lists name, directly inside the
// install folder, and the named menu entries inside the one group folder: nothing recursive, no
// link followed, and no folder mounted in the group folder's place (another folder's, as a link).
// The window flow drives it through `RemovalHooks` and shows its results.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace qx::removal {

using text::ustring;
using text::ustring_view;

enum class Product { Zornika, Quellor };

ustring ProductWord(Product p);  // "Zornika" / "Quellor"
ustring ProductName(Product p);  // "ZORNIKA V5 ｱﾌﾟﾘ" / "Ｕｋｚ V5 ｱﾌﾟﾘ"
ustring RemovalTitle(
    Product p);  // product name + " の ｱﾝｲﾝｽﾄｰﾙ": every box's and the progress window's
ustring GroupName(Product p);  // "ZORNIKA V5 ｱﾌﾟﾘの例" / "QUELLOR V5 ｱﾌﾟﾘの例"

// ---- the install folder ---------------------------------------------------------------------

enum class FolderRefusal {
  None,
  NoArgument,
  NotAFolder,       // missing, not a directory, or not readable
  ProtectedFolder,  // "/", the home folder, a system folder or an XDG base folder
  NoMarker,         // no ZORNIKA.ini / QUELLOR.ini that is a regular file
};

struct InstallFolder {
  std::string path;  // canonical, without a trailing "/"
  Product product = Product::Zornika;
  // The folder as it was checked: the removal refuses a folder put in its place since.
  std::uint64_t device = 0, inode = 0;
  ustring Display() const;         // path + "/", as the progress window and the write test show it
  ustring DisplayNoSlash() const;  // as the folder box shows it
};

// The command line's folder checked before anything happens. Both markers present: Zornika.
std::optional<InstallFolder> CheckInstallFolder(std::string_view argument,
                                                FolderRefusal* why = nullptr);

// ---- the lists ------------------------------------------------------------------------------

// Entries of the Windows and System folders have no counterpart here: shown and counted only.
enum class ListFolder { Install, Windows, System };

struct ListedFile {
  ListFolder folder = ListFolder::Install;
  std::string name;
};

inline constexpr int kProgressTotal = 55;

std::vector<ListedFile> RemoveFileListEntries(Product p);  // 53 entries, the settings file last
std::vector<ListedFile> RemoveExtraFilesEntries();

struct MenuEntry {
  ustring title;          // the entry's Name=
  std::string file_name;  // its fixed .desktop file in the group folder
};

std::vector<MenuEntry> StartMenuEntries(Product p);  // twelve, in removal order
std::string StartMenuFolderName(Product p);          // fixed ASCII folder of the group
// $XDG_DATA_HOME/applications (absolute value only), else ~/.local/share/applications; none
// without a usable home.
std::optional<std::string> ApplicationsFolder();

// ---- the removal ----------------------------------------------------------------------------

enum class FileOutcome {
  Removed,     // one or more case-blind matches unlinked
  Missing,     // nothing of that name
  LeftFolder,  // the name is a directory: left in place
  Failed,      // a match could not be unlinked (errno kept)
  NotTouched,  // Windows or System folder entry
  Stopped,     // the user stopped here: not removed, not counted
};

struct FileRecord {
  ListedFile entry;
  FileOutcome outcome = FileOutcome::Missing;
  int error = 0;
};

enum class MenuOutcome { Removed, Missing, LeftFolder, Failed, NoBranch };

struct MenuRecord {
  MenuEntry entry;
  MenuOutcome outcome = MenuOutcome::Missing;
};

struct RemovalHooks {
  // The file about to go, as the progress window shows it (folder + name).
  std::function<void(const ustring& shown)> show_file;
  // One pass of pending window events: the stop button can set the abort flag meanwhile.
  std::function<void()> pending_events;
  // The stop question, asked when the abort flag was set; true: stop here.
  std::function<bool()> confirm_stop;
  // The bar at the given fraction (`DrawProgress`).
  std::function<void(float fraction)> draw_progress;
};

enum class RunEnd { Completed, Stopped };

class Remover {
 public:
  // `windows_folder`: the Windows folder stand-in with its trailing "/", only shown before the
  // names of its entries.
  Remover(InstallFolder folder, RemovalHooks hooks, ustring windows_folder = {});
  ~Remover();
  Remover(const Remover&) = delete;
  Remover& operator=(const Remover&) = delete;

  const InstallFolder& folder() const { return folder_; }

  // The whole removal in its order: the bar full, the list, the extra files, the bar empty, the
  // menu group and the folder. A stop ends it at that file: nothing later goes.
  RunEnd Run();

  // The stop button: the removal asks at its next file whether to stop.
  void RequestStop() { abort_flag_ = true; }

  bool RemoveFileList();    // false: the user stopped at a file
  bool RemoveExtraFiles();  // likewise; the count goes on
  bool RemoveOneFile(const ListedFile& entry);

  // The menu entries, the group folder and the install folder; the answers are kept below.
  bool RemoveStartMenuAndFolder();
  bool SetStartMenuGroup(const ustring& group);
  void RemoveStartMenuItem(const MenuEntry& entry);
  int RemoveStartMenuGroup();  // 1 removed (or already gone), 0 not
  bool RemoveFolder();         // one rmdir: true when the folder went

  int progress_count() const { return progress_count_; }
  const std::vector<FileRecord>& files() const { return files_; }
  const std::vector<MenuRecord>& menu_entries() const { return menu_; }
  bool group_removed() const { return group_removed_; }
  bool folder_removed() const { return folder_removed_; }
  const std::string& group_folder() const { return group_folder_; }

 private:
  bool PassAndAskStop();
  void Count();

  InstallFolder folder_;
  RemovalHooks hooks_;
  ustring windows_folder_;
  int dir_fd_ = -1;
  bool opened_ = false;  // the checked folder itself was opened
  bool abort_flag_ = false;
  int progress_count_ = 0;
  std::vector<FileRecord> files_;
  std::vector<MenuRecord> menu_;
  ustring group_;
  std::string group_folder_;
  bool group_removed_ = false;
  bool folder_removed_ = false;
};

// ---- small routines that keep a meaning here --------------------------------------------

// True when the names are equal without regard to ASCII case.
bool SameNameNoCase(std::string_view a, std::string_view b);

}  // namespace qx::removal
