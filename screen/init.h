// Initial values of the screen's sections, and putting a value into an item for the program.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Puts a value into the item as the program's (status 8) and shows it.
void QX_PutValue(Screen& s, ItemDef& item, const ItemValue& value, int prev_status);
// Section initialisations: `pos` one item position, or -2 the whole section (a line: CurLine).
// `enable` goes to QX_InOutAll as its reset switch; `prev_status` becomes the items' PrevStatus.
void QX_HeadInit(Screen& s, int pos, bool enable, int prev_status);
void QX_LineInit(Screen& s, int pos, bool enable, int prev_status);
void QX_TailInit(Screen& s, int pos, bool enable, int prev_status);

}  // namespace qx::screen
