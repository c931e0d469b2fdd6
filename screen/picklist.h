// The shared handlers of a pick-list form: a form with the list box SL_List, the cancel button
// CM_NoSelect and, usually, a select button (CM_SelectCm or CM_Select), shown by an item's SLIST
// hook. The form hands its choice back through the screen block's SlistResult (Null: nothing
// chosen) and keeps a chosen flag that its Activate clears and its choice sets; what a choice is
// and when it counts are the form's own.
#pragma once

#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::screen {

// CM_NoSelect Click (Esc too, as the cancel button): nothing chosen, and the form hides, which
// ends its modal show.
void PickListCancel(qx::runtime::ScreenBlock& pp, qx::forms::Form& list_form);
// SL_List MouseUp: the release of the double click that chose hides the form.
void PickListRelease(qx::forms::Form& list_form, bool chosen);
// MouseUp of a button: the list keeps the focus while the form is open (a hidden form refuses it,
// which is of no concern).
void PickButtonRelease(qx::forms::Control& list);

// Attaches the three to the form's controls of those names: SL_List's MouseUp, CM_NoSelect's
// Click and MouseUp, and the MouseUp of CM_SelectCm or CM_Select where the form has one.
// `chosen` is the form's chosen flag and must live as long as the form's handlers. False, and
// nothing attached, when the form lacks SL_List or CM_NoSelect.
bool WirePickList(qx::runtime::ScreenBlock& pp, qx::forms::Form& list_form, const bool& chosen);

}  // namespace qx::screen
