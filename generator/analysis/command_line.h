// The tool's command line (App().Command): which kind of start, the start flags and the project.
#pragma once

#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

enum class StartKind { Interactive, Make, Tool, ToVb, AddIn };

struct StartCommand {
  StartKind Kind = StartKind::Interactive;
  bool BatchMode = false, ExternalStart = false, AddInStart = false, OmitInfo = true;
  // After an option: the project file, "/omitinf " and quotes taken off. Without one: the
  // trimmed command line, taken as a folder.
  ustring Argument;
};

StartCommand ReadCommandLine(ustring_view command);

}  // namespace qx::analysis
