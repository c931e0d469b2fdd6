// The edit menu: its entries' rules when it opens (EditRules in detail.h), and the clipboard
// commands cut, copy and paste. The clipboard is the desktop's where a front end gives it.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// The clipboard entries; each beeps where the edit menu would not offer it.
void OnCut(Screen& s);
void OnCopy(Screen& s);
void OnPaste(Screen& s);
// The standard paste step: into an entry control as the item's class and width allow, into any
// other text box as it is.
void QX_Paste(Screen& s);
// The edit menu opens: its entries enabled by where the cursor is.
void OnEditMenu(Screen& s);

}  // namespace qx::screen
