/*
 * Decides what happens when the focus or a key reaches the parking box. On arrival the focus goes
 * on to RestTarget or CurCtl if that control can take it, and otherwise the cursor stays parked
 * with CurCtl at -1. Keys scroll the body in display mode and start a cursor search in the other
 * modes. RestTarget serves for one arrival and is then set back to -1.
 */
#include "screen/rest_box.h"

#include "runtime/controls.h"
#include "screen/cursor.h"
#include "screen/detail.h"
#include "screen/execute.h"
#include "screen/keydown.h"
#include "screen/lines.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

void OnRestGotFocus(Screen& s) {
  ScreenBlock& pp = s.pp;
  fm::TextBox* rest = s.form.TX_CursorRest;
  if (!rest) return;
  pp.EntryLine = -1;
  // Only a control that can take the cursor, showing an item that is not output or option.
  const auto takes = [&](int ctl) {
    if (ctl < 0 || ctl >= pp.CtlCount) return false;
    const ItemDef& item = s.items.at(At(rt::QX_Px(pp, ctl)));
    if (item.ObjType == rt::kLabel || item.ObjType == rt::kOptionGroup ||
        item.ObjType == rt::kOptionGroup2)
      return false;
    const fm::Control* c = rt::ControlAt(pp, ctl);
    return c && c->Visible() && c->Enabled() && c->TabStop();
  };
  if (pp.PendingFocus == rt::kNoFocus) {
    pp.CurCtl = -1;
    const int target = pp.RestTarget;
    // This test comes before the one for kNoFocus, which here means "search for the first suitable
    // control" and so must not be negative.
    if (target < 0) {
      pp.FocusMode = pp.OperationMode;
      return;
    }
    if (target == rt::kNoFocus) {
      if (pp.OperationMode != rt::kDisplay) {
        pp.MoveDir = rt::kMoveForward;
        if (QX_CursorForward(s, -1)) rest->TabStop(false);
      }
    } else if (pp.OperationMode != rt::kDisplay && takes(target)) {
      // Set before SetFocus, so that handlers the focus change raises already find the target
      // there.
      pp.PendingFocus = target;
      rt::ControlAt(pp, target)->SetFocus();
      rest->TabStop(false);
    }
    pp.RestTarget = -1;
    return;
  }
  // A focus move was already pending: the current control gets the focus back, or the box becomes
  // a tab stop and keeps it.
  if (takes(pp.CurCtl)) {
    rt::ControlAt(pp, pp.CurCtl)->SetFocus();
    rest->TabStop(false);
  } else {
    rest->TabStop(true);
    pp.CurCtl = -1;
    pp.RestTarget = -1;
  }
}

void OnRestKeyDown(Screen& s, int& key, int shift) {
  ScreenBlock& pp = s.pp;
  const bool display = pp.OperationMode == rt::kDisplay;
  if (key >= fm::VK_F1 && key <= fm::VK_F12) {
    // Worked out before the call, since QX_ScreenKeys gets the key by reference. Plain F10 is left
    // as that call leaves it, and the other function keys are swallowed.
    const bool end = key == fm::VK_F10 && shift == 0;
    QX_ScreenKeys(s, key, shift);
    if (!end) key = 0;
    return;
  }
  if (key == fm::VK_SHIFT || key == fm::VK_CONTROL || key == fm::VK_MENU) {
    key = 0;
    return;
  }
  // Any other key or combination beeps, but not one with Alt held (a menu's access key).
  const auto other = [&] {
    if (shift != fm::AltMask) fm::Beep();
  };
  if (shift != 0) {
    other();
    key = 0;
    return;
  }
  switch (key) {
    case fm::VK_UP:
      if (display)
        QX_VScroll(s, pp.TopLine1 - pp.PageStep, false);
      else {
        // The searches start just outside the controls, at CtlCount going back or -1 going
        // forward, because a parked cursor has no control to start from.
        pp.MoveDir = rt::kMoveLineUp;
        QX_CursorUp(s, pp.CtlCount);
      }
      break;
    case fm::VK_DOWN:
      if (display)
        QX_VScroll(s, pp.TopLine1 + pp.PageStep, false);
      else {
        pp.MoveDir = rt::kMoveLineDown;
        QX_CursorDown(s, -1);
      }
      break;
    case fm::VK_RIGHT:
      if (display)
        QX_VScroll(s, pp.TopLine1 + 1, false);
      else {
        pp.MoveDir = rt::kMoveForward;
        QX_CursorForward(s, -1);
      }
      break;
    case fm::VK_LEFT:
      if (display)
        QX_VScroll(s, pp.TopLine1 - 1, false);
      else {
        pp.MoveDir = rt::kMoveBackward;
        QX_CursorBackward(s, pp.CtlCount);
      }
      break;
    case fm::VK_RETURN:
    case fm::VK_EXECUTE:
      if (display && s.form.TM_StartUp) {
        // The step is set before the timer is enabled, so the tick finds it; the work runs from
        // the timer and not inside this key event.
        pp.TimerStep = rt::kTimerReselect;
        s.form.TM_StartUp->Interval(10);
        s.form.TM_StartUp->Enabled(true);
      }
      break;
    case fm::VK_END:
      pp.MoveDir = rt::kMoveBackward;
      if (display)
        QX_VScroll(s, pp.LastLine1, false);
      else
        QX_CursorPrev(s, pp.CtlCount);
      break;
    case fm::VK_HOME:
      pp.MoveDir = rt::kMoveForward;
      if (display)
        QX_VScroll(s, 0, false);
      else
        QX_CursorNext(s, -1);
      break;
    case fm::VK_NEXT:
      // Page keys work only while bit 0 of KeyFlags is set, and outside display mode the scroll
      // also places the cursor.
      if (pp.KeyFlags & 1) QX_VScroll(s, pp.TopLine1 + pp.PageStep, !display);
      break;
    case fm::VK_PRIOR:
      if (pp.KeyFlags & 1) QX_VScroll(s, pp.TopLine1 - pp.PageStep, !display);
      break;
    default: other();
  }
  key = 0;
}

// The typed character is dropped and not passed on to the control that gets the cursor.
void OnRestKeyPress(Screen& s, char16_t& key) {
  key = 0;
  if (s.pp.OperationMode != rt::kDisplay) QX_AfterCommand(s);
}

}  // namespace qx::screen
