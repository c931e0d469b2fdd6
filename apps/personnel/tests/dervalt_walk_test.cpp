// Random walks of a clerk's commands over change files with deleted records and a second writer's
// changes: every record the clerk did not confirm stays as it was. And the known fault as a row
// of its own: another program's change to the record shown is not written over.
#include <gmock/gmock.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apps/common/tests/clerk_walk.h"
#include "apps/personnel/tests/program_fixture.h"

namespace qx::personnel::test {
namespace {

using qx::apps::test::ClerkWalk;
using qx::apps::test::ShiftStart;
using qx::apps::test::Tail;
using qx::apps::test::WalkRow;
using qx::apps::test::WalkStep;
using R = PersonnelRecord;

// A change whose staff member's name no other has, with its own ability pay.
Change Numbered(int n, int pay) {
  Change c = n % 2 ? kTransfer : kPromotion;
  c.simei = "職員" + std::to_string(n);
  c.syokunou = std::to_string(pay);
  c.mongon_b = "以上";
  return c;
}

class DervaltWalk : public DervaltOnFiles, public ::testing::WithParamInterface<WalkRow> {
 public:
  std::filesystem::path File() const { return folder / "Dervalt.Fil"; }

  // The live record of the name and pay the screen shows.
  std::optional<std::set<std::int32_t>> ShownPlaces() {
    const std::string name = text(u"HD_Simei");
    const rt::ItemValue pay = qx::screen::ItemOf(s(), u"HD_Syokunou").Value;
    if (name.empty() || pay.is_null() || pay.is_empty()) return std::nullopt;
    const std::string bytes = qx::testing::ReadBytes(File());
    const size_t L = R::kLength;
    for (size_t at = 0; at + L <= bytes.size(); at += L) {
      const std::string rec = bytes.substr(at, L);
      const std::string stored =
          u8(qx::text::Trim(qx::text::from_cp932(rec.substr(R::kSimei.offset, R::kSimei.width))));
      const auto stored_pay = qx::apps::FieldNumber(
          std::string_view(rec).substr(R::kSyokunou.offset, R::kSyokunou.width));
      if (rec[0] == '1' && stored == name && stored_pay && *stored_pay == qx::basic::CLng(pay))
        return std::set<std::int32_t>{static_cast<std::int32_t>(at / L + 1)};
    }
    return std::nullopt;
  }

  void TypePay() {
    driver.run([&] { box(u"HD_Syokunou").SetFocus(); });
    if (driver.focus() != &box(u"HD_Syokunou")) return;
    SelectAll();
    Enter(qx::text::from_utf8(std::to_string(200000 + ++typed_)));
  }

  // In append mode from the change shown, a pay typed and the change written, the question
  // answered at random.
  void NewChange() {
    driver.key('A', fm::CtrlMask);
    if (mode_box() != "追加") return;
    TypePay();
    driver.key(fm::VK_F12);
  }

  void OtherWriter(ClerkWalk& walk, bool remove) {
    walk.OtherWrites(R::kLayout, R::kSyokunou.offset, R::kSyokunou.width, true,
                     qx::text::from_utf8(std::to_string(150000 + ++changed_)), remove);
  }

