// The tool's start-up: the settings fixed once for the run, the refusal of a second running copy,
// the main form adapted to the edition, and the start-up panel that carries the version line while
// the first project is chosen and read.
//
//   if (!TakeToolLock(tool, lock, folder)) return;  // a second copy: its box was shown
//   ... the main form's load calls QXVB_BeginPrg(tool, main) as its BEGINPRG hook
#pragma once

#include <filesystem>

#include "generator/analysis/run/start_up.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "platform/basic/variant.h"
#include "platform/winapi/system.h"

namespace qx::tool_screens {

// The program folder's lock, taken before anything is written. Reads the start-up settings
// (ReadToolSettings) either way: the refusal is titled by the edition. False when another copy
// runs from that folder: the critical box has been shown, nothing was logged, and the caller ends.
bool TakeToolLock(analysis::Tool& tool, winapi::InstanceLock& lock,
                  const std::filesystem::path& program_folder);

// The text of that box.
text::ustring SecondCopyText(const analysis::Tool& tool);

// The main screen's BEGINPRG hook: captions by edition, the form centred on the screen, the
// start-up panel, the general-routine list loaded. The settings must have been read.
basic::ItemValue QXVB_BeginPrg(analysis::Tool& tool, MainForm& main);

// Fills and shows the start-up panel (hidden in edition hhh).
void StartMsgShow(const analysis::Tool& tool, MainForm& main);

// The version box: version line and library variant, information icon, product title.
basic::ItemValue VerInf_GetEvent(const analysis::Tool& tool);

}  // namespace qx::tool_screens
