#include "screen/derive.h"

#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/appform.h"
#include "screen/checks.h"
#include "screen/detail.h"

namespace qx::screen {

namespace rt = qx::runtime;

namespace {

const ItemRules* RulesOf(const Screen& s, std::u16string_view item) {
  const auto it = s.def.items.find(item);
  return it == s.def.items.end() ? nullptr : &it->second;
}

// The record of a derived item: a line item's in CurLine.
ItemDef& Target(Screen& s, int name_index) {
  const bool body = SectionOf(s, name_index) == Section::Body;
  return s.items.at(At(PositionOf(s, name_index, body ? s.pp.CurLine : 0)));
}

bool HasLines(const ScreenBlock& pp) { return pp.LastLine1 >= 0 && pp.LineItems1 > 0; }

// The standard derivation step after the hook answered: an unchanged value of a settled item
// stays as it is; otherwise the answer is written under the write guard and the item counts as
// derived.
void TakeDerived(Screen& s, int name_index, ItemDef& item, const ItemValue& answer) {
  ScreenBlock& pp = s.pp;
  const ItemValue r = HookValue(answer);
  if (item.Status > 5 && qx::basic::same_value(r, item.Value)) return;
  // An entry a re-check refused keeps its refusal while its value stays: the derivation of its line
  // after the re-check must not paint it over and let the completion check pass it.
  if (pp.Rechecking && item.Status == 2 && qx::basic::same_value(r, item.Value)) return;
  const bool shown = !IsVirtual(s, name_index);
  {
    rt::WriteGuardOn guard(pp);
    item.Value = r;
    item.Text = rt::QX_ValueToText(item, r, 0, rt::kFinalForm);
    if (shown) rt::QX_CtSet(pp, item.Pos, item.Text, item.ObjType, false);
  }
  pp.CleanMode = 0;
  // A value the user typed or the program set keeps its standing.
  if (item.Status == 6) return;
  item.Status = item.SetStatus = 7;
  if (shown && Recolours(s, item)) rt::QX_SetColor(pp, item, s.ColorCodes.at(At(item.Pos)));
}

}  // namespace

void Derive(Screen& s, std::u16string_view name) {
  ScreenBlock& pp = s.pp;
  const int i = NamedIndex(s, name);
  if (SectionOf(s, i) == Section::Body && (pp.CurLine < 0 || pp.CurLine > pp.LastLine1)) return;
  ItemDef& item = Target(s, i);
  ItemValue value = item.Value;
  const auto answer = CallItem(s, i, ItemEvent::Derived, value, pp.CurLine);
  if (answer) TakeDerived(s, i, item, *answer);
}

void DeriveReading(Screen& s, std::u16string_view piece) {
  if (!s.def.reading) return;
  const int i = NamedIndex(s, s.def.reading->target);
  ItemDef& item = Target(s, i);
  ItemValue value = item.Value;
  const auto answer = CallItem(s, i, ItemEvent::Furigana, value, -1, piece);
  if (answer) TakeDerived(s, i, item, *answer);
}

void RunSequence(Screen& s, const Sequence& sequence, bool derive) {
  for (const DeriveStep& step : sequence) {
    switch (step.kind) {
      case DeriveStep::Kind::Name: s.pp.DerivingItem = step.text; break;
      case DeriveStep::Kind::Derive:
        if (derive) Derive(s, step.text);
        break;
      case DeriveStep::Kind::EachItem:
        if (derive) QX_FormEachItem(s, step.flags[0], step.flags[1], step.flags[2]);
        break;
    }
  }
}

bool IsSource(const Screen& s, std::u16string_view item) {
  const ItemRules* rules = RulesOf(s, item);
  return rules && !rules->changed.empty();
}

void Changed(Screen& s, std::u16string_view item, int pos) {
  s.pp.ChangedItem = qx::text::UCase(item);
  if (const ItemRules* rules = RulesOf(s, item)) RunSequence(s, rules->changed, pos >= 0);
}

void Propagate(Screen& s, std::u16string_view item) {
  s.pp.ChangedItem = qx::text::UCase(item);
  const ItemRules* rules = RulesOf(s, item);
  if (!rules) return;
  // The undo state of the derived items moves with the source's: a restore of the source
  // re-derives them from the restored value.
  for (const DeriveStep& step : rules->changed) {
    if (step.kind != DeriveStep::Kind::Derive) continue;
    const int i = NamedIndex(s, step.text);
    if (SectionOf(s, i) == Section::Body && (s.pp.CurLine < 0 || s.pp.CurLine > s.pp.LastLine1))
      continue;
    ItemDef& target = Target(s, i);
    target.PrevValue = target.Value;
    target.PrevStatus = target.Status;
  }
  RunSequence(s, rules->changed, true);
}

void QX_LineDerive(Screen& s) { RunSequence(s, s.def.line_derive, true); }

void QX_Recalc(Screen& s) {
  ScreenBlock& pp = s.pp;
  {
    rt::WriteGuardOn guard(pp);
    pp.ErrorCount = 0;
    const int cur_line = pp.CurLine, entry_line = pp.EntryLine;
    for (int line = 0; line < pp.UsedLines1 && line <= pp.LastLine1; ++line) {
      pp.CurLine = pp.EntryLine = line;
      QX_BodyRecheck(s);
    }
    pp.CurLine = cur_line;
    pp.EntryLine = entry_line;
  }
  if (pp.ErrorCount != 0) rt::QX_Message(pp, u"Recalc");
}

void QX_TailRecalc(Screen& s) {
  ScreenBlock& pp = s.pp;
  pp.Rechecking = true;
  RecheckItems(s, pp.TailPos, pp.ItemCount);
  pp.Rechecking = false;
}

void QX_RecalcAll(Screen& s) {
  s.pp.ChangedItem.clear();
  QX_HeadRecheck(s);
  // Without lines there is nothing to re-check, and the count of the head's errors stays.
  if (HasLines(s.pp)) QX_Recalc(s);
  QX_TailRecalc(s);
}

}  // namespace qx::screen
