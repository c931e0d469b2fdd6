// The form's event handlers that only route: the entry controls' Change, GotFocus, LostFocus,
// KeyPress and mouse events, the cursor-rest box, the command buttons, and the menu entries for
// execute, the clipboard, the pick list and item help. WireForm attaches them; a handler for the
// control index `ctl` stands for the item that control shows now.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// ---- entry controls ------------------------------------------------------------------------------

void OnEntryChange(Screen& s, int ctl);
void OnEntryGotFocus(Screen& s, int ctl);
void OnEntryLostFocus(Screen& s, int ctl);
void OnEntryKeyPress(Screen& s, int ctl, char16_t& key);
void OnEntryMouseDown(Screen& s, int ctl);
void OnEntryMouseUp(Screen& s, int ctl);

// ---- the cursor-rest box -------------------------------------------------------------------------

void OnRestGotFocus(Screen& s);
void OnRestKeyDown(Screen& s, int& key, int shift);
void OnRestKeyPress(Screen& s, char16_t& key);

// ---- command buttons -----------------------------------------------------------------------------

// Every command button of the form: held down, a LostFocus takes no value; a focus that came by
// key and leaves by key code 41 returns the cursor to the current item.
void OnButtonGotFocus(Screen& s);
void OnButtonMouseDown(Screen& s);
void OnButtonMouseUp(Screen& s);
void OnButtonKeyUp(Screen& s, int key);

// ---- menu entries --------------------------------------------------------------------------------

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
// The clipboard entries; each beeps where the edit menu would not offer it.
void OnCut(Screen& s);
void OnCopy(Screen& s);
void OnPaste(Screen& s);
// The standard paste step: into an entry control as the item's class and width allow, into any
// other text box as it is.
void QX_Paste(Screen& s);
// The edit menu opens: its entries enabled by where the cursor is.
void OnEditMenu(Screen& s);

// ---- command hooks -------------------------------------------------------------------------------

// A menu entry that only asks the command hook `command` (its GETEVENT, e.g. "VerInf"): nothing
// before the screen is ready; the answer is not used.
void OnHookMenu(Screen& s, std::u16string_view command);
// A button (or image) that only asks the command hook: the click is noted (BtnClicked); once the
// screen is ready the button counts as held while the hook runs, its answer is not used, and the
// cursor goes back to the current item.
void OnHookButton(Screen& s, std::u16string_view command);

// ---- pick list and help --------------------------------------------------------------------------

// Opens the current item's pick list (SLIST hook); a picked value is taken as if typed.
void QX_Slist(Screen& s);
// The pick-list menu entry: the LostFocus the list causes takes no value. An item that has no
// list or takes no input now beeps.
void OnSlistMenu(Screen& s);
// The current item's HELP hook, or the no-help message.
void QX_ItemHelp(Screen& s);

// A button that opens the pick list of the item shown by control `ctl` (one named in the
// description's slist_on_arrival): the click is noted (BtnClicked); once the screen is ready the
// cursor goes to that control, whose arrival then opens the list, or, when the control cannot
// take the cursor, a beep and the cursor returns.
void OnSlistButton(Screen& s, int ctl);
// The control of line column `column` in the row of the current line while the cursor stands on
// a line, else in the top shown row; -1 on a screen without lines.
int SlistRowControl(const Screen& s, int column);

// Attaches the handlers above to the entry controls, the box, the buttons and the menu entries
// the form has (MN_Execute, MN_EndCm, MN_Cancel, MN_Cut, MN_Copy, MN_Paste, MN_EditMn, MN_ClearItm, MN_UnDoItem, MN_Slist,
// MN_InsertDe, MN_DeleteDe, MN_ClearDe). Part of WireForm.
void WireHandlers(Screen& s);

}  // namespace qx::screen
