/*
 * Keeps the tool's routine entries, kind followed by declaration, in order without regard to case,
 * adding to them only while the analysis mode is "Msg".
 */
#include "generator/analysis/routine_list.h"

#include <algorithm>

#include "generator/analysis/tool.h"

namespace qx::analysis {

void RoutineAppend(Tool& tool, ustring_view declaration, ustring_view kind) {
  if (tool.AnalysisMode != u"Msg") return;
  ustring entry = ustring(kind) + ustring(declaration);
  // The dialog's list box sorts its entries without regard to case.
  const ustring key = text::UCase(entry);
  // The search lands after equal keys, so entries that differ only in case stay in the order they
  // came.
  const auto place = std::upper_bound(
      tool.GnrlRoutine.begin(), tool.GnrlRoutine.end(), key,
      [](const ustring& k, const ustring& listed) { return k < text::UCase(listed); });
  tool.GnrlRoutine.insert(place, std::move(entry));
}

void RoutineDelete(Tool&, ustring_view, ustring_view) {}

void RoutineListClear(Tool& tool) { tool.GnrlRoutine.clear(); }

}  // namespace qx::analysis
