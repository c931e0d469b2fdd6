// The list of general routines: the routines of the project's modules that the recogniser did not
// take for high-level event routines, kept so that the developer can spot a misspelt hook name.
// Each entry is the kind word ("Sub " or "Function ") followed by the declaration.
#pragma once

#include "generator/analysis/tool/project_in_hand.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

// Adds kind & declaration in its sorted place (case-blind; after equal entries), in the interactive
// analysis (mode "Msg") only. Further forms of the same project add to what is there.
void RoutineAppend(const StartSettings& settings, ProjectInHand& project, ustring_view declaration,
                   ustring_view kind);
// Called for every routine the recogniser registers or accepts. The list stays as it is: a
// declaration listed once stays listed.
void RoutineDelete(ProjectInHand& project, ustring_view declaration, ustring_view kind);
// A new project was chosen: the list starts empty.
void RoutineListClear(ProjectInHand& project);

// Logs the project's general routines and shows them for confirmation when the run wants it.
void OtrListSub(RunLog& log, ScreenState& state);

}  // namespace qx::analysis
