#include "generator/analysis/read/project_file.h"

#include <algorithm>
#include <optional>

#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/read_text.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"

namespace qx::analysis {

using text::Trim;
using text::UCase;

namespace {

constexpr int kInformation = 64;

// The drive root ("c:\") or the server part ("\\srv\") of a folder: up to its first "\" from the
// third character on; "" when it has none.
ustring RootOf(ustring_view folder) {
  const size_t slash = folder.size() > 2 ? folder.find(u'\\', 2) : ustring_view::npos;
  return slash == ustring_view::npos ? ustring() : ustring(folder.substr(0, slash + 1));
}

// Goes up one folder: the trailing "\" and the last folder's name go. False, with `head` as it
// was left, when that climbs above the root.
bool FolderUp(ustring& head) {
  do {
    if (!head.empty()) head.pop_back();
    if (head.empty() || head == u"\\\\") return false;
  } while (head.back() != u'\\');
  return true;
}

// Title=: the text after the key, trimmed, without one leading and one trailing double quote.
ustring TitleOf(ustring_view line) {
  ustring title = Trim(line.substr(6));
  if (!title.empty() && title.front() == u'"') title.erase(0, 1);
  if (!title.empty() && title.back() == u'"') title.pop_back();
  return title;
}

// Model modules carry the product's example code and must be renamed in a project of its own.
bool IsModelModule(ustring_view path) {
  const ustring name = UCase(FileNameGet(path));
  return name == u"QD_MODEL.BAS" || name == u"KV_MODEL.BAS";
}

enum class Style { Undecided, Keyed, Plain };

Style StyleOf(ustring_view line) {
  for (ustring_view key :
       {u"FORM=", u"USERDOCUMENT=", u"MODULE=", u"CLASS=", u"OBJECT=", u"REFERENCE="})
    if (StartsBlind(line, key)) return Style::Keyed;
  return Style::Plain;
}

struct Entry {
  ustring path, line_text;
  bool form = false;
};

// What a keyed line names; nothing for the lines that name no file of the analysis.
std::optional<Entry> KeyedEntry(const ustring& line) {
  if (StartsBlind(line, u"FORM=")) return Entry{Trim(ustring_view(line).substr(5)), line, true};
  if (StartsBlind(line, u"USERDOCUMENT="))
    return Entry{Trim(ustring_view(line).substr(13)), line, true};
  if (!StartsBlind(line, u"MODULE=")) return std::nullopt;
  const size_t semicolon = line.find(u';');
  // A module line without its "name;" part still names the file after the key.
  if (semicolon == ustring::npos) return Entry{Trim(ustring_view(line).substr(7)), line, false};
  return Entry{Trim(ustring_view(line).substr(semicolon + 1)), line.substr(0, semicolon), false};
}

void Fail(ProjectInHand& project, int code, ustring message) {
  project.AnalysisCode = code;
  project.AnalysisMessage = std::move(message);
}

}  // namespace

bool VbpPropSectionTest(ustring_view line) {
  const size_t equals = line.find(u'=');
  if (equals == ustring_view::npos) return false;
  const ustring key = UCase(line.substr(0, equals));
  return key == u"ICONFORM" || key == u"STARTUP";
}

ustring PathResolve(RunLog& log, ProjectInHand& project, const ustring& entry_path,
                    const ustring& line_text) {
  if (IsWindowsText(entry_path)) return entry_path;
  if (!entry_path.starts_with(u"..")) return project.ProjectFolder + entry_path;
  ustring head = project.ProjectFolder;
  ustring path = entry_path;
  while (path.starts_with(u"..")) {
    if (!FolderUp(head)) {
      if (!line_text.empty())
        MsgReport(log,
                  u"プロジェクトファイル " + ShownPath(log.Settings, project.ProjectPath) +
                      u" の中の行 " + line_text +
                      u" の内容が異常です。\r\nプロジェクトファイルを移動したときの処置が正しくなか"
                      u"ったのかもしれません。",
                  kInformation);
      head = RootOf(project.ProjectFolder);
    }
    path.erase(0, std::min<size_t>(3, path.size()));
  }
  return head + path;
}

void VbpRead(RunLog& log, ProjectInHand& project, ScreenState& state) {
  // A project read anew offers only its own forms, also after an earlier project failed.
  FormSlctClear(project);
  ustring reason;
  std::optional<std::vector<ustring>> lines;
  if (const auto file = winapi::HostPath(project.ProjectPath, log.Settings.Paths, &reason))
    lines = ReadTextLines(*file, &reason);
  if (!lines) {
    Fail(project, kProjectFileUnopenable,
         u"プロジェクトファイル " + ShownPath(log.Settings, project.ProjectPath) +
             u" がオープンできません。\r\n(" + reason + u")");
    return;
  }
  project.ProjectFileList.clear();
  project.ProjectFileList.reserve(100);
  project.ProjectTitle.clear();
  project.FormPath.clear();

  Style style = Style::Undecided;
  int counted = 0;
  for (size_t i = 0; i < lines->size(); ++i) {
    const ustring& line = (*lines)[i];
    if (i == 0 && StartsBlind(line, u"TYPE=")) continue;
    if (VbpPropSectionTest(line)) {
      for (size_t j = i + 1; j < lines->size(); ++j) {
        if (!StartsBlind((*lines)[j], u"TITLE=")) continue;
        project.ProjectTitle = TitleOf((*lines)[j]);
        break;
      }
      return;
    }
    if (style == Style::Undecided) style = StyleOf(line);
    if (++counted > kProjectEntryLines) break;

    Entry entry;
    if (style == Style::Keyed) {
      std::optional<Entry> keyed = KeyedEntry(line);
      if (!keyed) continue;
      entry = std::move(*keyed);
    } else {
      // A plain line is a module path only: it names no form and has no line text to report.
      entry.path = Trim(line);
    }
    if (entry.path.empty()) continue;
    const ustring path = PathResolve(log, project, entry.path, entry.line_text);
    if (IsModelModule(path))
      MsgReport(log, u"Kv_Model.bas はモデルモジュールですので、モジュール名を変更してください。",
                kInformation);
    if (entry.form) FormSlctAddItem(log, project, state, path);
    project.ProjectFileList.push_back(path);
  }
  Fail(project, kNotAProjectFile,
       ShownPath(log.Settings, project.ProjectPath) +
           u" は、プロジェクトファイルとはみなせません。");
}

}  // namespace qx::analysis
