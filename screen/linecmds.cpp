#include "screen/linecmds.h"

#include <array>

#include "platform/forms/forms.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/cursor.h"
#include "screen/derive.h"
#include "screen/checks.h"
#include "screen/detail.h"
#include "screen/execute.h"
#include "screen/init.h"
#include "screen/lines.h"
#include "screen/modes.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

int LinePos(const ScreenBlock& pp, int line, int j) {
  return pp.Body1Pos + line * pp.LineItems1 + j;
}
int SavePos(const ScreenBlock& pp, int j) { return pp.ItemCount + 1 + j; }

void CopyFields(const ItemDef& from, ItemDef& to) {
  CopyLineFields(from, to);
  to.PrevStatus = from.PrevStatus;
}

// Line CurLine blank again, its items taking the current item's set status as their previous.
void BlankCurrentLine(Screen& s) {
  ScreenBlock& pp = s.pp;
  const int set_status =
      pp.CurPos >= 0 && pp.CurPos < pp.ItemCount ? s.items[At(pp.CurPos)].SetStatus : 0;
  pp.WriteGuard = true;
  QX_LineInit(s, -2, true, set_status);
  pp.WriteGuard = false;
}

bool Display(Screen& s) {
  if (s.pp.OperationMode != rt::kDisplay) return false;
  fm::Beep();
  QX_CursorReturn(s);
  return true;
}

// The cursor line: when a blank line stands inside the lines in use it is removed, and the
// remembered lines follow the cursor line's contents when it lay above them.
void DropBlankLine(Screen& s, int& cur_line, int& entry_line) {
  ScreenBlock& pp = s.pp;
  if (pp.BlankLine1 < 0) return;
  const int blank = pp.BlankLine1;
  QX_DeUp(s, blank);
  if (blank < pp.CurLine) {
    --pp.CurLine;
    --pp.EntryLine;
    --cur_line;
    --entry_line;
  }
  pp.BlankLine1 = -1;
}

// Clears line CurLine; true when the cursor moved up a line by itself.
bool ClearLine(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (Display(s)) return true;
  if (pp.Rechecking) return true;
  if (pp.BlankLine1 >= 0) {
    rt::QX_Message(pp, u"ClearDe");
    return false;
  }
  pp.BlankLine1 = QX_BlankLine(s, -1);
  int cur_line = pp.CurLine, entry_line = pp.EntryLine;
  DropBlankLine(s, cur_line, entry_line);
  pp.UndoKind = 1;
  pp.UndoLine = pp.CurLine;
  QX_SaveLine(s, pp.CurLine);
  BlankCurrentLine(s);
  bool moved = false;
  if (pp.CurLine + 1 == pp.UsedLines1) {
    pp.BlankLine1 = -1;
    if (pp.LineFloor < pp.UsedLines1) --pp.UsedLines1;
    pp.MoveDir = rt::kMoveLineUp;
    moved = QX_CursorUp(s, pp.CurCtl);
  } else {
    pp.BlankLine1 = pp.CurLine < pp.LineFloor ? -1 : pp.CurLine;
  }
  pp.CurLine = cur_line;
  pp.EntryLine = entry_line;
  rt::QX_ScrlMax1(pp);
  pp.CleanMode = 0;
  return moved;
}

// Where the cursor stands for a line command: off the lines (a beep), on a line the command
// leaves alone (past the lines in use, or empty for a clear), or on one it works on.
enum class Place { OffLines, Idle, OnLine };

Place PlaceOf(Screen& s, bool need_filled) {
  const ScreenBlock& pp = s.pp;
  if (pp.RowCtls1 == 0 || pp.CurCtl < pp.Body1Ctl || pp.CurCtl >= pp.TailCtl)
    return Place::OffLines;
  const int line = (pp.CurCtl - pp.Body1Ctl) / pp.RowCtls1 + pp.TopLine1;
  if (line >= pp.UsedLines1) return Place::Idle;
  return need_filled && QX_LineEmpty(s, pp.CurLine) ? Place::Idle : Place::OnLine;
}

