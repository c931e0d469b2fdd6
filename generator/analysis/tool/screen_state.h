// What the tool's screens keep between their events: the line being dragged, the passing of the
// head counts to the lines, the help box's steps and the outcome of the choice dialogs. The
// screens own it; the commands of the analysis that drive a screen set it too.
#pragma once

namespace qx::analysis {

struct ScreenState {
  int DragLine = -1;  // the detail line being dragged to a new place; -1 none
  int DragLimit = 0;  // twips: the bottom of the shown detail rows, fixed when the screen opens

  // Set by a project selection, the reset and select commands and the application-type list's
  // load: the cursor's next run passes over the head counts to the lines, once.
  bool SelectionFlag = false;

  // ---- help-message box ----
  int HelpBoxStep = 0;  // 0 none, 1 pause, 98 focus back to the main screen, 99 show the box
  bool HelpBoxHelpMode = false;
  bool HelpBoxShownBefore = false;

  // ---- choice dialogs ----
  bool FormSlctAccepted = false;  // the form choice was left with OK
  bool FirstChoice = false;       // the next select is the run's first (set by the open hook)
  bool OtrListAccepted = false;   // the general-routine list was left with OK
};

}  // namespace qx::analysis
