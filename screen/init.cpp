#include "screen/init.h"

#include <optional>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/checks.h"
#include "screen/cursor.h"
#include "screen/derive.h"
#include "screen/detail.h"
#include "screen/lines.h"
#include "screen/modes.h"

namespace qx::screen {

namespace rt = qx::runtime;

namespace {

ItemValue InitialValue(Screen& s, int name_index, ItemDef& item, int line) {
  ItemValue value = item.Value;
  if (const auto answer = CallItem(s, name_index, ItemEvent::InitVal, value, line))
    return HookValue(*answer);
  const auto rules = s.def.items.find(s.names[At(name_index)]);
  if (rules == s.def.items.end() || rules->second.initial_text.empty()) return ItemValue::null();
  return rt::QX_TextValueOnly(item, rules->second.initial_text);
}

// One section: the items first_name .. first_name + count - 1 at positions first_pos on, shown
// in controls first_ctl .. last_ctl (when shown at all).
void InitSection(Screen& s, int first_name, int count, int first_pos, std::optional<int> first_ctl,
                 std::optional<int> last_ctl, int line, int pos, bool enable, int prev_status) {
  if (pos == -2) {
    if (first_ctl && last_ctl && *first_ctl <= *last_ctl)
      QX_InOutAll(s, first_ctl, last_ctl, enable);
  } else if (pos >= 0) {
    const auto ctl = rt::QX_CtIndex(s.pp, pos);
    QX_InOutAll(s, ctl, ctl, enable);
  }
  if (pos == -3) return;
  for (int i = 0; i < count; ++i) {
    ItemDef& item = s.items[At(first_pos + i)];
    if (pos != -2 && pos != item.Pos) continue;
    QX_PutValue(s, item, InitialValue(s, first_name + i, item, line), prev_status);
    const std::u16string& name = s.names[At(first_name + i)];
    if (IsSource(s, name)) Changed(s, name, pos);
  }
}

}  // namespace

void QX_PutValue(Screen& s, ItemDef& item, const ItemValue& value, int prev_status) {
  ScreenBlock& pp = s.pp;
  rt::QX_SetValue(pp, item, value, prev_status);
  const auto ctl = rt::QX_CtIndex(pp, item.Pos);
  if (!ctl) return;
  rt::QX_CtSet(pp, item.Pos, item.Text, item.ObjType, false);
  if (Recolours(s, item)) rt::QX_CtColor(pp, item, s.ColorCodes[At(item.Pos)], *ctl);
}

void QX_HeadInit(Screen& s, int pos, bool enable, int prev_status) {
  const ScreenBlock& pp = s.pp;
  InitSection(s, 0, s.head_items, 0, 0, pp.HeadCtls - 1, -1, pos, enable, prev_status);
  // A screen without derived head items names and derives nothing here.
  if (pos != -2 || s.def.head_after_init.empty()) return;
  s.pp.DerivingItem = u"(InitVal)";
  s.pp.ChangedItem.clear();
  RunSequence(s, s.def.head_after_init, true);
}

void QX_LineInit(Screen& s, int pos, bool enable, int prev_status) {
  const ScreenBlock& pp = s.pp;
  if (pp.LineItems1 == 0) return;
  const int first_pos = pp.Body1Pos + pp.CurLine * pp.LineItems1;
  const auto first_ctl = rt::QX_CtIndex(pp, first_pos);
  const std::optional<int> last_ctl =
      first_ctl ? std::optional<int>(*first_ctl + pp.RowCtls1 - 1) : std::nullopt;
  InitSection(s, s.head_items, s.line_items, first_pos, first_ctl, last_ctl, pp.CurLine, pos,
              enable, prev_status);
  if ((pos != -2 && pos != -3) || s.def.line_derive.empty()) return;
  s.pp.ChangedItem.clear();
  QX_LineDerive(s);
}

void QX_TailInit(Screen& s, int pos, bool enable, int prev_status) {
  const ScreenBlock& pp = s.pp;
  InitSection(s, s.head_items + s.line_items, s.tail_items, pp.TailPos, pp.TailCtl, pp.CtlCount - 1,
              -1, pos, enable, prev_status);
}

// ---- the item commands --------------------------------------------------------------------------

namespace {

// The item clear; true when the cursor went up with its line, where the menu entry leaves it.
bool ClearItem(Screen& s, int code) {
  ScreenBlock& pp = s.pp;
  if (pp.CurCtl < 0 || pp.CurCtl >= pp.CtlCount) return false;
  if (pp.CurPos < 0 || pp.CurPos >= pp.ItemCount) return false;
  ItemDef& item = s.items[At(pp.CurPos)];
  const bool body = pp.CurCtl >= pp.HeadCtls && pp.CurCtl < pp.TailCtl;
  ItemValue initial;
  bool emptied = false;
  {
    rt::WriteGuardOn guard(pp);
    const int prev_status = item.SetStatus;
    if (pp.CurCtl < pp.HeadCtls)
      QX_HeadInit(s, pp.CurPos, false, prev_status);
    else if (body)
      QX_LineInit(s, pp.CurPos, false, prev_status);
    else
      QX_TailInit(s, pp.CurPos, false, prev_status);
    // Whether the line is empty is asked of the line as the clear leaves it: with the item's
    // former value back in place below, no line would ever be.
    emptied = body && QX_LineEmpty(s, pp.CurLine);
    // The record takes back what it had, so that the check below takes the initial value as an
    // ordinary change (and the restore command finds the value cleared).
    initial = item.Value;
    item.Value = item.PrevValue;
    item.Status = item.SetStatus = item.PrevStatus;
  }
  rt::QX_ClearMsg(pp, -1);
  if (pp.CleanMode > rt::kDisplay) pp.CleanMode = 0;

  const auto check = [&] {
    pp.LineRecheck = true;
    QX_CheckItem(s, initial, 8, code);
    pp.LineRecheck = false;
  };
  if (!emptied) {
    check();
    return false;
  }
  pp.UndoKind = 0;
  if (pp.CurLine + 1 == pp.UsedLines1) {
    pp.BlankLine1 = -1;
    if (pp.LineFloor < pp.UsedLines1) --pp.UsedLines1;
  } else {
    pp.BlankLine1 = pp.CurLine == pp.UsedLines1 || pp.CurLine < pp.LineFloor ? -1 : pp.CurLine;
  }
  // At most one blank line stands among the lines in use: another one goes.
  const int other = QX_BlankLine(s, pp.CurLine);
  if (other >= 0 && other < pp.CurLine) {
    // The current line moves up with the lines below the removed one; its item is settled
    // first, where it stands, so that the value the clear took away does not travel with it.
    check();
    QX_DeUp(s, other);
    pp.MoveDir = rt::kMoveLineUp;
    const bool moved = QX_CursorUp(s, pp.CurCtl);
    if (other < pp.BlankLine1) --pp.BlankLine1;
    rt::QX_ScrlMax1(pp);
    return moved;
  }
  if (other >= 0) QX_DeUp(s, other);
  rt::QX_ScrlMax1(pp);
  check();
  return false;
}

}  // namespace

void QX_ClearItm(Screen& s, int code) { ClearItem(s, code); }

void QX_UndoItem(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.CurCtl < 0 || pp.CurCtl >= pp.CtlCount) return;
  if (pp.CurPos < 0 || pp.CurPos >= pp.ItemCount) return;
  ItemDef& item = s.items[At(pp.CurPos)];
  ItemValue value, kept_value;
  int status = 0, kept_status = 0;
  if (item.Status > 2) {
    value = item.PrevValue;
    status = item.PrevStatus;
    if (status == 0) return;  // never changed
    kept_value = item.Value;
    kept_status = item.SetStatus;
  } else {
    // An entry being typed or refused goes; the value the item holds comes back.
    value = item.Value;
    status = item.SetStatus;
    kept_value = item.PrevValue;
    kept_status = item.PrevStatus;
  }
  if (status == 8) {
    QX_ClearItm(s, 0);
  } else {
    {
      rt::WriteGuardOn guard(pp);
      item.Text = rt::QX_ValueToText(item, value, 0, rt::kFinalForm);
      rt::QX_CtSet(pp, pp.CurPos, item.Text, item.ObjType, true);
      rt::QX_SetColor(pp, item, s.ColorCodes[At(pp.CurPos)]);
    }
    rt::QX_ClearMsg(pp, -1);
    pp.LineRecheck = true;
    QX_CheckItem(s, value, status, -1);
    pp.LineRecheck = false;
  }
  QX_CursorReturn(s);
  // The next restore swaps back.
  item.PrevValue = kept_value;
  item.PrevStatus = kept_status;
}

void QX_EditMenuHook(Screen& s, const ItemValue& code) {
  if (const FormHook* hook = s.hooks.find_command(u"EditMn")) {
    FormCall call{s, s.pp, -1, code};
    (*hook)(call);
  }
}

void OnClearItm(Screen& s) {
  if (!s.pp.Ready || Refused(EditRules(s).clear_item)) return;
  // A clear that took the cursor up with its line ends there; a return would undo it.
  if (!ClearItem(s, 0)) QX_CursorReturn(s);
}

void OnUndoItem(Screen& s) {
  if (s.pp.Ready && !Refused(EditRules(s).undo_item)) QX_UndoItem(s);
}

}  // namespace qx::screen
