// A form's menu bar as a table: each title with its entries in order, captions with their access
// keys, shortcuts and the entries that start disabled.
//
//   const MenuTitleDesign menus[] = {
//       {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
//       {{u"MN_EditMn", u"編集(&E&ﾍ)"}, {{u"MN_Cut", u"切り取り(&T&ｷ)", Ctrl('X')}, ...}},
//   };
//   AddMenus(form, menus);
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"

namespace qx::forms {

struct MenuDesign {
  std::u16string_view name, caption;  // a caption "-" is a separator
  Shortcut shortcut = {};
  bool enabled = true;
};

struct MenuTitleDesign {
  MenuDesign title;
  std::vector<MenuDesign> entries;
};

constexpr Shortcut Ctrl(int key) { return {key, CtrlMask}; }
constexpr Shortcut Key(int key) { return {key, 0}; }

inline void AddMenus(Form& f, std::span<const MenuTitleDesign> menus) {
  for (const MenuTitleDesign& m : menus) {
    MenuItem& title = f.add_menu(std::u16string(m.title.name), std::u16string(m.title.caption));
    for (const MenuDesign& e : m.entries)
      f.add_menu(std::u16string(e.name), std::u16string(e.caption), &title, e.shortcut)
          .Enabled(e.enabled);
  }
}

}  // namespace qx::forms
