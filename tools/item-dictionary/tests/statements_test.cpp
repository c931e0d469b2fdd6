#include <gtest/gtest.h>

#include <string>
#include <string_view>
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
using qx::text::UCase;

using ItemStatementsTest = qx::apps::test::ItemStatementsFixture<ItemStatements>;

std::vector<std::u16string_view> Columns(std::u16string_view s) {
  std::vector<std::u16string_view> cols;
  for (size_t start = 0;;) {
    const size_t blank = s.find(u' ', start);
    cols.push_back(s.substr(start, blank - start));
    if (blank == std::u16string_view::npos) return cols;
    start = blank + 1;
  }
}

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
  const auto& statements = ItemStatements();
  ASSERT_EQ(statements.size(), kHeadControls.size());
  for (size_t i = 0; i < statements.size(); ++i) {
    SCOPED_TRACE(to_utf8(statements[i]));
    // Single blanks only: an empty column would shift every later one.
    const auto cols = Columns(statements[i]);
    ASSERT_EQ(cols.size(), 13u);
    for (std::u16string_view c : cols) EXPECT_FALSE(c.empty());
    EXPECT_EQ(to_utf8(UCase(cols[0])), to_utf8(UCase(kHeadControls[i])));
  }
}

TEST_F(ItemStatementsTest, ParseWithoutAFaultAndEveryBoxFitsItsItem) {
  ParseAll();
  EXPECT_TRUE(driver.boxes().empty()) << Prompts().front();
  ASSERT_EQ(items.size(), kHeadControls.size());
  qx::forms::Form& form = BuildForm(session);
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(to_utf8(names[i]));
    EXPECT_EQ(to_utf8(UCase(names[i])), to_utf8(UCase(kHeadControls[i])));
    // The form finds the box by the item's name whatever its case.
    const auto& box = form.get<qx::forms::TextBox>(names[i]);
    EXPECT_EQ(to_utf8(box.Name()), to_utf8(kHeadControls[i]));
    EXPECT_EQ(box.MaxLength(), items[i].DispLen + 4);
    EXPECT_EQ(box.Alignment() == qx::forms::vbRightJustify, items[i].Align == 1);
    // The item position is the box's tab index.
    EXPECT_EQ(box.TabIndex(), static_cast<int>(i));
    EXPECT_EQ(items[i].Pos, static_cast<int>(i));
    EXPECT_EQ(items[i].Block, 1);
    EXPECT_EQ(items[i].TabNo, -1);
    EXPECT_EQ(items[i].ObjType, qx::runtime::kTextBox);
  }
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