// The screen's command hook of the line command, given the first column of the cursor's line;
// true without one.
bool HookAllows(Screen& s, std::u16string_view hook) {
  ScreenBlock& pp = s.pp;
  const FormHook* h = s.hooks.find_command(hook);
  if (!h) return true;
  const ItemValue first = pp.CurLine >= 0 && pp.CurLine <= pp.LastLine1
                              ? s.items[At(LinePos(pp, pp.CurLine, 0))].Value
                              : ItemValue();
  FormCall call{s, pp, pp.CurLine, first};
  return HookTrue((*h)(call));
}

// Deletes line CurLine; true when the step placed the cursor itself.
bool DeleteLine(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (Display(s)) return true;
  if (pp.BlankLine1 != -1 && pp.BlankLine1 < pp.CurLine) {
    rt::QX_Message(pp, u"ClearDe");
    return false;
  }
  pp.UndoKind = 2;
  pp.UndoLine = pp.CurLine;
  QX_SaveLine(s, pp.CurLine);
  if (QX_LineEmpty(s, pp.CurLine)) pp.BlankLine1 = -1;
  QX_DeUp(s, pp.CurLine);
  pp.BlankLine1 = QX_BlankLine(s, -1);
  pp.LineRecheck = true;
  pp.ChangedItem.clear();
  bool placed = true;
  if (pp.UsedLines1 > 0) {
    QX_Recalc(s);
    pp.LineRecheck = false;
    if (QX_LineEmpty(s, pp.UsedLines1 - 1)) {
      --pp.UsedLines1;
      if (pp.CurLine < pp.LineFloor) --pp.LineFloor;
      pp.MoveDir = rt::kMoveLineUp;
      placed = QX_CursorUp(s, pp.CurCtl);
    } else {
      QX_CursorReturn(s);
    }
  } else {
    QX_BodyRecheck(s);
    pp.LineRecheck = false;
    QX_CursorReturn(s);
  }
  rt::QX_ScrlMax1(pp);
  pp.CleanMode = 0;
  return placed;
}

struct LineCommandRow {
  std::u16string_view hook;  // the command hook's name; the button is "CM_" and this
  bool need_filled;          // an empty line is left alone
  bool (*run)(Screen&);      // true when the command placed the cursor itself
};

// In LineCommand order.
const std::array<LineCommandRow, 3> kLineCommands{{
    {u"InsertDe", false,
     [](Screen& s) {
       QX_InsertDe(s);
       return false;
     }},
    {u"DeleteDe", false, DeleteLine},
    {u"ClearDe", true, ClearLine},
}};

const LineCommandRow& RowOf(LineCommand command) {
  return kLineCommands.at(static_cast<size_t>(command));
}

// The menu entry's tests before a line command: ready, not display mode, the command hook, and
// the cursor on a body control of a line in use.
bool MenuAllows(Screen& s, LineCommand command) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready) return false;
  if (pp.OperationMode == rt::kDisplay) {
    fm::Beep();
    return false;
  }
  const LineCommandRow& row = RowOf(command);
  if (!HookAllows(s, row.hook)) return false;
  const Place place = PlaceOf(s, row.need_filled);
  if (place == Place::OffLines) fm::Beep();
  return place == Place::OnLine;
}

}  // namespace

void QX_DeDown(Screen& s, int n) {
  ScreenBlock& pp = s.pp;
  if (pp.UsedLines1 > pp.LastLine1) rt::QX_SysError(u"QX_DeDown に", 750);
  const int cur_line = pp.CurLine, entry_line = pp.EntryLine;
  pp.CurLine = pp.EntryLine = pp.UsedLines1;
  pp.WriteGuard = true;
  for (; n < pp.CurLine; --pp.CurLine, --pp.EntryLine) QX_CopyLine(s, -1);
  pp.CurLine = pp.EntryLine = n;
  QX_LineInit(s, -3, false, 0);
  ++pp.UsedLines1;
  rt::QX_ScrlMax1(pp);
  pp.WriteGuard = false;
  pp.CurLine = cur_line;
  pp.EntryLine = entry_line;
}

