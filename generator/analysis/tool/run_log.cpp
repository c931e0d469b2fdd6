#include "generator/analysis/tool/run_log.h"

#include "generator/analysis/tool/hand_back.h"
#include "generator/analysis/tool/helpers.h"
#include "runtime/runtime.h"

namespace qx::analysis {

ustring LogName(const StartSettings& settings) {
  return settings.Edition == u"ukz" || settings.Edition == u"hhh" ? u"QUELLOR.LOG" : u"ZORNIKA.LOG";
}

std::optional<std::filesystem::path> LogFile(const StartSettings& settings) {
  return winapi::HostPath(settings.LogFolder + LogName(settings), settings.Paths);
}

std::optional<std::filesystem::path> IdeTranscriptFile(const StartSettings& settings) {
  return winapi::HostPath(settings.LogFolder + PathNoExt(LogName(settings)) + u".IDE", settings.Paths);
}

void LogWrite(Tool& tool, ustring_view text) {
  if (tool.Log.state() == RunLogFile::State::NotOpened) {
    const auto file = LogFile(tool);
    if (!file || !tool.Log.Open(*file, tool.BatchMode)) tool.Log.MarkFailed();
  }
  tool.Log.Write(text::to_cp932_lossy(ustring(text) + u"\r\n"));
}

ustring ReporterLine(ustring_view text, int style) {
  static constexpr ustring_view kMarks = u" X?!*    ";
  const int s = style & 127;
  return ustring(1, kMarks[s / 16]) + static_cast<char16_t>(u'0' + s % 8) + u" " + ustring(text);
}

int MsgReport(Tool& tool, ustring_view text, int style, bool no_box) {
  const int s = style & 127;
  const int o = tool.OmitInfo ? 1 : 0;
  // Omitted information messages leave no trace in edition hhh.
  if (!(tool.Edition == u"hhh" && s / 16 + o > 4)) LogWrite(tool, ReporterLine(text, style));
  if (s / 16 + o > 4 || tool.BatchMode || no_box) return forms::vbYes;
  // A Kadeon summary table boxes only critical reports outside the analysis.
  if (tool.Kadeon && s >= 32 && tool.AnalysisMode != u"Msg") return forms::vbYes;
  return runtime::QX_MsgBox(text, style, tool.ProductTitle);
}

ustring AbortLine(const Tool& tool) {
  return u"● " + ShownPath(tool, tool.ProjectPath) + u" に関する処理が中断されました。";
}

void FinishRun(Tool& tool, bool show_log) {
  LogWrite(tool, ustring(80, u'-'));
  const ustring command =
      forms::Session::has_current() ? text::Trim(forms::App().Command) : ustring();
  // Started from the development environment: the project goes back to it. A HandBack set by the
  // caller takes the place of the environment's own.
  if (!command.empty() && !tool.ExternalStart) {
    if (tool.HandBack)
      tool.HandBack();
    else
      HandBackProject(tool);
  }
  tool.Log.Close();
  if (tool.CloseFiles) tool.CloseFiles();
  if (show_log && !tool.BatchMode && tool.ShowLog)
    if (const auto file = LogFile(tool)) tool.ShowLog(*file);
}

void AbortRun(Tool& tool) {
  LogWrite(tool, AbortLine(tool));
  FinishRun(tool, true);
  forms::End();
}

}  // namespace qx::analysis
