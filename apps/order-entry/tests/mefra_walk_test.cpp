// Random walks of a clerk's commands over slip files that hold a number twice, deleted lines, a
// second writer's changes and a shifted or torn tail: every record the clerk did not confirm stays
// as it was. And the walks' known faults as rows of their own: the later of two slips numbered 2
// updated, deleted and reloaded.
#include <gmock/gmock.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apps/common/picklist.h"
#include "apps/common/tests/clerk_walk.h"
#include "apps/order-entry/tests/slip_fixture.h"

namespace qx::order_entry::test {
namespace {

using qx::apps::test::ClerkWalk;
using qx::apps::test::ShiftStart;
using qx::apps::test::WalkStep;

struct Product {
  const char* code;
  int price;
};
constexpr Product kProducts[] = {
    {"BP-00001", 120}, {"NB-00001", 150}, {"PA-00001", 450}, {"ST-00001", 980}};

// A line whose quantity no other line has: the quantity names its record.
std::string Line(std::string_view status, const std::string& number, int line, int quantity,
                 int product) {
  const Product& p = kProducts[product];
  return SlipLine(status, number, line, "2026/12/0" + std::to_string(1 + quantity % 9), "tk-001",
                  p.code, p.price, quantity, static_cast<long long>(p.price) * quantity);
}

// kShiftedInside: a byte lost in the fifth record from the end and one added in the second; kCut:
// whole, and another program cuts the last record short during the walk; kShiftedBeforeTheStart and
// kShiftedWhileOpen: shifted as `start` says, before the start or by another program after its
// check.
enum class Tail {
  kWhole,
  kShifted,
  kTorn,
  kShiftedInside,
  kCut,
  kShiftedBeforeTheStart,
  kShiftedWhileOpen
};

struct WalkRow {
  const char* name;
  std::uint32_t seed;
  Tail tail;
  ShiftStart start = ShiftStart::kOneByte;
};
void PrintTo(const WalkRow& r, std::ostream* os) { *os << r.name; }

// Seeds from here on put a slip longer than the screen second in the file.
constexpr std::uint32_t kLongSlipSeeds = 100;
constexpr int kScreenLines = 25;

class MefraWalk : public SlipTest, public ::testing::WithParamInterface<WalkRow> {
 public:
  std::filesystem::path File() const { return folder / "MefraCd.Fil"; }

  // Slips numbered from a few numbers, so that numbers repeat; some lines deleted.
  void Generate(std::mt19937& rng, Tail tail) {
    Lines records;
    const int slips = 6 + static_cast<int>(rng() % 5);
    for (int s = 0; s < slips; ++s) {
      const std::string number = std::to_string(1 + rng() % 2);
      int lines = 1 + static_cast<int>(rng() % 3);
      if (GetParam().seed >= kLongSlipSeeds && s == 1)
        lines = qx::apps::test::LongSlipLines(rng, kScreenLines);
      for (int l = 1; l <= lines; ++l)
        records.push_back(
            Line(rng() % 7 == 0 ? "0" : "1", number, l, ++quantity_, static_cast<int>(rng() % 4)));
    }
    std::string bytes = qx::apps::test::FileBytes(records);
    const size_t L = OrderSlipRecord::kLength;
    if (tail == Tail::kShifted)
      bytes.erase(bytes.size() - L - 40, 1);  // a byte lost in the last but one
    if (tail == Tail::kTorn) bytes += bytes.substr(0, 50);
    if (tail == Tail::kShiftedInside) {
      // Past the first records: the clerk reaches and writes the records before the shift.
      const size_t n = records.size();
      bytes.erase((n - 5) * L + 40, 1);
      bytes.insert((n - 2) * L - 1 + 40, "x");
    }
    std::ofstream(File(), std::ios::binary) << bytes;
  }

  // The places of the live records whose quantities the screen's lines show.
  std::optional<std::set<std::int32_t>> ShownPlaces() {
    const int used = pp().UsedLines1;
    if (used <= 0) return std::nullopt;
    const std::string bytes = qx::testing::ReadBytes(File());
    const size_t L = OrderSlipRecord::kLength;
    std::set<std::int32_t> places;
    for (int n = 0; n < used; ++n) {
      const rt::ItemValue q = qx::screen::Get_(s(), u"BD_受注個数", n);
      if (q.is_null() || q.is_empty()) return std::nullopt;
      const long want = qx::basic::CLng(q);
      std::int32_t found = 0;
      for (size_t at = 0; at + L <= bytes.size(); at += L) {
        const std::string rec = bytes.substr(at, L);
        const auto field = qx::apps::FieldNumber(std::string_view(rec).substr(40, 4));
        if (rec[0] == '1' && rec.substr(104, 2) == "\r\n" && field && *field == want)
          found = static_cast<std::int32_t>(at / L + 1);
      }
      if (found == 0) return std::nullopt;
      places.insert(found);
    }
    return places;
  }

