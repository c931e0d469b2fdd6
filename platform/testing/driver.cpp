/*
 * Turns scripted user actions into events posted to a session and stands in as that session's
 * front end while they run. Input steps share one pattern: post, then settle(), which pumps the
 * session so handlers run before the step returns. While pumping, the session may call back into
 * message_box, file_dialog or wait_for_input, which consume answers and scripts queued beforehand.
 * Those answers must therefore be queued before the step that needs them. Pointer steps also share
 * the remembered position, button and shift, which release() uses to choose its target.
 */
#include "platform/testing/driver.h"

#include <stdexcept>
#include <utility>

namespace qx::testing {

using namespace qx::forms;

// The initializer list reads the current host before the body replaces it, so the destructor can
// put it back.
Driver::Driver(Session& s) : s_(s), previous_(s.host()) {
  s_.host(this);
  s_.logging(true);
}

Driver::~Driver() {
  // If another host has been installed since, it stays in place.
  if (s_.host() == this) s_.host(previous_);
}

Driver& Driver::run(const std::function<void()>& fn) {
  s_.call(fn);
  return settle();
}

Driver& Driver::settle() {
  s_.pump();
  return *this;
}

namespace {

// The virtual-key code a typed ASCII character comes from, and whether Shift is held for it.
std::pair<int, int> key_of(char16_t c) {
  // For example, 'a' is 97 and gives 65, the code 'A' has too; only the shift tells them apart.
  if (c >= u'a' && c <= u'z') return {c - 32, 0};
  if (c >= u'A' && c <= u'Z') return {c, ShiftMask};
  if (c >= u'0' && c <= u'9') return {c, 0};
  switch (c) {
    case u' ': return {VK_SPACE, 0};
    case u'\r': return {VK_RETURN, 0};
    case u'\b': return {VK_BACK, 0};
    case u'-': return {189, 0};
    case u'.': return {190, 0};
    case u',': return {188, 0};
    case u'/': return {191, 0};
    default: return {VK_PROCESSKEY, 0};  // punctuation: the layout is not modelled
  }
}

}  // namespace

Driver& Driver::type(text::ustring_view t) {
  size_t i = 0;
  while (i < t.size()) {
    // A run of characters from 0x80 up goes as one commit, so "a日本b" becomes a keystroke, one
    // commit of two characters and a keystroke. Surrogate halves are above 0x80 too, so a pair is
    // never split.
    if (t[i] >= 0x80) {
      size_t j = i;
      while (j < t.size() && t[j] >= 0x80) ++j;
      ime(t.substr(i, j - i));
      i = j;
      continue;
    }
    auto [vk, shift] = key_of(t[i]);
    s_.post_key_down(vk, shift, t[i]);
    s_.post_key_up(vk, shift);
    // Settling after each keystroke lets its handlers finish, including any focus change, before
    // the next character is posted.
    settle();
    ++i;
  }
  return *this;
}

Driver& Driver::key(int vk, int shift) {
  s_.post_key_down(vk, shift, key_char(vk, shift));
  s_.post_key_up(vk, shift);
  return settle();
}

Driver& Driver::key_down(int vk, int shift) {
  s_.post_key_down(vk, shift, key_char(vk, shift));
  return settle();
}

Driver& Driver::key_up(int vk, int shift) {
  s_.post_key_up(vk, shift);
  return settle();
}

Driver& Driver::ime(text::ustring_view t, text::ustring_view reading) {
  s_.post_ime_commit(t, reading);
  return settle();
}

Driver& Driver::click(Control& c, int x, int y, int button, int shift) {
  s_.post_click(c, button, shift, x, y);
  return settle();
}

Driver& Driver::click_text(TextBox& box, int caret) {
  s_.post_click(box, LeftButton, 0, -1, -1, false, caret);
  return settle();
}

Driver& Driver::click_form(Form& f, int button) {
  s_.post_form_click(f, button);
  return settle();
}

Driver& Driver::dbl_click(Control& c) {
  // Both clicks are queued before the session is pumped; the second carries the double-click flag.
  s_.post_click(c);
  s_.post_click(c, LeftButton, 0, -1, -1, true);
  return settle();
}

Driver& Driver::pick(ListControl& list, int entry, int shift) {
  s_.post_pick(list, entry, shift);
  return settle();
}

Driver& Driver::dbl_pick(ListBox& list, int entry) {
  s_.post_pick(list, entry);
  s_.post_click(list, LeftButton, 0, -1, -1, true);
  return settle();
}

Driver& Driver::scroll(VScrollBar& bar, int value) {
  s_.post_scroll(bar, value);
  return settle();
}

Driver& Driver::press(Control& c, int x, int y, int button, int shift) {
  // The target is kept as an hwnd, not a pointer, because handlers run between the steps and
  // release() looks it up afresh.
  pointer_at_ = c.hwnd();
  pointer_x_ = x;
  pointer_y_ = y;
  held_ = button;
  held_shift_ = shift;
  s_.post_mouse_press(c, button, shift, x, y);
  return settle();
}

Driver& Driver::move(Control& c, int x, int y) {
  pointer_at_ = c.hwnd();
  pointer_x_ = x;
  pointer_y_ = y;
  s_.post_mouse_move(c, held_, held_shift_, x, y);
  return settle();
}

Driver& Driver::move(Form& f, int x, int y) {
  pointer_at_ = f.hwnd();
  pointer_x_ = x;
  pointer_y_ = y;
  s_.post_mouse_move(f, held_, held_shift_, x, y);
  return settle();
}

Driver& Driver::move_outside() {
  pointer_at_ = 0;
  s_.post_mouse_move_outside(held_, held_shift_);
  return settle();
}

Driver& Driver::release() {
  // Clears the held button before the handlers run, while the posted event still carries the old
  // one; later moves then report no button.
  const int button = std::exchange(held_, 0);
  if (Control* c = s_.from_hwnd(pointer_at_))
    s_.post_mouse_release(*c, button, held_shift_, pointer_x_, pointer_y_);
  else if (Form* f = s_.form_from_hwnd(pointer_at_))
    s_.post_mouse_release(*f, button, held_shift_, pointer_x_, pointer_y_);
  else
    s_.post_mouse_release_outside(button, held_shift_);
  return settle();
}

Driver& Driver::menu(MenuItem& entry) {
  s_.post_menu(entry);
  return settle();
}

Driver& Driver::open_menu(MenuItem& title) {
  s_.post_menu_open(title);
  return settle();
}

Driver& Driver::choose_menu(MenuItem& entry) {
  s_.post_menu_choose(entry);
  return settle();
}

Driver& Driver::activate(Form& f) {
  s_.post_activate(f);
  return settle();
}

Driver& Driver::window_state(Form& f, int state) {
  s_.post_window_state(f, state);
  return settle();
}

Driver& Driver::close(Form& f, int mode) {
  s_.post_close(f, mode);
  return settle();
}

bool Driver::end_session(int mode) {
  const bool may_end = s_.end_session(mode);
  settle();
  return may_end;
}

Driver& Driver::resize(Form& f, int width, int height) {
  s_.post_resize(f, width, height);
  return settle();
}

Driver& Driver::tick(std::int64_t ms) {
  // The end is fixed before anything runs. From 100 with ms 50 and a timer due at 120, 140 and
  // 160, the clock stops at 120 and 140, then lands on 150.
  std::int64_t end = s_.now() + ms;
  settle();
  for (;;) {
    // Asked again on each pass, since the handlers just run may have started or stopped timers. A
    // negative value means none is due.
    std::int64_t due = s_.next_timer_due();
    if (due < 0 || due > end || s_.ended()) break;
    s_.set_time(due);
    settle();
  }
  s_.set_time(end);
  return settle();
}

Driver& Driver::answer_box(int answer) {
  answers_.push_back(answer);
  return *this;
}

Driver& Driver::answer_file(std::optional<text::ustring> path) {
  files_.push_back(std::move(path));
  return *this;
}

std::optional<text::ustring> Driver::file_dialog(const FileDialogRequest& request) {
  // Checked before the request is recorded, so file_dialogs() lists answered dialogs only. A
  // queued nullopt is a cancel, not a missing answer.
  if (files_.empty())
    throw std::logic_error("file dialog with no queued answer: " + text::to_utf8(request.title));
  dialogs_.push_back(request);
  auto a = std::move(files_.front());
  files_.pop_front();
  return a;
}

Driver& Driver::in_modal(std::function<void(Driver&)> script) {
  scripts_.push_back(std::move(script));
  return *this;
}

Lines Driver::log_of(std::initializer_list<std::string> events) const {
  Lines out;
  for (const auto& line : s_.log())
    for (const auto& e : events)
      if (line == e || line.rfind(e + " ", 0) == 0) {
        out.push_back(line);
        // A line matching several names is still listed once.
        break;
      }
  return out;
}

int Driver::beeps() const { return static_cast<int>(log_of({"Beep"}).size()); }

int Driver::message_box(const MsgBoxRequest& box) {
  if (answers_.empty() && box_fallback_) answers_.push_back(box_fallback_(box));
  if (answers_.empty())
    throw std::logic_error("message box with no queued answer: " + text::to_utf8(box.prompt));
  int a = answers_.front();
  answers_.pop_front();
  boxes_.push_back({box, a});
  return a;
}

bool Driver::wait_for_input(Form* modal) {
  // The fallback is copied into the queue, so it remains for the next modal form.
  if (modal && scripts_.empty() && modal_fallback_) scripts_.push_back(modal_fallback_);
  if (!modal || scripts_.empty())
    throw std::logic_error("form " + (modal ? text::to_utf8(modal->Name()) : std::string("?")) +
                           " waits for input and no script is queued");
  auto script = std::move(scripts_.front());
  // Removed before it runs, so a modal form opened by the script takes the next script instead of
  // this one again.
  scripts_.pop_front();
  script(*this);
  return true;
}

void Driver::idle_in_do_events() {
  if (idle_advance_ <= 0) return;
  std::int64_t due = s_.next_timer_due();
  // Moves the clock forward only: with a limit of 100, a tick 80 ahead is jumped to, while one 150
  // ahead leaves the time alone.
  if (due > s_.now() && due - s_.now() <= idle_advance_) s_.set_time(due);
}

void Driver::show_help(const text::ustring& file, long context) {
  helps_.emplace_back(file, context);
}

PrintResult Driver::print_form(Form& f) {
  prints_.push_back({f.Name(), f.MousePointer(), print_result_});
  return print_result_;
}

}  // namespace qx::testing
