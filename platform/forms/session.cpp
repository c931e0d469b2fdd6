// The session: input queue, focus delivery, timers, message boxes and the program end.
#include <algorithm>
#include <stdexcept>

#include "platform/forms/session.h"

namespace qx::forms {

namespace {

thread_local Session* g_current = nullptr;

std::string describe_char(char16_t c) {
  if (c >= 32 && c != 127) return "'" + utf8(ustring(1, c)) + "'";
  return std::to_string(static_cast<int>(c));
}

std::string one_line(ustring_view s) {
  std::string out;
  for (char c : utf8(s)) {
    if (c == '\r') continue;
    if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

bool alive(const Session::Impl& im, const Control* c) {
  return c && im.by_hwnd.count(c->hwnd()) && im.by_hwnd.at(c->hwnd()) == c;
}

}  // namespace

char16_t key_char(int key, int shift) {
  if (shift & AltMask) return 0;
  if (key >= 'A' && key <= 'Z') {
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

// ---- Session ------------------------------------------------------------------------------------

Session::Session(UiHost* host) : impl_(std::make_unique<Impl>(*this)), host_(host) {
  previous_ = g_current;
  g_current = this;
}

Session::~Session() {
  impl_->graveyard.clear();
  impl_->owned.clear();
  if (g_current == this) g_current = previous_;
}

Session& Session::current() {
  if (!g_current) throw std::logic_error("no toolkit session");
  return *g_current;
}

bool Session::has_current() { return g_current != nullptr; }

Form& Session::create_form(ustring name) {
  impl_->owned.push_back(std::make_unique<Form>(*this, std::move(name)));
  return *impl_->owned.back();
}

Form* Session::form(ustring_view name) const {
  for (Form* f : impl_->forms)
    if (f->Name() == name) return f;
  return nullptr;
}

std::vector<Form*> Session::forms() const { return impl_->forms; }

Control* Session::ActiveControl() const {
  Form* f = active_form_;
  return (f && f->loaded_ && f->visible_) ? f->active_ : nullptr;
}

Control* Session::from_hwnd(long hwnd) const {
  auto it = impl_->by_hwnd.find(hwnd);
  return it == impl_->by_hwnd.end() ? nullptr : it->second;
}

Form* Session::form_from_hwnd(long hwnd) const {
  auto it = impl_->forms_by_hwnd.find(hwnd);
  return it == impl_->forms_by_hwnd.end() ? nullptr : it->second;
}

void Session::note(std::string text) {
  if (logging_) log_.push_back(std::move(text));
}

// ---- raw input ----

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

void Session::post_ime_commit(ustring_view text, ustring_view reading) {
  InputEvent e(InputEvent::ImeCommit);
  e.key = VK_PROCESSKEY;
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
  e.value = -1;
  e.caret = caret;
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

void Session::post_pick(ListControl& list, int entry) {
  if (list.kind() == Kind::ComboBox) {
    impl_->post_to(InputEvent::Pick, list.hwnd(), entry);
    return;
  }
  InputEvent e(InputEvent::MouseDown);
  e.target = list.hwnd();
  e.value = entry;
  impl_->post(e);
  e.type = InputEvent::MouseUp;
  impl_->post(e);
}

void Session::post_scroll(VScrollBar& bar, int value) {
  impl_->post_to(InputEvent::Scroll, bar.hwnd(), value);
}

void Session::post_menu_open(MenuItem& title) { impl_->post_to(InputEvent::MenuOpen, title.hwnd()); }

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
      {u"ENTER", VK_RETURN}, {u"TAB", VK_TAB},       {u"DEL", VK_DELETE},  {u"DELETE", VK_DELETE},
      {u"BS", VK_BACK},      {u"BKSP", VK_BACK},     {u"BACKSPACE", VK_BACK}, {u"ESC", VK_ESCAPE},
      {u"ESCAPE", VK_ESCAPE}, {u"UP", VK_UP},        {u"DOWN", VK_DOWN},   {u"LEFT", VK_LEFT},
      {u"RIGHT", VK_RIGHT},  {u"HOME", VK_HOME},     {u"END", VK_END},     {u"PGUP", VK_PRIOR},
      {u"PGDN", VK_NEXT},    {u"INSERT", VK_INSERT}, {u"INS", VK_INSERT}};
  ustring up = text::UCase(name);
  for (auto& [n, k] : keys)
    if (up == n) return k;
  if (up.size() >= 2 && up[0] == u'F') {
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
  int shift = 0;
  auto stroke = [&](int key, char16_t ch) {
    post_key_down(key, shift, ch);
    post_key_up(key, shift);
    shift = 0;
  };
  auto literal = [&](char16_t c) {
    int key = VK_PROCESSKEY;
    if (c >= u'a' && c <= u'z') key = c - 32;
    else if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ') key = c;
    if (shift) {
      int k = (c >= u'a' && c <= u'z') ? c - 32 : key;
      stroke(k, key_char(k, shift));
    } else {
      stroke(key, c);
    }
  };
  for (size_t i = 0; i < keys.size(); ++i) {
    char16_t c = keys[i];
    if (c == u'+') shift |= ShiftMask;
    else if (c == u'^') shift |= CtrlMask;
    else if (c == u'%') shift |= AltMask;
    else if (c == u'~') stroke(VK_RETURN, shift ? 0 : 13);
    else if (c == u'{') {
      size_t close = keys.find(u'}', i + 2);
      if (close == ustring_view::npos) throw std::invalid_argument("SendKeys: unclosed {");
      ustring body(keys.substr(i + 1, close - i - 1));
      i = close;
      int count = 1;
      if (size_t sp = body.find(u' '); sp != ustring::npos && sp > 0) {
        count = std::stoi(text::to_utf8(body.substr(sp + 1)));
        body.resize(sp);
      }
      for (int n = 0; n < count; ++n) {
        int saved = shift;
        if (body.size() == 1) literal(body[0]);
        else if (int k = named_key(body)) stroke(k, key_char(k, shift));
        else throw std::invalid_argument("SendKeys: unknown key {" + text::to_utf8(body) + "}");
        if (n + 1 < count) shift = saved;
      }
    } else {
      literal(c);
    }
  }
}

// ---- the loop ----

bool Session::pump_one() {
  auto& im = *impl_;
  if (ended_ || box_depth_ > 0) return false;
  im.outer([] {});
  if (ended_ || box_depth_ > 0) return false;
  if (!im.queue.empty()) {
    if (im.pressing && im.queue.front().type == InputEvent::MouseUp) return false;
    InputEvent e = std::move(im.queue.front());
    im.queue.pop_front();
    im.outer([&] { im.dispatch(e); });
    return true;
  }
  if (Timer* t = im.due_timer()) {
    im.outer([&] { im.fire(*t); });
    return true;
  }
  return false;
}

void Session::pump() {
  while (pump_one()) {
  }
}

void Session::DoEvents() {
  if (ended_ || box_depth_ > 0) return;
  bool any = false;
  while (pump_one()) any = true;
  if (!any && host_ && !ended_) host_->idle_in_do_events();
}

void Session::run() {
  auto& im = *impl_;
  while (!ended_) {
    if (pump_one()) continue;
    bool loaded = std::any_of(im.forms.begin(), im.forms.end(), [](Form* f) { return f->loaded(); });
    if (!loaded) {
      if (im.had_form) im.end_program();
      return;
    }
    if (!host_ || !host_->wait_for_input(nullptr)) return;
  }
}

void Session::call(const std::function<void()>& fn) { impl_->outer(fn); }

void Session::at_end(std::function<void()> action) { impl_->end_actions.push_back(std::move(action)); }

void Session::set_time(std::int64_t ms) { now_ = std::max(now_, ms); }

std::int64_t Session::next_timer_due() const {
  std::int64_t best = -1;
  for (Form* f : impl_->forms) {
    if (!f->loaded()) continue;
    for (const auto& c : f->controls_)
      if (c->kind() == Kind::Timer) {
        auto due = static_cast<const Timer&>(*c).due();
        if (due >= 0 && (best < 0 || due < best)) best = due;
      }
  }
  return best;
}

// ---- services ----

int Session::MsgBox(ustring_view prompt, int style, ustring_view title) {
  if (!host_) throw std::logic_error("no front end to show a message box: " + one_line(prompt));
  MsgBoxRequest box{ustring(prompt), style, title.empty() ? app_.Title : ustring(title)};
  int answer;
  {
    struct Open {
      int& n;
      explicit Open(int& n) : n(n) { ++n; }
      ~Open() { --n; }
    } open(box_depth_);
    answer = host_->message_box(box);
  }
  note("MsgBox " + std::to_string(style) + " " + one_line(box.title) + ": " + one_line(box.prompt) +
       " = " + std::to_string(answer));
  impl_->owed = ActiveControl();
  return answer;
}

std::vector<ustring> Session::screen_fonts() const {
  return host_ ? host_->screen_fonts() : std::vector<ustring>{};
}

void Session::Beep() {
  note("Beep");
  if (host_) host_->beep();
}

int Session::add_key_filter(KeyFilter f) {
  int id = impl_->next_filter++;
  impl_->filters[id] = std::move(f);
  return id;
}

void Session::remove_key_filter(int id) { impl_->filters.erase(id); }

bool Session::send_click(Control& c) {
  if (!alive(*impl_, &c)) return false;
  switch (c.kind()) {
    case Kind::CommandButton:
      if (!c.Enabled()) return false;
      impl_->click(c);
      return true;
    case Kind::CheckBox: {
      if (!c.Enabled()) return false;
      auto& b = static_cast<CheckBox&>(c);
      b.Value(b.Value() == 1 ? 0 : 1);
      return true;
    }
    case Kind::OptionButton:
      if (!c.Enabled()) return false;
      if (static_cast<OptionButton&>(c).Value()) impl_->click(c);
      else static_cast<OptionButton&>(c).Value(true);
      return true;
    default: return false;
  }
}

// ---- Impl: raising ------------------------------------------------------------------------------

void Session::Impl::after_handler() {
  if (depth == 0 && delivering == 0) {
    deliver();
    if (depth == 0 && delivering == 0) graveyard.clear();
  }
}

void Session::Impl::raise_simple(const char* ev, Control& c, const Hook<>& h) {
  raise(std::string(ev) + " " + c.label(), c.Index(), h);
}

void Session::Impl::raise_form(const char* ev, Form& f, const Hook<>& h) {
  raise(std::string(ev) + " " + utf8(f.Name()), -1, h);
}

void Session::Impl::outer(const std::function<void()>& fn) {
  bool outermost = depth == 0 && delivering == 0;
  try {
    {
      Depth d(*this);
      fn();
    }
    deliver();
  } catch (const ProgramEnd&) {
    if (!outermost) throw;
    end_program();
  }
  if (!outermost) return;
  graveyard.clear();
  if (had_form && !s.ended_ &&
      std::none_of(forms.begin(), forms.end(), [](Form* f) { return f->loaded(); }))
    end_program();
}

void Session::Impl::deliver() {
  if (s.box_depth_ > 0 || s.ended_) return;
  // A modal loop whose form was hidden is ending: what it owes is delivered when the handler that
  // showed the form returns.
  for (Form* m : modal_stack)
    if (!m->visible_ || !m->loaded_) return;
  struct Delivering {
    int& n;
    explicit Delivering(int& n) : n(n) { ++n; }
    ~Delivering() { --n; }
  } guard(delivering);
  for (int round = 0;; ++round) {
    if (round > 100000) throw std::logic_error("focus handlers keep moving the focus");
    if (s.box_depth_ > 0 || s.ended_) return;
    Form* af = s.active_form_;
    if (af && af != activated && af->loaded_ && af->visible_) {
      Form* old = activated;
      activated = af;
      if (old && old->loaded_) raise_form("Deactivate", *old, old->on_deactivate);
      raise_form("Activate", *af, af->on_activate);
      continue;
    }
    Control* active = s.ActiveControl();
    if (owed) {
      Control* o = owed;
      owed = nullptr;
      if (o == active && s.holder_ == o) {
        raise_simple("GotFocus", *o, o->on_got_focus);
        continue;
      }
    }
    if (s.holder_ && s.holder_ != active) {
      Control* h = s.holder_;
      s.holder_ = nullptr;
      raise_simple("LostFocus", *h, h->on_lost_focus);
      continue;
    }
    if (!s.holder_ && active) {
      s.holder_ = active;
      raise_simple("GotFocus", *active, active->on_got_focus);
      continue;
    }
    return;
  }
}

void Session::Impl::end_program() {
  if (s.ended_) return;
  s.ended_ = true;
  queue.clear();
  s.note("End");
  // Every action runs, whatever an earlier one did: files must be closed on the way out.
  auto actions = std::move(end_actions);
  end_actions.clear();
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
  for (Form* f : forms) {
    if (f->visible_ && s.host_) s.host_->form_hidden(*f);
    f->visible_ = false;
    f->loaded_ = false;
    f->active_ = nullptr;
  }
  s.holder_ = nullptr;
  owed = nullptr;
  s.active_form_ = nullptr;
  if (s.host_) s.host_->program_ended();
}

Timer* Session::Impl::due_timer() const {
  Timer* best = nullptr;
  for (Form* f : forms) {
    if (!f->loaded()) continue;
    for (const auto& c : f->controls_) {
      if (c->kind() != Kind::Timer) continue;
      auto* t = static_cast<Timer*>(c.get());
      if (t->due() >= 0 && t->due() <= s.now_ && (!best || t->due() < best->due())) best = t;
    }
  }
  return best;
}

void Session::Impl::fire(Timer& t) {
  t.due_ = s.now_ + t.interval_;
  raise("Timer " + t.label(), t.Index(), t.on_timer);
}

// ---- Impl: focus --------------------------------------------------------------------------------

Form* Session::Impl::input_form() const {
  if (!modal_stack.empty()) return modal_stack.back();
  Form* f = s.active_form_;
  return (f && f->loaded_ && f->visible_) ? f : nullptr;
}

bool Session::Impl::blocked(const Form& f) const {
  return !modal_stack.empty() && modal_stack.back() != &f;
}

bool Session::Impl::focus(Control& c) {
  c.form().active_ = &c;
  to_front(c.form());
  return true;
}

void Session::Impl::to_front(Form& f) {
  s.active_form_ = &f;
  std::erase(activation, &f);
  activation.push_back(&f);
}

Control* Session::Impl::first_focus(const Form& f) const {
  for (Control* c : f.tab_order_)
    if (c->TabStop() && c->can_focus()) return c;
  return nullptr;
}

Control* Session::Impl::next_tab(const Form& f, Control* from, bool backward) const {
  const auto& order = f.tab_order_;
  int n = static_cast<int>(order.size());
  if (n == 0) return nullptr;
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (order[i] == from) at = i;
  for (int step = 1; step <= n; ++step) {
    int i = backward ? ((at < 0 ? 0 : at) - step + 2 * n) % n : (at + step) % n;
    Control* c = order[i];
    if (c != from && c->TabStop() && c->can_focus()) return c;
  }
  return nullptr;
}

void Session::Impl::form_gone(Form& f) {
  std::erase(activation, &f);
  if (s.active_form_ != &f) return;
  s.active_form_ = nullptr;
  for (auto it = activation.rbegin(); it != activation.rend(); ++it)
    if ((*it)->loaded_ && (*it)->visible_) {
      s.active_form_ = *it;
      break;
    }
}

bool Session::Impl::usable(const Form& f) const {
  return f.loaded_ && f.visible_ && f.enabled_ && !blocked(f);
}

void Session::Impl::activate(Form& f) {
  if (!f.active_) f.active_ = first_focus(f);
  to_front(f);
}

void Session::Impl::scrub(Control* c) {
  if (s.holder_ == c) s.holder_ = nullptr;
  if (owed == c) owed = nullptr;
  if (c->form_->active_ == c) c->form_->active_ = nullptr;
}

// ---- Impl: dispatch -----------------------------------------------------------------------------

void Session::Impl::dispatch(const InputEvent& e) {
  if (s.ended_) return;
  Control* c = e.target ? s.from_hwnd(e.target) : nullptr;
  auto takes_input = [&](Control* x) {
    if (!x || !x->Visible() || !x->Enabled()) return false;
    for (Control* p = x->Container(); p; p = p->Container())
      if (!p->Visible() || !p->Enabled()) return false;
    return usable(x->form());
  };
  switch (e.type) {
    case InputEvent::KeyDown: key_down(e); break;
    case InputEvent::KeyUp: key_up(e); break;
    case InputEvent::ImeCommit: {
      Form* f = input_form();
      if (!f) return;
      s.ime_reading_ = e.reading;
      Control* t = f->active_;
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
      break;
    }
    case InputEvent::Char: {
      Form* f = c ? &c->form() : input_form();
      if (!f || !f->loaded_ || (e.target && !c)) return;
      key_press(c, *f, e.ch);
      break;
    }
    case InputEvent::MouseDown:
      if (takes_input(c)) mouse_down(*c, e);
      break;
    case InputEvent::DblPress:
      if (!takes_input(c)) break;
      if (c->kind() == Kind::CommandButton || c->kind() == Kind::CheckBox ||
          c->kind() == Kind::OptionButton) {
        mouse_down(*c, e);  // no DblClick: a second click of its own
      } else if (c->kind() != Kind::Line && c->kind() != Kind::VScrollBar) {
        raise_simple("DblClick", *c, c->on_dbl_click);
      }
      break;
    case InputEvent::MouseUp:
      if (takes_input(c)) mouse_up(*c, e);
      break;
    case InputEvent::Pick:
      if (takes_input(c)) pick(static_cast<ListControl&>(*c), e.value);
      break;
    case InputEvent::Scroll:
      if (takes_input(c)) static_cast<VScrollBar*>(c)->Value(e.value);
      break;
    case InputEvent::MenuOpen:
    case InputEvent::Menu:
    case InputEvent::MenuChoose:
      if (c && c->kind() == Kind::Menu)
        menu(static_cast<MenuItem&>(*c), e.type == InputEvent::MenuOpen     ? MenuStep::Open
                                         : e.type == InputEvent::MenuChoose ? MenuStep::Choose
                                                                            : MenuStep::OpenAndChoose);
      break;
    case InputEvent::Close:
      if (Form* f = s.form_from_hwnd(e.target); f && f->loaded_ && !blocked(*f)) f->unload_with(e.value);
      break;
    case InputEvent::Resize:
      if (Form* f = s.form_from_hwnd(e.target); f && f->loaded_) {
        if (f->width_ == e.x && f->height_ == e.y) break;
        f->width_ = e.x;
        f->height_ = e.y;
        raise_form("Resize", *f, f->on_resize);
      }
      break;
    case InputEvent::FormClick:
      if (Form* f = s.form_from_hwnd(e.target); f && usable(*f)) {
        activate(*f);
        deliver();
        if (e.button == LeftButton && f->loaded_) raise_form("Click", *f, f->on_click);
      }
      break;
    case InputEvent::Activate:
      if (Form* f = s.form_from_hwnd(e.target); f && usable(*f)) activate(*f);
      break;
    case InputEvent::WindowState:
      if (Form* f = s.form_from_hwnd(e.target); f && usable(*f)) f->WindowState(e.value);
      break;
  }
}

void Session::Impl::key_down(const InputEvent& e) {
  Form* f = input_form();
  if (!f) return;
  int key = e.key, shift = e.shift;
  s.note("Key " + std::to_string(key) + " " + std::to_string(shift));
  auto filters_now = filters;
  for (auto& [id, flt] : filters_now)
    if (flt(*f, key, shift)) return;
  if (shortcut(*f, key, shift)) return;
  Control* t = f->active_;
  if (key == VK_TAB && !(shift & (CtrlMask | AltMask))) {
    if (Control* n = next_tab(*f, t, shift & ShiftMask)) focus(*n);
    return;
  }
  if (key == VK_RETURN && shift == 0) {
    if (t && t->kind() == Kind::CommandButton) {
      click(*t);
      return;
    }
    for (Control* c : f->controls())
      if (c->kind() == Kind::CommandButton && static_cast<CommandButton*>(c)->Default() &&
          c->Visible() && c->Enabled()) {
        click(*c);
        return;
      }
  }
  if (key == VK_ESCAPE && shift == 0)
    for (Control* c : f->controls())
      if (c->kind() == Kind::CommandButton && static_cast<CommandButton*>(c)->Cancel() &&
          c->Visible() && c->Enabled()) {
        click(*c);
        return;
      }
  int kc = key;
  std::string args = " " + std::to_string(key) + " " + std::to_string(shift);
  if (f->key_preview_ || !t) raise("KeyDown " + utf8(f->Name()) + args, -1, f->on_key_down, kc, shift);
  if (kc && t) raise("KeyDown " + t->label() + args, t->Index(), t->on_key_down, kc, shift);
  if (kc && t && alive(*this, t)) builtin_key(*t, kc, shift);
  if (e.ch) key_press(t, *f, e.ch);
}

void Session::Impl::key_press(Control* t, Form& f, char16_t ch) {
  ch = text::normalize_input(ch);
  if (!text::has_cp932(ch)) {
    s.Beep();
    return;
  }
  char16_t c = ch;
  if (f.key_preview_ || !t) raise("KeyPress " + utf8(f.Name()) + " " + describe_char(c), -1, f.on_key_press, c);
  if (c && t) raise("KeyPress " + t->label() + " " + describe_char(c), t->Index(), t->on_key_press, c);
  if (c && t && alive(*this, t)) builtin_char(*t, c);
}

void Session::Impl::key_up(const InputEvent& e) {
  Form* f = input_form();
  if (!f) return;
  Control* t = f->active_;
  int kc = e.key;
  std::string args = " " + std::to_string(e.key) + " " + std::to_string(e.shift);
  if (f->key_preview_ || !t) raise("KeyUp " + utf8(f->Name()) + args, -1, f->on_key_up, kc, e.shift);
  if (kc && t) raise("KeyUp " + t->label() + args, t->Index(), t->on_key_up, kc, e.shift);
  if (kc != VK_SPACE || e.shift != 0 || !t || !alive(*this, t) || !t->Enabled()) return;
  switch (t->kind()) {
    case Kind::CommandButton: click(*t); break;
    case Kind::CheckBox: {
      auto& b = static_cast<CheckBox&>(*t);
      b.Value(b.Value() == 1 ? 0 : 1);
      break;
    }
    case Kind::OptionButton: static_cast<OptionButton&>(*t).Value(true); break;
    default: break;
  }
}

void Session::Impl::builtin_key(Control& c, int key, int shift) {
  bool extend = shift & ShiftMask;
  switch (c.kind()) {
    case Kind::TextBox: {
      auto& b = static_cast<TextBox&>(c);
      int len = static_cast<int>(b.text_.size());
      int s0 = b.sel_start_, l0 = b.sel_length_;
      auto caret = [&](int at) {
        b.sel_start_ = std::clamp(at, 0, len);
        b.sel_length_ = 0;
      };
      auto select_to = [&](int from, int to) {
        from = std::clamp(from, 0, len);
        to = std::clamp(to, 0, len);
        b.sel_start_ = std::min(from, to);
        b.sel_length_ = std::abs(to - from);
      };
      switch (key) {
        case VK_LEFT:
          if (extend) select_to(s0 + l0, s0 - 1);
          else caret(l0 > 0 ? s0 : s0 - 1);
          break;
        case VK_RIGHT:
          if (extend) select_to(s0, s0 + l0 + 1);
          else caret(l0 > 0 ? s0 + l0 : s0 + 1);
          break;
        case VK_HOME:
          if (extend) select_to(s0 + l0, 0);
          else caret(0);
          break;
        case VK_END:
          if (extend) select_to(s0, len);
          else caret(len);
          break;
        case VK_DELETE:
          if (b.locked_ || shift != 0) break;
          if (l0 > 0) edit(b, s0, l0, u"", false);
          else if (s0 < len) edit(b, s0, 1, u"", false);
          break;
        default: break;
      }
      break;
    }
    case Kind::ListBox:
    case Kind::ComboBox: {
      auto& l = static_cast<ListControl&>(c);
      int n = l.ListCount(), i = l.ListIndex();
      if (c.kind() == Kind::ComboBox) {
        auto& cb = static_cast<ComboBox&>(c);
        if ((key == VK_F4 && shift == 0) || ((key == VK_DOWN || key == VK_UP) && shift == AltMask)) {
          cb.dropped_ = !cb.dropped_;
          break;
        }
        if ((key == VK_RETURN || key == VK_ESCAPE) && cb.dropped_) {
          cb.dropped_ = false;
          break;
        }
      }
      if (n == 0 || shift != 0) break;
      if (key == VK_UP) list_step(l, std::max(0, i - 1), false);
      else if (key == VK_DOWN) list_step(l, std::min(n - 1, i + 1), false);
      else if (key == VK_HOME) list_step(l, 0, false);
      else if (key == VK_END) list_step(l, n - 1, false);
      break;
    }
    case Kind::VScrollBar: {
      auto& v = static_cast<VScrollBar&>(c);
      int dir = v.Max() >= v.Min() ? 1 : -1;
      if (key == VK_UP || key == VK_LEFT) v.Value(v.Value() - dir * v.SmallChange());
      else if (key == VK_DOWN || key == VK_RIGHT) v.Value(v.Value() + dir * v.SmallChange());
      else if (key == VK_PRIOR) v.Value(v.Value() - dir * v.LargeChange());
      else if (key == VK_NEXT) v.Value(v.Value() + dir * v.LargeChange());
      else if (key == VK_HOME) v.Value(v.Min());
      else if (key == VK_END) v.Value(v.Max());
      break;
    }
    default: break;
  }
}

void Session::Impl::builtin_char(Control& c, char16_t ch) {
  if (c.kind() == Kind::TextBox) {
    auto& b = static_cast<TextBox&>(c);
    int s0 = b.sel_start_, l0 = b.sel_length_;
    switch (ch) {
      case 3:  // Ctrl+C
        if (l0 > 0) s.clipboard_.SetText(b.SelText());
        return;
      case 24:  // Ctrl+X
        if (l0 > 0 && !b.locked_) {
          s.clipboard_.SetText(b.SelText());
          edit(b, s0, l0, u"", false);
        }
        return;
      case 22:  // Ctrl+V
        if (!b.locked_) paste(b);
        return;
      case 8:
        if (b.locked_) return;
        if (l0 > 0) edit(b, s0, l0, u"", false);
        else if (s0 > 0) edit(b, s0 - 1, 1, u"", false);
        return;
      case 13:
        if (!b.multi_line_) {
          s.Beep();
          return;
        }
        break;
      default:
        if (ch < 32 || ch == 127) return;
    }
    if (b.locked_) return;
    ustring ins = ch == 13 ? ustring(u"\r\n") : ustring(1, ch);
    if (b.max_length_ > 0) {
      ustring after = b.text_.substr(0, s0) + ins + b.text_.substr(s0 + l0);
      if (text::byte_width(after) > b.max_length_) return;
    }
    edit(b, s0, l0, ins, true);
    return;
  }
  if (c.kind() == Kind::ComboBox && static_cast<ComboBox&>(c).Style() != vbComboDropdownList) {
    auto& cb = static_cast<ComboBox&>(c);
    if (ch == 8) {
      if (!cb.edit_.empty()) cb.Text(cb.edit_.substr(0, cb.edit_.size() - 1));
    } else if (ch >= 32 && ch != 127) {
      cb.Text(cb.edit_ + ch);
    }
    return;
  }
  if (c.kind() == Kind::ListBox || c.kind() == Kind::ComboBox) {
    // A character selects the next entry that begins with it.
    auto& l = static_cast<ListControl&>(c);
    int n = l.ListCount();
    if (n == 0 || ch < 32) return;
    char16_t want = text::UCase(ustring(1, ch))[0];
    for (int step = 1; step <= n; ++step) {
      int i = (std::max(l.ListIndex(), -1) + step) % n;
      const ustring& item = l.List(i);
      if (!item.empty() && text::UCase(item.substr(0, 1))[0] == want) {
        list_step(l, i, false);
        return;
      }
    }
  }
}

void Session::Impl::mouse_down(Control& c, const InputEvent& e) {
  struct Press {
    bool& p;
    explicit Press(bool& p) : p(p) { p = true; }
    ~Press() { p = false; }
  } press(pressing);
  bool mouse_events = c.kind() != Kind::ComboBox && c.kind() != Kind::Line &&
                      c.kind() != Kind::VScrollBar && c.kind() != Kind::Menu &&
                      c.kind() != Kind::Timer;
  if (mouse_events) {
    std::string args = " " + std::to_string(e.button) + " " + std::to_string(e.shift);
    raise("MouseDown " + c.label() + args, c.Index(), c.on_mouse_down, e.button, e.shift, e.x, e.y);
  }
  if (!alive(*this, &c)) return;
  // The toolkit moves the focus once MouseDown has run (a click on the scroll bar moves none).
  if (c.focusable_kind() && c.kind() != Kind::VScrollBar && c.can_focus()) {
    if (c.kind() == Kind::TextBox && e.button == LeftButton) {
      auto& b = static_cast<TextBox&>(c);
      int at = static_cast<int>(b.text_.size());
      if (e.caret >= 0) {
        at = std::min(e.caret, at);
      } else if (e.x >= 0) {
        // Half-width cells of the box's font, from its left edge.
        double cell = b.font().size * 10, used = 0;
        at = 0;
        for (char16_t ch : b.text_) {
          double w = cell * text::char_bytes(ch);
          if (used + w / 2 > e.x) break;
          used += w;
          ++at;
        }
      }
      b.sel_start_ = at;
      b.sel_length_ = 0;
    }
    if (&c != s.ActiveControl()) focus(c);
  } else if (&c.form() != s.active_form_ && usable(c.form())) {
    activate(c.form());  // a click in another form's window brings it forward all the same
  }
  deliver();
  if (!alive(*this, &c)) return;
  if (c.kind() == Kind::ListBox && e.value >= 0 && e.value < static_cast<ListControl&>(c).ListCount())
    list_step(static_cast<ListControl&>(c), e.value, true);
  if (c.kind() == Kind::ComboBox) static_cast<ComboBox&>(c).dropped_ = !static_cast<ComboBox&>(c).dropped_;
}

void Session::Impl::mouse_up(Control& c, const InputEvent& e) {
  Kind k = c.kind();
  if (k == Kind::ComboBox || k == Kind::Line || k == Kind::VScrollBar || k == Kind::Menu ||
      k == Kind::Timer)
    return;
  std::string args = " " + std::to_string(e.button) + " " + std::to_string(e.shift);
  raise("MouseUp " + c.label() + args, c.Index(), c.on_mouse_up, e.button, e.shift, e.x, e.y);
  if (e.button != LeftButton || !alive(*this, &c) || !c.Enabled()) return;
  switch (k) {
    case Kind::ListBox: break;  // its Click came with the pick
    case Kind::CheckBox: {
      auto& b = static_cast<CheckBox&>(c);
      b.Value(b.Value() == 1 ? 0 : 1);
      break;
    }
    case Kind::OptionButton: {
      auto& o = static_cast<OptionButton&>(c);
      if (o.Value()) click(o);
      else o.Value(true);
      break;
    }
    default: click(c);
  }
}

void Session::Impl::pick(ListControl& l, int entry) {
  if (&l != s.ActiveControl() && l.can_focus()) focus(l);
  deliver();
  if (!alive(*this, &l) || entry < 0 || entry >= l.ListCount()) return;
  if (l.kind() == Kind::ComboBox) static_cast<ComboBox&>(l).dropped_ = false;
  list_step(l, entry, true);
}

void Session::Impl::menu(MenuItem& m, MenuStep step) {
  Form& f = m.form();
  if (!f.loaded_ || !f.visible_ || blocked(f)) return;
  std::vector<MenuItem*> chain;
  for (MenuItem* x = &m; x; x = x->parent()) chain.insert(chain.begin(), x);
  // An entry is chosen from an open menu: its top title ran its Click when the menu opened.
  if (step == MenuStep::Choose && chain.size() < 2) return;
  for (size_t i = 0; i < chain.size(); ++i) {
    MenuItem* x = chain[i];
    if (!alive(*this, x) || !x->Visible() || !x->Enabled()) return;
    if (i + 1 == chain.size() && x->separator()) return;
    if (step == MenuStep::Choose && i == 0) continue;
    if (i + 1 == chain.size()) {
      click(*x);  // the entry is chosen
      break;
    }
    ++opening_serial;
    Opening o(*this);
    click(*x);  // a title opens: its Click first
  }
}

bool Session::Impl::shortcut(Form& f, int key, int shift) {
  MenuItem* entry = nullptr;
  for (Control* c : f.controls())
    if (c->kind() == Kind::Menu && static_cast<MenuItem*>(c)->shortcut() == Shortcut{key, shift}) {
      entry = static_cast<MenuItem*>(c);
      break;
    }
  if (!entry) return false;
  // The entry's menu opens first, as the toolkit does for an accelerator: its titles' Clicks set
  // the entries' state for the moment of the key.
  int serial = ++opening_serial;
  std::vector<MenuItem*> titles;
  for (MenuItem* x = entry->parent(); x; x = x->parent()) titles.insert(titles.begin(), x);
  for (MenuItem* t : titles) {
    if (!t->Visible() || !t->Enabled()) return false;
    Opening o(*this);
    click(*t);
    if (!alive(*this, entry) || s.ended_) return true;
  }
  if (entry->Visible() && entry->Enabled()) {
    click(*entry);
    return true;
  }
  if (entry->opening_ != serial) return false;  // disabled by the program: an ordinary key
  s.Beep();  // refused by its menu's rule, as the entry's own command would be
  return true;
}

void Session::Impl::list_step(ListControl& l, int to, bool user) {
  if (to == l.list_index_ && !user) return;
  l.list_index_ = to;
  if (l.kind() == Kind::ComboBox) {
    auto& cb = static_cast<ComboBox&>(l);
    if (cb.style_ != vbComboDropdownList && to >= 0) cb.edit_ = cb.items_[to];
  }
  click(l);
}

// ---- Impl: text editing -------------------------------------------------------------------------

void Session::Impl::edit(TextBox& b, int start, int len, ustring_view ins, bool typed) {
  ustring& t = b.text_;
  start = std::clamp(start, 0, static_cast<int>(t.size()));
  len = std::clamp(len, 0, static_cast<int>(t.size()) - start);
  if (typed && b.multi_line_ && len > 0 && !ins.empty()) {
    // A multi-line box removes the selection and inserts the character as two edits.
    t.erase(start, len);
    b.sel_start_ = start;
    b.sel_length_ = 0;
    change(b);
    if (!alive(*this, &b)) return;
    int at = std::clamp(b.sel_start_, 0, static_cast<int>(t.size()));
    t.insert(at, ins);
    b.sel_start_ = at + static_cast<int>(ins.size());
    b.sel_length_ = 0;
    change(b);
    return;
  }
  ustring n = t.substr(0, start);
  n += ins;
  n += t.substr(start + len);
  // The user's own edit always raises its Change, even when it gives the same text (a character
  // typed over itself): the runtime handles every key in Change.
  bool changed = n != t || (typed && (len > 0 || !ins.empty()));
  t = std::move(n);
  b.sel_start_ = start + static_cast<int>(ins.size());
  b.sel_length_ = 0;
  if (changed) change(b);
}

void Session::Impl::paste(TextBox& b) {
  if (!s.clipboard_.GetFormat(vbCFText)) return;
  ustring in = text::normalize_input(s.clipboard_.GetText());
  if (!b.multi_line_) {
    size_t eol = in.find_first_of(u"\r\n");
    if (eol != ustring::npos) in.resize(eol);
  }
  if (!text::is_cp932(in)) {
    s.Beep();
    return;
  }
  int s0 = b.sel_start_, l0 = b.sel_length_;
  if (b.max_length_ > 0) {
    long rest = b.max_length_ - (text::byte_width(b.text_) - text::byte_width(b.SelText()));
    in.resize(static_cast<size_t>(text::chars_in_bytes(in, std::max(0L, rest))));
  }
  if (in.empty() && l0 == 0) return;
  edit(b, s0, l0, in, false);
}

// ---- the Basic globals --------------------------------------------------------------------------

int MsgBox(ustring_view prompt, int style, ustring_view title) {
  return Session::current().MsgBox(prompt, style, title);
}
void Beep() { Session::current().Beep(); }
void DoEvents() { Session::current().DoEvents(); }
void End() { throw ProgramEnd{}; }
Clipboard& clipboard() { return Session::current().clipboard(); }
AppInfo& App() { return Session::current().app(); }
void SendKeys(ustring_view keys) { Session::current().SendKeys(keys); }

}  // namespace qx::forms
