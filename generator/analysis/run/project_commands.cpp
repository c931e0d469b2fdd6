/*
 * Carries out the main screen's open and select commands. Opening resets the form choice and sets
 * FirstChoice, which the next select uses up. Later selects also clear the routine list and form
 * choice of the project before. On either path a project is chosen, then analysed, then its form.
 */
#include "generator/analysis/run/project_commands.h"

#include "generator/analysis/analyse/analysis_driver.h"
#include "generator/analysis/analyse/routine_list.h"
#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/read/project_choice.h"
#include "generator/analysis/tool/tool.h"

namespace qx::analysis {

namespace {

// Answers 4, the value RunMake compares with its update mode; an empty choice answers 0 instead.
ItemValue SelectDone(MainScreenPort& screen, const FormInHand& form) {
  screen.GrowLines1(form.Smr.VirtualCtrl == u"1");
  screen.SelectionFlag(true);
  return ItemValue(std::int16_t{4});
}

}  // namespace

ItemValue QXVB_Select(Tool& tool) {
  MainScreenPort& screen = tool.screen();
  if (tool.FirstChoice) {
    tool.FirstChoice = false;
    const ustring path = ProjectChoose(tool, tool, tool, false);
    if (path.empty()) return ItemValue(std::int16_t{0});
    if (!screen.StartPanelVisible()) screen.StartMsgShow();
    ProjectAnalyze(tool, u"0", path);
    FormAnalyze(tool, u"Msg");
    screen.ShowLabels();
    return SelectDone(tool.screen(), tool);
  }
  const ustring path = ProjectChoose(tool, tool, tool, false);
  // Leaving here skips the clearing below, which would otherwise run for a cancelled choice.
  if (path.empty()) return ItemValue(std::int16_t{0});
  RoutineListClear(tool);
  if (!screen.StartPanelVisible()) screen.StartMsgShow();
  FormSlctHide();
  FormSlctClear(tool);
  screen.CursorRest();
  ProjectAnalyze(tool, u"0", path);
  FormAnalyze(tool, u"Msg");
  screen.StartTimer();
  return SelectDone(tool.screen(), tool);
}

bool QXVB_Open(Tool& tool) {
  tool.DragLimit = tool.screen().DragLimit();
  tool.screen().HelpBoxLoad();
  tool.FirstChoice = true;
  FormSlctHide();
  FormSlctClear(tool);
  return true;
}

}  // namespace qx::analysis
