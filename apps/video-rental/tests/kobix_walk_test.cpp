// Random walks of a clerk's commands over rental-slip files that hold a number twice, a slip
// longer than the screen, deleted lines, a second writer's changes and a shifted tail: every
// record the clerk did not confirm stays as it was. And the walks' known faults as rows of their
// own: the later of two slips 40.
#include <gmock/gmock.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "apps/common/picklist.h"
#include "apps/common/tests/clerk_walk.h"
#include "apps/video-rental/tests/kobix_fixture.h"
#include "platform/basic/format.h"

namespace qx::video_rental::test {
namespace {

using qx::apps::test::ClerkWalk;
using qx::apps::test::ShiftStart;
using qx::apps::test::Tail;
using qx::apps::test::WalkRow;
using qx::apps::test::WalkStep;
using R = RentalSlipRecord;
namespace rt = qx::runtime;

// A line of slip `number` rented on `day` of November, video AC-00001 for `period` days.
std::string RentalLine(std::string_view status, int number, int day, int line, int lines,
                       int period = 3, std::string_view video = "AC-00001") {
  char date[11];
  std::snprintf(date, sizeof date, "2026/11/%02d", day);
  const auto right = [](long n, size_t w) {
    const std::string t = std::to_string(n);
    return std::string(w - t.size(), ' ') + t;
  };
  return std::string(status) + std::to_string(number) + "    100001A" + date + right(line, 3) +
         std::string(video) + right(period, 2) + "  800 2026/11/30      " + right(800L * lines, 6) +
         "      ";
}

// A line of a slip longer than the screen: periods of 20 days at most, as a stored slip is checked
// again when written, and other videos than the other slips' so that video and period still name
// the record.
std::string LongSlipLine(std::string_view status, int number, int day, int line, int lines) {
  static constexpr std::string_view kVideos[] = {"DR-00003", "AN-00002", "AC-00004"};
  return RentalLine(status, number, day, line, lines, 1 + (line - 1) % 20,
                    kVideos[(line - 1) / 20 % 3]);
}

// Seeds from here on put a slip longer than the screen second in the file.
constexpr std::uint32_t kLongSlipSeeds = 100;
constexpr int kScreenLines = 25;

class KobixWalk : public KobixTest, public ::testing::WithParamInterface<WalkRow> {
 public:
  std::filesystem::path File() const { return folder / "KobixCd.Fil"; }

  // The live records of the videos and periods the screen's lines show: each line's pair is its
  // own.
  std::optional<std::set<std::int32_t>> ShownPlaces() {
    const int used = pp().UsedLines1;
    if (used <= 0) return std::nullopt;
    const Lines records = SlipRecords();
    std::set<std::int32_t> places;
    for (int n = 0; n < used; ++n) {
      const rt::ItemValue period = qx::screen::ItemOf(s(), u"BD_予定期間", n).Value;
      if (period.is_null() || period.is_empty()) return std::nullopt;
      std::string video = u8(
          qx::text::RTrim(qx::basic::CStr(qx::screen::ItemOf(s(), u"BD_ビデオコード", n).Value)));
      video.resize(8, ' ');
      std::int32_t found = 0;
      for (size_t i = 0; i < records.size(); ++i)
        if (records[i][0] == '1' &&
            qx::apps::FieldNumber(records[i].substr(35, 2)) == qx::basic::CLng(period) &&
            records[i].substr(27, 8) == video)
          found = static_cast<std::int32_t>(i + 1);
      if (found == 0) return std::nullopt;
      places.insert(found);
    }
    return places;
  }

  void MarkReturn(ClerkWalk& walk) {
    if (pp().OperationMode != rt::kUpdate || pp().UsedLines1 <= 0) return;
    const int row = walk.Below(std::min(pp().UsedLines1, 3));
    driver.click(box(u"BD_返却チェック", row));
    if (driver.focus() != &box(u"BD_返却チェック", row)) return;
    driver.type(u"1");
  }

