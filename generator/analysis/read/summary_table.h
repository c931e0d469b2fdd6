// The form's summary table (.SMR): the defaults of a new table and the reader that fills the
// stored option values, the detail-line counts, the function keys and the item list from it.
//
// Line syntax: empty lines, lines of blanks and lines starting with "*" or "'" are skipped; the
// rest is cut into blank-separated tokens: a key (any case), an optional "=" standing apart, and
// the value token. FontName takes the rest of the line; a value starting with a double quote
// runs to the next one, blanks included.
#pragma once

#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"

namespace qx::analysis {

// The analysis code of a table that cannot be opened.
inline constexpr int kSummaryTableMissing = 16585;

// Every stored option value to the default of the tool's edition, the title from the project's
// when it is still empty, the specification ID (`SpecId`: the edition's variant name, ZORNIKA,
// ukz, hhh, Kadeon ...) through SpecIdSet, the detail-line counts
// to none with one detail column, and CM_DetailF captioned "名前".
void SmrDefaults(RunLog& log, FormInHand& form);

// Stores the specification ID (`SpecId`, the variant of the system the form is made for: ZORNIKA,
// ukz, hhh, Kadeon ...) unchanged; the Kadeon flag follows its upper-cased form.
void SpecIdSet(FormInHand& form, ustring_view spec_id);

// Reads the table at SummaryTablePath: option values, detail-line counts (corrected to the form's
// body and extended-body items, with a report for each correction), AppType, FuncKeyTable, and
// the Obj / VObj statements reconciled with CtlTable into ItemList and ItemRestList. Every faulty
// line is reported and skipped. A head value the reader puts in place of the table's (a count
// that is no count in digits or that it corrects, an AppType it does not know) is reported naming
// it as written and noted in `form.ReplacedValues`. A table that is not there sets
// `analysis_code` to 16585; one that is there but cannot be read (a folder, a FIFO, no
// permission), one that is not the tool's text (another encoding, named where it can be told;
// a control character, lines ended by CR alone or LF CR: see table_text.h), one with an AppType
// or FontName that is no CP932 text, and one with a statement whose columns are not the thirteen
// it has (a blank inside a value, a value left out) are reported naming the file and the run
// given up: what it holds would be misread. A DOS editor's ^Z at the end is the end of the file.
// ItemRestList keeps each statement's columns 2 to 13 as the cutting left them: separated by
// blanks and ending in one.
void MakeErDi(RunLog& log, ProjectInHand& project, FormInHand& form, ScreenState& state,
              int form_item_total, int& analysis_code);

}  // namespace qx::analysis
