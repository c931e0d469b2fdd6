// The reader of a project's standard modules: the rule that a module begins with Option Explicit,
// the equates written as "REM EQU" comments, the version of the message library and of the
// runtime's library modules, and the hand-over of every routine header to the recogniser.
#pragma once

#include "generator/analysis/tool/form_in_hand.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

inline constexpr int kModuleUnopenable = 16685;
inline constexpr int kModuleWithoutOptionExplicit = 16686;

// Reads the application module at `path` (a Windows text; `file_name` its file part): empties and
// refills EquateTable and FormAlias and hands each routine header to RoutineRegister, except in
// modules whose name begins with "QX_". Reading stops at the header of QX_MsgLibrary. A module
// that cannot be read, or whose first line other than its Attribute VB_Name lines is not Option
// Explicit, sets AnalysisCode (16685, 16686) and AnalysisMessage. QX_MsgLibrary before its
// "'MESSAGE LIBRARY V" line of the tool's version: a critical report, the run finished with the
// log shown, and the program ends.
void BasAnalyze(RunLog& log, ProjectInHand& project, FormInHand& form, ScreenState& state,
                const ustring& path, const ustring& file_name);

// Checks a library module of the runtime for its "'COMMON LIBRARY " line ("1 V", "2 V" or "N V"
// and the tool's version) among the comments right after Option Explicit. The header rule and an
// unreadable file as in BasAnalyze; no such line: a critical report, the run finished with the log
// shown, and the program ends.
void LibVersionCheck(RunLog& log, ProjectInHand& project, ScreenState& state, const ustring& path,
                     const ustring& file_name);

// The name of the first equate whose value is `name` (case-blind); otherwise `name` itself.
ustring EquateAlias(const FormInHand& form, ustring_view name);

}  // namespace qx::analysis
