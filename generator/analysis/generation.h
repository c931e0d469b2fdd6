// The generation command, the refusal of control arrays, the close hook, the search for the
// development environment's window and the hand-back of the project to it.
#pragma once

#include "platform/basic/variant.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;

struct Tool;

// The main screen's update hook: refuses clashing rows, writes the summary table and module,
// analyses the form again quietly when something changed since the screen was filled, and ends the
// run without showing the log. It does not return: the program ends.
basic::ItemValue QXVB_Update(Tool& tool);
// Ends the run (the log shown) when two rows in use share an abbreviation (case-blind): under one
// prefix they make a control array of head or tail items; under two they clash as item names.
void HeadTailArrayCheck(Tool& tool);
// The title of the development environment's window that could be activated; "" when none.
ustring IdeWindowFind(Tool& tool);
// The main screen's close hook: the help engine closed, the abort line logged, the run ended with
// the log shown. Answers true.
bool QXVB_Close(Tool& tool);

// Hands the project back to the development environment (FinishRun's step when the tool was
// started from there): reopens the project through the environment's open-project dialog, typing
// ProjectPath into its file-name box; a failure is reported once, as a warning.
void HandBackProject(Tool& tool);

}  // namespace qx::analysis
