/*
 * Keeps the project's GnrlRoutine list in sorted order and presents it to the user. RoutineAppend
 * fills it one entry at a time and RoutineListClear empties it; OtrListSub reads it without
 * changing it, writes it to the log, and may then ask for confirmation in a dialog.
 */
#include "generator/analysis/analyse/routine_list.h"

#include <algorithm>

#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"

namespace qx::analysis {

void RoutineAppend(const StartSettings& settings, ProjectInHand& project, ustring_view declaration,
                   ustring_view kind) {
  if (settings.AnalysisMode != u"Msg") return;
  ustring entry = ustring(kind) + ustring(declaration);
  // The dialog's list box sorts its entries without regard to case.
  const ustring key = text::UCase(entry);
  // The binary search needs a list already sorted by upper-cased text, so new entries must come in
  // here and not at the end.
  const auto place = std::upper_bound(
      project.GnrlRoutine.begin(), project.GnrlRoutine.end(), key,
      [](const ustring& k, const ustring& listed) { return k < text::UCase(listed); });
  project.GnrlRoutine.insert(place, std::move(entry));
}

void RoutineDelete(ProjectInHand&, ustring_view, ustring_view) {}

void RoutineListClear(ProjectInHand& project) { project.GnrlRoutine.clear(); }

void OtrListSub(RunLog& log, ScreenState& state) {
  const ProjectInHand& project = log.Project;
  if (log.Settings.AnalysisMode != u"Msg" || project.GnrlRoutine.empty() ||
      FormSlctCount(project) != 1)
    return;
  if (!(log.Settings.Edition == u"hhh" && log.Settings.OmitInfo)) {
    LogWrite(log, u"▼▼▼ " + log.Settings.ProductName +
                      u" の高級イベントルーチンではないものの一覧（開始）▼▼▼");
    for (const ustring& entry : project.GnrlRoutine) LogWrite(log, u"-- " + entry);
    LogWrite(log, u"▲▲▲ " + log.Settings.ProductName +
                      u" の高級イベントルーチンではないものの一覧（終了）▲▲▲");
  }
  // Batch and external runs stop here without the dialog, unless the add-in started them.
  // Otherwise a false answer from the dialog aborts the run.
  if ((log.Settings.BatchMode || log.Settings.ExternalStart) && !log.Settings.AddInStart) return;
  if (OtrListShow(project, state)) return;
  AbortRun(log);
}

}  // namespace qx::analysis