  int typed_ = 0, changed_ = 0;
};

TEST_P(DervaltWalk, EveryRecordTheClerkDidNotConfirmStaysAsItWas) {
  const WalkRow& row = GetParam();
  std::mt19937 gen(row.seed);
  std::vector<Change> changes;
  std::vector<bool> deleted;
  // A shift needs room: a few records before it and after.
  const bool shifted =
      row.tail == Tail::kShiftedBeforeTheStart || row.tail == Tail::kShiftedWhileOpen;
  const int count = 4 + static_cast<int>(gen() % 5) + (shifted ? 6 : 0);
  for (int i = 0; i < count; ++i) {
    changes.push_back(Numbered(i, 250000 + i));
    deleted.push_back(gen() % 5 == 0);
  }
  WriteChanges(changes, deleted);
  ClerkWalk walk(driver, File(), R::kLength, row.seed);
  walk.shown = [this] { return ShownPlaces(); };
  if (row.tail == Tail::kShiftedBeforeTheStart) walk.OtherShifts(row.start);
  Start();
  std::vector<WalkStep> clerk = {
      {"First", [this] { driver.key(fm::VK_F5); }},
      {"Prev", [this] { driver.key(fm::VK_F6); }},
      {"Next", [this] { driver.key(fm::VK_F7); }},
      {"Last", [this] { driver.key(fm::VK_F8); }},
      {"Restore", [this] { driver.key(fm::VK_F11); }},
      {"Execute", [this] { driver.key(fm::VK_F12); }},
      {"Delete", [this] { driver.key('D', fm::CtrlMask); }},
      {"Append", [this] { driver.key('A', fm::CtrlMask); }},
      {"Display", [this] { driver.key('J', fm::CtrlMask); }},
      {"Select", [this] { driver.key('S', fm::CtrlMask); }},
      {"Pay", [this] { TypePay(); }},
      {"Pay", [this] { TypePay(); }},
  };
  std::vector<WalkStep> other = {
      {"OtherChanges", [this, &walk] { OtherWriter(walk, false); }},
      {"OtherDeletes", [this, &walk] { OtherWriter(walk, true); }},
  };
  if (row.tail == Tail::kCut) other.push_back({"OtherCuts", [&walk] { walk.OtherCuts(50); }});
  // Where a shift comes, the clerk tries to add changes, before it and after.
  const bool shifts =
      row.tail == Tail::kShiftedBeforeTheStart || row.tail == Tail::kShiftedWhileOpen;
  int tries = 0;  // changes added to the shifted file
  if (shifts)
    clerk.push_back({"NewChange", [this, &walk, &tries] {
                       tries += walk.shifted();
                       NewChange();
                     }});
  if (row.tail == Tail::kShiftedWhileOpen)
    other.push_back({"OtherShifts", [&walk, &row] { walk.OtherShifts(row.start); }});
  walk.Run(clerk, other, 300, 10);
  // A walk that never writes proves nothing; over a shift, one that never tries to add.
  if (shifts)
    EXPECT_GT(tries, 0) << walk.trail();
  else
    EXPECT_GT(walk.writes(), 0) << walk.trail();
  if (row.tail == Tail::kCut) {
    EXPECT_GT(walk.writes_since_cut(), 0) << walk.trail();
  }
}

// Seeds whose walks write (a walk that never writes proves nothing).
INSTANTIATE_TEST_SUITE_P(
    Seeds, DervaltWalk,
    ::testing::Values(WalkRow{"Whole3", 3, Tail::kWhole}, WalkRow{"Whole5", 5, Tail::kWhole},
                      WalkRow{"Whole6", 6, Tail::kWhole}, WalkRow{"Whole7", 7, Tail::kWhole},
                      WalkRow{"Whole8", 8, Tail::kWhole}, WalkRow{"Whole9", 9, Tail::kWhole},
                      WalkRow{"Cut3", 3, Tail::kCut}, WalkRow{"Cut5", 5, Tail::kCut}),
    [](const auto& info) { return std::string(info.param.name); });

// Shifts of every start, made before the start or by another program after its check.
INSTANTIATE_TEST_SUITE_P(
    Shifts, DervaltWalk,
    ::testing::Values(
        WalkRow{"OneByteBefore3", 3, Tail::kShiftedBeforeTheStart, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesBefore5", 5, Tail::kShiftedBeforeTheStart, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesBefore6", 6, Tail::kShiftedBeforeTheStart,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsBefore7", 7, Tail::kShiftedBeforeTheStart,
                ShiftStart::kLineEndsDamagedBefore},
        WalkRow{"OneByteWhileOpen3", 3, Tail::kShiftedWhileOpen, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesWhileOpen4", 4, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"SeveralBytesWhileOpen5", 5, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesWhileOpen6", 6, Tail::kShiftedWhileOpen,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsWhileOpen7", 7, Tail::kShiftedWhileOpen,
                ShiftStart::kLineEndsDamagedBefore},
        // A record that ends the shift read before any shifted one: the shift's box alone.
        WalkRow{"OneByteWhileOpen13", 13, Tail::kShiftedWhileOpen, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesWhileOpen13", 13, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesWhileOpen13", 13, Tail::kShiftedWhileOpen,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsWhileOpen13", 13, Tail::kShiftedWhileOpen,
                ShiftStart::kLineEndsDamagedBefore},
        WalkRow{"OneByteWhileOpen16", 16, Tail::kShiftedWhileOpen, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesWhileOpen16", 16, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesWhileOpen16", 16, Tail::kShiftedWhileOpen,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsWhileOpen16", 16, Tail::kShiftedWhileOpen,
                ShiftStart::kLineEndsDamagedBefore},
        WalkRow{"OneByteWhileOpen26", 26, Tail::kShiftedWhileOpen, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesWhileOpen26", 26, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesWhileOpen26", 26, Tail::kShiftedWhileOpen,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsWhileOpen26", 26, Tail::kShiftedWhileOpen,
                ShiftStart::kLineEndsDamagedBefore}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program changes the record the screen shows: the clerk's update does not write the
// screen's old values over it, and a box says so.
TEST_F(DervaltOnFiles, AnotherProgramsChangeToTheRecordShownIsNotWrittenOver) {
  const Change first = Numbered(1, 250001), second = Numbered(2, 250002);
  WriteChanges({first, second});
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  ASSERT_EQ(text(u"HD_Simei"), "職員1");
  Change changed = first;
  changed.honnin = "190000";
  WriteChanges({changed, second});
  driver.run([&] { box(u"HD_Syokunou").SetFocus(); });
  SelectAll();
  Enter(u"260000");
  driver.key(fm::VK_F12);
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(ChangeRecords(), (Lines{ChangeLine(changed), ChangeLine(second)}));
  EXPECT_THAT(
      Prompts(),
      ::testing::Contains("異動情報がほかで変更されたため、更新できません。（行員番号 1234567）"));
  EXPECT_THAT(
      Prompts(),
      ::testing::Contains("異動情報がほかで変更されたため、削除できません。（行員番号 1234567）"));
}

}  // namespace
}  // namespace qx::personnel::test
