/*
 * Swaps the menus of the edited form for those of a template form by walking both texts line by
 * line and counting open blocks. MenuRepl_GetEvent runs MenuReplace and analyses the project again
 * when it succeeds. MenuReplace builds the complete new text in memory, with MenuTemplateRead
 * appending the template's menus at the right spot. Commit then writes that text to a work file
 * beside the form and renames it over the form, so a failure before the rename leaves the form
 * untouched. Once the screen is made busy, each return passes through Ending.
 */
#include "generator/analysis/write/menu_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "generator/analysis/analyse/analysis_driver.h"
#include "generator/analysis/read/read_text.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "generator/analysis/write/form_copy.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/posix_io.h"
#include "runtime/runtime.h"

namespace qx::analysis {

namespace fs = std::filesystem;
using winapi::system_reason;

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr int kExclamation = 48;
// File must exist, path must exist, read-only box hidden.
constexpr long kTemplateDialogFlags = 6148;

// The screen as the developer left it once the replacement is over, whatever its outcome.
void Ending(RunLog& log, ScreenState& state, bool saved_ready) {
  MainScreenPort& screen = log.screen();
  screen.Pointer(forms::vbDefault);
  screen.Ready(saved_ready);
  HelpMsgShow(log, state, u"", u"");
  screen.ClearMessage();
}

// Judges what follows the first dot: "Begin VB.Menu mnuFile" leaves "Menu mnuFile", which matches,
// while "Begin VB.Label x" leaves "Label x".
bool IsMenuStart(std::string_view trimmed) {
  const size_t dot = trimmed.find('.');
  const std::string_view type =
      LeadTrim(dot == std::string_view::npos ? trimmed : trimmed.substr(dot + 1));
  return StartsNoCase(type, "MENU ");
}

void AddLine(std::string& out, std::string_view line) {
  out += line;
  out += "\r\n";
}

// The template names the form itself: the same text without case, or the same file by another
// name (a case the host tells apart, a link).
bool SameAsTarget(const StartSettings& settings, const ProjectInHand& project,
                  const ustring& templ) {
  if (text::UCase(templ) == text::UCase(project.FormPath)) return true;
  const auto a = winapi::HostPath(templ, settings.Paths);
  const auto b = winapi::HostPath(project.FormPath, settings.Paths);
  // A path that does not resolve counts as different here; the later opening of the form or the
  // template reports it.
  return a && b && SameFile(*a, *b);
}

// The form's host file when the replacement may write it: below the project folder, a plain
// file, writable. None with `reason` otherwise.
std::optional<fs::path> WritableTarget(const StartSettings& settings, const ProjectInHand& project,
                                       ustring& reason) {
  const auto target = winapi::HostPath(project.FormPath, settings.Paths, &reason);
  if (!target) return std::nullopt;
  // Without a project folder nothing can be shown to lie inside it, so the form is refused as
  // outside.
  const auto folder = project.ProjectFolder.empty()
                          ? std::nullopt
                          : winapi::HostPath(project.ProjectFolder, settings.Paths);
  if (!folder || !InsideFolders(*target, {*folder})) {
    reason = u"プロジェクトのフォルダの外にあります。";
    return std::nullopt;
  }
  const std::optional<bool> read_only = IsReadOnly(*target, &reason);
  if (!read_only) return std::nullopt;
  if (*read_only) {
    reason = u"読み取り専用です。";
    return std::nullopt;
  }
  return target;
}

// The new text in the work file, which then takes the form's place in one rename. False with
// `reason`; the work file is gone then and the form as it was.
bool Commit(int fd, const fs::path& work, const fs::path& target, std::string_view bytes,
            ustring& reason) {
  // The chain stops at the first failure. The work file was created with mode 0600, so it takes
  // the form's bits: 0100644 & 07777 gives 0644. The fsync comes before the rename, so that the
  // form's name never points at data not yet on disk.
  struct stat st;
  bool ok = ::stat(target.c_str(), &st) == 0 && winapi::write_all(fd, bytes) &&
            ::fchmod(fd, st.st_mode & 07777) == 0 && ::fsync(fd) == 0;
  // Saved at once, because close may overwrite errno.
  int err = errno;
  // The descriptor is closed on failure too, but a close error counts only when nothing failed
  // earlier, so the first cause is the one reported.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(work.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    FileDelete(work);
    reason = system_reason(err);
    return false;
  }
  // Syncing the folder makes the rename itself last through a crash. The form is already replaced
  // by now, so an error here does not change the answer.
  const int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace

// ---- form text ----------------------------------------------------------------------------------

std::string_view LeadTrim(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

bool StartsNoCase(std::string_view text, std::string_view head) {
  if (text.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (Upper(text[i]) != Upper(head[i])) return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsNoCase(a, b);
}

bool IsBlockStart(std::string_view trimmed) {
  return trimmed.size() > 6 && StartsNoCase(trimmed, "BEGIN ");
}

bool IsBlockEnd(std::string_view trimmed) { return EqualsNoCase(trimmed, "END"); }

void FileDelete(const std::filesystem::path& file) { ::unlink(file.c_str()); }

ItemValue MenuRepl_GetEvent(Tool& tool) {
  MainScreenPort& screen = tool.screen();
  // Disabled before events are served, so the command cannot be started again while it runs.
  screen.MenuReplEnabled(false);
  LetEventsRun();
  const int r = MenuReplace(tool, tool, tool);
  // Both answers mean the form on disk has changed, so it is analysed before any generation
  // starts. MenuReplaced makes QXVB_Update analyse the form once more.
  if (r == 1 || r == 2) {
    ProjectAnalyze(tool, u"2", u"");
    tool.MenuReplaced = true;
    if (r == 2) screen.Execute();
  }
  tool.HelpBoxStep = 0;
  screen.HelpBoxHide();
  screen.MenuReplEnabled(true);
  return ItemValue();
}

int MenuReplace(RunLog& log, ProjectInHand& project, ScreenState& state) {
  MainScreenPort& screen = log.screen();
  // Asks again until the template is not the form itself. Cancelling returns before the screen is
  // touched, so Ending is not needed there.
  for (;;) {
    forms::FileDialogRequest request;
    request.title = u"メニューの置換え <メニューのひな型を指定してください>（" +
                    log.Settings.ProductTitle + u"）";
    request.filter = u"フォーム(*.FRM)|*.FRM|";
    request.default_ext = u"FRM";
    // The last choice is kept in the project and offered again.
    request.file_name = project.MenuTemplatePath;
    request.flags = kTemplateDialogFlags;
    const std::optional<ustring> chosen = screen.ChooseFile(request);
    if (!chosen || chosen->empty()) return 0;
    project.MenuTemplatePath = IncomingPath(log.Settings.Paths, *chosen);
    if (!SameAsTarget(log.Settings, project, project.MenuTemplatePath)) break;
    runtime::QX_MsgBox(u"ひな型のﾌｫｰﾑﾓｼﾞｭｰﾙが置換え対象のﾌｫｰﾑﾓｼﾞｭｰﾙと同じです。", kExclamation,
                       log.Settings.ProductTitle);
  }

  const bool saved_ready = screen.Ready();
  screen.Ready(false);
  screen.Pointer(forms::vbHourglass);
  const ustring place =
      ShownPath(log.Settings, project.ProjectPath) + u"(" + project.FormFileName + u")";
  HelpMsgShow(log, state, place + u" のメニューを置き換えています。", log.Settings.ProductTitle);
  screen.ShowMessage(place + u" のメニューの置き換え中です。");
  // An empty report means MenuTemplateRead has already told the developer; the screen is restored
  // either way.
  const auto fail = [&](const ustring& report) {
    if (!report.empty()) MsgReport(log, report, kExclamation);
    Ending(log, state, saved_ready);
    return 0;
  };

  ustring reason;
  std::optional<std::vector<std::string>> lines;
  const std::optional<fs::path> target = WritableTarget(log.Settings, project, reason);
  if (target) lines = ReadByteLines(*target, &reason);
  if (!lines)
    return fail(u"フォーム " + ShownPath(log.Settings, project.FormPath) +
                u" がオープンできません。\r\n(" + reason + u")");
  if (lines->empty() || lines->front().size() < 12 || !StartsNoCase(lines->front(), "VERSION 5.00"))
    return fail(u"フォーム " + ShownPath(log.Settings, project.FormPath) +
                u" が Visual Basic 5.0 の形式に合っていません｡ ");

  // Made anew: a leftover goes first, and a link in its place is removed, never written through.
  const fs::path work = target->parent_path() / (target->stem().string() + ".F~M");
  FileDelete(work);
  // In the form's own folder, so the rename stays within one file system. O_EXCL fails if
  // something has taken the name since the deletion.
  const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return fail(u"作業用のファイルがオープンできません\r\n(" + system_reason(errno) + u")");
  // Only for failures before Commit, which closes the descriptor and removes the work file itself.
  const auto drop_work = [&] {
    ::close(fd);
    FileDelete(work);
  };

  std::string out;
  AddLine(out, lines->front());
  // depth counts open blocks: 1 inside the form, 2 inside a control or menu placed directly on it.
  // skip_depth is the depth of the menu being dropped.
  int depth = 0, skip_depth = 0;
  bool in_form = true, inserted = false, skipping = false, faulty = false;
  const auto insert = [&] {
    // Set before reading, so the template's menus go in once, however many menus the form has.
    inserted = true;
    return MenuTemplateRead(log, project, out);
  };
  for (size_t i = 1; i < lines->size() && !faulty; ++i) {
    const std::string& line = (*lines)[i];
    const std::string_view t = LeadTrim(line);
    // After the form's block closes, everything else is copied as it stands, even lines that look
    // like block starts or ends.
    if (!in_form) {
      AddLine(out, line);
    } else if (IsBlockEnd(t)) {
      // The form's own End is reached without a menu seen: the new menus go in just before it.
      if (depth == 1 && !inserted && !insert()) {
        drop_work();
        return fail(u"");
      }
      // The End of a dropped menu is dropped too. With a submenu, the End at depth 3 differs from
      // skip_depth 2 and skipping goes on; the next End, at depth 2, stops it.
      if (!skipping)
        AddLine(out, line);
      else if (skip_depth == depth)
        skipping = false;
      if (--depth == 0) in_form = false;
      if (depth < 0) faulty = true;
    } else if (IsBlockStart(t)) {
      ++depth;
      if (IsMenuStart(t)) {
        // The first old menu marks the place where the template's menus go; later ones are only
        // dropped.
        if (!inserted && !insert()) {
          drop_work();
          return fail(u"");
        }
        if (!skipping) {
          skipping = true;
          skip_depth = depth;
          // A dropped menu must sit directly on the form. Submenus do not get here, as skipping is
          // already on for them.
          if (depth != 2) faulty = true;
        }
      } else if (!skipping) {
        AddLine(out, line);
      }
    } else if (!skipping) {
      AddLine(out, line);
    }
  }
  // A form whose block never closed got no menus: nothing was replaced.
  if (faulty || depth != 0 || !inserted) {
    drop_work();
    return fail(u"フォーム " + ShownPath(log.Settings, project.FormPath) +
                u" の内容が正しくありません。");
  }
  // Nothing is written to the work file until the whole text has passed the checks above.
  if (!Commit(fd, work, *target, out, reason))
    return fail(u"フォーム " + ShownPath(log.Settings, project.FormPath) +
                u" を置き換えられません。\r\n(" + reason + u")");
  // The screen is restored before the question, so the developer does not answer under an
  // hourglass.
  Ending(log, state, saved_ready);
  const int answer =
      runtime::QX_MsgBox(place + u" のメニューを置換えました。\r\n続けて生成を行いますか？",
                         forms::vbYesNo + forms::vbQuestion, log.Settings.ProductTitle);
  return answer == forms::vbYes ? 2 : 1;
}

// On failure `out` may already hold some of the menus; MenuReplace then throws the whole text
// away.
bool MenuTemplateRead(RunLog& log, ProjectInHand& project, std::string& out) {
  LetEventsRun();
  ustring reason;
  std::optional<std::vector<std::string>> lines;
  if (const auto file = winapi::HostPath(project.MenuTemplatePath, log.Settings.Paths, &reason))
    lines = ReadByteLines(*file, &reason);
  if (!lines) {
    MsgReport(log, u"メニューのひな型のﾌｫｰﾑﾓｼﾞｭｰﾙがオープンできません。\r\n(" + reason + u")",
              kExclamation);
    return false;
  }
  if (lines->empty() || lines->front().size() < 12 ||
      !StartsNoCase(lines->front(), "VERSION 5.00")) {
    MsgReport(log, u"メニューのひな型のﾌｫｰﾑﾓｼﾞｭｰﾙが Visual Basic の形式に合っていません｡ ",
              kExclamation);
    return false;
  }
  int depth = 0;
  bool in_form = true, copying = false;
  // Stops when the form's block closes, so the template's code is not scanned.
  for (size_t i = 1; i < lines->size() && in_form; ++i) {
    const std::string& line = (*lines)[i];
    // Copied before the depth is judged, so that a menu's closing End is included. Its start line
    // is added further down, since copying is still off when it is met.
    if (copying) AddLine(out, line);
    const std::string_view t = LeadTrim(line);
    if (IsBlockEnd(t)) {
      --depth;
      if (depth == 1) copying = false;
      if (depth == 0) in_form = false;
      if (depth < 0) break;
    } else if (IsBlockStart(t)) {
      // depth is tested before it is raised, so 1 means directly on the form; submenus come along
      // as lines of their parent. The sizes 11 and 14 are the lengths of the two heads, so
      // something must follow them.
      if (depth == 1 && ((t.size() > 11 && StartsNoCase(t, "BEGIN MENU ")) ||
                         (t.size() > 14 && StartsNoCase(t, "BEGIN VB.MENU ")))) {
        copying = true;
        AddLine(out, t);
      }
      ++depth;
    }
  }
  // A template form without menus also succeeds and adds nothing, which leaves the edited form
  // with no menus. A block left open, or an End too many, gives a depth other than 0.
  if (depth == 0) return true;
  MsgReport(log, u"メニューのひな型のﾌｫｰﾑﾓｼﾞｭｰﾙの内容が正しくありません。", kExclamation);
  return false;
}

}  // namespace qx::analysis
