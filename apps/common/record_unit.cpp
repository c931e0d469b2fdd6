#include "apps/common/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/record_parts.h"
#include "apps/common/record_texts.h"
#include "apps/common/undo_journal.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {

namespace {

using qx::text::from_utf8;
using qx::winapi::system_reason;
using std::u16string;

}  // namespace

// A record written to a file deleted or renamed over after the open would be lost without a word.
bool RecordFile::names_open_file() const {
  struct stat open_st {
  }, named_st{};
  if (::fstat(handle_.get(), &open_st) != 0 || open_st.st_nlink == 0) return false;
  if (::stat(path_native_.c_str(), &named_st) != 0) return false;
  return open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino;
}

int RecordFile::refuse(int code) {
  // Inside a unit the first refusal is kept, so the unit is never written in part.
  if (in_unit_ && unit_refusal_ == rfDone) unit_refusal_ = code;
  return code;
}

int RecordFile::overwrite_current(char status, int refused) {
  if (!has_current() || search_missed_) return refuse(refused);
  if (!handle_.is_open()) {
    report(write_failed_text(path_, kNotOpen));
    return refuse(rfFailed);
  }
  if (!holds_whole(position_)) return refuse(rfFailed);
  std::string on_disk(layout_.length, ' ');
  if (!load(position_, on_disk.data())) return refuse(rfFailed);
  if (is_damaged(on_disk.data()) || beyond_shift(position_)) return refuse(refused);
  // A record deleted meanwhile (by this program or another) is current no more: a rewrite would
  // bring it back with what the buffer holds.
  if (on_disk[0] != kLive) return refuse(refused);
  buffer_[0] = status;
  return stage(position_, std::move(on_disk));
}

// Record n lies whole in the file still: another program may have cut it off since the open.
bool RecordFile::holds_whole(int32_t n) {
  struct stat st {};
  if (::fstat(handle_.get(), &st) != 0) {
    report(write_failed_text(path_, system_reason(errno)));
    return false;
  }
  if (st.st_size >= static_cast<off_t>(n) * layout_.length) return true;
  report(cut_record_text(path_, n));
  return false;
}

int RecordFile::RewriteRec() { return overwrite_current(kLive, rfNoCurrentRewrite); }

int RecordFile::DeleteRec() { return overwrite_current(kDeleted, rfNoCurrentDelete); }

int RecordFile::overwrite_as_read(int32_t n, std::string_view as_read, char status) {
  const int L = layout_.length;
  // A record read deleted, or never read whole, is no record to write over.
  if (n < 1 || n > count_ || static_cast<int>(as_read.size()) != L || as_read[0] != kLive)
    return refuse(rfChanged);
  if (!handle_.is_open()) {
    report(write_failed_text(path_, kNotOpen));
    return refuse(rfFailed);
  }
  if (!holds_whole(n)) return refuse(rfFailed);
  std::string on_disk(L, ' ');
  if (!load(n, on_disk.data())) return refuse(rfFailed);
  // A damaged record is never written over (reported by load).
  if (is_damaged(on_disk.data()) || beyond_shift(n))
    return refuse(status == kLive ? rfNoCurrentRewrite : rfNoCurrentDelete);
  if (on_disk != as_read) return refuse(rfChanged);
  position_ = n;
  search_missed_ = false;
  if (status == kDeleted) buffer_.assign(as_read);
  buffer_[0] = status;
  return stage(n, std::move(on_disk));
}

int RecordFile::RewriteRecAt(int32_t n, std::string_view as_read) {
  return overwrite_as_read(n, as_read, kLive);
}

int RecordFile::DeleteRecAt(int32_t n, std::string_view as_read) {
  return overwrite_as_read(n, as_read, kDeleted);
}

// Every record the unit writes over still holds the bytes it had when the write was collected:
// another program's write in between is neither lost nor put back by an undo.
int RecordFile::holds_old_bytes(int fd) {
  const int L = layout_.length;
  std::string on_disk(static_cast<size_t>(L), '\0');
  for (const Staged& s : staged_) {
    if (s.n == 0) continue;
    ssize_t got = 0;
    if (!read_all(fd, on_disk.data(), on_disk.size(), static_cast<off_t>(s.n - 1) * L, got)) {
      report(write_failed_text(path_, system_reason(errno)));
      return rfFailed;
    }
    if (got != L || on_disk != s.old_bytes) return rfChanged;
  }
  return rfDone;
}

