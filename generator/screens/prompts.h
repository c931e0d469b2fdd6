// What each enterable item of the main screen says of itself: the one-line prompt when the cursor
// arrives, the leave hooks that tidy a few controls, and the longer help texts of the help box.
//
//   screen::Hooks hooks;
//   AddAnalysisHooks(hooks, tool);
//   AddPromptHooks(hooks, tool);
#pragma once

#include <string>
#include <string_view>

#include "generator/analysis/tool/tool.h"
#include "screen/hooks.h"

namespace qx::tool_screens {

// The tool's help file in the program folder is missing: the help command then shows the item
// help instead of asking for the file.
bool HelpFileMissing(const analysis::Tool& tool);

// The help text of `item` (lines joined with CR LF); empty when the item has none.
std::u16string HelpText(std::u16string_view item);

// Registers the PROMPT hooks (each puts the normal lamp back), the UNPROMPT hooks, the HELP hooks
// (each shows its text in the help box, untitled) and the command hook "ItemHelp", which answers
// True when the help command is to show the item help because there is no help file.
void AddPromptHooks(screen::Hooks& hooks, analysis::Tool& tool);

}  // namespace qx::tool_screens
