/*
 * Starts each head item as null until a value is set.
 */
#include "generator/analysis/run/memory_screen.h"

namespace qx::analysis {

MemoryScreen::MemoryScreen() { head_.fill(ItemValue::null()); }

}  // namespace qx::analysis
