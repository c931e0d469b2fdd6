// A write touches the slip the screen shows and no other, whatever question the clerk declined on
// the way; and no new slip is begun once the slip numbers have run out.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/common/picklist.h"
#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

class ShownSlip : public KobixTest {
 public:
  // Slip 40 in update mode with its first video marked back; then slip 42 chosen from the list,
  // and the change to it declined: the screen keeps slip 40.
  void ChooseAndDecline() {
    WriteRaw(folder / "KobixCd.Fil", Stored());
    Start();
    OpenSlip(u"40");
    ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
    ASSERT_EQ(focus_name(), "BD_返却チェック(0)");
    driver.type(u"1");
    driver.answer_box(fm::vbOK);  // leave the changes for the list
    driver.in_modal([this](qx::testing::Driver& d) { d.dbl_pick(kobix->SlipList().list(), 1); });
    driver.answer_box(fm::vbCancel);  // slip 42 in update mode: declined
    driver.key(fm::VK_F5);
    ASSERT_EQ(text(u"HD_ビデオ貸出コード"), "40");
  }
  void Press(int key, const std::vector<int>& answers, int mask = 0) {
    qx::testing::PressAnswering(driver, key, answers, mask);
  }
  static Lines Stored() {
    Lines l = kStoredSlips;
    l.push_back(kSlip42);
    return l;
  }
};

struct Row {
  const char* name;
  std::function<void(ShownSlip&)> act;
  bool slip40_written;  // slip 40 takes the return marked on the screen
  const char* shown;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class DeclinedChoice : public ShownSlip, public ::testing::WithParamInterface<Row> {};

TEST_P(DeclinedChoice, LeavesTheOtherSlipsAsTheyWere) {
  const Row& r = GetParam();
  ChooseAndDecline();
  r.act(*this);
  const Lines after = SlipRecords();
  const Lines before = Stored();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(after[3], before[3]);  // slip 42
  EXPECT_EQ(after[0] != before[0], r.slip40_written);
  EXPECT_EQ(after[1] != before[1], r.slip40_written);  // the slip's totals
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), r.shown);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

using S = ShownSlip;
constexpr int OK = fm::vbOK;
constexpr int NO = fm::vbCancel;

INSTANTIATE_TEST_SUITE_P(
    Paths, DeclinedChoice,
    ::testing::Values(Row{"Execute", [](S& t) { t.Press(fm::VK_F12, {}); }, true, "43"},
                      Row{"Delete",
                          [](S& t) {
                            t.Press('D', {OK, OK}, fm::CtrlMask);
                          },
                          false, "40"},
                      Row{"Next", [](S& t) { t.Press(fm::VK_F3, {OK}); }, false, "42"},
                      Row{"Previous",
                          [](S& t) {
                            t.Press(fm::VK_F2, {OK, OK});
                          },
                          false, "40"},
                      Row{"StartScreen", [](S& t) { t.Press(fm::VK_F11, {OK}); }, false, "40"},
                      Row{"StartScreenDeclinedThenExecute",
                          [](S& t) {
                            t.Press(fm::VK_F11, {NO});
                            t.Press(fm::VK_F12, {});
                          },
                          true, "43"},
                      Row{"First", [](S& t) { t.Press(fm::VK_F1, {OK}); }, false, "40"},
                      Row{"Last", [](S& t) { t.Press(fm::VK_F4, {OK}); }, false, "42"},
                      Row{"AppendMode", [](S& t) { t.Press(fm::VK_F7, {OK}); }, false, "43"},
                      // The change of mode shows the slip shown, not the choice declined before it.
                      Row{"DisplayMode", [](S& t) { t.Press(fm::VK_F8, {OK}); }, false, "40"},
                      Row{"DisplayModeDeclinedThenExecute",
                          [](S& t) {
                            t.Press(fm::VK_F8, {NO});
                            t.Press(fm::VK_F12, {});
                          },
                          true, "43"}),
    [](const auto& info) { return std::string(info.param.name); });

// After slip 999999 no number fits the six-byte field: no new slip is begun, rather than one
// stored as 100000 over and over. Stored slips can still be looked up.
TEST_F(KobixTest, AfterSlip999999NoSlipIsBegun) {
  const std::string last =
      "1999999100004S2026/12/03  1AN-00002 2  200 2026/12/05         200      ";
  WriteRaw(folder / "KobixCd.Fil", {last});
  driver.answer_box(fm::vbOK);  // no numbers left
  Start();
  ASSERT_EQ(Prompts(), Lines{"伝票番号は 999999 までです。これ以上、新しい伝票は登録できません。"});
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "");
  EXPECT_EQ(focus_name(), "HD_ビデオ貸出コード");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(message(), "伝票番号に誤りがあります。");
  EXPECT_EQ(focus_name(), "HD_ビデオ貸出コード");
  driver.answer_box(fm::vbOK);  // to update mode
  driver.type(u"999999");
  EXPECT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  EXPECT_EQ(text(u"BD_ビデオコード", 0), "AN-00002");
  EXPECT_EQ(SlipRecords(), Lines{last});
  EXPECT_EQ(driver.boxes_pending(), 0u);
}

}  // namespace
}  // namespace qx::video_rental::test
