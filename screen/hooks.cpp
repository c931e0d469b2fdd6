/*
 * Keeps the application's optional routines in maps keyed by event or name, and runs them with a
 * record through which they reach the screen's items. The `on` calls fill the maps and `find`
 * looks a routine up. CallForm and CallItem build the record, run the routine and hand back its
 * answer, or nothing when none is registered. The caller then reads that answer through HookTrue,
 * HookInt or HookValue, according to what its step needs.
 */
#include "screen/hooks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "screen/detail.h"
#include "screen/screen.h"

namespace qx::screen {

using qx::text::UCase;

// Names that differ only in case are equivalent here, so an ordered map using this holds one entry
// for both.
bool CaseBlindLess::operator()(std::u16string_view a, std::u16string_view b) const {
  return UCase(a) < UCase(b);
}

// ---- the table ----------------------------------------------------------------------------------

Hooks& Hooks::on(FormEvent event, FormHook hook) {
  // Registering the same event again replaces the earlier hook.
  form[event] = std::move(hook);
  return *this;
}

Hooks& Hooks::on(std::u16string_view item_name, ItemEvent event, ItemHook hook) {
  item[{UCase(item_name), event}] = std::move(hook);
  return *this;
}

Hooks& Hooks::on_relation(std::u16string_view name, FormHook hook) {
  // Unlike item and command names, this key keeps its case: "Rel" and "REL" are two entries.
  relation[std::u16string(name)] = std::move(hook);
  return *this;
}

Hooks& Hooks::on_command(std::u16string_view name, FormHook hook) {
  command[UCase(name)] = std::move(hook);
  return *this;
}

const FormHook* Hooks::find(FormEvent event) const {
  const auto it = form.find(event);
  // An entry holding an empty function counts as absent, so a caller may call through any non-null
  // result.
  return it != form.end() && it->second ? &it->second : nullptr;
}

const ItemHook* Hooks::find(std::u16string_view item_name, ItemEvent event) const {
  const auto it = item.find({UCase(item_name), event});
  return it != item.end() && it->second ? &it->second : nullptr;
}

const FormHook* Hooks::find_command(std::u16string_view name) const {
  const auto it = command.find(UCase(name));
  return it != command.end() && it->second ? &it->second : nullptr;
}

// ---- answers ------------------------------------------------------------------------------------

bool HookTrue(const ItemValue& answer) { return qx::basic::is_true(answer); }

// For example 2.5 gives 2, 3.5 gives 4, and 40000 is held at 32767.
int HookInt(const ItemValue& answer) {
  if (answer.is_empty() || answer.is_null()) return 0;
  double d = 0;
  try {
    d = qx::basic::CDbl(answer);
  } catch (const qx::basic::BasicError&) {
    return 0;
  }
  // A code out of the 16-bit range would overflow a 16-bit answer; held at the edge it
  // keeps its sign and counts as "other" in every table of codes.
  return static_cast<int>(std::clamp(std::nearbyint(d), -32768.0, 32767.0));
}

ItemValue HookValue(const ItemValue& answer) {
  return answer.is_empty() ? ItemValue::null() : answer;
}

// ---- the call record ----------------------------------------------------------------------------

int NamedIndex(const Screen& s, std::u16string_view item) {
  const int i = NameIndex(s, item);
  // Stops a misspelt name here, before -1 could be used as an index.
  if (i < 0)
    throw std::invalid_argument("no item " + qx::text::to_utf8(item) + " on screen " +
                                qx::text::to_utf8(s.def.screen_name));
  return i;
}

namespace {

int LineOf(const FormCall& c) { return c.line >= 0 ? c.line : c.pp.CurLine; }

}  // namespace

// Returns the live record, not a copy: what a hook writes through it changes the screen's item.
ItemDef& FormCall::def(std::u16string_view item) const {
  const int i = NamedIndex(screen, item);
  return screen.items.at(static_cast<size_t>(PositionOf(screen, i, LineOf(*this))));
}

ItemValue FormCall::get(std::u16string_view item) const { return def(item).Value; }

ItemValue FormCall::previous(std::u16string_view item) const { return def(item).PrevValue; }

qx::forms::Control* FormCall::control(std::u16string_view item) const {
  const int i = NamedIndex(screen, item);
  if (IsVirtual(screen, i)) return nullptr;
  const auto ctl = qx::runtime::QX_CtIndex(pp, PositionOf(screen, i, LineOf(*this)));
  return ctl ? qx::runtime::ControlAt(pp, *ctl) : nullptr;
}

// ---- calling ------------------------------------------------------------------------------------

std::optional<ItemValue> CallForm(Screen& s, FormEvent event, int line, const ItemValue& code,
                                  std::array<int, 3> flags) {
  const FormHook* hook = s.hooks.find(event);
  if (!hook) return std::nullopt;
  FormCall call{s, s.pp, line, code, flags};
  return (*hook)(call);
}

std::optional<ItemValue> CallItem(Screen& s, int name_index, ItemEvent event, ItemValue& value,
                                  int line, std::u16string_view piece) {
  const ItemHook* hook = s.hooks.find(s.names.at(static_cast<size_t>(name_index)), event);
  if (!hook) return std::nullopt;
  const bool body = SectionOf(s, name_index) == Section::Body;
  ItemDef& item =
      s.items.at(static_cast<size_t>(PositionOf(s, name_index, body ? std::max(line, 0) : 0)));
  qx::forms::Control* own = nullptr;
  if (!IsVirtual(s, name_index)) {
    // A line item whose line is not shown hands over its row-0 control.
    const auto ctl = qx::runtime::QX_CtIndex(s.pp, item.Pos);
    // Line items follow the head items in the name table: with 4 head items, name index 6 is
    // column 2, so the fallback is Body1Ctl + 2.
    const int column = name_index - s.head_items;
    own = qx::runtime::ControlAt(s.pp, ctl ? *ctl : s.pp.Body1Ctl + column);
  }
  ItemCall call{{s, s.pp, line}, item, value, own, piece};
  return (*hook)(call);
}

void CallEachItem(Screen& s, ItemEvent event, const std::vector<std::u16string>& skip) {
  for (int i = 0; i < static_cast<int>(s.names.size()); ++i) {
    const std::u16string& name = s.names[static_cast<size_t>(i)];
    if (std::any_of(skip.begin(), skip.end(),
                    [&](const std::u16string& k) { return UCase(k) == UCase(name); }))
      continue;
    if (!s.hooks.find(name, event)) continue;
    // A copy, so a hook's change to its value argument is dropped here, as is its answer; only
    // writes to the record itself last.
    ItemValue value = s.items.at(static_cast<size_t>(PositionOf(s, i, 0))).Value;
    CallItem(s, i, event, value);
  }
}

}  // namespace qx::screen
