/*
 * Shows a long table of detail lines through a few rows of controls, and answers which lines are
 * empty and moves lines within the table. Items are addressed by line and controls by shown row;
 * TopLine1 links the two, so a scroll changes the top line, redraws the rows and then finds the
 * cursor a new place. The copy and removal routines work on whatever line CurLine names, so
 * callers set it first and put it back afterwards.
 */
#include "screen/lines.h"

#include <algorithm>

#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/detail.h"
#include "screen/focus.h"
#include "screen/init.h"
#include "screen/modes.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

void WriteShown(fm::Control& c, std::u16string_view text) {
  switch (c.kind()) {
    case fm::Kind::CheckBox: static_cast<fm::CheckBox&>(c).Value(text == u"1" ? 1 : 0); break;
    case fm::Kind::ComboBox: static_cast<fm::ComboBox&>(c).Text(text); break;
    default: ShowText(c, text); break;
  }
}

// Redraws row controls from the lines now at the top; `old` is the previous top line.
void Redraw(Screen& s, int old) {
  ScreenBlock& pp = s.pp;
  rt::WriteGuardOn guard(pp);
  for (int i = 0; i <= pp.LastShown1; ++i) {
    int line = pp.TopLine1 + i;
    const bool empty = line > pp.LastLine1;
    if (empty) line = pp.LastLine1;
    // The line this row showed before the scroll, held to the last line; its items tell below
    // whether the control's access has to change at all.
    const int old_line = std::min(old + i, pp.LastLine1);
    for (int j = 0; j < pp.RowCtls1; ++j) {
      ItemDef& u = s.items[At(pp.Body1Pos + line * pp.LineItems1 + j)];
      const ItemDef& p = s.items[At(pp.Body1Pos + old_line * pp.LineItems1 + j)];
      const int ctl = pp.Body1Ctl + i * pp.RowCtls1 + j;
      fm::Control* w = rt::ControlAt(pp, ctl);
      if (!w) continue;
      if (u.ObjType == rt::kCheckBox)
        WriteShown(*w, !empty && qx::text::Trim(u.Text) == u"1" ? u"1" : u"0");
      else if (empty)
        WriteShown(*w, rt::QX_ValueToText(u, ItemValue::null(), 0, rt::kFinalForm));
      else
        WriteShown(*w, u.Text);
      // Every item the policy covers: one that kept the colours of the item shown before would
      // show a status it does not have.
      if (Recolours(s, u)) rt::QX_CtColor(pp, u, s.ColorCodes[At(u.Pos)], ctl);
      const int a = rt::QX_InOutOf(u.InOut, pp.OperationMode);
      const int b = rt::QX_InOutOf(p.InOut, pp.OperationMode);
      // Access is rewritten only where it differs from the item shown before. A level above 1
      // accepts entry; for controls other than options and check boxes the item's block must be
      // active too.
      if ((a == b && u.Block == p.Block) || p.ObjType == rt::kLabel) continue;
      if (IsOptionOrCheck(u.ObjType))
        w->Enabled(a > 1);
      else
        w->TabStop(a > 1 && rt::QX_BlockOn(u.Block, pp.ActiveBlock));
    }
  }
}

// The cursor after a scroll by `d` lines; `c` is the control that had it.
void PlaceCursor(Screen& s, int c, int d, bool place) {
  ScreenBlock& pp = s.pp;
  if ((c >= 0 && c < pp.HeadCtls) || c >= pp.ShownEndCtl) return;
  if (!pp.LineMoving) pp.SkipLostFocus = true;
  const int column = c >= 0 ? (c - pp.Body1Ctl) % pp.RowCtls1 : 0;
  // Keeps the cursor on its item while the rows move. With Body1Ctl 10, RowCtls1 5 and the cursor
  // at 22, a scroll by 1 gives 17; a scroll by 3 gives 7, above the rows, so the first row's same
  // column, 12, is used.
  int k = c - d * pp.RowCtls1;
  if (c >= 0 && k < pp.Body1Ctl) k = pp.Body1Ctl + column;
  if (k >= pp.ShownEndCtl) k = pp.Body1Ctl + pp.LastShown1 * pp.RowCtls1 + column;
  rt::QX_ScrlMax1(pp);
  // With `place` false the search still runs and sets MoveDir, but the focus stays where it is.
  const auto take = [&](int x) {
    if (!CanTakeCursor(s, x)) return false;
    if (place) QX_FocusControl(s, x);
    return true;
  };
  const bool top_in_body = pp.TopLine1 >= 0 && pp.TopLine1 <= pp.LastLine1 - 1;
  if (d > 0) {
    if (c >= 0) {
      pp.MoveDir = rt::kMoveLineDown;
      // Same column on the rows below first, then whatever control follows, tail controls
      // included.
      for (int x = k; x < pp.ShownEndCtl; x += pp.RowCtls1)
        if (take(x)) return;
      pp.MoveDir = rt::kMoveForward;
      for (int x = k; x < pp.CtlCount; ++x)
        if (take(x)) return;
    }
    pp.MoveDir = rt::kMoveForward;
    if (top_in_body)
      for (int x = pp.Body1Ctl; x < pp.CtlCount; ++x)
        if (take(x)) return;
  } else {
    if (c >= 0) {
      for (int x = k; x >= pp.RowCtls1; x -= pp.RowCtls1)
        if (take(x)) return;
      pp.MoveDir = rt::kMoveBackward;
      for (int x = k; x >= 0; --x)
        if (take(x)) return;
    }
    pp.MoveDir = rt::kMoveBackward;
    if (top_in_body)
      for (int x = pp.ShownEndCtl - 1; x >= 0; --x)
        if (take(x)) return;
  }
  if (place) QX_ParkCursor(s, kStayParked);
}

}  // namespace

