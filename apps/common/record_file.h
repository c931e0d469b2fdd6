// Record files: random-access data files of fixed-length CP932 records.
//
// Record n (from 1) lies at byte (n - 1) x length. Its first byte is the status ("1" live, "0"
// deleted), its last two bytes are CR LF, and every other field is blank-padded to its byte
// width. Records are never moved or reused: a deleted record keeps its place, and new records go
// after the last whole record. The count is the number of whole records; a torn tail (shorter
// than a record, holding no line end) is not counted and the next append writes over it from the
// record boundary.
//
// A record the file does not hold whole (its status neither, its CR LF not at its end, a line end
// or a NUL inside it: a byte lost or added, line ends another program converted, a record it
// appended with LF, a tail that holds a line end) stops the file where it lies: it is told once
// per open in one report naming it, nothing from it on is read as a record, and the file takes no
// new record, rewrite or delete until it is whole again (each write refused with a report), so no
// number is read from such a record or issued twice.
//
// One module object serves one file. `RecordFile` is the full form (every role; the file is opened
// for reading and writing); `MasterFile` is the form for files the program only reads (opened
// read-only). Both keep one record buffer, the count, a current position and a write counter.
//
// What a caller cannot see in a result code (an open that failed, a damaged record, a failed read
// or write) is reported: each message is kept in `reports()` and handed to `on_report` when set, so
// the program can show it in a box.
//
// The class is written in parts, each in a file of its own name: record_file.cpp opens, moves and
// reads; record_scan.cpp checks line ends, finds a shift and tells damage; record_search.cpp finds
// a key, by the key indexes or by reading the file; record_unit.cpp writes a unit under its journal
// and rolls a crashed one back; record_texts.h holds every message they report.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/common/found_list.h"
#include "apps/common/key_field.h"
#include "apps/common/key_index.h"
#include "apps/common/undo_journal.h"

namespace qx::apps {

// What keeps a record from being whole (record_texts.h).
enum class NotWhole : int;

// Result codes of the roles.
enum RecFileResult : int {
  rfDone = 0,
  rfNotFound = 10,
  rfNoNext = 20,
  rfNoPrev = 30,
  rfEmpty = 40,    // no whole record, or not opened
  rfFailed = 50,   // the file could not be opened or written; a report says why
  rfChanged = 60,  // the record no longer holds the bytes it was read with
  rfNoCurrentRewrite = 80,
  rfNoCurrentDelete = 90,
};

// Of the `records` records of `length` bytes that lie one after another at `bytes`, the first one
// not whole (its status, its CR LF at its end, no other CR, LF or NUL in it), counted from 0;
// `records` when every one is whole. A reader that goes over a file's bytes itself stops there,
// as the module's own reads do. Costs about what a look at each byte for a line end costs.
size_t FirstNotWholeIn(const char* bytes, size_t records, int length);

// The first place in [at, end) that holds `key`'s bytes, as memmem finds it, null if none; made
// for looking through a block of records for a code, at about the cost of reading the bytes.
const char* FindBytes(const char* at, const char* end, std::string_view key);

// Short records (up to 32 bytes with their CR LF) looked at 32 bytes a step for two things at
// once: bytes that may make a record not whole, and the places where a record's key field holds
// the key's bytes. One pass over a block costs about what a look at its bytes for a line end
// alone costs.
class ShortRecordLook {
 public:
  static constexpr size_t kStep = 32;
  static constexpr size_t kLongest = 32;
  // Where `blind`, the key's small letters stand for either case.
  ShortRecordLook(size_t length, size_t offset, std::string_view key, bool blind);

  struct Seen {
    size_t step = 0;      // the step seen; `steps` when none
    uint32_t places = 0;  // bit k: a field holds the key's bytes from byte step * kStep + k
    bool damage = false;  // the bytes up to the step's end may hold a record not whole
  };
  // The first of steps [from, steps) that holds a place or may hold damage. It reads up to
  // kStep bytes past the last step.
  Seen Next(const char* bytes, size_t from, size_t steps) const;

  struct Tables;

