// Another program appended a line to the slip the screen shows, or took one of its lines away: a
// change of mode shows the slip as stored now, every line of it; a write refused is one box that
// says what became of the slip, and a delete deletes every line of it or none.
#include <gmock/gmock.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "apps/order-entry/tests/slip_fixture.h"

namespace qx::order_entry::test {
namespace {

using ::testing::HasSubstr;

class GrownSlip : public SlipTest {
 public:
  // Slip 6 of one line, then slip 7 of `lines` lines, the last in the file; slip 7 shown in
  // display mode.
  void ShowSeven(int lines) {
    stored = {SlipLine("1", "6", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120)};
    for (int n = 1; n <= lines; ++n) stored.push_back(Line(n));
    WriteRaw(folder / "MefraCd.Fil", stored);
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
    Start();
    driver.click(box(u"HD_受注コード"));
    Enter(u"7");
    ASSERT_EQ(pp().OperationMode, rt::kDisplay);
    ASSERT_EQ(pp().UsedLines1, lines);
  }
  static std::string Line(int n) {
    return SlipLine("1", "7", n, "2026/12/02", "tk-002", "NB-00001", 150, n, 150L * n);
  }
  // Another program appends line `n` of slip 7 at the end of the file.
  void OtherAppends(int n) {
    stored.push_back(Line(n));
    WriteRaw(folder / "MefraCd.Fil", stored);
  }
  Lines BoxesSince(size_t before) const {
    const Lines all = Prompts();
    return Lines(all.begin() + static_cast<long>(before), all.end());
  }
  Lines stored;
};

// The change of mode reads the slip again with the line appended since: the delete that follows
// deletes all of it.
TEST_F(GrownSlip, AChangeOfModeShowsTheLineAppendedAndTheDeleteTakesItToo) {
  ShowSeven(3);
  OtherAppends(4);
  driver.key(fm::VK_F9);
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(pp().UsedLines1, 4);
  EXPECT_EQ(number(u"BD_受注個数", 3), 4);
  driver.key('D', fm::CtrlMask);
  Lines deleted = stored;
  for (size_t i = 1; i < deleted.size(); ++i) deleted[i][0] = '0';
  EXPECT_EQ(SlipRecords(), deleted);
}

// A slip that grew while shown in update mode is not deleted in part: one box, the file as it was.
TEST_F(GrownSlip, ADeleteOfASlipThatGrewWhileShownIsRefusedWithOneBox) {
  ShowSeven(3);
  driver.key(fm::VK_F9);
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  OtherAppends(4);
  const size_t before = Prompts().size();
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(SlipRecords(), stored);
  const Lines seen = BoxesSince(before);
  ASSERT_FALSE(seen.empty());
  EXPECT_THAT(seen.back(), HasSubstr("ほかのプログラムが明細を書き足したため、削除できません"));
  EXPECT_THAT(seen.back(), HasSubstr("（伝票番号 000007）"));
  // Shown again, the slip is whole, and then it is deleted whole.
  driver.key(fm::VK_F8);
  driver.key(fm::VK_F9);
  EXPECT_EQ(pp().UsedLines1, 4);
  driver.key('D', fm::CtrlMask);
  Lines deleted = stored;
  for (size_t i = 1; i < deleted.size(); ++i) deleted[i][0] = '0';
  EXPECT_EQ(SlipRecords(), deleted);
}

// A line of the slip shown deleted, or cut off the end of the file, by another program: the
// update is refused in one box that says the slip lost lines (not that it is gone), and the
// change of mode shows the lines stored.
struct LostLine {
  const char* name;
  bool cut;  // cut off the end of the file, else marked deleted
};
void PrintTo(const LostLine& l, std::ostream* os) { *os << l.name; }

class LosesALine : public GrownSlip, public ::testing::WithParamInterface<LostLine> {};

TEST_P(LosesALine, TheRefusalIsOneBoxAndTheChangeOfModeShowsTheLinesStored) {
  ShowSeven(3);
  driver.key(fm::VK_F9);
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  if (!GetParam().cut) stored.back()[0] = '0';
  WriteRaw(folder / "MefraCd.Fil", stored);
  if (GetParam().cut) std::filesystem::resize_file(folder / "MefraCd.Fil", SlipBytes().size() - 20);
  const std::string on_disk = SlipBytes();
  driver.click(box(u"BD_受注個数", 0));
  SelectAll();
  Enter(u"9");
  size_t before = Prompts().size();
  driver.key(fm::VK_F12);
  Lines seen = BoxesSince(before);
  ASSERT_EQ(seen.size(), 1u) << ::testing::PrintToString(seen);
  EXPECT_THAT(seen[0], HasSubstr("伝票の明細の一部が、表示した後でほかのプログラムに削除されたか、"
                                 "ファイルから切り取られたため、更新できません"));
  EXPECT_THAT(seen[0], HasSubstr("（伝票番号 000007）"));
  EXPECT_EQ(SlipBytes(), on_disk);
  before = Prompts().size();
  driver.key(fm::VK_F8);
  seen = BoxesSince(before);
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains(HasSubstr("伝票が見つかりません"))));
  EXPECT_EQ(text(u"HD_受注コード"), "7");
  EXPECT_EQ(pp().UsedLines1, 2);
  EXPECT_EQ(SlipBytes(), on_disk);
}

INSTANTIATE_TEST_SUITE_P(Ways, LosesALine,
                         ::testing::Values(LostLine{"Deleted", false},
                                           LostLine{"CutOffTheEnd", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::order_entry::test
