// Random walks of a clerk's commands over customer files that hold a code twice, deleted
// customers and a second writer's changes: every record the clerk did not confirm stays as it was.
// And the walks' known faults as rows of their own: the second of two customers 1001.
#include <gmock/gmock.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apps/common/tests/clerk_walk.h"
#include "apps/customer/tests/program_fixture.h"

namespace qx::customer::test {
namespace {

using qx::apps::test::ClerkWalk;
using qx::apps::test::Tail;
using qx::apps::test::WalkRow;
using qx::apps::test::WalkStep;
using R = CustomerRecord;

// A customer whose name no other has: the name names its record.
Customer Named(const std::string& code, int n) {
  Customer c = kKato;
  c.code = code;
  c.name = "得意先" + std::to_string(n);
  return c;
}

class WalnuWalk : public WalnuOnFiles, public ::testing::WithParamInterface<WalkRow> {
 public:
  std::filesystem::path File() const { return folder / "WalnuCd.Fil"; }

  std::optional<std::set<std::int32_t>> ShownPlaces() {
    const int mode = pp().OperationMode;
    if (mode != rt::kDisplay && mode != rt::kUpdate) return std::nullopt;
    const std::string want = text(u"HD_WalnuNm");
    if (want.empty()) return std::nullopt;
    const Lines records = CustomerRecords();
    for (size_t i = 0; i < records.size(); ++i)
      if (records[i][0] == '1' &&
          qx::text::to_utf8(qx::text::Trim(u16(records[i]).substr(5, 16))) == want)
        return std::set<std::int32_t>{static_cast<std::int32_t>(i + 1)};
    return std::nullopt;
  }

  void TypeName() {
    if (pp().OperationMode != rt::kUpdate) return;
    driver.click(box(u"HD_WalnuNm"));
    if (driver.focus() != &box(u"HD_WalnuNm")) return;
    EnterHere(u16("改名" + std::to_string(++typed_)));
  }

  void OtherWriter(ClerkWalk& walk, bool remove) {
    walk.OtherWrites(R::kLayout, R::kName.offset, R::kName.width, false,
                     u16("他社" + std::to_string(++changed_)), remove);
  }

