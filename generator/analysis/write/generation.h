// The generation command, the refusal of control arrays, and the close hook.
#pragma once

#include "generator/analysis/tool/run_log.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;

struct Tool;

// The main screen's update hook: refuses clashing rows and rows that would not read back, writes
// the summary table and module, analyses the form again quietly when something changed since the
// screen was filled, and ends the run without showing the log: the program ends. A refusal, or a
// file that could not be written, answers 0 and leaves the screen as it was, ready, its cursor on
// the cell the report names.
basic::ItemValue QXVB_Update(Tool& tool);
// False, with a critical report naming the later row, its cursor on that row's name, when two
// rows in use share an abbreviation (case-blind): under one prefix they make a control array of
// head or tail items; under two they clash as item names.
bool HeadTailArrayCheck(RunLog& log);
// The relations between the columns of each row (RelationRefusals): a
// table edited by hand is held to them as typing is. When one fails, the box names each value
// that breaks one, the first is marked refused for the cursor to go to, and the answer is false.
bool RelationsHold(RunLog& log, const FormInHand& form);
// The main screen's close hook: the help engine closed, the abort line logged, the run ended with
// the log shown. Answers true.
bool QXVB_Close(RunLog& log);

}  // namespace qx::analysis
