#include "generator/analysis/read/project_choice.h"

#include <filesystem>
#include <system_error>

#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/read/settings.h"
#include "generator/analysis/tool/command_line.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/forms/forms.h"

namespace qx::analysis {

namespace {

constexpr long kProjectDialogFlags = 1579012;  // hide read-only, path and file must exist,
                                               // explorer style, shortcuts not followed

bool IsHostFolder(const Tool& tool, ustring_view windows) {
  const auto host = winapi::HostPath(windows, tool.Paths);
  std::error_code ec;
  return host && std::filesystem::is_directory(*host, ec);
}

// The Basic ChDrive on the drive a path begins with ("X:..."). The process keeps its own folder;
// the tool's current drive and folder are where the file dialog opens. Failures change nothing.
void ChangeDrive(Tool& tool, ustring_view path) {
  if (path.size() < 2 || path[1] != u':' || path[0] < u'A' || path[0] > u'Z') return;
  const ustring drive = ustring(path.substr(0, 2));
  if (!IsHostFolder(tool, drive + u"\\")) return;
  if (text::UCase(text::Left(tool.CurrentFolder, 2)) != drive) tool.CurrentFolder = drive + u"\\";
  tool.CurrentDrive = drive;
}

// The Basic ChDir: only a folder that is there becomes the current folder; failures change
// nothing.
void ChangeFolder(Tool& tool, ustring_view path) {
  ustring folder = IncomingPath(tool.Paths, path);
  if (folder.empty() || !IsHostFolder(tool, folder)) return;
  while (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
  tool.CurrentFolder = folder;
  if (folder.size() >= 2 && folder[1] == u':') tool.CurrentDrive = text::UCase(folder.substr(0, 2));
}

bool BeginsWithDrive(ustring_view path) {
  return path.size() >= 2 && path[1] == u':' && path[0] >= u'A' && path[0] <= u'Z';
}

void SetStartFlags(Tool& tool, const StartCommand& start) {
  tool.BatchMode = start.BatchMode;
  tool.ExternalStart = start.ExternalStart;
  tool.AddInStart = start.AddInStart;
  tool.OmitInfo = start.OmitInfo;
}

// The project of an option's argument: its drive made current, and the argument itself when it
// names a folder.
ustring TakeArgument(Tool& tool, const ustring& argument) {
  ChangeDrive(tool, argument);
  if (!argument.empty()) ChangeFolder(tool, argument);
  return IncomingPath(tool.Paths, argument);
}

// Before any project was loaded the dialog starts at the last analysed project, else in the
// folder the command line names. Answers the dialog's initial file name.
ustring StartingPlace(Tool& tool, const ustring& command) {
  // Kept as the developer reads it: a host path, or a Windows text of a mapped drive.
  const ustring project = IniGet(tool, u"Project", u"", tool.ProgramFolder);
  if (!project.empty()) {
    const ustring windows = IncomingPath(tool.Paths, project);
    ChangeDrive(tool, windows);
    const size_t slash = windows.rfind(u'\\');
    if (slash != ustring::npos) ChangeFolder(tool, ustring_view(windows).substr(0, slash));
    return project;
  }
  const ustring trimmed = text::Trim(command);
  if (BeginsWithDrive(trimmed)) ChangeDrive(tool, trimmed);
  if (!trimmed.empty()) ChangeFolder(tool, trimmed);
  return {};
}

}  // namespace

ustring ProjectChoose(Tool& tool, bool dialog_only) {
  ustring initial;
  if (!dialog_only) {
    tool.OmitInfo = true;
    const ustring command = forms::App().Command;
    const StartCommand start = ReadCommandLine(command);
    switch (start.Kind) {
      case StartKind::Make:
        SetStartFlags(tool, start);
        return TakeArgument(tool, start.Argument);
      case StartKind::Tool:
      case StartKind::ToVb:
      case StartKind::AddIn:
        SetStartFlags(tool, start);
        tool.screen().HideSelectCommand();
        if (!start.Argument.empty()) return TakeArgument(tool, start.Argument);
        break;  // no project named: as an interactive start, with the flags of the option
      case StartKind::Interactive:
        tool.BatchMode = tool.ExternalStart = tool.AddInStart = false;
        break;
    }
    if (tool.ProjectPath.empty()) initial = StartingPlace(tool, command);
  }

  forms::FileDialogRequest request;
  request.title = u"プロジェクトの支援 <支援プロジェクトを指定してください>（" + tool.ProductTitle + u"）";
  request.filter = u"ﾌﾟﾛｼﾞｪｸﾄ(*.VBP)|*.VBP|";
  request.default_ext = u"VBP";
  request.file_name = initial;
  request.flags = kProjectDialogFlags;
  request.InitDir = tool.CurrentFolder;
  const std::optional<ustring> chosen = tool.screen().ChooseFile(request);
  if (chosen && !chosen->empty()) return IncomingPath(tool.Paths, *chosen);

  if (!tool.ProjectPath.empty()) return {};
  LogWrite(tool, AbortLine(tool));
  FinishRun(tool, false);
  forms::End();
}

void FormSlctInit(Tool& tool) {
  if (tool.BatchMode) {
    for (Tool::FormChoice& e : tool.FormList) e.selected = true;
    return;
  }
  // Nothing to choose from: asking would never end.
  if (tool.FormList.empty()) return;
  tool.FormList.front().selected = true;
  for (;;) {
    if (FormSlctCount(tool) > 1) {
      MainScreenPort& screen = tool.screen();
      screen.Ready(tool.SavedReady);
      screen.Pointer(forms::vbDefault);
      if (!screen.StartPanelVisible()) screen.HelpBoxHide();
      if (!FormSlctShow(tool)) {
        LogWrite(tool, AbortLine(tool));
        FinishRun(tool, false);
        forms::End();
      }
    }
    for (const Tool::FormChoice& e : tool.FormList)
      if (e.selected) return;
    MsgReport(tool,
              u"生成対象のフォーム類が選択されていません。\r\n\r\n"
              u"生成処理の対象となるフォーム類(一つまたは複数個)を選択してください。",
              forms::vbExclamation);
  }
}

}  // namespace qx::analysis
