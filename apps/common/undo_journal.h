// The undo journal of a record file: before a unit changes the file, what it is about to change
// (the file's length and the old bytes of every place it writes over) goes to a file beside it,
// ".<name>.undo", and reaches the disk with its folder entry. The unit is written and put on
// disk, then the journal is removed. A journal found later belongs to a unit that was cut off
// (killed, power lost): rolling it back puts the file as it was before that unit. A journal that
// is not whole was cut off before the unit touched the file and is only removed. The data file's
// own format is unchanged, so other programs read it as before.
//
// A writer holds an exclusive flock on the data file from before the journal is written until it
// is removed; a journal whose file is locked by someone else is a unit in progress, never rolled
// back.
//
// A journal is read as outside input: it is read only up to the size a journal of one unit can
// have, whatever the data file's size, and every number in it must fit the data file as it is
// before anything is done, so a stray or crafted file never grows the data file nor writes
// outside it. A whole journal is whole whatever follows its end (a failure note torn off, the
// zeros a file system shows after a power loss).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qx::apps {

// The file calls that put a unit on disk. A test replaces one to make a write or fsync fail;
// the program leaves them as they are.
struct FileCalls {
  ssize_t (*pread)(int fd, void* bytes, size_t count, off_t at) = ::pread;  // the journal's reads
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t at) = ::pwrite;
  int (*fsync)(int fd) = ::fsync;
  int (*ftruncate)(int fd, off_t length) = ::ftruncate;
  int (*unlink)(const char* path) = ::unlink;  // the journal's removal
};
FileCalls& file_calls();

// Writes all of `bytes` at `at` through file_calls(). False on an error (errno); `written` (when
// given) counts the bytes that went out before it.
bool WriteAllAt(int fd, const char* bytes, size_t count, off_t at, size_t* written = nullptr);
// Puts the folder entry of `path` on disk, so a file made or removed there survives a crash.
// False on an error (errno).
bool SyncFolderOf(const std::string& path);

// An exclusive flock on an open file, released when the holder goes.
class UnitLock {
 public:
  UnitLock() = default;
  UnitLock(const UnitLock&) = delete;
  UnitLock& operator=(const UnitLock&) = delete;
  ~UnitLock() { Release(); }
  // Waits for the lock when `wait`; false (errno) when it is not taken.
  bool Take(int fd, bool wait);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

class UndoJournal {
 public:
  // The journal of the data file at `data_path` (UTF-8). It lies beside the file itself, its
  // symbolic links followed, so every folder whose name reaches the file finds it; a file with
  // hard links notes in itself which of its names the journal lies beside.
  explicit UndoJournal(const std::string& data_path);
  const std::string& path() const { return path_; }

  // A place the unit writes over: its offset and its bytes before.
  using OldBytes = std::pair<off_t, std::string>;
  // Makes the journal of a unit on a file of `old_size` bytes and puts it on disk. False (errno)
  // when that failed; nothing is then left behind and the unit must not start. Whoever may read
  // and write the data file may read and clear its journal, whatever the writer's umask.
  bool Write(long long old_size, const std::vector<OldBytes>& old_bytes);
  // Notes in the journal that its unit failed with `err` and could not be put back at once, so
  // the next open tells an error of the disk from a crash. Nothing when the note cannot be made.
  void NoteFailure(int err);
  // Takes the journal out of its folder. Where it cannot (another user's journal in a folder
  // only its owner may remove from: the sticky bit), it is emptied and put on disk instead, which
  // no open takes for a unit. False (errno) when neither could be done.
  bool Unlink();
  // Removes the journal and puts its removal on disk. False (errno) when that failed.
  bool Remove();

  enum class Found {
    Nothing,
    RolledBack,
    Failed,    // the file could not be put back (errno); the journal stays for the next try
    NotAFile,  // something else stands in the journal's place (a folder, a FIFO, a link)
    Foreign,   // a journal this file cannot have written: dropped, the file untouched
    Stuck,     // the file is as before the unit, but the journal can be neither removed nor
               // emptied (errno): it stays, and the file takes no unit until it is gone
  };
  struct Outcome {
    Found found = Found::Nothing;
    int failure = 0;        // RolledBack: the error its unit failed with, when it noted one
    bool restored = false;  // Stuck: the old bytes were put back
    uid_t owner = 0;        // Failed, Stuck: who the journal belongs to
  };
  // The most bytes the journal of a unit that writes over at most `places` runs of bytes, of
  // `place_bytes` bytes together, can hold.
  static long long MostBytes(long long places, long long place_bytes);
  // Called with the unit a whole journal holds, once it fits the file and before the file is put
  // back: what it is about to undo can still be read from the file.
  using Undoing = std::function<void(long long old_size, const std::vector<OldBytes>& old_bytes)>;
  // Rolls back the unit of a journal left beside the file through `fd` (open for writing, locked
  // by the caller) and removes the journal. No more than `most_bytes` of it are read: a larger
  // one holds no unit of this file after its first `most_bytes`.
  Outcome RollBack(int fd, long long most_bytes, const Undoing& undoing = {});
  // Puts the file through `fd` back as it was before a unit: cut to `old_size` when longer, the
  // old bytes written back, then on disk. It goes on past a failure, to put back what it can;
  // false (errno of the first failure) when any of it failed. `touched` (when given) says
  // whether any of it reached the file.
  static bool PutBack(int fd, long long old_size, const std::vector<OldBytes>& old_bytes, bool* touched = nullptr);
  // What stands in the journal's place when it is no regular file ("" for a file, or nothing).
  std::u16string NotAFileThere() const;

 private:
  void note_place(const struct stat& journal);

  std::string data_path_;
  std::string path_;
};

}  // namespace qx::apps