  void Key(int key, int mask = 0) { driver.key(key, mask); }

  // Line 0's quantity typed over with one no line has.
  void TypeQuantity() {
    if (pp().OperationMode != rt::kUpdate || pp().UsedLines1 <= 0) return;
    driver.click(box(u"BD_受注個数", 0));
    if (driver.focus() != &box(u"BD_受注個数", 0)) return;
    SelectAll();
    Enter(qx::text::from_utf8(std::to_string(5000 + ++typed_)));
  }

  // A new slip of one line typed from the start of append mode and executed.
  void NewSlip() {
    if (pp().OperationMode != rt::kAppend) return;
    Key(fm::VK_F11);
    TypeHead();
    if (focus_name() != "BD_商品コード(0)") return;
    driver.type(u"BP-00001");
    Enter(qx::text::from_utf8(std::to_string(7000 + ++typed_)));
    Key(fm::VK_F12);
  }

  // A slip number typed as the clerk looks one up.
  void TypeNumber(ClerkWalk& walk) {
    driver.click(box(u"HD_受注コード"));
    if (driver.focus() != &box(u"HD_受注コード")) return;
    SelectAll();
    Enter(qx::text::from_utf8(std::to_string(1 + walk.Below(3))));
  }

  // The slip number's own list (F6 on the number): a slip chosen there or the list cancelled,
  // the change of mode the choice asks for answered at random.
  // A slip taken from the list is the slip of the line chosen, not the first of its number.
  void NumberList(ClerkWalk& walk) {
    driver.click(box(u"HD_受注コード"));
    if (driver.focus() != &box(u"HD_受注コード")) return;
    const int mode = pp().OperationMode;
    Key(fm::VK_F6);
    qx::apps::PickList& list = mefra->SlipList();
    if (mode != rt::kAppend || pp().OperationMode != rt::kDisplay || list.chosen_place() == 0)
      return;
    const auto places = ShownPlaces();
    if (places) {
      EXPECT_EQ(*places->begin(), list.chosen_place()) << walk.trail();
    }
  }

  // Another program changes a line's quantity, or deletes it.
  void OtherWriter(ClerkWalk& walk, bool remove) {
    const Field f = OrderSlipRecord::kQuantity;
    walk.OtherWrites(OrderSlipRecord::kLayout, f.offset, f.width, true,
                     qx::text::from_utf8(std::to_string(3000 + ++changed_)), remove);
  }

