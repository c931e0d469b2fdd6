// What the applications' forms add to the standard handlers: the restore of a deleted or cleared
// detail line, the form's EACHITEM step, the mode commands of the 操作 and データ menus with
// their opening rules, the command buttons, the help entry and the mode and message boxes.
//
// An application wires them after the standard ones:
//
//   WireForm(screen);
//   WireAppForm(screen);
//
// A menu entry whose command has a button of the same name on the form (MN_Execute and
// CM_Execute, MN_ClearDE and CM_ClearDe) presses that button; the others test the mode
// themselves and beep when it does not allow their command.
//
// The buttons a form may have: CM_Execute, CM_Cancel, the mode commands CM_AppendC,
// CM_SelectCm, CM_Indicate, CM_UpdateC, CM_DeleteCm, CM_First, CM_Prev, CM_NextCm, CM_Last, and
// the line buttons CM_ClearDe, CM_DeleteDe, CM_InsertDe, CM_UndoDe. Every click notes itself
// (BtnClicked) and does nothing more until the screen is ready. A button refused by the mode
// or the cursor's place only beeps, before any hook is asked; the cursor then leaves the
// button as after its command. After each command the held-button flag (CmdPressed) is
// cleared, except after a cancel that did not take place.
#pragma once

#include <span>
#include <string_view>

#include "screen/screen.h"

namespace qx::screen {

// The binding of an application's form: its TM_StartUp, TX_CursorRest, TX_Mode, TX_Message and
// VS_Scrl (when it has one), and the entry controls by name (the body's as control arrays).
FormBinding BindAppForm(qx::forms::Form& f, std::span<const std::u16string_view> head,
                        std::span<const std::u16string_view> body,
                        std::span<const std::u16string_view> tail);

// Calls the form's EACHITEM hook with the three flags (edit menu, operation menu, cancel
// button: 0 for the caller, -1 otherwise); nothing without one.
void QX_FormEachItem(Screen& s, int edit_menu, int oprt_menu, int cancel_button);

// Puts back the detail line the last line delete removed or the last line clear blanked. A full
// body shows INSERTDE; display mode, nothing to restore or no place for it beep.
void QX_UndoDe(Screen& s);
// Whether QX_UndoDe would put a line back now (the edit menu's rule for its entry).
bool UndoDeAllowed(Screen& s);

// The mode commands of the menus.
enum class AppCommand { AppendC, SelectCm, Indicate, UpdateC, DeleteCm, First, Prev, NextCm, Last };
// Runs the command when the current mode allows it (else beeps), then places the cursor.
void OnCommandMenu(Screen& s, AppCommand command);
// The command's button: the same mode rule; the result, 0 when refused, goes to QX_CmdResult
// (CM_Prev and CM_NextCm drop it and place the cursor as after a command).
void OnCommandButton(Screen& s, AppCommand command);

// Menu titles opening: their entries enabled for the mode and the cursor's item.
void OnOprtMenu(Screen& s);
void OnDataMenu(Screen& s);

// CM_Cancel: restores the start screen of the mode (display mode beeps) when the screen's
// "Cancel" command hook, if it has one, answers True.
void OnCancelButton(Screen& s);
// MN_UnDoDE and CM_UndoDe: the line restore, the cursor back to its item.
void OnUndoDeMenu(Screen& s);
void OnUndoDeButton(Screen& s);
// MN_WinHelp: the screen's "WinHelp" command hook.
void OnHelpMenu(Screen& s);
// TX_Message Click: the cursor back to its item.
void OnMessageClick(Screen& s);
// TX_Message and TX_Mode keys: the cursor placed as after a command; the key is dropped.
void OnInfoBoxKey(Screen& s, int& key);
void OnInfoBoxKeyPress(Screen& s, char16_t& key);
// TX_Mode GotFocus: beep, the cursor back to the current control.
void OnModeGotFocus(Screen& s);

// The unload question of a screen that must not go down with the desktop: the unload mode is kept
// for the end command; a log-out or shut-down (2) and a kill (3) show QUERYUNLOAD with the form's
// caption and refuse. True refuses (the Hooks::query_unload contract).
bool StandardQueryUnload(Screen& s, int unload_mode);

// Attaches the handlers above to the controls and menu entries the form has. Entries already
// wired keep their handler, except that an entry with a same-named command button presses it.
void WireAppForm(Screen& s);

}  // namespace qx::screen
