// The tool's command line (App().Command): which kind of start, the start flags and the project.
#pragma once

#include <vector>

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

// The one command string of the program's arguments. A first argument that holds the whole
// command ("/make <path>" given as one word, as a shortcut or a script may pass it) is the
// command string itself, with any further arguments after it; "/make" alone is still a run
// without a window. Otherwise the arguments joined as the toolkit joins them.
ustring CommandFromArguments(const std::vector<ustring>& args);

}  // namespace qx::analysis
