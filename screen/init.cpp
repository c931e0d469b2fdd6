#include "screen/init.h"

#include <optional>

#include "runtime/controls.h"
#include "screen/detail.h"
#include "runtime/modes.h"
#include "runtime/values.h"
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
}

void QX_TailInit(Screen& s, int pos, bool enable, int prev_status) {
  const ScreenBlock& pp = s.pp;
  InitSection(s, s.head_items + s.line_items, s.tail_items, pp.TailPos, pp.TailCtl,
              pp.CtlCount - 1, -1, pos, enable, prev_status);
}

}  // namespace qx::screen
