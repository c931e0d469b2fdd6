// The parameter checks of the event routines and the derivation graph built from them.
#pragma once

#include "generator/analysis/tool/run_log.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

// Checks a routine's parameter list (each parameter followed by ",") for its object and event
// keyword and answers its ParameterKey; a CHECK or CHECKC routine that takes its own item by
// reference gets the keyword "CheckSet" or "CheckCS". Reports go out in the analysis mode "Msg"
// only and quote `routine_name` (the name as declared); without one they quote object "_" event.
ustring RoutinePrmCheck(RunLog& log, FormInHand& form, ustring_view params, ustring_view object,
                        ustring& event);
ustring RoutinePrmCheck(RunLog& log, FormInHand& form, ustring_view params, ustring_view object,
                        ustring& event, ustring_view routine_name);
// Checks that the parameters of the RELCHECK routines name items.
void RelCheckPrmCheck(RunLog& log, FormInHand& form);
// Builds the derivation list from the DERIVED and DERIVEDC routines and refuses a loop; a loop
// ends the run.
void DerivedMake(RunLog& log, ProjectInHand& project, FormInHand& form);
void DerivedListAdd(FormInHand& form, const ustring& relation);

}  // namespace qx::analysis
