// Cursor steps between the items. Every search ends in QX_FocusControl or QX_ParkCursor; the
// detail lines scroll when the target line is not shown, and only open lines take the cursor. In
// display mode every search parks the cursor for the first input item and answers true.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Carries out the step that MoveKind and MoveDir ask for. True when the focus was sent somewhere
// (or the cursor parked).
bool QX_CursorMove(Screen& s);
// The next control after `ctl` (-1: from the first) that can take the cursor.
bool QX_CursorForward(Screen& s, int ctl);
// The previous control before `ctl` (CtlCount: from the last) that can take the cursor.
bool QX_CursorBackward(Screen& s, int ctl);
// One line down, same column; from the last head control into the first line.
bool QX_CursorDown(Screen& s, int ctl);
// One line up, same column (CtlCount: from the end).
bool QX_CursorUp(Screen& s, int ctl);
// Forward or backward among the shown rows, head and tail, never scrolling.
bool QX_CursorNext(Screen& s, int ctl);
bool QX_CursorPrev(Screen& s, int ctl);
// The cursor back to the current item (a fresh arrival), or placed as after a command.
void QX_CursorReturn(Screen& s);
// The first item position ahead of control `ctl` (-1: from position 0) that takes input in the
// current mode, stepping by `stride` (1, or LineItems1 for the same column); -1 when none.
int QX_NextEnterable(Screen& s, int ctl, int stride);

}  // namespace qx::screen
