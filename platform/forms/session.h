// Inside of the session: the queue, focus delivery and event raising. Not for use outside
// platform/forms.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/forms/forms.h"

namespace qx::forms {

struct InputEvent {
  enum Type {
    KeyDown, KeyUp, Char, ImeCommit, MouseDown, DblPress, MouseUp, Pick, Scroll, MenuOpen, Menu,
    MenuChoose, Close, Resize, FormClick, Activate, WindowState
  };
  explicit InputEvent(Type t) : type(t) {}
  Type type;
  long target = 0;  // hwnd of the control or form it is for (0: whoever has the focus)
  int key = 0, shift = 0;
  char16_t ch = 0;
  ustring text, reading;
  int button = LeftButton, x = -1, y = -1, value = 0;
  int caret = -1;  // a click in a text box: the character boundary under the pointer
};

struct Session::Impl {
  explicit Impl(Session& s) : s(s) {}
  Session& s;
  std::deque<InputEvent> queue;
  std::vector<Form*> forms;                      // every living form, in creation order
  std::vector<std::unique_ptr<Form>> owned;      // those made by create_form
  std::map<long, Control*> by_hwnd;
  std::map<long, Form*> forms_by_hwnd;
  std::vector<std::unique_ptr<Control>> graveyard;  // unloaded while their events may run
  std::vector<Form*> modal_stack;
  std::vector<Form*> activation;                 // forms by last activation, newest last
  std::map<int, KeyFilter> filters;
  std::vector<std::function<void()>> end_actions;
  long next_hwnd = 0x1000;
  int next_filter = 1;
  int depth = 0;          // handlers running
  int delivering = 0;     // focus delivery loops running
  bool pressing = false;  // a mouse press is being handled: its release waits
  bool had_form = false;  // some form was loaded once
  int opening = 0;         // a menu title's Click is running as its menu opens
  int opening_serial = 0;  // counts menu openings
  Control* owed = nullptr;
  Form* activated = nullptr;  // the form that got Activate last

  struct Opening {
    explicit Opening(Impl& i) : i(i) { ++i.opening; }
    ~Opening() { --i.opening; }
    Impl& i;
  };
  struct Depth {
    explicit Depth(Impl& i) : i(i) { ++i.depth; }
    ~Depth() { --i.depth; }
    Impl& i;
  };

  // ---- raising events ----
  void after_handler();
  template <class... A, class... B>
  void raise(const std::string& what, int index, const Hook<A...>& hook, B&&... args) {
    s.note(what);
    Hook<A...> h = hook;  // a handler may replace its own hook
    {
      Depth d(*this);
      h(index, std::forward<B>(args)...);
    }
    after_handler();
  }
  void raise_simple(const char* ev, Control& c, const Hook<>& h);
  void raise_form(const char* ev, Form& f, const Hook<>& h);
  void change(Control& c) { raise_simple("Change", c, c.on_change); }
  void click(Control& c) { raise_simple("Click", c, c.on_click); }

  // ---- loop ----
  void outer(const std::function<void()>& fn);
  void dispatch(const InputEvent& e);
  void deliver();
  void end_program();
  Timer* due_timer() const;
  void fire(Timer& t);
  void post(InputEvent e) { queue.push_back(std::move(e)); }
  void post_to(InputEvent::Type t, long target, int value = 0) {
    InputEvent e(t);
    e.target = target;
    e.value = value;
    post(std::move(e));
  }

  // ---- focus ----
  Form* input_form() const;  // the form that takes keyboard input now
  bool blocked(const Form& f) const;  // behind a modal form
  bool focus(Control& c);             // SetFocus without the checks' answer
  Control* first_focus(const Form& f) const;
  Control* next_tab(const Form& f, Control* from, bool backward) const;
  void form_gone(Form& f);            // hidden or unloaded: pick the next active form
  void scrub(Control* c);

  // ---- input handling ----
  void key_down(const InputEvent& e);
  void key_up(const InputEvent& e);
  void key_press(Control* target, Form& f, char16_t ch);
  void builtin_key(Control& c, int key, int shift);
  void builtin_char(Control& c, char16_t ch);
  void mouse_down(Control& c, const InputEvent& e);
  void mouse_up(Control& c, const InputEvent& e);
  void pick(ListControl& l, int entry);
  enum class MenuStep { Open, Choose, OpenAndChoose };
  void menu(MenuItem& m, MenuStep step);
  // A menu shortcut: true when it took the key.
  bool shortcut(Form& f, int key, int shift);
  bool usable(const Form& f) const;  // takes the user's input now
  void activate(Form& f);             // the user brings the form's window forward
  void to_front(Form& f);             // makes it the active form, last in the activation order

  // ---- text editing ----
  void edit(TextBox& b, int start, int len, ustring_view ins, bool typed);
  void paste(TextBox& b);
  void list_step(ListControl& l, int to, bool user);
};

std::string utf8(ustring_view s);

}  // namespace qx::forms
