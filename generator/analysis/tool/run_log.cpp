#include "generator/analysis/tool/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "generator/analysis/tool/hand_back.h"
#include "generator/analysis/tool/helpers.h"
#include "platform/winapi/posix_io.h"
#include "runtime/runtime.h"

namespace qx::analysis {

RunLogFile::~RunLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// The log file open for writing; -1, with `reason`, when it cannot be or is no regular file.
// Opened without waiting, so that a FIFO in its place never holds the run.
int OpenLog(const std::filesystem::path& file, int flags, ustring& reason) {
  struct stat st;
  if (::lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(file.c_str(), &st) != 0) {
    reason = u"リンク先がありません。(" + winapi::system_reason(errno) + u")";
    return -1;
  }
  const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    const int err = errno;
    // A folder, or a FIFO without a reader, says so plainly.
    reason = ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                 ? ustring(u"ファイルではなくフォルダです。")
             : err == ENXIO ? ustring(u"ファイルではなく FIFO です。")
                            : winapi::system_reason(err);
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason =
        S_ISFIFO(st.st_mode) ? u"ファイルではなく FIFO です。" : u"通常のファイルではありません。";
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool RunLogFile::Open(const std::filesystem::path& file, bool append) {
  path_ = file;
  ustring reason;
  // Not truncated before it is known to be a regular file.
  fd_ = OpenLog(file, O_CREAT | (append ? O_APPEND : 0), reason);
  if (fd_ >= 0 && !append && ::ftruncate(fd_, 0) != 0) {
    reason = winapi::system_reason(errno);
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) {
    MarkFailed(reason);
    return false;
  }
  state_ = State::Open;
  return true;
}

void RunLogFile::Write(std::string_view bytes) {
  if (state_ == State::Open) {
    // Log errors never stop the tool; the first is kept for a run without a window to say.
    if (!winapi::write_all(fd_, bytes) && failure_.empty()) failure_ = winapi::system_reason(errno);
  } else if (state_ == State::Closed) {
    // A line after the end of the run joins the log; a log removed meanwhile stays removed.
    ustring reason;
    const int fd = OpenLog(path_, O_APPEND, reason);
    if (fd < 0) return;
    (void)winapi::write_all(fd, bytes);
    ::close(fd);
  }
}

void RunLogFile::Close() {
  if (state_ != State::Open) return;
  ::close(fd_);
  fd_ = -1;
  state_ = State::Closed;
}

MainScreenPort& RunLog::screen() const {
  if (!Screen) throw std::logic_error("the tool has no main screen");
  return *Screen;
}

ustring LogName(const StartSettings& settings) {
  return settings.Edition == u"ukz" || settings.Edition == u"hhh" ? u"QUELLOR.LOG" : u"ZORNIKA.LOG";
}

std::optional<std::filesystem::path> LogFile(const StartSettings& settings) {
  return winapi::HostPath(settings.LogFolder + LogName(settings), settings.Paths);
}

std::optional<std::filesystem::path> IdeTranscriptFile(const StartSettings& settings) {
  return winapi::HostPath(settings.LogFolder + PathNoExt(LogName(settings)) + u".IDE",
                          settings.Paths);
}

void LogWrite(RunLog& log, ustring_view text) {
  if (log.Log.state() == RunLogFile::State::NotOpened) {
    const auto file = LogFile(log.Settings);
    if (!file)
      log.Log.MarkFailed(u"ログのフォルダ " + ShownPath(log.Settings, log.Settings.LogFolder) +
                         u" がありません。");
    else
      log.Log.Open(*file, log.Settings.BatchMode);
  }
  // A name's bytes that are no character are written as their escapes ("<FF>"), not as "?".
  log.Log.Write(text::to_cp932_lossy(text::escaped(ustring(text) + u"\r\n")));
  // The developer would otherwise look for a log that was never written.
  if (!log.Log.failure().empty() && !log.LogFailureTold && !log.Settings.BatchMode) {
    log.LogFailureTold = true;
    runtime::QX_MsgBox(LogFailureText(log), forms::vbExclamation, log.Settings.ProductTitle);
  }
}

ustring LogFailureText(const RunLog& log) {
  return u"ログファイル " +
         ShownPath(log.Settings, log.Settings.LogFolder + LogName(log.Settings)) +
         u" に書き込めません。(" + log.Log.failure() + u")";
}

ustring ReporterLine(ustring_view text, int style) {
  static constexpr ustring_view kMarks = u" X?!*    ";
  const int s = style & 127;
  return ustring(1, kMarks[s / 16]) + static_cast<char16_t>(u'0' + s % 8) + u" " + ustring(text);
}

int MsgReport(RunLog& log, ustring_view text, int style, bool no_box) {
  const StartSettings& settings = log.Settings;
  const int s = style & 127;
  const int o = settings.OmitInfo ? 1 : 0;
  // Omitted information messages leave no trace in edition hhh.
  if (!(settings.Edition == u"hhh" && s / 16 + o > 4)) LogWrite(log, ReporterLine(text, style));
  if (s / 16 + o > 4 || settings.BatchMode || no_box) return forms::vbYes;
  // A Kadeon summary table boxes only critical reports outside the analysis.
  if (log.Form.Kadeon && s >= 32 && settings.AnalysisMode != u"Msg") return forms::vbYes;
  return runtime::QX_MsgBox(text, style, settings.ProductTitle);
}

ustring AbortLine(const RunLog& log) {
  return u"● " + ShownPath(log.Settings, log.Project.ProjectPath) +
         u" に関する処理が中断されました。";
}

void FinishRun(RunLog& log, bool show_log) {
  LogWrite(log, ustring(80, u'-'));
  const ustring command =
      forms::Session::has_current() ? text::Trim(forms::App().Command) : ustring();
  // Started from the development environment: the project goes back to it. A HandBack set by the
  // caller takes the place of the environment's own.
  if (!command.empty() && !log.Settings.ExternalStart) {
    if (log.HandBack)
      log.HandBack();
    else
      HandBackProject(log);
  }
  log.Log.Close();
  if (log.CloseFiles) log.CloseFiles();
  // A log this run could not write is another run's (or another user's): it is no account of this
  // one, and the box at its first failure said so.
  if (show_log && !log.Settings.BatchMode && log.ShowLog && log.Log.failure().empty())
    if (const auto file = LogFile(log.Settings)) log.ShowLog(*file);
}

void AbortRun(RunLog& log) {
  LogWrite(log, AbortLine(log));
  FinishRun(log, true);
  forms::End();
}

}  // namespace qx::analysis