void QX_VScroll(Screen& s, int top, bool place) {
  ScreenBlock& pp = s.pp;
  if (pp.LastLine1 < 0 || pp.RowCtls1 == 0) return;  // no lines, no rows
  const int old = pp.TopLine1;
  if (top == old) return;
  const int c = pp.CurCtl;
  // The step actually taken may differ from the one asked for, even be 0, so the new top and the
  // cursor shift both come from `d`, not from `top`.
  const int d = rt::QX_ScrlTop1(pp, top);
  pp.TopLine1 = old + d;
  if (pp.TopLine1 == old) return;
  if (fm::VScrollBar* bar = rt::ScreenObjects.Scrl1[At(pp.ScreenSlot)]) {
    // The Change this raises has nothing to do: the top line is set already. A bar whose range
    // lags behind would hand back a clamped value and scroll the rows back.
    s.scroll_written = true;
    bar->Value(pp.TopLine1);
    s.scroll_written = false;
  }
  Redraw(s, old);
  PlaceCursor(s, c, d, place);
}

void OnScrollChange(Screen& s) {
  fm::VScrollBar* bar = s.form.VS_Scrl;
  if (!s.loaded || s.scroll_written || !bar) return;
  QX_VScroll(s, bar->Value(), true);
}

// Lines below LineFloor or past the last line never count as empty. Trailing blanks are ignored
// when texts are compared.
bool QX_LineEmpty(Screen& s, int line) {
  const ScreenBlock& pp = s.pp;
  if (line > pp.LastLine1 || line < pp.LineFloor) return false;
  for (int j = 0; j < pp.LineItems1; ++j) {
    const ItemDef& it = s.items[At(pp.Body1Pos + line * pp.LineItems1 + j)];
    const auto text = qx::text::RTrim(it.Text);
    // Text in an item of status 7 or above does not make the line filled.
    if (text != qx::text::RTrim(it.ClearText) && it.Status < 7) return false;
    if (it.Status == 1) {
      if (!text.empty()) return false;
    } else if (it.Status < 6) {
      return false;
    }
    // Showing the clear text is not enough at status 6: a value of 0 displayed as a clear text "0"
    // still fills the line.
    if (it.Status == 6 && !it.Value.is_null()) return false;
  }
  return true;
}

// The first empty line from LineFloor up to the lines in use, or -1; a `skip` of -1 leaves out no
// line.
int QX_BlankLine(Screen& s, int skip) {
  for (int line = s.pp.LineFloor; line < s.pp.UsedLines1; ++line)
    if (line != skip && QX_LineEmpty(s, line)) return line;
  return -1;
}

int LastOpenLine(const ScreenBlock& pp) {
  // Lines count from 0: with 3 in use the result is 3, the fresh line after them, but 2 when a
  // blank line already stands or the lines may not grow.
  return pp.UsedLines1 - (pp.BlankLine1 >= 0 || !pp.GrowLines1 ? 1 : 0);
}

// Copies line CurLine + a onto CurLine: 1 pulls the line below up, -1 the line above down. Only
// items that have a control at present get their display rewritten.
void QX_CopyLine(Screen& s, int a) {
  ScreenBlock& pp = s.pp;
  for (int j = 0; j < pp.LineItems1; ++j) {
    const ItemDef& from = s.items[At(pp.Body1Pos + (pp.CurLine + a) * pp.LineItems1 + j)];
    ItemDef& to = s.items[At(pp.Body1Pos + pp.CurLine * pp.LineItems1 + j)];
    if (from.Status == 8 && !from.Value.is_null()) {
      // A value the program put (a derivation) belongs to its old place: recompute it here.
      to.InOut = from.InOut;
      QX_LineInit(s, to.Pos, false, from.SetStatus);
      continue;
    }
    CopyLineFields(from, to);
    const auto ctl = rt::QX_CtIndex(pp, to.Pos);
    if (ctl) rt::QX_CtSet(pp, to.Pos, rt::QX_CheckText(from.Text, from.ObjType), to.ObjType, false);
    rt::QX_SetColor(pp, to, s.ColorCodes[At(to.Pos)]);
    if (ctl) QX_InOutAll(s, ctl, ctl, false);
  }
}

void QX_DeUp(Screen& s, int n) {
  ScreenBlock& pp = s.pp;
  if (pp.LineItems1 == 0 || n < 0 || n > pp.LastLine1) return;
  const int cur_line = pp.CurLine, entry_line = pp.EntryLine;
  pp.CurLine = pp.EntryLine = n;
  pp.WriteGuard = true;
  for (; pp.CurLine <= pp.UsedLines1 && pp.CurLine <= pp.LastLine1; ++pp.CurLine, ++pp.EntryLine) {
    // The last line has none below to copy from, so it is initialised instead.
    if (pp.CurLine == pp.LastLine1)
      QX_LineInit(s, -2, true, 0);
    else
      QX_CopyLine(s, 1);
  }
  pp.CurLine = pp.EntryLine = n;
  QX_LineInit(s, -3, false, 0);
  if (pp.UsedLines1 > 0) {
    --pp.UsedLines1;
    rt::QX_ScrlMax1(pp);
  }
  // Removing a line under the floor lowers the floor too, so that it still bounds the same
  // remaining lines.
  if (n < pp.LineFloor) --pp.LineFloor;
  pp.WriteGuard = false;
  pp.CurLine = cur_line;
  pp.EntryLine = entry_line;
}

}  // namespace qx::screen
