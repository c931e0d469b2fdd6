// The input checks of the main screen's line columns: the screen's CHECK hooks answer with them,
// and the headless run puts every row through them before it generates, so that a value the
// screen refuses is refused there too.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"

namespace qx::analysis {

// The columns' values as the checks read them: Null, Empty and "" are all no value.
namespace column_values {
bool IsNull(const ItemValue& v);
ustring Text(const ItemValue& v);
ustring Trimmed(const ItemValue& v);
double Number(const ItemValue& v);
// A check's answer: 0 accepts, any other code refuses.
ItemValue Code(int code);
using analysis::OneOf;
}  // namespace column_values

// The completion check's end of a batch run: nobody is there to answer a box, so the fault is
// logged (style 16), the run finished and the program ended.
[[noreturn]] void EndBatchRun(RunLog& log);

// The line being checked among the lines in use.
struct LineView {
  std::function<ItemValue(int line, Column column)> at;  // a column of any line in use
  int lines = 0;                                         // lines in use
  int line = 0;                                          // the checked line
  bool rechecking = false;                               // a re-check, not an entry
};

// The columns the screen checks, in line order.
inline constexpr Column kCheckedColumns[] = {kObjAbbr, kInOutM, kTypeNm,   kLength1, kLength2,
                                             kAutoEnt, kAlign,  kFixed,    kClass,   kPreCheck,
                                             kBlockNo, kFormatCh, kSlistPrm};

// Checks `value` for `column` of the line: 0 (accepted, `value` possibly rewritten to the
// column's form), Empty (accepted as it stands) or the refusal's code. Columns without a check
// accept anything.
ItemValue CheckColumn(const StartSettings& settings, const FormInHand& form, Column column,
                      ItemValue& value, const LineView& view);

// Puts every row through the checks as the screen's re-check does, rewriting accepted values to
// their form; answers the number of refused values.
int RecheckRows(const StartSettings& settings, const FormInHand& form, std::vector<Row>& rows);

}  // namespace qx::analysis
