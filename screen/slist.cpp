#include "screen/slist.h"

#include <algorithm>
#include <string>

#include "runtime/controls.h"
#include "runtime/values.h"
#include "screen/checks.h"
#include "screen/cursor.h"
#include "screen/detail.h"
#include "screen/focus.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using std::u16string;

namespace {

bool SlistOnArrival(const Screen& s, int name) {
  const std::u16string& item = s.names.at(At(name));
  const CaseBlindLess less;
  return std::any_of(s.def.slist_on_arrival.begin(), s.def.slist_on_arrival.end(),
                     [&](const std::u16string& n) { return !less(n, item) && !less(item, n); });
}

}  // namespace

// The last step of an arrival at an item with a pick list. After a pick-list command its list
// opens now; otherwise a pick made meanwhile in a modeless list waits in SlistResult. Either is
// taken only by the item it was made for, and then as if typed.
void TakePick(Screen& s, int pos, fm::Control& c) {
  ScreenBlock& pp = s.pp;
  const int name = NameIndexAt(s, pos);
  const bool has_list = s.hooks.find(s.names.at(At(name)), ItemEvent::Slist) != nullptr;
  ItemValue v = pp.SlistResult;
  if (pp.SlistBack && SlistOnArrival(s, name)) {
    pp.SlistBack = false;
    pp.SlistPos = pp.CurPos;
    // As before every list: a pick still waiting for another item must not come back as this
    // list's answer when it closes without a choice.
    pp.SlistResult = ItemValue::null();
    v = ItemValue::null();
    if (has_list) {
      ItemValue value = s.items.at(At(pos)).Value;
      const int line = SectionOf(s, name) == Section::Body ? pp.CurLine : -1;
      v = CallItem(s, name, ItemEvent::Slist, value, line).value_or(ItemValue());
    }
  } else if (!has_list) {
    return;
  }
  // Empty is no pick either: the runtime's arrival does not count it as one waiting.
  if (v.is_null() || v.is_empty() || pp.CurPos != pp.SlistPos || pos != pp.CurPos) return;
  pp.SlistPos = -1;
  pp.MoveDir = rt::kMoveForward;
  pp.MoveKind = rt::kStepKeyed;
  pp.SlistArrive = true;
  pp.SlistResult = ItemValue::null();
  ItemDef& item = s.items.at(At(pos));
  item.Text = qx::basic::CStr(v);
  item.ChangeState = 2;
  ShowText(c, item.Text);
  PreCheck(s, pos, rt::QX_TextValue(item, TextOf(c)), 6, true);
}

void QX_Slist(Screen& s) {
  ScreenBlock& pp = s.pp;
  const int ctl = pp.CurCtl;
  if (ctl < 0 || ctl >= pp.CtlCount || s.items.empty()) {
    fm::Beep();
    return;
  }
  const int pos = rt::QX_Px(pp, ctl);
  const int name = NameIndexAt(s, pos);
  if (!s.hooks.find(s.names.at(At(name)), ItemEvent::Slist)) {
    fm::Beep();
    return;
  }
  const bool body = IsBodyCtl(pp, ctl);
  if (body && (ctl - pp.Body1Ctl) / pp.RowCtls1 != pp.CurLine - pp.TopLine1)
    rt::QX_SysError(u"QX_Slist に", 600);
  pp.SlistResult = ItemValue::null();
  pp.SlistPos = pp.CurPos;
  pp.CmdPressed = true;
  ItemValue value = s.items.at(At(pp.CurPos)).Value;
  ItemValue v =
      CallItem(s, name, ItemEvent::Slist, value, body ? pp.CurLine : -1).value_or(ItemValue());
  pp.CmdPressed = false;
  if (v.is_empty()) v = ItemValue::null();
  pp.MoveDir = rt::kMoveForward;
  if (v.is_null()) {
    pp.MoveKind = rt::kStepPlain;
    pp.PendingFocus = pp.CurCtl;
    return;
  }
  pp.MoveKind = rt::kStepKeyed;
  pp.SlistPos = -1;
  pp.SlistArrive = true;
  pp.SlistResult = ItemValue::null();
  ItemDef& item = s.items.at(At(pp.CurPos));
  item.Text = qx::basic::CStr(v);
  item.ChangeState = 2;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (c) ShowText(*c, item.Text);
  const u16string shown = c ? TextOf(*c) : item.Text;
  PreCheck(s, pp.CurPos, rt::QX_TextValue(item, shown), 6, true);
}

bool SlistAllowed(Screen& s) {
  const ScreenBlock& pp = s.pp;
  if (pp.CurCtl < 0 || pp.CurCtl >= pp.CtlCount || !InputItem(s, pp.CurPos)) return false;
  return s.hooks.find(s.names.at(At(NameIndexAt(s, pp.CurPos))), ItemEvent::Slist) != nullptr;
}

void OnSlistMenu(Screen& s) {
  if (!s.pp.Ready || Refused(SlistAllowed(s))) return;
  s.pp.SlistMenu = true;
  QX_Slist(s);
}

void OnSlistButton(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  if (CanTakeCursor(s, ctl)) {
    pp.SlistBack = true;
    pp.MoveDir = rt::kMoveForward;
    QX_FocusControl(s, ctl);
  } else {
    fm::Beep();
    QX_CursorReturn(s);
  }
  pp.MoveDir = rt::kMoveDirect;
}

int SlistRowControl(const Screen& s, int column) {
  const ScreenBlock& pp = s.pp;
  if (pp.RowCtls1 <= 0 || column < 0 || column >= pp.RowCtls1) return -1;
  const int row = pp.EntryLine >= 0 ? pp.CurLine - pp.TopLine1 : 0;
  if (row < 0) return -1;
  return pp.Body1Ctl + row * pp.RowCtls1 + column;
}

}  // namespace qx::screen