 private:
  std::shared_ptr<const Tables> tables_;
};

// The number a numeric field holds: blanks around an optional sign and digits. None for a blank
// field and for anything else (letters, an exponent, a sign after a digit, more digits than a
// 64-bit integer holds), so a damaged field can never overflow the caller's arithmetic.
std::optional<std::int64_t> FieldNumber(std::string_view field_bytes);

struct RecordLayout {
  int length = 0;  // CR LF included
  KeyField key;
  // What the key is to the user ("伝票番号"), named with it when a write's records are told.
  const char16_t* key_name = nullptr;
  // A key of digits is named with zeros before it up to this many digits ("000012"), as shown.
  int key_digits = 0;
};

// The longest a unit, or an open's roll-back, waits for the file's lock while another program
// holds it (a unit of its own, or a reader's shared lock, as a backup tool takes): then the step
// is refused with a box naming that program, and nothing is written.
inline constexpr int kLockWaitMs = 2500;

// An open POSIX file descriptor, closed when the holder goes. Closing twice does nothing.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { close(); }

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void close() noexcept;

 private:
  int fd_ = -1;
};

class RecordFile {
 public:
  // The full form: the file is opened for reading and writing.
  explicit RecordFile(RecordLayout layout);

  // ---- roles ----
  // Whether an open may make a missing file.
  enum class Missing { Create, Refuse };
  // Opens (a missing file is created empty unless refused) and resets count, position (0) and
  // write counter. The full form first rolls back a unit a crash cut off (reported), and reports
  // a folder its journals cannot go into (no unit is then written). rfDone with at least one whole
  // record, rfEmpty without, rfFailed when the file could not be opened (reported; the module then
  // holds no records and refuses to append).
  int OpenFile(std::u16string_view path, Missing missing = Missing::Create);
  // Closes the file. Count, position and write counter stay; closing again does nothing.
  void CloseFile();
  // Reads record n (1 to count) into the buffer whatever its status. Outside that range, and from
  // the first record not whole on, the buffer becomes an empty record (blanks, status blank).
  void ReadRec(int32_t n);
  int FirstRec();    // rfDone; rfNoNext when no active record
  int LastRec();     // rfDone; rfNoPrev when no active record
  int CurrentRec();  // rereads the current record or the next active one; rfDone / rfNoNext
  int NextRec();     // rfDone; rfNoNext, position count + 1
  int PrevRec();     // rfDone; rfNoPrev, position 0
  // Reads the next active record after `cursor` (start at 0); the cursor becomes its number, or
  // -1 at the end. The position does not move. A pass reads ahead in blocks: it sees this
  // module's writes at once, another module's only in records it has not read ahead yet.
  void ScanRec(int32_t& cursor);
  // As ScanRec, looking at no more than `most` records: false, the cursor on the last record
  // looked at, when none of them was active (a long run of deleted records is passed over in
  // steps, between which a caller may do something else).
  bool ScanRecWithin(int32_t& cursor, int32_t most);
  // For a pass that may take its records out of order: every record the file counts, read in
  // `parts` side by side, a block at a time: `take(first, records, k)` gets records first to
  // first + k - 1 whatever their status, and false from it stops the read. True once all were
  // read whole. False, having reported nothing, when the file is known to hold a record not
  // whole, a read falls short, a record is not whole or `take` stopped: the caller then passes in
  // order (ScanRec), which tells what it finds. IsActive tells a record's status.
  static constexpr char kActiveStatus = '1';
  static bool IsActive(const char* record) { return record[0] == kActiveStatus; }
  bool ReadWholeInParts(
      size_t parts, const std::function<bool(int32_t first, const char* records, size_t k)>& take);
  // rfDone when an active record has the key, else rfNotFound. The position does not move. The
  // search goes through the key index: records another program wrote since the open are seen (and
  // counted from then on), and only the record found is read.
  int KeyExists(std::u16string_view key);
  // As KeyExists; a hit becomes the current record. After a miss the position stays, but
  // RewriteRec and DeleteRec refuse until a record is made current again.
  int FindKey(std::u16string_view key);
  // Write the buffer with status "1" / "0" over the current record and put it on disk.
  // rfNoCurrentRewrite / rfNoCurrentDelete when there is no current record, after a missed
  // FindKey, or when the record on disk is damaged or deleted (a deleted record is never made
  // live again); rfFailed when the write failed.
  int RewriteRec();
  int DeleteRec();
  // Write over record n only while it holds `as_read`, the bytes it was read with (status and
  // CR LF included): RewriteRecAt writes the buffer with status "1", DeleteRecAt `as_read` with
  // status "0". The record is compared when the write is collected and again under the unit's
  // lock at the commit; rfChanged, nothing written, when it was deleted, changed or replaced
  // meanwhile (by this module or another); rfNoCurrentRewrite / rfNoCurrentDelete when it is
  // damaged. Record n becomes current.
  int RewriteRecAt(int32_t n, std::string_view as_read);
  int DeleteRecAt(int32_t n, std::string_view as_read);
  // Writes the buffer with status "1" as a new record after the last whole one, on disk before
  // it returns; the new record becomes current. rfFailed when the file is not open or the write
  // failed. Records another module appended since the open are counted first, never written over.
  // Every write first checks that the path still names the open file; when it was deleted or
  // replaced since the open, nothing is written, the write is reported and gives rfFailed.
  int AppendRec();

