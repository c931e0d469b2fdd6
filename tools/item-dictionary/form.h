// The item-name dictionary window FR_Hovak: its three entry boxes, the sorted list of dictionary
// entries, the message, mode and cursor-rest boxes, the hidden scroll bar, labels and the menus as
// designed. Event handlers are wired by the screen module.
#pragma once

#include <array>
#include <string_view>

#include "platform/forms/forms.h"

namespace qx::item_dictionary {

inline constexpr std::u16string_view kFormName = u"FR_Hovak";
// The window's picture, 32 x 32 pixels of at most 16 colours (hovak.xpm, carried by the program).
inline constexpr std::u16string_view kIcon = u"hovak.xpm";

// The entry boxes in item-position order, which is also their design tab order: the katakana
// reading, the Japanese item name and the alphanumeric code name. The item statements spell
// these names in capitals.
inline constexpr std::array<std::u16string_view, 3> kHeadControls = {u"HD_Yomikata", u"HD_Nihongo",
                                                                     u"HD_Eisuuji"};

// Builds the form in the session, not yet loaded or shown.
qx::forms::Form& BuildForm(qx::forms::Session& session);
// Lays the controls and menus out on a form of that name made by the caller.
void BuildForm(qx::forms::Form& form);

}  // namespace qx::item_dictionary
