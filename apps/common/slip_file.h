// The slip file of an entry program, walked and written by whole slips: one record per detail
// line, the lines of a slip one after another, each carrying the slip's number in the key field.
// A number may stand twice in a file (the same number further on is another slip): the slip
// shown is the records it was loaded from (`ShownRecords`), and a write goes to those.
//
//   qx::apps::SlipFile file(m.slips, {1, 6}, m.current_slip, m.shown, m.screen->pp,
//                           [&m](int n) { m.FromDB(n); }, [&m](auto text) { m.Warn(text); });
//   if (const std::optional<int> lines = file.First()) ...   // none: no slip, none current
//
// The object is a view: it holds references to the program's file, current slip, shown records
// and screen, and is made afresh for each step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "apps/common/record_file.h"
#include "apps/common/shown_records.h"
#include "runtime/runtime.h"

namespace qx::apps {

// Opens the slip file at `path`: true unless the open failed. The open's report is kept in
// `problem` for later steps, which are then refused rather than taken for an empty file; it is
// cleared when the file opens.
bool OpenSlipFile(RecordFile& records, std::u16string_view path, std::u16string& problem);
// False, after `warn` with the open's reason, when the slip file is not open.
bool SlipFileUsable(const RecordFile& records, const std::u16string& problem,
                    const std::function<void(std::u16string_view)>& warn);

// The first record of the slip numbered `number`, left in the buffer and current: the record
// `listed` (the line chosen from the slip list for the number) while it is still a live line of
// that number, and then no other; without one, the first record with the number. 0: none.
int32_t FindSlip(RecordFile& records, std::u16string_view number, int32_t listed);

// A note in the message line about a write ("伝票を削除しました。…"): it stays while the screen
// shows what the write's own step showed after it, and goes with the next record shown, or when
// the record shown is found gone.
class WriteNote {
 public:
  void Show(qx::runtime::ScreenBlock& pp, std::u16string text, qx::forms::Color colour);
  // A record was shown: the first after the write keeps the note, a later one clears it.
  void Moved(qx::runtime::ScreenBlock& pp);
  // The record shown was found gone: the note goes.
  void Drop(qx::runtime::ScreenBlock& pp) {
    keep_ = false;
    Moved(pp);
  }

 private:
  std::u16string text_;
  bool keep_ = false;
};

class SlipFile {
 public:
  using Warn = std::function<void(std::u16string_view)>;

  // `current` is the slip the screen shows or last showed (Null: none), `shown` its records;
  // `from_db` copies the record in the buffer to a line of the screen; `warn` shows a box.
  SlipFile(RecordFile& records, KeyField key, qx::runtime::ItemValue& current, ShownRecords& shown,
           qx::runtime::ScreenBlock& pp, std::function<void(int)> from_db, Warn warn);

  // The key field of the record in the buffer, blanks kept.
  std::u16string Key() const;
  // Whether the record in the buffer is a line of the current slip.
  bool InCurrent() const;

  // Loads the slip whose first record is in the buffer into the screen: the lines loaded; its
  // records become the shown ones. The position ends on the first record of the following slip,
  // or past the end. A slip of more records than the screen has lines is told in a box.
  int Load();
  // Whether every record of the slip shown is on a line of the screen, and the file holds whole
  // what follows it (else its lines may go on past what is read); `Whole` says so in a box when
  // not: such a slip is neither written nor deleted, as the clerk never saw all of it.
  bool Fits() const;
  bool Cut() const;
  bool Whole();
  // Runs back over the records of the current slip: true when a record before it was reached.
  bool BackOver();

  // The moves: the slip reached becomes current and is loaded (the lines loaded). None when
  // there is no slip there; then none is current or shown. Next and previous go on from the
  // records shown.
  std::optional<int> First();
  std::optional<int> Last();
  std::optional<int> Next();
  std::optional<int> Prev();
  // The slip whose first record is record `place` (a choice from the list, a number found), the
  // current slip's number; none when that record is no live line of it any more.
  std::optional<int> LoadAt(int32_t place);
  // The slip shown loaded again from its own records and the lines that follow them as stored now
  // (another program's appended ones too); none when any of them is gone or holds another slip by
  // now.
  std::optional<int> Reload();
  // The slip shown becomes the current one again (none when none is shown): a choice whose
  // question was declined, or a number found and left, leaves the screen on its slip.
  void BackToShown();
  // False, after a box naming the slip, when a record of the slip shown is gone (`what`: the
  // write refused, "更新").
  bool ShownThere(std::u16string_view what);
  // The box for a slip no longer there, or no longer whole (lines of it stored still), with the
  // file's reasons when it gave them: one box.
  void SayGone(std::u16string_view what = {});
  // The slip to be shown is stored no more: the box names it, and when `move_on`, the slip that
  // follows its place (or else the one before) is shown instead (the lines loaded), as browsing
  // goes on; none when there is no slip left.
  std::optional<int> Gone(bool move_on);

  // Writes one slip as a unit: true when all of it is on disk. Otherwise nothing of it was
  // written and the clerk has been told why: by the file's own report, by a box saying the slip
  // shown was changed or removed meanwhile, or by a box naming the slip ("伝票を" `what`
  // "できませんでした。"). A step of `writes` that throws leaves nothing collected for the next
  // write.
  bool Write(std::u16string_view what, const qx::runtime::ItemValue& slip,
             const std::function<void()>& writes);
  // Appends the lines in use as slip `slip`, `to_db` filling the buffer from a line. A slip
  // without lines is refused with a box: it would be announced as issued with nothing stored.
  bool Append(const qx::runtime::ItemValue& slip, const std::function<void(int)>& to_db);
  // Rewrites the slip shown from the screen: its record i from line i (`to_db` fills the buffer,
  // which holds the record as read) while there are lines in use, the records beyond them
  // deleted. False, nothing written, when the slip shown is stored no more as it was read, or
  // holds more records than the screen has lines.
  bool Rewrite(const std::function<void(int)>& to_db);
  // Deletes the slip shown, every record of it (none when it holds more records than the screen
  // has lines, or when another program appended lines to it since it was shown: a box says so);
  // a slip following it is told in the message line
  // (`note`). The deleted slip stays current, as the screen still shows it until the next move.
  bool Delete();

  // The program's note about its last write: it goes when the slip shown is found gone.
  WriteNote* note = nullptr;

 private:
  RecordFile& records_;
  KeyField key_;
  qx::runtime::ItemValue& current_;
  ShownRecords& shown_;
  qx::runtime::ScreenBlock& pp_;
  std::function<void(int)> from_db_;
  Warn warn_;

  std::optional<int> None();
  // Whether the record after the slip shown is a live line of it: another program appended it.
  bool Grew();
  // The first of the slip shown's places that still holds a live line of it; 0: none.
  int32_t StillStored();
  // The shown records looked at again; the file's reports of a slip gone are kept for its box.
  ShownRecords::State LookShown();
  std::u16string gone_reasons_;
  std::optional<int> LoadFromStart();
  std::u16string LongSlipText() const;
  std::u16string CutSlipText() const;
};

}  // namespace qx::apps
