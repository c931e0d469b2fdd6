#include "screen/cursor.h"

#include "runtime/controls.h"
#include "screen/execute.h"
#include "screen/focus.h"

namespace qx::screen {

namespace rt = qx::runtime;

namespace {

// A control of the shown rows, head or tail that can take the cursor.
bool CanTake(Screen& s, int ctl) {
  const ScreenBlock& pp = s.pp;
  if (ctl >= pp.ShownEndCtl && ctl < pp.TailCtl) return false;
  const int p = rt::QX_Px(pp, ctl);
  return QX_CanFocus(s, s.items.at(static_cast<size_t>(p)).ObjType, ctl);
}

}  // namespace

bool QX_CursorForward(Screen& s, int ctl) {
  if (s.pp.OperationMode == rt::kDisplay) {
    QX_ParkCursor(s, kFirstInput);
    return true;
  }
  for (int d = ctl + 1; d < s.pp.CtlCount; ++d)
    if (CanTake(s, d)) {
      QX_FocusControl(s, d);
      return true;
    }
  return false;
}

bool QX_CursorBackward(Screen& s, int ctl) {
  if (s.pp.OperationMode == rt::kDisplay) {
    QX_ParkCursor(s, kFirstInput);
    return true;
  }
  for (int n = ctl - 1; n >= 0; --n)
    if (n < s.pp.CtlCount && CanTake(s, n)) {
      QX_FocusControl(s, n);
      return true;
    }
  return false;
}

void QX_CursorReturn(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.FocusMoved) return;
  const qx::forms::Control* c = rt::ControlAt(pp, pp.CurCtl);
  if (c && c->Visible() && c->Enabled() && c->TabStop()) QX_ParkCursor(s, pp.CurCtl);
  else QX_AfterCommand(s);
}

}  // namespace qx::screen
