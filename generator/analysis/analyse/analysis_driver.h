// The project analysis driver and the stages of one form's analysis.
#pragma once

#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

struct Tool;

// Mode "0": logs the start of the project `project_file`, reads it, has the form chosen, places its
// summary table and module by the settings ModPath and SmrPath, parses the form and remembers the
// project as the settings key "Project". Mode "2": parses the current form module again. A refused
// project or form is reported and another one asked for (the dialog's Cancel ends the program);
// in batch mode and in mode "2" the run is aborted instead, with the log shown outside batch mode.
// A form module of another extension asks even in batch mode, where the front end cancels.
void ProjectAnalyze(Tool& tool, const ustring& mode, const ustring& project_file);
// The stages after the form parse, in mode "Msg" (interactive: advice, the general routines and
// the completion line) or "MsgLess": the summary table (a missing one is asked about, Cancel
// aborts), every module of the project, the derivations, relation checks and item names.
// AnalysisCode 16384 afterwards means the derivations or item names are wrong.
void FormAnalyze(Tool& tool, const ustring& mode);

}  // namespace qx::analysis
