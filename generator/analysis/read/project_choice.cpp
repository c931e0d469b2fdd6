#include "generator/analysis/read/project_choice.h"

#include <filesystem>
#include <system_error>

#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/read/settings.h"
#include "generator/analysis/tool/command_line.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/forms/forms.h"

namespace qx::analysis {

namespace {

constexpr long kProjectDialogFlags = 1579012;  // hide read-only, path and file must exist,
                                               // explorer style, shortcuts not followed

bool IsHostFolder(const StartSettings& settings, ustring_view windows) {
  const auto host = winapi::HostPath(windows, settings.Paths);
  std::error_code ec;
  return host && std::filesystem::is_directory(*host, ec);
}

// The Basic ChDrive on the drive a path begins with ("X:..."). The process keeps its own folder;
// the tool's current drive and folder are where the file dialog opens. Failures change nothing.
void ChangeDrive(StartSettings& settings, ustring_view path) {
  if (path.size() < 2 || path[1] != u':' || path[0] < u'A' || path[0] > u'Z') return;
  const ustring drive = ustring(path.substr(0, 2));
  if (!IsHostFolder(settings, drive + u"\\")) return;
  if (text::UCase(text::Left(settings.CurrentFolder, 2)) != drive)
    settings.CurrentFolder = drive + u"\\";
  settings.CurrentDrive = drive;
}

// The Basic ChDir: only a folder that is there becomes the current folder; failures change
// nothing.
void ChangeFolder(StartSettings& settings, ustring_view path) {
  ustring folder = IncomingPath(settings.Paths, path);
  if (folder.empty() || !IsHostFolder(settings, folder)) return;
  while (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
  settings.CurrentFolder = folder;
  if (folder.size() >= 2 && folder[1] == u':')
    settings.CurrentDrive = text::UCase(folder.substr(0, 2));
}

bool BeginsWithDrive(ustring_view path) {
  return path.size() >= 2 && path[1] == u':' && path[0] >= u'A' && path[0] <= u'Z';
}

void SetStartFlags(StartSettings& settings, const StartCommand& start) {
  settings.BatchMode = start.BatchMode;
  settings.ExternalStart = start.ExternalStart;
  settings.AddInStart = start.AddInStart;
  settings.OmitInfo = start.OmitInfo;
}

// The project of an option's argument: its drive made current, and the argument itself when it
// names a folder.
ustring TakeArgument(StartSettings& settings, const ustring& argument) {
  ChangeDrive(settings, argument);
  if (!argument.empty()) ChangeFolder(settings, argument);
  return IncomingPath(settings.Paths, argument);
}

// Before any project was loaded the dialog starts at the last analysed project, else in the
// folder the command line names. Answers the dialog's initial file name.
ustring StartingPlace(StartSettings& settings, const ustring& command) {
  // Kept as the developer reads it: a host path, or a Windows text of a mapped drive.
  const ustring project = IniGet(settings, u"Project", u"", settings.ProgramFolder);
  if (!project.empty()) {
    const ustring windows = IncomingPath(settings.Paths, project);
    ChangeDrive(settings, windows);
    const size_t slash = windows.rfind(u'\\');
    if (slash != ustring::npos) ChangeFolder(settings, ustring_view(windows).substr(0, slash));
    return project;
  }
  const ustring trimmed = text::Trim(command);
  if (BeginsWithDrive(trimmed)) ChangeDrive(settings, trimmed);
  if (!trimmed.empty()) ChangeFolder(settings, trimmed);
  return {};
}

}  // namespace

ustring ProjectChoose(RunLog& log, StartSettings& settings, ProjectInHand& project,
                      bool dialog_only) {
  ustring initial;
  if (!dialog_only) {
    settings.OmitInfo = true;
    const ustring command = forms::App().Command;
    const StartCommand start = ReadCommandLine(command);
    switch (start.Kind) {
      case StartKind::Make:
        SetStartFlags(settings, start);
        return TakeArgument(settings, start.Argument);
      case StartKind::Tool:
      case StartKind::ToVb:
      case StartKind::AddIn:
        SetStartFlags(settings, start);
        log.screen().HideSelectCommand();
        if (!start.Argument.empty()) return TakeArgument(settings, start.Argument);
        break;  // no project named: as an interactive start, with the flags of the option
      case StartKind::Interactive:
        settings.BatchMode = settings.ExternalStart = settings.AddInStart = false;
        break;
    }
    if (project.ProjectPath.empty()) initial = StartingPlace(settings, command);
  }

  forms::FileDialogRequest request;
  request.title =
      u"プロジェクトの支援 <支援プロジェクトを指定してください>（" + settings.ProductTitle + u"）";
  request.filter = u"ﾌﾟﾛｼﾞｪｸﾄ(*.VBP)|*.VBP|";
  request.default_ext = u"VBP";
  request.file_name = initial;
  request.flags = kProjectDialogFlags;
  request.InitDir = settings.CurrentFolder;
  const std::optional<ustring> chosen = log.screen().ChooseFile(request);
  if (chosen && !chosen->empty()) return IncomingPath(settings.Paths, *chosen);

  if (!project.ProjectPath.empty()) return {};
  LogWrite(log, AbortLine(log));
  FinishRun(log, false);
  forms::End();
}

void FormSlctInit(RunLog& log, ProjectInHand& project, ScreenState& state) {
  if (log.Settings.BatchMode) {
    for (ProjectInHand::FormChoice& e : project.FormList) e.selected = true;
    return;
  }
  // Nothing to choose from: asking would never end.
  if (project.FormList.empty()) return;
  project.FormList.front().selected = true;
  for (;;) {
    if (FormSlctCount(project) > 1) {
      MainScreenPort& screen = log.screen();
      screen.Ready(project.SavedReady);
      screen.Pointer(forms::vbDefault);
      if (!screen.StartPanelVisible()) screen.HelpBoxHide();
      if (!FormSlctShow(log.Settings, project, state)) {
        LogWrite(log, AbortLine(log));
        FinishRun(log, false);
        forms::End();
      }
    }
    for (const ProjectInHand::FormChoice& e : project.FormList)
      if (e.selected) return;
    MsgReport(log,
              u"生成対象のフォーム類が選択されていません。\r\n\r\n"
              u"生成処理の対象となるフォーム類(一つまたは複数個)を選択してください。",
              forms::vbExclamation);
  }
}

}  // namespace qx::analysis
