// The item-name dictionary tool's two files: the dictionary (Hovak.Dct by default, in the folder or
// file named on the command line), read and written, and the reserved-word file KeyWd.Dct in the
// program folder, only read. Both are record files of CP932 text, blank-padded to their byte width.
//
// The tool never makes or removes a file: only an existing dictionary is opened, and a missing or
// empty one ends the program with its box, the file system as it was. A missing reserved-word file
// is told in a box and the program goes on without reserved words.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "apps/common/record_file.h"
#include "apps/common/shown_records.h"

namespace qx::item_dictionary {

// A byte field of a record.
struct Field {
  int offset = 0;
  int width = 0;
};

// The program's title, under which its file boxes are shown.
inline constexpr std::u16string_view kTitle = u"項目名変換辞書";

// Box icons of the file boxes.
inline constexpr int kCriticalIcon = 16;
inline constexpr int kExclamationIcon = 48;

// One dictionary entry.
struct DictEntry {
  static constexpr std::u16string_view kFile = u"Hovak.Dct";
  static constexpr int kLength = 133;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kCode{1, 40};       // the alphanumeric code name, the key
  static constexpr Field kName{41, 60};      // the Japanese item name
  static constexpr Field kReading{101, 30};  // half-width katakana
  static constexpr Field kCrLf{131, 2};
  // Codes are matched without trailing blanks and without letter case.
  static constexpr qx::apps::RecordLayout kLayout{
      kLength, {kCode.offset, kCode.width, true}, u"コード"};
};

// One reserved word: a word a code name must not be.
struct KeywordRecord {
  static constexpr std::u16string_view kFile = u"KeyWd.Dct";
  static constexpr int kLength = 23;
  static constexpr Field kStatus{0, 1};
  static constexpr Field kKeyword{1, 19};
  static constexpr Field kUnused{20, 1};  // never read
  static constexpr Field kCrLf{21, 2};
  static constexpr qx::apps::RecordLayout kLayout{kLength, {kKeyword.offset, kKeyword.width, true}};
};

// The dictionary's path from the command line, taken whole: none names the program folder's
// Hovak.Dct; one ending in ".DCT" (any case) names that file; any other names a folder, which
// gets "Hovak.Dct" after its "/" (added when missing). `program_folder` may lack its "/".
std::u16string DictCommandLine(std::u16string_view command_line,
                               std::u16string_view program_folder);

// The reserved-word file of the program folder.
std::u16string KeywordPath(std::u16string_view program_folder);

// A box a file step asks the program to show: its text and icon, under the program's title.
using BoxFn = std::function<void(const std::u16string& text, int icon)>;

// The dictionary's indexes as the start's one read of the whole file makes them: a thread that
// reads for them is begun, fills each record in and says when it is done (`made` left empty when
// it could not make them: they are then built as at any open).
struct IndexesComing {
  std::mutex mutex;
  std::condition_variable done_changed;
  bool begun = false, done = false;
  std::vector<qx::apps::KeyIndex::Made> made;
  void Begin() {
    const std::lock_guard lock(mutex);
    begun = true;
  }
  void Done(bool made_whole) {
    const std::lock_guard lock(mutex);
    if (!made_whole) made.clear();
    done = true;
    done_changed.notify_all();
  }
};

// The dictionary's module (HOVAK2). The current record is the entry shown on the screen: only
// MakeCurrent (the steps that show an entry) and AppendRec change it; the finds of the item checks
// never do, so an update or delete always acts on the entry shown.
class DictionaryFile {
 public:
  DictionaryFile();

  // rfDone when the dictionary opened and holds at least one byte. rfEmpty, with its box, when it
  // is missing, empty or cannot be opened; nothing is made or removed.
  int OpenFile(std::u16string_view path);
  void CloseFile();
  // Whether the file at the path is no longer the one open: another program put a new file in its
  // place (a rename over it), while this one still reads and would write the old one.
  bool Replaced();
  // The next live record after `cursor` (start at 0), or -1 at the end; the current record stays.
  // A pass goes over the records another program appended since the open too.
  void ScanRec(int32_t& cursor);

  // rfDone with the first live entry whose field matches `key`, trailing blanks and letter case
  // ignored, in the buffer and its number in `number`; rfNotFound (number 0) else. The current
  // record stays where it was.
  int FindCode(std::u16string_view key, int32_t* number = nullptr);
  int FindName(std::u16string_view key, int32_t* number = nullptr);
  int FindReading(std::u16string_view key, int32_t* number = nullptr);