  // ---- a unit of records ----
  // The records of one slip written as one step: all of them or none. After BeginUnit the three
  // writing roles check and collect their records instead of writing them (a refusal is answered
  // at once and kept for CommitUnit); the reading roles still see the file as it was. CommitUnit
  // writes the appended records in one write at the record boundary and each run of adjoining
  // rewritten records in one write, then puts the file on disk. When any of it fails the file is
  // cut back to its length before the step and rewritten records get their old bytes back, so
  // nothing of the unit remains. Answers rfDone, the first refusal, or rfFailed (reported).
  // Before it touches the file the unit's undo journal is on disk (undo_journal.h), so a unit cut
  // off by a kill or a power loss is rolled back by the next open (or unit) of the file, which
  // reports it once.
  // After a rewrite or delete the position stays; after appends the last new record is current.
  void BeginUnit();
  int CommitUnit();
  // Drops what was collected; nothing is written.
  void CancelUnit();
  bool in_unit() const { return in_unit_; }

  // ---- searching by another field ----
  // Number of the first active record whose field matches `key`, 0 when none. Reads into the
  // buffer like FindKey (the hit, or after a miss the last record); the position does not move.
  int32_t FindField(const KeyField& field, std::u16string_view key);
  // Keeps an index of another field as of the key (made from each open on, following the writes),
  // so that FindField of that field reads only the records it names. Before the open.
  void IndexField(const KeyField& field);
  // The same for the key field, through the key index as KeyExists.
  int32_t FindKeyRecord(std::u16string_view key);
  // For a program that reads the whole file at its start anyway: the opens leave the indexes to
  // be made from that read (IndexesToMake, then MadeIndexes), or built later (BuildIndexes), so
  // the file is read once. Before the open.
  void IndexesMadeByCaller() { builds_at_open_ = false; }
  // For a program that searches once and ends: no index is begun, at the open or at a search;
  // each search reads the file itself, and costs what that read costs. Before the open.
  void KeepsNoIndex() { keeps_indexes_ = builds_at_open_ = false; }
  // Empty makers of the key index and the other fields' indexes, in that order, for a file of
  // `records` whole records.
  std::vector<KeyIndex::Made> IndexesToMake(int32_t records);
  // Takes the made indexes over while the file is as it was read; the others are built as at an
  // open.
  void MadeIndexes(std::vector<KeyIndex::Made>&& made);
  void BuildIndexes();

  // ---- record buffer ----
  // The field's text as stored (blanks kept). offset + width must lie within the record.
  std::u16string field(int offset, int width) const;
  // Puts text into a field, cut or blank-padded to its byte width (on the left when right-aligned);
  // a double-byte character cut at the edge becomes a blank.
  void set_field(int offset, int width, std::u16string_view text, bool right_align = false);
  std::string_view record() const { return buffer_; }
  // Puts a whole record's bytes (as `record()` gave them) into the buffer.
  void set_record(std::string_view bytes);

  // ---- state ----
  int32_t count() const { return count_; }
  int32_t position() const { return position_; }
  // Makes record n current (callers that found it by FindField, or start over at record 1).
  void set_position(int32_t n);
  // Counts the whole records another program appended since the open, as a search through the
  // key index does: a list read again from the file may show them. Answers the file as it was
  // looked at (its identity, size and times; none when it is not open).
  FileSeen CountAppended();
  int32_t write_count() const { return write_count_; }
  bool is_open() const { return handle_.is_open(); }
  const std::u16string& path() const { return path_; }
  const RecordLayout& layout() const { return layout_; }
  // The first record the file does not hold whole (reported), 0 while none is known: the records
  // before it are all that is read.
  int32_t shifted_from() const { return not_whole_ ? not_whole_from_ : 0; }
  // Why the file takes no write (its box): a record not whole found in this open, where an
  // append would land among moved bytes and a next number would be read from one. Empty while
  // it takes them.
  std::u16string new_records_refused() const;
  bool takes_new_records() const { return !not_whole_ && !roll_back_waits_; }
  // A unit a crash cut off that the open could not roll back, as another program held the file
  // (told by the open): tried again now, without waiting, and recounted once done. True while it
  // still waits; meanwhile the file takes no new record, so no number counts the cut-off unit.
  bool RollBackWaits();
  // Every record is checked whole. The open checks the last megabyte's records and the tail (and,
  // finding one not whole there, all before it, so the report names the first); of a larger
  // file the rest is checked here, `bytes` of it at a time, from the first record on: true once
  // all are checked or one not whole is found (reported). Every write checks the rest first.
  bool CheckLineEnds(size_t bytes);

