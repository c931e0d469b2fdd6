/*
 * Assembles the program object: the constructor builds the window, gives the data files a way to
 * report trouble, fills the hook tables and then creates and wires the screen. The accessors map a
 * code group to its file, and create the pick lists and the sheet on first use.
 */
#include "apps/personnel/dervalt.h"

#include "apps/common/entry_program.h"
#include "apps/personnel/form.h"
#include "apps/personnel/picklists.h"
#include "apps/personnel/screen_def.h"
#include "screen/appform.h"

namespace qx::personnel {

namespace fm = qx::forms;
namespace sc = qx::screen;

// `window_` is declared before `form`, so the window exists when the reference binds to it.
Dervalt::Dervalt(fm::Session& s, std::filesystem::path f)
    : session(s),
      folder(std::move(f)),
      window_(std::make_unique<fm::Form>(s, std::u16string(kFormName))),
      form(*window_) {
  BuildForm(form);
  // What a file module cannot say in a result code (a damaged record, a file that cannot be
  // opened or written) is shown to the clerk.
  const auto show = [this](const std::u16string& m) { Warn(m); };
  changes.on_report = show;
  for (Group g : {kBranch, kQualification, kGrade, kPost}) CodeFile(g).on_report = show;
  qx::apps::KeepDrawnWhileLocked(session, changes);
  line_ends = std::make_unique<qx::apps::LineEndChecks>(
      form, std::vector{qx::apps::LineEndsOf(changes), qx::apps::LineEndsOf(branches),
                        qx::apps::LineEndsOf(qualifications), qx::apps::LineEndsOf(grades),
                        qx::apps::LineEndsOf(posts)});
  AddFormHooks(*this);
  AddItemRules(*this);
  screen = std::make_unique<sc::Screen>(PersonnelDef(), hooks,
                                        sc::BindAppForm(form, kHeadControls, {}, {}));
  sc::WireForm(*screen);
  sc::WireAppForm(*screen);
}

// Defaulted here because the header only declares AppointmentSheet, and destroying `sheet` needs
// the complete type.
Dervalt::~Dervalt() = default;

void Dervalt::Show() { form.Show(); }

qx::apps::MasterFile& Dervalt::CodeFile(Group g) {
  switch (g) {
    case kBranch: return branches;
    case kQualification: return qualifications;
    case kGrade: return grades;
    case kPost: break;
  }
  return posts;
}

qx::apps::PickList& Dervalt::CodeList(Group g) {
  // A reference to the slot, so the new list is kept; kGrade uses index 2, and emptying a slot
  // makes the next call rebuild it.
  auto& list = code_lists.at(static_cast<size_t>(g));
  if (!list) list = MakeCodeList(*this, g);
  return *list;
}

AppointmentSheet& Dervalt::Sheet() {
  if (!sheet) sheet = std::make_unique<AppointmentSheet>(*this);
  return *sheet;
}

// Takes its title from `screen`, which must already exist.
void Dervalt::Warn(std::u16string_view message) const {
  qx::apps::ReportBox(message, screen->def.title);
}

std::u16string Dervalt::PathOf(std::u16string_view file) const {
  return qx::apps::PathIn(folder, file);
}

}  // namespace qx::personnel
