// The list of the project's form modules from which the developer picks the ones the analysis
// takes: entries "name; path" in project-file order, each selected or not, and the project's
// cursor. The dialog that shows it is not here.
#pragma once

#include "generator/analysis/tool/project_in_hand.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/text/text.h"

namespace qx::analysis {

// Lists the form module when it is a form of the system's kind (its top object's name as the
// form reader's peek answers it), except the system's own BZ5020.FRM in any case. A module that
// is no such form, or cannot be read, is left out without a word here (the peek reports).
void FormSlctAddItem(RunLog& log, ProjectInHand& project, ScreenState& state, const ustring& path);
// The path of the first selected entry at or after `cursor`, the cursor left on it; "" with the
// cursor at the end when there is none. A negative cursor starts at the first entry.
ustring FormSlctGetItem(const StartSettings& settings, const ProjectInHand& project, int& cursor);
int FormSlctCount(const ProjectInHand& project);
// Empties the list for a new project and puts the cursor back to the first entry.
void FormSlctClear(ProjectInHand& project);

}  // namespace qx::analysis