int RecordFile::AppendRec() {
  buffer_[0] = kLive;
  return stage(0, {});
}

int RecordFile::stage(int32_t n, std::string old_bytes) {
  const int L = layout_.length;
  buffer_[L - 2] = '\r';
  buffer_[L - 1] = '\n';
  auto same = std::find_if(staged_.begin(), staged_.end(),
                           [n](const Staged& s) { return n > 0 && s.n == n; });
  if (same != staged_.end())
    same->bytes = buffer_;  // its bytes before stay those of the file
  else
    staged_.push_back({n, buffer_, std::move(old_bytes)});
  // Outside a unit every write is a unit of its own.
  return in_unit_ ? rfDone : CommitUnit();
}

void RecordFile::BeginUnit() {
  end_unit();
  in_unit_ = true;
}

int RecordFile::CommitUnit() {
  const int result = unit_refusal_ != rfDone ? unit_refusal_
                     : staged_.empty()       ? rfDone
                                             : write_unit();
  end_unit();
  return result;
}

void RecordFile::CancelUnit() { end_unit(); }

void RecordFile::end_unit() {
  in_unit_ = false;
  unit_refusal_ = rfDone;
  staged_.clear();
}

// A unit may start only on a file open by its name (one not whole refuses it before this).
bool RecordFile::unit_may_start() {
  if (!handle_.is_open()) {
    report(write_failed_text(path_, kNotOpen));
    return false;
  }
  if (!names_open_file()) {
    report(write_failed_text(path_, kReplaced));
    return false;
  }
  return true;
}

// The records the unit writes over are where it read them, under the unit's lock, in the file of
// `st` looked at `look`: rfDone, or the refusal.
int RecordFile::prove_unit_places(int fd, const struct stat& st, const struct timespec& look) {
  const int L = layout_.length;
  const bool appends =
      std::any_of(staged_.begin(), staged_.end(), [](const Staged& s) { return s.n == 0; });
  // A file that holds a record not whole, however far in, takes no write at all: what is left to
  // check (all of it, once the file changed) is checked first. One found now is told by its own
  // report, which says so; one known before, by the write's.
  if (prove_in_place(st, look)) return rfFailed;
  if (not_whole_) {
    report(not_whole_write_text(path_, not_whole_from_));
    return rfFailed;
  }
  const long long old_size = st.st_size;
  const long long whole = old_size / L;
  // Another program shortened the file since it was read: only what it no longer holds whole
  // is refused. A cut record's remains are written over by an append only once told.
  if (whole < count_) {
    const int32_t held = static_cast<int32_t>(whole);
    const auto beyond = std::find_if(staged_.begin(), staged_.end(),
                                     [held](const Staged& s) { return s.n > held; });
    if (beyond != staged_.end()) {
      report(cut_record_text(path_, beyond->n));
      return rfFailed;
    }
    if (appends && old_size > whole * L) {
      count_ = held;
      report(cut_tail_text(path_, held + 1, old_size - whole * L));
      return rfFailed;
    }
  }
  return holds_old_bytes(fd);
}

