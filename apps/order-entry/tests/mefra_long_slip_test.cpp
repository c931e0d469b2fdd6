// Two slips of one number side by side read as one slip of more lines than the screen has: it is
// shown for reading with a box that says so, and no update or delete touches any of its records,
// the lines never shown above all.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/order-entry/tests/slip_fixture.h"

namespace qx::order_entry::test {
namespace {

// Slip 7 of orderer tk-001, 20 lines, at once followed by another slip 7 of orderer tk-002, 10
// lines; then slip 8.
Lines TwoSevens() {
  Lines l;
  for (int n = 1; n <= 20; ++n)
    l.push_back(SlipLine("1", "7", n, "2026/05/01", "tk-001", "BP-00001", 120, n, 120L * n));
  for (int n = 1; n <= 10; ++n)
    l.push_back(
        SlipLine("1", "7", n, "2026/05/08", "tk-002", "NB-00001", 150, 100 + n, 150L * (100 + n)));
  l.push_back(SlipLine("1", "8", 1, "2026/05/09", "tk-001", "BP-00001", 120, 1, 120));
  return l;
}

constexpr const char* kLongBox =
    "この伝票は明細が 30 行あり、画面には 25 "
    "行までしか表示できないため、ここでは更新も削除もできません。（伝票番号 000007）";

class LongSlip : public SlipTest {
 public:
  void SetUp() override {
    WriteRaw(folder / "MefraCd.Fil", stored);
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
    Start();
    driver.click(box(u"HD_受注コード"));
    Enter(u"7");
    ASSERT_EQ(pp().OperationMode, rt::kDisplay);
    ASSERT_EQ(pp().UsedLines1, 25);
    const Lines boxes = Prompts();
    ASSERT_EQ(std::count(boxes.begin(), boxes.end(), kLongBox), 1)
        << ::testing::PrintToString(boxes);
  }
  const Lines stored = TwoSevens();
};

TEST_F(LongSlip, AQuantityChangedAndWrittenTouchesNoRecord) {
  driver.key(fm::VK_F9);
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  driver.click(box(u"BD_受注個数", 0));
  SelectAll();
  Enter(u"7");
  const size_t before = Prompts().size();
  driver.key(fm::VK_F12);
  EXPECT_EQ(SlipRecords(), stored);
  const Lines after = Prompts();
  EXPECT_EQ(std::count(after.begin() + static_cast<long>(before), after.end(), kLongBox), 1)
      << ::testing::PrintToString(after);
}

TEST_F(LongSlip, ADeleteTouchesNoRecord) {
  driver.key(fm::VK_F9);
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(SlipRecords(), stored);
  EXPECT_EQ(text(u"HD_受注コード"), "7");
}

TEST_F(LongSlip, TheMovesGoOnPastItsLinesNeverShown) {
  driver.key(fm::VK_F3);
  EXPECT_EQ(text(u"HD_受注コード"), "8");
  driver.key(fm::VK_F2);
  EXPECT_EQ(text(u"HD_受注コード"), "7");
  EXPECT_EQ(pp().UsedLines1, 25);
}

// Slip 7 of ten lines, a byte lost in its fifth and made up in slip 8: the file is read up to
// the fifth line, so the slip is shown as its first four with a box saying why, and neither an
// update (F12) nor a delete (Ctrl+D) touches a byte of the file.
TEST_F(SlipTest, ASlipCutByAShiftIsNeitherWrittenNorDeleted) {
  Lines l;
  for (int n = 1; n <= 10; ++n)
    l.push_back(SlipLine("1", "7", n, "2026/05/01", "tk-001", "BP-00001", 120, n, 120L * n));
  l.push_back(SlipLine("1", "8", 1, "2026/05/09", "tk-001", "BP-00001", 120, 1, 120));
  l.push_back(SlipLine("1", "9", 1, "2026/05/09", "tk-001", "BP-00001", 120, 1, 120));
  WriteRaw(folder / "MefraCd.Fil", l);
  std::string bytes = SlipBytes();
  const size_t L = OrderSlipRecord::kLength;
  bytes.insert(10 * L + 40, "x");
  bytes.erase(4 * L + 40, 1);
  qx::testing::WriteBytes(folder / "MefraCd.Fil", bytes);
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; },
                         [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  Start();
  ASSERT_FALSE(Prompts().empty());
  EXPECT_NE(Prompts()[0].find(" 5 番目のレコードから正しく読めません"), std::string::npos)
      << Prompts()[0];
  // No number is proposed: it would come from a record not read whole.
  EXPECT_EQ(text(u"HD_受注コード"), "");
  driver.click(box(u"HD_受注コード"));
  Enter(u"7");
  ASSERT_EQ(pp().UsedLines1, 4);
  const Lines boxes = Prompts();
  EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                          [](const std::string& b) {
                            return b.find("5 行目のところでファイルが壊れていて") !=
                                   std::string::npos;
                          }),
            1)
      << ::testing::PrintToString(boxes);
  driver.key(fm::VK_F9);
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  driver.click(box(u"BD_受注個数", 0));
  SelectAll();
  Enter(u"7");
  driver.key(fm::VK_F12);
  EXPECT_EQ(SlipBytes(), bytes);
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(SlipBytes(), bytes);
  for (const std::string& p : Prompts()) EXPECT_EQ(p.find("しました"), std::string::npos) << p;
}

}  // namespace
}  // namespace qx::order_entry::test
