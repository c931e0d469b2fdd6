// The cursor-rest box, TX_CursorRest: where the cursor is parked while no item should hold it. It
// hands the focus on to the control it was parked for, turns keys into cursor steps or, in
// display mode, into scrolling, and swallows typed characters.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

void OnRestGotFocus(Screen& s);
void OnRestKeyDown(Screen& s, int& key, int shift);
void OnRestKeyPress(Screen& s, char16_t& key);

}  // namespace qx::screen
