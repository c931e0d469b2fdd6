// The order-slip window FR_受注業務: its controls, labels, buttons and menus as designed. Event
// handlers are wired by the screen module; the body's control arrays hold element 0 only, and the
// load adds the further rows.
#pragma once

#include <array>
#include <string_view>

#include "platform/forms/forms.h"

namespace qx::order_entry {

inline constexpr std::u16string_view kFormName = u"FR_受注業務";
// The window's picture, 32 x 32 pixels of 16 colours (mefra.xpm, carried by the program).
inline constexpr std::u16string_view kIcon = u"mefra.xpm";

// Entry controls in control-index order: head 0-3, one array per body column (row r, column c
// is control 4 + 6r + c), tail 52-53.
inline constexpr std::array<std::u16string_view, 4> kHeadControls = {
    u"HD_受注コード", u"HD_受注日付", u"HD_発注元コード", u"HD_発注元名称"};
inline constexpr std::array<std::u16string_view, 6> kBodyColumns = {
    u"BD_明細番号", u"BD_商品コード", u"BD_商品名称",
    u"BD_受注個数", u"BD_商品単価",   u"BD_受注金額"};
inline constexpr std::array<std::u16string_view, 2> kTailControls = {u"TL_注釈",
                                                                     u"TL_受注合計金額"};

// The fifteen one-kanji buttons of the button strip, left to right.
inline constexpr std::array<std::u16string_view, 15> kCommandButtons = {
    u"CM_ClearDe",  u"CM_DeleteDe", u"CM_InsertDe", u"CM_UndoDe",   u"CM_Execute",
    u"CM_Cancel",   u"CM_AppendC",  u"CM_SelectCm", u"CM_Indicate", u"CM_UpdateC",
    u"CM_DeleteCm", u"CM_First",    u"CM_Prev",     u"CM_NextCm",   u"CM_Last"};

// Builds the form in the session, not yet loaded or shown.
qx::forms::Form& BuildForm(qx::forms::Session& session);
// Lays the controls and menus out on a form of that name made by the caller.
void BuildForm(qx::forms::Form& form);

}  // namespace qx::order_entry
