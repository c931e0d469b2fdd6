// The rules that keep the main screen's item definitions consistent: the CHECK hooks with their
// codes and write-backs, the relation checks and the advice, the DERIVED hooks of a line and of the
// tail, and the SKIP hooks with the selection flag that lets the cursor pass the head once.
#pragma once

#include "generator/analysis/tool/tool.h"
#include "screen/hooks.h"

namespace qx::tool_screens {

// The largest size of the generated screen (items times data rows, see ScreenSizeFits).
inline constexpr double kScreenSizeLimit = 32765;

// Whether a generated screen of this shape stays within its size: 2 × rows in use + extended items
// × (extended data rows − 1) + body items × (data rows − 1), at most kScreenSizeLimit. Row counts
// are counts, not indexes.
bool ScreenSizeFits(int rows_in_use, int body_items, double data_rows, int extended_items,
                    double extended_data_rows);

// Registers the item rules of the main screen.
void AddItemRules(screen::Hooks& hooks, analysis::Tool& tool);

}  // namespace qx::tool_screens
