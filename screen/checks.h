// Item checks, relation checks, completion checks and re-checks.
#pragma once

#include <optional>

#include "screen/derive.h"
#include "screen/screen.h"

namespace qx::screen {

// The input check of the item at position `pos` (a line item of CurLine): its CHECK hook judges
// `value`; accepted, the value becomes the item's with `status` (0 keeps the status), its
// dependents are re-derived and its relations checked; refused, the item keeps the refused text
// in red and its value from before. `move_on` moves the cursor on afterwards. True when the value
// was accepted (false also when the check was passed over).
bool PreCheck(Screen& s, int pos, const ItemValue& value, int status, bool move_on);
// Checks the current item's value with the given status, the cursor staying, and re-derives its
// dependents. `flag` is the caller's code; it does not change the check.
void QX_CheckItem(Screen& s, const ItemValue& value, int status, int flag);
// Runs relation check `relation` (its index in the description) on the current values; its
// hook's answer. `errors` grows by one when it fails.
ItemValue RelCheck(Screen& s, int relation, int& errors);
// Shows a failed check on item `pos`, shown in control `ctl` (none: not shown); `restore` puts
// back the item's state from before the check.
void QX_ShowCheck(Screen& s, std::optional<int> ctl, int pos, bool restore);
// Sends the cursor to the first enterable item in error; false when there is none.
bool QX_FirstError(Screen& s);

// Counts the incomplete items (OpenPos: the first incomplete input item, or -1) and shows
// COMPLETEC. head_only: the head alone; then the count of incomplete input items other than the
// current one, shown as HEADCOMPLETEC.
int QX_CompleteC(Screen& s, bool head_only);
// Scans positions first .. end-1 for incomplete items.
void QX_LinesComplete(Screen& s, int first, int end, int& incomplete, int& others);
// Re-check the values on the screen without moving the cursor: the head, and line CurLine.
void QX_HeadRecheck(Screen& s);
void QX_BodyRecheck(Screen& s);
// Re-checks the input items of positions first .. end-1 that were checked or set before.
void RecheckItems(Screen& s, int first, int end);

}  // namespace qx::screen