  // ---- reports ----
  std::function<void(const std::u16string&)> on_report;
  // Called between tries while a unit, or the open's roll-back, waits for the file's lock that
  // another program holds (every few hundredths of a second, for at most kLockWaitMs): keeps the
  // windows drawn. True when the clerk gave the wait up (Esc).
  std::function<bool()> while_locked;
  const std::vector<std::u16string>& reports() const { return reports_; }
  void clear_reports() { reports_.clear(); }
  // For a field of record n that the program cannot read as it should (a number that is not
  // one): reported once per record and field in this open.
  void report_damaged_field(int32_t n, std::u16string_view field_name);
  // Between the two (they nest), damage found in place (records and fields) is held, and then
  // told as one report with the count and the first records: a pass over a file of thousands of
  // damaged records is one box, not thousands. A shift is still told when found.
  void HoldDamageReports() { ++damage_held_; }
  void TellHeldDamage();

 protected:
  RecordFile(RecordLayout layout, bool read_only);

 private:
  bool load(int32_t n, char* dest);
  // The reading roles end before the first record not whole: what lies past it is never taken for
  // a record.
  int32_t readable_end() const;
  bool beyond_shift(int32_t n) const;
  int32_t readable_hit(int32_t n);
  int32_t find_field(const KeyField& field, std::u16string_view key);
  std::optional<int32_t> indexed_find(KeyIndex& index, const KeyField& field,
                                      std::u16string_view key);
  KeyIndex* index_of(const KeyField& field);
  std::vector<KeyIndex*> indexes();
  const char* fetch(int32_t n);
  void drop_block() { block_whole_ = 0; }
  bool is_damaged(const char* rec) const { return not_whole(rec).has_value(); }
  std::optional<NotWhole> not_whole(const char* rec) const;
  // A record that is not whole found where it reads: told as the first (those before it that this
  // open has not checked yet are checked first).
  void report_damaged(int32_t n, const char* rec);
  void tell_first_from(int32_t n, NotWhole why);
  void tell_damage(int32_t n, std::u16string text);
  struct Found {
    int32_t n = 0;  // the first record not whole, 0: none
    NotWhole why{};
  };
  Found first_not_whole(int32_t first, int32_t last) const;
  Found tail_not_whole(int32_t whole, long long size) const;
  Found check_all(int32_t whole, long long size) const;
  void tell_not_whole(int32_t n, NotWhole why);
  bool prove_in_place(const struct stat& st, const struct timespec& look);
  void note_written(int fd, long long size);
  void report(std::u16string message);
  bool has_current() const { return position_ >= 1 && position_ <= count_; }
  int overwrite_current(char status, int refused);
  int refuse(int code);
  int overwrite_as_read(int32_t n, std::string_view as_read, char status);
  int holds_old_bytes(int fd);
  bool names_open_file() const;
  bool holds_whole(int32_t n);
  void blank_buffer();
  int stage(int32_t n, std::string old_bytes);
  // A unit's writes: for its journal, each place with its bytes before and the unit's; the runs
  // of adjoining rewritten records and the appended ones, each one write.
  struct UnitWrites {
    long long old_size = 0;
    long long whole = 0;  // whole records in the file before it
    off_t append_at = 0;
    size_t appended_bytes = 0;
    std::vector<UndoJournal::Place> places;
    std::vector<UndoJournal::OldBytes> writes;
  };
  int write_unit();
  bool unit_may_start();
  int prove_unit_places(int fd, const struct stat& st, const struct timespec& look);
  bool collect_unit(int fd, long long old_size, UnitWrites& unit);
  bool put_unit_on_disk(int fd, const UnitWrites& unit);
  void unit_written(int fd, const UnitWrites& unit, const std::vector<KeyIndex*>& all_indexes,
                    const std::vector<bool>& index_follows);
  bool stands_after_failure(int fd, UndoJournal& journal, int err, long long old_size,
                            const std::vector<UndoJournal::Place>& places,
                            const std::vector<UndoJournal::OldBytes>& writes, bool unlinked);
  std::u16string key_names(const std::vector<std::string>& records) const;
  std::u16string counted_records(const std::vector<std::string>& records) const;
  std::u16string told_records(const UndoJournal::Outcome& outcome) const;
  // WritesRefused: the file is whole and is read, but takes no unit while the journal stays.
  enum class Leftover { Clear, WritesRefused, NotPutBack };
  Leftover roll_back_leftover(int fd);
  // roll_back_leftover under the lock, the count taken again when the open's roll-back waited.
  Leftover roll_back_held_over(int fd);
  bool wait_for_lock(UnitLock& lock, int fd);
  bool take_unit_lock(UnitLock& lock, int fd);
  void recount(int fd);
  Leftover roll_back(int fd, UndoJournal& journal);
  void end_unit();

