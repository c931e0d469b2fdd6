// The two list dialogs of the analysis, as forms of the toolkit session: frmFormSlct, in which
// the developer picks the form modules the analysis takes, and frmOtrList, which shows the general
// routines for confirmation. Each is built at its first use and only hidden afterwards; the lists
// they show are the tool's (FormList, GnrlRoutine). Their handlers act on the tool that built them:
// one tool per session.
#pragma once

#include "generator/analysis/tool/tool.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::analysis {

inline constexpr ustring_view kFormSlctForm = u"frmFormSlct";
inline constexpr ustring_view kOtrListForm = u"frmOtrList";

// The form-selection dialog of the current session, built on first use.
forms::Form& FormSlctDialog(Tool& tool);
// Shows the dialog modally over the tool's form list and its selection, and takes the selection
// back. Answers whether it was left with OK (FormSlctAccepted).
bool FormSlctShow(Tool& tool);
// Hides the dialog when it exists and empties its list box.
void FormSlctHide(Tool& tool);
// The text and title of the dialog's help box (F1), by edition.
ustring FormSlctHelpText();
ustring FormSlctHelpTitle(const Tool& tool);

// The general-routine list dialog of the current session, built (loaded, not shown) on first use.
forms::Form& OtrListDialog(Tool& tool);
// Shows it modally over the tool's general routines. Answers whether it was left with OK
// (OtrListAccepted); 修正 answers false.
bool OtrListShow(Tool& tool);

// The height a list box of `font` takes when asked for `height` twips: whole rows between its
// borders, never less than one row.
int ListWholeRowsHeight(const forms::Font& font, int height);

}  // namespace qx::analysis
