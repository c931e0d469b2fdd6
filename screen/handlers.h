// The form's event handlers: the entry controls' Change, GotFocus, LostFocus, KeyPress and mouse
// events, the command buttons, and the menu entries for execute, end, cancel and item help. The
// cursor-rest box (rest_box.h), the edit menu and clipboard (edit_menu.h) and the pick list
// (slist.h) are units of their own. WireForm attaches them all; a handler for the control index
// `ctl` stands for the item that control shows now.
#pragma once

#include "screen/edit_menu.h"
#include "screen/rest_box.h"
#include "screen/screen.h"
#include "screen/slist.h"

namespace qx::screen {

// ---- entry controls
// ------------------------------------------------------------------------------

void OnEntryChange(Screen& s, int ctl);
void OnEntryGotFocus(Screen& s, int ctl);
void OnEntryLostFocus(Screen& s, int ctl);
void OnEntryKeyPress(Screen& s, int ctl, char16_t& key);
void OnEntryMouseDown(Screen& s, int ctl);
void OnEntryMouseUp(Screen& s, int ctl);

// ---- command buttons
// -----------------------------------------------------------------------------

// Every command button of the form: held down, a LostFocus takes no value; a focus that came by
// key and leaves by the Select key returns the cursor to the current item.
void OnButtonGotFocus(Screen& s);
void OnButtonMouseDown(Screen& s);
void OnButtonMouseUp(Screen& s);
void OnButtonKeyUp(Screen& s, int key);

// ---- menu entries
// --------------------------------------------------------------------------------

// Execute from the menu (no APPEND/UPDATE question; a done execute bounces the next arrival).
void OnExecuteMenu(Screen& s);
// Execute from the button.
void OnExecuteButton(Screen& s);
// The end command.
void OnEndMenu(Screen& s);
// Restores the start screen of the mode (the Cancel command hook may refuse).
void OnCancelMenu(Screen& s);
// The screen's "Cancel" command hook lets the restore go on (true without one).
bool CancelAllowed(Screen& s);
// ---- command hooks
// -------------------------------------------------------------------------------

// A menu entry that only asks the command hook `command` (its GETEVENT, e.g. "VerInf"): nothing
// before the screen is ready; the answer is not used.
void OnHookMenu(Screen& s, std::u16string_view command);
// A button (or image) that only asks the command hook: the click is noted (BtnClicked); once the
// screen is ready the button counts as held while the hook runs, its answer is not used, and the
// cursor goes back to the current item.
void OnHookButton(Screen& s, std::u16string_view command);

// ---- help ---------------------------------------------------------------------------------------

// The current item's HELP hook, or the no-help message.
void QX_ItemHelp(Screen& s);

// Attaches the handlers above to the entry controls, the box, the buttons and the menu entries
// the form has (MN_Execute, MN_EndCm, MN_Cancel, MN_Cut, MN_Copy, MN_Paste, MN_EditMn, MN_ClearItm,
// MN_UnDoItem, MN_Slist, MN_InsertDe, MN_DeleteDe, MN_ClearDe). Part of WireForm.
void WireHandlers(Screen& s);

}  // namespace qx::screen
