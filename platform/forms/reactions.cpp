// Each kind of control's own response to keys and clicks, after its handlers had their say.
#include <algorithm>

#include "platform/forms/session.h"
#include "platform/forms/text_edit.h"

namespace qx::forms {

namespace {

// Changes a control's state in answer to keys, characters and clicks, choosing the response by the
// control's kind. The kind also justifies each static_cast, so a case may cast only to a class its
// Kind stands for. Text boxes are handed to TextEditor, single-choice lists go through list_step,
// and multi-select list boxes through multi_pick or multi_move. Those three store the new state
// and call changed before click, so a Click handler finds the new selection in place.
void toggle(CheckBox& b) { b.Value(b.Value() == 1 ? 0 : 1); }

void scroll_key(VScrollBar& v, int key) {
  // Max may lie below Min, and dir keeps Down heading for Max: with Min 100, Max 0 and SmallChange
  // 5, Down takes 50 to 45.
  const int dir = v.Max() >= v.Min() ? 1 : -1;
  switch (key) {
    case VK_UP:
    case VK_LEFT: return v.Value(v.Value() - dir * v.SmallChange());
    case VK_DOWN:
    case VK_RIGHT: return v.Value(v.Value() + dir * v.SmallChange());
    case VK_PRIOR: return v.Value(v.Value() - dir * v.LargeChange());
    case VK_NEXT: return v.Value(v.Value() + dir * v.LargeChange());
    case VK_HOME: return v.Value(v.Min());
    case VK_END: return v.Value(v.Max());
    default: return;
  }
}

// F4 or Alt+Up/Down opens and closes a combo box's list; Enter and Esc close it.
bool combo_list_key(ComboBox& cb, int key, int shift) {
  if ((key == VK_F4 && shift == 0) || ((key == VK_DOWN || key == VK_UP) && shift == AltMask)) {
    cb.dropped(!cb.dropped());
    return true;
  }
  if ((key == VK_RETURN || key == VK_ESCAPE) && cb.dropped()) {
    cb.dropped(false);
    return true;
  }
  return false;
}

// A list box's PageUp and PageDown step: the rows the box shows, less one (a line is as tall as
// its font, 20 twips a point).
int list_page(const ListControl& l) {
  // A 9-point font gives lines of 180 twips, so a Height of 1900 shows 10 whole rows and pages by
  // 9. The lower limits prevent a division by zero and a step of 0.
  const double line = std::max(1.0, l.font().size * 20);
  const int rows = std::max(1, static_cast<int>(std::max(0, l.Height()) / line));
  return std::max(1, rows - 1);
}

}  // namespace

void Session::Impl::key_reaction(Control& c, int key, int shift) {
  switch (c.kind()) {
    case Kind::TextBox: return TextEditor(static_cast<TextBox&>(c)).key(key, shift);
    case Kind::ComboBox:
      if (combo_list_key(static_cast<ComboBox&>(c), key, shift)) return;
      [[fallthrough]];
    case Kind::ListBox: {
      if (c.kind() == Kind::ListBox && static_cast<ListBox&>(c).MultiSelect() != vbMultiSelectNone)
        return multi_key(static_cast<ListBox&>(c), key, shift);
      auto& l = static_cast<ListControl&>(c);
      // With nothing selected i is -1, so both Up and Down land on entry 0. At either end the
      // target equals i, and list_step then raises no click.
      const int n = l.ListCount(), i = l.ListIndex();
      if (n == 0 || shift != 0) return;
      if (key == VK_UP)
        list_step(l, std::max(0, i - 1), false);
      else if (key == VK_DOWN)
        list_step(l, std::min(n - 1, i + 1), false);
      else if (key == VK_HOME)
        list_step(l, 0, false);
      else if (c.kind() == Kind::ListBox && key == VK_PRIOR)
        list_step(l, std::max(0, i - list_page(l)), false);
      else if (c.kind() == Kind::ListBox && key == VK_NEXT)
        list_step(l, std::min(n - 1, i + list_page(l)), false);
      else if (key == VK_END)
        list_step(l, n - 1, false);
      return;
    }
    case Kind::VScrollBar: return scroll_key(static_cast<VScrollBar&>(c), key);
    case Kind::Label:
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::Timer:
    case Kind::Image:
    case Kind::PictureBox:
    case Kind::Frame:
    case Kind::Line:
    case Kind::Menu:
    case Kind::CommonDialog: return;
  }
}

void Session::Impl::char_reaction(Control& c, char16_t ch) {
  switch (c.kind()) {
    case Kind::TextBox: return TextEditor(static_cast<TextBox&>(c)).character(ch);
    case Kind::ComboBox: {
      auto& cb = static_cast<ComboBox&>(c);
      // A drop-down list has no text to edit, so its characters go to the search below. The other
      // styles edit only at the end of the text and ignore control characters other than
      // backspace.
      if (cb.Style() == vbComboDropdownList) break;
      if (ch == 8) {
        if (!cb.edit_.empty()) cb.Text(cb.edit_.substr(0, cb.edit_.size() - 1));
      } else if (ch >= 32 && ch != 127) {
        cb.Text(cb.edit_ + ch);
      }
      return;
    }
    case Kind::ListBox: break;
    case Kind::Label:
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::VScrollBar:
    case Kind::Timer:
    case Kind::Image:
    case Kind::PictureBox:
    case Kind::Frame:
    case Kind::Line:
    case Kind::Menu:
    case Kind::CommonDialog: return;
  }
  // A list: a character selects the next entry that begins with it (in a multi-select list box
  // Space is the toggle, and the character moves the focus entry as an arrow would).
  auto& l = static_cast<ListControl&>(c);
  const int n = l.ListCount();
  if (n == 0 || ch < 32) return;
  ListBox* multi = nullptr;
  if (l.kind() == Kind::ListBox && static_cast<ListBox&>(l).MultiSelect() != vbMultiSelectNone) {
    if (ch == u' ') return;
    multi = &static_cast<ListBox&>(l);
  }
  const char16_t want = text::UCase(ustring(1, ch))[0];
  for (int step = 1; step <= n; ++step) {
    // Starts after the current entry and comes to it last: with 4 entries and index 2 the order is
    // 3, 0, 1, 2; with index -1 it is 0 to 3.
    const int i = (std::max(l.ListIndex(), -1) + step) % n;
    const ustring_view item = l.List(i);
    if (item.empty() || text::UCase(item.substr(0, 1))[0] != want) continue;
    if (multi) return multi_move(*multi, i, 0);
    return list_step(l, i, false);
  }
}

void Session::Impl::space_up_reaction(Control& c) {
  switch (c.kind()) {
    case Kind::CommandButton: return click(c);
    case Kind::CheckBox: return toggle(static_cast<CheckBox&>(c));
    case Kind::OptionButton: return static_cast<OptionButton&>(c).Value(true);
    default: return;
  }
}

void Session::Impl::release_reaction(Control& c) {
  switch (c.kind()) {
    case Kind::ListBox: return;  // its Click came with the pick
    case Kind::CheckBox: return toggle(static_cast<CheckBox&>(c));
    case Kind::OptionButton: {
      auto& o = static_cast<OptionButton&>(c);
      if (o.Value()) return click(o);
      return o.Value(true);
    }
    default: return click(c);
  }
}

// Where a left click puts the caret: the boundary the front end drew nearest the pointer, or
// counted in half-width cells of the box's font from its left edge.
void Session::Impl::click_caret(TextBox& b, const InputEvent& e) {
  const ustring& t = b.Text();
  int at = static_cast<int>(t.size());
  if (e.caret >= 0) {
    at = std::min(e.caret, at);
  } else if (e.x >= 0) {
    const double cell = b.font().size * 10;
    double used = 0;
    at = 0;
    for (char16_t ch : t) {
      const double w = cell * text::char_bytes(ch);
      // The caret passes a character once x reaches its middle: with 90-twip cells and two
      // one-cell characters, x = 130 is past 45 but short of 135, so the caret goes after the
      // first.
      if (used + w / 2 > e.x) break;
      used += w;
      ++at;
    }
  }
  TextEditor(b).place_caret(at);
}

void Session::Impl::list_step(ListControl& l, int to, bool user) {
  // With user set, picking the entry already chosen still raises a click.
  if (to == l.list_index_ && !user) return;
  l.list_index_ = to;
  l.changed();
  if (l.kind() == Kind::ComboBox) {
    auto& cb = static_cast<ComboBox&>(l);
    if (cb.style_ != vbComboDropdownList && to >= 0) cb.edit_ = ustring(cb.items_[to]);
  }
  click(l);
}

namespace {

// Selects the run from the anchor to `to` (the focus entry stands in for a missing anchor);
// `add` keeps what was selected outside it.
void select_run(std::vector<bool>& sel, int& anchor, int focus, int to, bool add) {
  // The anchor stays put for later runs: from anchor 2, a run to 5 selects 2 to 5, and a following
  // run to 1 selects 1 to 2 unless add is set.
  if (anchor < 0) anchor = focus >= 0 ? focus : to;
  if (!add) sel.assign(sel.size(), false);
  for (int i = std::min(anchor, to); i <= std::max(anchor, to); ++i) sel[i] = true;
}

void select_only(std::vector<bool>& sel, int& anchor, int to) {
  sel.assign(sel.size(), false);
  sel[to] = true;
  anchor = to;
}

}  // namespace

void Session::Impl::multi_pick(ListBox& l, int to, int shift) {
  auto& sel = l.selected_;
  // Ctrl must be alone to toggle; with Shift as well, an extended list adds the run to the
  // selection.
  if (l.multi_select_ == vbMultiSelectSimple || shift == CtrlMask) {
    sel[to] = !sel[to];
    l.anchor_ = to;
  } else if (shift & ShiftMask) {
    select_run(sel, l.anchor_, l.list_index_, to, (shift & CtrlMask) != 0);
  } else {
    select_only(sel, l.anchor_, to);
  }
  // Set only after select_run, which needs the old focus entry when there is no anchor.
  l.list_index_ = to;
  l.changed();
  click(l);
}

void Session::Impl::multi_move(ListBox& l, int to, int shift) {
  bool changed = to != l.list_index_;
  // With Ctrl, or in the simple style, only the focus entry moves and the selection is left alone.
  if (l.multi_select_ == vbMultiSelectExtended && !(shift & CtrlMask)) {
    // The copy reveals a change of selection when the focus stays: with entries 0 and 1 selected
    // and the focus on 0, Up leaves only 0 selected and still raises a click.
    const std::vector<bool> before = l.selected_;
    if (shift & ShiftMask)
      select_run(l.selected_, l.anchor_, l.list_index_, to, false);
    else
      select_only(l.selected_, l.anchor_, to);
    changed = changed || before != l.selected_;
  }
  l.list_index_ = to;
  l.changed();
  if (changed) click(l);
}

void Session::Impl::multi_key(ListBox& l, int key, int shift) {
  const int n = l.ListCount(), i = l.ListIndex();
  if (n == 0 || (shift & AltMask)) return;
  if (key == VK_SPACE) return multi_pick(l, std::max(i, 0), shift);
  const int page = list_page(l);
  int to;
  switch (key) {
    case VK_UP: to = i - 1; break;
    case VK_DOWN: to = i + 1; break;
    case VK_PRIOR: to = i - page; break;
    case VK_NEXT: to = i + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: return;
  }
  // With no focus entry, every movement key but End goes to entry 0; PageDown with a page of 9
  // would otherwise land on 8.
  if (i < 0 && key != VK_END) to = 0;
  // n is at least 1 here, as clamp needs. From entry 15 of 20, a page of 9 gives 24, cut to 19.
  multi_move(l, std::clamp(to, 0, n - 1), shift);
}

}  // namespace qx::forms