  // A record collected by a unit: its number (0: appended) and, when overwritten, its bytes
  // before.
  struct Staged {
    int32_t n = 0;
    std::string bytes;
    std::string old_bytes;
  };

  RecordLayout layout_;
  bool read_only_;
  FileHandle handle_;
  std::u16string path_;
  std::string path_native_;
  std::string buffer_;
  std::string block_;  // records read ahead by a pass, from record block_first_
  int32_t block_first_ = 0;
  int32_t block_whole_ = 0;  // whole records in block_
  // Of those, how many from its first were looked at whole with the block at its read: only the
  // records from there on are each looked at when fetched.
  int32_t block_checked_ = 0;
  int32_t count_ = 0;
  int32_t position_ = 0;
  int32_t write_count_ = 0;
  bool search_missed_ = false;
  bool read_error_reported_ = false;
  std::set<std::pair<int32_t, std::u16string>> damaged_fields_reported_;
  bool not_whole_ = false;      // reported once; what follows it is never read as records
  int32_t not_whole_from_ = 0;  // the first record not whole
  int32_t line_ends_next_ = 1,
          line_ends_last_ = 0;  // the records still to check whole
  // The file as its records were checked (from the open, or a write's proof); not settled when
  // a change in the clock tick of that look could have left its times as they were.
  FileSeen checked_seen_;
  bool checked_settled_ = false;
  bool in_unit_ = false;
  bool roll_back_waits_ = false;  // the open's roll-back waits for another program's lock
  int unit_refusal_ = rfDone;
  std::vector<Staged> staged_;
  KeyIndex index_;
  bool builds_at_open_ = true;
  bool keeps_indexes_ = true;
  // Indexes of other fields, by field.
  std::vector<std::pair<KeyField, std::unique_ptr<KeyIndex>>> field_indexes_;
  std::vector<std::u16string> reports_;
  int damage_held_ = 0;
  FoundList held_damage_;
  std::u16string held_first_;  // the report of the first damage held, told as it is when alone
  int32_t held_last_ = 0;      // the record last held: its fields count with it
};

// The master-file form: the same module over a file the program only reads.
class MasterFile : private RecordFile {
 public:
  explicit MasterFile(RecordLayout layout) : RecordFile(layout, true) {}

  using RecordFile::CheckLineEnds;
  using RecordFile::clear_reports;
  using RecordFile::CloseFile;
  using RecordFile::count;
  using RecordFile::CountAppended;
  using RecordFile::field;
  using RecordFile::FindField;
  using RecordFile::FindKey;
  using RecordFile::FindKeyRecord;
  using RecordFile::HoldDamageReports;
  using RecordFile::is_open;
  using RecordFile::IsActive;
  using RecordFile::KeepsNoIndex;
  using RecordFile::KeyExists;
  using RecordFile::layout;
  using RecordFile::on_report;
  using RecordFile::OpenFile;
  using RecordFile::path;
  using RecordFile::position;
  using RecordFile::ReadWholeInParts;
  using RecordFile::record;
  using RecordFile::report_damaged_field;
  using RecordFile::reports;
  using RecordFile::ScanRec;
  using RecordFile::ScanRecWithin;
  using RecordFile::shifted_from;
  using RecordFile::TellHeldDamage;
  using RecordFile::write_count;
};

// The damage found in place while it lives told as one report when it goes (HoldDamageReports).
template <class File>
class DamageTold {
 public:
  explicit DamageTold(File& file) : file_(file) { file_.HoldDamageReports(); }
  ~DamageTold() { file_.TellHeldDamage(); }
  DamageTold(const DamageTold&) = delete;
  DamageTold& operator=(const DamageTold&) = delete;

 private:
  File& file_;
};

}  // namespace qx::apps
