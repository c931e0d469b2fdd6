// The headless driver: drives a toolkit session as a user would and records what happened.
//
//   forms::Session s;
//   testing::Driver d(s);          // becomes the session's front end, logging on
//   d.run([&] { main_form.Show(); });
//   d.type(u"123").key(VK_RETURN).key(VK_F5, ShiftMask).click(button).menu(entry).tick(10);
//   d.answer_box(vbOK);           // queued before the step that shows the box
//   EXPECT_EQ(d.log(), (Lines{"KeyDown A 49 0", ...}));
//
// Every input step posts its events and pumps the session until nothing is left to do, so the
// log is complete when the step returns. A message box with no queued answer, or a modal form
// waiting with no queued script, fails the test with an exception naming it.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/forms.h"

namespace qx::testing {

using Lines = std::vector<std::string>;

struct BoxSeen {
  forms::MsgBoxRequest box;
  int answer = 0;
};

// A hard copy the program asked for.
struct PrintSeen {
  text::ustring form;     // the form's name
  int mouse_pointer = 0;  // the form's MousePointer while it printed
  forms::PrintResult result;
};

class Driver : public forms::UiHost {
 public:
  explicit Driver(forms::Session& s);
  ~Driver() override;
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  forms::Session& session() const { return s_; }

  // ---- program code ----
  // Runs `fn` as the toolkit runs an event handler (e.g. showing the main form), then settles.
  Driver& run(const std::function<void()>& fn);
  // Pumps until no input is queued and no timer is due.
  Driver& settle();

  // ---- keyboard ----
  // Types text: each character is a keystroke (ASCII) or, for other characters, text committed
  // by the input method (one KeyDown 229, then one KeyPress per character).
  Driver& type(text::ustring_view text);
  // A whole keystroke: KeyDown (with the character the key gives), KeyUp.
  Driver& key(int vk, int shift = 0);
  Driver& key_down(int vk, int shift = 0);
  Driver& key_up(int vk, int shift = 0);
  // Text committed by the input method together with its reading.
  Driver& ime(text::ustring_view text, text::ustring_view reading = {});

  // ---- mouse and commands ----
  Driver& click(forms::Control& c, int x = -1, int y = -1, int button = forms::LeftButton,
                int shift = 0);
  // A left click in a text box's text, on the character boundary `caret` as the front end drew it.
  Driver& click_text(forms::TextBox& box, int caret);
  // A click on the bare area of a form.
  Driver& click_form(forms::Form& f, int button = forms::LeftButton);
  Driver& dbl_click(forms::Control& c);
  // Clicks entry `entry` of a list box (with `shift`: ShiftMask, CtrlMask held), or chooses it
  // in a combo box's list.
  Driver& pick(forms::ListControl& list, int entry, int shift = 0);
  Driver& dbl_pick(forms::ListBox& list, int entry);
  Driver& scroll(forms::VScrollBar& bar, int value);
  // The pointer step by step, as a hand moves it (a press on a control with DragMode automatic
  // and a move beyond the drag distance drag it). Coordinates are twips of what the pointer is
  // over: a control's own, a form's client area.
  Driver& press(forms::Control& c, int x = 0, int y = 0, int button = forms::LeftButton,
                int shift = 0);
  // Moves the pointer over a control, over the bare area of a form or out of every window, with
  // the button pressed last still held (none after the release).
  Driver& move(forms::Control& c, int x, int y);
  Driver& move(forms::Form& f, int x, int y);
  Driver& move_outside();
  // Lets the held button go where the pointer is.
  Driver& release();
  // Chooses a menu entry through its titles (each title's Click runs first).
  Driver& menu(forms::MenuItem& entry);
  // Opens a menu title (its Click) and closes it again without a choice.
  Driver& open_menu(forms::MenuItem& title);
  // Chooses an entry from the menu open_menu opened (no second Click of its title).
  Driver& choose_menu(forms::MenuItem& entry);
  Driver& close(forms::Form& f, int mode = forms::vbFormControlMenu);
  // The desktop logs out (or a signal ends the program): true when every form let it end.
  bool end_session(int mode = forms::vbAppWindows);
  Driver& resize(forms::Form& f, int width, int height);
  // The user brings the form's window forward.
  Driver& activate(forms::Form& f);
  // The user minimises, maximises or restores the form's window.
  Driver& window_state(forms::Form& f, int state);

