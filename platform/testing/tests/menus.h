// A form's menu bar checked against a table: the titles in order, each with its entries in order,
// their names, captions and shortcuts, all enabled and visible as designed.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::testing {

struct MenuEntry {
  const char16_t* name;
  const char16_t* caption;
  forms::Shortcut shortcut = {};
};
using MenuTable = std::vector<std::pair<MenuEntry, std::vector<MenuEntry>>>;

inline void ExpectMenus(const forms::Form& form, const MenuTable& menus) {
  using qx::text::to_utf8;
  const auto& titles = form.menus();
  ASSERT_EQ(titles.size(), menus.size());
  for (size_t t = 0; t < menus.size(); ++t) {
    const auto& [title, entries] = menus[t];
    SCOPED_TRACE(to_utf8(title.name));
    EXPECT_EQ(to_utf8(titles[t]->Name()), to_utf8(title.name));
    EXPECT_EQ(to_utf8(titles[t]->Caption()), to_utf8(title.caption));
    ASSERT_EQ(titles[t]->items().size(), entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
      const forms::MenuItem& m = *titles[t]->items()[e];
      SCOPED_TRACE(to_utf8(entries[e].name));
      EXPECT_EQ(to_utf8(m.Name()), to_utf8(entries[e].name));
      EXPECT_EQ(to_utf8(m.Caption()), to_utf8(entries[e].caption));
      EXPECT_EQ(m.shortcut(), entries[e].shortcut);
      EXPECT_TRUE(m.Enabled() && m.Visible());
    }
  }
}

}  // namespace qx::testing
