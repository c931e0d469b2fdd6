// The rental-slip program Kobix: its window, the screen that runs it, the three data files, the
// state of its rules and its pick lists. One object for the life of the program.
//
//   Kobix kobix(session, folder);   // folder: where Kyaku.Fil, VideoCd.Fil, KobixCd.Fil lie
//   kobix.Show();                   // loads the window; the first timer tick opens the files
#pragma once

#include <filesystem>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "apps/common/record_file.h"
#include "apps/common/shown_records.h"
#include "apps/common/slip_file.h"
#include "apps/video-rental/data_files.h"
#include "platform/forms/forms.h"
#include "platform/winapi/system.h"
#include "screen/screen.h"

namespace qx::apps {
class PickList;
}

namespace qx::video_rental {

class Kobix {
 public:
  Kobix(qx::forms::Session& session, std::filesystem::path folder);
  ~Kobix();
  Kobix(const Kobix&) = delete;
  Kobix& operator=(const Kobix&) = delete;

  // Loads and shows the window.
  void Show();

  qx::forms::Session& session;
  const std::filesystem::path folder;
 private:
  // The window goes with the program object, so no handler outlives the screen it calls.
  std::unique_ptr<qx::forms::Form> window_;

 public:
  qx::forms::Form& form;

  qx::apps::RecordFile slips{RentalSlipRecord::kLayout};
  qx::apps::MasterFile customers{RenterRecord::kLayout};
  qx::apps::MasterFile videos{VideoRecord::kLayout};

  // ---- state of the rules ----
  // The slip the screen shows or last showed (its number as typed or stored); Null: none.
  qx::runtime::ItemValue current_slip = qx::runtime::ItemValue::null();
  // Its records, as the screen was filled from them: what a return or a delete writes.
  qx::apps::ShownRecords shown;
  // The first record of the slip a choice or a typed number found, for the load that follows
  // it (0: none; -1: a choice that names no stored slip); any other step drops it.
  std::int32_t picked = 0;
  // The record of the line chosen from the slip number's own list, for the check of the number
  // that follows the choice (0: none).
  std::int32_t listed = 0;
  // The message line's note of the last delete.
  qx::apps::WriteNote note;
  // The number the next new slip gets; Empty until first needed.
  qx::runtime::ItemValue proposal;
  // The open's report when the slip file could not be opened.
  std::u16string slip_file_problem;
  // Slips found cut short at the open (their lines do not add up to their totals); no new slip
  // takes their numbers.
  std::set<std::int32_t> short_slips;
  // Set once the cursor passed over the proposed number.
  bool slip_skipped = false;
  // The rental date of the last slip issued, until the next append-mode command.
  bool date_remembered = false;
  qx::runtime::ItemValue remembered_date;

  qx::screen::Hooks hooks;
  std::unique_ptr<qx::screen::Screen> screen;
  std::unique_ptr<qx::apps::PickList> customer_list, video_list, slip_list;

  // A box with the warning sign and the screen's title.
  void Warn(std::u16string_view message) const;
  // A data file's full name in the program folder.
  std::u16string PathOf(std::u16string_view file) const;
  // The lists, made at their first show.
  qx::apps::PickList& CustomerList();
  qx::apps::PickList& VideoList();
  qx::apps::PickList& SlipList();

  // Copies between the slip file's record buffer and line `n` of the screen (with the head and
  // tail). Neither reads nor writes the file.
  void ToDB(int n);
  void FromDB(int n);
  // The message when line `n` holds an amount wider than its record field; empty when it fits.
  std::u16string FieldsTooWide(int n);

  // Opens the slip file and reports, once, the slips cut short in it.
  void OpenSlipFile();
  // False, after a box with the open's reason, when the slip file could not be opened.
  bool SlipFileUsable() const;

 private:
  qx::winapi::InstanceLock instance_lock_;
  friend void AddFormHooks(Kobix& k);
  void FindShortSlips();
};

// The hook tables: the form's hooks and the items' rules.
void AddFormHooks(Kobix& k);
void AddItemRules(Kobix& k);
// The number the next new slip gets (Null while the slip file is not open).
qx::runtime::ItemValue Proposal(Kobix& k);

}  // namespace qx::video_rental
