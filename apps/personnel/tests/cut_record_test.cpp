// Another program cut the change file inside the record the screen shows: each key that meets it
// is one box saying what happened and what the clerk can do, nothing is written, and the screen
// goes on to what the file holds.
#include <gmock/gmock.h>

#include <filesystem>
#include <string>

#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

using ::testing::HasSubstr;

class CutRecord : public DervaltOnFiles {
 protected:
  CutRecord() : DervaltOnFiles("dervalt-cut") {
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  }
  // Two changes, the second shown, then cut `bytes` short by another program.
  void ShowSecondAndCut(int bytes) {
    WriteChanges({kPromotion, kTransfer});
    Start();
    driver.key(fm::VK_F8);
    ASSERT_EQ(text(u"HD_Syokuban"), "1234567");
    const std::filesystem::path file = folder / "Dervalt.Fil";
    std::filesystem::resize_file(file,
                                 std::filesystem::file_size(file) - static_cast<size_t>(bytes));
    stored = qx::testing::ReadBytes(file);
    before = Prompts().size();
  }
  Lines Seen() const {
    const Lines all = Prompts();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
  std::string stored;
  size_t before = 0;
};

TEST_F(CutRecord, ShowingItAgainIsOneBoxAndShowsTheRecordBeforeIt) {
  ShowSecondAndCut(50);
  driver.key('J', fm::CtrlMask);
  const Lines seen = Seen();
  ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(seen);
  EXPECT_THAT(seen[0], HasSubstr("異動情報が見つかりません。（行員番号 1234567）"));
  EXPECT_THAT(seen[0], HasSubstr("短くしました"));
  EXPECT_EQ(text(u"HD_Syokuban"), "0012345");
  EXPECT_EQ(qx::testing::ReadBytes(folder / "Dervalt.Fil"), stored);
}

TEST_F(CutRecord, AnUpdateOfItIsOneBoxAndWritesNothing) {
  ShowSecondAndCut(50);
  driver.run([&] { box(u"HD_Syokunou").SetFocus(); });
  SelectAll();
  Enter(u"260000");
  driver.key(fm::VK_F12);
  const Lines seen = Seen();
  ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(seen);
  EXPECT_THAT(
      seen[0],
      HasSubstr("2 番目のレコードはもう最後まで残っていません。そのため書き込みをやめました"));
  EXPECT_EQ(qx::testing::ReadBytes(folder / "Dervalt.Fil"), stored);
}

}  // namespace
}  // namespace qx::personnel::test
