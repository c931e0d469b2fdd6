#include "screen/focus.h"

#include "runtime/controls.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

bool Enterable(const fm::Control* c) { return c && c->Visible() && c->Enabled() && c->TabStop(); }

}  // namespace

bool QX_CanFocus(Screen& s, int obj_type, int ctl) {
  if (ctl == -2) return true;
  if (obj_type == rt::kLabel || obj_type == rt::kCheckBox || obj_type == rt::kOptionGroup ||
      obj_type == rt::kOptionGroup2)
    return false;
  return Enterable(rt::ControlAt(s.pp, ctl));
}

void QX_FocusControl(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  if (ctl == -2) return;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!Enterable(c)) {
    QX_ParkCursor(s, kStayParked);
    return;
  }
  if (ctl == pp.CurCtl) {
    // Through the box and straight back: the item gets a fresh arrival.
    QX_ParkCursor(s, ctl);
    return;
  }
  if (s.form.TX_CursorRest) s.form.TX_CursorRest->TabStop(false);
  if (pp.FocusMoved) return;
  pp.PendingFocus = ctl;
  c->SetFocus();
}

void QX_ParkCursor(Screen& s, int target) {
  ScreenBlock& pp = s.pp;
  fm::TextBox* rest = s.form.TX_CursorRest;
  if (pp.FocusMoved || !rest || !rest->Visible() || !rest->Enabled()) return;
  if (s.form.form->ActiveControl() == rest) return;
  rest->TabStop(true);
  pp.RestTarget = target;
  pp.PendingFocus = rt::kNoFocus;
  rest->SetFocus();
}

void QX_FocusBack(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.RefocusDue && pp.ClickedCtl != -1) {
    const int p = rt::QX_Px(pp, pp.ClickedCtl);
    if (s.items.at(static_cast<size_t>(p)).ObjType == rt::kTextBox)
      QX_ParkCursor(s, pp.ClickedCtl);
  }
  pp.RefocusDue = false;
  pp.ClickedCtl = -1;
}

}  // namespace qx::screen
