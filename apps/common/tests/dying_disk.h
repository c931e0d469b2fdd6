// A disk that dies at the `nth` call of the unit layer (undo_journal.h: writes, flushes, cuts and
// the journal's removal, the data file's mark set and taken off, counted together from 1): that
// call fails, and so does every call after it, reads included, as on a disk that stopped answering.
// None of them reaches the disk.
//
// What the disk then holds is what the next start finds; `Restart` puts the folder back to it,
// either way a disk may have kept it: `Reached`, every call before the failing one reached the
// disk (the system wrote its caches out in time); `Flushed`, only what a flush put there did
// (each file as of its last flush, its mark with it, the folder's entries as of the folder's last
// flush, so a file removed or made since is back or gone).
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "apps/common/undo_journal.h"
#include "platform/testing/tests/support.h"

namespace qx::apps::test {

class DyingDisk {
 public:
  enum class Kept { Reached, Flushed };

  DyingDisk(const std::filesystem::path& folder, int nth) : saved_(file_calls()) {
    State& s = state();
    s = State{};
    s.folder = folder;
    s.left = nth;
    s.flushed_names = Names();
    for (const auto& [name, ino] : s.flushed_names)
      s.flushed_bytes[ino] = {qx::testing::ReadBytes(folder / name), MarkOf(folder / name)};
    FileCalls& c = file_calls();
    c.pwrite = [](int fd, const void* b, size_t n, off_t at) -> ssize_t {
      return Step() ? ::pwrite(fd, b, n, at) : -1;
    };
    c.ftruncate = [](int fd, off_t length) { return Step() ? ::ftruncate(fd, length) : -1; };
    c.unlink = [](const char* path) { return Step() ? ::unlink(path) : -1; };
    c.fsetxattr = [](int fd, const char* name, const void* v, size_t n, int flags) {
      return Step() ? ::fsetxattr(fd, name, v, n, flags) : -1;
    };
    c.fremovexattr = [](int fd, const char* name) {
      return Step() ? ::fremovexattr(fd, name) : -1;
    };
    c.pread = [](int fd, void* b, size_t n, off_t at) -> ssize_t {
      return state().died ? (errno = EIO, -1) : ::pread(fd, b, n, at);
    };
    c.fsync = [](int fd) {
      if (!Step()) return -1;
      const int r = ::fsync(fd);
      if (r == 0) Flushed(fd);
      return r;
    };
  }
  ~DyingDisk() { file_calls() = saved_; }
  DyingDisk(const DyingDisk&) = delete;
  DyingDisk& operator=(const DyingDisk&) = delete;

  // Whether the disk died: its `nth` call was made.
  bool died() const { return state().died; }

  // Every regular file of the folder as the disk kept it; the disk works again.
  void Restart(Kept kept) {
    State& s = state();
    std::map<std::string, OnDisk> files;
    if (!s.died) {
      files = Now();
    } else if (kept == Kept::Reached) {
      files = s.reached;
    } else {
      for (const auto& [name, ino] : s.flushed_names) files[name] = s.flushed_bytes[ino];
    }
    // A file kept is the same file (its inode, which its mark names), written over.
    for (const auto& [name, ino] : Names())
      if (!files.count(name)) std::filesystem::remove(s.folder / name);
    for (const auto& [name, file] : files) {
      const std::filesystem::path path = s.folder / name;
      qx::testing::WriteBytes(path, file.bytes);
      if (file.mark.empty())
        ::removexattr(path.c_str(), kMark);
      else
        ::setxattr(path.c_str(), kMark, file.mark.data(), file.mark.size(), 0);
    }
    file_calls() = saved_;
  }

