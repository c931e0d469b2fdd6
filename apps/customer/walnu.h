// The customer-master program Walnu: its window, the screen that runs it, the customer file, the
// page label's numbers and the customer list. One object for the life of the program.
//
//   Walnu walnu(session, folder);   // folder: where WalnuCd.Fil lies
//   walnu.Show();                   // loads the window; the first timer tick opens the file
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "apps/common/picklist.h"
#include "apps/common/entry_program.h"
#include "apps/common/record_file.h"
#include "apps/common/shown_records.h"
#include "apps/common/slip_file.h"
#include "apps/customer/data_files.h"
#include "platform/forms/forms.h"
#include "platform/winapi/system.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::customer {

class Walnu {
 public:
  Walnu(qx::forms::Session& session, std::filesystem::path folder);
  ~Walnu();
  Walnu(const Walnu&) = delete;
  Walnu& operator=(const Walnu&) = delete;

  // Loads and shows the window.
  void Show();

  qx::forms::Session& session;
  const std::filesystem::path folder;

 private:
  // The window goes with the program object, so no handler outlives the screen it calls.
  std::unique_ptr<qx::forms::Form> window_;

 public:
  qx::forms::Form& form;

  qx::apps::RecordFile customers{CustomerRecord::kLayout};
  // The files' line ends checked after the start (a shift told when reached).
  std::unique_ptr<qx::apps::LineEndChecks> line_ends;

  // ---- the page label n/m and the customer the write messages name ----
  std::int32_t page = 0;
  std::int32_t count = 0;  // live customers
  qx::runtime::ItemValue chosen_code{};
  // The customer the screen shows, its place and bytes as read: what an update or delete writes,
  // and where the next and previous customers are counted from, whatever a choice declined since
  // moved the file to.
  qx::apps::ShownRecords shown;
  // The customer a choice or a code check found, for the showing that follows it (0: none);
  // any other step drops it.
  std::int32_t picked = 0;
  // Its code as chosen or typed: the chosen code once the customer is shown.
  qx::runtime::ItemValue picked_code{};
  // The message line's note of the last delete.
  qx::apps::WriteNote note;

  // Read by the screen at every call: a hook added here before the first timer tick is used.
  qx::screen::Hooks hooks;
  std::unique_ptr<qx::screen::Screen> screen;

  // The customer list, made at its first show.
  std::unique_ptr<qx::apps::PickList> list;
  qx::apps::PickList& List();

  // A box with the warning sign and the screen's title.
  void Warn(std::u16string_view message) const;
  // A data file's full name in the program folder.
  std::u16string PathOf(std::u16string_view file) const;

  // Copies between the customer file's record buffer and the screen. Neither reads nor writes
  // the file.
  void ToDB();
  void FromDB();
  // PageIndi shows n/m.
  void ShowPage();

 private:
  qx::winapi::InstanceLock instance_lock_;
  friend void AddFormHooks(Walnu& w);
};

// The hook tables: the form's hooks (the customer file, page label, messages, boxes, help) and
// the items' rules (code, name, reading, postal code, telephone and fax).
void AddFormHooks(Walnu& w);
void AddItemRules(Walnu& w);

// Whether a telephone or fax number has the form of one: with an area code (a leading "0") three
// groups, the first of at least two characters, the second of at least one, the last of four;
// without one two groups, the last of four.
bool IsPhoneNo(std::u16string_view number);

}  // namespace qx::customer
