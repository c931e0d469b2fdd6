#include "screen/checks.h"

#include <algorithm>
#include <string>

#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/cursor.h"
#include "screen/detail.h"
#include "screen/execute.h"
#include "screen/focus.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using qx::text::UCase;

namespace {

bool IsTextOrList(const ItemDef& item) {
  return item.ObjType == rt::kTextBox || item.ObjType == rt::kComboBox;
}

void Repaint(Screen& s, const ItemDef& item) {
  rt::QX_SetColor(s.pp, item, s.ColorCodes.at(At(item.Pos)));
}

// The text the form's ERRORMSG hook gives for a check code.
std::u16string ErrorMessage(Screen& s, const ItemValue& code) {
  const auto answer = CallForm(s, FormEvent::ErrorMsg, -1, code);
  if (!answer || answer->is_empty() || answer->is_null()) return {};
  return qx::basic::CStr(*answer);
}

// A required item of the empty line after the lines in use, left as the clear left it: the
// user is passing through, not entering a line.
bool PassesThrough(const Screen& s, const ItemDef& item, const ItemValue& value) {
  const ScreenBlock& pp = s.pp;
  if (pp.CurLine != pp.UsedLines1 || rt::QX_InOutOf(item.InOut, pp.OperationMode) != 3 ||
      pp.BlankLine1 >= 0 || pp.LineRecheck || pp.Rechecking)
    return false;
  if (value.is_null()) return true;
  return qx::text::RTrim(rt::QX_ValueToText(item, value, 0, rt::kFinalForm)) ==
         qx::text::RTrim(item.ClearText);
}

// Only a box's text is kept: Enter checks nothing else again.
void KeepRefused(Screen& s, std::optional<int> ctl, int pos) {
  s.refused_pos = -1;
  if (fm::Control* c = ctl ? rt::ControlAt(s.pp, *ctl) : nullptr;
      c && c->kind() == fm::Kind::TextBox) {
    s.refused_pos = pos;
    s.refused_text = static_cast<fm::TextBox&>(*c).Text();
  }
}

void Refuse(Screen& s, std::optional<int> ctl, int pos) {
  ScreenBlock& pp = s.pp;
  pp.CleanMode = 0;
  QX_ShowCheck(s, ctl, pos, true);
  KeepRefused(s, ctl, pos);
  if (rt::QX_SignOf(s.LastCheck) < 0) {
    rt::QX_Message(pp, u"PreCheck" + qx::basic::CStr(qx::basic::Neg(s.LastCheck)));
  } else {
    ++pp.ErrorCount;
    pp.ErrorText = ErrorMessage(s, s.LastCheck);
  }
}

// What follows an accepted change outside the re-checks: derivations, the lines' re-check,
// the relation checks. False when the check ends here (the cursor stays or went elsewhere).
bool AfterChange(Screen& s, int name, std::optional<int> ctl, int pos, bool changed, bool move_on) {
  ScreenBlock& pp = s.pp;
  const std::u16string& item_name = s.names.at(At(name));
  if (IsSource(s, item_name)) Propagate(s, item_name);
  const auto rules = s.def.items.find(item_name);
  if (changed && rules != s.def.items.end() && rules->second.recalc_lines && pp.LineItems1 > 0) {
    pp.ChangedItem = UCase(item_name);
    QX_Recalc(s);
    if (pp.ErrorCount > 0 && (!move_on || QX_FirstError(s))) return false;
  }
  int errors = 0;
  const std::u16string upper = UCase(item_name);
  for (size_t r = 0; r < s.def.relations.size(); ++r)
    for (const auto& member : s.def.relations[r].items)
      if (UCase(member) == upper) {
        RelCheck(s, static_cast<int>(r), errors);
        break;
      }
  const int status = s.items.at(At(pos)).Status;
  if (status >= 3 && status <= 5) {
    QX_ShowCheck(s, ctl, pos, false);
    // A relation's refusal, as an item's own: Enter on the same text again is no second box.
    KeepRefused(s, ctl, pos);
    return false;
  }
  return true;
}

bool Settled(int status) { return status >= 6; }

}  // namespace

