// The writing half of the generation command: the form's summary table (.SMR) and its
// program-summary module (.PSI), both from the main screen's rows in use, its head items and the
// stored options.
#pragma once

#include "generator/analysis/tool/run_log.h"

namespace qx::analysis {

// Writes the summary table at SummaryTablePath and the module SummaryModuleStem & ".PSI", both
// replaced whole and together or neither (ReplaceFiles), and only below the project folder or its
// SmrPath / ModPath folder; the module is left read-only. A file that cannot be written is
// reported with the settings key that names its folder and the reason, both files stay as they
// were, and the answer is false, so that the screen holding the edits stays.
// Rows that would not read back (a column holding a blank, a line break or a character CP932
// lacks, an empty required column) are reported, each naming its item and column, and nothing is
// written: the cursor goes to the first such cell and the answer is false.
bool SmrWrite(RunLog& log, const FormInHand& form);

}  // namespace qx::analysis
