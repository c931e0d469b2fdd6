// Checks of an entry program's form as designed, for the programs' form tests.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::apps::test {

// The tab order starts with the entry boxes in item-position order, then the cursor-rest box.
inline void ExpectEntryBoxesThenCursorRest(const qx::forms::Form& form,
                                           std::span<const std::u16string_view> boxes) {
  std::vector<std::u16string_view> want(boxes.begin(), boxes.end());
  want.push_back(u"TX_CursorRest");
  const auto order = form.tab_order();
  ASSERT_GE(order.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(qx::text::to_utf8(order[i]->Name()), qx::text::to_utf8(want[i]))
        << "tab place " << i;
}

}  // namespace qx::apps::test
