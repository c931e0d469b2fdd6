// Inside of the session: the queue, focus delivery and event raising. Not for use outside
// platform/forms. The work is split by concern: loop.cpp (the loop, timers, the program end),
// focus.cpp (active forms and controls, focus delivery), dispatch.cpp (input to its target),
// reactions.cpp (each kind of control's own response), text_edit.cpp (text-box editing),
// input.cpp (posting raw input, SendKeys).
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "platform/forms/forms.h"

namespace qx::forms {

struct InputEvent {
  enum Type {
    KeyDown,
    KeyUp,
    Char,
    ImeCommit,
    MouseDown,
    DblPress,
    MouseUp,
    Pick,
    Scroll,
    MenuOpen,
    Menu,
    MenuChoose,
    Close,
    Resize,
    FormClick,
    Activate,
    WindowState,
    Press,
    Move,
    Release
  };
  explicit InputEvent(Type t) : type(t) {}
  Type type;
  long target = 0;  // hwnd of the control or form it is for (0: whoever has the focus)
  int key = 0, shift = 0;
  char16_t ch = 0;
  ustring text, reading;
  int button = LeftButton, x = -1, y = -1, value = 0;
  int caret = -1;    // a click in a text box: the character boundary under the pointer
  int click = 0;     // the press and release of one click share it
  bool dbl = false;  // a press: the second of a double click
};

// Where the pointer is: a control or a form (its hwnd; 0 outside every window or where nothing
// takes the pointer) and the point in its twips.
struct PointerAt {
  long hwnd = 0;
  int x = 0, y = 0;
};

// A button held since a press on a control, and the drag it may have begun.
struct PointerState {
  long pressed = 0;  // the control the button went down on (0: none held)
  InputEvent press{InputEvent::Press};
  bool waiting = false;  // on an automatically dragged control: a click or a drag, not yet known
  long source = 0;       // the control being dragged (0: no drag)
  PointerAt over;        // during a drag: what the pointer is over
};

inline bool shown(const Form* f) { return f && f->loaded() && f->Visible(); }

// Kinds whose mouse presses, releases and moves reach the program.
inline bool raises_mouse_events(Kind k) {
  return k != Kind::ComboBox && k != Kind::Line && k != Kind::VScrollBar && k != Kind::Menu &&
         k != Kind::Timer;
}

// Counts a nesting level for the life of a scope.
struct ScopedCount {
  explicit ScopedCount(int& n) : n(n) { ++n; }
  ~ScopedCount() { --n; }
  ScopedCount(const ScopedCount&) = delete;
  ScopedCount& operator=(const ScopedCount&) = delete;
  int& n;
};

struct Session::Impl {
  explicit Impl(Session& s) : s(s) {}
  Session& s;
  std::deque<InputEvent> queue;
  std::vector<Form*> forms;                  // every living form, in creation order
  std::vector<std::unique_ptr<Form>> owned;  // those made by create_form
  std::map<long, Control*> by_hwnd;
  std::map<long, Form*> forms_by_hwnd;
  std::vector<std::unique_ptr<Control>> graveyard;  // unloaded while their events may run
  std::vector<Form*> modal_stack;                   // forms whose modal loop runs, innermost last
  std::vector<Form*> activation;                    // forms by last activation, newest last
  std::map<int, KeyFilter> filters;
  std::vector<std::function<void()>> end_actions;
  std::vector<int> held_clicks;  // clicks whose MouseDown runs: their release waits
  PointerState pointer;
  int last_press = 0;  // the click id of the press posted last: its release shares it
  long next_hwnd = 0x1000;
  int next_filter = 1;
  int next_click = 0;
  int depth = 0;           // handlers running
  int delivering = 0;      // focus delivery loops running
  int opening = 0;         // a menu title's Click is running as its menu opens
  int opening_serial = 0;  // counts menu openings
  bool had_form = false;   // some form was loaded once
  Control* owed = nullptr;
  Form* activated = nullptr;  // the form that got Activate last
  std::string failed_event;   // the event whose handler threw, for the box that reports it

  bool alive(const Control* c) const {
    auto it = c ? by_hwnd.find(c->hwnd()) : by_hwnd.end();
    return it != by_hwnd.end() && it->second == c;
  }

  // ---- raising events (loop.cpp) ----
  void after_handler();
  template <class... A, class... B>
  void raise(const std::string& what, int index, const Hook<A...>& hook, B&&... args) {
    s.note(what);
    Hook<A...> h = hook;  // a handler may replace its own hook
    try {
      ScopedCount d(depth);
      h(index, std::forward<B>(args)...);
    } catch (const ProgramEnd&) {
      throw;
    } catch (...) {
      if (failed_event.empty()) failed_event = what;
      throw;
    }
    after_handler();
  }
  void raise_simple(const char* ev, Control& c, const Hook<>& h);
  void raise_form(const char* ev, Form& f, const Hook<>& h);
  void change(Control& c) { raise_simple("Change", c, c.on_change); }
  void click(Control& c) { raise_simple("Click", c, c.on_click); }

