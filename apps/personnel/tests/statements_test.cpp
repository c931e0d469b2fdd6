/*
 * Checks the personnel form's item statements at three levels: the raw statement text against the
 * control names, the parsed items against the boxes of the built form, and chosen parsed columns
 * against values written out by hand. The parsing tests call ParseAll first and then read the
 * fixture's items by position, the same position that indexes kHeadControls.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/personnel/form.h"
#include "apps/common/tests/statements_fixture.h"
#include "apps/personnel/statements.h"
#include "platform/basic/format.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "runtime/tests/fixture.h"

namespace qx::personnel {
namespace {

using qx::runtime::ItemDef;
using qx::text::to_utf8;

using ItemStatementsTest = qx::apps::test::ItemStatementsFixture<ItemStatements>;

TEST_F(ItemStatementsTest, TwentyEightLinesOfThirteenColumnsNameTheBoxesInPositionOrder) {
  qx::apps::test::ExpectStatementsNameTheBoxes(ItemStatements(), kHeadControls,
                                               qx::apps::test::NameCase::Exact);
}

TEST_F(ItemStatementsTest, ParseWithoutAFaultAndEveryBoxTakesItsLengthPlusFour) {
  ParseAll();
  ExpectBoxesFitTheItems(BuildForm(session), kHeadControls, qx::apps::test::NameCase::Exact);
}

// One expected row; pos indexes both items and kHeadControls, so a reordered statement shows up as
// a mismatch here.
struct Parsed {
  int pos;
  const char* in_out;  // append, select, display, update
  int disp_type, disp_len, auto_enter, align, fixed;
  char cls;
  const char16_t* format;
};

// Reads four base-4 digits, two bits each with the first highest, and repeats the byte in both
// halves of the result: "3001" gives 3*64 + 1 = 193, then 193*256 + 193 = 49601. Exactly four
// digits from 0 to 3 are expected; nothing checks this.
int Digits(const char* d) {
  const int v = (d[0] - '0') * 64 + (d[1] - '0') * 16 + (d[2] - '0') * 4 + (d[3] - '0');
  return v * 256 + v;
}

TEST_F(ItemStatementsTest, GiveTheItemsTheirColumns) {
  using namespace qx::runtime;
  const Parsed kItems[] = {
      {0, "3001", kName, 16, 0, 0, 0, 'N', u""},                // operator
      {1, "1001", kDate, 10, 0, 0, 1, '0', u"YYYY-MM-DD"},      // system date
      {3, "3201", kCode, 7, 1, 0, 0, 'C', u""},                 // staff number
      {6, "1001", kName, 6, 0, 0, 0, 'N', u""},                 // a looked-up name
      {14, "3001", kName, 4, 0, 0, 0, 'N', u""},                // the typed kind-of-change name
      {15, "3003", kCode, 3, 1, 0, 0, 'C', u""},                // an after-change code
      {23, "3003", kNumb, 10, 0, 1, 0, '0', u"\\\\#,###,##0"},  // an amount
      {27, "3003", kName, 40, 0, 0, 0, 'N', u""},               // appointment text
  };
  ParseAll();
  // Must be an ASSERT: the loop indexes up to 27, which a shorter list would not hold.
  ASSERT_EQ(items.size(), 28u);
  for (const Parsed& p : kItems) {
    SCOPED_TRACE(to_utf8(kHeadControls[p.pos]));
    const ItemDef& item = items[p.pos];
    EXPECT_EQ(item.InOut, Digits(p.in_out));
    EXPECT_EQ(item.DispType, p.disp_type);
    EXPECT_EQ(item.DispLen, p.disp_len);
    EXPECT_EQ(item.AutoEnter, p.auto_enter);
    EXPECT_EQ(item.Align, p.align);
    EXPECT_EQ(item.Fixed, p.fixed);
    EXPECT_EQ(item.Class, p.cls);
    EXPECT_EQ(to_utf8(item.Format), to_utf8(p.format));
  }
}

TEST_F(ItemStatementsTest, AmountsShowOneYenSignBeforeTheirFigures) {
  ParseAll();
  ASSERT_EQ(items.size(), 28u);
  const auto amount = qx::basic::Variant::long_(1234567);
  for (int pos : {23, 24, 25}) {
    SCOPED_TRACE(to_utf8(names[pos]));
    // In the format the first backslash escapes the second, so one is printed, the character
    // Japanese fonts draw as a yen sign. The final 0 placeholder keeps a zero amount from coming
    // out without a figure.
    EXPECT_EQ(to_utf8(qx::basic::Format(amount, items[pos].Format)), "\\1,234,567");
    EXPECT_EQ(to_utf8(qx::basic::Format(qx::basic::Variant::long_(0), items[pos].Format)), "\\0");
  }
}

}  // namespace
}  // namespace qx::personnel
