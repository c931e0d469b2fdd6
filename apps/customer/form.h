// The customer-master window FR_Walnu: its ten entry boxes, the eight function-key buttons, the
// page label, the message, mode and cursor-rest boxes, labels, the dividing line and the menus as
// designed. Event handlers are wired by the screen module.
#pragma once

#include <array>
#include <string_view>

#include "platform/forms/forms.h"

namespace qx::customer {

inline constexpr std::u16string_view kFormName = u"FR_Walnu";
// The window's picture, 32 x 32 pixels of at most 16 colours (walnu.xpm, carried by the program).
inline constexpr std::u16string_view kIcon = u"walnu.xpm";

// The entry boxes in item-position order, which is also their design tab order: today's date,
// the customer's code, name and its reading, postal code, the two address lines, the contact,
// telephone and fax. The item statements spell some of these names in capitals.
inline constexpr std::array<std::u16string_view, 10> kHeadControls = {
    u"HD_ToDay",    u"HD_WalnuCd",  u"HD_WalnuNm", u"HD_WalnuKn",  u"HD_WalnuUb",
    u"HD_WalnuJu1", u"HD_WalnuJu2", u"HD_Tantou",  u"HD_WalnuTel", u"HD_WalnuFax"};

// The button row, left to right: F5 to F12 in the order of their keys.
inline constexpr std::array<std::u16string_view, 8> kCommandButtons = {
    u"CM_First",  u"CM_Prev",  u"CM_NextCm", u"CM_Last",
    u"CM_FirstS", u"Cm_PrevS", u"CM_Help",   u"CM_Execute"};

// Builds the form in the session, not yet loaded or shown.
qx::forms::Form& BuildForm(qx::forms::Session& session);
// Lays the controls and menus out on a form of that name made by the caller.
void BuildForm(qx::forms::Form& form);

}  // namespace qx::customer
