// The function-key screen: the hooks and handlers of FR_FuncDef over the screen library, and the
// main screen's F8 that shows it. The screen edits the tool's FuncKeyTable: OK stores its 24
// lines there, Cancel leaves the table as it was; セット loads the standard names of FuncKey.TXT.
//
//   AddFuncDefScreen(hooks, session, tool, notes);  // the main screen's "FuncDef" command (F8)
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/tool/tool.h"
#include "generator/screens/func_def_db.h"
#include "generator/screens/func_def_form.h"
#include "generator/screens/messages.h"
#include "platform/basic/variant.h"
#include "screen/hooks.h"
#include "screen/screen.h"

namespace qx::tool_screens {

inline constexpr std::u16string_view kEventNameError = u"イベント名に誤りがあります。";

// The event names the list offers for the tool's edition, in the list's order: 30, with 4 more
// in edition "dwf" and 3 more in "hhh".
std::vector<std::u16string> EventNameList(std::u16string_view edition);
// The key name of line n: "F1" .. "F12" for lines 0-11, "SF1" .. "SF12" for lines 12-23.
std::u16string FuncKeyName(int line);
// The event-name rule: an empty value becomes "-"; 0 accepts, 1 refuses.
int EventNameCheck(basic::ItemValue& value);

// The screen, made once and loaded anew by every F8. It keeps references to the tool and the
// notes, which must outlive it.
class FuncDefScreen {
 public:
  FuncDefScreen(forms::Session& session, analysis::Tool& tool, ScreenNotes& notes);
  ~FuncDefScreen();
  FuncDefScreen(const FuncDefScreen&) = delete;
  FuncDefScreen& operator=(const FuncDefScreen&) = delete;

  // The main screen's F8: the current item's typed text checked first; then the screen shown
  // modally with the dialog flag set and unloaded again.
  basic::ItemValue FuncDef_GetEvent(screen::Screen& main);

  // The screen's commands, each acting only once the screen is ready.
  basic::ItemValue OkBtn_GetEvent();
  basic::ItemValue SetVal_GetEvent();
  basic::ItemValue DeFTitle_GetEvent();
  void OnExit();
  void OnListPick();

  FuncDefForm ui;
  screen::Hooks hooks;
  screen::Screen screen;
  FuncDefDB db;

 private:
  void AddHooks();
  void WireHandlers();
  // The current item's typed text checked before a command takes the lines.
  void CheckTyped(bool rechecking);
  // The box of this screen: exclamation icon and OK, titled with the screen's title.
  void Warn(std::u16string_view text);

  analysis::Tool& tool_;
  ScreenNotes& notes_;
};

// Makes the function-key screen and gives the main screen's hooks its "FuncDef" command.
void AddFuncDefScreen(screen::Hooks& main_hooks, forms::Session& session, analysis::Tool& tool,
                      ScreenNotes& notes);

}  // namespace qx::tool_screens