  // Makes record n the current one and reads it: rfDone when it is a live entry, rfNotFound (no
  // current record) else. The entry read is the one shown: the writes go to it as read. A record
  // another program appended since the open is read as any other.
  int MakeCurrent(int32_t n);

  // The entry shown: whether it still holds the bytes it was read with (Held), was changed or
  // replaced since (Changed), or is gone; its bytes as read put back in the buffer for the
  // screen's copy to go over.
  qx::apps::ShownRecords::State ShownState();
  void TakeShown();
  // The place of the entry shown; 0 without one.
  int32_t shown_place() const { return shown_.first(); }
  // Reads entry n into the buffer, the current entry left as it is: rfDone when it is live.
  int ReadEntry(int32_t n);

  // Writes the buffer over the entry shown while it is as read: rfDone; rfNoCurrentRewrite
  // without one; rfChanged, nothing written, when it was changed, replaced or deleted meanwhile.
  int RewriteRec();
  // Marks the entry shown deleted with its bytes as read, whatever a find left in the buffer, on
  // the same terms: rfDone; rfNoCurrentDelete without one; rfChanged.
  int DeleteRec();
  // Writes the buffer as a new entry after the last one, which becomes current: rfDone.
  int AppendRec();

  // The indexes of the finds, to be made by a read of the whole file (the start's), for a file of
  // `records` records. A find or a write waits for them once that read is begun; without one
  // they are built at the first find or write, as at any open.
  std::shared_ptr<IndexesComing> IndexesFromRead(int32_t records);

  // ---- the buffer ----
  std::u16string code() const { return text(DictEntry::kCode); }
  std::u16string name() const { return text(DictEntry::kName); }
  std::u16string reading() const { return text(DictEntry::kReading); }
  // Fills the three fields, cut or blank-padded to their widths.
  void set_entry(std::u16string_view code, std::u16string_view name, std::u16string_view reading);
  std::string_view record() const { return file_.record(); }

  int32_t count() const { return file_.count(); }
  int32_t current() const { return file_.position(); }
  int32_t write_count() const { return file_.write_count(); }
  bool is_open() const { return file_.is_open(); }
  // The record file itself, for the steps every appending program shares.
  const qx::apps::RecordFile& records() const { return file_; }
  // The rest of the file's line ends checked after the open (RecordFile::CheckLineEnds).
  bool CheckLineEnds(size_t bytes) { return file_.CheckLineEnds(bytes); }
  // A roll-back the open left waiting for another program's lock (RecordFile::RollBackWaits).
  bool RollBackWaits() { return file_.RollBackWaits(); }
  // Called while a write waits for another program's lock (RecordFile::while_locked).
  std::function<bool()>& while_locked() { return file_.while_locked; }
  // The path as given to OpenFile, for the messages.
  const std::u16string& path() const { return path_; }

  // Boxes of the open and of what the file reports later (a damaged record, a failed write).
  BoxFn on_box;
  // Called every 10 ms while a find or a write waits for the indexes the start's read makes, and
  // while a write goes to disk: the window is kept drawn meanwhile.
  std::function<void()> while_waiting;

 private:
  std::u16string text(Field f) const { return file_.field(f.offset, f.width); }
  int find(Field f, std::u16string_view key, int32_t* number);
  void TakeIndexes();
  // Runs `write`, a unit of the record file, on a thread of its own while this one calls
  // `while_waiting` every 10 ms: the unit's flush took seconds on a busy disk, and the window took
  // no event for as long. The unit stands or has failed whole when this returns, so what the
  // screen then says is what the disk holds; the file's reports come after it, on this thread.
  int WriteAside(const std::function<int()>& write);
  void box(const std::u16string& text, int icon);

  qx::apps::RecordFile file_;
  qx::apps::ShownRecords shown_;
  std::u16string path_;
  std::shared_ptr<IndexesComing> coming_;
  bool indexes_begun_ = false;
};

// The reserved-word module (KEYWD), only read.
class KeywordFile {
 public:
  KeywordFile();

  // Opens the file. A missing or empty one is told in a box and leaves no reserved words; one that
  // cannot be opened is told with the system's reason. The program goes on either way.
  void OpenFile(std::u16string_view path);
  void CloseFile();
  // rfDone when a live reserved word matches `key` (trailing blanks and letter case ignored),
  // rfNotFound else.
  int FindKey(std::u16string_view key);
  int32_t count() const { return file_.count(); }
  bool is_open() const { return file_.is_open(); }

  BoxFn on_box;

 private:
  void box(const std::u16string& text, int icon);

  qx::apps::MasterFile file_;
};

}  // namespace qx::item_dictionary
