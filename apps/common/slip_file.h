// The slip file of an entry program, walked and written by whole slips: one record per detail
// line, the lines of a slip one after another, each carrying the slip's number in the key field.
//
//   qx::apps::SlipFile file(m.slips, {1, 6}, m.current_slip, m.screen->pp,
//                           [&m](int n) { m.FromDB(n); }, [&m](auto text) { m.Warn(text); });
//   if (const std::optional<int> lines = file.First()) ...   // none: no slip, none current
//
// The object is a view: it holds references to the program's file, current slip and screen, and
// is made afresh for each step.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "apps/common/record_file.h"
#include "runtime/runtime.h"

namespace qx::apps {

// Opens the slip file at `path`: true unless the open failed. The open's report is kept in
// `problem` for later steps, which are then refused rather than taken for an empty file; it is
// cleared when the file opens.
bool OpenSlipFile(RecordFile& records, std::u16string_view path, std::u16string& problem);
// False, after `warn` with the open's reason, when the slip file is not open.
bool SlipFileUsable(const RecordFile& records, const std::u16string& problem,
                    const std::function<void(std::u16string_view)>& warn);

class SlipFile {
 public:
  using Warn = std::function<void(std::u16string_view)>;

  // `current` is the slip the screen shows or last showed (Null: none); `from_db` copies the
  // record in the buffer to a line of the screen; `warn` shows a box.
  SlipFile(RecordFile& records, KeyField key, qx::runtime::ItemValue& current,
           qx::runtime::ScreenBlock& pp, std::function<void(int)> from_db, Warn warn);

  // The key field of the record in the buffer, blanks kept.
  std::u16string Key() const;
  // Whether the record in the buffer is a line of the current slip.
  bool InCurrent() const;

  // Loads the slip whose first record is in the buffer into the screen: the lines loaded. The
  // position ends on the first record of the following slip, or past the end.
  int Load();
  // Runs back over the records of the current slip: true when a record before it was reached.
  bool BackOver();

  // The moves: the slip reached becomes current and is loaded (the lines loaded). None when
  // there is no slip there; then none is current.
  std::optional<int> First();
  std::optional<int> Last();
  std::optional<int> Next();
  std::optional<int> Prev();

  // Writes one slip as a unit: true when all of it is on disk. Otherwise nothing of it was
  // written and the clerk has been told why: by the file's own report, or by a box naming the
  // slip ("伝票を" `what` "できませんでした。"). A step of `writes` that throws leaves nothing
  // collected for the next write.
  bool Write(std::u16string_view what, const qx::runtime::ItemValue& slip,
             const std::function<void()>& writes);
  // Appends the lines in use as slip `slip`, `to_db` filling the buffer from a line. A slip
  // without lines is refused with a box: it would be announced as issued with nothing stored.
  bool Append(const qx::runtime::ItemValue& slip, const std::function<void(int)>& to_db);
  // The slip the screen shows in display or update mode (`shown`, its number there) becomes the
  // current one again: a choice whose question was declined leaves the screen on its slip.
  void TakeShown(const qx::runtime::ItemValue& shown);
  // Makes the first record of the slip the screen shows (`shown`, its number there) current, and
  // that slip the current one: an update or delete writes it and no other. False, after a box
  // naming the number, when no live record has it any more (deleted, or never stored).
  bool FindShown(const qx::runtime::ItemValue& shown);
  // Deletes the current slip, whose first record is current; the position ends on the following
  // slip (the deletion is then shown in the message line) or past the end. The deleted slip stays
  // current, as the screen still shows it until the next move.
  bool Delete();

 private:
  RecordFile& records_;
  KeyField key_;
  qx::runtime::ItemValue& current_;
  qx::runtime::ScreenBlock& pp_;
  std::function<void(int)> from_db_;
  Warn warn_;

  std::optional<int> None();
  std::optional<int> LoadFromStart();
};

}  // namespace qx::apps
