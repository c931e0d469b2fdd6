// An item lives twice: as the text in its control and as its value. These routines read a value
// out of a text by the item's display type and write a value back as display text.
//
// Values: date and time items hold texts; number items Currency (four decimals, at most 14
// integer digits); every other item its text without trailing blanks. No entry is Null (a number
// text without a digit is 0).
//
// The digit state carries the shape of a half-typed entry from the reading to the writing. Number
// items: 0 no point typed; k + 1 a point and k decimals; -1000 a lone "-"; -1001 "-0"; -1 - k "-0."
// and k zeros. Text items: the trailing blank bytes of the typed text. Dates: 0.
#pragma once

#include <string>
#include <string_view>

#include "runtime/runtime.h"

namespace qx::runtime {

// Forms of QX_ValueToText: while the user is still typing, or with the item's format applied.
enum : int { kTypingForm = 0, kFinalForm = -1 };

// Beeps at every character of a number text it has to drop or cut.
ItemValue QX_TextToValue(const ItemDef& item, std::u16string_view text, int& digit_state);
// The display text, DispLen bytes wide where the item has a length (a right-aligned number wider
// than that is not cut; a date text holding a blank comes back as it is; in the final form, a
// text value of an item that shows it whole comes back as it stands, only padded).
std::u16string QX_ValueToText(const ItemDef& item, const ItemValue& value, int digit_state,
                              int mode);

// The value of a text; its digit state goes to item.DigitState.
ItemValue QX_TextValue(ItemDef& item, std::u16string_view text);
// The value of a text; its digit state is dropped.
ItemValue QX_TextValueOnly(const ItemDef& item, std::u16string_view text);
// The value of the item's own Text; its digit state goes to item.DigitState.
ItemValue QX_ItemValue(ItemDef& item);
// The value of the item's own Text; its digit state is dropped.
ItemValue QX_ItemValueOnly(const ItemDef& item);

// The text without its date and time separators "/", "-", "." and ":".
std::u16string QX_StripSep(std::u16string_view text);
// A check box's text is "1" when it trims to "1", else "0"; other objects' texts pass unchanged.
std::u16string QX_CheckText(std::u16string_view text, int obj_type);

}  // namespace qx::runtime
