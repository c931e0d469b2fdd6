// The help-message box as the analysis fills it: titled progress lines, untitled help texts.
#pragma once

#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"

namespace qx::analysis {

inline constexpr forms::Color kHelpBoxWhite = 0x00FFFFFF, kHelpBoxPaleYellow = 0x0080FFFF;

// Shows `text` in the box, broken into lines of at most 44 bytes (a line of the text that is at
// most 46 bytes with its CR LF stays whole; "。" never begins a line). An empty text hides the box.
void HelpMsgShow(const RunLog& log, ScreenState& state, ustring_view text, ustring_view title);

}  // namespace qx::analysis