bool PreCheck(Screen& s, int pos, const ItemValue& given, int status, bool move_on) {
  ScreenBlock& pp = s.pp;
  ItemDef& item = s.items.at(At(pos));
  const int name = NameIndexAt(s, pos);
  const bool body = SectionOf(s, name) == Section::Body;
  const std::optional<int> ctl = IsVirtual(s, name) ? std::nullopt : rt::QX_CtIndex(pp, pos);

  s.refused_pos = -1;  // a check of its own, whatever was refused before
  if (body && PassesThrough(s, item, given)) {
    if (move_on && !QX_CursorDown(s, pp.CurCtl)) QX_CmdResult(s, QX_ExecuteSafe(s));
    return false;
  }

  // The undo state moves one step; a refusal puts it back.
  pp.ChkPrevValue = item.PrevValue;
  pp.ChkStatus = item.PrevStatus;
  item.PrevValue = item.Value;
  pp.ChkValue = item.Value;
  item.PrevStatus = item.SetStatus;

  ItemValue value = given;
  if (item.DispType == rt::kCode && !item.Format.empty() && !value.is_null() && !value.is_empty())
    value = ItemValue(qx::basic::Format(value, item.Format));
  item.Value = value;
  if (!pp.Rechecking) rt::QX_ClearMsg(pp, -1);

  const int line = body ? (pos - pp.Body1Pos) / pp.LineItems1 : pp.EntryLine;
  const auto answer = CallItem(s, name, ItemEvent::Check, value, line);
  s.LastCheck = answer ? *answer : ItemValue(std::int16_t{0});
  {
    rt::WriteGuardOn guard(pp);
    item.Value = value;  // as the hook left it
    item.Text = rt::QX_ValueToText(item, value, 0, rt::kFinalForm);
    rt::QX_CtSet(pp, pos, item.Text, item.ObjType, false);
  }

  // The clear and restore commands put back values whatever the hook thinks of them.
  const bool accepted = rt::QX_SignOf(s.LastCheck) == 0 || (status > 6 && pp.LineRecheck);
  if (!accepted) {
    Refuse(s, ctl, pos);
    return false;
  }
  const bool changed = !qx::basic::same_value(value, pp.ChkValue);
  if (changed) pp.CleanMode = 0;
  if (status > 5 && status == item.Status && !changed && !pp.Rechecking) {
    // The same settled value again: nothing to undo to.
    item.PrevValue = pp.ChkPrevValue;
    item.PrevStatus = pp.ChkStatus;
  } else {
    if (status != 0) {
      item.Status = item.SetStatus = status;
      Repaint(s, item);
    }
    if (pp.Rechecking) return true;
    if (!AfterChange(s, name, ctl, pos, changed, move_on)) return true;
  }
  QX_DoOprtLater(s);
  if (move_on && !QX_CursorMove(s) && pp.MoveDir == rt::kMoveForward)
    QX_CmdResult(s, QX_ExecuteSafe(s));
  return true;
}

void QX_CheckItem(Screen& s, const ItemValue& value, int status, int /*flag*/) {
  ScreenBlock& pp = s.pp;
  if (pp.CurCtl < 0 || pp.CurCtl >= pp.CtlCount) return;
  if (pp.CurPos < 0 || pp.CurPos >= pp.ItemCount) return;
  const int pos = pp.CurPos;
  const bool accepted = PreCheck(s, pos, value, status, false);
  const std::u16string& name = s.names.at(At(NameIndexAt(s, pos)));
  if (!IsSource(s, name)) return;
  // A head item re-derives from whatever value it kept; a line item only from an accepted one
  // (a refused entry is no change of its line). Tail items are only checked.
  if (pp.CurCtl < pp.HeadCtls || (pp.CurCtl < pp.TailCtl && accepted)) Changed(s, name, pos);
}

