// The help command of the main screen (F1, the menu entry ヘルプ表示).
#pragma once

#include "generator/analysis/tool/run_log.h"

namespace qx::analysis {

// The tool's help file in the program folder: "AppOprtH.hlp", context 500.
inline constexpr ustring_view kToolHelpFile = u"AppOprtH.hlp";
inline constexpr long kToolHelpContext = 500;

// Opens the tool's help file; answers False, so that the screen shows no item help after it.
bool Help_GetEvent(const RunLog& log);

}  // namespace qx::analysis
