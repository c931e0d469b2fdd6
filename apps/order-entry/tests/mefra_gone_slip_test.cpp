// Another program deleted the slip the screen shows: the key that finds it gone (a change of
// mode) says so in one box, and the screen goes on to the slip that follows it.
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>

#include "apps/order-entry/tests/slip_fixture.h"

namespace qx::order_entry::test {
namespace {

struct Key {
  const char* name;
  int key;
  int mode;  // the mode the key changes to
};
void PrintTo(const Key& k, std::ostream* os) { *os << k.name; }

class GoneSlip : public SlipTest, public ::testing::WithParamInterface<Key> {};

TEST_P(GoneSlip, IsOneBoxAndTheSlipAfterItIsShown) {
  Lines stored = {SlipLine("1", "1", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120),
                  SlipLine("1", "2", 1, "2026/12/02", "tk-002", "NB-00001", 150, 2, 300),
                  SlipLine("1", "2", 2, "2026/12/02", "tk-002", "NB-00001", 150, 3, 450),
                  SlipLine("1", "3", 1, "2026/12/03", "NG-001", "PA-00001", 450, 4, 1800)};
  WriteRaw(folder / "MefraCd.Fil", stored);
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  driver.click(box(u"HD_受注コード"));
  Enter(u"2");
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  if (GetParam().mode == rt::kDisplay) {
    driver.key(fm::VK_F9);
    ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  }
  stored[1][0] = stored[2][0] = '0';
  WriteRaw(folder / "MefraCd.Fil", stored);
  const size_t before = Prompts().size();
  driver.key(GetParam().key);
  const Lines all = Prompts();
  const Lines seen(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "伝票が見つかりません。（伝票番号 000002）"), 1)
      << ::testing::PrintToString(seen);
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains("データが存在しません。")));
  EXPECT_EQ(pp().OperationMode, GetParam().mode);
  EXPECT_EQ(text(u"HD_受注コード"), "3");
  EXPECT_EQ(SlipRecords(), stored);
}

INSTANTIATE_TEST_SUITE_P(Keys, GoneSlip,
                         ::testing::Values(Key{"UpdateMode", fm::VK_F9, rt::kUpdate},
                                           Key{"DisplayMode", fm::VK_F8, rt::kDisplay}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::order_entry::test
