// The order-slip program Mefra: its window, the screen that runs it, the three data files, the
// state of its rules and its pick lists. One object for the life of the program.
//
//   Mefra mefra(session, folder);   // folder: where MefraCd.Fil, HatmtCd.Fil, SyohnCd.Fil lie
//   mefra.Show();                   // loads the window; the first timer tick opens the files
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "apps/common/picklist.h"
#include "apps/common/entry_program.h"
#include "apps/common/record_file.h"
#include "apps/common/shown_records.h"
#include "apps/common/slip_file.h"
#include "apps/order-entry/data_files.h"
#include "platform/forms/forms.h"
#include "platform/winapi/system.h"
#include "screen/screen.h"

namespace qx::order_entry {

class Mefra {
 public:
  Mefra(qx::forms::Session& session, std::filesystem::path folder);
  ~Mefra();
  Mefra(const Mefra&) = delete;
  Mefra& operator=(const Mefra&) = delete;

  // Loads and shows the window.
  void Show();

  qx::forms::Session& session;
  const std::filesystem::path folder;

 private:
  // The window goes with the program object, so no handler outlives the screen it calls.
  std::unique_ptr<qx::forms::Form> window_;

 public:
  qx::forms::Form& form;

  qx::apps::RecordFile slips{OrderSlipRecord::kLayout};
  qx::apps::MasterFile orderers{OrdererRecord::kLayout};
  qx::apps::MasterFile products{ProductRecord::kLayout};
  // The files' line ends checked after the start (a shift told when reached).
  std::unique_ptr<qx::apps::LineEndChecks> line_ends;

  // ---- state of the rules ----
  // The slip the screen shows or last showed (its number as stored); Null: none.
  qx::runtime::ItemValue current_slip = qx::runtime::ItemValue::null();
  // Its records, as the screen was filled from them: what an update or delete writes.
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
  qx::runtime::ItemValue next_number;
  // Set once the cursor passed over the proposed number.
  bool slip_skipped = false;
  // The order date of the last slip issued, until the next append-mode command.
  bool date_remembered = false;
  qx::runtime::ItemValue remembered_date;

  // Read by the screen at every call: a hook added here before the first timer tick is used.
  qx::screen::Hooks hooks;
  std::unique_ptr<qx::screen::Screen> screen;
  std::unique_ptr<qx::apps::PickList> slip_list, orderer_list, product_list;

  // A box with the warning sign and the screen's title.
  void Warn(std::u16string_view message) const;
  // A data file's full name in the program folder.
  std::u16string PathOf(std::u16string_view file) const;
  // The lists, made at their first show.
  qx::apps::PickList& SlipList();
  qx::apps::PickList& OrdererList();
  qx::apps::PickList& ProductList();

  // Copies between the slip file's record buffer and line `n` of the screen (with the head and
  // tail). Neither reads nor writes the file.
  void ToDB(int n);
  void FromDB(int n);

  // The open's report when the slip file could not be opened; empty when it is open.
  std::u16string slip_file_problem;
  // Opens the slip file in the program folder, keeping the report of a failed open.
  void OpenSlipFile();
  // False, after a box with the open's reason, when the slip file could not be opened: no slip
  // is then read or written, rather than the file taken for an empty one.
  bool SlipFileUsable() const;

 private:
  qx::winapi::InstanceLock instance_lock_;
  friend void AddFormHooks(Mefra& m);
};

// The slip the screen shows becomes the hooks' current slip again, and a choice left pending is
// dropped.
void TakeShown(Mefra& m);
// The number the next new slip gets (Null while the slip file is not open).
qx::runtime::ItemValue Proposal(Mefra& m);

// The hook tables: the form's hooks (the slip file, modes, messages, help) and the items' rules.
void AddFormHooks(Mefra& m);
void AddItemRules(Mefra& m);

}  // namespace qx::order_entry
