// Two slips of one number side by side read as one slip of more lines than the screen has: it is
// shown for reading with a box that says so, and no write or delete touches any of its records,
// the lines never shown above all.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

namespace rt = qx::runtime;

// A line of slip `number`, one of `lines` with the same totals, returned or still out.
std::string Rental(int number, const char* customer, char kind, int line, int lines,
                   bool returned) {
  const auto right = [](long n, size_t w) {
    const std::string t = std::to_string(n);
    return std::string(w - t.size(), ' ') + t;
  };
  return "1" + std::to_string(number) + "     " + customer + kind + "2026/12/01" + right(line, 3) +
         "AC-00001 3  800" + (returned ? "P2026/12/04     0" : " 2026/12/04      ") +
         right(800L * lines, 6) + "     0";
}

// Slip 6; slip 7 of customer 100004, all 20 videos back, at once followed by another slip 7 of
// customer 100001 whose lines 6 to 10 are still out; slip 8.
Lines TwoSevens() {
  Lines l = {Rental(6, "100001", 'A', 1, 1, true)};
  for (int n = 1; n <= 20; ++n) l.push_back(Rental(7, "100004", 'S', n, 20, true));
  for (int n = 1; n <= 10; ++n) l.push_back(Rental(7, "100001", 'A', n, 10, n < 6));
  l.push_back(Rental(8, "100004", 'S', 1, 1, false));
  return l;
}

class LongSlip : public KobixTest {
 public:
  void SetUp() override {
    WriteRaw(folder / "KobixCd.Fil", stored);
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
    Start();
    OpenSlip(u"7");
    ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  }
  // The boxes shown since `from` that tell the slip is too long to be written.
  int LongBoxes(size_t from) {
    const Lines all = Prompts();
    int n = 0;
    for (size_t i = from; i < all.size(); ++i)
      n += all[i] ==
           "この伝票は明細が 30 行あり、画面には 25 "
           "行までしか表示できないため、ここでは更新も削除もできません。（伝票番号 000007）";
    return n;
  }
  const Lines stored = TwoSevens();
};

TEST_F(LongSlip, IsShownByItsFirstLinesWithOneBoxSayingHowManyAreStored) {
  EXPECT_EQ(LongBoxes(0), 1) << ::testing::PrintToString(Prompts());
  EXPECT_EQ(pp().UsedLines1, 25);
}

struct Write {
  const char* name;
  int key, mask;
};
void PrintTo(const Write& w, std::ostream* os) { *os << w.name; }

class LongSlipWrite : public LongSlip, public ::testing::WithParamInterface<Write> {};

TEST_P(LongSlipWrite, TouchesNoRecordAndSaysWhy) {
  const size_t before = Prompts().size();
  driver.key(GetParam().key, GetParam().mask);
  EXPECT_EQ(SlipRecords(), stored);
  EXPECT_EQ(LongBoxes(before), 1) << ::testing::PrintToString(Prompts());
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "7");
}

INSTANTIATE_TEST_SUITE_P(Commands, LongSlipWrite,
                         ::testing::Values(Write{"Execute", fm::VK_F12, 0},
                                           Write{"Delete", 'D', fm::CtrlMask}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LongSlip, TheMovesGoOnPastItsLinesNeverShown) {
  driver.key(fm::VK_F3);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "8");
  EXPECT_EQ(pp().UsedLines1, 1);
  driver.key(fm::VK_F2);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "7");
  driver.key(fm::VK_F2);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "6");
  EXPECT_EQ(SlipRecords(), stored);
}

}  // namespace
}  // namespace qx::video_rental::test
