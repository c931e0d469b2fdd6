// The main screen's open and select commands: the project chosen and analysed.
#pragma once

#include "generator/analysis/tool/tool.h"
#include "platform/basic/variant.h"

namespace qx::analysis {

// The main screen's select command: the project chosen and analysed.
ItemValue QXVB_Select(Tool& tool);
// The main screen's first tick after opening.
bool QXVB_Open(Tool& tool);

}  // namespace qx::analysis
