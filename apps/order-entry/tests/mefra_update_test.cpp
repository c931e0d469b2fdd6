// The change into update mode from the keyboard: the button the shortcut presses is switched off
// by the mode's own hook, and the cursor must still come to the slip.
#include "apps/order-entry/tests/slip_fixture.h"

namespace qx::order_entry::test {
namespace {

TEST_F(SlipTest, TheUpdateShortcutBringsTheCursorToTheFirstItemItMayChange) {
  WriteRaw(folder / "MefraCd.Fil",
           {SlipLine("1", "1", 1, "2026/12/02", "tk-002", "BP-00001", 120, 1, 120)});
  Start();
  driver.in_modal([](qx::testing::Driver& d) { d.key(fm::VK_RETURN); });
  driver.key(fm::VK_F5);  // the slip list: the first slip, in display mode
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  driver.key(fm::VK_F9);
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_FALSE(button(u"CM_UpdateC").Enabled());
  EXPECT_EQ(focus_name(), "HD_受注日付");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(focus_name(), "HD_発注元コード");
}

}  // namespace
}  // namespace qx::order_entry::test
