// Routing: each input event to the form or control it is for. The work of each kind of control is
// in reactions.cpp; what may take input at all is in focus.cpp.
#include <algorithm>

#include "platform/forms/session.h"
#include "platform/forms/text_edit.h"

namespace qx::forms {

namespace {

// How the log shows a character, after a blank: 'x', or the code of a control character. Built
// by appending: GCC 12 warns falsely (-Wrestrict) on a literal added to a temporary string.
std::string describe_char(char16_t c) {
  std::string out = " ";
  if (c < 32 || c == 127) return out.append(std::to_string(static_cast<int>(c)));
  return out.append("'").append(utf8(ustring(1, c))).append("'");
}

std::string key_args(int key, int shift) {
  std::string out = " ";
  return out.append(std::to_string(key)).append(" ").append(std::to_string(shift));
}

CommandButton* button_where(const Form& f, bool (CommandButton::*flag)() const) {
  for (Control* c : f.controls())
    if (c->kind() == Kind::CommandButton && (static_cast<CommandButton*>(c)->*flag)() &&
        c->Visible() && c->Enabled())
      return static_cast<CommandButton*>(c);
  return nullptr;
}

}  // namespace

void Session::Impl::dispatch(const InputEvent& e) {
  if (s.ended_) return;
  switch (e.type) {
    case InputEvent::KeyDown: return key_down(e);
    case InputEvent::KeyUp: return key_up(e);
    case InputEvent::ImeCommit: return ime_commit(e);
    case InputEvent::Char: return typed_char(e);
    case InputEvent::MouseDown: return mouse_down(e);
    case InputEvent::DblPress: return dbl_press(e);
    case InputEvent::MouseUp: return mouse_up(e);
    case InputEvent::Pick: return pick(e);
    case InputEvent::Scroll: return scroll(e);
    case InputEvent::MenuOpen: return menu(e, MenuStep::Open);
    case InputEvent::Menu: return menu(e, MenuStep::OpenAndChoose);
    case InputEvent::MenuChoose: return menu(e, MenuStep::Choose);
    case InputEvent::Close: return close(e);
    case InputEvent::Resize: return resize(e);
    case InputEvent::FormClick: return form_click(e);
    case InputEvent::Activate: return activate_window(e);
    case InputEvent::WindowState: return window_state(e);
    case InputEvent::Press: return pointer_press(e);
    case InputEvent::Move: return pointer_move(e);
    case InputEvent::Release: return pointer_release(e);
  }
}

Control* Session::Impl::input_target(const InputEvent& e) const {
  Control* x = s.from_hwnd(e.target);
  if (!x || !x->Visible() || !x->Enabled()) return nullptr;
  for (Control* p = x->Container(); p; p = p->Container())
    if (!p->Visible() || !p->Enabled()) return nullptr;
  return usable(x->form()) ? x : nullptr;
}

// ---- keys ---------------------------------------------------------------------------------------

void Session::Impl::key_down(const InputEvent& e) {
  Form* f = input_form();
  if (!f) return;
  const int key = e.key, shift = e.shift;
  s.note("Key" + key_args(key, shift));
  auto filters_now = filters;  // a filter may remove itself
  for (auto& [id, flt] : filters_now)
    if (flt(*f, key, shift)) return;
  if (shortcut(*f, key, shift) || !shown(f)) return;
  Control* t = key_target(*f);
  if (form_key(*f, t, key, shift)) return;
  int kc = key;
  const std::string args = key_args(key, shift);
  if (f->key_preview_ || !t)
    raise("KeyDown " + utf8(f->Name()) + args, -1, f->on_key_down, kc, shift);
  if (kc && t) raise("KeyDown " + t->label() + args, t->Index(), t->on_key_down, kc, shift);
  if (kc && t && alive(t)) key_reaction(*t, kc, shift);
  if (e.ch) key_press(t, *f, e.ch);
}

// Keys the form takes before its control: Tab moves the focus, Enter presses the focused or the
// default button, Esc the cancel button.
bool Session::Impl::form_key(Form& f, Control* t, int key, int shift) {
  if (key == VK_TAB && !(shift & (CtrlMask | AltMask))) {
    if (Control* n = next_tab(f, t ? t : f.active_, shift & ShiftMask)) focus(*n);
    return true;
  }
  if (shift != 0) return false;
  CommandButton* b = nullptr;
  if (key == VK_RETURN)
    b = t && t->kind() == Kind::CommandButton ? static_cast<CommandButton*>(t)
                                              : button_where(f, &CommandButton::Default);
  else if (key == VK_ESCAPE)
    b = button_where(f, &CommandButton::Cancel);
  if (!b) return false;
  click(*b);
  return true;
}

void Session::Impl::key_press(Control* t, Form& f, char16_t ch) {
  // A voicing mark that comes as a key of its own after its kana (a typing tool that sends text
  // decomposed) joins that kana as a key of the voiced kana would have come, in the manner the box
  // is typed in, which stays (a program may keep it beside the selection: the screens do). In
  // insert entry the kana makes way and the voiced kana is typed in its place; in overwrite entry
  // (the character after the kana selected) the voiced kana is typed over the kana. A half-width
  // mark goes in after its kana, the character after it kept: in overwrite entry over a blank
  // put there for it.
  auto* box = t && t->kind() == Kind::TextBox ? static_cast<TextBox*>(t) : nullptr;
  auto* combo =
      t && t->kind() == Kind::ComboBox && static_cast<ComboBox*>(t)->Style() != vbComboDropdownList
          ? static_cast<ComboBox*>(t)
          : nullptr;
  int kana_at = -1, manner = 0, end = 0;
  ustring before, made_way;
  bool over_combo_kana = false;
  if (box && box->SelLength() <= 1 && box->SelStart() > 0) {
    const int at = box->SelStart() - 1;
    const char16_t kana = box->Text()[at];
    if (const char16_t made = text::compose_mark(kana, ch)) {
      const bool half = made == u'\uFF9E' || made == u'\uFF9F';
      const bool room = box->MaxLength() <= 0 || text::byte_width(box->Text()) < box->MaxLength();
      kana_at = at;
      end = at + (half ? 2 : 1);
      manner = box->SelLength();
      before = box->Text();
      TextEditor edit(*box);
      if (!half && manner == 0) {
        edit.make_way(at, 1, u"");
      } else if (!half) {
        box->SelStart(at);
        box->SelLength(1);
      } else if (manner == 0 || !room) {
        box->SelStart(at + 1);
      } else {
        edit.make_way(at + 1, 0, u" ");
        box->SelStart(at + 1);
        box->SelLength(1);
      }
      made_way = box->Text();
      ch = made;
    }
  } else if (combo && !combo->edit_.empty()) {
    if (const char16_t made = text::compose_mark(combo->edit_.back(), ch)) {
      over_combo_kana = made != u'\uFF9E' && made != u'\uFF9F';
      ch = made;
    }
  }
  ch = text::normalize_input(ch);
  if (!text::has_cp932(ch)) {
    s.Beep();
    return;
  }
  char16_t c = ch;
  const std::string what = describe_char(c);
  if (f.key_preview_ || !t) raise("KeyPress " + utf8(f.Name()) + what, -1, f.on_key_press, c);
  if (c && t) raise("KeyPress " + t->label() + what, t->Index(), t->on_key_press, c);
  if (c && t && alive(t)) {
    if (over_combo_kana)
      combo->Text(combo->edit_.substr(0, combo->edit_.size() - 1) + c);
    else
      char_reaction(*t, c);
  }
  if (kana_at < 0 || !alive(t)) return;
  if (box->Text() == made_way) {
    // Refused, or the box took nothing: its kana stays as it was, the caret after it.
    TextEditor(*box).make_way(0, static_cast<int>(made_way.size()), before);
    box->SelStart(kana_at + 1);
    box->SelLength(manner);
  } else if (manner == 1 && box->SelStart() == end && box->SelLength() == 0) {
    box->SelLength(1);  // a box of its own: its typing over the kana left nothing selected
  }
}

void Session::Impl::key_up(const InputEvent& e) {
  Form* f = input_form();
  if (!f) return;
  Control* t = key_target(*f);  // after Tab: the control the focus moved to
  int kc = e.key;
  const std::string args = key_args(e.key, e.shift);
  if (f->key_preview_ || !t)
    raise("KeyUp " + utf8(f->Name()) + args, -1, f->on_key_up, kc, e.shift);
  if (kc && t) raise("KeyUp " + t->label() + args, t->Index(), t->on_key_up, kc, e.shift);
  if (kc == VK_SPACE && e.shift == 0 && t && alive(t) && t->Enabled()) space_up_reaction(*t);
}

void Session::Impl::ime_commit(const InputEvent& e) {
  Control* t = nullptr;
  Form* f = nullptr;
  if (e.target) {
    t = s.from_hwnd(e.target);
    if (!t || !t->can_focus()) return;  // its box went away or can take nothing now
    f = &t->form();
  } else {
    f = input_form();
    if (!f) return;
    t = key_target(*f);
  }
  s.ime_reading_ = e.reading;
  int kc = VK_PROCESSKEY;
  if (f->key_preview_ || !t)
    raise("KeyDown " + utf8(f->Name()) + " 229 0", -1, f->on_key_down, kc, 0);
  if (kc && t) raise("KeyDown " + t->label() + " 229 0", t->Index(), t->on_key_down, kc, 0);
  // The committed characters follow as characters of their own, for the control that had the
  // focus when the text was committed.
  for (auto it = e.text.rbegin(); it != e.text.rend(); ++it) {
    InputEvent ch(InputEvent::Char);
    ch.target = t ? t->hwnd() : 0;
    ch.ch = *it;
    queue.push_front(ch);
  }
}

void Session::Impl::typed_char(const InputEvent& e) {
  Control* c = e.target ? s.from_hwnd(e.target) : nullptr;
  if (e.target && !c) return;  // its control was unloaded meanwhile
  if (c && !c->can_focus()) c = nullptr;
  Form* f = c ? &c->form() : input_form();
  if (f) key_press(c, *f, e.ch);
}

// A shortcut opens its entry's menu first, as the user would (each title's Click sets the
// entries' state), then chooses the entry. An entry its menu's rule refuses beeps; an entry the
// program disabled, which that rule leaves alone, lets the key go on as an ordinary key.
bool Session::Impl::shortcut(Form& f, int key, int shift) {
  MenuItem* entry = nullptr;
  for (Control* c : f.controls())
    if (c->kind() == Kind::Menu && static_cast<MenuItem*>(c)->shortcut() == Shortcut{key, shift}) {
      entry = static_cast<MenuItem*>(c);
      break;
    }
  if (!entry) return false;
  const int before = opening_serial;
  std::vector<MenuItem*> titles = menu_path(*entry);
  titles.pop_back();
  for (MenuItem* t : titles) {
    if (!t->Visible() || !t->Enabled()) return false;
    open_title(*t);
    if (!alive(entry) || s.ended_) return true;
  }
  if (entry->Visible() && entry->Enabled()) {
    click(*entry);
    return true;
  }
  if (entry->opening_ <= before) return false;
  s.Beep();
  return true;
}

// ---- mouse --------------------------------------------------------------------------------------

void Session::Impl::mouse_down(const InputEvent& e) {
  if (Control* c = input_target(e)) press(*c, e);
}

void Session::Impl::press(Control& c, const InputEvent& e) {
  held_clicks.push_back(e.click);
  struct Release {
    std::vector<int>& held;
    int click;
    ~Release() { held.erase(std::find(held.begin(), held.end(), click)); }
  } release{held_clicks, e.click};
  if (raises_mouse_events(c.kind()))
    raise("MouseDown " + c.label() + key_args(e.button, e.shift), c.Index(), c.on_mouse_down,
          e.button, e.shift, e.x, e.y);
  if (!alive(&c)) return;
  // The toolkit moves the focus once MouseDown has run (a click on the scroll bar moves none).
  if (c.focusable_kind() && c.kind() != Kind::VScrollBar && c.can_focus()) {
    if (c.kind() == Kind::TextBox && e.button == LeftButton)
      click_caret(static_cast<TextBox&>(c), e);
    if (&c != s.ActiveControl()) focus(c);
  } else if (&c.form() != s.active_form_ && usable(c.form())) {
    activate(c.form());  // a click in another form's window brings it forward all the same
  }
  deliver();
  if (!alive(&c)) return;
  if (c.kind() == Kind::ListBox) {
    auto& l = static_cast<ListBox&>(c);
    if (e.value >= 0 && e.value < l.ListCount()) {
      if (l.MultiSelect() == vbMultiSelectNone)
        list_step(l, e.value, true);
      else
        multi_pick(l, e.value, e.shift);
    }
  }
  if (c.kind() == Kind::ComboBox)
    static_cast<ComboBox&>(c).dropped(!static_cast<ComboBox&>(c).dropped_);
}

void Session::Impl::dbl_press(const InputEvent& e) {
  Control* c = input_target(e);
  if (!c) return;
  switch (c->kind()) {
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton: return press(*c, e);  // no DblClick: a second click of its own
    case Kind::Line:
    case Kind::VScrollBar: return;
    default: raise_simple("DblClick", *c, c->on_dbl_click);
  }
}

void Session::Impl::mouse_up(const InputEvent& e) {
  if (Control* c = input_target(e)) release(*c, e, true);
}

void Session::Impl::release(Control& c, const InputEvent& e, bool click) {
  if (!raises_mouse_events(c.kind())) return;
  raise("MouseUp " + c.label() + key_args(e.button, e.shift), c.Index(), c.on_mouse_up, e.button,
        e.shift, e.x, e.y);
  if (click && e.button == LeftButton && alive(&c) && c.Enabled()) release_reaction(c);
}

void Session::Impl::pick(const InputEvent& e) {
  Control* c = input_target(e);
  if (!c) return;
  auto& l = static_cast<ListControl&>(*c);
  if (&l != s.ActiveControl() && l.can_focus()) focus(l);
  deliver();
  if (!alive(&l) || e.value < 0 || e.value >= l.ListCount()) return;
  if (l.kind() == Kind::ComboBox) static_cast<ComboBox&>(l).dropped(false);
  list_step(l, e.value, true);
}

void Session::Impl::scroll(const InputEvent& e) {
  if (Control* c = input_target(e)) static_cast<VScrollBar*>(c)->Value(e.value);
}

// ---- menus and windows --------------------------------------------------------------------------

void Session::Impl::menu(const InputEvent& e, MenuStep step) {
  Control* c = s.from_hwnd(e.target);
  if (!c || c->kind() != Kind::Menu) return;
  Form& f = c->form();
  if (!shown(&f) || blocked(f)) return;
  const std::vector<MenuItem*> chain = menu_path(static_cast<MenuItem&>(*c));
  // An entry is chosen from an open menu: its top title ran its Click when the menu opened.
  if (step == MenuStep::Choose && chain.size() < 2) return;
  for (size_t i = 0; i < chain.size(); ++i) {
    MenuItem* x = chain[i];
    if (!alive(x) || !x->Visible() || !x->Enabled()) return;
    const bool last = i + 1 == chain.size();
    if (last && x->separator()) return;
    if (step == MenuStep::Choose && i == 0) continue;
    if (last) return click(*x);
    open_title(*x);
  }
}

std::vector<MenuItem*> Session::Impl::menu_path(MenuItem& m) {
  std::vector<MenuItem*> path;
  for (MenuItem* x = &m; x; x = x->parent()) path.push_back(x);
  std::reverse(path.begin(), path.end());
  return path;
}

// A title's Click as its menu opens: what it writes to its entries' Enabled is marked as this
// opening's.
void Session::Impl::open_title(MenuItem& title) {
  ++opening_serial;
  ScopedCount o(opening);
  click(title);
}

void Session::Impl::close(const InputEvent& e) {
  Form* f = s.form_from_hwnd(e.target);
  if (!f || !f->loaded_ || blocked(*f)) return;
  if (f->control_box || e.value != vbFormControlMenu) {
    f->unload_with(e.value);
    return;
  }
  // No system menu: the desktop's close is the program's own way out, with its questions.
  if (f->on_close_command) {
    raise_form("CloseCommand", *f, f->on_close_command);
  } else if (CommandButton* b = button_where(*f, &CommandButton::Cancel)) {
    click(*b);
  } else {
    f->unload_with(e.value);
  }
}

void Session::Impl::resize(const InputEvent& e) {
  Form* f = s.form_from_hwnd(e.target);
  if (!f || !f->loaded_ || (f->width_ == e.x && f->height_ == e.y)) return;
  f->width_ = e.x;
  f->height_ = e.y;
  f->changed(true);
  raise_form("Resize", *f, f->on_resize);
}

void Session::Impl::form_click(const InputEvent& e) {
  Form* f = s.form_from_hwnd(e.target);
  if (!f || !usable(*f)) return;
  activate(*f);
  deliver();
  if (e.button == LeftButton && f->loaded_) raise_form("Click", *f, f->on_click);
}

void Session::Impl::activate_window(const InputEvent& e) {
  if (Form* f = s.form_from_hwnd(e.target); f && usable(*f)) activate(*f);
}

void Session::Impl::window_state(const InputEvent& e) {
  if (Form* f = s.form_from_hwnd(e.target); f && usable(*f)) f->WindowState(e.value);
}

}  // namespace qx::forms
