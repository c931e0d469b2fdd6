// The tool-wide state of the analysis: one Tool per run, handed by reference to the routines that
// need more than one of its parts.
#pragma once

#include <functional>

#include "generator/analysis/tool/form_in_hand.h"
#include "generator/analysis/tool/project_in_hand.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "generator/analysis/tool/start_settings.h"
#include "platform/text/text.h"

namespace qx::analysis {

// The tool's state in the parts the stages own: the start flags and settings, the project in hand,
// the form in hand (with its summary state), the run log and the screens' state. A routine takes
// the parts it uses; a routine that drives the whole run takes the Tool.
struct Tool : StartSettings, ProjectInHand, FormInHand, ScreenState, RunLog {
  Tool() : RunLog(*this, *this, *this) {}
  Tool(const Tool&) = delete;
  Tool& operator=(const Tool&) = delete;

  // The Windows folder as GetWindowsDirectoryA answers it ("" when there is none).
  std::function<ustring()> WindowsDirectory;
};

}  // namespace qx::analysis
