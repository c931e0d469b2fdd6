// Record navigation: the hooks put a record on the cleared screen and answer the lines they
// filled (any non-zero answer on a screen without lines); the screen is then made consistent.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

int QX_Current(Screen& s);
// `ask`: confirm first. Next and previous answer 0 when they fell back to the last or first record.
int QX_FirstC(Screen& s, bool ask);
int QX_LastC(Screen& s, bool ask);
int QX_NextC(Screen& s, bool ask);
int QX_PrevC(Screen& s, bool ask);

}  // namespace qx::screen