void QX_SaveLine(Screen& s, int n) {
  const ScreenBlock& pp = s.pp;
  for (int j = 0; j < pp.LineItems1; ++j) {
    const ItemDef& from = s.items[At(LinePos(pp, n, j))];
    ItemDef& to = s.items[At(SavePos(pp, j))];
    CopyFields(from, to);
    to.ObjType = from.ObjType;
  }
}

void QX_RestoreLine(Screen& s, int n) {
  ScreenBlock& pp = s.pp;
  pp.WriteGuard = true;
  for (int j = 0; j < pp.LineItems1; ++j) {
    const ItemDef& from = s.items[At(SavePos(pp, j))];
    ItemDef& to = s.items[At(LinePos(pp, n, j))];
    if (from.Status == 8 && !from.Value.is_null()) {
      to.InOut = from.InOut;
      QX_LineInit(s, to.Pos, false, from.SetStatus);
      continue;
    }
    CopyFields(from, to);
    const auto ctl = rt::QX_CtIndex(pp, to.Pos);
    if (ctl) rt::QX_CtSet(pp, to.Pos, rt::QX_CheckText(from.Text, from.ObjType), to.ObjType, false);
    if (to.Status < 6) rt::QX_SetColor(pp, to, s.ColorCodes[At(to.Pos)]);
    if (ctl) QX_InOutAll(s, ctl, ctl, false);
  }
  pp.WriteGuard = false;
}

void QX_InsertDe(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (Display(s)) return;
  pp.BlankLine1 = QX_BlankLine(s, -1);
  int cur_line = pp.CurLine, entry_line = pp.EntryLine;
  if (pp.BlankLine1 >= 0) {
    DropBlankLine(s, cur_line, entry_line);
  } else if (pp.UsedLines1 > pp.LastLine1) {
    rt::QX_Message(pp, u"InsertDe");
    return;
  }
  pp.UndoKind = 0;
  QX_DeDown(s, pp.CurLine);
  BlankCurrentLine(s);
  if (pp.CurLine >= pp.LineFloor) pp.BlankLine1 = pp.CurLine;
  pp.CurLine = cur_line;
  pp.EntryLine = entry_line;
  rt::QX_ScrlMax1(pp);
  pp.CleanMode = 0;
}

void QX_DeleteDe(Screen& s) { DeleteLine(s); }

void QX_ClearDe(Screen& s) { ClearLine(s); }

void OnInsertDe(Screen& s) {
  if (!MenuAllows(s, LineCommand::InsertDe)) return;
  QX_InsertDe(s);
  QX_CursorReturn(s);
}

void OnDeleteDe(Screen& s) {
  if (s.pp.Ready && s.pp.OperationMode == rt::kDisplay) {
    fm::Beep();
    QX_CursorReturn(s);
    return;
  }
  if (MenuAllows(s, LineCommand::DeleteDe)) QX_DeleteDe(s);
}

void OnClearDe(Screen& s) {
  if (!MenuAllows(s, LineCommand::ClearDe)) return;
  // A clear that moved the cursor up by itself ends there; a second return would undo it.
  if (!ClearLine(s)) QX_CursorReturn(s);
}

std::u16string_view LineCommandName(LineCommand command) { return RowOf(command).hook; }

void OnLineButton(Screen& s, LineCommand command) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  const LineCommandRow& row = RowOf(command);
  bool placed = false;
  // The guards come before the hook: a refused press asks nothing.
  RunHeldCommand(s, [&] {
    if (pp.OperationMode == rt::kDisplay) {
      fm::Beep();
      return 0;
    }
    switch (PlaceOf(s, row.need_filled)) {
      case Place::OffLines: fm::Beep(); break;
      case Place::Idle: break;
      case Place::OnLine:
        if (HookAllows(s, row.hook)) placed = row.run(s);
        break;
    }
    return 0;
  });
  // The press took the focus to the button: it goes back to the item whatever happened.
  if (!placed) QX_CursorReturn(s);
}

}  // namespace qx::screen
