// Another program deleted the change record the screen shows: the change of mode that finds it
// gone shows the next record, and a box says why.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

TEST_F(DervaltOnFiles, ARecordGoneAtAChangeOfModeIsToldAndTheNextShown) {
  WriteChanges({kPromotion, kTransfer});
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  ASSERT_EQ(text(u"HD_Syokuban"), "0012345");
  WriteChanges({kPromotion, kTransfer}, {true});
  const size_t before = Prompts().size();
  driver.key('J', fm::CtrlMask);
  const Lines all = Prompts();
  const Lines seen(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(seen, Lines{"異動情報が見つかりません。（行員番号 0012345）"});
  EXPECT_EQ(text(u"HD_Syokuban"), "1234567");
}

TEST_F(DervaltOnFiles, TheLastRecordGoneAtAChangeOfModeIsOneBox) {
  WriteChanges({kPromotion});
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  ASSERT_EQ(text(u"HD_Syokuban"), "0012345");
  WriteChanges({kPromotion}, {true});
  const size_t before = Prompts().size();
  driver.key('J', fm::CtrlMask);
  const Lines all = Prompts();
  EXPECT_EQ(Lines(all.begin() + static_cast<long>(before), all.end()),
            Lines{"異動情報が見つかりません。（行員番号 0012345）"});
}

}  // namespace
}  // namespace qx::personnel::test
