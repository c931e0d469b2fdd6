// The other events of an entry control that reach the runtime: the Change a key caused, the focus
// arrival and the mouse release. The form's handlers set CurCtl, CurPos and CurLine before they
// call QX_GotFocus, and pass over a Change while WriteGuard is True or ChangeSkip says so.
#pragma once

#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::runtime {

// Turns the control's new text into the item's typing text and NewValue, keeps the text within
// the item's byte width, moves the caret over literal characters and counts the detail lines in
// use. True when the item is complete and the cursor should move on (auto-enter).
bool QX_Change(ScreenBlock& screen, ItemDef& item, qx::forms::Control& control);

// Answers of QX_GotFocus.
inline constexpr int kArrivalAccepted = -1;    // go on: skip hook, then QX_SelLength
inline constexpr int kArrivalModeChanged = 1;  // cannot take the focus; the mode changed since
inline constexpr int kArrivalRefused = 10;     // cannot take the focus, or a line past those open
inline constexpr int kArrivalBack = 100;       // back after a box or command: nothing to do

// Checks that the focus belongs to the current item position, decides whether the arrival is
// accepted and places the caret.
int QX_GotFocus(ScreenBlock& screen, ItemDef& item, qx::forms::Control& control);
// Places caret and selection after a click.
void QX_MouseUp(ScreenBlock& screen, ItemDef& item, qx::forms::Control& control);
// Sets the selection after an accepted arrival.
void QX_SelLength(ScreenBlock& screen, ItemDef& item, qx::forms::Control& control);

}  // namespace qx::runtime
