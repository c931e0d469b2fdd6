// The key-down step of the entry controls: what every key that is not a character does on an
// entry screen (caret moves inside an item, Delete and Insert, paging the detail lines, the
// function keys, and the cursor steps between items).
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/forms.h"
#include "screen/screen.h"

namespace qx::screen {

// `text` is the current item's Text. `key` comes back 0 when the control is not to see the key.
// True: the item's entry ends here (its check runs and takes the cursor step when it accepts);
// false: the key is handled.
bool QX_KeyDown(Screen& s, qx::forms::Control& control, int& key, int shift, std::u16string& text);
// The function keys of the screen's key bindings (Shift 0 only). Always true.
bool QX_ScreenKeys(Screen& s, int key, int shift);
// Presses a command button of the form as a click would: the focus first, then its Click. A
// disabled button beeps.
void PressButton(Screen& s, std::u16string_view button);

// The KeyDown of entry control `ctl`.
void OnKeyDown(Screen& s, int ctl, int& key, int shift);

}  // namespace qx::screen
