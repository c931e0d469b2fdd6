// Another program deleted the slip the screen shows: the key that finds it gone (a change of
// mode, a restore) says so in one box, and the screen goes on to the slip that follows it.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

namespace rt = qx::runtime;

struct Key {
  const char* name;
  int key;
  bool marked;  // a return marked first (a restore needs a change to undo)
};
void PrintTo(const Key& k, std::ostream* os) { *os << k.name; }

class GoneSlip : public KobixTest, public ::testing::WithParamInterface<Key> {};

TEST_P(GoneSlip, IsOneBoxAndTheSlipAfterItIsShown) {
  Lines stored = kStoredSlips;
  stored.push_back(kSlip42);
  WriteRaw(folder / "KobixCd.Fil", stored);
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  OpenSlip(u"40");
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  stored[0][0] = stored[1][0] = '0';
  WriteRaw(folder / "KobixCd.Fil", stored);
  const size_t before = Prompts().size();
  if (GetParam().marked) {
    driver.click(box(u"BD_返却チェック", 0));
    driver.type(u"1");
  }
  driver.key(GetParam().key);
  const Lines all = Prompts();
  const Lines seen(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "伝票が見つかりません。（伝票番号 000040）"), 1)
      << ::testing::PrintToString(seen);
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains("データが存在しません。")));
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "42");
  EXPECT_EQ(pp().UsedLines1, 1);
  EXPECT_EQ(SlipRecords(), stored);
}

INSTANTIATE_TEST_SUITE_P(Keys, GoneSlip,
                         ::testing::Values(Key{"DisplayMode", fm::VK_F8, false},
                                           Key{"Restore", fm::VK_F11, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::video_rental::test
