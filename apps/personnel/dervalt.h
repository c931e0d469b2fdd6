// The personnel-change program Dervalt: its window, the screen that runs it, the five data files,
// the state of its rules and its pick lists. One object for the life of the program.
//
//   Dervalt dervalt(session, folder);   // folder: where Dervalt.Fil and the code files lie
//   dervalt.Show();                     // loads the window; the first timer tick opens the files
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "apps/common/picklist.h"
#include "apps/common/entry_program.h"
#include "apps/common/record_file.h"
#include "apps/common/shown_records.h"
#include "apps/personnel/data_files.h"
#include "platform/forms/forms.h"
#include "platform/winapi/system.h"
#include "screen/screen.h"

namespace qx::personnel {

class AppointmentSheet;

// The four code groups, in item order; each has a before and an after code on the screen.
enum Group { kBranch, kQualification, kGrade, kPost };

// The colour code whose back colour marks an after code (and its name) that differs from its
// before code; the begin hook puts the colour into the table. Entry 0 is the plain white every
// item starts with.
inline constexpr int kChangeCode = 1;
inline constexpr qx::forms::Color kChangeBack = 0xFFFF00;

// The check code of a code that cannot be looked for: its code file is shifted before it could lie.
inline constexpr int kUnreadableCode = 150;

class Dervalt {
 public:
  Dervalt(qx::forms::Session& session, std::filesystem::path folder);
  ~Dervalt();
  Dervalt(const Dervalt&) = delete;
  Dervalt& operator=(const Dervalt&) = delete;

  // Loads and shows the window.
  void Show();

  qx::forms::Session& session;
  const std::filesystem::path folder;

 private:
  // The window goes with the program object, so no handler outlives the screen it calls.
  std::unique_ptr<qx::forms::Form> window_;

 public:
  qx::forms::Form& form;

  qx::apps::RecordFile changes{PersonnelRecord::kLayout};
  // One handle per code file, for both sides: opened by the first open hook of the pair and
  // closed by the first close hook.
  qx::apps::MasterFile branches{BranchRecord::kLayout};
  qx::apps::MasterFile qualifications{QualificationRecord::kLayout};
  qx::apps::MasterFile grades{GradeRecord::kLayout};
  qx::apps::MasterFile posts{PostRecord::kLayout};
  qx::apps::MasterFile& CodeFile(Group g);
  // The files' line ends checked after the start (a shift told when reached).
  std::unique_ptr<qx::apps::LineEndChecks> line_ends;

  // ---- state of the rules ----
  // Armed by each clear of the screen: the after code's first empty entry stays empty.
  std::array<bool, 4> empty_entry{};
  // The change record the screen shows, its place and bytes as read: updates and deletes write it
  // and no other, only while it is as read, and the moves go on from it, whatever a step declined
  // since moved the file to.
  qx::apps::ShownRecords shown;
  // Where the record to show next is looked for from, set by the start's select step (0: none):
  // the load that follows it takes it, any other step drops it.
  std::int32_t picked = 0;
  // The box of the check code kUnreadableCode: a code the code file may hold past a shift; and
  // the same told in the message line, short enough for it to show whole (the file by its name).
  std::u16string unreadable_code, unreadable_code_line;
  // The appointment line that last took the focus, "A" or "B"; the sheet hands back its reason.
  std::u16string asking_line;

  // Read by the screen at every call: a hook added here before the first timer tick is used.
  qx::screen::Hooks hooks;
  std::unique_ptr<qx::screen::Screen> screen;

  // The lists of the after codes and the appointment sheet, made at their first show.
  std::array<std::unique_ptr<qx::apps::PickList>, 4> code_lists;
  qx::apps::PickList& CodeList(Group g);
  std::unique_ptr<AppointmentSheet> sheet;
  AppointmentSheet& Sheet();

  // A box with the warning sign and the screen's title.
  void Warn(std::u16string_view message) const;
  // A data file's full name in the program folder.
  std::u16string PathOf(std::u16string_view file) const;

  // Copies between the change file's record buffer and the screen. Neither reads nor writes the
  // file.
  void ToDB();
  void FromDB();

 private:
  qx::winapi::InstanceLock instance_lock_;
  friend void AddFormHooks(Dervalt& d);
};

// The hook tables: the form's hooks (the change file, messages, relation, help) and the items'
// rules (code checks and names, pay bounds, the appointment lines).
void AddFormHooks(Dervalt& d);
void AddItemRules(Dervalt& d);

}  // namespace qx::personnel