  // ---- the loop (loop.cpp) ----
  void outer(const std::function<void()>& fn);
  std::optional<InputEvent> next_event();
  void end_program(const ustring& failure = {});
  void report_failure(const std::string& what);
  Timer* due_timer() const;
  Timer* earliest_timer() const;  // the next to tick (null: none runs)
  void fire(Timer& t);
  void post(InputEvent e) { queue.push_back(std::move(e)); }
  void post_move(long target, int buttons, int shift, int x, int y);    // input.cpp
  void post_release(long target, int button, int shift, int x, int y);  // input.cpp
  void post_to(InputEvent::Type t, long target, int value = 0) {
    InputEvent e(t);
    e.target = target;
    e.value = value;
    post(std::move(e));
  }

  // ---- focus (focus.cpp) ----
  void deliver();
  Form* input_form() const;                  // the form that takes keyboard input now
  Form* top_modal() const;                   // the innermost shown modal form (null: none)
  bool blocked(const Form& f) const;         // behind a modal form
  bool usable(const Form& f) const;          // takes the user's input now
  Control* key_target(const Form& f) const;  // the active control while it can hold the focus
  void focus(Control& c);                    // SetFocus once the checks passed
  Control* first_focus(const Form& f) const;
  Control* next_tab(const Form& f, Control* from, bool backward) const;
  void activate(Form& f);   // the user brings the form's window forward
  void to_front(Form& f);   // makes it the active form, last in the activation order
  void form_gone(Form& f);  // hidden or unloaded: pick the next active form
  void scrub(Control* c);

  // ---- routing input to its target (dispatch.cpp) ----
  void dispatch(const InputEvent& e);
  void key_down(const InputEvent& e);
  void key_up(const InputEvent& e);
  void ime_commit(const InputEvent& e);
  void typed_char(const InputEvent& e);
  void key_press(Control* target, Form& f, char16_t ch);
  bool form_key(Form& f, Control* t, int key, int shift);  // Tab, Enter, Esc
  bool shortcut(Form& f, int key, int shift);  // a menu shortcut: true when it took the key
  void mouse_down(const InputEvent& e);
  void dbl_press(const InputEvent& e);
  void mouse_up(const InputEvent& e);
  // MouseUp on the control, then its own response to the release (a Click ...) when `click`.
  void release(Control& c, const InputEvent& e, bool click);
  void press(Control& c, const InputEvent& e);
  void pick(const InputEvent& e);
  void scroll(const InputEvent& e);
  enum class MenuStep { Open, Choose, OpenAndChoose };
  void menu(const InputEvent& e, MenuStep step);
  std::vector<MenuItem*> menu_path(MenuItem& m);  // its top title first, `m` last
  void open_title(MenuItem& title);
  void close(const InputEvent& e);
  void resize(const InputEvent& e);
  void form_click(const InputEvent& e);
  void activate_window(const InputEvent& e);
  void window_state(const InputEvent& e);
  Control* input_target(const InputEvent& e) const;  // the control, when it takes input now

  // ---- the pointer: moves, drags and held presses (pointer.cpp) ----
  void pointer_press(const InputEvent& e);
  void pointer_move(const InputEvent& e);
  void pointer_release(const InputEvent& e);
  // What takes the pointer at an event's target and point: a control that can take input (a
  // disabled or hidden one passes it to its container, then the form), or the form when it takes
  // input now; hwnd 0 for nothing.
  PointerAt pointer_target(long hwnd, int x, int y) const;
  // The point of a target in another target's twips, when both lie on one form.
  std::optional<PointerAt> translate(const PointerAt& from, long to) const;
  void drag_to(const PointerAt& at);
  void drag_event(const PointerAt& at, Control& source, int state);
  void drop(const PointerAt& at, Control& source);
  void mouse_move(const PointerAt& at, int buttons, int shift);

  // ---- each kind's own response (reactions.cpp) ----
  void key_reaction(Control& c, int key, int shift);
  void char_reaction(Control& c, char16_t ch);
  void space_up_reaction(Control& c);
  void release_reaction(Control& c);  // a left click's release
  void click_caret(TextBox& b, const InputEvent& e);
  void list_step(ListControl& l, int to, bool user);
  // A multi-select list box: the user's click or Space on entry `to`, and a key that moves the
  // focus entry to `to`, with Shift and Ctrl as held.
  void multi_pick(ListBox& l, int to, int shift);
  void multi_move(ListBox& l, int to, int shift);
  void multi_key(ListBox& l, int key, int shift);
};

std::string utf8(ustring_view s);

}  // namespace qx::forms
