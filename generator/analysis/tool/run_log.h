// The run log and the reporter every analysis and generation message goes through, and the end
// of a run.
#pragma once

#include <filesystem>
#include <optional>

#include "generator/analysis/tool/start_settings.h"
#include "generator/analysis/tool/tool.h"

namespace qx::analysis {

// "ZORNIKA.LOG", or "QUELLOR.LOG" in the editions ukz and hhh.
ustring LogName(const StartSettings& settings);
// The log's host file: the log folder and the log name through the path rules.
std::optional<std::filesystem::path> LogFile(const StartSettings& settings);

// The transcript of the development environment (a ModelShell's) beside the log: the log's stem
// and ".IDE".
std::optional<std::filesystem::path> IdeTranscriptFile(const StartSettings& settings);

// One line of the log, in CP932 with CR LF ("?" for a character with no CP932 form). The run's
// first line opens the log: appending in batch mode, else anew. After FinishRun closed it a line
// is appended. Failures are never reported.
void LogWrite(Tool& tool, ustring_view text);
// The log line of a report: severity mark, button digit, a blank and the text.
ustring ReporterLine(ustring_view text, int style);
// Logs the report and, by the start flags, edition, Kadeon flag and analysis mode, shows it in a
// box titled with the product title. Answers the box's answer, or 6 when none was shown.
int MsgReport(Tool& tool, ustring_view text, int style, bool no_box = false);

// "● " & project path & " に関する処理が中断されました。"
ustring AbortLine(const Tool& tool);
// Ends the run: the closing rule, the hand-back when the tool was started from the development
// environment (HandBackProject, or the tool's HandBack when set), the log and the tool's files
// closed, and with `show_log` outside batch mode the log shown. The caller ends the program
// afterwards.
void FinishRun(Tool& tool, bool show_log);
// Gives up the run: the abort line, FinishRun(True), and the program ends.
[[noreturn]] void AbortRun(Tool& tool);

}  // namespace qx::analysis
