// The desktop's input method turned on or off from the program, for boxes whose IMEMode asks it.
#pragma once

#include <functional>

namespace qx::qt {

// Asks the input method that runs, through its D-Bus control interface (fcitx5's controller), to
// turn itself on or off for the focused window. The calls do not wait for an answer; the state is
// looked at again and told again until the input method first shows the mode, and no longer: a
// mode the clerk sets after that stays. When no such input method runs (ibus offers no such
// interface), the switch does nothing.
std::function<void(bool on)> desktop_input_method_switch();

// What a switch talks to: `tell` turns the focused context's input method on or off; `state`, when
// there is one, answers (asynchronously) 1 while it is on, 0 while off, -1 when it cannot say.
struct InputMethodControl {
  std::function<void(bool on)> tell;
  std::function<void(std::function<void(int)> answer)> state;
};
// A switch that tells the control at once, then looks, at once and again (while the program holds
// the keyboard and no newer switch was asked), and tells again where the state is not as asked,
// until a look first finds the mode or the clerk presses a key in the program: from then on the
// mode is the clerk's, whenever the clerk changes it. Without a state to ask it tells once.
std::function<void(bool on)> input_method_switch(InputMethodControl control);

}  // namespace qx::qt
