// The main screen's own commands as command hooks: the name-column toggle (F5), the four section
// jumps, the hooks that allow or refuse the line commands, and the edit menu's adjustment.
//
//   AddMainCommands(hooks, tool, main);   // before the screen is made from the hooks
#pragma once

#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "platform/basic/variant.h"
#include "screen/hooks.h"
#include "screen/screen.h"

namespace qx::tool_screens {

// The name column's two widths (twips). The full width ends where the class column begins, so
// the name boxes and the project's name never cover an enterable column.
inline constexpr int kNamePartWidth = 975;
inline constexpr int kNameFullWidth = 4080;
// The name heading's widths.
inline constexpr int kNameHeadPartWidth = 1380;
inline constexpr int kNameHeadFullWidth = 4080;

// Captions of MN_DetailF: what the next toggle does.
inline constexpr std::u16string_view kShowWholeNames = u"項目名を全体表示(&Z&ｶ)";
inline constexpr std::u16string_view kShowPartNames = u"項目名を部分表示(&Z&ｶ)";

// F5, MN_DetailF, CM_DetailF: toggles the name column between its partial and full width. True
// after a toggle; Empty with a beep while MN_DetailF is disabled.
basic::ItemValue DetailF_GetEvent(screen::Screen& s, MainForm& main);

// The section jumps: the section's first line to the top of the rows and the cursor on its first
// enterable item; a beep when the section has no line in use. Always False.
basic::ItemValue ToHead_GetEvent(screen::Screen& s);
basic::ItemValue ToBody_GetEvent(screen::Screen& s);
basic::ItemValue ToEBody_GetEvent(screen::Screen& s);
basic::ItemValue ToTail_GetEvent(screen::Screen& s);

// The line commands' go-ahead for the current line (`line`) with prefix `prefix`: True lets the
// command go on; False comes with a beep. A form control's line is neither deleted nor cleared,
// and a virtual line is inserted only where a section begins and only when virtual items are on.
basic::ItemValue DeleteDe_GetEvent(const basic::ItemValue& prefix);
basic::ItemValue ClearDe_GetEvent(const basic::ItemValue& prefix);
basic::ItemValue InsertDe_GetEvent(screen::Screen& s, const analysis::Tool& tool, int line,
                                   const basic::ItemValue& prefix);

// The edit menu's opening (`code` 0): takes back the line entries the hooks above would refuse.
basic::ItemValue EditMn_GetEvent(screen::Screen& s, const analysis::Tool& tool, MainForm& main,
                                 const basic::ItemValue& code);

// Registers the hooks above as the commands DetailF, ToHead, ToBody, ToEBody, ToTail, InsertDe,
// DeleteDe, ClearDe and EditMn.
void AddMainCommands(screen::Hooks& hooks, analysis::Tool& tool, MainForm& main);

}  // namespace qx::tool_screens
