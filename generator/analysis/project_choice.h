// Choosing the project and the form the analysis takes: the project's file dialog, the select
// and open hooks of the main screen, the form-selection list and the general-routine list.
#pragma once

#include "generator/analysis/tool.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"

namespace qx::analysis {

// Asks for the project file on the main form's common dialog and answers its path (a Windows
// text); "" when the developer cancels with a project loaded. Cancelling with none loaded ends the
// run. Without `dialog_only`, a "/tool " start answers the project of the command line instead.
ustring ProjectChoose(Tool& tool, bool dialog_only);
// Shows the form-selection dialog over the listed forms until the developer accepts a selection
// or cancels (which ends the run).
void FormSlctInit(Tool& tool);
// Logs the project's general routines and shows them for confirmation when the run wants it.
void OtrListSub(Tool& tool);
// The main screen's select command: the project chosen and analysed.
ItemValue QXVB_Select(Tool& tool);
// The main screen's first tick after opening.
bool QXVB_Open(Tool& tool);

}  // namespace qx::analysis
