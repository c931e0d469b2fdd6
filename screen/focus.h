// The two moves every cursor step ends in: focus one control, or park the cursor in the
// cursor-rest box with a note of where the box sends it on.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// The park targets: stay in the box, or the first input item.
inline constexpr int kStayParked = -1;
inline constexpr int kFirstInput = qx::runtime::kNoFocus;

// Whether control `ctl`, showing an item of object type `obj_type`, may take the cursor (-2: no
// control, always).
bool QX_CanFocus(Screen& s, int obj_type, int ctl);
// QX_CanFocus with the object type of the item control `ctl` shows now.
bool CanTakeCursor(Screen& s, int ctl);
// Sends the focus to control `ctl` (-2: nowhere). A control that cannot take it parks the
// cursor; the current control gets a fresh arrival through the cursor-rest box. The current
// item's NEXTCTRL hook may choose another target first.
void QX_FocusControl(Screen& s, int ctl);
void QX_ParkCursor(Screen& s, int target);
// The last step of every entry control's LostFocus.
void QX_FocusBack(Screen& s);

}  // namespace qx::screen
