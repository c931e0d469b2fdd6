// What the programs ask of the system itself: the platform test of the setup toolkit, the
// Windows folder, and the lock that keeps a program from running twice. Free functions: each
// answers from this host directly, and a test sets the platform answer or the environment
// rather than putting a double in place.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace qx::winapi {

// The setup toolkit's platform test: 2 unless a test or a program set another answer. With 2 the
// programs take their Windows 95 branches, whose Start-menu entries are plain files like the
// desktop's entry files.
long GetWinPlatform();
void SetWinPlatform(long answer);
// True when the platform answer has the bit of value 2.
bool IsWin95();

// The folder that stands in for the Windows folder: the user's state folder ($XDG_STATE_HOME, or
// ~/.local/state when that is unset, empty or relative), made when missing unless `make` is false
// (a caller that only looks for files there). None when it cannot be made or named; `reason` then
// says why.
std::optional<std::filesystem::path> WindowsFolder(text::ustring* reason = nullptr,
                                                   bool make = true);
// The same folder as a Windows text (through the path rules in use); "" when it cannot be made,
// as Windows answers 0.
text::ustring GetWindowsDirectoryA();

// One running copy of a program per folder and per set of data files, whoever runs it: the file
// ".<program>.lock" in the folder, held with an exclusive lock for as long as this object lives,
// and a lock on each data file itself, so two folders whose files are links (symbolic or hard) or
// mounts of one set run one copy between them. The lock file is made readable by every user
// whatever the umask, so another user's start finds it held. Programs of other names lock their
// own files in the same folder. There is no lock elsewhere: a folder that takes no new file
// (read-only, missing), or anything but a regular file in the lock's place (a link, a folder, a
// FIFO, a file the user cannot read), stops the start with the reason.
class InstanceLock {
 public:
  // A data file the program keeps, by any name that reaches it.
  struct DataFile {
    std::filesystem::path path;
    // Made empty when missing (as the program's first open would, only earlier: the lock needs
    // the file itself). Without it a missing file is the program's own open's to report.
    bool make = true;
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&& other) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // False when another holder has the program's lock for that folder or for one of `files`, and
  // when no lock can be taken at all: a program never runs unguarded. In the second case `reason`
  // (when given) names the folder or the file, why, and what to do; it is left empty for another
  // holder. A data file that cannot be opened at all is left to the program's own open, which
  // says why and writes nothing to it. `program` is a plain name: one with a "/" or a ".." is
  // refused with std::invalid_argument.
  bool Take(const std::filesystem::path& folder, std::string_view program,
            text::ustring* reason = nullptr, const std::vector<DataFile>& files = {});
  bool held() const { return fd_ >= 0; }
  void Release();
  // After a Take that another holder refused: the file it holds (the lock file, or one of
  // `files`), so the copy that ends can say what keeps it from running. Empty otherwise.
  const std::filesystem::path& in_use() const { return in_use_; }

 private:
  int fd_ = -1;
  std::vector<int> data_fds_;
  std::filesystem::path in_use_;
};

}  // namespace qx::winapi
