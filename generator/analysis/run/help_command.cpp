#include "generator/analysis/run/help_command.h"

#include "generator/analysis/tool/run_log.h"
#include "platform/winapi/winapi.h"

namespace qx::analysis {

bool Help_GetEvent(const RunLog& log) {
  // The engine's answer is not looked at: it says itself when there is no help to show.
  winapi::WinHelpA(log.screen().FormHwnd(),
                   log.Settings.ProgramFolder + u"\\" + ustring(kToolHelpFile),
                   winapi::HELP_CONTEXT, kToolHelpContext);
  return false;
}

}  // namespace qx::analysis