ItemValue RelCheck(Screen& s, int relation, int& errors) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready) return ItemValue(std::int16_t{0});
  const RelationDef& rel = s.def.relations.at(At(relation));
  ItemValue answer(std::int16_t{0});
  if (const auto hook = s.hooks.relation.find(rel.hook);
      hook != s.hooks.relation.end() && hook->second) {
    FormCall call{s, pp, pp.EntryLine};
    answer = hook->second(call);
  }
  s.LastCheck = answer;
  const bool failed = rt::QX_SignOf(answer) != 0;
  const char16_t mark = static_cast<char16_t>(relation + 1);
  const int line = pp.EntryLine >= 0 ? pp.EntryLine : pp.CurLine;
  int open = 0;
  for (const auto& member : rel.items) {
    const int i = NameIndex(s, member);
    if (i < 0) continue;
    ItemDef& item = s.items.at(At(PositionOf(s, i, line)));
    if (failed) {
      if (item.RelMarks.find(mark) == std::u16string::npos) item.RelMarks += mark;
      if (!Settled(item.Status)) {
        if (item.Status < 3) ++open;
      } else {
        item.Status -= 3;
        Repaint(s, item);
      }
    } else {
      if (const auto at = item.RelMarks.find(mark); at != std::u16string::npos)
        item.RelMarks.erase(at, 1);
      if (item.Status < 3) {
        ++open;
      } else if (item.Status <= 5 && item.RelMarks.empty()) {
        item.Status += 3;
        Repaint(s, item);
      }
    }
  }
  if (failed) {
    ++errors;
    pp.ErrorText = ErrorMessage(s, answer);
  }
  // An open item takes part: it has to be put right first.
  if (open > 0) {
    rt::QX_Message(pp, u"RelCheck");
    QX_FirstError(s);
  }
  return answer;
}

void QX_ShowCheck(Screen& s, std::optional<int> ctl, int pos, bool restore) {
  ScreenBlock& pp = s.pp;
  ItemDef& item = s.items.at(At(pos));
  if (restore) {
    // The record goes back to before the check; the control keeps the refused entry.
    item.Value = pp.ChkValue;
    item.PrevValue = pp.ChkPrevValue;
    item.PrevStatus = pp.ChkStatus;
    item.Status = 2;
    if (IsTextOrList(item)) Repaint(s, item);
  }
  if (!ctl || item.ObjType != rt::kTextBox) return;
  fm::Control* c = rt::ControlAt(pp, *ctl);
  if (!c || c->kind() != fm::Kind::TextBox) return;
  auto& box = static_cast<fm::TextBox&>(*c);
  const std::u16string text = box.Text();
  // The caret goes back to the last character before it that the item's class accepts, which
  // is then selected for overtyping.
  int start = std::min(box.SelStart(), static_cast<int>(text.size()));
  while (start > 0) {
    std::u16string ch = text.substr(At(start - 1), 1);
    const bool ok = rt::QX_CharOk(pp, ch, item.Class);
    --start;
    if (ok) {
      box.SelStart(start);
      break;
    }
  }
  box.SelLength(pp.SelLen);
}

bool QX_FirstError(Screen& s) {
  ScreenBlock& pp = s.pp;
  std::optional<int> first;
  for (int i = 0; i < pp.CtlCount; ++i) {
    if (i >= pp.ShownEndCtl && i < pp.TailCtl) continue;  // rows not shown
    const ItemDef& item = s.items.at(At(rt::QX_Px(pp, i)));
    if (item.Status < 2 || item.Status > 5 || !IsTextOrList(item)) continue;
    if (rt::QX_InOutOf(item.InOut, pp.OperationMode) <= 1 ||
        !rt::QX_BlockOn(item.Block, pp.ActiveBlock))
      continue;
    if (item.Status == 2) {
      QX_FocusControl(s, i);
      return true;
    }
    if (!first) first = i;
  }
  if (!first) return false;
  QX_FocusControl(s, *first);
  return true;
}

// ---- completion ---------------------------------------------------------------------------------

