// Keystrokes of the entry controls. The form's KeyPress handler hands every character to
// QX_KeyPress before the control sees it: the key is refused, rewritten (upper case, era letters)
// or let through, and the control's text and selection are prepared so that the control's own
// insertion overwrites or inserts at the right place. Backspace is performed here. The Change the
// key then causes is QX_Change's (change.h).
#pragma once

#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::runtime {

// Characters a key press brings that are keys rather than text.
inline constexpr char16_t kBs = 8, kCr = 13, kEsc = 27;

// `item` is the item at CurPos, `control` the control it is typed into. The key comes back 0 when
// it is swallowed, else as the character the control is to insert. A typed change that follows
// is marked in item.ChangeState; a multi-line box gets ChangeSkip set to the Change events of the
// preparation that its Change handler is to pass over.
void QX_KeyPress(ScreenBlock& screen, ItemDef& item, qx::forms::Control& control, char16_t& key);

}  // namespace qx::runtime