 private:
  static constexpr const char* kMark = "user.qx.undo";
  // A file as the disk keeps it: its bytes and its mark.
  struct OnDisk {
    std::string bytes, mark;
  };
  static std::string MarkOf(const std::string& path) {
    char value[8192];
    const ssize_t n = ::getxattr(path.c_str(), kMark, value, sizeof value);
    return n > 0 ? std::string(value, static_cast<size_t>(n)) : std::string();
  }
  struct State {
    std::filesystem::path folder;
    int left = 0;
    bool died = false;
    std::map<std::string, OnDisk> reached;       // the files when it died
    std::map<std::string, ino_t> flushed_names;  // the folder's entries as of its last flush
    std::map<ino_t, OnDisk> flushed_bytes;       // each file as of its last flush
  };
  static State& state() {
    static State s;
    return s;
  }

  // The folder's regular files by name.
  static std::map<std::string, ino_t> Names() {
    std::map<std::string, ino_t> names;
    for (const auto& entry : std::filesystem::directory_iterator(state().folder)) {
      struct stat st {};
      if (::lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
        names[entry.path().filename().string()] = st.st_ino;
    }
    return names;
  }
  static std::map<std::string, OnDisk> Now() {
    std::map<std::string, OnDisk> files;
    for (const auto& [name, ino] : Names()) {
      const std::string path = (state().folder / name).string();
      files[name] = {qx::testing::ReadBytes(path), MarkOf(path)};
    }
    return files;
  }

  // Whether the call may go on; false (EIO) from the failing one on.
  static bool Step() {
    State& s = state();
    if (!s.died && --s.left == 0) {
      s.died = true;
      s.reached = Now();
    }
    if (s.died) errno = EIO;
    return !s.died;
  }

  static void Flushed(int fd) {
    State& s = state();
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
      s.flushed_names = Names();
      return;
    }
    // The file may be open for writing only.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    s.flushed_bytes[st.st_ino] = {qx::testing::ReadBytes(path), MarkOf(path)};
  }

  FileCalls saved_;
};

inline const char* KeptName(DyingDisk::Kept kept) {
  return kept == DyingDisk::Kept::Reached ? "Reached" : "Flushed";
}

// A program's write on a disk that died at one of its calls, and the program's next start.
struct DyingWrite {
  bool announced = false;         // the screen said it was written
  std::vector<std::string> said;  // the boxes about the data file at the write
  std::vector<std::string> told;  // the boxes about it at the next start
  bool there = false;             // the next start found the write in the file
};

// What the screen said is what the next start finds: a write announced is there, and nothing is
// told; one refused with a box left `file` as `before`; one announced with the box that the disk
// did not confirm it (naming it: `unsure`) is there, or the next start's box names it (`undone`)
// and the file is as before. The answer: whether it was the unsure case.
inline bool SaidIsFound(const DyingWrite& w, const std::filesystem::path& file,
                        const std::string& before, const std::string& unsure,
                        const std::string& undone) {
  const auto has = [](const std::string& box, const std::string& part) {
    return box.find(part) != std::string::npos;
  };
  if (!w.announced) {
    EXPECT_FALSE(w.said.empty());
    EXPECT_TRUE(qx::testing::FileHolds(file, before));
    return false;
  }
  if (w.said.empty()) {
    EXPECT_TRUE(w.there);
    EXPECT_TRUE(w.told.empty());
    return false;
  }
  EXPECT_EQ(w.said.size(), 1u);
  EXPECT_TRUE(has(w.said[0], unsure)) << w.said[0];
  if (w.there) {
    EXPECT_TRUE(w.told.empty());
  } else {
    EXPECT_TRUE(qx::testing::FileHolds(file, before));
    EXPECT_EQ(w.told.size(), 1u);
    if (!w.told.empty()) {
      EXPECT_TRUE(has(w.told[0], undone)) << w.told[0];
    }
  }
  return true;
}

// The boxes from the `from`th on that name `file_name`.
inline std::vector<std::string> BoxesAbout(const std::vector<std::string>& prompts, size_t from,
                                           const std::string& file_name) {
  std::vector<std::string> out;
  for (size_t i = from; i < prompts.size(); ++i)
    if (prompts[i].find(file_name) != std::string::npos) out.push_back(prompts[i]);
  return out;
}

}  // namespace qx::apps::test
