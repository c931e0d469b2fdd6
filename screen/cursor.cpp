#include "screen/cursor.h"

#include <algorithm>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/detail.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/lines.h"

namespace qx::screen {

namespace rt = qx::runtime;

namespace {

// In display mode nothing may be typed: every search parks the cursor, and the box looks for an
// input item once the mode allows one.
bool ParkedForDisplay(Screen& s) {
  if (s.pp.OperationMode != rt::kDisplay) return false;
  QX_ParkCursor(s, kFirstInput);
  return true;
}

bool HasLines(const ScreenBlock& pp) { return pp.RowCtls1 > 0 && pp.LastLine1 >= 0; }

bool IsBody(const ScreenBlock& pp, int ctl) {
  return HasLines(pp) && ctl >= pp.Body1Ctl && ctl < pp.TailCtl;
}

int RowOf(const ScreenBlock& pp, int ctl) { return (ctl - pp.Body1Ctl) / pp.RowCtls1; }
int LineOf(const ScreenBlock& pp, int ctl) { return RowOf(pp, ctl) + pp.TopLine1; }

// A body control showing a line the cursor may not enter.
bool PastOpenLines(const ScreenBlock& pp, int ctl) {
  return IsBody(pp, ctl) && LineOf(pp, ctl) > LastOpenLine(pp);
}

bool CanScrollDown(const ScreenBlock& pp) {
  return HasLines(pp) && pp.TopLine1 < pp.LastLine1 - pp.LastShown1;
}

// Scrolls by one line without placing the cursor; whether the top line moved.
bool ScrollBy(Screen& s, int d) {
  const int old = s.pp.TopLine1;
  QX_VScroll(s, old + d, false);
  return s.pp.TopLine1 != old;
}

bool Focus(Screen& s, int ctl) {
  QX_FocusControl(s, ctl);
  return true;
}

// Stepping back out of the tail: the open lines from the lowest shown one upwards, each row from
// its first control, scrolling up at the top row.
bool ScanLinesUp(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (!HasLines(pp)) return false;
  int line = std::min({pp.TopLine1 + pp.LastShown1, LastOpenLine(pp), pp.LastLine1});
  while (line >= 0) {
    if (line < pp.TopLine1) {
      if (!ScrollBy(s, -1)) return false;
      continue;
    }
    const int first = pp.Body1Ctl + (line - pp.TopLine1) * pp.RowCtls1;
    for (int c = first; c < first + pp.RowCtls1; ++c)
      if (CanTakeCursor(s, c)) return Focus(s, c);
    --line;
  }
  return false;
}

}  // namespace

bool QX_CursorMove(Screen& s) {
  ScreenBlock& pp = s.pp;
  const auto line_step = [&](bool (*step)(Screen&, int), bool (*fallback)(Screen&, int), int from) {
    pp.LineMoving = true;
    if (!step(s, pp.CurCtl) && !fallback(s, from)) QX_ParkCursor(s, kStayParked);
    pp.LineMoving = false;
    return true;
  };
  switch (pp.MoveKind) {
    case rt::kStepFirst:
      if (!QX_CursorForward(s, -1)) QX_ParkCursor(s, kStayParked);
      return true;
    case rt::kStepLast:
      if (!QX_CursorBackward(s, pp.CtlCount)) QX_ParkCursor(s, kStayParked);
      return true;
    case rt::kStepLineUp: return line_step(QX_CursorUp, QX_CursorForward, -1);
    case rt::kStepLineDown: return line_step(QX_CursorDown, QX_CursorBackward, pp.CtlCount);
    default: break;
  }
  bool moved = false;
  switch (pp.MoveDir) {
    case rt::kMoveDirect:
    case rt::kMoveForward: moved = QX_CursorForward(s, pp.CurCtl); break;
    case rt::kMoveBackward:
      moved = QX_CursorBackward(s, pp.CurCtl);
      if (!moved && pp.MoveKind == rt::kStepPlain) moved = QX_CursorForward(s, -1);
      break;
    case rt::kMoveLineDown: moved = QX_CursorDown(s, pp.CurCtl); break;
    case rt::kMoveLineUp: moved = QX_CursorUp(s, pp.CurCtl); break;
    default: break;
  }
  if (moved || pp.CurCtl < 0) return moved;
  const qx::forms::Control* c = rt::ControlAt(pp, pp.CurCtl);
  if (c && c->Visible() && c->Enabled() && c->TabStop()) return false;
  // The cursor may not stay on a control that can no longer hold it.
  QX_ParkCursor(s, kStayParked);
  return true;
}

bool QX_CursorForward(Screen& s, int a) {
  ScreenBlock& pp = s.pp;
  if (ParkedForDisplay(s)) return true;
  if (QX_NextEnterable(s, a, 1) == -1) return false;
  while (a < pp.CtlCount) {
    int d = a + 1;
    if (d == pp.ShownEndCtl && CanScrollDown(pp)) {
      if (pp.TopLine1 + pp.LastShown1 + 1 > LastOpenLine(pp))
        d = pp.TailCtl;
      else
        d = ScrollBy(s, 1) ? a - (pp.RowCtls1 - 1) : pp.TailCtl;
    }
    if (PastOpenLines(pp, d)) d = pp.TailCtl;
    if (d < pp.CtlCount && CanTakeCursor(s, d)) return Focus(s, d);
    a = d;
  }
  return false;
}

bool QX_CursorBackward(Screen& s, int n) {
  ScreenBlock& pp = s.pp;
  if (ParkedForDisplay(s)) return true;
  for (;;) {
    if (n < 0) return false;
    if (n == pp.TailCtl) {
      if (ScanLinesUp(s)) return true;
      n = pp.HeadCtls - 1;
    } else {
      --n;
    }
    // Out of the top row while lines lie above it: the top row now shows the line above.
    if (n == pp.HeadCtls - 1 && HasLines(pp) && pp.TopLine1 > 0 && ScrollBy(s, -1))
      n += pp.RowCtls1;
    if (n >= 0 && CanTakeCursor(s, n)) return Focus(s, n);
  }
}

bool QX_CursorDown(Screen& s, int a) {
  ScreenBlock& pp = s.pp;
  if (ParkedForDisplay(s)) return true;
  while (a < pp.CtlCount) {
    int d;
    if (a == pp.HeadCtls - 1) {
      // Out of the head: the first control of the open lines that can take the cursor.
      if (HasLines(pp) && QX_NextEnterable(s, a, 1) != -1) {
        const int last = pp.ShownEndCtl - 1;
        for (int f = pp.Body1Ctl; LineOf(pp, f) <= LastOpenLine(pp);) {
          if (CanTakeCursor(s, f)) return Focus(s, f);
          if (f < last) {
            ++f;
          } else if (CanScrollDown(pp) && ScrollBy(s, 1)) {
            f = pp.ShownEndCtl - pp.RowCtls1;
          } else {
            break;
          }
        }
      }
      d = pp.TailCtl;
    } else if (IsBody(pp, a) && a < pp.ShownEndCtl) {
      d = a + pp.RowCtls1;
      if (d < pp.ShownEndCtl) {
        if (LineOf(pp, d) > LastOpenLine(pp)) d = pp.TailCtl;
      } else {
        // The last shown row scrolls only towards something this column can still take.
        d = pp.TailCtl;
        const int further = CanScrollDown(pp) ? QX_NextEnterable(s, a, pp.LineItems1) : -1;
        if (further >= 0 && further < pp.TailPos && LineOf(pp, a) + 1 <= LastOpenLine(pp) &&
            ScrollBy(s, 1))
          d = a;
      }
    } else if (IsBody(pp, a)) {
      d = pp.TailCtl;  // a row that is not shown
    } else {
      d = a + 1;
    }
    if (d < pp.CtlCount && CanTakeCursor(s, d)) return Focus(s, d);
    a = d;
  }
  return false;
}

bool QX_CursorUp(Screen& s, int n) {
  ScreenBlock& pp = s.pp;
  if (ParkedForDisplay(s)) return true;
  for (;;) {
    if (n < 0) return false;
    if (n == pp.TailCtl) {
      if (ScanLinesUp(s)) return true;
      n = pp.HeadCtls - 1;
    } else if (!IsBody(pp, n)) {
      --n;
    } else if (n >= pp.Body1Ctl + pp.RowCtls1) {
      n -= pp.RowCtls1;
    } else if (pp.TopLine1 < 1 || !ScrollBy(s, -1)) {
      n = pp.HeadCtls - 1;
    }
    if (n >= 0 && CanTakeCursor(s, n)) return Focus(s, n);
  }
}

bool QX_CursorNext(Screen& s, int i) {
  ScreenBlock& pp = s.pp;
  if (ParkedForDisplay(s)) return true;
  while (i < pp.CtlCount - 1) {
    ++i;
    if (i == pp.ShownEndCtl) i = pp.TailCtl;
    if (i < pp.CtlCount && CanTakeCursor(s, i)) return Focus(s, i);
  }
  return false;
}

bool QX_CursorPrev(Screen& s, int n) {
  ScreenBlock& pp = s.pp;
  if (ParkedForDisplay(s)) return true;
  while (n >= 0) {
    if (n == pp.TailCtl) n = pp.ShownEndCtl;
    --n;
    if (n >= 0 && CanTakeCursor(s, n)) return Focus(s, n);
  }
  return false;
}

void QX_CursorReturn(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.FocusMoved) return;
  const qx::forms::Control* c = rt::ControlAt(pp, pp.CurCtl);
  if (c && c->Visible() && c->Enabled() && c->TabStop())
    QX_ParkCursor(s, pp.CurCtl);
  else
    QX_AfterCommand(s);
}

int QX_NextEnterable(Screen& s, int a, int stride) {
  const ScreenBlock& pp = s.pp;
  if (stride <= 0) return -1;  // a screen without lines has no column to step down
  const auto enterable = [&](int p) {
    const ItemDef& item = s.items[At(p)];
    return rt::QX_InOutOf(item.InOut, pp.OperationMode) > 1 && !IsOptionOrCheck(item.ObjType);
  };
  const int from = a == -1 ? 0 : rt::QX_Px(pp, a);
  const int start = a == -1 ? 0 : from + stride;
  for (int p = start; p < pp.TailPos; p += stride)
    if (enterable(p)) return p;
  for (int p = a >= pp.TailCtl ? from + 1 : pp.TailPos; p < pp.ItemCount; ++p)
    if (enterable(p)) return p;
  return -1;
}

}  // namespace qx::screen
