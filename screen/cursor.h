// Cursor searches between the items.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// The cursor to the next control after `ctl` (-1: from the first) that can take it.
bool QX_CursorForward(Screen& s, int ctl);
// The cursor to the previous control before `ctl` (CtlCount: from the last) that can take it.
bool QX_CursorBackward(Screen& s, int ctl);
// The cursor back to the current item (a fresh arrival), or placed as after a command.
void QX_CursorReturn(Screen& s);

}  // namespace qx::screen