  int quantity_ = 0, typed_ = 0, changed_ = 0;
};

TEST_P(MefraWalk, EveryRecordTheClerkDidNotConfirmStaysAsItWas) {
  const WalkRow& row = GetParam();
  std::mt19937 gen(row.seed);
  Generate(gen, row.tail);
  ClerkWalk walk(driver, File(), OrderSlipRecord::kLength, row.seed);
  if (row.tail == Tail::kShiftedInside) walk.ShiftedInside();
  if (row.tail == Tail::kShiftedBeforeTheStart) walk.OtherShifts(row.start);
  walk.shown = [this] { return ShownPlaces(); };
  walk.PickOrCancel([this]() -> fm::ListBox& { return mefra->SlipList().list(); });
  Start();
  std::vector<WalkStep> clerk = {
      {"First", [this] { Key(fm::VK_F1); }},
      {"Prev", [this] { Key(fm::VK_F2); }},
      {"Next", [this] { Key(fm::VK_F3); }},
      {"Last", [this] { Key(fm::VK_F4); }},
      {"List", [this] { Key(fm::VK_F5); }},
      {"NumberList", [this, &walk] { NumberList(walk); }},
      {"Append", [this] { Key(fm::VK_F7); }},
      {"Display", [this] { Key(fm::VK_F8); }},
      {"Update", [this] { Key(fm::VK_F9); }},
      {"Restore", [this] { Key(fm::VK_F11); }},
      {"Execute", [this] { Key(fm::VK_F12); }},
      {"Execute", [this] { Key(fm::VK_F12); }},
      {"Delete", [this] { Key('D', fm::CtrlMask); }},
      {"Quantity", [this] { TypeQuantity(); }},
      {"Quantity", [this] { TypeQuantity(); }},
      {"Number", [this, &walk] { TypeNumber(walk); }},
  };
  // Where no record may be added, the clerk tries to add some.
  const bool shifts =
      row.tail == Tail::kShiftedBeforeTheStart || row.tail == Tail::kShiftedWhileOpen;
  int tries = 0;  // slips issued into the shifted file
  if (row.tail == Tail::kShiftedInside || shifts)
    clerk.push_back({"NewSlip", [this, &walk, &tries] {
                       tries += walk.shifted();
                       NewSlip();
                     }});
  std::vector<WalkStep> other = {
      {"OtherChanges", [this, &walk] { OtherWriter(walk, false); }},
      {"OtherDeletes", [this, &walk] { OtherWriter(walk, true); }},
  };
  if (row.tail == Tail::kCut) other.push_back({"OtherCuts", [&walk] { walk.OtherCuts(50); }});
  if (row.tail == Tail::kShiftedWhileOpen)
    other.push_back({"OtherShifts", [&walk, &row] { walk.OtherShifts(row.start); }});
  walk.Run(clerk, other, 400, 12);
  // A walk that never writes proves nothing; over a shift, one that never tries to add. A file
  // not whole at the start takes no write at all.
  if (shifts)
    EXPECT_GT(tries, 0) << walk.trail();
  else if (row.tail == Tail::kShiftedInside || row.tail == Tail::kShifted)
    EXPECT_EQ(walk.writes(), 0) << walk.trail();
  else
    EXPECT_GT(walk.writes(), 0) << walk.trail();
  if (row.tail == Tail::kCut) {
    EXPECT_GT(walk.writes_since_cut(), 0) << walk.trail();
  }
}

// Seeds whose walks write (a walk that never writes proves nothing).
INSTANTIATE_TEST_SUITE_P(
    Seeds, MefraWalk,
    ::testing::Values(WalkRow{"Whole3", 3, Tail::kWhole}, WalkRow{"Whole4", 4, Tail::kWhole},
                      WalkRow{"Whole6", 6, Tail::kWhole}, WalkRow{"Whole7", 7, Tail::kWhole},
                      WalkRow{"Whole8", 8, Tail::kWhole}, WalkRow{"Shifted2", 2, Tail::kShifted},
                      WalkRow{"Torn3", 3, Tail::kTorn}, WalkRow{"Torn4", 4, Tail::kTorn},
                      WalkRow{"ShiftedInside3", 3, Tail::kShiftedInside},
                      WalkRow{"ShiftedInside4", 4, Tail::kShiftedInside},
                      WalkRow{"ShiftedInside5", 5, Tail::kShiftedInside},
                      WalkRow{"Cut3", 3, Tail::kCut}, WalkRow{"Cut6", 6, Tail::kCut}),
    [](const auto& info) { return std::string(info.param.name); });

// Shifts of every start, made before the start or by another program after its check.
INSTANTIATE_TEST_SUITE_P(
    Shifts, MefraWalk,
    ::testing::Values(
        WalkRow{"OneByteBefore3", 3, Tail::kShiftedBeforeTheStart, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesBefore4", 4, Tail::kShiftedBeforeTheStart, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesBefore5", 5, Tail::kShiftedBeforeTheStart,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsBefore6", 6, Tail::kShiftedBeforeTheStart,
                ShiftStart::kLineEndsDamagedBefore},
        WalkRow{"OneByteWhileOpen3", 3, Tail::kShiftedWhileOpen, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesWhileOpen4", 4, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesWhileOpen5", 5, Tail::kShiftedWhileOpen,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsWhileOpen6", 6, Tail::kShiftedWhileOpen,
                ShiftStart::kLineEndsDamagedBefore},
        // A record that ends the shift read before any shifted one: the shift's box alone.
        WalkRow{"OneByteWhileOpen8", 8, Tail::kShiftedWhileOpen, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesWhileOpen8", 8, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesWhileOpen8", 8, Tail::kShiftedWhileOpen,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsWhileOpen8", 8, Tail::kShiftedWhileOpen,
                ShiftStart::kLineEndsDamagedBefore}),
    [](const auto& info) { return std::string(info.param.name); });

// A slip longer than the screen among them: the lines never shown are never written.
INSTANTIATE_TEST_SUITE_P(LongSlip, MefraWalk,
                         ::testing::Values(WalkRow{"Long101", 101, Tail::kWhole},
                                           WalkRow{"Long103", 103, Tail::kWhole},
                                           WalkRow{"Long106", 106, Tail::kWhole},
                                           WalkRow{"Long107", 107, Tail::kWhole},
                                           WalkRow{"Long109", 109, Tail::kWhole}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the later of two slips numbered 2
// -----------------------------------------------------------

// Slip 2 of orderer tk-001, slip 3, and another slip 2 (another orderer's).
const Lines kTwice = {
    SlipLine("1", "2", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120),
    SlipLine("1", "3", 1, "2026/12/02", "tk-002", "NB-00001", 150, 2, 300),
    SlipLine("1", "2", 1, "2026/12/03", "NG-001", "PA-00001", 450, 3, 1350),
    SlipLine("1", "2", 2, "2026/12/03", "NG-001", "ST-00001", 980, 4, 3920),
};

class LaterSlipTwo : public SlipTest {
 public:
  // The file with the number twice, every question answered OK.
  void StartOnTwice() {
    WriteRaw(folder / "MefraCd.Fil", kTwice);
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
    Start();
  }
  void SetUp() override {
    StartOnTwice();
    driver.click(box(u"HD_受注コード"));
    Enter(u"2");  // found by its number: the earlier slip 2
    ASSERT_EQ(pp().OperationMode, rt::kDisplay);
    ASSERT_EQ(text(u"HD_発注元コード"), "tk-001");
    driver.key(fm::VK_F3);
    driver.key(fm::VK_F3);  // past slip 3: the later slip 2
    ASSERT_EQ(text(u"HD_発注元コード"), "NG-001");
  }
  // To update mode, its first quantity made 7 and written: only its own first record changes.
  void UpdateIt() {
    driver.key(fm::VK_F9);
    ASSERT_EQ(pp().OperationMode, rt::kUpdate);
    ASSERT_EQ(text(u"HD_発注元コード"), "NG-001");  // reloaded from its own records
    driver.click(box(u"BD_受注個数", 0));
    SelectAll();
    Enter(u"7");
    driver.key(fm::VK_F12);
    Lines expected = kTwice;
    expected[2] = SlipLine("1", "2", 1, "2026/12/03", "NG-001", "PA-00001", 450, 7, 3150);
    EXPECT_EQ(SlipRecords(), expected);
  }
};

TEST_F(LaterSlipTwo, AnUpdateWritesItAndNotTheEarlierOne) { UpdateIt(); }

TEST_F(LaterSlipTwo, ADeleteDeletesItAndNotTheEarlierOne) {
  driver.key(fm::VK_F9);
  driver.key('D', fm::CtrlMask);
  Lines expected = kTwice;
  expected[2][0] = expected[3][0] = '0';
  EXPECT_EQ(SlipRecords(), expected);
}

TEST_F(LaterSlipTwo, ChangedByAnotherProgramItIsNotWrittenAndTheBoxSaysSo) {
  driver.key(fm::VK_F9);
  Lines changed = kTwice;
  changed[3] = SlipLine("1", "2", 2, "2026/12/03", "NG-001", "ST-00001", 980, 5, 4900);
  WriteRaw(folder / "MefraCd.Fil", changed);
  driver.click(box(u"BD_受注個数", 0));
  SelectAll();
  Enter(u"7");
  driver.key(fm::VK_F12);
  EXPECT_EQ(SlipRecords(), changed);
  EXPECT_THAT(Prompts(), ::testing::Contains(
                             "伝票がほかで変更されたため、更新できません。（伝票番号 000002）"));
}

TEST_F(LaterSlipTwo, TheListShowsTheSlipChosenNotTheFirstOfItsNumber) {
  driver.key(fm::VK_F1);
  ASSERT_EQ(text(u"HD_発注元コード"), "tk-001");
  // Sorted by number, date and orderer: the later slip 2 is the list's second line.
  driver.in_modal([this](qx::testing::Driver& d) { d.dbl_pick(mefra->SlipList().list(), 1); });
  driver.key(fm::VK_F5);
  EXPECT_EQ(text(u"HD_発注元コード"), "NG-001");
  EXPECT_EQ(text(u"BD_商品コード", 1), "ST-00001");
}

// The later slip 2 chosen from the slip number's own list (F6 on the number, not the slip list of
// F5) on the start screen: shown, and an update written into it, not into the earlier slip 2.
class LaterSlipTwoFromTheNumbersList : public LaterSlipTwo {
 public:
  void SetUp() override {
    StartOnTwice();
    driver.click(box(u"HD_受注コード"));
    driver.in_modal([this](qx::testing::Driver& d) { d.dbl_pick(mefra->SlipList().list(), 1); });
    driver.key(fm::VK_F6);
    ASSERT_EQ(pp().OperationMode, rt::kDisplay);
    ASSERT_EQ(text(u"HD_発注元コード"), "NG-001");
  }
};

TEST_F(LaterSlipTwoFromTheNumbersList, AnUpdateWritesItAndNotTheEarlierOne) { UpdateIt(); }

// Deleted, the slip's note goes once the screen moves on from the slip shown after it.
TEST_F(LaterSlipTwo, TheDeleteNoteGoesWithTheNextMove) {
  driver.key(fm::VK_F1);
  driver.key(fm::VK_F9);
  driver.key('D', fm::CtrlMask);
  ASSERT_EQ(text(u"HD_受注コード"), "3");
  EXPECT_EQ(message(), "伝票を削除しました。（伝票番号 000002）");
  driver.key(fm::VK_F3);
  EXPECT_EQ(text(u"HD_受注コード"), "2");
  EXPECT_EQ(message(), "");
}

}  // namespace
}  // namespace qx::order_entry::test
