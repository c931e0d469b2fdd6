/*
 * Walks Visual Basic modules one logical line at a time and reacts to a few kinds of line.
 * BasAnalyze and LibVersionCheck begin alike: OpenModule fetches the lines or records the failure
 * in the project, ShowProgress tells the user, and HeaderLine decides when the header is over.
 * BasAnalyze then stores equates in the form and hands routine headers on, leaving their modifiers
 * and kind in the same form. EquateAlias searches the equates collected from the latest module.
 */
#include "generator/analysis/analyse/module_reader.h"

#include <optional>
#include <vector>

#include "generator/analysis/analyse/routine_table.h"
#include "generator/analysis/read/read_text.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/forms/forms.h"
#include "platform/winapi/paths.h"

namespace qx::analysis {
namespace {

using text::Len;
using text::LTrim;
using text::Mid;
using text::Trim;
using text::UCase;

// Cuts `upper_key` off the front of `line` when it begins with it (case-blind), and the blanks
// after it; answers whether it did.
bool CutBlind(ustring& line, ustring_view upper_key) {
  if (!StartsBlind(line, upper_key)) return false;
  line = LTrim(ustring_view(line).substr(upper_key.size()));
  return true;
}

// The module's lines, or none with AnalysisCode 16685 set.
std::optional<std::vector<ustring>> OpenModule(const StartSettings& settings,
                                               ProjectInHand& project, const ustring& path) {
  ustring reason;
  std::optional<std::vector<ustring>> lines;
  if (const auto file = winapi::HostPath(path, settings.Paths, &reason))
    lines = ReadTextLines(*file, &reason);
  if (!lines) {
    project.AnalysisCode = kModuleUnopenable;
    project.AnalysisMessage = u"モジュール " + ShownPath(settings, path) +
                              u" がオープンできません。\r\n(" + reason + u")";
  }
  return lines;
}

void ShowProgress(RunLog& log, ScreenState& state, const ustring& file_name) {
  MainScreenPort& screen = log.screen();
  if (!screen.StartPanelVisible())
    HelpMsgShow(log, state,
                ShownPath(log.Settings, log.Project.ProjectPath) + u"(" + log.Project.FormFileName +
                    u") の構成要素を解析しています。",
                log.Settings.ProductTitle);
  screen.ShowMessage(ShownPath(log.Settings, log.Project.ProjectPath) + u"(" + file_name +
                     u") の解析中です(42)。");
}

// The logical line starting at lines[i]: physical lines ending in " _" joined with the next one
// while the file goes on, the whole trimmed. `i` moves to the last line used.
ustring JoinedLine(const std::vector<ustring>& lines, size_t& i) {
  ustring line = lines[i];
  // "Sub A( _" followed by "  ByVal B)" becomes "Sub A( ByVal B)". A " _" on the file's last line
  // stays in the text, as there is nothing to join.
  while (line.ends_with(u" _") && i + 1 < lines.size()) {
    line = Trim(ustring_view(line).substr(0, line.size() - 2)) + u" " + Trim(lines[++i]);
  }
  return Trim(line);
}

enum class Header { PassOver, Ends, Broken };

// The lines before Option Explicit: only "Attribute VB_Name" lines may stand there.
Header HeaderLine(ustring_view line) {
  if (StartsBlind(line, u"ATTRIBUTE VB_NAME =") || StartsBlind(line, u"ATTRIBUTE VB_NAME="))
    return Header::PassOver;
  // A blank line or an ordinary comment before Option Explicit is Broken too.
  return StartsBlind(line, u"OPTION EXPLICIT") ? Header::Ends : Header::Broken;
}

void NoOptionExplicit(const StartSettings& settings, ProjectInHand& project, const ustring& path) {
  project.AnalysisCode = kModuleWithoutOptionExplicit;
  project.AnalysisMessage = u"モジュール" + ShownPath(settings, path) +
                            u"の先頭が Option Explicit でありません。\r\n" + settings.ProductName +
                            u" による支援モードから Visual Basic 直面モードに切り換えて、\r\n"
                            u"モジュールの先頭に Option Explicit を付けてください。";
}

// The four characters of a version line against the tool's version text; the same text with a
// leading "5" is taken as well.
bool IsToolVersion(const StartSettings& settings, ustring_view version) {
  // With a version text of "6.10" both "6.10" and "5.10" pass.
  return version == settings.VersionText || version == u"5" + Mid(settings.VersionText, 2);
}

[[noreturn]] void WrongVersion(RunLog& log, const ustring& file_name) {
  MsgReport(log,
            u"モジュール " + file_name + u" のバージョンレベルが合っていないので、生成できません。",
            forms::vbCritical);
  FinishRun(log, true);
  forms::End();
}

void AddEquate(FormInHand& form, ustring_view line) {
  // "REM EQU " is 8 characters and the caller has already matched it. "Rem Equ ABC = XYZ" gives
  // the name "ABC" and the value "XYZ"; a line that breaks the rules below is dropped without a
  // message.
  const ustring rest = Trim(line.substr(8));
  const size_t eq = rest.find(u'=');
  if (eq == ustring::npos) return;
  ustring name = Trim(ustring_view(rest).substr(0, eq));
  ustring value = Trim(ustring_view(rest).substr(eq + 1));
  if (Len(name) < 3 || Len(name) > 8 || value.empty()) return;
  // An equate for the form's own base name also sets the alias, the last such line winning. This
  // must stay before the push_back, which moves `name` and `value` away.
  if (UCase(name) == UCase(form.FormBaseName)) form.FormAlias = value;
  form.EquateTable.push_back({std::move(name), std::move(value)});
}

}  // namespace

void BasAnalyze(RunLog& log, ProjectInHand& project, FormInHand& form, ScreenState& state,
                const ustring& path, const ustring& file_name) {
  // Emptied before the file is opened, so a module that fails to open leaves no equates of an
  // earlier one behind.
  form.FormAlias.clear();
  form.EquateTable.clear();
  form.EquateTable.reserve(100);
  bool library_seen = false;

  const auto lines = OpenModule(log.Settings, project, path);
  if (!lines) return;
  ShowProgress(log, state, file_name);

  bool in_header = true;
  for (size_t i = 0; i < lines->size(); ++i) {
    ustring line = JoinedLine(*lines, i);
    if (in_header) {
      const Header h = HeaderLine(line);
      if (h == Header::Broken) return NoOptionExplicit(log.Settings, project, path);
      in_header = h == Header::PassOver;
      continue;
    }
    if (StartsBlind(line, u"REM ")) {
      if (StartsBlind(line, u"REM EQU ")) AddEquate(form, line);
      continue;
    }
    if (line.starts_with(u"'")) {
      // The key is 18 characters long, so the version text is characters 19 to 22.
      if (StartsBlind(line, u"'MESSAGE LIBRARY V") && IsToolVersion(log.Settings, Mid(line, 19, 4)))
        library_seen = true;
      continue;
    }

    // The cuts shorten `line`, so the words are accepted in this order: access word, Static, kind.
    // "Private Static Sub A()" sets both flags and leaves "Sub A()"; "Declare" and "End" lines
    // match no kind and are passed over.
    const bool is_private = !CutBlind(line, u"PUBLIC ") && CutBlind(line, u"PRIVATE ");
    const bool is_static = CutBlind(line, u"STATIC ");
    ustring kind;
    if (StartsBlind(line, u"SUB "))
      kind = u"Sub ";
    else if (StartsBlind(line, u"FUNCTION "))
      kind = u"Function ";
    else
      continue;
    const ustring declaration = line.substr(kind.size());

    const size_t paren = declaration.find(u'(');
    if (UCase(Trim(ustring_view(declaration).substr(0, paren))) == u"QX_MSGLIBRARY") {
      if (!library_seen) WrongVersion(log, file_name);
      return;  // the message library's own routines follow: nothing more to read
    }
    // Stands after the library test, so that a "QX_" module still has its message library version
    // checked.
    if (StartsBlind(file_name, u"QX_")) continue;
    // RoutineRegister gets neither modifiers nor kind as arguments, so the form must hold them
    // before the call.
    form.RoutinePrivate = is_private;
    form.RoutineStatic = is_static;
    form.RoutineKind = kind;
    RoutineRegister(log, project, form, declaration, path);
  }
}

void LibVersionCheck(RunLog& log, ProjectInHand& project, ScreenState& state, const ustring& path,
                     const ustring& file_name) {
  const auto lines = OpenModule(log.Settings, project, path);
  if (!lines) return;
  ShowProgress(log, state, file_name);

  bool in_header = true;
  for (size_t i = 0; i < lines->size(); ++i) {
    const ustring line = JoinedLine(*lines, i);
    if (in_header) {
      const Header h = HeaderLine(line);
      if (h == Header::Broken) return NoOptionExplicit(log.Settings, project, path);
      in_header = h == Header::PassOver;
      continue;
    }
    if (StartsBlind(line, u"'COMMON LIBRARY ")) {
      // The key is 16 characters long: characters 17 to 19 hold the variant with its "V", 20 to 23
      // the version.
      const ustring variant = UCase(Mid(line, 17, 3));
      if (variant != u"1 V" && variant != u"2 V" && variant != u"N V") continue;
      if (IsToolVersion(log.Settings, Mid(line, 20, 4))) return;
      break;
    }
    // The first line that is not a comment ends the search, a blank line included.
    if (!StartsBlind(line, u"REM ") && !line.starts_with(u"'")) break;
  }
  // Reached by either break and also by running out of lines, so an empty module ends the program
  // too.
  WrongVersion(log, file_name);
}

ustring EquateAlias(const FormInHand& form, ustring_view name) {
  // Looks from value to name: after "REM EQU ABC=XYZ" the argument "xyz" gives "ABC". A name
  // without an equate comes back unchanged, so callers need not test first.
  const ustring wanted = UCase(name);
  for (const FormInHand::Equate& e : form.EquateTable)
    if (UCase(e.value) == wanted) return e.name;
  return ustring(name);
}

}  // namespace qx::analysis
