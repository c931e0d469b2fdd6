// Detail lines on the rows: scrolling rewrites the row controls from the item table.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Scrolls the body towards top line `top`; with `place` the cursor is put on a suitable control.
void QX_VScroll(Screen& s, int top, bool place);
// The body scroll bar's Change: the user moved it.
void OnScrollChange(Screen& s);
bool QX_LineEmpty(Screen& s, int line);
// The first empty line in use from LineFloor on other than `skip`; -1 when none.
int QX_BlankLine(Screen& s, int skip);
// The last line the cursor may enter: the first free line too while the lines grow and no blank
// line is pending.
int LastOpenLine(const ScreenBlock& pp);

// Copies line CurLine + `a` (1 the line below, -1 the line above) onto line CurLine. A value the
// program put there is not copied: the target takes its initial value and is derived afresh.
void QX_CopyLine(Screen& s, int a);
// Removes line `n`: the lines below move up by one and the lines in use drop by one.
void QX_DeUp(Screen& s, int n);

}  // namespace qx::screen
