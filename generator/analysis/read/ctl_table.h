// The analysed form's controls: one record per control, kept sorted by name, with the virtual
// controls the summary table adds, and the lookups over it.
#pragma once

#include <cstdint>
#include <vector>

#include "generator/analysis/tool/ctl_record.h"
#include "generator/analysis/tool/form_in_hand.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

// Inserts `staged` at its sorted place, or drops it (a duplicate, an option button joining its
// group), with the reports the naming rules ask for. An empty name ends the program.
void ObjAppendSub(RunLog& log, FormInHand& form, const CtlRecord& staged);

bool ObjExists(const FormInHand& form, ustring_view name);
int ObjIndexGet(const FormInHand& form, ustring_view name);  // ends the program when missing
ustring ObjLengthGet(const FormInHand& form, ustring_view name);
ustring ObjClassGet(const FormInHand& form, ustring_view name);
int ObjMaxIndexGet(const FormInHand& form, ustring_view name);  // ends the program when missing
ustring ObjPrefixGet(const FormInHand& form, ustring_view abbreviation);
ustring ObjFullName(const FormInHand& form, ustring_view abbreviation);
void ObjScreenOrder(FormInHand& form);

}  // namespace qx::analysis
