// The tool's message module: the runtime's QX_Message, QX_MsgBox and QX_CharOk as the tool's two
// screens need them. Its own keys come before the applications' standard list; class "B" also
// takes double-byte characters (the tool's item names may be Japanese); every box the runtime
// titles itself carries the product title.
//
//   ScreenNotes notes;                                  // the main screen keeps it up to date
//   runtime::QX_SetMessageModule(ToolMessageModule(tool, notes));
//
// The module keeps references: `tool` and `notes` must outlive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "generator/analysis/tool/tool.h"
#include "runtime/runtime.h"

namespace qx::tool_screens {

// The change notes the end and reset questions quote, once the per-screen settings or the
// function keys were changed; the switch to update mode empties both.
inline constexpr std::u16string_view kOptionsNote = u"、ﾌﾟﾛｼﾞｪｸﾄの各画面の設定";
inline constexpr std::u16string_view kFuncKeyNote = u"、ﾌｧﾝｸｼｮﾝｷｰの設定";
// The function-key screen's form: its end command never asks.
inline constexpr std::u16string_view kFuncDefFormName = u"FR_FUNCDEF";

// What the messages read of the main screen's state besides the Tool. The main screen and its
// dialogs write it.
struct ScreenNotes {
  bool FuncKeyDialog = false;  // the function-key screen is shown from the main screen
  std::u16string OptionsNote;  // kOptionsNote or empty
  std::u16string FuncKeyNote;  // kFuncKeyNote or empty
};

// The tool's answer to a message key; True: the caller abandons its step. Keys the tool does not
// answer itself go to the standard list.
bool ToolMessage(analysis::Tool& tool, const ScreenNotes& notes, runtime::ScreenBlock& screen,
                 std::u16string_view key);
// The standard class check with one difference: class "B" also takes every double-byte
// character.
bool ToolCharOk(runtime::ScreenBlock& screen, std::u16string& ch, int cls);
// The standard box, titled with the product title when it has no title of its own or the
// runtime's QX_Title.
int ToolMsgBox(const analysis::Tool& tool, std::u16string_view prompt, int style,
               std::optional<std::u16string_view> title);

// The module to hand to the runtime at start; QX_Stop stays the standard one.
runtime::MessageModule ToolMessageModule(analysis::Tool& tool, const ScreenNotes& notes);

}  // namespace qx::tool_screens
