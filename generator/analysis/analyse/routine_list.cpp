#include "generator/analysis/analyse/routine_list.h"

#include <algorithm>

#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"

namespace qx::analysis {

void RoutineAppend(Tool& tool, ustring_view declaration, ustring_view kind) {
  if (tool.AnalysisMode != u"Msg") return;
  ustring entry = ustring(kind) + ustring(declaration);
  // The dialog's list box sorts its entries without regard to case.
  const ustring key = text::UCase(entry);
  const auto place = std::upper_bound(
      tool.GnrlRoutine.begin(), tool.GnrlRoutine.end(), key,
      [](const ustring& k, const ustring& listed) { return k < text::UCase(listed); });
  tool.GnrlRoutine.insert(place, std::move(entry));
}

void RoutineDelete(Tool&, ustring_view, ustring_view) {}

void RoutineListClear(ProjectInHand& project) { project.GnrlRoutine.clear(); }

void OtrListSub(Tool& project) {
  if (project.AnalysisMode != u"Msg" || project.GnrlRoutine.empty() || FormSlctCount(project) != 1) return;
  if (!(project.Edition == u"hhh" && project.OmitInfo)) {
    LogWrite(project, u"▼▼▼ " + project.ProductName + u" の高級イベントルーチンではないものの一覧（開始）▼▼▼");
    for (const ustring& entry : project.GnrlRoutine) LogWrite(project, u"-- " + entry);
    LogWrite(project, u"▲▲▲ " + project.ProductName + u" の高級イベントルーチンではないものの一覧（終了）▲▲▲");
  }
  if ((project.BatchMode || project.ExternalStart) && !project.AddInStart) return;
  if (OtrListShow(project, project)) return;
  AbortRun(project);
}

}  // namespace qx::analysis
