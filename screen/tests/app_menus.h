// The menus of an application's form over the test screen: the 操作 and データ commands with
// their shortcuts and the line entries of the edit menu, spelled as the forms spell them.
#pragma once

#include <array>

#include "screen/tests/test_screen.h"

namespace qx::screen::test {

// Adds operation, data, edit and help entries to a test form and keeps pointers to all but the
// help ones, so that tests can open, choose or inspect them. The constructor does all the work,
// and the form must outlive this object because the pointers refer to its menu items. The AppForm
// fixture inherits this struct after the base that supplies the form, so the form exists when the
// entries are added.
struct AppMenus {
  explicit AppMenus(TestForm& form) {
    constexpr int kCtrl = fm::CtrlMask;
    fm::Form& f = form.form;
    oprt = &f.add_menu(u"MN_Oprt", u"操作(&O&ｿ)");
    // MenuOpening compares the enabled entries in the order items() yields them, so moving an
    // add_menu call can break its expected lists.
    slist = &f.add_menu(u"MN_Slist", u"候補の一覧(&L&ﾆ)...", oprt, {fm::VK_F6});
    execute_menu = &f.add_menu(u"MN_Execute", u"登録／実行(&E&ﾄ)", oprt, {fm::VK_F12});
    commands[0] = &f.add_menu(u"MN_AppendC", u"貸出し(&R&ｶ)", oprt, {fm::VK_F7});
    commands[1] = &f.add_menu(u"MN_SelectCm", u"伝票の選択(&S&ｾ)...", oprt, {fm::VK_F5});
    commands[2] = &f.add_menu(u"MN_Indicate", u"伝票の参照(&I&ｻ)", oprt, {fm::VK_F8});
    commands[3] = &f.add_menu(u"MN_UpdateC", u"返却受付け(&B&ﾍ)", oprt, {fm::VK_F9});
    commands[4] = &f.add_menu(u"MN_DeleteCm", u"伝票の削除(&D&ｻ)", oprt, {'D', kCtrl});
    data = &f.add_menu(u"MN_DataMn", u" データ(&D&ﾃ)");
    commands[5] = &f.add_menu(u"MN_First", u"先頭(&F&ｾ)", data, {fm::VK_F1});
    commands[6] = &f.add_menu(u"MN_Prev", u"前(&P&ﾏ)", data, {fm::VK_F2});
    commands[7] = &f.add_menu(u"MN_NextCm", u"次(&N&ﾂ)", data, {fm::VK_F3});
    commands[8] = &f.add_menu(u"MN_Last", u"最終(&L&ｻ)", data, {fm::VK_F4});
    // These hang under the edit menu the test form already has.
    delete_de = &f.add_menu(u"MN_DeleteDE", u"明細行削除(&D&ｻ)", form.edit_menu, {'M', kCtrl});
    insert_de = &f.add_menu(u"MN_InsertDe", u"明細行挿入(&N&ｿ)", form.edit_menu, {'N', kCtrl});
    clear_de = &f.add_menu(u"MN_ClearDE", u"明細行初期化(&B&ﾒ)", form.edit_menu, {'B', kCtrl});
    undo_de = &f.add_menu(u"MN_UnDoDE", u"明細行復元(&R&ﾌ)", form.edit_menu, {'R', kCtrl});
    cancel_menu = &f.add_menu(u"MN_Cancel", u"開始画面復元(&S&ｽ)", form.edit_menu, {fm::VK_F11});
    cut = &f.add_menu(u"MN_Cut", u"切り取り(&T&ｷ)", form.edit_menu, {'X', kCtrl});
    copy = &f.add_menu(u"MN_Copy", u"コピー(&C&ｺ)", form.edit_menu, {'C', kCtrl});
    paste = &f.add_menu(u"MN_Paste", u"貼り付け(&P&ﾊ)", form.edit_menu, {'V', kCtrl});
    fm::MenuItem& help = f.add_menu(u"HelpMn", u"ヘルプ(&H&ﾙ)");
    // Shares F1 with MN_First; only the Ctrl mask tells the two shortcuts apart.
    f.add_menu(u"MN_WinHelp", u"操作法(&O&ｿ)...", &help, {fm::VK_F1, kCtrl});
  }

  // Indexes into `commands`, in the order of the menus.
  enum Command { kAppendC, kSelectCm, kIndicate, kUpdateC, kDeleteCm, kFirst, kPrev, kNext, kLast };

  fm::MenuItem *oprt, *slist, *execute_menu, *data, *delete_de, *insert_de, *clear_de, *undo_de,
      *cancel_menu, *cut, *copy, *paste;
  // Sized to kLast + 1; slot and enumerator must agree, as kIndicate is 2 and commands[2] holds
  // MN_Indicate.
  std::array<fm::MenuItem*, 9> commands{};
};

}  // namespace qx::screen::test
