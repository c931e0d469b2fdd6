// The main screen's form hooks besides the analysis drivers': the row filling of CURRENT, LAST
// and NEXT, the switch to update mode (UPDATEC, UPDATEE), the check messages (ERRORMSG), INIT,
// BATCH and the window's unload query.
//
//   AddFormHooks(hooks, tool, main, notes);   // next to AddAnalysisHooks, before the screen
#pragma once

#include <string>

#include "generator/analysis/analyse/item_checks.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "generator/screens/messages.h"
#include "screen/hooks.h"
#include "screen/screen.h"

namespace qx::tool_screens {

using analysis::CheckMessage;

// Registers CURRENT, LAST, NEXT, UPDATEC, UPDATEE, ERRORMSG, INIT, BATCH and the unload query.
// `tool`, `main` and `notes` must outlive the screen.
void AddFormHooks(screen::Hooks& hooks, analysis::Tool& tool, MainForm& main, ScreenNotes& notes);

}  // namespace qx::tool_screens
