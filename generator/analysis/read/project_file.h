// The project-file reader: the title, the resolved paths of the form, user-document and standard-
// module entries, and the form modules offered to the form-choice list. Paths are Windows texts
// ("\" separates) relative to the project's folder.
#pragma once

#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/text/text.h"

namespace qx::analysis {

// AnalysisCode values of the project file.
inline constexpr int kProjectFileUnopenable = 16385;
inline constexpr int kNotAProjectFile = 16386;
// Entry lines read at most before the project-property section must have begun.
inline constexpr int kProjectEntryLines = 520;

// Reads the project file ProjectPath. Fills ProjectTitle ("" without a Title= line),
// ProjectFileList (resolved, in file order) and the form-choice list, which starts empty for
// each read. On failure sets AnalysisCode and AnalysisMessage: 16385 when the file cannot be
// opened, 16386 when the property section does not begin within the entry-line limit.
void VbpRead(RunLog& log, ProjectInHand& project, ScreenState& state);
// True when the line's key (the text before its first "=") is IconForm or Startup, in any case.
bool VbpPropSectionTest(ustring_view line);
// The absolute path of a project-file entry: a drive or "\\server" path as written, anything
// else below ProjectFolder, each leading "..\" one folder up. Climbing above the root stays at
// the root and, when `line_text` is not empty, reports the line as damaged.
ustring PathResolve(RunLog& log, ProjectInHand& project, const ustring& entry_path,
                    const ustring& line_text);

}  // namespace qx::analysis
