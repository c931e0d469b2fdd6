/*
 * Holds what the other screen code builds on: the list of live screens, the mapping between item
 * names and places in the item table, and the wiring of form events to handlers. The constructor
 * counts the items of each section from the statement prefixes, and those counts drive the mapping
 * both ways. A Screen takes itself off the list and clears its controls from the runtime's shared
 * tables when it is destroyed. The event handlers refer to the Screen directly, so it must stay at
 * its address while they can fire.
 */
#include "screen/screen.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/text/text.h"
#include "runtime/controls.h"
#include "screen/detail.h"
#include "screen/handlers.h"
#include "screen/keydown.h"
#include "screen/lines.h"

namespace qx::screen {

using qx::text::UCase;

namespace {

// The pointers are not owned: Enlist adds a screen and its destructor removes it.
std::vector<Screen*>& Registry() {
  static std::vector<Screen*> screens;
  return screens;
}

// Trimmed and upper-cased, so " hd_code" gives HD_.
std::u16string Prefix(std::u16string_view statement) {
  return UCase(qx::text::Left(qx::text::Trim(statement), 3));
}

}  // namespace

Screen::Screen(const ScreenDef& d, const Hooks& h, FormBinding f)
    : def(d), hooks(h), form(std::move(f)) {
  // Statements with other prefixes count nowhere. SectionOf compares plain indexes with these
  // counts, so names must hold the head items first, then the line items, then the tail items.
  for (const auto& statement : def.statements) {
    const std::u16string prefix = Prefix(statement);
    if (prefix == u"HD_" || prefix == u"HV_")
      ++head_items;
    else if (prefix == u"BD_" || prefix == u"BV_")
      ++line_items;
    else if (prefix == u"TL_" || prefix == u"TV_")
      ++tail_items;
  }
}

Screen::~Screen() {
  std::erase(Registry(), this);
  DetachControls(*this);
}

void DetachControls(Screen& s) {
  // The runtime's tables outlive the form's controls: leave nothing that points into them.
  const ScreenBlock& pp = s.pp;
  // A block without a name clears nothing, s.controls included.
  if (pp.ScreenName.empty()) return;
  auto& array = qx::runtime::ControlArray;
  for (int i = 0; i < pp.CtlCount; ++i)
    if (const auto at = static_cast<size_t>(pp.CtlBase + i); at < array.size()) array[at] = nullptr;
  auto& o = qx::runtime::ScreenObjects;
  const auto slot = static_cast<size_t>(pp.ScreenSlot);
  // This one test covers all six tables, so they must have the same length. A negative slot turns
  // into a huge unsigned number and fails it.
  if (slot < o.StartUp.size()) {
    o.StartUp[slot] = nullptr;
    o.CursorRest[slot] = nullptr;
    o.Mode[slot] = nullptr;
    o.Message[slot] = nullptr;
    o.Message2[slot] = nullptr;
    o.Scrl1[slot] = nullptr;
  }
  s.controls.clear();
}

// Controls that are neither text box nor label are left as they are.
void ShowText(qx::forms::Control& c, std::u16string_view text) {
  if (c.kind() == qx::forms::Kind::TextBox)
    static_cast<qx::forms::TextBox&>(c).Text(text);
  else if (c.kind() == qx::forms::Kind::Label)
    c.Caption(text);
}

// ---- registry -----------------------------------------------------------------------------------

void Enlist(Screen& s) {
  // Enlisting a screen twice leaves one entry.
  if (std::find(Registry().begin(), Registry().end(), &s) == Registry().end())
    Registry().push_back(&s);
}

// Skips screens that are not loaded, so callers do not reach controls that are gone.
Screen* FindScreen(std::u16string_view screen_name) {
  for (Screen* s : Registry())
    if (s->loaded && s->pp.ScreenName == screen_name) return s;
  return nullptr;
}

// Compares addresses, not names: a copy of a screen's block finds nothing, while a screen that is
// not loaded is still found.
Screen* ScreenOf(const ScreenBlock& pp) {
  for (Screen* s : Registry())
    if (&s->pp == &pp) return s;
  return nullptr;
}

// ---- items by name ------------------------------------------------------------------------------

int NameIndex(const Screen& s, std::u16string_view name) {
  const std::u16string wanted = UCase(name);
  for (size_t i = 0; i < s.names.size(); ++i)
    if (UCase(s.names[i]) == wanted) return static_cast<int>(i);
  return -1;
}

Section SectionOf(const Screen& s, int i) {
  if (i < s.head_items) return Section::Head;
  if (i < s.head_items + s.line_items) return Section::Body;
  return Section::Tail;
}

int PositionOf(const Screen& s, int i, int line) {
  switch (SectionOf(s, i)) {
    case Section::Head: return i;
    case Section::Body: return s.pp.Body1Pos + line * s.pp.LineItems1 + (i - s.head_items);
    case Section::Tail: return s.pp.TailPos + (i - s.head_items - s.line_items);
  }
  return i;
}

// The reverse of PositionOf, with the line dropped: in the same example 13 gives 3 + (13 - 3) % 4
// = 5.
int NameIndexAt(const Screen& s, int pos) {
  const ScreenBlock& pp = s.pp;
  if (pos < pp.Body1Pos) return pos;
  if (pos < pp.TailPos) return s.head_items + (pos - pp.Body1Pos) % pp.LineItems1;
  return s.head_items + s.line_items + (pos - pp.TailPos);
}

// Goes by the second letter of the name, as in HV_, BV_ and TV_.
bool IsVirtual(const Screen& s, int i) {
  const std::u16string& name = s.names.at(static_cast<size_t>(i));
  return name.size() > 1 && (name[1] == u'V' || name[1] == u'v');
}

ItemDef& ItemOf(Screen& s, std::u16string_view name, int line) {
  const int i = NameIndex(s, name);
  if (i < 0)
    throw std::invalid_argument("no item " + qx::text::to_utf8(name) + " on screen " +
                                qx::text::to_utf8(s.def.screen_name));
  const bool body = SectionOf(s, i) == Section::Body;
  // A negative line stands for "no line", so a line item needs a line of 0 or more and the others
  // a negative one.
  if (body != (line >= 0))
    throw std::invalid_argument(qx::text::to_utf8(name) +
                                (body ? " is a line item: give its line" : " has no lines"));
  if (body && line > s.pp.LastLine1)
    throw std::out_of_range(qx::text::to_utf8(name) + ": no line " + std::to_string(line));
  return s.items.at(static_cast<size_t>(PositionOf(s, i, body ? line : 0)));
}

bool Recolours(const Screen& s, const ItemDef& item) {
  return s.def.policy.recolour == Recolour::Always || item.ObjType == qx::runtime::kTextBox ||
         item.ObjType == qx::runtime::kComboBox;
}

// ---- wiring -------------------------------------------------------------------------------------

void WireForm(Screen& s) {
  // The form itself must be bound before this call; the timer, scroll bar and end menu may be
  // missing.
  qx::forms::Form& f = *s.form.form;
  f.on_load = [&s] { OnLoad(s); };
  f.on_activate = [&s] { OnActivate(s); };
  f.on_resize = [&s] { OnResize(s); };
  f.on_unload = [&s](int& cancel) { OnUnload(s, cancel); };
  if (s.hooks.query_unload)
    f.on_query_unload = [&s](int& cancel, int mode) {
      // The hook can only add a refusal; a cancel that is already set stays.
      if (s.hooks.query_unload(s, mode)) cancel = 1;
    };
  if (s.form.TM_StartUp) s.form.TM_StartUp->on_timer = [&s] { OnTimer(s); };
  if (s.form.VS_Scrl) s.form.VS_Scrl->on_change = [&s] { OnScrollChange(s); };

  // The entry controls, by control index; a line control's index follows its row.
  for (size_t i = 0; i < s.form.head.size(); ++i) {
    const int ctl = static_cast<int>(i);
    s.form.head[i]->on_key_down = [&s, ctl](int& key, int shift) { OnKeyDown(s, ctl, key, shift); };
  }
  for (size_t c = 0; c < s.form.body.size(); ++c) {
    const int column = static_cast<int>(c);
    // A column whose first row has no control is passed over.
    qx::forms::Control* row0 = f.control(s.form.body[c], 0);
    if (!row0) continue;
    // One handler on row 0 is told the row. With Body1Ctl 5 and 4 controls a row, row 2 of column
    // 1 is control 5 + 2 * 4 + 1 = 14. The block's values are read at the key press, not when
    // wiring.
    row0->on_key_down = [&s, column](int row, int& key, int shift) {
      OnKeyDown(s, s.pp.Body1Ctl + row * s.pp.RowCtls1 + column, key, shift);
    };
  }
  for (size_t j = 0; j < s.form.tail.size(); ++j) {
    const int offset = static_cast<int>(j);
    s.form.tail[j]->on_key_down = [&s, offset](int& key, int shift) {
      OnKeyDown(s, s.pp.TailCtl + offset, key, shift);
    };
  }
  // Change, focus, typing, mouse, the cursor-rest box, the buttons and the template's menu entries.
  WireHandlers(s);
  // A screen without a control box is left through its end command, the desktop's close too, so
  // the question and the checks come before the work is dropped.
  if (qx::forms::Control* end = f.control(u"MN_EndCm"); end && end->kind() == qx::forms::Kind::Menu)
    f.on_close_command = [&s, end] {
      // While an opened screen is not ready the wish to close is just noted in close_asked; after
      // that a disabled end command answers with a beep.
      if (!s.pp.Ready && s.open_done)
        s.close_asked = true;
      else if (end->Enabled())
        end->on_click(end->Index());
      else
        qx::forms::Beep();
    };
}

}  // namespace qx::screen
