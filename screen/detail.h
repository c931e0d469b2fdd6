// Shared by the library's own files only.
#pragma once

#include <string>
#include <string_view>

#include "screen/screen.h"

namespace qx::screen {

// Enters a loaded screen in the registry (once).
void Enlist(Screen& s);
// Empties the runtime's entries of the screen's controls and objects.
void DetachControls(Screen& s);
inline size_t At(int i) { return static_cast<size_t>(i); }

// Option groups and check boxes: never tab stops, never a place for the cursor.
inline bool IsOptionOrCheck(int obj_type) {
  return obj_type == qx::runtime::kOptionGroup || obj_type == qx::runtime::kOptionGroup2 ||
         obj_type == qx::runtime::kCheckBox;
}

// The fields a detail line carries to another line: text, values, digit state, statuses and
// in/out digits (the previous status stays).
inline void CopyLineFields(const qx::runtime::ItemDef& from, qx::runtime::ItemDef& to) {
  to.Text = from.Text;
  to.Value = from.Value;
  to.PrevValue = from.PrevValue;
  to.DigitState = from.DigitState;
  to.Status = from.Status;
  to.SetStatus = from.SetStatus;
  to.InOut = from.InOut;
}

// Writes a text as the control shows one: a text box's Text, a label's Caption.
void ShowText(qx::forms::Control& c, std::u16string_view text);

// The item-name index of a named item; throws std::invalid_argument for a name the screen does
// not have.
int NamedIndex(const Screen& s, std::u16string_view item);

// The item at `pos` takes input now: its digit for the mode is above 1 and its block is active.
bool InputItem(const Screen& s, int pos);
// Enables or disables the form's menu entry or control of that name (case-blind); nothing when
// the form has none.
void EnableEntry(Screen& s, std::u16string_view name, bool on);

// The edit menu's entries as its rules have them now. The opening enables the entries so, and
// each entry's command refuses where its entry would be disabled: a menu left open while the
// cursor, the mode or the item changed must not reach an item the menu would not offer.
struct EditEntries {
  bool cancel = false, clear_item = false, clear_de = false, undo_de = false, delete_de = false,
       insert_de = false, copy = false, cut = false, paste = false, undo_item = false;
};
EditEntries EditRules(Screen& s);
// The pick-list entry's rule: the current item has a pick list and takes input now.
bool SlistAllowed(Screen& s);
// A command refused where its entry would be disabled: a beep; true then.
bool Refused(bool allowed);

// Whether control index `ctl` is a control of the shown rows of the lines.
bool IsBodyCtl(const ScreenBlock& pp, int ctl);
// What a control shows: a text box's or combo box's text, else its caption.
std::u16string TextOf(const qx::forms::Control& c);
// The last step of an arrival at an item: its pick list opens, or a pick made meanwhile is taken.
void TakePick(Screen& s, int pos, qx::forms::Control& c);

// A busy flag raised for the life of a scope and lowered on every way out of it, an error
// included.
class RaisedWhile {
 public:
  explicit RaisedWhile(bool& flag) : flag_(flag) { flag_ = true; }
  ~RaisedWhile() { flag_ = false; }
  RaisedWhile(const RaisedWhile&) = delete;
  RaisedWhile& operator=(const RaisedWhile&) = delete;

 private:
  bool& flag_;
};

}  // namespace qx::screen
