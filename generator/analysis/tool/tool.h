// The tool-wide state of the analysis: one Tool per run, handed by reference to the routines that
// need more than one of its parts.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/tool/form_in_hand.h"
#include "generator/analysis/tool/port.h"
#include "generator/analysis/tool/project_in_hand.h"
#include "generator/analysis/tool/start_settings.h"
#include "platform/text/text.h"
#include "platform/winapi/paths.h"

namespace qx::analysis {

// The run log's file: opened by its first line, closed by FinishRun.
class RunLogFile {
 public:
  enum class State { NotOpened, Open, Failed, Closed };
  RunLogFile() = default;
  ~RunLogFile();
  RunLogFile(const RunLogFile&) = delete;
  RunLogFile& operator=(const RunLogFile&) = delete;

  State state() const { return state_; }
  // Opens the file at the run's first line; true when it is open now.
  bool Open(const std::filesystem::path& file, bool append);
  void MarkFailed() { state_ = State::Failed; }
  void Write(std::string_view bytes);
  void Close();

 private:
  State state_ = State::NotOpened;
  int fd_ = -1;
  std::filesystem::path path_;
};

// The tool's state in the parts the stages own: the start flags and settings, the project in hand
// and the form in hand (with its summary state) are plain data a routine takes alone when it needs
// no more; the run log, the screen-side state and the neighbours are the Tool's own.
struct Tool : StartSettings, ProjectInHand, FormInHand {
  // ---- start-up ----
  int DragLine = -1;   // the detail line being dragged to a new place; -1 none
  int DragLimit = 0;   // twips: the bottom of the shown detail rows, fixed when the screen opens

  // ---- main-screen rows ----
  // Set by a project selection, the reset and select commands and the application-type list's
  // load: the cursor's next run passes over the head counts to the lines, once.
  bool SelectionFlag = false;

  // ---- help-message box ----
  int HelpBoxStep = 0;  // 0 none, 1 pause, 98 focus back to the main screen, 99 show the box
  bool HelpBoxHelpMode = false;
  bool HelpBoxShownBefore = false;

  RunLogFile Log;

  // ---- neighbours, set at start ----
  MainScreenPort* Screen = nullptr;
  // Shows the run log (a host file) without waiting; empty: no viewer.
  std::function<void(const std::filesystem::path& log)> ShowLog;
  // The hand-back of the project to the development environment.
  std::function<void()> HandBack;
  // Closes every file the tool still holds open.
  std::function<void()> CloseFiles;
  // The Windows folder as GetWindowsDirectoryA answers it ("" when there is none).
  std::function<ustring()> WindowsDirectory;

  MainScreenPort& screen() const;
};

}  // namespace qx::analysis
