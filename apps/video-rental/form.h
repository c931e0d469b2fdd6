// The rental-slip window FR_ビデオ貸出業務: its controls, labels and menus as designed. Event
// handlers are wired by the screen module; the body's control arrays hold element 0 only, and the
// load adds the further rows.
#pragma once

#include <array>
#include <string_view>

#include "platform/forms/forms.h"

namespace qx::video_rental {

inline constexpr std::u16string_view kFormName = u"FR_ビデオ貸出業務";
// The window's picture, a video cassette of 32 x 32 pixels (kobix.xpm, carried by the program).
inline constexpr std::u16string_view kIcon = u"kobix.xpm";

// Entry controls in control-index order: head 0-3, one array per body column (row r, column c
// is control 4 + 10r + c), tail 104-105.
inline constexpr std::array<std::u16string_view, 4> kHeadControls = {
    u"HD_ビデオ貸出コード", u"HD_顧客コード", u"HD_顧客氏名", u"HD_貸出日付"};
inline constexpr std::array<std::u16string_view, 10> kBodyColumns = {
    u"BD_明細番号",      u"BD_ビデオコード", u"BD_ビデオ名称", u"BD_ビデオ貸出料1",
    u"BD_ビデオ貸出料2", u"BD_予定期間",     u"BD_予納金額",   u"BD_返却チェック",
    u"BD_返却日付",      u"BD_精算金額"};
inline constexpr std::array<std::u16string_view, 2> kTailControls = {u"TL_予納金額合計",
                                                                     u"TL_精算金額合計"};

// Builds the form in the session, not yet loaded or shown.
qx::forms::Form& BuildForm(qx::forms::Session& session);
// Lays the controls and menus out on a form of that name made by the caller.
void BuildForm(qx::forms::Form& form);

}  // namespace qx::video_rental
