// The undo journal of a record file: before a unit changes the file, what it is about to change
// (the file's length, and for every place it writes the bytes there before and the unit's own)
// goes to a file beside it, ".<name>.undo", and reaches the disk with its folder entry. The unit
// is written and put on disk, then the journal is removed. A journal found later belongs to a unit
// that was cut off (killed, power lost): rolling it back puts back each place the unit wrote that
// still holds the unit's bytes or the old ones, and cuts off only what the unit appended, so
// whatever another program wrote since stays. A journal that is not whole was cut off before the
// unit touched the file and is only removed. The data file's own format is unchanged, so other
// programs read it as before.
//
// A writer holds an exclusive flock on the data file from before the journal is written until it
// is removed; a journal whose file is locked by someone else is a unit in progress, never rolled
// back.
//
// A journal is read as outside input: only one the data file's own mark vouches for is acted on
// (unit_mark.h: a mark only a user who may write the file can set, holding the journal's digest;
// where the file system keeps no marks, one that only users who may write the file could have
// written); it is read only up to the size a journal of one unit can have,
// whatever the data file's size, and every number in it must fit before anything is done, so a
// stray or crafted file never grows the data file nor writes outside it. A whole journal is whole
// whatever follows its end (a note torn off, the zeros a file system shows after a power loss).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qx::apps {

// The most records one unit writes over (a slip's, however long): a journal is read no further
// than the journal of such a unit can be, whatever the data file's size. A larger unit is refused.
inline constexpr int32_t kUnitRecords = 4096;

// The file calls that put a unit on disk. A test replaces one to make a write or fsync fail;
// the program leaves them as they are.
struct FileCalls {
  ssize_t (*pread)(int fd, void* bytes, size_t count, off_t at) = ::pread;  // the journal's reads
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t at) = ::pwrite;
  int (*fsync)(int fd) = ::fsync;
  int (*ftruncate)(int fd, off_t length) = ::ftruncate;
  int (*unlink)(const char* path) = ::unlink;  // the journal's removal
  // The data file's mark (unit_mark.h).
  ssize_t (*fgetxattr)(int fd, const char* name, void* value, size_t size) = ::fgetxattr;
  int (*fsetxattr)(int fd, const char* name, const void* value, size_t size,
                   int flags) = ::fsetxattr;
  int (*fremovexattr)(int fd, const char* name) = ::fremovexattr;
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
  // symbolic links followed, so every folder whose name reaches the file by a link finds it; the
  // file's mark names beside which of its names the journal of a unit under way lies, so a hard
  // link or a single file mounted in another folder finds it too (Noted).
  explicit UndoJournal(const std::string& data_path);
  const std::string& path() const { return path_; }
  // The journal the data file's mark names, when that is another place than this one's; it is
  // taken only when it says it is this file's.
  std::optional<UndoJournal> Noted() const;

  // Bytes at a place of the file: its offset and the bytes.
  using OldBytes = std::pair<off_t, std::string>;
  // A place the unit writes: its offset, its bytes before (none past the file's old end) and the
  // unit's own bytes there, at least as many.
  struct Place {
    off_t at = 0;
    std::string old_bytes;
    std::string new_bytes;
  };
  // Makes the journal of a unit on a file of `old_size` bytes and puts it on disk, the file's mark
  // (which proves it) on disk first. False (errno) when that failed; nothing is then left behind
  // and the unit must not start. Whoever may read and write the data file may read and clear its
  // journal, whatever the writer's umask. Another user's journal that a folder with the sticky bit
  // keeps in its place (emptied) is written over, never opened to be made: the system refuses that
  // in such folders.
  bool Write(long long old_size, const std::vector<Place>& places);
  // Takes the mark of the unit off the data file through `fd` once its journal is gone (the unit
  // whole, or put back), so no other user's open looks for it and no copy of the journal is ever
  // taken for a unit. The caller holds the unit's lock.
  static void Unmark(int fd);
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
    Failed,       // the file could not be put back (errno); the journal stays for the next try
    NotAFile,     // something else stands in the journal's place (a folder, a FIFO, a link)
    Foreign,      // a journal this file cannot have written: dropped, the file untouched
    Former,       // a journal of an earlier build's form, without the unit's bytes: dropped, the
                  // file untouched, the unit's records (if it reached the file) left as written
    Overtaken,    // the file's own unit, but another program rewrote (or packed) every place it
                  // wrote since: dropped, the file untouched, its records (`left`) as they are
    Stuck,        // the file is as before the unit, but the journal can be neither removed nor
                  // emptied (errno): it stays, and the file takes no unit until it is gone
    Unproved,     // the file's mark does not vouch for it (where there are no marks: its owner,
                  // or a user it lets write it, may not write the data file): it stays, the
                  // file untouched, and the file takes no unit until it is gone
    Unreachable,  // the note leads to a folder this user cannot look into (errno): whether a
                  // unit was cut off there is not known, and the file takes no unit
  };
  struct Outcome {
    Found found = Found::Nothing;
    int failure = 0;         // RolledBack: the error its unit failed with, when it noted one
    bool restored = false;   // Stuck: the old bytes were put back
    uid_t owner = 0;         // Failed, Stuck, Unproved: who the journal belongs to
    bool by_access = false;  // Unproved: judged by who may write it, the file system keeping no
                             // marks
    // The unit's bytes of each place the roll-back took out (put back or cut off), of those it
    // could only mark as deleted (records another program appended follow them), and of those it
    // left as another program wrote them since (Overtaken: of every place, as the file may hold
    // them elsewhere). A roll-back that an earlier one began counts
    // as taken out the places that one took out, each once, however many began.
    std::vector<std::string> undone, withdrawn, left;
  };
  // The most bytes the journal of a unit that writes at most `places` places, of `place_bytes`
  // bytes together (before and after counted apart), can hold.
  static long long MostBytes(long long places, long long place_bytes);
  // The bytes that mark a record the unit appended as deleted, where it cannot be cut off.
  using Withdrawn = std::function<std::string(std::string_view unit_bytes)>;
  // Rolls back the unit of a journal left here, for the file through `fd` (open for writing,
  // locked by the caller), and removes the journal. No more than `most_bytes` of it are read: a
  // larger one holds no unit of this file after its first `most_bytes`. Appended records that
  // cannot be cut off are marked through `withdrawn`, or else left.
  Outcome RollBack(int fd, long long most_bytes, const Withdrawn& withdrawn = {});
  // Puts the file through `fd` back as it was before a unit from a file of `old_size` bytes, as
  // a roll-back does: each place that holds the unit's bytes (or part of them) gets its old bytes
  // back, what the unit appended is cut off while nothing follows it, and the file is put on
  // disk. It goes on past a failure, to put back what it can; false (errno of the first failure)
  // when any of it failed. `done` (when given) tells the places as Outcome does, and `touched`
  // whether any of it reached the file.
  static bool PutBack(int fd, long long old_size, const std::vector<Place>& places,
                      const Withdrawn& withdrawn, Outcome* done = nullptr, bool* touched = nullptr);
  // What stands in the journal's place when it is no regular file ("" for a file, or nothing).
  std::u16string NotAFileThere() const;

 private:
  UndoJournal() = default;
  Outcome roll_back(int fd, const struct stat& data, long long most_bytes,
                    const Withdrawn& withdrawn);

  std::string data_path_;
  std::string path_;
  std::string noted_;  // the place the data file's note names ("" when none)
  bool by_note_ = false;
};

}  // namespace qx::apps
