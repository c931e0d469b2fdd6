// The main window's own handlers and the analysis hooks the main screen calls: what FR_QXVB adds
// to the screen library's standard handlers.
//
//   screen::Hooks hooks;
//   AddAnalysisHooks(hooks, tool);                 // select, open, update, close, help, menus
//   screen::Screen screen(MainScreenDef(), hooks, MainBinding(main));
//   screen::WireForm(screen);
//   WireMainHandlers(screen, main);                // after the library's own
#pragma once

#include "generator/analysis/run/project_commands.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "platform/basic/variant.h"
#include "screen/hooks.h"
#include "screen/screen.h"

namespace qx::tool_screens {

// The four application types, each padded with blanks to 12 bytes.
inline constexpr std::u16string_view kAppTypes[] = {u"ﾃﾞｰﾀｴﾝﾄﾘ    ", u"ﾃﾞｰﾀｴﾝﾄﾘ更新",
                                                    u"ﾃﾞｰﾀ更新    ", u"ﾃﾞｰﾀ照会    "};

// The OPEN hook of the application-type list, called by the load: the list holds the four types,
// and the cursor's next run passes over the head counts (SelectionFlag).
basic::ItemValue AppTypeN_Open(analysis::Tool& tool, forms::ComboBox& combo);

// Registers the hooks of the analysis the main screen calls: the form's SELECT (QXVB_Select),
// OPEN (QXVB_Open), UPDATE (QXVB_Update) and CLOSE (QXVB_Close), the command hooks MenuRepl and
// Help, and the application-type list's OPEN.
void AddAnalysisHooks(screen::Hooks& hooks, analysis::Tool& tool);

// The controls of FR_QXVB the screen library works on.
screen::FormBinding MainBinding(MainForm& main);

// Wires the window's own handlers: the command hooks of menu entries and buttons behind Ready,
// the select command, execute from the tool bar, the pressed and released pictures of the tool
// buttons, the type list's click, the type-column heading, the status bar and the lamp, the keys
// refused on the form and the start-up panel, the mode box and the 操作 menu's opening.
void WireMainHandlers(screen::Screen& s, MainForm& main);

// Handlers wired by WireMainHandlers, for the callers that reach them otherwise.
// CM_SelectCm: the select command unless the screen is in select mode (a beep then).
void OnSelectButton(screen::Screen& s);
// MN_SelectCm: the same from the menu; a done command places the cursor as after a command.
void OnSelectMenu(screen::Screen& s);
// MN_Help: the help command; the item help shows when the command hook "ItemHelp" answers True
// (no help file) or else when "Help" answers True.
void OnMainHelpMenu(screen::Screen& s);
// Before the execute command (F12, MN_Execute, CM_Execute): a relation refused as it was typed is
// named by the relation's box, as one read from the table is, the cursor on the value it names,
// and the answer is true (execute goes no further); false else.
bool RelationRefused(screen::Screen& s, analysis::Tool& tool);
// MN_Oprt opening: the pick-list entry only on an enterable type cell, the select entry except
// in select mode.
void OnMainOprtMenu(screen::Screen& s);
// HD_AppTypeN Click: a choice in the list taken as a change of the item.
void OnAppTypeClick(screen::Screen& s);
// The tool buttons' MouseDown / MouseUp: the pressed (true) or released picture.
void ShowToolPicture(screen::Screen& s, forms::Image& button,
                     const std::array<forms::Image*, 3>& store, bool pressed);

}  // namespace qx::tool_screens
