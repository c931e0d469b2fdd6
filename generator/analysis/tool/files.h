// Files of the analysis on the host: CP932 text files, whole-file replacement, containment in
// folders, the read-only mark, the files a run holds open. Paths here are host paths; a Windows
// text becomes one through qx::winapi::HostPath.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

// Lines as the bytes of a CP932 text file, each ending in CR LF; a character with no CP932 form
// becomes "?".
std::string TextBytes(const std::vector<ustring>& lines);
// Replaces the whole file with `bytes`: a temporary file beside it, made exclusively and never
// through a link, written and fsynced, then renamed over the file, and the folder fsynced. On any
// failure the old file stays as it was, the temporary file is removed, and `reason` says why.
// Temporary files of the same file that a killed run left behind are removed first.
// A link in the file's place is itself replaced by the new file; what it pointed to is left
// alone. The new file keeps the old one's permission bits (a read-only file stays read-only).
bool ReplaceFile(const std::filesystem::path& file, std::string_view bytes,
                 ustring* reason = nullptr);
// One file of several replaced together; `read_only` leaves the new file without write bits.
struct Replacement {
  std::filesystem::path file;
  std::string_view bytes;
  bool read_only = false;
};
// Replaces every file or none, each as ReplaceFile does. Two renames cannot be one, so all that
// can fail comes before the first new file is put in place: every temporary file written and
// synced, then every old file renamed aside (a folder, an immutable file or one the folder's
// rules keep in place refuses here). Only then are the new files renamed in and the old ones
// removed; a failure on the way puts every old file back. On failure `failed` is the index of
// the file `reason` is about. A crash between the two steps leaves an old file beside its place
// as ".NAME.<digits>~old".
bool ReplaceFiles(const std::vector<Replacement>& files, ustring* reason = nullptr,
                  size_t* failed = nullptr);
// True when `path`, with its links followed and ".." resolved, lies below one of `folders`
// (resolved the same way). A folder is not below itself.
bool InsideFolders(const std::filesystem::path& path,
                   const std::vector<std::filesystem::path>& folders);

// The read-only attribute as permission bits: read-only when the owner may not write. Setting it
// takes every write bit away; clearing it gives the owner's back. A link is refused (false, with
// `reason`), so the mark never lands on a file elsewhere.
std::optional<bool> IsReadOnly(const std::filesystem::path& file, ustring* reason = nullptr);
bool SetReadOnly(const std::filesystem::path& file, bool read_only, ustring* reason = nullptr);

// The files a run holds open, by file number as the Basic language numbers them (1 to 255), so
// that the end of the run closes all of them. Opening for Output or Append a file that is open
// already, under any number and by any name, is refused with error 55 (Input, Random and Binary
// may open one file twice, as the Basic language allows).
class OpenFiles {
 public:
  enum class Mode { Input, Output, Append, Random, Binary };
  // The Basic error numbers answered.
  static constexpr int kBadFileNumber = 52, kFileNotFound = 53, kFileAlreadyOpen = 55,
                       kTooManyFiles = 67, kPathFileAccess = 75, kPathNotFound = 76;

  OpenFiles() = default;
  ~OpenFiles() { CloseAll(); }
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  // The lowest number not in use; 0 when all are.
  int FreeFile() const;
  // Opens the file on `number`: 0, or a Basic error number with `reason`. Output truncates and
  // makes the file; Append and Random and Binary make it when missing; Random and Binary fall back
  // to reading only when the file may not be written.
  int Open(const std::filesystem::path& file, Mode mode, int number, ustring* reason = nullptr);
  bool IsOpen(int number) const;
  // The number the file is open on (the first, when several), by identity rather than by name.
  std::optional<int> NumberOf(const std::filesystem::path& file) const;
  // The descriptor behind a number; -1 when it is closed.
  int Descriptor(int number) const;
  std::optional<std::filesystem::path> PathOf(int number) const;
  // Writes all of `bytes` at the file's position (Append: at its end). False with `reason`.
  bool Write(int number, std::string_view bytes, ustring* reason = nullptr);
  // A closed or unknown number is nothing to do.
  void Close(int number);
  void CloseAll();
  int Count() const;

 private:
  struct Entry {
    int fd = -1;
    Mode mode = Mode::Input;
    std::filesystem::path path;
    unsigned long long dev = 0, ino = 0;
  };
  static constexpr int kNumbers = 255;
  Entry entries_[kNumbers + 1];
};

}  // namespace qx::analysis
