// The project in hand: its files, the form chosen from it, where the summary files go, the
// general routines of its modules and the state of the menu replacement and form copy.
#pragma once

#include <vector>

#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;

struct ProjectInHand {
  // ---- project state ----
  ustring ProjectPath, ProjectFolder, ProjectTitle;
  std::vector<ustring> ProjectFileList;
  ustring FormPath, FormStem, FormFileName, FormFolder;
  ustring SummaryTablePath, SummaryModuleStem;
  int AnalysisCode = 0;
  ustring AnalysisMessage;

  // ---- project choice and analysis driver ----
  // The main screen's Ready as the analysis found it; the closing steps and the form choice give
  // it back.
  bool SavedReady = false;
  ustring DocVbpFolder;  // the DocVbpPath setting, upper-cased, ending in "\"; "\" when not given

  // ---- form choice ----
  // One form module of the project as the choice list shows it: "name; path".
  struct FormChoice {
    ustring text;
    bool selected = false;
  };
  std::vector<FormChoice> FormList;  // in project-file order
  int FormSlctCursor = 0;            // where FormSlctGetItem starts looking

  // ---- summary writing ----
  // The settings' SmrPath and ModPath folders the form analysis placed the two files in, each
  // with its trailing "\"; "" or "\" when not given. The summary writer writes only below these
  // and the project folder.
  ustring SmrPathFolder, ModPathFolder;

  // The general routines: kind word & declaration, in the list's sorted order; kept until the
  // next project choice.
  std::vector<ustring> GnrlRoutine;

  // ---- menu replacement and form copy ----
  ustring MenuTemplatePath;         // the last template form chosen; offered again at the next use
  bool MenuReplaced = false;        // the form's menus were replaced: the generation re-analyses it
  bool OpenNoticeSilenced = false;  // the developer declined further notices of open failures
  // The outcome of the last FileCopyKeepAttr: 0 and "" after a good copy.
  int FileCopyError = 0;
  ustring FileCopyErrorText;

  bool ProjectChanged = false;
};

}  // namespace qx::analysis
