// The rental-slip program Kobix: its window, the screen that runs it, the three data files, the
// state of its rules and its pick lists. One object for the life of the program.
//
//   Kobix kobix(session, folder);   // folder: where Kyaku.Fil, VideoCd.Fil, KobixCd.Fil lie
//   kobix.Show();                   // loads the window; the first timer tick opens the files
#pragma once

#include <array>
#include <filesystem>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/entry_program.h"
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
  // The files' line ends checked after the start (a shift told when reached).
  std::unique_ptr<qx::apps::LineEndChecks> line_ends;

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
  // The totals check begun at the open. A file of up to kSlipsCheckedAtOnce records is checked
  // at once. Of a larger one only the last slips are (the next number follows them); the rest is
  // checked a part at each tick of its timer, so the window is up and takes keys meanwhile, and
  // the box comes when it is done. A slip is issued only once it is done.
  static constexpr std::int32_t kSlipsCheckedAtOnce = 20000;
  // Records a tick of the timer checks: a few milliseconds.
  static constexpr std::int32_t kSlipsCheckedPerTick = 16384;
  // Records from the end of a larger file checked at once.
  static constexpr std::int32_t kLastSlipsCheckedAtOnce = 4096;
  struct SlipCheck {
    // A part of the file: the records after `cursor` up to `last`; the slip it ends with is
    // closed by record `closed_by` (kEnd: by the end of the file).
    struct Part {
      std::int32_t cursor = 0, last = 0, closed_by = 0;
    };
    static constexpr std::int32_t kEnd = INT32_MAX;
    // A slip that does not add up: its first record, the record that closed it, its number.
    // Flat, as a large damaged file has thousands of them.
    struct Short {
      std::int32_t first = 0, closed_by = 0;
      std::array<char, 8> number{};  // the number field's bytes
      std::string_view number_bytes() const { return {number.data(), kNumberWidth}; }
    };
    static constexpr size_t kNumberWidth = 6;
    std::vector<Part> parts;  // still to check, the first one under way
    std::vector<Short> found;
    // The slip being added up: its number field's bytes and first record, its sums.
    std::string slip;
    std::int32_t first = 0;
    std::int64_t deposit = 0, settlement = 0, deposit_total = 0, settlement_total = 0;
    bool readable = true;
  };
  std::unique_ptr<SlipCheck> slip_check;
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

  // Opens the slip file and begins the totals check, which reports, once, the slips cut short
  // in it.
  void OpenSlipFile();
  // Ends the totals check now, when it is still going on.
  void FinishSlipCheck();
  // False, after a box with the open's reason, when the slip file could not be opened.
  bool SlipFileUsable() const;

 private:
  qx::winapi::InstanceLock instance_lock_;
  qx::forms::Timer* slip_check_timer_ = nullptr;
  friend void AddFormHooks(Kobix& k);
  // Goes on with the totals check for at most `records` records; its box once it is done.
  void CheckSlips(std::int32_t records);
};

// The hook tables: the form's hooks and the items' rules.
void AddFormHooks(Kobix& k);
void AddItemRules(Kobix& k);
// The number the next new slip gets (Null while the slip file is not open).
qx::runtime::ItemValue Proposal(Kobix& k);
// Once the totals check is done: a number proposed that a slip cut short holds is proposed no
// more, nor shown when the screen still shows it.
void FollowShortSlips(Kobix& k);

}  // namespace qx::video_rental
