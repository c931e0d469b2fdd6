// The Qt front end: shows the forms of a toolkit session in real windows and feeds a person's input
// back into the model. The model owns text, selection, caret, focus and the order of events; the
// windows only draw it and post raw input (keys, typed and input-method text, clicks, pointer
// moves, menu choices); the one thing they write back is where the user moved a window.
//
// A program:
//
//   int main(int argc, char** argv) {
//     return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
//       auto program = std::make_shared<Program>(s);  // builds its forms on the session
//       program->Show();
//       return program;  // kept until the loop ends, and gone before the session
//     });
//   }
//
// or, by hand, with a QApplication alive:
//
//   qx::forms::Session session;
//   qx::qt::FrontEnd front(session);   // becomes the session's host
//   session.call([&] { form.Show(); });
//   front.run();                       // until End or the last form unloads
//
// No handler of the program runs inside a Qt event handler: the windows only post input, and the
// model's loop dispatches it when Qt has returned (so the program end never crosses into Qt).
// Layout: a form's Width and Height are its client area below the menu bar; 15 twips a pixel.
// The session's clock follows the real time, so timers tick from Qt's event loop; modal forms and
// message boxes run nested loops.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/forms/forms.h"

class QWidget;

namespace qx::qt {

class Host;
class SignalWatch;

class FrontEnd : public forms::UiHost {
 public:
  // Needs a QApplication. Sets itself as the session's host until it is destroyed.
  explicit FrontEnd(forms::Session& session);
  ~FrontEnd() override;
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  forms::Session& session() const;
  // Runs the session's loop in the windows until the program ends or its last form unloads.
  void run();
  // Brings every window in line with the model (shown, caption, size, decorations, active window)
  // and repaints. Done whenever the loop waits; a test that pumps the session by hand calls it.
  void refresh();
  // What the loop does when it finds nothing queued: refresh, then open a menu or a combo box
  // list the user asked for (running it to its end). True when that may have posted input.
  bool idle();
  // The window showing `f` (null before its first show).
  QWidget* window(const forms::Form& f) const;
  // The desktop's end of the program: the session's end with `mode` (QueryUnload on every form,
  // then their Unload). The commit-data request (log-out, shut-down) asks it with vbAppWindows and
  // cancels the log-out when it answers false; SIGTERM and SIGHUP ask it with vbAppTaskManager
  // from Qt's loop (their handler only wakes it). False when a form refused, or when a box or a
  // dialog waits for the user's answer (the program then goes on). An open menu or list is
  // closed first. When every form unloaded, the program's loop ends; an end met inside one of
  // the program's handlers unwinds once Qt's loop has returned.
  bool end_session(int mode = forms::vbAppWindows);
  // Source of the session's clock in ms (default: real time since the front end started).
  void clock(std::function<std::int64_t()> now_ms);
  // What turns the desktop's input method on or off when a box with IMEMode 4 or 3 takes the
  // focus (default: the running input method's D-Bus control interface).
  void input_method_switch(std::function<void(bool on)> turn);
  // What asks the input method to commit its composition before a key or click that may move the
  // focus reaches the model (default: Qt's input method, commit() then reset()).
  void input_method_commit(std::function<void()> commit);
  // Whether a default printer exists for the hard copy (default: asks the desktop's print
  // system). Without one the copy is saved as a PDF file in the program folder (AppInfo::Path).
  void default_printer(std::function<bool()> exists);

  // ---- forms::UiHost ----
  int message_box(const forms::MsgBoxRequest& box) override;
  void beep() override;
  bool wait_for_input(forms::Form* modal) override;
  void idle_in_do_events() override;
  void keep_drawn() override;
  void show_help(const forms::ustring& file, long context) override;
  std::optional<forms::ustring> file_dialog(const forms::FileDialogRequest& request) override;
  forms::PrintResult print_form(forms::Form& f) override;
  std::vector<forms::ustring> screen_fonts() override;
  forms::ScreenSize screen_size() override;  // the primary screen's
  int drag_distance() override;              // the desktop's
  void form_shown(forms::Form& f) override;
  void form_hidden(forms::Form& f) override;
  void program_ended() override;

 private:
  std::unique_ptr<Host> host_;
  std::unique_ptr<SignalWatch> signals_;  // SIGTERM and SIGHUP, while this front end stands
  bool ending_ = false;                   // the forms are being asked to end
};

// Makes the QApplication, a session and its front end, runs `start` (which builds and shows the
// first form) as an outermost handler, then the loop. What `start` answers (null: nothing) is
// destroyed when the loop ends, while its session still stands. An error that escapes a handler
// is shown in a box and ends the program. Answers the process exit code.
int run_program(int argc, char** argv,
                const std::function<std::shared_ptr<void>(forms::Session&)>& start);

}  // namespace qx::qt
