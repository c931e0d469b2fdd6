// The desktop's input method turned on or off from the program, for boxes whose IMEMode asks it.
#pragma once

#include <functional>

namespace qx::qt {

// Asks the input method that runs to turn itself on or off for the focused window: fcitx5 through
// its controller on the session bus, ibus through the focused context's input-mode property
// (mozc's) on its own bus. The calls do not wait for an answer; the state is looked at again
// for a few seconds and told again where the window's context had not taken it yet. When no
// such input method runs (or there is no bus), the switch does nothing.
std::function<void(bool on)> desktop_input_method_switch();

}  // namespace qx::qt
