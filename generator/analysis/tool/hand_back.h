// The hand-back of the project to the development environment at the end of a run, and the search
// for that environment's window.
#pragma once

#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;

struct RunLog;

// The title of the development environment's window that could be activated; "" when none.
ustring IdeWindowFind(const RunLog& log);

// Hands the project back to the development environment (FinishRun's step when the tool was
// started from there): reopens the project through the environment's open-project dialog, typing
// ProjectPath into its file-name box; a failure is reported once, as a warning.
void HandBackProject(RunLog& log);

}  // namespace qx::analysis
