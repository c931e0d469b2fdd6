// Raw input as a front end posts it, and the SendKeys notation.
#include <stdexcept>

#include "platform/forms/session.h"

namespace qx::forms {

// Turns input reported by a front end, and text in SendKeys notation, into InputEvents for the
// session's queue, from which the event loop takes them. A press and its release share a click
// number, which lets the loop hold the release back while the press is being handled. SendKeys
// splits its string into strokes and posts each as a key-down and a key-up. key_char gives the
// character for strokes with modifiers or named keys, and 0 means the key has none.
char16_t key_char(int key, int shift) {
  if (shift & AltMask) return 0;
  if (key >= 'A' && key <= 'Z') {
    // Ctrl with a letter gives its control code: 'C' is 67, so Ctrl+C gives 3, with or without
    // Shift.
    if (shift & CtrlMask) return static_cast<char16_t>(key - 64);
    return static_cast<char16_t>((shift & ShiftMask) ? key : key + 32);
  }
  if (shift & CtrlMask) return 0;
  if (key >= '0' && key <= '9') return (shift & ShiftMask) ? 0 : static_cast<char16_t>(key);
  switch (key) {
    case VK_RETURN: return 13;
    case VK_ESCAPE: return 27;
    case VK_BACK: return 8;
    case VK_SPACE: return u' ';
    default: return 0;
  }
}

// ---- raw input ---------------------------------------------------------------------------------

void Session::post_key_down(int key, int shift, char16_t ch) {
  InputEvent e(InputEvent::KeyDown);
  e.key = key;
  e.shift = shift;
  e.ch = ch;
  impl_->post(e);
}

void Session::post_key_up(int key, int shift) {
  InputEvent e(InputEvent::KeyUp);
  e.key = key;
  e.shift = shift;
  impl_->post(e);
}

void Session::post_ime_commit(ustring_view text, ustring_view reading, long target) {
  InputEvent e(InputEvent::ImeCommit);
  e.target = target;
  e.key = VK_PROCESSKEY;
  // The views are copied into the event, because the caller's text may be gone by the time the
  // loop dispatches it.
  e.text = ustring(text);
  e.reading = ustring(reading);
  impl_->post(e);
}

void Session::post_click(Control& c, int button, int shift, int x, int y, bool dbl, int caret) {
  InputEvent e(dbl ? InputEvent::DblPress : InputEvent::MouseDown);
  e.target = c.hwnd();
  e.button = button;
  e.shift = shift;
  e.x = x;
  e.y = y;
  // -1 names no list entry; post_pick puts an entry's index in this field.
  e.value = -1;
  e.caret = caret;
  // Both events carry this number, since only the type changes between the two posts. next_event
  // skips the MouseUp while the number is among the held clicks.
  e.click = ++impl_->next_click;
  impl_->post(e);
  e.type = InputEvent::MouseUp;
  impl_->post(e);
}

void Session::post_form_click(Form& f, int button, int shift, int x, int y) {
  InputEvent e(InputEvent::FormClick);
  e.target = f.hwnd();
  e.button = button;
  e.shift = shift;
  e.x = x;
  e.y = y;
  impl_->post(e);
}

void Session::post_mouse_press(Control& c, int button, int shift, int x, int y, bool dbl,
                               int caret) {
  InputEvent e(InputEvent::Press);
  e.target = c.hwnd();
  e.button = button;
  e.shift = shift;
  e.x = x;
  e.y = y;
  e.value = -1;
  e.dbl = dbl;
  e.caret = caret;
  // Press and release come in separate calls here, so last_press keeps the number for post_release
  // to copy.
  e.click = impl_->last_press = ++impl_->next_click;
  impl_->post(e);
}

namespace {

InputEvent pointer_event(InputEvent::Type type, long target, int button, int shift, int x, int y) {
  InputEvent e(type);
  e.target = target;
  e.button = button;
  e.shift = shift;
  e.x = x;
  e.y = y;
  return e;
}

}  // namespace

void Session::Impl::post_move(long target, int buttons, int shift, int x, int y) {
  // Only the last event in the queue can be replaced, so a press or key posted between two moves
  // keeps its place. A change of held buttons also starts a new event, while a change of shift
  // alone is overwritten.
  InputEvent e = pointer_event(InputEvent::Move, target, buttons, shift, x, y);
  // A front end reports every pixel: a move not yet taken is overtaken by the next over the same.
  if (!queue.empty() && queue.back().type == InputEvent::Move && queue.back().target == target &&
      queue.back().button == buttons)
    queue.back() = e;
  else
    post(e);
}

void Session::post_mouse_move(Control& c, int buttons, int shift, int x, int y) {
  impl_->post_move(c.hwnd(), buttons, shift, x, y);
}

void Session::post_mouse_move(Form& f, int buttons, int shift, int x, int y) {
  impl_->post_move(f.hwnd(), buttons, shift, x, y);
}

void Session::post_mouse_move_outside(int buttons, int shift) {
  impl_->post_move(0, buttons, shift, 0, 0);
}

void Session::Impl::post_release(long target, int button, int shift, int x, int y) {
  InputEvent e = pointer_event(InputEvent::Release, target, button, shift, x, y);
  e.click = last_press;
  post(e);
}

void Session::post_mouse_release(Control& c, int button, int shift, int x, int y) {
  impl_->post_release(c.hwnd(), button, shift, x, y);
}

void Session::post_mouse_release(Form& f, int button, int shift, int x, int y) {
  impl_->post_release(f.hwnd(), button, shift, x, y);
}

void Session::post_mouse_release_outside(int button, int shift) {
  impl_->post_release(0, button, shift, 0, 0);
}

void Session::post_pick(ListControl& list, int entry, int shift) {
  // A combo box takes its choice as one Pick event; a list box gets a press and a release with the
  // entry's index in value.
  if (list.kind() == Kind::ComboBox) {
    impl_->post_to(InputEvent::Pick, list.hwnd(), entry);
    return;
  }
  InputEvent e(InputEvent::MouseDown);
  e.target = list.hwnd();
  e.shift = shift;
  e.value = entry;
  e.click = ++impl_->next_click;
  impl_->post(e);
  e.type = InputEvent::MouseUp;
  impl_->post(e);
}

void Session::post_scroll(VScrollBar& bar, int value) {
  impl_->post_to(InputEvent::Scroll, bar.hwnd(), value);
}

void Session::post_menu_open(MenuItem& title) {
  impl_->post_to(InputEvent::MenuOpen, title.hwnd());
}

void Session::post_menu(MenuItem& entry) { impl_->post_to(InputEvent::Menu, entry.hwnd()); }

void Session::post_menu_choose(MenuItem& entry) {
  impl_->post_to(InputEvent::MenuChoose, entry.hwnd());
}

void Session::post_close(Form& f, int mode) { impl_->post_to(InputEvent::Close, f.hwnd(), mode); }

void Session::post_resize(Form& f, int width, int height) {
  InputEvent e(InputEvent::Resize);
  e.target = f.hwnd();
  e.x = width;
  e.y = height;
  impl_->post(e);
}

void Session::post_activate(Form& f) { impl_->post_to(InputEvent::Activate, f.hwnd()); }

void Session::post_window_state(Form& f, int state) {
  impl_->post_to(InputEvent::WindowState, f.hwnd(), state);
}

namespace {

int named_key(const ustring& name) {
  static const std::pair<const char16_t*, int> keys[] = {
      {u"ENTER", VK_RETURN},   {u"TAB", VK_TAB},    {u"DEL", VK_DELETE},
      {u"DELETE", VK_DELETE},  {u"BS", VK_BACK},    {u"BKSP", VK_BACK},
      {u"BACKSPACE", VK_BACK}, {u"ESC", VK_ESCAPE}, {u"ESCAPE", VK_ESCAPE},
      {u"UP", VK_UP},          {u"DOWN", VK_DOWN},  {u"LEFT", VK_LEFT},
      {u"RIGHT", VK_RIGHT},    {u"HOME", VK_HOME},  {u"END", VK_END},
      {u"PGUP", VK_PRIOR},     {u"PGDN", VK_NEXT},  {u"INSERT", VK_INSERT},
      {u"INS", VK_INSERT}};
  ustring up = text::UCase(name);
  for (auto& [n, k] : keys)
    if (up == n) return k;
  if (up.size() >= 2 && up[0] == u'F') {
    // Reads the digits after F: F12 gives n = 12 and VK_F1 + 11, while F0, F13 and F1A return 0,
    // the value for an unknown name.
    int n = 0;
    for (size_t i = 1; i < up.size(); ++i) {
      if (up[i] < u'0' || up[i] > u'9') return 0;
      n = n * 10 + (up[i] - u'0');
    }
    if (n >= 1 && n <= 12) return VK_F1 + n - 1;
  }
  return 0;
}

}  // namespace

void Session::SendKeys(ustring_view keys) {
  // Modifiers gather here until the next stroke uses and clears them: "+^a" posts one A stroke
  // with both masks, and the key after it is plain.
  int shift = 0;
  auto stroke = [&](int key, char16_t ch) {
    post_key_down(key, shift, ch);
    post_key_up(key, shift);
    shift = 0;
  };
  auto literal = [&](char16_t c) {
    int key = VK_PROCESSKEY;
    if (c >= u'a' && c <= u'z')
      key = c - 32;
    else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
      key = c;
    // With a modifier pending the character comes from key_char, so "^c" posts key 67 with
    // character 3 and "%f" posts key 70 with 0.
    if (shift) {
      int k = (c >= u'a' && c <= u'z') ? c - 32 : key;
      stroke(k, key_char(k, shift));
    } else {
      stroke(key, c);
    }
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    char16_t c = keys[i];
    if (c == u'+')
      shift |= ShiftMask;
    else if (c == u'^')
      shift |= CtrlMask;
    else if (c == u'%')
      shift |= AltMask;
    else if (c == u'~')
      stroke(VK_RETURN, shift ? 0 : 13);
    else if (c == u'{') {
      // The search skips one character after the brace so that "{}}" sends a closing brace; an
      // empty "{}" therefore counts as unclosed.
      size_t close = keys.find(u'}', i + 2);
      if (close == ustring_view::npos) throw std::invalid_argument("SendKeys: unclosed {");
      ustring body(keys.substr(i + 1, close - i - 1));
      i = close;
      int count = 1;
      // A count may follow a space, as in "{LEFT 3}". A space in first place is the key itself, so
      // "{ }" types a space.
      if (size_t sp = body.find(u' '); sp != ustring::npos && sp > 0) {
        count = std::stoi(text::to_utf8(body.substr(sp + 1)));
        body.resize(sp);
      }
      for (int n = 0; n < count; ++n) {
        // stroke clears the modifiers, so they are put back between repeats but not after the
        // last: "+{RIGHT 2}" posts Shift+Right twice and leaves the next key plain.
        int saved = shift;
        // A single character in braces is typed as it stands, which is how + ^ % ~ and { are sent.
        // An unknown name throws, but strokes posted before it are not withdrawn.
        if (body.size() == 1)
          literal(body[0]);
        else if (int k = named_key(body))
          stroke(k, key_char(k, shift));
        else
          throw std::invalid_argument("SendKeys: unknown key {" + text::to_utf8(body) + "}");
        if (n + 1 < count) shift = saved;
      }
    } else {
      literal(c);
    }
  }
}

}  // namespace qx::forms
