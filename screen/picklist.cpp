/*
 * Connects a pick-list form's mouse and cancel events so that the form hides itself after a choice
 * or a cancel, with Null in SlistResult for the latter.
 */
#include "screen/picklist.h"

namespace qx::screen {

namespace fm = qx::forms;

void PickListCancel(qx::runtime::ScreenBlock& pp, fm::Form& list_form) {
  pp.SlistResult = qx::runtime::ItemValue::null();
  list_form.Hide();
}

void PickListRelease(fm::Form& list_form, bool chosen) {
  if (chosen) list_form.Hide();
}

void PickButtonRelease(fm::Control& list) { list.SetFocus(); }

bool WirePickList(qx::runtime::ScreenBlock& pp, fm::Form& list_form, const bool& chosen) {
  fm::Control* list = list_form.control(u"SL_List");
  fm::Control* cancel = list_form.control(u"CM_NoSelect");
  if (!list || !cancel) return false;
  // The flag is captured by reference and read at each release, because it is still to be set when
  // the form is wired.
  list->on_mouse_up = [&list_form, &chosen](int, int, int, int) {
    PickListRelease(list_form, chosen);
  };
  cancel->on_click = [&pp, &list_form] { PickListCancel(pp, list_form); };
  for (const char16_t* name : {u"CM_NoSelect", u"CM_SelectCm", u"CM_Select"})
    if (fm::Control* button = list_form.control(name))
      button->on_mouse_up = [list](int, int, int, int) { PickButtonRelease(*list); };
  return true;
}

}  // namespace qx::screen
