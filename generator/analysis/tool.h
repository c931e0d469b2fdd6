// The tool-wide state of the analysis: one Tool per run, handed by reference to every routine.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/ctl_table.h"
#include "generator/analysis/port.h"
#include "generator/analysis/summary_state.h"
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

  // ---- start-up ----
  int DragLine = -1;   // the detail line being dragged to a new place; -1 none
  int DragLimit = 0;   // twips: the bottom of the shown detail rows, fixed when the screen opens

  // ---- project state ----
  ustring ProjectPath, ProjectFolder, ProjectTitle;
  std::vector<ustring> ProjectFileList;
  ustring FormPath, FormStem, FormFileName, FormFolder;
  ustring SummaryTablePath, SummaryModuleStem;
  int AnalysisCode = 0;
  ustring AnalysisMessage;

  // ---- project choice and analysis driver ----
  // The main screen's Ready as the analysis found it; the closing steps and the form choice give
  // it back.
  bool SavedReady = false;
  ustring DocVbpFolder;  // the DocVbpPath setting, upper-cased, ending in "\"; "\" when not given

  // ---- form choice ----
  // One form module of the project as the choice list shows it: "name; path".
  struct FormChoice {
    ustring text;
    bool selected = false;
  };
  std::vector<FormChoice> FormList;  // in project-file order
  int FormSlctCursor = 0;            // where FormSlctGetItem starts looking
  bool FormSlctAccepted = false;     // the dialog was left with OK
  bool FirstChoice = false;          // the next select is the run's first (set by the open hook)
  bool OtrListAccepted = false;      // the general-routine list was left with OK

  // ---- summary table and item list ----
  SmrOptions Smr;      // the stored option values, title and specification ID
  SmrDetails Details;  // the detail-line counts of MaxDetails
  ustring AppType;     // one of the four kinds of application, or ""
  // Event names bound to F1..F12 (entries 1 to 12) and SF1..SF12 (13 to 24); entry k at [k - 1].
  std::array<ustring, 24> FuncKeyTable;
  // Per item: section index, event flags, element tag, full name; and the statement's columns.
  std::vector<ustring> ItemList, ItemRestList;
  ItemCounts Items;

  // ---- summary writing ----
  // The settings' SmrPath and ModPath folders the form analysis placed the two files in, each
  // with its trailing "\"; "" or "\" when not given. The summary writer writes only below these
  // and the project folder.
  ustring SmrPathFolder, ModPathFolder;

  // ---- generation and hand-back ----

  // ---- main-screen rows ----
  // Set by a project selection, the reset and select commands and the application-type list's
  // load: the cursor's next run passes over the head counts to the lines, once.
  bool SelectionFlag = false;

  // ---- modules and routines ----
  // The equates ("REM EQU " name "=" value) of the module being read, in the order found.
  struct Equate {
    ustring name, value;
  };
  std::vector<Equate> EquateTable;
  ustring FormAlias;  // the value of the equate named like FormBaseName; "" when none
  // What the module reader sets for each routine header it hands to RoutineRegister.
  bool RoutinePrivate = false, RoutineStatic = false;
  ustring RoutineKind;  // "Sub " or "Function "
  // The recognised event routines: kind letter "_" object ";" event ":" ParameterKey "?" module
  // path, sorted by the upper-cased entries; the parallel list holds each routine's declared name.
  std::vector<ustring> RoutineTable, RoutineNameList;
  // Derivations "source,target" (full control names), sorted by the upper-cased texts.
  std::vector<ustring> DerivedList;
  // The general routines: kind word & declaration, in the list's sorted order; kept until the
  // next project choice.
  std::vector<ustring> GnrlRoutine;

  // ---- menu replacement and form copy ----
  ustring MenuTemplatePath;  // the last template form chosen; offered again at the next use
  bool MenuReplaced = false;  // the form's menus were replaced: the generation re-analyses it
  bool OpenNoticeSilenced = false;  // the developer declined further notices of open failures
  // The outcome of the last FileCopyKeepAttr: 0 and "" after a good copy.
  int FileCopyError = 0;
  ustring FileCopyErrorText;

  // ---- the analysed form ----
  std::vector<CtlRecord> CtlTable;
  std::vector<int> ScreenOrder;
  ustring FormObjectName, FormBaseName;
  ustring FormProcName;  // "_" & FormBaseName: the program-summary procedure's name
  float FormClientHeight = 0, FormClientWidth = 0;  // twips; the reader sets the height
  int FormHeadCount = 0, FormBodyCount = 0, FormEBodyCount = 0, FormTailCount = 0;
  int FormItemTotal = 0;  // the four counts' sum
  // Data items on the tabs of SS_TAB: the tab number as two digits, then the item's name.
  std::vector<ustring> SSTabItemList;

  ustring AnalysisMode;        // "", "Msg", "MsgLess" or "hhh"
  bool Kadeon = false;         // the summary table is of the Kadeon model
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
