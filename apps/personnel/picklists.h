// The lists of the personnel-change program: one per after code (branch, qualification, grade,
// post), the branch list with its map of branches, and the appointment sheet that hands back a
// reason line for the appointment text.
#pragma once

#include <memory>

#include "apps/common/picklist.h"
#include "apps/personnel/dervalt.h"

namespace qx::personnel {

// The list of group `g`'s code file, modal and sorted by code; a choice counts only while the
// cursor is in the group's after code. The lists are made over the program's session, screen,
// window and files, and must not outlive it.
std::unique_ptr<qx::apps::PickList> MakeCodeList(Dervalt& d, Group g);

// frmSyoub: two reason lines the clerk may edit, kept between uses.
class AppointmentSheet {
 public:
  explicit AppointmentSheet(Dervalt& d);
  ~AppointmentSheet();
  AppointmentSheet(const AppointmentSheet&) = delete;
  AppointmentSheet& operator=(const AppointmentSheet&) = delete;

  // Shows the sheet modally; returns when it hides, the choice (or Null) in the screen's pick-list
  // result.
  void ShowModal();
  qx::forms::Form& form();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qx::personnel
