// What the keystroke, change and caret steps share: reading an entry control, the class test of
// one character, whether an item may be typed into, the detail lines open to the cursor, and the
// look of an item being typed.
#pragma once

#include <string>
#include <string_view>

#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::runtime::typing {

inline constexpr char16_t kFullBlank = u'　';

// The control's text: a text box's, a list's (a combo box's edit text), else its caption.
std::u16string TextOf(const qx::forms::Control& control);
// The control as a text box when the item is a text-box item shown in one, else null.
qx::forms::TextBox* TextBoxItem(const ItemDef& item, qx::forms::Control& control);

// The item's class letter; a lower-case letter acts like its capital.
char16_t ClassOf(const ItemDef& item);
// Whether the character belongs to the item's class (a rewrite by the class is not kept).
bool OfClass(ScreenBlock& screen, const ItemDef& item, char16_t c);
bool IsNumber(const ItemDef& item);
bool AutoEnters(const ItemDef& item);

// The item takes input in the current mode and lies in the active block.
bool MayEnter(const ScreenBlock& screen, const ItemDef& item);
// A detail-line item on a line past those the cursor may enter: lines 0 .. used - 1 while a blank
// line is pending or the lines do not grow, else up to the first free line.
bool BeyondOpenLines(const ScreenBlock& screen, const ItemDef& item, int line);

// Writes a text box's text (only when it differs), caret and selection length under WriteGuard.
void WriteBox(ScreenBlock& screen, qx::forms::TextBox& box, std::u16string_view text, int start,
              int length);
// Status 1 with its fore colour, and the focus back colour for text-box and list items.
void MarkTyped(ScreenBlock& screen, ItemDef& item, qx::forms::Control& control);

}  // namespace qx::runtime::typing