  // The slip number's own list (F6 on the number): a slip chosen there or the list cancelled,
  // the change of mode the choice asks for answered at random.
  // A slip taken from the list is the slip of the line chosen, not the first of its number.
  void NumberList(ClerkWalk& walk) {
    driver.click(box(u"HD_ビデオ貸出コード"));
    if (driver.focus() != &box(u"HD_ビデオ貸出コード")) return;
    const int mode = pp().OperationMode;
    driver.key(fm::VK_F6);
    qx::apps::PickList& list = kobix->SlipList();
    if (mode != rt::kAppend || pp().OperationMode != rt::kUpdate || list.chosen_place() == 0)
      return;
    const auto places = ShownPlaces();
    if (places) {
      EXPECT_EQ(*places->begin(), list.chosen_place()) << walk.trail();
    }
  }

  // A new slip of one video typed in append mode and issued, the question answered at random.
  void NewSlip() {
    driver.key(fm::VK_F7);
    if (pp().OperationMode != rt::kAppend) return;
    driver.click(box(u"HD_顧客コード"));
    if (driver.focus() != &box(u"HD_顧客コード")) return;
    driver.type(u"100004");
    driver.key(fm::VK_RETURN);  // today's date
    driver.type(u"AN-00002");
    Enter(u"4");
    driver.key(fm::VK_RETURN);
  }

