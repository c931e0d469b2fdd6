// The two list dialogs of the analysis, as forms of the toolkit session: frmFormSlct, in which
// the developer picks the form modules the analysis takes, and frmOtrList, which shows the general
// routines for confirmation. Each is built at its first use and only hidden afterwards; the lists
// they show are the project's (FormList, GnrlRoutine). Their handlers set the screens' state of the
// tool that built them: one tool per session.
#pragma once

#include "generator/analysis/tool/project_in_hand.h"
#include "generator/analysis/tool/screen_state.h"
#include "generator/analysis/tool/start_settings.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring_view;

inline constexpr ustring_view kFormSlctForm = u"frmFormSlct";
inline constexpr ustring_view kOtrListForm = u"frmOtrList";

// The form-selection dialog of the current session, built on first use.
forms::Form& FormSlctDialog(const StartSettings& settings, ScreenState& state);
// Shows the dialog modally over the project's form list and its selection, and takes the selection
// back. Answers whether it was left with OK (FormSlctAccepted).
bool FormSlctShow(const StartSettings& settings, ProjectInHand& project, ScreenState& state);
// Hides the dialog when it exists and empties its list box.
void FormSlctHide();
// The text and title of the dialog's help box (F1), by edition.
ustring FormSlctHelpText();
ustring FormSlctHelpTitle(const StartSettings& settings);

// The general-routine list dialog of the current session, built (loaded, not shown) on first use.
forms::Form& OtrListDialog(ScreenState& state);
// Shows it modally over the project's general routines. Answers whether it was left with OK
// (OtrListAccepted); 修正 answers false.
bool OtrListShow(const ProjectInHand& project, ScreenState& state);

// The height a list box of `font` takes when asked for `height` twips: whole rows between its
// borders, never less than one row.
int ListWholeRowsHeight(const forms::Font& font, int height);

}  // namespace qx::analysis
