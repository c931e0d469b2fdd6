// The application's hooks: optional routines the screen calls at fixed moments, by event. An
// absent hook means the call is absent, and each step then does what it does without one.
//
// Every hook answers an ItemValue, read by what the step needs of it:
//   HookTrue  - a go-ahead: only True and numbers other than 0 count (Empty, Null, False, 0 and
//               text that is not a number refuse);
//   HookInt   - a code, count or target: Empty, Null and text that is not a number are 0, numbers
//               are rounded half to even and held to -32768 .. 32767;
//   HookValue - a value for an item: Empty becomes Null;
//   QX_SignOf - (runtime) the check answers of CHECK and RELCHECK, read by their sign.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::screen {

using qx::runtime::ItemDef;
using qx::runtime::ItemValue;
using qx::runtime::ScreenBlock;

struct Screen;

enum class FormEvent {
  BeginPrg,
  Open,
  Init,
  Select,
  AppendC,
  Indicate,
  UpdateC,
  UpdateE,
  Append,
  Update,
  Delete,
  Current,
  First,
  Last,
  Next,
  Prev,
  Close,
  Batch,
  Timer,
  ErrorMsg,
  EachItem
};
enum class ItemEvent {
  Open,
  Close,
  Init,
  InitVal,
  Skip,
  Prompt,
  Unprompt,
  Check,
  Derived,
  Furigana,
  Help,
  Slist,
  Term,
  NextCtrl
};

// What a hook is given. A hook reads the parameters its routine declares and ignores the rest.
struct FormCall {
  Screen& screen;
  ScreenBlock& pp;
  int line = -1;     // the detail line the call is about; -1 outside the lines
  ItemValue code{};  // ERRORMSG: the message code; GETEVENT: the value handed over
  std::array<int, 3> flags{-1, -1, -1};  // EACHITEM

  // A head or tail item's value, or a line item's value in `line` (CurLine when -1).
  ItemValue get(std::u16string_view item) const;
  // Its previous value.
  ItemValue previous(std::u16string_view item) const;
  // Its record.
  ItemDef& def(std::u16string_view item) const;
  // Its control; null when the item is virtual or its line is not shown.
  qx::forms::Control* control(std::u16string_view item) const;
};

struct ItemCall : FormCall {
  ItemDef& item;     // the hook's own item
  ItemValue& value;  // CHECK: the new value, kept as the hook leaves it; otherwise a copy
  qx::forms::Control* own = nullptr;  // the item's control (row 0's for a line item)
  // FURIGANA (the reading item's hook, ScreenDef::reading): the piece to add to the reading in
  // `value`; the name item is read through control(). The answer is the new reading.
  std::u16string_view piece{};
};

using FormHook = std::function<ItemValue(FormCall&)>;
using ItemHook = std::function<ItemValue(ItemCall&)>;

struct Hooks {
  std::map<FormEvent, FormHook> form;
  std::map<std::pair<std::u16string, ItemEvent>, ItemHook> item;  // item name upper-cased
  std::map<std::u16string, FormHook> relation;                    // RELCHECK, by RelationDef::hook
  std::map<std::u16string, FormHook> command;  // GETEVENT, by command name upper-cased
  // QueryUnload (unload mode); true refuses the unload.
  std::function<bool(Screen&, int unload_mode)> query_unload;

  Hooks& on(FormEvent event, FormHook hook);
  Hooks& on(std::u16string_view item_name, ItemEvent event, ItemHook hook);
  Hooks& on_relation(std::u16string_view name, FormHook hook);
  Hooks& on_command(std::u16string_view name, FormHook hook);

  const FormHook* find(FormEvent event) const;
  const ItemHook* find(std::u16string_view item_name, ItemEvent event) const;
  const FormHook* find_command(std::u16string_view name) const;
};

bool HookTrue(const ItemValue& answer);
int HookInt(const ItemValue& answer);
ItemValue HookValue(const ItemValue& answer);

// ---- calling ------------------------------------------------------------------------------------

// Calls the form's hook for the event; nothing when the application has none.
std::optional<ItemValue> CallForm(Screen& s, FormEvent event, int line = -1,
                                  const ItemValue& code = {},
                                  std::array<int, 3> flags = {-1, -1, -1});
// Calls the hook of item `name_index` (its index in the item-name table) for the event, with
// `value` as its value argument; nothing when the item has none.
std::optional<ItemValue> CallItem(Screen& s, int name_index, ItemEvent event, ItemValue& value,
                                  int line = -1, std::u16string_view piece = {});
// Calls the hook of every item that has one for the event, in position order (a line item once),
// passing each its own value and control. Items listed in `skip` are left out.
void CallEachItem(Screen& s, ItemEvent event, const std::vector<std::u16string>& skip = {});

}  // namespace qx::screen
