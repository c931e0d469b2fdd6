// Detail lines on the rows: scrolling rewrites the row controls from the item table.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Scrolls the body towards top line `top`; with `place` the cursor is put on a suitable control.
void QX_VScroll(Screen& s, int top, bool place);
bool QX_LineEmpty(Screen& s, int line);
// The first empty line in use from LineFloor on other than `skip`; -1 when none.
int QX_BlankLine(Screen& s, int skip);

}  // namespace qx::screen
