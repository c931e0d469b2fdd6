// A write touches the customer the screen shows and no other: the list's choice moves the file
// to the chosen customer before the question that would show it; declined, the screen keeps its
// customer and whatever the clerk does next writes that one or none.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "apps/customer/tests/program_fixture.h"

namespace qx::customer::test {
namespace {

class ShownCustomer : public WalnuOnFiles {
 public:
  // 青木商事 renamed on the screen, then 佐藤電機 chosen from the list and the change to it
  // declined.
  void ChooseAndDecline() {
    WriteCustomers({kAoki, kKato, kSato});
    Start();
    Choose(u"0100");
    ASSERT_EQ(mode_box(), "更新");
    EnterHere(u"青木商事本社");
    ChooseDeclining(u"0300");
    ASSERT_EQ(text(u"HD_WalnuCd"), "0100");
    ASSERT_EQ(text(u"HD_WalnuNm"), "青木商事本社");
  }
  // The customer of `code` chosen from the list, the changes left for it, and the change to it
  // in update mode declined.
  void ChooseDeclining(std::u16string_view code) {
    driver.answer_box(fm::vbOK);
    driver.answer_box(fm::vbCancel);
    Choose(code);
  }
  void Press(int key, const std::vector<int>& answers, int mask = 0) {
    qx::testing::PressAnswering(driver, key, answers, mask);
  }
};

struct Row {
  const char* name;
  std::function<void(ShownCustomer&)> act;
  const char* aoki;  // what became of 青木商事: "renamed", "deleted" or "kept"
  const char* shown;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class DeclinedChoice : public ShownCustomer, public ::testing::WithParamInterface<Row> {};

TEST_P(DeclinedChoice, LeavesTheOtherCustomersAsTheyWere) {
  const Row& r = GetParam();
  ChooseAndDecline();
  r.act(*this);
  Customer renamed = kAoki;
  renamed.name = "青木商事本社";
  const std::string aoki = std::string(r.aoki) == "renamed"   ? Stored(renamed)
                           : std::string(r.aoki) == "deleted" ? Stored(kAoki, true)
                                                              : Stored(kAoki);
  EXPECT_EQ(CustomerRecords(), (Lines{aoki, Stored(kKato), Stored(kSato)}));
  EXPECT_EQ(text(u"HD_WalnuCd"), r.shown);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

using S = ShownCustomer;
constexpr int OK = fm::vbOK;
constexpr int NO = fm::vbCancel;

INSTANTIATE_TEST_SUITE_P(
    Paths, DeclinedChoice,
    ::testing::Values(
        Row{"Execute", [](S& t) { t.Press(fm::VK_F12, {OK}); }, "renamed", "0200"},
        Row{"Delete", [](S& t) { t.Press('D', {OK}, fm::CtrlMask); }, "deleted", "0200"},
        Row{"Next", [](S& t) { t.Press(fm::VK_F7, {OK}); }, "kept", "0200"},
        Row{"Previous",
            [](S& t) {
              t.Press(fm::VK_F6, {OK, OK});
            },
            "kept", "0100"},
        Row{"First", [](S& t) { t.Press(fm::VK_F5, {OK}); }, "kept", "0100"},
        Row{"Last", [](S& t) { t.Press(fm::VK_F8, {OK}); }, "kept", "0300"},
        Row{"StartScreen", [](S& t) { t.Press('K', {OK}, fm::CtrlMask); }, "kept", "0100"},
        Row{"StartScreenDeclinedThenExecute",
            [](S& t) {
              t.Press('K', {NO}, fm::CtrlMask);
              t.Press(fm::VK_F12, {OK});
            },
            "renamed", "0200"},
        Row{"AppendMode", [](S& t) { t.Press(fm::VK_F1, {OK}); }, "kept", ""},
        // The change of mode shows the customer shown, not the choice declined before it.
        Row{"DisplayMode", [](S& t) { t.Press(fm::VK_F3, {OK}); }, "kept", "0100"},
        Row{"DisplayModeDeclinedThenDelete",
            [](S& t) {
              t.Press(fm::VK_F3, {NO});
              t.Press('D', {OK}, fm::CtrlMask);
            },
            "deleted", "0200"},
        Row{"ChoiceDeclinedAgainThenExecute",
            [](S& t) {
              t.ChooseDeclining(u"0200");
              t.Press(fm::VK_F12, {OK});
            },
            "renamed", "0200"}),
    [](const auto& info) { return std::string(info.param.name); });

// Deleted by another program meanwhile, the customer on the screen is not written again.
TEST_F(ShownCustomer, ACustomerDeletedMeanwhileIsNamedAndNotBroughtBack) {
  WriteCustomers({kAoki, kKato, kSato});
  Start();
  Choose(u"0200");
  EnterHere(u"加藤物産本店");
  WriteCustomers({kAoki, kKato, kSato}, {false, true});
  Press(fm::VK_F12, {OK});
  EXPECT_EQ(Prompts().back(), "得意先が見つかりません。（得意先コード 0200）");
  EXPECT_EQ(CustomerRecords(), (Lines{Stored(kAoki), Stored(kKato, true), Stored(kSato)}));
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

// Deleted or changed by another program meanwhile, the customer shown is neither rewritten nor
// deleted, and the box names it by its customer code.
struct GoneOrChanged {
  const char* name;
  bool remove_here;   // the clerk deletes, else updates
  bool remove_there;  // the other program deletes, else changes the customer
  const char* box;
};
void PrintTo(const GoneOrChanged& r, std::ostream* os) { *os << r.name; }

class ShownGoneOrChanged : public ShownCustomer,
                           public ::testing::WithParamInterface<GoneOrChanged> {};

TEST_P(ShownGoneOrChanged, WritesNothingAndNamesTheCustomer) {
  const GoneOrChanged& r = GetParam();
  WriteCustomers({kAoki, kKato, kSato});
  Start();
  Choose(u"0200");
  if (!r.remove_here) EnterHere(u"加藤物産本店");
  Customer changed = kKato;
  changed.tantou = "山田";
  if (r.remove_there)
    WriteCustomers({kAoki, kKato, kSato}, {false, true});
  else
    WriteCustomers({kAoki, changed, kSato});
  const Lines before = CustomerRecords();
  if (r.remove_here)
    Press('D', {OK, OK}, fm::CtrlMask);
  else
    Press(fm::VK_F12, {OK});
  EXPECT_EQ(Prompts().back(), r.box);
  EXPECT_EQ(CustomerRecords(), before);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

INSTANTIATE_TEST_SUITE_P(
    Walnu, ShownGoneOrChanged,
    ::testing::Values(
        GoneOrChanged{"UpdateGone", false, true, "得意先が見つかりません。（得意先コード 0200）"},
        GoneOrChanged{"UpdateChanged", false, false,
                      "得意先がほかで変更されたため、更新できません。（得意先コード 0200）"},
        GoneOrChanged{"DeleteGone", true, true, "得意先が見つかりません。（得意先コード 0200）"},
        GoneOrChanged{"DeleteChanged", true, false,
                      "得意先がほかで変更されたため、削除できません。（得意先コード 0200）"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::customer::test
