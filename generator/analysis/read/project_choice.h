// Choosing the project and the form the analysis takes: the project's file dialog and the
// form-selection dialog.
#pragma once

#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/text/text.h"

namespace qx::analysis {

// Asks for the project file on the main form's common dialog and answers its path (a Windows
// text); "" when the developer cancels with a project loaded. Cancelling with none loaded ends the
// run. Without `dialog_only`, a "/tool " start answers the project of the command line instead.
ustring ProjectChoose(RunLog& log, StartSettings& settings, ProjectInHand& project,
                      bool dialog_only);
// Shows the form-selection dialog over the listed forms until the developer accepts a selection
// or cancels (which ends the run).
void FormSlctInit(RunLog& log, ProjectInHand& project, ScreenState& state);

}  // namespace qx::analysis
