// Screen steps reached through a control record rather than a Screen: a program that runs more
// than one screen (the tool's main and function-key screens, the dictionary) hands its message
// module and analysis code a ScreenBlock, and these find the screen by its ScreenName. A screen
// that is unknown or not loaded (between an unload and the next load its controls are gone) is
// left alone.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace qx::screen {

using qx::runtime::ItemValue;
using qx::runtime::ScreenBlock;

// The screen QX_SaveRow works on: the tool's main screen.
inline constexpr std::u16string_view kSaveRowScreen = u"QXVB";

// The cursor back to the current item of the screen named like `pp` (QX_CursorReturn).
void QX_CursorBack(const ScreenBlock& pp);
// The cursor of that screen placed as after a command (QX_AfterCommand).
void QX_CursorAfterCmd(const ScreenBlock& pp);
// Scrolls the body of that screen towards top line `line`; a non-zero `flag` places the cursor
// (QX_VScroll).
void QX_ScrollTo(const ScreenBlock& pp, int line, int flag);
// The forward cursor step of that screen from control `ctl` (QX_CursorForward): its answer as a
// boolean, Empty when no loaded screen has that name.
ItemValue QX_NextItem(const ScreenBlock& pp, int ctl);
// Saves detail line `line` of the main screen into its save row (QX_SaveLine), whichever screen
// `pp` belongs to; nothing while the main screen is not loaded or the line is not one of its.
void QX_SaveRow(const ScreenBlock& pp, int line);

}  // namespace qx::screen
