/*
 * Carries out cursor moves: QX_FocusControl sets the focus on a control, and QX_ParkCursor puts it
 * in the cursor-rest box with the onward target in RestTarget. A move to the current control, or
 * to one that cannot take the focus, goes to the box. Neither sets the focus while FocusMoved is
 * up, and both write PendingFocus before they do.
 */
#include "screen/focus.h"

#include "runtime/controls.h"
#include "screen/detail.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

bool Enterable(const fm::Control* c) { return c && c->Visible() && c->Enabled() && c->TabStop(); }

// The current item's NEXTCTRL hook may redirect a move: -1 keeps the target, -2 keeps the cursor
// where it is, another number is the target.
int AskNextCtrl(Screen& s, int ctl) {
  const ScreenBlock& pp = s.pp;
  if (pp.CurCtl < 0 || pp.CurPos < 0 || pp.CurPos >= pp.ItemCount) return ctl;
  const int name = NameIndexAt(s, pp.CurPos);
  if (!s.hooks.find(s.names.at(At(name)), ItemEvent::NextCtrl)) return ctl;
  ItemValue value = s.items.at(At(pp.CurPos)).Value;
  const int line = SectionOf(s, name) == Section::Body ? pp.CurLine : -1;
  const auto answer = CallItem(s, name, ItemEvent::NextCtrl, value, line);
  switch (const int target = HookInt(answer.value_or(ItemValue()))) {
    case -1: return ctl;
    // Naming the current control sends QX_FocusControl through the box and back, so the item gets
    // a fresh arrival.
    case -2: return pp.CurCtl;
    default: return target;
  }
}

}  // namespace

bool QX_CanFocus(Screen& s, int obj_type, int ctl) {
  if (ctl == -2) return true;
  if (obj_type == rt::kLabel || obj_type == rt::kCheckBox || obj_type == rt::kOptionGroup ||
      obj_type == rt::kOptionGroup2)
    return false;
  return Enterable(rt::ControlAt(s.pp, ctl));
}

bool CanTakeCursor(Screen& s, int ctl) {
  // Unlike in QX_CanFocus, -2 is refused here: there is no control whose item could be looked up.
  if (ctl < 0 || ctl >= s.pp.CtlCount) return false;
  return QX_CanFocus(s, s.items.at(At(rt::QX_Px(s.pp, ctl))).ObjType, ctl);
}

void QX_FocusControl(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  ctl = AskNextCtrl(s, ctl);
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
  // If the cursor is already in the box, the earlier RestTarget stands and the new one is not
  // taken.
  if (s.form.form->ActiveControl() == rest) return;
  rest->TabStop(true);
  pp.RestTarget = target;
  pp.PendingFocus = rt::kNoFocus;
  rest->SetFocus();
}

void QX_FocusBack(Screen& s) {
  ScreenBlock& pp = s.pp;
  // RefocusDue is set once LostFocus has checked an entry. Both marks are cleared below in either
  // case, so they serve one click.
  if (pp.RefocusDue && pp.ClickedCtl != -1) {
    const int p = rt::QX_Px(pp, pp.ClickedCtl);
    if (s.items.at(At(p)).ObjType == rt::kTextBox) QX_ParkCursor(s, pp.ClickedCtl);
  }
  pp.RefocusDue = false;
  pp.ClickedCtl = -1;
}

}  // namespace qx::screen
