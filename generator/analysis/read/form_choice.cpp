#include "generator/analysis/read/form_choice.h"

#include "generator/analysis/read/form_reader.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/tool.h"

namespace qx::analysis {

namespace {

// The system's own form, which no project of the developer's offers for analysis.
constexpr ustring_view kSystemForm = u"BZ5020.FRM";

}  // namespace

void FormSlctAddItem(Tool& tool, const ustring& path) {
  const ustring name = FrmPeek(tool, path);
  if (name.empty() || text::UCase(FileNameGet(path)) == kSystemForm) return;
  tool.FormList.push_back({name + u"; " + ShownPath(tool, path), false});
}

ustring FormSlctGetItem(const Tool& tool, int& cursor) {
  const int count = FormSlctCount(tool);
  if (cursor < 0) cursor = 0;
  while (cursor < count && !tool.FormList[static_cast<size_t>(cursor)].selected) ++cursor;
  if (cursor >= count) return {};
  const ustring& entry = tool.FormList[static_cast<size_t>(cursor)].text;
  const size_t semicolon = entry.find(u';');
  return semicolon == ustring::npos ? ustring()
                                    : IncomingPath(tool.Paths, text::Trim(ustring_view(entry).substr(semicolon + 1)));
}

int FormSlctCount(const ProjectInHand& project) { return static_cast<int>(project.FormList.size()); }

void FormSlctClear(ProjectInHand& project) {
  project.FormList.clear();
  project.FormSlctCursor = 0;
}

}  // namespace qx::analysis
