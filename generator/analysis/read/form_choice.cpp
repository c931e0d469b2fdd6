/*
 * Keeps the project's form modules as "name; path" texts and finds the selected ones.
 * FormSlctAddItem writes the entry and FormSlctGetItem takes the path out again, so both depend on
 * the semicolon between the two parts.
 */
#include "generator/analysis/read/form_choice.h"

#include "generator/analysis/read/form_reader.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"

namespace qx::analysis {

namespace {

// The system's own form, which no project of the developer's offers for analysis.
constexpr ustring_view kSystemForm = u"BZ5020.FRM";

}  // namespace

void FormSlctAddItem(RunLog& log, ProjectInHand& project, ScreenState& state, const ustring& path) {
  const ustring name = FrmPeek(log, state, path);
  if (name.empty() || text::UCase(FileNameGet(path)) == kSystemForm) return;
  project.FormList.push_back({name + u"; " + ShownPath(log.Settings, path), false});
}

// The cursor stays on the entry found, so a caller has to add one before asking for the next. The
// path begins after the first semicolon; an entry without one gives an empty path.
ustring FormSlctGetItem(const StartSettings& settings, const ProjectInHand& project, int& cursor) {
  const int count = FormSlctCount(project);
  if (cursor < 0) cursor = 0;
  while (cursor < count && !project.FormList[static_cast<size_t>(cursor)].selected) ++cursor;
  if (cursor >= count) return {};
  const ustring& entry = project.FormList[static_cast<size_t>(cursor)].text;
  const size_t semicolon = entry.find(u';');
  return semicolon == ustring::npos
             ? ustring()
             : IncomingPath(settings.Paths, text::Trim(ustring_view(entry).substr(semicolon + 1)));
}

int FormSlctCount(const ProjectInHand& project) {
  return static_cast<int>(project.FormList.size());
}

void FormSlctClear(ProjectInHand& project) {
  project.FormList.clear();
  project.FormSlctCursor = 0;
}

}  // namespace qx::analysis
