// The rules that keep the main screen's item definitions consistent: the CHECK hooks with their
// codes and write-backs, the relation checks and the advice, the DERIVED hooks of a line and of the
// tail, and the SKIP hooks with the selection flag that lets the cursor pass the head once.
#pragma once

#include "generator/analysis/analyse/item_checks.h"
#include "generator/analysis/tool/tool.h"
#include "screen/hooks.h"

namespace qx::tool_screens {

using analysis::kScreenSizeLimit;
using analysis::ScreenSizeFits;

// Registers the item rules of the main screen.
void AddItemRules(screen::Hooks& hooks, analysis::Tool& tool);

}  // namespace qx::tool_screens
