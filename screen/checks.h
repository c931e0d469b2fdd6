// Item checks, completion checks and re-checks.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Checks the current item's value with the given status.
void QX_CheckItem(Screen& s, const ItemValue& value, int status, int flag);
// Counts the items in error or unfinished; head_only: the head alone.
int QX_CompleteC(Screen& s, bool head_only);
// Re-checks and re-derives a record the hooks put on the screen.
void QX_RecalcAll(Screen& s);
// Brings the first enterable item in error into view; false when there is none.
bool QX_FirstError(Screen& s);

}  // namespace qx::screen
