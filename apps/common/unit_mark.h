// The mark a unit leaves on its data file, which proves its journal. Before a unit's first write
// it sets on the file the extended attribute "user.qx.undo": where its journal lies, the file's
// inode, and a digest of the journal. Only a user who may write a file may set that attribute on
// it (the system says who may: mode, access lists, capabilities), while anyone may put a file in
// a shared folder, so a roll-back acts on a journal only when the file's own mark names it and
// its digest matches: no one else's journal, and no copy of an old one, can. A whole unit takes
// the mark off, so nothing is left that sends another user's open to look for it.
//
// Where the file system keeps no user attributes there is no mark, and a journal is judged by who
// could have written it: its owner and every user its access list lets write it must be users the
// data file's access list lets write that file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace qx::apps {

struct UnitMark {
  std::string journal;          // the journal's path
  unsigned long long file = 0;  // the data file's inode number
  std::string digest;           // the journal's digest (JournalDigest)
};

// The digest a mark holds of a journal's bytes up to its end line (SHA-256, in hex): no other
// journal, however made, has it.
std::string JournalDigest(std::string_view journal);

// What a data file carries in its attribute.
enum class Marked {
  Unsupported,  // its file system keeps no user attributes
  None,         // nothing: no unit of it is under way
  NoteOnly,     // an earlier build's note: where a journal lies, nothing that proves one
  Mark,         // a unit's mark
};
// The mark of the file through `fd`; Unsupported also where it cannot be read at all.
Marked ReadMark(int fd, UnitMark& mark);
// The attribute's bytes for `mark`: the journal's path first, up to a NUL, as earlier builds'
// notes were, so they still find the journal by it.
std::string MarkBytes(const UnitMark& mark);
// Sets the mark on the file through `fd` (open for reading is enough: the system asks whether
// this user may write the file). False (errno) when it was not set; ENOTSUP / EOPNOTSUPP where
// the file system keeps no such attributes.
bool SetMark(int fd, const UnitMark& mark);
// Takes any mark off the file through `fd`. False (errno) when one stays.
bool ClearMark(int fd);

// Where there is no mark: whether `uid` may write the data file through `data_fd` (`data` its
// status), by its access list where it has one, else its mode.
bool MayWrite(uid_t uid, int data_fd, const struct stat& data);
// Whether every user who may write the journal through `journal_fd` (`journal` its status), its
// owner included, may write that data file.
bool WrittenByWriters(int journal_fd, const struct stat& journal, int data_fd,
                      const struct stat& data);

// Gives the journal through `journal_fd` the access list of the data file through `data_fd`
// (`data` its status) where that file has one beyond its mode: the data file's owner and group
// keep their entries when the journal is another user's (in another group), so every user who may
// write the file may roll the journal back and clear it, and no one else may write it.
void ShareAccessList(int journal_fd, int data_fd, const struct stat& data);

}  // namespace qx::apps
