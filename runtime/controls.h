// Between item positions and controls: the mapping of the two numberings, writing an item's text
// into whatever control shows it, setting a value from the program, moving or parking the focus,
// the body scroll bar's range and clamped scrolling, and small helpers of the hook routines.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/runtime.h"

namespace qx::runtime {

// Entry control `ctl` of the screen; null outside 0 .. CtlCount-1 or while not registered.
qx::forms::Control* ControlAt(const ScreenBlock& screen, int ctl);
// The index of `control` in the screen's control table; -1 when the screen has no such control.
int ControlIndexOf(const ScreenBlock& screen, const qx::forms::Control* control);

// Holds WriteGuard True while the program writes controls, and gives back what it was.
class WriteGuardOn {
 public:
  explicit WriteGuardOn(ScreenBlock& screen) : screen_(screen), was_(screen.WriteGuard) {
    screen.WriteGuard = true;
  }
  ~WriteGuardOn() { screen_.WriteGuard = was_; }
  WriteGuardOn(const WriteGuardOn&) = delete;
  WriteGuardOn& operator=(const WriteGuardOn&) = delete;

 private:
  ScreenBlock& screen_;
  bool was_;
};

// ---- positions and controls -----------------------------------------------------------------

// The item position control `ctl` shows (body rows through the current top line). A control
// index outside the screen is a system error.
int QX_Px(const ScreenBlock& screen, int ctl);
// The control showing position `pos`; none for a virtual item, a line scrolled out of the rows,
// the save row or a negative position.
std::optional<int> QX_CtIndex(const ScreenBlock& screen, int pos);

// Writes `text` into the control of position `pos` as its object type wants it (text box, label,
// check box, option group, list). With `count` set, writing into a body line also counts it
// among the lines in use (or fills the blank line an insert opened).
void QX_CtSet(ScreenBlock& screen, int pos, std::u16string_view text, int obj_type, bool count);

// Sets the item's value and display text as the program's (status 8).
void QX_SetValue(ScreenBlock& screen, ItemDef& item, const ItemValue& value, int prev_status);

// ---- focus ------------------------------------------------------------------------------------

// QX_FocusTo answers 1 (no such control), 0 (display mode, or the control cannot take the focus)
// or kFocusSent.
inline constexpr int kFocusSent = -1;
// Sends the focus to control `ctl`. Sending it to the current control goes through the
// cursor-rest box so that the control gets a fresh arrival.
int QX_FocusTo(ScreenBlock& screen, int ctl);
// Parks the cursor in the cursor-rest box, remembering the current control in RestCtl.
void QX_CursorRest(ScreenBlock& screen);
// Schedules the start-up timer to give the focus back to RestCtl.
void QX_StartTimer(ScreenBlock& screen);

// ---- scrolling ------------------------------------------------------------------------------

// Sets the Max of the body-1 / body-2 scroll bar from the lines that may be entered.
void QX_ScrlMax1(ScreenBlock& screen);
void QX_ScrlMax2(ScreenBlock& screen);
// The change to apply to TopLine1 / TopLine2 for a requested top line, clamped to the lines that
// may be shown.
int QX_ScrlTop1(const ScreenBlock& screen, int top);
int QX_ScrlTop2(const ScreenBlock& screen, int top);

// ---- small helpers --------------------------------------------------------------------------

// Sign of a check hook's answer: 0 for Empty, Null and zero numbers, -1 for negative numbers, 1
// for positive numbers and for every other kind of value.
int QX_SignOf(const ItemValue& value);
// Folds the line-wise cursor moves 3 and 4 into 1 and 2.
int QX_FoldMoveCode(int code);
// Writes the item's Text into `control` when it is the current control. True when it did.
bool QX_CtSetIfCurrent(ScreenBlock& screen, const ItemDef& item, qx::forms::Control& control);
// The position of the same column as `pos` in body line `line`.
int QX_SameColumn1(const ScreenBlock& screen, const ItemValue& pos, const ItemValue& line);
int QX_SameColumn2(const ScreenBlock& screen, const ItemValue& pos, const ItemValue& line);
// A total of values some of which may be Null: Null when every value was.
void QX_SumInit(ItemValue& sum, ItemValue& all_null);
void QX_SumAdd(ItemValue& sum, const ItemValue& value, ItemValue& all_null);
ItemValue QX_SumValue(const ItemValue& sum, const ItemValue& all_null);
ItemValue QX_NullIfNull(const ItemValue& value, const ItemValue& other);
// Codes 3 to 5 get 6 added, codes of 6 and more 3; lower codes stay.
void QX_ShiftCode(int& code);

}  // namespace qx::runtime
