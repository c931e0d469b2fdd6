// The personnel-change window FR_Dervalt: its 28 entry boxes, the execute button, the message and
// mode boxes, labels, the dividing line and the menus as designed. Event handlers are wired by the
// screen module.
#pragma once

#include <array>
#include <string_view>

#include "platform/forms/forms.h"

namespace qx::personnel {

inline constexpr std::u16string_view kFormName = u"FR_Dervalt";
// The window's picture, 32 x 32 pixels of at most 16 colours (dervalt.xpm, carried by the program).
inline constexpr std::u16string_view kIcon = u"dervalt.xpm";

// The entry boxes in item-position order, which is also their design tab order: the operator,
// the two dates, the staff member, the before-change codes and names, the kind of change, the
// after-change codes and names, the three amounts and the two lines of the appointment text.
inline constexpr std::array<std::u16string_view, 28> kHeadControls = {
    u"HD_Oprname",  u"HD_Sysday",   u"HD_Idouday",  u"HD_Syokuban", u"HD_Simei",   u"HD_ButencA",
    u"HD_ButennA",  u"HD_SikakucA", u"HD_SikakunA", u"HD_SyokucA",  u"HD_SyokunA", u"HD_YakucA",
    u"HD_YakunA",   u"HD_IdoucB",   u"HD_IdounB",   u"HD_ButencB",  u"HD_ButennB", u"HD_SikakucB",
    u"HD_SikakunB", u"HD_SyokucB",  u"HD_SyokunB",  u"HD_YakucB",   u"HD_YakunB",  u"HD_Syokunou",
    u"HD_Honnin",   u"HD_Yakufu",   u"HD_MongonA",  u"HD_MongonB"};

// Builds the form in the session, not yet loaded or shown.
qx::forms::Form& BuildForm(qx::forms::Session& session);
// Lays the controls and menus out on a form of that name made by the caller.
void BuildForm(qx::forms::Form& form);

}  // namespace qx::personnel
