// Operation modes: the commands that change the mode and keep the controls in step with it.
// Results: 1 carried out, 0 refused or abandoned.
#pragma once

#include <optional>
#include <string_view>

#include "screen/screen.h"

namespace qx::screen {

// To append mode. Without `keep` the screen is cleared; with it the current record stays shown
// (a screen without an APPENDC hook always clears).
int QX_AppendC(Screen& s, int previous_mode, bool keep = false);
// The select command: the SELECT hook chooses the next mode.
int QX_SelectCm(Screen& s, int previous_mode);
// To display / update mode. `keep`: 0 show the current record again, -1 the next record, 1000
// keep the contents and recalculate them, other values leave the contents.
int QX_Indicate(Screen& s, int previous_mode, int keep);
int QX_UpdateC(Screen& s, int previous_mode, int keep);
// Restores the start screen of the current mode.
int QX_Cancel(Screen& s);
// Sets the mode (1 .. 4), its mode-box text and every control's in/out attributes.
void QX_ModeChange(Screen& s, int mode);
// Applies the in/out digits of controls first .. last (nothing when either is missing) for the
// current mode; `reset` first puts back each item's defined digits.
void QX_InOutAll(Screen& s, std::optional<int> first, std::optional<int> last, bool reset);
// Sets the in/out digits ("3210") of an item named without its prefix, in every line for a line
// item, and re-applies its shown controls.
void QX_InOutModeM(Screen& s, std::u16string_view item_name, std::u16string_view digits);

// Screen::loading_choice raised while it lives (and put back as it was after).
class ChoiceLoad {
 public:
  explicit ChoiceLoad(Screen& s, bool raise = true) : flag_(s.loading_choice), was_(flag_) {
    flag_ = flag_ || raise;
  }
  ~ChoiceLoad() { flag_ = was_; }
  ChoiceLoad(const ChoiceLoad&) = delete;
  ChoiceLoad& operator=(const ChoiceLoad&) = delete;

 private:
  bool& flag_;
  bool was_;
};

// The mode-box text of a mode.
std::u16string_view ModeText(int mode);

}  // namespace qx::screen
