// The main screen's rows and head values from the analysed form. The rules live here once, as
// data handed to the main screen, so that the headless run and the main screen fill rows alike.
//
// Rows come in sections: the listed head items, then the default rows of the head controls no
// statement named, then the listed head-virtual and body items, the body defaults, and so on to
// the listed tail-virtual items; listed items in list order, default rows in screen order.
#pragma once

#include "generator/analysis/tool/run_log.h"

namespace qx::analysis {

// The main screen's detail lines: one row per item.
inline constexpr int kRowCapacity = 300;

// Fills the rows in use and the head values of the main screen from CtlTable, ItemList,
// ItemRestList, the detail-line counts, AppType and the Kadeon flag; rebuilds ScreenOrder and
// sets the item list's section counters and item total to the listed entries plus the default
// rows. Answers the number of rows.
//
// Columns are texts, Null when empty; the head counts are numbers (Currency), HD_DenbunC Null
// when it equals the data rows. Data rows of none on a form with body items are shown, and kept for
// the summary table, as one row in one column; detail columns of none are shown as 0 (the check
// refuses them) beside the table's rows. A faulty statement is reported column by column (style
// 48) and its row filled with what was read. More items than kRowCapacity rows: the critical
// report, the run ended (FinishRun) and the program ended, with nothing written to the screen. An
// item-list entry of another prefix ends the program with system error 300.
int FillRows(RunLog& log, FormInHand& form);

}  // namespace qx::analysis
