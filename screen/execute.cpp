/*
 * Runs the execute, delete and end commands and places the cursor by their result. QX_Execute
 * first checks a pending entry; display mode then moves on or reselects, and the other modes stop
 * with -2 while QX_CompleteC finds an item open. For append, update and delete, the form hook's
 * number chooses the next mode. QX_CmdResult turns a command's result into a cursor move, using
 * OpenPos, CurPos and PrevCtl. PendingMode holds a requested mode change until QX_DoOprtLater
 * carries it out.
 */
#include "screen/execute.h"

#include "runtime/controls.h"
#include "screen/detail.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/checks.h"
#include "screen/cursor.h"
#include "screen/focus.h"
#include "screen/lines.h"
#include "screen/modes.h"
#include "screen/navigation.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

// An APPEND or UPDATE answer: 1000 .. 1005 set the keep flag.
int DecodeResult(ScreenBlock& pp, int answer) {
  // An answer of 1003 gives 3 with KeepCode 1000, and a plain 3 gives 3 with KeepCode 0. 1006 is
  // out of range and comes back unchanged, so callers treat it as an unlisted code.
  if (answer >= 1000 && answer <= 1005) {
    pp.KeepCode = 1000;
    return answer - 1000;
  }
  pp.KeepCode = 0;
  return answer;
}

// A blank line left inside the lines in use is not part of the record.
void DropBlankLine(Screen& s) {
  if (s.pp.LineItems1 == 0) return;
  if (const int line = QX_BlankLine(s, -1); line >= 0) {
    QX_DeUp(s, line);
    s.pp.BlankLine1 = -1;
  }
}

// The screen's own step after a write (to append mode, or on to the next record), while it lives.
class AfterWrite {
 public:
  // The destructor lowers the flag, so it covers the whole mode call in a return statement. It is
  // set to false rather than restored, so two of these must not be nested.
  explicit AfterWrite(Screen& s) : s_(s) { s_.after_write = true; }
  ~AfterWrite() { s_.after_write = false; }
  AfterWrite(const AfterWrite&) = delete;
  AfterWrite& operator=(const AfterWrite&) = delete;

 private:
  Screen& s_;
};

int ExecuteAppend(Screen& s) {
  ScreenBlock& pp = s.pp;
  // The question comes first: answered Cancel, the screen keeps every line as it was.
  if (rt::QX_Message(pp, u"Append")) return 0;
  DropBlankLine(s);
  const auto answer = CallForm(s, FormEvent::Append);
  if (!answer) {
    // Without an answer from the APPEND hook the record counts as done: the TERM hooks run and the
    // screen is cleared.
    QX_AfterWrite(s);
    QX_ClearScreen(s);
    return 1;
  }
  const int k = DecodeResult(pp, HookInt(*answer));
  if (k == 0) return 1;
  QX_AfterWrite(s);
  const bool display2 = s.def.policy.code2_display;
  if (k == 1) return QX_SelectCm(s, rt::kAppend);
  // Code 2 depends on the policy: with code2_display it goes the way of code 3, otherwise that of
  // code 4. Answers 1002 and 2 reach the same function, with KeepCode 1000 or 0.
  if (k == 4 || (k == 2 && !display2)) return QX_UpdateC(s, rt::kAppend, pp.KeepCode);
  pp.CleanMode = pp.OperationMode;
  if (k == 2 || k == 3) return QX_Indicate(s, rt::kAppend, pp.KeepCode);
  QX_ClearScreen(s);
  return 1;
}

int ExecuteUpdate(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (rt::QX_Message(pp, pp.CleanMode == pp.OperationMode ? u"Update2" : u"Update")) return 0;
  DropBlankLine(s);
  const auto answer = CallForm(s, FormEvent::Update);
  if (!answer) return 1;
  const int k = DecodeResult(pp, HookInt(*answer));
  if (k == 0) return 1;
  QX_AfterWrite(s);
  const bool display2 = s.def.policy.code2_display;
  // After 1004 KeepCode is 1000 and the command ends without moving on; after 4 it is 0 and
  // QX_NextC is called.
  if (k == 4 || (k == 2 && !display2)) return pp.KeepCode != 0 ? 1 : QX_NextC(s, true);
  pp.CleanMode = pp.OperationMode;
  if (k == 1) return QX_SelectCm(s, rt::kUpdate);
  if (k == 2 || k == 3) return QX_Indicate(s, rt::kUpdate, pp.KeepCode);
  const AfterWrite own(s);
  return QX_AppendC(s, rt::kUpdate);
}

}  // namespace