// What the unit writes to the file of `old_size` bytes through `fd`: its places for the journal
// and its writes; false (reported) when it cannot be written.
bool RecordFile::collect_unit(int fd, long long old_size, UnitWrites& unit) {
  const int L = layout_.length;
  // No journal larger than one unit's is ever read back.
  if (staged_.size() > static_cast<size_t>(kUnitRecords)) {
    report(write_failed_text(path_, unit_too_large_text(static_cast<long long>(staged_.size()))));
    return false;
  }
  unit.old_size = old_size;
  unit.whole = old_size / L;
  std::string appended;
  std::vector<const Staged*> overwrites;
  for (const Staged& s : staged_) {
    if (s.n == 0) {
      appended += s.bytes;
    } else {
      overwrites.push_back(&s);
      unit.places.push_back({static_cast<off_t>(s.n - 1) * L, s.old_bytes, s.bytes});
    }
  }
  std::sort(overwrites.begin(), overwrites.end(),
            [](const Staged* a, const Staged* b) { return a->n < b->n; });
  // New records go after the last whole one, records another module appended included; a torn
  // tail is written over and put back if the unit fails.
  unit.append_at = static_cast<off_t>(unit.whole * L);
  std::string old_tail;
  if (!appended.empty() && old_size > unit.append_at) {
    old_tail.resize(static_cast<size_t>(old_size - unit.append_at));
    ssize_t got = 0;
    if (!read_all(fd, old_tail.data(), old_tail.size(), unit.append_at, got)) {
      report(write_failed_text(path_, system_reason(errno)));
      return false;
    }
    old_tail.resize(static_cast<size_t>(got));
  }
  // Each appended record is a place of its own, the first over the torn tail: a roll-back cuts
  // off only what it proves the unit's, and marks as deleted those records followed by others.
  for (size_t at = 0; at < appended.size(); at += static_cast<size_t>(L))
    unit.places.push_back({unit.append_at + static_cast<off_t>(at),
                           at == 0 ? old_tail : std::string(), appended.substr(at, L)});
  // Adjoining records go out in one write, the appended ones in one after them.
  for (size_t i = 0; i < overwrites.size();) {
    std::string run = overwrites[i]->bytes;
    size_t j = i + 1;
    for (; j < overwrites.size() && overwrites[j]->n == overwrites[j - 1]->n + 1; ++j)
      run += overwrites[j]->bytes;
    unit.writes.emplace_back(static_cast<off_t>(overwrites[i]->n - 1) * L, std::move(run));
    i = j;
  }
  unit.appended_bytes = appended.size();
  if (!appended.empty()) unit.writes.emplace_back(unit.append_at, std::move(appended));
  return true;
}

// Journals the unit, writes it and puts it on disk, then takes the journal away: true when the
// file holds the whole unit (reported when that is not sure), false (reported) when it holds none
// of it, or its journal stays for the next open to put it back.
bool RecordFile::put_unit_on_disk(int fd, const UnitWrites& unit) {
  UndoJournal journal(path_native_);
  if (!journal.Write(unit.old_size, unit.places)) {
    const int err = errno;
    report(err == EACCES || err == EROFS
               ? journal_folder_text(path_, journal.path(), system_reason(err))
               : write_failed_text(path_, system_reason(err)));
    return false;
  }
  bool ok = write_places(fd, unit.writes) && file_calls().fsync(fd) == 0;
  // Only once the unit is on disk may its journal go; until the removal is on disk too, a crash
  // rolls the unit back, so a failure there undoes it here as well.
  bool unlinked = false;
  if (ok) ok = (unlinked = journal.Unlink()) && SyncFolderOf(journal.path());
  if (!ok)
    return stands_after_failure(fd, journal, errno, unit.old_size, unit.places, unit.writes,
                                unlinked);
  // Whole: nothing of it is left for anyone's open to look for, by whatever name.
  UndoJournal::Unmark(fd);
  return true;
}

// The key indexes, the file's count and the checks' state follow the unit written.
void RecordFile::unit_written(int fd, const UnitWrites& unit,
                              const std::vector<KeyIndex*>& all_indexes,
                              const std::vector<bool>& index_follows) {
  const int L = layout_.length;
  for (size_t i = 0; i < all_indexes.size(); ++i) {
    KeyIndex& index = *all_indexes[i];
    if (index_follows[i]) {
      auto next = static_cast<int32_t>(unit.whole);  // appended records follow the last whole one
      for (const Staged& s : staged_) index.put(s.n > 0 ? s.n : ++next, s.bytes.data());
      index.written(fd);
    } else {
      index.clear();
    }
  }
  note_written(fd, unit.appended_bytes > 0
                       ? unit.append_at + static_cast<long long>(unit.appended_bytes)
                       : unit.old_size);
  if (unit.appended_bytes > 0) {
    count_ = static_cast<int32_t>(unit.whole + static_cast<long long>(unit.appended_bytes) / L);
    position_ = count_;
    search_missed_ = false;
  }
  write_count_ += static_cast<int32_t>(staged_.size());
}

