// The item's pick list: the pick-list command and button, and the arrival that opens a list or
// takes a pick made meanwhile, as if typed.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Opens the current item's pick list (SLIST hook); a picked value is taken as if typed.
void QX_Slist(Screen& s);
// The pick-list menu entry: the LostFocus the list causes takes no value. An item that has no
// list or takes no input now beeps.
void OnSlistMenu(Screen& s);

// A button that opens the pick list of the item shown by control `ctl` (one named in the
// description's slist_on_arrival): the click is noted (BtnClicked); once the screen is ready the
// cursor goes to that control, whose arrival then opens the list, or, when the control cannot
// take the cursor, a beep and the cursor returns.
void OnSlistButton(Screen& s, int ctl);
// The control of line column `column` in the row of the current line while the cursor stands on
// a line, else in the top shown row; -1 on a screen without lines.
int SlistRowControl(const Screen& s, int column);

}  // namespace qx::screen