int QX_Execute(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.CurPos >= 0 && pp.CurPos < pp.ItemCount) {
    ItemDef& item = s.items[At(pp.CurPos)];
    // An entry can still be unchecked (Status 1) here, since LostFocus skips its check while
    // CmdPressed is up. It has to be checked before QX_CompleteC judges the items.
    if (item.Status == 1) QX_CheckItem(s, rt::QX_ItemValue(item), 6, -1);
  }
  switch (pp.OperationMode) {
    case rt::kDisplay:
      // The last write's keep flag holds until the next write: every display-mode execute until
      // then reselects rather than moves on.
      if (pp.KeepCode != 0) {
        pp.CleanMode = rt::kDisplay;
        return QX_SelectCm(s, rt::kDisplay) != 0 ? 1 : -1;
      }
      QX_NextC(s, true);
      return 1;
    case rt::kAppend:
    case rt::kSelect:
    case rt::kUpdate: break;
    default: return 0;
  }
  // QX_CompleteC leaves the open item's position in OpenPos, where QX_CmdResult looks for it on
  // -2.
  if (QX_CompleteC(s, false) > 0) return -2;
  switch (pp.OperationMode) {
    case rt::kAppend: return ExecuteAppend(s);
    case rt::kSelect:
      if (rt::QX_Message(pp, u"SelectE")) return 0;
      return s.def.policy.code2_display ? QX_Indicate(s, rt::kSelect, 0)
                                        : QX_UpdateC(s, rt::kSelect, 0);
    default: return ExecuteUpdate(s);
  }
}

int QX_ExecuteSafe(Screen& s) {
  ScreenBlock& pp = s.pp;
  // A SKIP hook's path can get here while an execute is running; it then gets 0 instead of a
  // nested run.
  if (pp.ExecBusy) return 0;
  const RaisedWhile busy(pp.ExecBusy);
  return QX_Execute(s);
}

int RunHeldCommand(Screen& s, const std::function<int()>& command) {
  const RaisedWhile held(s.pp.CmdPressed);
  return command();
}

void QX_AfterWrite(Screen& s) {
  ScreenBlock& pp = s.pp;
  const auto term = [&](int name_index, int pos) {
    if (!s.hooks.find(s.names[At(name_index)], ItemEvent::Term)) return;
    ItemDef& item = s.items[At(pos)];
    // The hook's answer replaces the item's value, and no answer leaves an empty one. The text is
    // then made from the value and the control set from the text, so this order matters.
    ItemValue value = item.Value;
    // With Body1Pos 5 and LineItems1 4, position 14 lies in line (14 - 5) / 4 = 2; head and tail
    // items pass -1.
    const int line =
        SectionOf(s, name_index) == Section::Body ? (pos - pp.Body1Pos) / pp.LineItems1 : -1;
    const auto answer = CallItem(s, name_index, ItemEvent::Term, value, line);
    item.Value = HookValue(answer.value_or(ItemValue()));
    item.Text = rt::QX_ValueToText(item, item.Value, 0, rt::kFinalForm);
    rt::QX_CtSet(pp, pos, item.Text, item.ObjType, false);
    rt::QX_SetColor(pp, item, s.ColorCodes[At(pos)]);
  };
  for (int i = 0; i < static_cast<int>(s.names.size()); ++i) {
    if (SectionOf(s, i) != Section::Body) {
      term(i, PositionOf(s, i));
      continue;
    }
    for (int line = 0; line < pp.UsedLines1 && line <= pp.LastLine1; ++line)
      term(i, PositionOf(s, i, line));
  }
}

int QX_DeleteCm(Screen& s) {
  ScreenBlock& pp = s.pp;
  const int mode = pp.OperationMode;
  if (mode == rt::kAppend || mode == rt::kSelect) {
    fm::Beep();
    return 0;
  }
  if (rt::QX_Message(pp, u"DeleteCm")) return 0;
  const auto answer = CallForm(s, FormEvent::Delete);
  if (!answer) return 0;
  switch (const int code = HookInt(*answer)) {
    case 0: return 0;
    case 1: return QX_SelectCm(s, mode);
    case 2:
    case 4:
      // Code 4 goes to the next record whatever the policy; code 2 does so only with code2_display
      // off, and otherwise acts like code 3.
      if (code == 4 || !s.def.policy.code2_display) {
        const AfterWrite own(s);
        return QX_NextC(s, false);
      }
      return QX_Indicate(s, mode, -1);
    case 3: return QX_Indicate(s, mode, -1);
    default: {
      const AfterWrite own(s);
      return QX_AppendC(s, mode);
    }
  }
}

