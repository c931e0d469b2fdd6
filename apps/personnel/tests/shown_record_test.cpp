// A write touches the change record the screen shows and no other: whatever question the clerk
// declines on the way, a record deleted meanwhile is neither written again nor brought back, and
// an update never lands on another record.
#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

Change Complete(Change c) {
  c.mongon_b = "以上";
  return c;
}
const Change kFirst = Complete(kPromotion);  // staff number 0012345
const Change kSecond = Complete(kTransfer);  // staff number 1234567

class ShownRecord : public DervaltOnFiles {
 public:
  // A new ability pay typed over the shown one.
  void TypePay(std::u16string_view pay) {
    driver.run([&] { box(u"HD_Syokunou").SetFocus(); });
    SelectAll();
    Enter(pay);
  }
  void Press(int key, const std::vector<int>& answers, int mask = 0) {
    qx::testing::PressAnswering(driver, key, answers, mask);
  }
};

struct Row {
  const char* name;
  std::function<void(ShownRecord&)> act;
  const char* shown;
  const char* box;  // a box the step must have shown ("" none)
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class DeclinedDelete : public ShownRecord, public ::testing::WithParamInterface<Row> {};

// The first record is deleted with a change typed on it, the move to a new entry declined: the
// deleted record stays on the screen, and stays deleted and as it was whatever comes next.
TEST_P(DeclinedDelete, NeitherRevivesTheRecordNorWritesAnother) {
  const Row& r = GetParam();
  WriteChanges({kFirst, kSecond});
  Start();
  TypePay(u"260000");
  Press('D', {fm::vbOK, fm::vbOK, fm::vbCancel}, fm::CtrlMask);  // deleted; no new entry
  ASSERT_EQ(text(u"HD_Syokuban"), "0012345");
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  const size_t before = Prompts().size();
  r.act(*this);
  EXPECT_EQ(ChangeRecords(), (Lines{ChangeLine(kFirst, true), ChangeLine(kSecond)}));
  EXPECT_EQ(text(u"HD_Syokuban"), r.shown);
  if (*r.box) {
    const Lines all = Prompts();
    EXPECT_THAT(Lines(all.begin() + static_cast<long>(before), all.end()),
                ::testing::Contains(std::string(r.box)));
  }
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

using S = ShownRecord;
constexpr int OK = fm::vbOK;
constexpr int NO = fm::vbCancel;
constexpr const char* kGone = "異動情報が見つかりません。（行員番号 0012345）";

INSTANTIATE_TEST_SUITE_P(
    Paths, DeclinedDelete,
    ::testing::Values(Row{"Execute", [](S& t) { t.Press(fm::VK_F12, {OK}); }, "0012345", kGone},
                      Row{"DeleteAgain",
                          [](S& t) {
                            t.Press('D', {OK, OK}, fm::CtrlMask);
                          },
                          "0012345", kGone},
                      Row{"Next", [](S& t) { t.Press(fm::VK_F7, {OK}); }, "1234567", ""},
                      Row{"Previous",
                          [](S& t) {
                            t.Press(fm::VK_F6, {OK, OK});
                          },
                          "1234567", ""},
                      Row{"First", [](S& t) { t.Press(fm::VK_F5, {OK}); }, "1234567", ""},
                      Row{"Last", [](S& t) { t.Press(fm::VK_F8, {OK}); }, "1234567", ""},
                      Row{"StartScreen", [](S& t) { t.Press(fm::VK_F11, {OK}); }, "1234567", ""},
                      Row{"StartScreenDeclinedThenExecute",
                          [](S& t) {
                            t.Press(fm::VK_F11, {NO});
                            t.Press(fm::VK_F12, {OK});
                          },
                          "0012345", kGone},
                      Row{"AppendMode", [](S& t) { t.Press('A', {OK}, fm::CtrlMask); }, "", ""},
                      Row{"DisplayMode", [](S& t) { t.Press('J', {OK}, fm::CtrlMask); }, "1234567",
                          ""},
                      Row{"DisplayModeDeclinedThenDelete",
                          [](S& t) {
                            t.Press('J', {NO}, fm::CtrlMask);
                            t.Press('D', {OK, OK}, fm::CtrlMask);
                          },
                          "0012345", kGone},
                      Row{"Select",
                          [](S& t) {
                            t.Press('S', {OK, OK}, fm::CtrlMask);
                          },
                          "1234567", ""},
                      Row{"SelectDeclinedThenExecute",
                          [](S& t) {
                            t.Press('S', {OK, NO}, fm::CtrlMask);
                            t.Press(fm::VK_F12, {OK});
                          },
                          "0012345", kGone}),
    [](const auto& info) { return std::string(info.param.name); });

// The select step moves the file to the first record before its question: declined, the screen
// keeps the second record, and the next write, move or restore starts from that one.
struct SelectRow {
  const char* name;
  std::function<void(ShownRecord&)> act;
  const char* second;  // what became of the second record: "updated", "deleted" or "kept"
  const char* shown;
};
void PrintTo(const SelectRow& r, std::ostream* os) { *os << r.name; }

class DeclinedSelect : public ShownRecord, public ::testing::WithParamInterface<SelectRow> {};

TEST_P(DeclinedSelect, LeavesTheNextStepOnTheRecordShown) {
  const SelectRow& r = GetParam();
  WriteChanges({kFirst, kSecond});
  Start();
  Press(fm::VK_F7, {OK});
  ASSERT_EQ(text(u"HD_Syokuban"), "1234567");
  TypePay(u"260000");
  Press('S', {OK, NO}, fm::CtrlMask);
  ASSERT_EQ(text(u"HD_Syokuban"), "1234567");
  r.act(*this);
  Change updated = kSecond;
  updated.syokunou = "260000";
  const std::string second = std::string(r.second) == "updated"   ? ChangeLine(updated)
                             : std::string(r.second) == "deleted" ? ChangeLine(kSecond, true)
                                                                  : ChangeLine(kSecond);
  EXPECT_EQ(ChangeRecords(), (Lines{ChangeLine(kFirst), second}));
  EXPECT_EQ(text(u"HD_Syokuban"), r.shown);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DeclinedSelect,
    ::testing::Values(
        SelectRow{"Execute",
                  [](S& t) {
                    t.Press(fm::VK_F12, {OK, NO});
                  },
                  "updated", "1234567"},
        SelectRow{"Delete",
                  [](S& t) {
                    t.Press('D', {OK, OK, NO}, fm::CtrlMask);
                  },
                  "deleted", "1234567"},
        SelectRow{"Next",
                  [](S& t) {
                    t.Press(fm::VK_F7, {OK, OK});
                  },
                  "kept", "1234567"},
        SelectRow{"Previous", [](S& t) { t.Press(fm::VK_F6, {OK}); }, "kept", "0012345"},
        SelectRow{"StartScreen", [](S& t) { t.Press(fm::VK_F11, {OK}); }, "kept", "1234567"},
        // The change of mode shows the record shown, not the first the declined step moved to.
        SelectRow{"DisplayMode", [](S& t) { t.Press('J', {OK}, fm::CtrlMask); }, "kept",
                  "1234567"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::personnel::test