  // ---- time ----
  // Moves the virtual clock on by `ms`, dispatching each timer tick as it falls due.
  Driver& tick(std::int64_t ms);
  Driver& tick(std::chrono::milliseconds ms) { return tick(ms.count()); }
  // Lets a program that waits for a timer in a DoEvents loop move on: each DoEvents that finds
  // nothing to do moves the clock to the next tick (never for more than `max_ms`).
  void advance_in_do_events(std::int64_t max_ms) { idle_advance_ = max_ms; }

  // ---- answers ----
  Driver& answer_box(int answer);
  // The file chosen in the next common file dialog (nothing: the user cancels).
  Driver& answer_file(std::optional<text::ustring> path);
  // The screen fonts the front end reports.
  void fonts(std::vector<text::ustring> names) { fonts_ = std::move(names); }
  // The screen the front end reports (Screen.Width, Screen.Height): fixed, 1024 x 768 pixels at
  // 15 twips a pixel unless a test gives another.
  void screen(forms::ScreenSize twips) { screen_ = twips; }
  // What every hard copy from now on answers (default: printed on paper). A failing printer is
  // {error}; a saved copy {"", file}.
  void print_result(forms::PrintResult r) { print_result_ = std::move(r); }
  // A script run when a modal form waits for input (first queued, first used).
  Driver& in_modal(std::function<void(Driver&)> script);
  // Answers every message box for which no answer is queued, and runs `script` for every modal
  // form for which no script is queued: a walk of random commands cannot know its boxes ahead.
  // Empty functions make a box or a modal form without its answer an error again.
  void answer_unqueued(std::function<int(const forms::MsgBoxRequest&)> box,
                       std::function<void(Driver&)> modal) {
    box_fallback_ = std::move(box);
    modal_fallback_ = std::move(modal);
  }
  size_t boxes_pending() const { return answers_.size(); }
  size_t modals_pending() const { return scripts_.size(); }

  // ---- what happened ----
  Lines log() const { return s_.log(); }
  // Only the lines that begin with one of the given event names ("GotFocus", "Beep" ...).
  Lines log_of(std::initializer_list<std::string> events) const;
  Lines focus_log() const { return log_of({"GotFocus", "LostFocus"}); }
  void clear_log() { s_.clear_log(); }
  int beeps() const;
  const std::vector<BoxSeen>& boxes() const { return boxes_; }
  const std::vector<forms::FileDialogRequest>& file_dialogs() const { return dialogs_; }
  std::vector<std::pair<text::ustring, long>> helps() const { return helps_; }
  const std::vector<PrintSeen>& prints() const { return prints_; }
  forms::Control* focus() const { return s_.ActiveControl(); }
  bool ended() const { return s_.ended(); }
  // How often a long step let the windows repaint.
  int kept_drawn() const { return kept_drawn_; }
  // Runs `look` each time a long step lets the windows repaint, as the window system paints then.
  void on_keep_drawn(std::function<void()> look) { on_keep_drawn_ = std::move(look); }

  // ---- UiHost ----
  int message_box(const forms::MsgBoxRequest& box) override;
  void beep() override {}
  bool wait_for_input(forms::Form* modal) override;
  void idle_in_do_events() override;
  void keep_drawn() override {
    ++kept_drawn_;
    if (on_keep_drawn_) on_keep_drawn_();
  }
  void show_help(const text::ustring& file, long context) override;
  std::optional<text::ustring> file_dialog(const forms::FileDialogRequest& request) override;
  forms::PrintResult print_form(forms::Form& f) override;
  std::vector<text::ustring> screen_fonts() override { return fonts_; }
  forms::ScreenSize screen_size() override { return screen_; }

 private:
  forms::Session& s_;
  forms::UiHost* previous_;
  std::deque<int> answers_;
  std::function<int(const forms::MsgBoxRequest&)> box_fallback_;
  std::function<void(Driver&)> modal_fallback_;
  std::deque<std::optional<text::ustring>> files_;
  std::vector<forms::FileDialogRequest> dialogs_;
  std::vector<text::ustring> fonts_;
  forms::ScreenSize screen_{};
  std::deque<std::function<void(Driver&)>> scripts_;
  std::vector<BoxSeen> boxes_;
  std::vector<std::pair<text::ustring, long>> helps_;
  forms::PrintResult print_result_;
  std::vector<PrintSeen> prints_;
  std::int64_t idle_advance_ = 0;
  long pointer_at_ = 0;  // hwnd of the control or form under the pointer (0: outside)
  int pointer_x_ = 0, pointer_y_ = 0;
  int kept_drawn_ = 0;
  std::function<void()> on_keep_drawn_;
  int held_ = 0, held_shift_ = 0;  // the button held since the press, with its shift
};

}  // namespace qx::testing
