/*
 * Pins the customer program's item statements at three levels: the exact text, the agreement with
 * the form's boxes, and the values that parsing yields. The first two tests work on the raw lines
 * from ItemStatements(). The others call ParseAll() first and then read the fixture's items by
 * position. That position ties everything together: line, box, parsed item and expected row share
 * one index, so a reordered item has to move in both tables here as well.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/common/tests/statements_fixture.h"
#include "apps/customer/form.h"
#include "apps/customer/statements.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::customer {
namespace {

using qx::runtime::ItemDef;
using qx::text::to_utf8;

using ItemStatementsTest = qx::apps::test::ItemStatementsFixture<ItemStatements>;

TEST(ItemStatements, AreTheTenLinesOfTheItemTableCharacterForCharacter) {
  // The names keep their own spelling: capitals where the table has them.
  const std::vector<std::u16string> kLines = {
      u"HD_TODAY 0000 date 10 - A L Y 0 YYYY-MM-DD - 1 -",
      u"HD_WalnuCd 3300 code 4 - A L N 0 - - 1 -",
      u"HD_WalnuNm 3003 name 32 - A L N N - - 1 -",
      u"HD_WALNUKN 3003 name 24 - A L N K - - 1 -",
      u"HD_WALNUUB 3003 code 8 - A L Y Z - - 1 -",
      u"HD_WALNUJU1 3003 name 32 - A L N N - - 1 -",
      u"HD_WALNUJU2 2002 name 16 - A L N N - - 1 -",
      u"HD_TANTOU 3003 name 20 - A L N N - - 1 -",
      u"HD_WALNUTEL 3003 code 13 - A L N T - - 1 -",
      u"HD_WALNUFAX 2002 code 13 - A L N T - - 1 -",
  };
  const auto& statements = ItemStatements();
  // Stops here on a different count, since the loop indexes statements by the expected lines and
  // could run past the end.
  ASSERT_EQ(statements.size(), kLines.size());
  for (size_t i = 0; i < kLines.size(); ++i)
    EXPECT_EQ(to_utf8(statements[i]), to_utf8(kLines[i])) << "position " << i;
}

TEST(ItemStatements, HaveThirteenColumnsAndNameTheBoxesInPositionOrderRegardlessOfCase) {
  // Compared without regard to case because the table mixes spellings such as HD_WalnuNm and
  // HD_WALNUKN.
  qx::apps::test::ExpectStatementsNameTheBoxes(ItemStatements(), kHeadControls,
                                               qx::apps::test::NameCase::Blind);
}

TEST_F(ItemStatementsTest, ParseWithoutAFaultAndEveryBoxFitsItsItem) {
  ParseAll();
  ExpectBoxesFitTheItems(BuildForm(session), kHeadControls, qx::apps::test::NameCase::Blind,
                         [&](size_t i, const qx::forms::TextBox& box) {
                           // DispLen counts CP932 bytes, not characters: a full-width character
                           // takes two, so the length is taken after conversion.
                           const std::optional<std::string> design = qx::text::to_cp932(box.Text());
                           ASSERT_TRUE(design.has_value());
                           EXPECT_EQ(static_cast<int>(design->size()), items[i].DispLen)
                               << "design text";
                           EXPECT_EQ(items[i].Pos, static_cast<int>(i));
                         });
}

// The expected result of one statement; AutoEnter and Align have no field because every row shares
// the same values.
struct Parsed {
  const char* item;
  const char* in_out;  // append, select, display, update
  int disp_type, disp_len, fixed;
  // Holds the character itself, so the class of HD_WalnuCd is '0', not zero.
  char cls;
  // A "-" in the statement's format column is expected as an empty string.
  const char16_t* format;
};

// Packs four base-4 digits, two bits each, into a byte and repeats it in the next byte up. "3300"
// gives 3*64 + 3*16 = 240, then 240*256 + 240 = 61680. Digits must be 0 to 3, or they spill into
// their neighbour's bits.
int Digits(const char* d) {
  const int v = (d[0] - '0') * 64 + (d[1] - '0') * 16 + (d[2] - '0') * 4 + (d[3] - '0');
  return v * 256 + v;
}

using namespace qx::runtime;

// In position order. Every item enters on its own when full and is left-aligned.
const Parsed kParsed[] = {
    {"HD_TODAY", "0000", kDate, 10, 1, '0', u"YYYY-MM-DD"},  // never entered
    {"HD_WalnuCd", "3300", kCode, 4, 0, '0', u""},           // entered in append and select only
    {"HD_WalnuNm", "3003", kName, 32, 0, 'N', u""},
    {"HD_WALNUKN", "3003", kName, 24, 0, 'K', u""},
    {"HD_WALNUUB", "3003", kCode, 8, 1, 'Z', u""},
    {"HD_WALNUJU1", "3003", kName, 32, 0, 'N', u""},
    {"HD_WALNUJU2", "2002", kName, 16, 0, 'N', u""},  // may stay empty
    {"HD_TANTOU", "3003", kName, 20, 0, 'N', u""},
    {"HD_WALNUTEL", "3003", kCode, 13, 0, 'T', u""},
    {"HD_WALNUFAX", "2002", kCode, 13, 0, 'T', u""},  // may stay empty
};

class ParsedItemTest : public ItemStatementsTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ParsedItemTest, TakesItsColumns) {
  const size_t pos = GetParam();
  const Parsed& p = kParsed[pos];
  ParseAll();
  ASSERT_EQ(items.size(), std::size(kParsed));
  const ItemDef& item = items[pos];
  EXPECT_EQ(to_utf8(names[pos]), p.item);
  EXPECT_EQ(item.InOut, Digits(p.in_out));
  EXPECT_EQ(item.DispType, p.disp_type);
  EXPECT_EQ(item.DispLen, p.disp_len);
  EXPECT_EQ(item.AutoEnter, 1);
  EXPECT_EQ(item.Align, 0);
  EXPECT_EQ(item.Fixed, p.fixed);
  EXPECT_EQ(item.Class, p.cls);
  EXPECT_EQ(to_utf8(item.Format), to_utf8(p.format));
}

// The range excludes its end and follows the size of kParsed, so a new row gets its own test,
// named after its item.
INSTANTIATE_TEST_SUITE_P(StatementItems, ParsedItemTest,
                         ::testing::Range<size_t>(0, std::size(kParsed)),
                         [](const auto& info) { return std::string(kParsed[info.param].item); });

}  // namespace
}  // namespace qx::customer
