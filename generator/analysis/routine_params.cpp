/*
 * Returns a routine's parameter text as given, or a single comma when it is empty.
 */
#include "generator/analysis/routine_params.h"

#include "generator/analysis/tool.h"

namespace qx::analysis {

ustring RoutinePrmCheck(Tool&, ustring_view params, ustring_view, ustring&) {
  return params.empty() ? ustring(u",") : ustring(params);
}
void RelCheckPrmCheck(Tool&) {}
void DerivedMake(Tool&) {}
void DerivedListAdd(Tool&, const ustring&) {}

}  // namespace qx::analysis
