// The main screen "QXVB" as data: its 24 item-definition statements (the program-summary module
// QXVB0002) and the description the screen library runs it from.
#pragma once

#include <string>
#include <vector>

#include "screen/def.h"

namespace qx::tool_screens {

// The statements in position order: head 0-6, one detail line, the tail.
const std::vector<std::u16string>& MainStatements();
// The screen's description: 300 lines over 10 rows, its relations and derivation sequences.
const qx::screen::ScreenDef& MainScreenDef();
// How the tool's screens (the main screen, the function-key screen) differ from an application's:
// they start by selecting, are made ready by their hooks, clear every line and recolour always.
qx::screen::ScreenPolicy ToolScreenPolicy();

}  // namespace qx::tool_screens
