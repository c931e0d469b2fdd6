// Initial values of the screen's sections, putting a value into an item for the program, and the
// item clear and restore commands.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Puts a value into the item as the program's (status 8) and shows it.
void QX_PutValue(Screen& s, ItemDef& item, const ItemValue& value, int prev_status);
// Section initialisations: `pos` one item position (its dependents re-derived), or -2 the whole
// section (a line: CurLine), closed by the section's own derivation; -3 (a line only) that
// derivation alone. `enable` goes to QX_InOutAll as its reset switch; `prev_status` becomes the
// items' PrevStatus.
void QX_HeadInit(Screen& s, int pos, bool enable, int prev_status);
void QX_LineInit(Screen& s, int pos, bool enable, int prev_status);
void QX_TailInit(Screen& s, int pos, bool enable, int prev_status);

// Clears the current item to its initial value as the program's (status 8) and re-derives its
// dependents; a line left empty stops being in use or becomes the pending blank line. `code`
// (0 menu and cut, -1 Delete key) is handed to the check.
void QX_ClearItm(Screen& s, int code);
// Undoes the last accepted change of the current item (a second restore brings it back), or
// drops an entry that is being typed or was refused.
void QX_UndoItem(Screen& s);
// Asks the screen's edit-menu command hook ("EditMn"), handing it `code`; its answer is not read.
void QX_EditMenuHook(Screen& s, const ItemValue& code);
// The edit menu's 項目初期化 and 項目復元 entries; nothing before the screen is ready, a beep
// where the menu would not offer them.
void OnClearItm(Screen& s);
void OnUndoItem(Screen& s);

}  // namespace qx::screen
