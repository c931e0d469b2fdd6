// The tool-wide state of the analysis: one Tool per run, handed by reference to every routine.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/port.h"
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

struct Tool {
  // ---- start flags, recomputed at every full project choice ----
  bool BatchMode = false;
  bool ExternalStart = false;
  bool AddInStart = false;
  bool OmitInfo = false;

  // ---- settings fixed at start-up ----
  std::filesystem::path ProgramHost;   // the program folder on the host
  ustring ProgramFolder;               // the same as a Windows text, without a trailing "\"
  winapi::PathRules Paths;             // host "/" is Z:, other drives by "Drives"
  ustring Edition;                     // "ukz", "hhh", "dwf", "vvv" or any other text
  ustring ProductTitle = u"ZORNIKA";
  ustring ProductName = u"ZORNIKA";
  ustring WindowCaption = u"ＺＯＲＮＩＫＡ";
  ustring LibVariant = u"bas";         // "ios", "bas" or "old"
  ustring VersionText = u"5.49";
  ustring VersionLine = u"ZORNIKA バージョン 5.49";
  ustring LogFolder;                   // with a trailing "\"
  ustring SettingsStem;                // of the last successful settings read; empty: none

  // ---- project state ----
  ustring ProjectPath, ProjectFolder, ProjectTitle;
  std::vector<ustring> ProjectFileList;
  ustring FormPath, FormStem, FormFileName, FormFolder;
  ustring SummaryTablePath, SummaryModuleStem;
  int AnalysisCode = 0;
  ustring AnalysisMessage;

  ustring AnalysisMode;        // "", "Msg", "MsgLess" or "hhh"
  bool Kadeon = false;         // the summary table's Kadeon specification
  bool ProjectChanged = false;

  // The process never changes its own folder: the file dialog starts here.
  ustring CurrentDrive;   // "Z:"
  ustring CurrentFolder;  // "Z:\home\u"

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

class OpenFiles;

// Connects the neighbours to the real stand-ins: the log shown by the program of the settings key
// "LogViewer" in the program folder (xdg-open when empty), the Windows folder of
// GetWindowsDirectoryA, `files` closed at the end of the run, and `screen` as the main screen.
// The program's start-up calls it before ReadToolSettings.
void ConnectStandIns(Tool& tool, OpenFiles& files, MainScreenPort* screen);

// The program folder: ZORNIKAS_HOME when set, else the executable's folder.
std::filesystem::path ProgramFolderHost();
// Fixes the start-up settings from the settings file in the program folder: path rules
// ("Drives"), edition ("Spec"), titles, library variant ("Lib"), version line, log folder and
// analysis mode. The start folder becomes the current drive and folder.
void ReadToolSettings(Tool& tool, const std::filesystem::path& program_folder);

}  // namespace qx::analysis
