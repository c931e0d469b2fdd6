// The recogniser of high-level event routines and the table of the routines it registers.
//
// A hook routine is named <object>_<EVENT>, or <form>_<object>_<EVENT> for one that the form
// qualifies. The recogniser splits the name, decides from the object's control prefix whether the
// event is an item event or a form event, and enters the routine into RoutineTable:
//
//   kind letter "_" object ";" event keyword ":" ParameterKey "?" module path
//
// with "f" for <object>_<EVENT> and "F" for a form-qualified routine; RoutineNameList holds the
// declared names in parallel. Everything else goes to the list of general routines.
#pragma once

#include "generator/analysis/tool/form_in_hand.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

// Recognises one routine header: `declaration` is the text after its Sub or Function word,
// `module_path` the module's path; RoutinePrivate, RoutineStatic and RoutineKind of the form in
// hand describe the header. Registers a hook (marking the item's event flag in ItemList), lists a
// general routine, or passes the header over. Advice, overrides and duplicates are reported in
// the interactive analysis (mode "Msg") only.
void RoutineRegister(RunLog& log, ProjectInHand& project, FormInHand& form,
                     const ustring& declaration, const ustring& module_path);

// Empties RoutineTable and RoutineNameList for a new form analysis.
void RoutineTableClear(FormInHand& form);

// The module of the routines whose entry, from its third character, begins with `t` (case-blind;
// callers pass an abbreviation and ";"): their module path when they all share one, "X.???" when
// they lie in different modules, "" when there is none.
ustring RoutinePrmGet(const FormInHand& form, ustring_view t);

// The ParameterKey of the first routine whose entry, from its third character, begins with `t`
// (case-blind), with `name` set to its declared name; "\NO" and "No_Routine" when there is none.
ustring RoutineFind(const FormInHand& form, ustring_view t, ustring& name);

}  // namespace qx::analysis
