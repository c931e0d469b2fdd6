#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/common/tests/statements_fixture.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "tools/item-dictionary/form.h"
#include "tools/item-dictionary/statements.h"

namespace qx::item_dictionary {
namespace {

using qx::runtime::ItemDef;
using qx::text::to_utf8;

using ItemStatementsTest = qx::apps::test::ItemStatementsFixture<ItemStatements>;

TEST(ItemStatements, AreTheThreeLinesOfTheItemTableCharacterForCharacter) {
  const std::vector<std::u16string> kLines = {
      u"HD_YOMIKATA 3003 code 30 - A L N K - - 1 -",
      u"HD_NIHONGO 3003 code 60 - A L N N - - 1 -",
      u"HD_EISUUJI 3003 code 40 - A L N B - - 1 -",
  };
  const auto& statements = ItemStatements();
  ASSERT_EQ(statements.size(), kLines.size());
  for (size_t i = 0; i < kLines.size(); ++i)
    EXPECT_EQ(to_utf8(statements[i]), to_utf8(kLines[i])) << "position " << i;
}

TEST(ItemStatements, HaveThirteenColumnsAndNameTheBoxesInPositionOrderRegardlessOfCase) {
  qx::apps::test::ExpectStatementsNameTheBoxes(ItemStatements(), kHeadControls,
                                               qx::apps::test::NameCase::Blind);
}

TEST_F(ItemStatementsTest, ParseWithoutAFaultAndEveryBoxFitsItsItem) {
  ParseAll();
  ExpectBoxesFitTheItems(BuildForm(session), kHeadControls, qx::apps::test::NameCase::Blind,
                         [&](size_t i, const qx::forms::TextBox& box) {
                           // The form finds the box by the item's name whatever its case.
                           EXPECT_EQ(to_utf8(box.Name()), to_utf8(kHeadControls[i]));
                           // The item position is the box's tab index.
                           EXPECT_EQ(box.TabIndex(), static_cast<int>(i));
                           EXPECT_EQ(items[i].Pos, static_cast<int>(i));
                         });
}

struct Parsed {
  const char* item;
  int disp_len;
  char cls;
};

// In position order: codes in append and update mode, shown only in select and display mode;
// each enters on its own when full, left-aligned, not fixed, without a format.
const Parsed kParsed[] = {
    {"HD_YOMIKATA", 30, 'K'},  // half-width katakana, digits, blank
    {"HD_NIHONGO", 60, 'N'},   // anything but CR, BS and ESC
    {"HD_EISUUJI", 40, 'B'},   // letters, digits and "_"
};

class ParsedItemTest : public ItemStatementsTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ParsedItemTest, TakesItsColumns) {
  const size_t pos = GetParam();
  const Parsed& p = kParsed[pos];
  ParseAll();
  ASSERT_EQ(items.size(), std::size(kParsed));
  const ItemDef& item = items[pos];
  EXPECT_EQ(to_utf8(names[pos]), p.item);
  // In/out digits 3 0 0 3, two bits each, repeated in the high byte.
  const int in_out = 3 * 64 + 0 * 16 + 0 * 4 + 3;
  EXPECT_EQ(item.InOut, in_out * 256 + in_out);
  EXPECT_EQ(item.DispType, qx::runtime::kCode);
  EXPECT_EQ(item.DispLen, p.disp_len);
  EXPECT_EQ(item.AutoEnter, 1);
  EXPECT_EQ(item.Align, 0);
  EXPECT_EQ(item.Fixed, 0);
  EXPECT_EQ(item.Class, p.cls);
  EXPECT_EQ(to_utf8(item.Format), "");
}

INSTANTIATE_TEST_SUITE_P(StatementItems, ParsedItemTest,
                         ::testing::Range<size_t>(0, std::size(kParsed)),
                         [](const auto& info) { return std::string(kParsed[info.param].item); });

}  // namespace
}  // namespace qx::item_dictionary
