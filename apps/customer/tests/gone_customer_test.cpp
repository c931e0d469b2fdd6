// Another program deleted the customer the screen shows: the change of mode that finds it gone
// says so in one box, not a second one that there is no data.
#include <gmock/gmock.h>

#include <string>

#include "apps/customer/tests/program_fixture.h"

namespace qx::customer::test {
namespace {

TEST_F(WalnuOnFiles, ACustomerGoneAtAChangeOfModeIsOneBox) {
  WriteCustomers({kAoki, kKato, kSato});
  Start();
  Choose(u"0200");
  ASSERT_EQ(mode_box(), "更新");
  WriteCustomers({kAoki, kKato, kSato}, {false, true});
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  const size_t before = Prompts().size();
  driver.key(fm::VK_F3);
  const Lines all = Prompts();
  EXPECT_EQ(Lines(all.begin() + static_cast<long>(before), all.end()),
            Lines{"得意先が見つかりません。（得意先コード 0200）"});
}

}  // namespace
}  // namespace qx::customer::test
