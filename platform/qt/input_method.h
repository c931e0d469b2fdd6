// The desktop's input method turned on or off from the program, for boxes whose IMEMode asks it.
#pragma once

#include <functional>

namespace qx::qt {

// Asks the input method that runs, through its D-Bus control interface (fcitx5's controller), to
// turn itself on or off for the focused window. The calls do not wait for an answer; when no
// such input method runs (or there is no session bus), the switch does nothing.
std::function<void(bool on)> desktop_input_method_switch();

}  // namespace qx::qt
