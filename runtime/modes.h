// Operation modes, the in/out digits of the items and the colours of their controls.
//
// An in/out digit says per mode: 0 output, 1 output and required, 2 input, 3 input and required.
// ItemDef::InOut keeps the four digits (append, select, display, update; 2 bits each, append
// highest) in its low byte as they stand now and in its second byte as they were defined.
#pragma once

#include <string_view>

#include "runtime/runtime.h"

namespace qx::runtime {

// The item's digit for the mode (kAppend .. kUpdate).
int QX_InOutOf(int in_out, int mode);
// True when the item's block may take the focus: every block while the active one is -1.
bool QX_BlockOn(int block, int active_block);

// Replaces the item's current digits by the four of `digits` ("3210": append 3 ... update 0) and
// re-applies them to its control. Anything but four digits 0-3 is a system error.
void QX_InOutMode2(ScreenBlock& screen, ItemDef& item, std::u16string_view digits);
// The older name of QX_InOutMode2; the control is not used.
void QX_InOutMode(ScreenBlock& screen, ItemDef& item, qx::forms::Control* control,
                  std::u16string_view digits);
// The screen-wide form that each screen replaces by its own QX_InOutModeM_<form>: it only tells
// the developer which routine to call. Neither the screen nor the item is used.
void QX_InOutModeM(ScreenBlock& screen, ItemDef& item, std::u16string_view digits);
// Re-applies the item's current digit to its control's tab stop.
void QX_ApplyInOut(ScreenBlock& screen, const ItemDef& item);

// Mode 15: append after a refusal.
inline constexpr int kAppendAfterRefusal = 15;
// A hook asks for a mode change that the screen module carries out once the hook returned. True
// when the request is recorded in PendingMode (or needs no record); false when the user did not
// confirm it.
bool QX_ChOprtLater(ScreenBlock& screen, int mode);

// Colours the item's control by colour code when the item is shown.
void QX_SetColor(ScreenBlock& screen, const ItemDef& item, int code);
// Colours control `ctl` by the item's status and the colour code (tens digit: fore table, units
// digit: back table).
void QX_CtColor(ScreenBlock& screen, const ItemDef& item, int code, int ctl);

}  // namespace qx::runtime