int RecordFile::write_unit() {
  drop_block();
  if (!unit_may_start()) return rfFailed;
  const int fd = handle_.get();
  // Held until the journal is gone, so no other module takes this unit's journal for a leftover.
  UnitLock lock;
  if (!take_unit_lock(lock, fd) || roll_back_held_over(fd) != Leftover::Clear) return rfFailed;
  struct stat st {};
  struct timespec look {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &look);
  if (::fstat(fd, &st) != 0) {
    report(write_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  if (const int proved = prove_unit_places(fd, st, look); proved != rfDone) return proved;
  std::vector<KeyIndex*> all_indexes = indexes();
  std::vector<bool> index_follows;
  for (KeyIndex* index : all_indexes) index_follows.push_back(index->follows(st));
  UnitWrites unit;
  if (!collect_unit(fd, st.st_size, unit) || !put_unit_on_disk(fd, unit)) return rfFailed;
  unit_written(fd, unit, all_indexes, index_follows);
  return rfDone;
}

// A unit that failed with `err` once its journal was on disk. The old bytes go back from memory
// before the failure is told, so a failure reported leaves the file as it was; where they cannot,
// the journal stays on disk, noting the error, and the next open puts them back. True when the
// file holds the whole unit after all: it was on disk when only the folder's flush after its
// journal's removal failed (`unlinked`), and neither the old bytes nor a new journal could be
// written then. Whether the removal reached the disk is not known, so the clerk is told that the
// unit may be taken out again at the next open, which then names it.
bool RecordFile::stands_after_failure(int fd, UndoJournal& journal, int err, long long old_size,
                                      const std::vector<UndoJournal::Place>& places,
                                      const std::vector<UndoJournal::OldBytes>& writes,
                                      bool unlinked) {
  bool touched = false;
  if (UndoJournal::PutBack(fd, old_size, places, withdrawn_record, nullptr, &touched)) {
    // Should it stay, it puts back only what is there already, its mark with it.
    if (journal.Remove()) UndoJournal::Unmark(fd);
    report(write_failed_text(path_, system_reason(err)));
    return false;
  }
  if (!unlinked || journal.Write(old_size, places)) {
    journal.NoteFailure(err);
    report(undo_pending_text(path_, system_reason(err)));
    return false;
  }
  // What the put-back changed is written again, so the file is the whole unit as it was on disk.
  if (!touched || write_places(fd, writes)) {
    file_calls().fsync(fd);
    std::vector<std::string> records;
    for (const Staged& s : staged_) records.push_back(s.bytes);
    report(unit_unsure_text(path_, key_names(records), system_reason(err)));
    return true;
  }
  report(undo_failed_text(path_, system_reason(err)));
  return false;
}

// The keys of these records, each once, named as the user knows them ("伝票番号 000012").
std::u16string RecordFile::key_names(const std::vector<std::string>& records) const {
  const KeyField& key = layout_.key;
  std::vector<u16string> seen;
  FoundList names;
  for (const std::string& rec : records) {
    if (rec.size() < static_cast<size_t>(key.offset + key.width)) continue;
    u16string text =
        qx::text::Trim(qx::text::from_cp932(std::string_view(rec).substr(key.offset, key.width)));
    if (!text.empty() && text.size() < static_cast<size_t>(layout_.key_digits) &&
        text.find_first_not_of(u"0123456789") == u16string::npos)
      text.insert(0, static_cast<size_t>(layout_.key_digits) - text.size(), u'0');
    if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    names.Add(std::move(text));
  }
  if (names.empty()) return {};
  return (layout_.key_name ? u16string(layout_.key_name) + u" " : u"") + names.Names();
}

// Records by count and key ("2 件（伝票番号 000042）").
std::u16string RecordFile::counted_records(const std::vector<std::string>& records) const {
  // The keys of the first of them are enough to name the unit (a slip has one).
  constexpr size_t kNamedRecords = 64;
  const std::vector<std::string> named(records.begin(),
                                       records.begin() + std::min(records.size(), kNamedRecords));
  const u16string names = key_names(named);
  return number_text(static_cast<long long>(records.size())) + u" 件" +
         (names.empty() ? u"" : u"（" + names + u"）");
}

// The records a roll-back took out, marked as deleted and left, by count and key: "" when none.
std::u16string RecordFile::told_records(const UndoJournal::Outcome& outcome) const {
  const auto counted = [&](const char16_t* head, const std::vector<std::string>& records) {
    return head + counted_records(records);
  };
  u16string text;
  std::vector<std::string> taken = outcome.undone;
  taken.insert(taken.end(), outcome.withdrawn.begin(), outcome.withdrawn.end());
  if (!taken.empty()) text = counted(u"取り消したレコード: ", taken);
  if (!outcome.withdrawn.empty())
    text +=
        (outcome.withdrawn.size() == taken.size()
             ? u"\r\nこれらは、"
             : u"\r\nこのうち " + number_text(static_cast<long long>(outcome.withdrawn.size())) +
                   u" 件は、") +
        u"後ろにほかのプログラムが追加したレコードがあるため、削除したレコードとして残しました。";
  if (!outcome.left.empty())
    text += (text.empty() ? u"" : u"\r\n\r\n") + counted(u"戻さなかったレコード: ", outcome.left) +
            u"。書き込みが止まった後でほかのプログラムが書き換えたため、そのままにしました。";
  return text;
}

// Rolls back a unit cut off by a crash or a failing disk, whose journal lies beside the file or
// where the file's note says (written through another of its names); the caller holds the file's
// unit lock. Each outcome but a clear one is reported.
RecordFile::Leftover RecordFile::roll_back_leftover(int fd) {
  const UndoJournal beside(path_native_);
  std::vector<UndoJournal> journals;
  if (std::optional<UndoJournal> noted = beside.Noted()) journals.push_back(std::move(*noted));
  journals.push_back(beside);
  for (UndoJournal& journal : journals)
    if (const Leftover left = roll_back(fd, journal); left != Leftover::Clear) return left;
  return Leftover::Clear;
}

RecordFile::Leftover RecordFile::roll_back(int fd, UndoJournal& journal) {
  const long long most_records = kUnitRecords + 1;
  const UndoJournal::Outcome outcome =
      journal.RollBack(fd, UndoJournal::MostBytes(most_records, 2 * most_records * layout_.length),
                       withdrawn_record);
  const int err = errno;
  const u16string told = told_records(outcome);
  switch (outcome.found) {
    case UndoJournal::Found::Nothing: return Leftover::Clear;
    case UndoJournal::Found::RolledBack:
      // A unit that never reached the file leaves nothing to tell, unless its failure was told.
      if (outcome.failure)
        report(rolled_back_after_error_text(path_, told, system_reason(outcome.failure)));
      else if (!told.empty())
        report(rolled_back_text(path_, told));
      return Leftover::Clear;
    case UndoJournal::Found::Foreign:
      report(journal_foreign_text(path_, from_utf8(journal.path())));
      return Leftover::Clear;
    case UndoJournal::Found::Former:
      report(journal_former_text(path_, from_utf8(journal.path())));
      return Leftover::Clear;
    case UndoJournal::Found::Overtaken:
      report(overtaken_text(path_, counted_records(outcome.left)));
      return Leftover::Clear;
    case UndoJournal::Found::NotAFile:
      report(journal_not_a_file_text(path_, from_utf8(journal.path()), journal.NotAFileThere()));
      return Leftover::WritesRefused;
    case UndoJournal::Found::Stuck:
      report(journal_stuck_text(path_, journal.path(), outcome.owner, outcome.restored, told, err));
      return Leftover::WritesRefused;
    case UndoJournal::Found::Unproved:
      report(journal_unproved_text(path_, journal.path(), outcome.owner, outcome.by_access));
      return Leftover::WritesRefused;
    case UndoJournal::Found::Unreachable:
      report(journal_unreachable_text(path_, journal.path(), system_reason(err)));
      return Leftover::WritesRefused;
    case UndoJournal::Found::Failed: break;
  }
  if (err == EACCES || err == EPERM)
    report(journal_unreadable_text(path_, from_utf8(journal.path()), outcome.owner,
                                   system_reason(err)));
  else
    report(undo_failed_text(path_,
                            system_reason(err)));  // the journal stays: the next open names them
  return Leftover::NotPutBack;
}

}  // namespace qx::apps