  void OtherWriter(ClerkWalk& walk, bool remove) {
    walk.OtherWrites(R::kLayout, R::kPeriod.offset, R::kPeriod.width, true,
                     qx::text::from_utf8(std::to_string(30 + ++changed_)), remove);
  }
  int changed_ = 0;
};

TEST_P(KobixWalk, EveryRecordTheClerkDidNotConfirmStaysAsItWas) {
  const WalkRow& row = GetParam();
  std::mt19937 gen(row.seed);
  Lines records;
  const int slips = 4 + static_cast<int>(gen() % 3);
  int period = 0;
  // A number used again further on, never by the slip just before: one slip, one rental date.
  for (int s = 0, number = 40; s < slips; ++s) {
    number = 40 + (number - 40 + 1 + static_cast<int>(gen() % 2)) % 3;
    int lines = 1 + static_cast<int>(gen() % 3);
    const bool long_slip = row.seed >= kLongSlipSeeds && s == 1;
    if (long_slip) lines = qx::apps::test::LongSlipLines(gen, kScreenLines);
    for (int l = 1; l <= lines; ++l)
      records.push_back(long_slip
                            ? LongSlipLine(gen() % 7 ? "1" : "0", number, s + 1, l, lines)
                            : RentalLine(gen() % 7 ? "1" : "0", number, s + 1, l, lines, ++period));
  }
  std::string bytes = qx::apps::test::FileBytes(records);
  // Odd seeds of whole files lose a byte in the last record: a shifted tail.
  if (row.tail == Tail::kWhole && row.seed % 2) bytes.erase(bytes.size() - 30, 1);
  std::ofstream(File(), std::ios::binary) << bytes;
  ClerkWalk walk(driver, File(), R::kLength, row.seed);
  // A byte lost in the fourth record from the end and one added two records on: the clerk reaches
  // the records before the shift, and writes none.
  const size_t shifted = records.size() >= 5 ? records.size() - 4 : 1;
  if (row.tail == Tail::kShiftedInside)
    walk.ShiftInside((shifted - 1) * R::kLength + 30, (shifted + 1) * R::kLength - 1 + 30);
  if (row.tail == Tail::kShiftedBeforeTheStart) walk.OtherShifts(row.start);
  walk.shown = [this] { return ShownPlaces(); };
  walk.PickOrCancel([this]() -> fm::ListBox& { return kobix->SlipList().list(); });
  Start();
  std::vector<WalkStep> clerk = {
      {"First", [this] { driver.key(fm::VK_F1); }},
      {"Prev", [this] { driver.key(fm::VK_F2); }},
      {"Next", [this] { driver.key(fm::VK_F3); }},
      {"Last", [this] { driver.key(fm::VK_F4); }},
      {"List", [this] { driver.key(fm::VK_F5); }},
      {"NumberList", [this, &walk] { NumberList(walk); }},
      {"Append", [this] { driver.key(fm::VK_F7); }},
      {"Display", [this] { driver.key(fm::VK_F8); }},
      {"Update", [this] { driver.key(fm::VK_F9); }},
      {"Restore", [this] { driver.key(fm::VK_F11); }},
      {"Execute", [this] { driver.key(fm::VK_F12); }},
      {"Delete", [this] { driver.key('D', fm::CtrlMask); }},
      {"Return", [this, &walk] { MarkReturn(walk); }},
      {"Return", [this, &walk] { MarkReturn(walk); }},
  };
  std::vector<WalkStep> other = {
      {"OtherChanges", [this, &walk] { OtherWriter(walk, false); }},
      {"OtherDeletes", [this, &walk] { OtherWriter(walk, true); }},
  };
  if (row.tail == Tail::kCut) other.push_back({"OtherCuts", [&walk] { walk.OtherCuts(50); }});
  // Where a shift comes, the clerk tries to issue slips, before it and after.
  const bool shifts =
      row.tail == Tail::kShiftedBeforeTheStart || row.tail == Tail::kShiftedWhileOpen;
  int tries = 0;  // slips issued into the shifted file
  if (shifts)
    clerk.push_back({"NewSlip", [this, &walk, &tries] {
                       tries += walk.shifted();
                       NewSlip();
                     }});
  if (row.tail == Tail::kShiftedWhileOpen)
    other.push_back({"OtherShifts", [&walk, &row] { walk.OtherShifts(row.start); }});
  walk.Run(clerk, other, 300, 12);
  // A walk that never writes proves nothing; over a shift, one that never tries to add. A file
  // not whole at the start takes no write at all.
  const bool not_whole =
      (row.tail == Tail::kWhole && row.seed % 2) || row.tail == Tail::kShiftedInside;
  if (shifts)
    EXPECT_GT(tries, 0) << walk.trail();
  else if (not_whole)
    EXPECT_EQ(walk.writes(), 0) << walk.trail();
  else
    EXPECT_GT(walk.writes(), 0) << walk.trail();
  if (row.tail == Tail::kCut) {
    EXPECT_GT(walk.writes_since_cut(), 0) << walk.trail();
  }
}

// Seeds whose walks write (a walk that never writes proves nothing).
INSTANTIATE_TEST_SUITE_P(
    Seeds, KobixWalk,
    ::testing::Values(WalkRow{"Whole2", 2, Tail::kWhole}, WalkRow{"Whole3", 3, Tail::kWhole},
                      WalkRow{"Whole4", 4, Tail::kWhole}, WalkRow{"Whole5", 5, Tail::kWhole},
                      WalkRow{"Whole6", 6, Tail::kWhole}, WalkRow{"Whole7", 7, Tail::kWhole},
                      WalkRow{"ShiftedInside4", 4, Tail::kShiftedInside},
                      WalkRow{"ShiftedInside7", 7, Tail::kShiftedInside},
                      WalkRow{"Cut2", 2, Tail::kCut}, WalkRow{"Cut4", 4, Tail::kCut}),
    [](const auto& info) { return std::string(info.param.name); });

// Shifts of every start, made before the start or by another program after its check.
INSTANTIATE_TEST_SUITE_P(
    Shifts, KobixWalk,
    ::testing::Values(
        WalkRow{"OneByteBefore2", 2, Tail::kShiftedBeforeTheStart, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesBefore3", 3, Tail::kShiftedBeforeTheStart, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesBefore4", 4, Tail::kShiftedBeforeTheStart,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsBefore5", 5, Tail::kShiftedBeforeTheStart,
                ShiftStart::kLineEndsDamagedBefore},
        WalkRow{"OneByteWhileOpen2", 2, Tail::kShiftedWhileOpen, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesWhileOpen3", 3, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesWhileOpen4", 4, Tail::kShiftedWhileOpen,
                ShiftStart::kDifferentPlaces},
        WalkRow{"DamagedLineEndsWhileOpen5", 5, Tail::kShiftedWhileOpen,
                ShiftStart::kLineEndsDamagedBefore},
        // An update that meets the shift: its box alone, no refusal of the append mode after it.
        WalkRow{"OneByteWhileOpen6", 6, Tail::kShiftedWhileOpen, ShiftStart::kOneByte},
        WalkRow{"SeveralBytesWhileOpen6", 6, Tail::kShiftedWhileOpen, ShiftStart::kSeveralBytes},
        WalkRow{"DifferentPlacesWhileOpen6", 6, Tail::kShiftedWhileOpen,
                ShiftStart::kDifferentPlaces}),
    [](const auto& info) { return std::string(info.param.name); });

// A slip longer than the screen among them: the lines never shown are never written.
INSTANTIATE_TEST_SUITE_P(LongSlip, KobixWalk,
                         ::testing::Values(WalkRow{"Long101", 101, Tail::kWhole},
                                           WalkRow{"Long105", 105, Tail::kWhole}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the later of two slips 40
// -------------------------------------------------------------------

const Lines kTwice = {RentalLine("1", 40, 1, 1, 1), RentalLine("1", 41, 2, 1, 1),
                      RentalLine("1", 40, 3, 1, 2), RentalLine("1", 40, 3, 2, 2)};

class LaterSlip40 : public KobixTest {
 public:
  // The file with the number twice, every question answered OK.
  void StartOnTwice() {
    WriteRaw(folder / "KobixCd.Fil", kTwice);
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
    Start();
  }
  // Every question answered OK; the later slip 40 in update mode.
  void SetUp() override {
    StartOnTwice();
    OpenSlip(u"40");  // found by its number: the earlier slip 40
    ASSERT_EQ(pp().OperationMode, rt::kUpdate);
    ASSERT_EQ(pp().UsedLines1, 1);
    driver.key(fm::VK_F3);
    driver.key(fm::VK_F3);  // past slip 41: the later slip 40
    ASSERT_EQ(text(u"HD_ビデオ貸出コード"), "40");
    ASSERT_EQ(pp().UsedLines1, 2);
  }
  // Its first video marked back and written: only its own first record changes.
  void ReturnTheFirstLine() {
    driver.click(box(u"BD_返却チェック", 0));
    driver.type(u"1");
    driver.key(fm::VK_F12);
    const Lines after = SlipRecords();
    EXPECT_EQ(after[0], kTwice[0]);
    EXPECT_EQ(after[1], kTwice[1]);
    EXPECT_NE(after[2], kTwice[2]);
    EXPECT_EQ(after[2][42], 'P');
  }
};

TEST_F(LaterSlip40, AReturnIsWrittenIntoItAndNotIntoTheEarlierOne) { ReturnTheFirstLine(); }

TEST_F(LaterSlip40, ADeleteDeletesItAndNotTheEarlierOne) {
  for (int row = 0; row < 2; ++row) {
    driver.click(box(u"BD_返却チェック", row));
    driver.type(u"1");
  }
  driver.key(fm::VK_F12);  // returned; then on to a new slip
  const Lines returned = SlipRecords();
  OpenSlip(u"40");
  driver.key(fm::VK_F3);
  driver.key(fm::VK_F3);
  ASSERT_EQ(pp().UsedLines1, 2);
  driver.key('D', fm::CtrlMask);
  Lines expected = returned;
  expected[2][0] = expected[3][0] = '0';
  EXPECT_EQ(SlipRecords(), expected);
  EXPECT_EQ(SlipRecords()[0], kTwice[0]);
}

// The later slip 40 chosen from the slip number's own list (F6 on the number, not the slip list
// of F5) on the start screen: shown, and its return written into it, not into the earlier one.
class LaterSlip40FromTheNumbersList : public LaterSlip40 {
 public:
  void SetUp() override {
    StartOnTwice();
    driver.click(box(u"HD_ビデオ貸出コード"));
    // Sorted by number and date: the later slip 40 is the list's second line.
    driver.in_modal([this](qx::testing::Driver& d) {
      fm::ListBox& list = kobix->SlipList().list();
      ASSERT_THAT(u8(std::u16string(list.List(1))), ::testing::HasSubstr("2026-11-03"));
      d.dbl_pick(list, 1);
    });
    driver.key(fm::VK_F6);
    ASSERT_EQ(pp().OperationMode, rt::kUpdate);
    ASSERT_EQ(pp().UsedLines1, 2);
  }
};

TEST_F(LaterSlip40FromTheNumbersList, AReturnIsWrittenIntoItAndNotIntoTheEarlierOne) {
  ReturnTheFirstLine();
}

}  // namespace
}  // namespace qx::video_rental::test