void QX_CmdResult(Screen& s, int result) {
  ScreenBlock& pp = s.pp;
  // QX_CanFocus refuses option groups and check boxes, so they are reached by a backward move from
  // the current control instead of by QX_FocusControl.
  const auto back_from_option = [&] {
    pp.MoveDir = rt::kMoveBackward;
    QX_CursorBackward(s, pp.CurCtl);
  };
  switch (result) {
    case -2: {
      const int p = pp.OpenPos;
      if (p == -1) {
        QX_CursorReturn(s);
      } else if (IsOptionOrCheck(s.items.at(At(p)).ObjType)) {
        back_from_option();
      } else if (const auto ctl = rt::QX_CtIndex(pp, p)) {
        QX_FocusControl(s, *ctl);
      } else if (p >= pp.TailPos || pp.LineItems1 == 0) {
        QX_CursorReturn(s);
      } else {
        QX_VScroll(s, (p - pp.Body1Pos) / pp.LineItems1, false);
        if (const auto shown = rt::QX_CtIndex(pp, p)) QX_FocusControl(s, *shown);
      }
      break;
    }
    case 0:
      if (pp.CurPos >= 0 && pp.CurPos < pp.ItemCount &&
          IsOptionOrCheck(s.items[At(pp.CurPos)].ObjType))
        back_from_option();
      else
        QX_CursorReturn(s);
      break;
    case 1: QX_AfterCommand(s); break;
    case 10: QX_FocusControl(s, pp.PrevCtl); break;
    default: break;
  }
}

void QX_AfterCommand(Screen& s) {
  ScreenBlock& pp = s.pp;
  pp.MoveDir = rt::kMoveForward;
  if (pp.OperationMode == rt::kDisplay) {
    QX_ParkCursor(s, kStayParked);
    return;
  }
  if (pp.CurCtl < 0) {
    // Straight to the first enterable item, not through the cursor-rest box: after a button
    // pressed from a menu the box may hold the focus again before the press's own arrival, and
    // would then see no arrival to hand on.
    if (s.form.TX_CursorRest && QX_CursorForward(s, -1)) return;
  } else if (QX_FirstError(s)) {
    return;
  }
  QX_ParkCursor(s, kFirstInput);
}

void QX_DoOprtLater(Screen& s) {
  ScreenBlock& pp = s.pp;
  const int mode = pp.OperationMode;
  const ChoiceLoad choice(s, pp.PendingMode != 0);
  switch (pp.PendingMode) {
    case rt::kAppend:
      // In append mode a plain append request does nothing, while kAppendAfterRefusal calls
      // QX_AppendC in any mode.
      if (mode != rt::kAppend) QX_AppendC(s, mode);
      break;
    case rt::kSelect: QX_SelectCm(s, mode); break;
    case rt::kDisplay: QX_Indicate(s, mode, 0); break;
    case rt::kUpdate: QX_UpdateC(s, mode, 0); break;
    case rt::kAppendAfterRefusal: QX_AppendC(s, mode, true); break;
    default: break;
  }
  pp.PendingMode = 0;
}

int CloseHooks(Screen& s) {
  CallEachItem(s, ItemEvent::Close);
  // A form without a CLOSE hook could never be ended or closed: it counts as agreeing.
  const auto answer = CallForm(s, FormEvent::Close);
  return answer ? HookInt(*answer) : 1;
}

void QX_EndCm(Screen& s) {
  ScreenBlock& pp = s.pp;
  // These end reasons skip the question but not the CLOSE hooks, which can still refuse the end.
  const bool silent = pp.EndReason == 29 || (pp.EndReason == 2 && pp.UnloadMode == 3);
  if (!silent && rt::QX_Message(pp, pp.CleanMode == pp.OperationMode ? u"EndCm" : u"EndCk")) return;
  if (CloseHooks(s) != 0) {
    ReleaseScreen(s);
    fm::End();
  }
  pp.EndReason = -1;
}

}  // namespace qx::screen
