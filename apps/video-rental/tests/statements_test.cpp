/*
 * Parses the item statements through the shared fixture and checks the result at three levels: the
 * order of the statements, the columns each one yields, and the text its format gives an amount.
 * Each test calls ParseAll first, then reads names and items, which share one zero-based statement
 * position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/common/tests/statements_fixture.h"
#include "apps/video-rental/statements.h"
#include "platform/basic/format.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "runtime/tests/fixture.h"

namespace qx::video_rental {
namespace {

using qx::runtime::ItemDef;
using qx::text::to_utf8;

using ItemStatementsTest = qx::apps::test::ItemStatementsFixture<ItemStatements>;

TEST_F(ItemStatementsTest, ParseWithoutAFaultInHeadBodyTailOrder) {
  ParseAll();
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(driver.boxes().empty()) << Prompts().front();
  ASSERT_EQ(names.size(), 23u);
  // The load numbers positions by these prefixes: 6 head, 13 line and 4 tail statements.
  std::string sections;
  // An unexpected prefix becomes '?', so the comparison below shows where it stands.
  for (const auto& n : names)
    sections += n[0] == u'H' ? 'H' : n[0] == u'B' ? 'B' : n[0] == u'T' ? 'T' : '?';
  EXPECT_EQ(sections, "HHHHHHBBBBBBBBBBBBBTTTT");
  EXPECT_EQ(to_utf8(names[0]), "HD_ビデオ貸出コード");
  EXPECT_EQ(to_utf8(names[6]), "BD_明細番号");
  EXPECT_EQ(to_utf8(names[19]), "TL_予納金額合計");
}

struct Parsed {
  int number;
  const char* name;
  const char* in_out;  // append, select, display, update
  int disp_type, disp_len, auto_enter, align, fixed;
  char cls;
  const char16_t* format;
  int obj_type;
};

// Reads four base-4 digits, the first the most significant, into one byte and repeats it in the
// byte above, the form InOut holds. "2301" gives 128 + 48 + 0 + 1 = 177, so 177 * 256 + 177 =
// 45489. The text must have four digits from 0 to 3; nothing checks it.
int Digits(const char* d) {
  const int v = (d[0] - '0') * 64 + (d[1] - '0') * 16 + (d[2] - '0') * 4 + (d[3] - '0');
  return v * 256 + v;
}

TEST_F(ItemStatementsTest, GiveTheItemsTheirColumns) {
  using namespace qx::runtime;
  const Parsed kItems[] = {
      {0, "HD_ビデオ貸出コード", "2301", kCode, 6, 1, 0, 1, 'C', u"", kTextBox},
      {2, "HD_顧客氏名", "1101", kName, 12, 0, 0, 0, '0', u"", kLabel},
      {3, "HD_貸出日付", "3101", kDate, 10, 1, 0, 1, '0', u"YYYY-MM-DD", kTextBox},
      {7, "BD_ビデオコード", "3101", kCode, 8, 1, 0, 0, 'U', u"", kTextBox},
      {12, "BD_予納金額", "1101", kNumb, 7, 0, 1, 0, '0', u"\\\\##,##0", kTextBox},
      {13, "BD_返却チェック", "0102", kCode, 1, 1, 0, 0, 'L', u"", kTextBox},
      {14, "BD_返却日付", "1101", kDate, 8, 1, 0, 1, '0', u"YY-MM-DD", kTextBox},
      {20, "TL_精算金額合計", "0001", kNumb, 9, 0, 1, 0, '0', u"\\\\###,##0", kTextBox},
  };
  ParseAll();
  // Stops here on a short list, since the rows below index up to 20.
  ASSERT_EQ(items.size(), 23u);
  for (const Parsed& p : kItems) {
    SCOPED_TRACE(p.name);
    const ItemDef& item = items[p.number];
    EXPECT_EQ(to_utf8(names[p.number]), p.name);
    EXPECT_EQ(item.InOut, Digits(p.in_out));
    EXPECT_EQ(item.DispType, p.disp_type);
    EXPECT_EQ(item.DispLen, p.disp_len);
    EXPECT_EQ(item.AutoEnter, p.auto_enter);
    EXPECT_EQ(item.Align, p.align);
    EXPECT_EQ(item.Fixed, p.fixed);
    EXPECT_EQ(item.Class, p.cls);
    EXPECT_EQ(to_utf8(item.Format), to_utf8(p.format));
    // TabNo and Block are the same for every row sampled, so they have no column in Parsed.
    EXPECT_EQ(item.TabNo, -1);
    EXPECT_EQ(item.Block, 1);
    EXPECT_EQ(item.ObjType, p.obj_type);
  }
}

// The parsed format holds two backslashes: the first makes the second a literal character, so
// 12345 comes out as one backslash and 12,345.
TEST_F(ItemStatementsTest, AmountsShowALeadingBackslash) {
  ParseAll();
  const auto amount = qx::basic::Variant::long_(12345);
  EXPECT_EQ(to_utf8(qx::basic::Format(amount, items[12].Format)), "\\12,345");  // 予納金額
  EXPECT_EQ(to_utf8(qx::basic::Format(amount, items[19].Format)), "\\12,345");  // 予納金額合計
  EXPECT_EQ(to_utf8(qx::basic::Format(qx::basic::Variant::long_(300), items[9].Format)), "\\300");
}

}  // namespace
}  // namespace qx::video_rental