void QX_LinesComplete(Screen& s, int first, int end, int& incomplete, int& others) {
  ScreenBlock& pp = s.pp;
  for (int i = first; i < end; ++i) {
    const ItemDef& item = s.items.at(At(i));
    if (item.ObjType == rt::kOptionGroup2 || item.ObjType == rt::kCheckBox) continue;
    const int d = rt::QX_InOutOf(item.InOut, pp.OperationMode);
    if (!Settled(item.Status)) {
      ++incomplete;
      if (i != pp.CurPos) ++others;
      if (d > 1) {
        pp.OpenPos = i;
        return;
      }
      continue;
    }
    if (d % 2 == 0) continue;  // not required
    bool missing = item.Value.is_null();
    if (!missing && item.Fixed == 1) {
      // A fixed-format item is filled from end to end.
      const std::u16string text = item.Value.is_empty() ? u"" : qx::basic::CStr(item.Value);
      missing = item.Align != 1 ? !text.empty() && text.front() == u' '
                                : !text.empty() && text.back() == u' ';
    }
    if (!missing) continue;
    ++incomplete;
    if (d > 1) {
      ++others;
      pp.OpenPos = i;
      return;
    }
  }
}

int QX_CompleteC(Screen& s, bool head_only) {
  ScreenBlock& pp = s.pp;
  int incomplete = 0, others = 0;
  pp.OpenPos = -1;
  QX_LinesComplete(s, 0, pp.Body1Pos, incomplete, others);
  if (head_only) {
    if (others > 0) rt::QX_Message(pp, u"HeadCompleteC");
    return others;
  }
  if (pp.LineItems1 > 0)
    for (int line = 0; line < pp.UsedLines1 && line <= pp.LastLine1 && pp.OpenPos == -1; ++line) {
      const int first = pp.Body1Pos + line * pp.LineItems1;
      QX_LinesComplete(s, first, first + pp.LineItems1, incomplete, others);
    }
  if (pp.OpenPos == -1) QX_LinesComplete(s, pp.TailPos, pp.ItemCount, incomplete, others);
  if (incomplete > 0) rt::QX_Message(pp, u"CompleteC");
  return incomplete;
}

// ---- re-checks ----------------------------------------------------------------------------------

void RecheckItems(Screen& s, int first, int end) {
  for (int p = first; p < end; ++p) {
    ItemDef& item = s.items.at(At(p));
    if (IsVirtual(s, NameIndexAt(s, p)) || item.ObjType == rt::kLabel) continue;  // no input check
    if (rt::QX_InOutOf(item.InOut, rt::kAppend) <= 1 &&
        rt::QX_InOutOf(item.InOut, rt::kUpdate) <= 1)
      continue;
    if (item.Status <= 1) continue;
    // A value kept finer than its format shows (a quotient of 3.5 shown as 4) is re-checked as
    // kept: its shown text would change it.
    const bool shown_as_kept = rt::QX_ValueToText(item, item.Value, 0, rt::kFinalForm) == item.Text;
    PreCheck(s, p, shown_as_kept ? item.Value : rt::QX_ItemValue(item), item.SetStatus, false);
  }
}

void QX_HeadRecheck(Screen& s) {
  ScreenBlock& pp = s.pp;
  pp.Rechecking = true;
  RecheckItems(s, 0, pp.Body1Pos);
  // A screen without derived head items names and derives nothing.
  if (!s.def.head_after_recheck.empty()) {
    pp.DerivingItem = u"(Recalc)";
    if (!pp.ChangedItem.starts_with(u'H')) pp.ChangedItem.clear();
    RunSequence(s, s.def.head_after_recheck, true);
  }
  pp.Rechecking = false;
}

void QX_BodyRecheck(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.LastLine1 < 0 || pp.LineItems1 == 0) return;
  if (pp.CurLine < 0 || pp.CurLine > pp.LastLine1) return;
  pp.Rechecking = true;
  if (pp.UsedLines1 > 0) {
    const int first = pp.Body1Pos + pp.CurLine * pp.LineItems1;
    RecheckItems(s, first, first + pp.LineItems1);
  }
  if (!pp.ChangedItem.starts_with(u'H')) pp.ChangedItem.clear();
  QX_LineDerive(s);
  pp.Rechecking = false;
}

}  // namespace qx::screen
