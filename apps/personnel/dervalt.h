// The personnel-change program Dervalt: its window, the screen that runs it and the hooks the
// screen calls. One object for the life of the program.
//
//   Dervalt dervalt(session, folder);   // folder: the program folder, where its data files lie
//   dervalt.Show();                     // loads the window; the first timer tick starts it
#pragma once

#include <filesystem>
#include <memory>

#include "platform/forms/forms.h"
#include "screen/screen.h"

namespace qx::personnel {

class Dervalt {
 public:
  Dervalt(qx::forms::Session& session, std::filesystem::path folder);
  ~Dervalt();
  Dervalt(const Dervalt&) = delete;
  Dervalt& operator=(const Dervalt&) = delete;

  // Loads and shows the window.
  void Show();

  qx::forms::Session& session;
  const std::filesystem::path folder;

 private:
  // The window goes with the program object, so no handler outlives the screen it calls.
  std::unique_ptr<qx::forms::Form> window_;

 public:
  qx::forms::Form& form;
  // Read by the screen at every call: a hook added here before the first timer tick is used.
  qx::screen::Hooks hooks;
  std::unique_ptr<qx::screen::Screen> screen;
};

}  // namespace qx::personnel
