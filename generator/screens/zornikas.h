// The generator tool Zornikas: its main window, the screen that runs it, the help-message box,
// the port through which the analysis reaches them, and the tool's state. One object for the life
// of the program.
//
//   Zornikas z(session, folder);   // folder: the program folder (settings file, log, lock)
//   if (z.Start()) z.Show();       // false: another copy runs there; its box was shown
#pragma once

#include <filesystem>
#include <memory>

#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/help_box.h"
#include "generator/screens/line_drag.h"
#include "generator/screens/main_form.h"
#include "generator/screens/messages.h"
#include "generator/screens/option_detail.h"
#include "generator/screens/option_form.h"
#include "generator/screens/screen_port.h"
#include "generator/screens/type_list.h"
#include "platform/forms/forms.h"
#include "platform/winapi/system.h"
#include "screen/hooks.h"
#include "screen/screen.h"

namespace qx::tool_screens {

class Zornikas {
 public:
  Zornikas(forms::Session& session, std::filesystem::path program_folder);
  ~Zornikas();
  Zornikas(const Zornikas&) = delete;
  Zornikas& operator=(const Zornikas&) = delete;

  // Takes the program folder's lock and reads the start-up settings. False when another copy
  // runs from the folder: its critical box has been shown and nothing was written.
  bool Start();
  // Loads the main window (its load runs the start-up hook) and shows it.
  void Show();

  forms::Session& session;
  const std::filesystem::path folder;
  analysis::Tool tool;
  analysis::OpenFiles files;
  ScreenNotes notes;

 private:
  // The windows go with the program object, so no handler outlives what it calls.
  std::unique_ptr<MainForm> main_;
  std::unique_ptr<HelpBox> help_box_;

 public:
  MainForm& main;
  HelpBox& help_box;
  ScreenPort port;
  screen::Hooks hooks;
  std::unique_ptr<screen::Screen> screen;
  // The type column's pick list, made at start and only hidden between uses.
  std::unique_ptr<TypeNameList> type_list;
  // The drag of a line by its name box.
  std::unique_ptr<LineDrag> line_drag;

  // ---- the options dialogs (F7): made at start, only hidden between uses ----
  std::unique_ptr<OptionDetail> option_detail;
  std::unique_ptr<OptionForm> option_form;
  // ---- end of the options dialogs ----

 private:
  winapi::InstanceLock lock_;
};

}  // namespace qx::tool_screens
