// The run log and the reporter every analysis and generation message goes through, and the end
// of a run.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "generator/analysis/tool/form_in_hand.h"
#include "generator/analysis/tool/port.h"
#include "generator/analysis/tool/project_in_hand.h"
#include "generator/analysis/tool/start_settings.h"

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
  // Opens the file at the run's first line; true when it is open now. A link that leads nowhere
  // is not followed: the log would be made wherever it points.
  bool Open(const std::filesystem::path& file, bool append);
  void MarkFailed(ustring reason) {
    state_ = State::Failed;
    if (failure_.empty()) failure_ = std::move(reason);
  }
  void Write(std::string_view bytes);
  void Close();
  // Why the log could not be opened or a line not written; "" while nothing failed. The run goes
  // on regardless; only a run without a window says it.
  const ustring& failure() const { return failure_; }

 private:
  State state_ = State::NotOpened;
  int fd_ = -1;
  std::filesystem::path path_;
  ustring failure_;
};

// The run log and what a report and the end of a run go through: the settings that name the log
// and pick a report's box, the project whose abort is logged, the form's summary model, the main
// screen, and the neighbours the end of a run hands over to.
struct RunLog {
  RunLog(const StartSettings& settings, const ProjectInHand& project, const FormInHand& form)
      : Settings(settings), Project(project), Form(form) {}

  const StartSettings& Settings;
  const ProjectInHand& Project;
  const FormInHand& Form;

  RunLogFile Log;
  MainScreenPort* Screen = nullptr;
  // Shows the run log (a host file) without waiting; empty: no viewer.
  std::function<void(const std::filesystem::path& log)> ShowLog;
  // Whether the person at the window was told that the log cannot be written.
  bool LogFailureTold = false;
  // The hand-back of the project to the development environment.
  std::function<void()> HandBack;
  // Closes every file the tool still holds open.
  std::function<void()> CloseFiles;

  MainScreenPort& screen() const;
};

// "ZORNIKA.LOG", or "QUELLOR.LOG" in the editions ukz and hhh.
ustring LogName(const StartSettings& settings);
// The log's host file: the log folder and the log name through the path rules.
std::optional<std::filesystem::path> LogFile(const StartSettings& settings);

// The transcript of the development environment (a ModelShell's) beside the log: the log's stem
// and ".IDE".
std::optional<std::filesystem::path> IdeTranscriptFile(const StartSettings& settings);

// One line of the log, in CP932 with CR LF ("?" for a character with no CP932 form). The run's
// first line opens the log: appending in batch mode, else anew. After FinishRun closed it a line
// is appended. The log file keeps the first failure's reason; outside batch mode the first
// failure is said in a box (LogFailureText), once, and the run goes on without its log.
void LogWrite(RunLog& log, ustring_view text);
// "ログファイル <path> に書き込めません。(<reason>)": what a run says of a log it cannot write.
ustring LogFailureText(const RunLog& log);
// The log line of a report: severity mark, button digit, a blank and the text.
ustring ReporterLine(ustring_view text, int style);
// Logs the report and, by the start flags, edition, Kadeon flag and analysis mode, shows it in a
// box titled with the product title. Answers the box's answer, or 6 when none was shown.
int MsgReport(RunLog& log, ustring_view text, int style, bool no_box = false);

// "● " & project path & " に関する処理が中断されました。"
ustring AbortLine(const RunLog& log);
// Ends the run: the closing rule, the hand-back when the tool was started from the development
// environment (HandBackProject, or the log's HandBack when set), the log and the tool's files
// closed, and with `show_log` outside batch mode the log shown when this run wrote it whole (a
// log it could not write is left unshown). The caller ends the program afterwards.
void FinishRun(RunLog& log, bool show_log);
// Gives up the run: the abort line, FinishRun(True), and the program ends.
[[noreturn]] void AbortRun(RunLog& log);

}  // namespace qx::analysis
