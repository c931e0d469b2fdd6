// The function-key screen FR_FuncDef as designed, its two item statements and the description the
// screen library runs it from: 24 lines of a key name and an event name, 12 of them shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "screen/def.h"
#include "screen/screen.h"

namespace qx::tool_screens {

inline constexpr std::u16string_view kFuncDefForm = u"FR_FuncDef";
inline constexpr std::u16string_view kFuncDefScreenName = u"FUNCDEF";
inline constexpr std::u16string_view kFuncDefTitle = u"ﾌｧﾝｸｼｮﾝｷｰの設定";
inline constexpr std::u16string_view kFuncNumItem = u"BD_FuncNum";
inline constexpr std::u16string_view kEventNmItem = u"BD_EventNm";
// Lines of the screen: F1-F12 on lines 0-11, SF1-SF12 on lines 12-23.
inline constexpr int kFuncKeyLines = 24;

// The window and its designed controls; the body's arrays hold element 0, the load adds 1-11.
struct FuncDefForm {
  explicit FuncDefForm(qx::forms::Session& session);
  FuncDefForm(const FuncDefForm&) = delete;
  FuncDefForm& operator=(const FuncDefForm&) = delete;

  qx::forms::Form form;

  qx::forms::TextBox* BD_FuncNum = nullptr;  // element 0
  qx::forms::TextBox* BD_EventNm = nullptr;  // element 0
  qx::forms::Label* Label1 = nullptr;
  qx::forms::VScrollBar* VS_Scrl = nullptr;
  qx::forms::ListBox* EventNam = nullptr;
  qx::forms::CommandButton* CM_OkBtn = nullptr;
  qx::forms::CommandButton* CM_Exit = nullptr;
  qx::forms::Timer* TM_StartUp = nullptr;
  qx::forms::TextBox* TX_CursorRest = nullptr;
  qx::forms::TextBox* TX_Message = nullptr;
  qx::forms::TextBox* TX_Mode = nullptr;

  qx::forms::MenuItem* MN_DeFTitle = nullptr;
  qx::forms::MenuItem* MN_SetVal = nullptr;
  qx::forms::MenuItem* MN_Cancel = nullptr;
  qx::forms::MenuItem* MN_EditMn = nullptr;
  qx::forms::MenuItem* MN_ClearItm = nullptr;
  qx::forms::MenuItem* MN_UnDoItem = nullptr;
  qx::forms::MenuItem* MN_Cut = nullptr;
  qx::forms::MenuItem* MN_Copy = nullptr;
  qx::forms::MenuItem* MN_Paste = nullptr;
};

// The two statements of the screen, in position order.
const std::vector<std::u16string>& FuncDefStatements();
const qx::screen::ScreenDef& FuncDefScreenDef();
// The controls of the form the screen library works on.
qx::screen::FormBinding FuncDefBinding(FuncDefForm& f);

}  // namespace qx::tool_screens
