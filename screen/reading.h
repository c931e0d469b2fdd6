// The reading of a name item (ScreenDef::reading): what the name item's handlers add to the
// standard ones. The reading is fed piece by piece while the name is typed:
//   - arrival keeps the name control's input-method context in the ScreenBlock, leaving releases
//     it (the end command and the unload release one still kept: ReleaseScreen);
//   - a character the runtime took (32 to 126, or "　" as one blank) adds itself once it stands in
//     the name; a refused key adds nothing;
//   - a Change that leaves the name blank makes the reading Null;
//   - the reading of the input method's last commit is added at the first Change after key 229,
//     once however many Changes the committed text raises. The program's own writes into the
//     name (a record shown) add nothing.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Whether entry control `ctl` shows the reading's name item.
bool IsReadingSource(const Screen& s, int ctl);

void ReadingGotFocus(Screen& s, int ctl);
void ReadingLostFocus(Screen& s);
// After QX_KeyPress: `key` is the character the control will insert, 0 when refused.
void ReadingKeyPress(Screen& s, char16_t key);
// Before the standard steps of the name control's Change.
void ReadingChange(Screen& s, int ctl);
// After the runtime's change step: the character typed, when it stands in the name.
void ReadingTyped(Screen& s, int ctl);

}  // namespace qx::screen