  int typed_ = 0, changed_ = 0;
};

TEST_P(WalnuWalk, EveryRecordTheClerkDidNotConfirmStaysAsItWas) {
  const WalkRow& row = GetParam();
  std::mt19937 gen(row.seed);
  std::vector<Customer> customers;
  std::vector<bool> deleted;
  const int count = 5 + static_cast<int>(gen() % 5);
  for (int i = 0; i < count; ++i) {
    customers.push_back(Named(std::to_string(1001 + gen() % 3), i));
    deleted.push_back(gen() % 6 == 0);
  }
  WriteCustomers(customers, deleted);
  ClerkWalk walk(driver, File(), R::kLength, row.seed);
  // A byte lost in the second customer and one added in the fourth.
  if (row.tail == Tail::kShiftedInside) walk.ShiftInside(R::kLength + 30, 3 * R::kLength - 1 + 30);
  walk.shown = [this] { return ShownPlaces(); };
  walk.PickOrCancel([this]() -> fm::ListBox& { return walnu->List().list(); });
  Start();
  const std::vector<WalkStep> clerk = {
      {"Append", [this] { driver.key(fm::VK_F1); }},
      {"List", [this] { driver.key(fm::VK_F2); }},
      {"Display", [this] { driver.key(fm::VK_F3); }},
      {"Update", [this] { driver.key(fm::VK_F4); }},
      {"First", [this] { driver.key(fm::VK_F5); }},
      {"Prev", [this] { driver.key(fm::VK_F6); }},
      {"Next", [this] { driver.key(fm::VK_F7); }},
      {"Last", [this] { driver.key(fm::VK_F8); }},
      {"Execute", [this] { driver.key(fm::VK_F12); }},
      {"Delete", [this] { driver.key('D', fm::CtrlMask); }},
      {"Restore", [this] { driver.key('K', fm::CtrlMask); }},
      {"Name", [this] { TypeName(); }},
      {"Name", [this] { TypeName(); }},
  };
  std::vector<WalkStep> other = {
      {"OtherChanges", [this, &walk] { OtherWriter(walk, false); }},
      {"OtherDeletes", [this, &walk] { OtherWriter(walk, true); }},
  };
  if (row.tail == Tail::kCut) other.push_back({"OtherCuts", [&walk] { walk.OtherCuts(50); }});
  walk.Run(clerk, other, 300, 12);
  // A walk that never writes proves nothing; a file not whole at the start takes no write at all.
  if (row.tail == Tail::kShiftedInside)
    EXPECT_EQ(walk.writes(), 0) << walk.trail();
  else
    EXPECT_GT(walk.writes(), 0) << walk.trail();
  if (row.tail == Tail::kCut) {
    EXPECT_GT(walk.writes_since_cut(), 0) << walk.trail();
  }
}

// Seeds whose walks write (a walk that never writes proves nothing).
INSTANTIATE_TEST_SUITE_P(
    Seeds, WalnuWalk,
    ::testing::Values(WalkRow{"Whole1", 1, Tail::kWhole}, WalkRow{"Whole2", 2, Tail::kWhole},
                      WalkRow{"Whole3", 3, Tail::kWhole}, WalkRow{"Whole4", 4, Tail::kWhole},
                      WalkRow{"Whole7", 7, Tail::kWhole}, WalkRow{"Whole9", 9, Tail::kWhole},
                      WalkRow{"ShiftedInside2", 2, Tail::kShiftedInside},
                      WalkRow{"Cut1", 1, Tail::kCut}, WalkRow{"Cut2", 2, Tail::kCut}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the second of two customers 1001 ----------------------------------------------------------

class SecondOf1001 : public WalnuOnFiles {
 public:
  void SetUp() override {
    WriteCustomers({first_, kSato, second_});
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
    Start();
    // The list is sorted by reading: the second 1001 is its second line.
    driver.in_modal([this](qx::testing::Driver& d) { d.dbl_pick(walnu->List().list(), 1); });
    driver.key(fm::VK_F2);
    ASSERT_EQ(text(u"HD_WalnuNm"), "二番目の千一");
  }
  Customer first_ = [] {
    Customer c = kAoki;
    c.code = "1001";
    c.name = "最初の千一";
    return c;
  }();
  Customer second_ = [] {
    Customer c = kKato;
    c.code = "1001";
    c.name = "二番目の千一";
    return c;
  }();
};

TEST_F(SecondOf1001, AnUpdateWritesItAndNotTheFirst) {
  driver.click(box(u"HD_WalnuNm"));
  EnterHere(u"二番目改");
  driver.key(fm::VK_F12);
  Customer renamed = second_;
  renamed.name = "二番目改";
  EXPECT_EQ(CustomerRecords(), (Lines{Stored(first_), Stored(kSato), Stored(renamed)}));
}

TEST_F(SecondOf1001, ADeleteDeletesItAndNotTheFirst) {
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(CustomerRecords(), (Lines{Stored(first_), Stored(kSato), Stored(second_, true)}));
}

TEST_F(SecondOf1001, ChangedByAnotherProgramItIsNotWrittenAndTheBoxSaysSo) {
  Customer other = second_;
  other.tantou = "別の人";
  WriteCustomers({first_, kSato, other});
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(CustomerRecords(), (Lines{Stored(first_), Stored(kSato), Stored(other)}));
  EXPECT_THAT(
      Prompts(),
      ::testing::Contains("得意先がほかで変更されたため、削除できません。（得意先コード 1001）"));
}

TEST_F(SecondOf1001, AChangeOfModeShowsItAgainNotTheFirst) {
  driver.key(fm::VK_F3);
  EXPECT_EQ(text(u"HD_WalnuNm"), "二番目の千一");
  driver.key(fm::VK_F4);
  EXPECT_EQ(text(u"HD_WalnuNm"), "二番目の千一");
}

}  // namespace
}  // namespace qx::customer::test
