// What the start tells the clerk about the slip file: slips whose lines do not add up to their
// totals, in one box however many; a file shifted by a lost or added byte, in one box, with no
// second box for the slip the shift cuts; and on a shifted file no new slip can be begun, while
// stored slips are still looked up.
#include <algorithm>
#include <functional>
#include <random>

#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

using qx::apps::test::Pad;

constexpr int L = RentalSlipRecord::kLength;
constexpr int kSlips = 60;  // two lines each: records 2n - 1 and 2n are slip n

std::string Right(const std::string& s, size_t bytes) {
  return std::string(bytes - s.size(), ' ') + s;
}

// Slip `n`'s lines: deposits 500 and 300, whose total 800 each line carries; an unbalanced slip
// carries 900.
Lines SlipLines(int n, bool balanced) {
  Lines out;
  for (int line = 1; line <= 2; ++line)
    out.push_back("1" + Pad(std::to_string(n), 6) + "100001A2026/12/01" +
                  Right(std::to_string(line), 3) + "AC-00001 3" +
                  Right(line == 1 ? "500" : "300", 5) + " 2026/12/04" + std::string(6, ' ') +
                  Right(balanced ? "800" : "900", 6) + std::string(6, ' '));
  return out;
}

// The slip file's bytes: slips 1 to `slips`, those for which `unbalanced` holds not adding up;
// slip n is numbered `number(n)`.
std::string SlipFileBytes(
    const std::function<bool(int)>& unbalanced, int slips = kSlips,
    const std::function<int(int)>& number = [](int n) { return n; }) {
  Lines records;
  for (int n = 1; n <= slips; ++n)
    for (const std::string& r : SlipLines(number(n), !unbalanced(n))) records.push_back(r);
  return qx::apps::test::FileBytes(records);
}

bool Mentions(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class KobixStartChecks : public KobixTest {
 protected:
  std::filesystem::path slip_file() const { return folder / "KobixCd.Fil"; }
  // Starts on these bytes, `boxes` answers queued for the start's boxes.
  void StartOn(const std::string& bytes, int boxes) {
    qx::testing::WriteBytes(slip_file(), bytes);
    for (int i = 0; i < boxes; ++i) driver.answer_box(fm::vbOK);
    Start();
  }
};

// ---- slips that do not add up ----

TEST_F(KobixStartChecks, ABalancedFileStartsWithoutABox) {
  StartOn(SlipFileBytes([](int) { return false; }), 0);
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), std::to_string(kSlips + 1));
}

// Thousands of such slips made a box taller than the screen that took seconds to lay out: one
// box gives their count and the first of them.
TEST_F(KobixStartChecks, ManySlipsThatDoNotAddUpAreOneBoxWithTheirCountAndTheFirstOfThem) {
  StartOn(SlipFileBytes([](int n) { return n % 2 == 0; }), 1);
  ASSERT_EQ(Prompts().size(), 1u);
  const std::string box = Prompts()[0];
  EXPECT_TRUE(
      Mentions(box,
               "KobixCd.Fil の 30 件の伝票（000002、000004、000006、000008、000010、000012、"
               "000014、000016、000018、000020 ほか）は、明細が伝票の合計と合いません。"))
      << box;
  EXPECT_FALSE(Mentions(box, "000022")) << box;
  // No new slip takes the number of one of them: 60 is one, so the next is 61.
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "61");
}

TEST_F(KobixStartChecks, FewSlipsThatDoNotAddUpAreAllNamed) {
  StartOn(SlipFileBytes([](int n) { return n == 7 || n == 33; }), 1);
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_TRUE(
      Mentions(Prompts()[0], "の 2 件の伝票（000007、000033）は、明細が伝票の合計と合いません。"))
      << Prompts()[0];
}

// ---- a file too large to check before the window takes keys ----

// Twice as many records as are checked at once.
constexpr int kManySlips = Kobix::kSlipsCheckedAtOnce;

// The window is ready for the first slip, its number proposed, before the whole file is checked;
// the slips the check finds come in one box once it is done, named in the file's order.
TEST_F(KobixStartChecks, ALargeFileIsCheckedWhileTheWindowTakesKeys) {
  StartOn(SlipFileBytes([](int n) { return n == 3 || n == kManySlips; }, kManySlips), 1);
  EXPECT_TRUE(Prompts().empty());
  // The last slip does not add up: its number is not proposed.
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), std::to_string(kManySlips + 1));
  EXPECT_EQ(focus_name(), "HD_顧客コード");
  Enter(u"100001");
  EXPECT_EQ(u8(qx::text::Trim(form().get<fm::Label>(u"HD_顧客氏名").Caption())), "山田　太郎");
  EXPECT_EQ(focus_name(), "BD_ビデオコード(0)");

  driver.tick(1000);
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_TRUE(Mentions(Prompts()[0], "の 2 件の伝票（000003、0" + std::to_string(kManySlips) +
                                         "）は、明細が伝票の合計と合いません。"))
      << Prompts()[0];
  EXPECT_EQ(text(u"HD_顧客コード"), "100001");
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), std::to_string(kManySlips + 1));
}

// Slip numbers out of order: a slip early in the file that does not add up carries the number
// that follows the last slip. It is proposed at the start, but no slip is issued under it: the
// check is finished first, and the slip takes the next free number.
TEST_F(KobixStartChecks, NoSlipIsIssuedUnderANumberTheCheckHasStillToReach) {
  const int taken = kManySlips + 1;
  StartOn(SlipFileBytes([](int n) { return n == 5; }, kManySlips,
                        [](int n) { return n == 5 ? taken : n; }),
          0);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), std::to_string(taken));
  driver.type(u"100004");
  driver.key(fm::VK_RETURN);  // today's date
  driver.type(u"AC-00001");
  driver.key(fm::VK_RETURN);    // three days
  driver.answer_box(fm::vbOK);  // the append question
  driver.answer_box(fm::vbOK);  // the check's box
  driver.key(fm::VK_RETURN);
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_TRUE(Mentions(Prompts()[1],
                       "の伝票 0" + std::to_string(taken) + " は、明細が伝票の合計と合いません。"))
      << Prompts()[1];
  const std::vector<std::string> records = qx::apps::test::Records(slip_file(), L);
  ASSERT_EQ(records.size(), 2u * kManySlips + 1);
  EXPECT_EQ(records.back().substr(1, 6), Pad(std::to_string(taken + 1), 6));
  EXPECT_EQ(message(), "伝票を発行しました．（伝票番号 0" + std::to_string(taken + 1) + "）");
}

// Left to its timer, the check moves the number shown on to the next free one.
TEST_F(KobixStartChecks, TheNumberShownMovesOnWhenTheCheckFindsItTaken) {
  const int taken = kManySlips + 1;
  StartOn(SlipFileBytes([](int n) { return n == 5; }, kManySlips,
                        [](int n) { return n == 5 ? taken : n; }),
          1);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), std::to_string(taken));
  driver.tick(1000);
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), std::to_string(taken + 1));
}

// A byte lost in slip 1001 and one added in slip 3001 leave the file's length whole, so the shift
// is found only as the check reads it: it stops there, and the slip after it that was checked at
// once (among the last ones) is not named.
TEST_F(KobixStartChecks, ALargeFilesCheckStopsWhereAShiftFoundOnTheWayStarts) {
  std::string bytes =
      SlipFileBytes([](int n) { return n == 5 || n == kManySlips - 1; }, kManySlips);
  bytes.erase(2000 * L + 30, 1);
  bytes.insert(6000 * L + 30, "x");
  StartOn(bytes, 2);
  EXPECT_TRUE(Prompts().empty());
  driver.tick(1000);
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_TRUE(Mentions(Prompts()[0], "KobixCd.Fil は 2001 番目のレコードから正しく読めません"))
      << Prompts()[0];
  EXPECT_TRUE(Mentions(Prompts()[1], "の伝票 000005 は、明細が伝票の合計と合いません。"))
      << Prompts()[1];
  EXPECT_EQ(qx::testing::ReadBytes(slip_file()), bytes);
}

// ---- records damaged in place ----

// The start reads every record: thousands damaged in place (a status that is neither, a line end
// lost where it stood) were a box each. One box names the first, and no number is read from any.
TEST_F(KobixStartChecks, ThousandsOfRecordsDamagedInPlaceAreOneBox) {
  Lines records;
  for (int n = 1; n <= 3000; ++n)
    for (std::string r : SlipLines(n, true)) {
      if (n <= 2000) r[0] = 'X';
      records.push_back(r);
    }
  std::string bytes = qx::apps::test::FileBytes(records);
  for (size_t k = 4001; k <= 5000; ++k) bytes.replace(k * L - 2, 2, "  ");
  StartOn(bytes, 1);
  ASSERT_EQ(Prompts().size(), 1u) << Prompts().back();
  EXPECT_TRUE(Mentions(Prompts()[0], "KobixCd.Fil は 1 番目のレコードから正しく読めません"))
      << Prompts()[0];
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "");
}

// Slip numbers that are no numbers, walked back over to propose the next: one box too.
TEST_F(KobixStartChecks, ThousandsOfSlipNumbersThatAreNoNumbersAreOneBox) {
  Lines records;
  for (int n = 1; n <= 3000; ++n)
    for (std::string r : SlipLines(n, true)) {
      if (n > 500) r.replace(1, 6, "A" + std::to_string(10000 + n));
      records.push_back(r);
    }
  StartOn(qx::apps::test::FileBytes(records), 1);
  ASSERT_EQ(Prompts().size(), 1u) << Prompts().back();
  EXPECT_TRUE(Mentions(Prompts()[0], "KobixCd.Fil の 5000 件のレコード（1001 番目、1002 番目"))
      << Prompts()[0];
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "501");
}

// A file of random bytes whose records all end in CR LF, so no shift is read: its damage is one
// box, each record named once whether its status, its line end or its number is what is wrong.
TEST_F(KobixStartChecks, AFileOfRandomBytesIsOneBox) {
  std::mt19937 rng(7);
  std::string bytes(static_cast<size_t>(L) * 40, ' ');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x21 + rng() % 0x5E);
  for (size_t k = 1; k * L <= bytes.size(); ++k) bytes.replace(k * L - 2, 2, "\r\n");
  qx::testing::WriteBytes(slip_file(), bytes);
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  const Lines boxes = Prompts();
  EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                          [](const std::string& b) { return Mentions(b, "正しく読めません"); }),
            1)
      << ::testing::PrintToString(boxes);
}

// ---- shifted files ----

struct Shift {
  const char* name;
  std::function<void(std::string&)> edit;
  int from;         // the first shifted record the box names
  int stored_slip;  // a slip before the shift, looked up by its number; 0: none is whole
};
void PrintTo(const Shift& c, std::ostream* os) { *os << c.name; }

const Shift kShifts[] = {
    {"LostInTheFirstRecord", [](std::string& b) { b.erase(5, 1); }, 1, 0},
    {"AddedInTheFirstRecord", [](std::string& b) { b.insert(5, "x"); }, 1, 0},
    // Slip 20's second line: the slip keeps one line of two, which is no slip cut short.
    {"LostInASlipsSecondLine", [](std::string& b) { b.erase(39 * L + 30, 1); }, 40, 10},
    {"AddedInASlipsSecondLine", [](std::string& b) { b.insert(39 * L + 30, "x"); }, 40, 10},
    {"AddedBeforeASlip", [](std::string& b) { b.insert(40 * L, "x"); }, 41, 20},
    {"LostFromALineEnd", [](std::string& b) { b.erase(30 * L - 1, 1); }, 30, 14},
    {"LostInTheLastRecord", [](std::string& b) { b.erase(119 * L + 20, 1); }, 120, 59},
    {"AddedInTheLastRecord", [](std::string& b) { b.insert(119 * L + 20, "x"); }, 120, 59},
    // The length stays whole: only the start's read of every record finds it.
    {"LostThenAddedInALaterSlip",
     [](std::string& b) {
       b.erase(39 * L + 30, 1);
       b.insert(80 * L + 30, "x");
     },
     40, 10},
};

class KobixShiftedFile : public KobixStartChecks, public ::testing::WithParamInterface<Shift> {
 protected:
  std::string ShiftBox() const {
    return "KobixCd.Fil は " + std::to_string(GetParam().from) +
           " 番目のレコードから正しく読めません";
  }
  // Starts on the shifted file; `unbalanced` slips do not add up.
  std::string StartShifted(const std::function<bool(int)>& unbalanced, int boxes) {
    std::string bytes = SlipFileBytes(unbalanced);
    GetParam().edit(bytes);
    StartOn(bytes, boxes);
    return bytes;
  }
};

// One box at the start says what happened and that no new slip can be added; the slip the shift
// cuts is not reported besides.
TEST_P(KobixShiftedFile, IsOneBoxAtTheStartSayingNoSlipCanBeAdded) {
  StartShifted([](int) { return false; }, 1);
  ASSERT_EQ(Prompts().size(), 1u) << Prompts().back();
  EXPECT_TRUE(Mentions(Prompts()[0], ShiftBox())) << Prompts()[0];
  EXPECT_TRUE(Mentions(Prompts()[0], "レコードの追加も書き換えも削除もできません")) << Prompts()[0];
}

// Slips that do not add up before the shift are still counted, in a box of their own; the slip
// the shift cuts is not among them.
TEST_P(KobixShiftedFile, StopsTheTotalsCheckWhereTheShiftStarts) {
  if (GetParam().from < 20) GTEST_SKIP() << "no whole slip before the shift";
  StartShifted([](int n) { return n % 3 == 0; }, 2);
  ASSERT_EQ(Prompts().size(), 2u) << Prompts().back();
  EXPECT_TRUE(Mentions(Prompts()[0], ShiftBox())) << Prompts()[0];
  const std::string totals = Prompts()[1];
  const int whole_slips = (GetParam().from - 1) / 2;  // before the slip the shift cuts
  std::string named;
  int count = 0;
  for (int n = 3; n <= whole_slips; n += 3, ++count)
    if (count < 10)
      named += (named.empty() ? "" : "、") + std::string(6 - std::to_string(n).size(), '0') +
               std::to_string(n);
  EXPECT_TRUE(Mentions(totals, "の " + std::to_string(count) + " 件の伝票（" + named)) << totals;
}

// The clerk cannot begin a slip that could never be stored: the slip number proposes nothing and
// takes no new number, so the customer typed next never reaches a slip.
TEST_P(KobixShiftedFile, TakesNoKeysForANewSlip) {
  const std::string bytes = StartShifted([](int) { return false; }, 1);
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "");
  EXPECT_EQ(focus_name(), "HD_ビデオ貸出コード");

  driver.key(fm::VK_RETURN);
  Enter(u"100004");
  EXPECT_EQ(focus_name(), "HD_ビデオ貸出コード");
  EXPECT_EQ(text(u"HD_顧客コード"), "");
  EXPECT_EQ(message(), "伝票番号に誤りがあります。");
  EXPECT_EQ(pp().UsedLines1, 0);
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(qx::testing::ReadBytes(slip_file()), bytes);
}

// Stored slips before the shift are still looked up by their number; append mode is refused from
// there with a box, and the slip stays shown.
TEST_P(KobixShiftedFile, StillShowsStoredSlipsAndRefusesAppendModeFromThere) {
  const int stored = GetParam().stored_slip;
  if (stored == 0) GTEST_SKIP() << "no whole slip before the shift";
  const std::string bytes = StartShifted([](int) { return false; }, 1);
  driver.answer_box(fm::vbOK);  // to update mode
  // A slip that ends right before the first record not whole may go on past it: a box says so.
  const size_t cut = 2 * stored + 1 == GetParam().from ? 1 : 0;
  if (cut) driver.answer_box(fm::vbOK);
  Enter(qx::text::from_utf8(std::to_string(stored)));
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  EXPECT_EQ(text(u"HD_顧客コード"), "100001");
  EXPECT_EQ(pp().UsedLines1, 2);

  driver.answer_box(fm::vbOK);  // the refusal
  driver.key(fm::VK_F7);
  ASSERT_EQ(Prompts().size(), 3u + cut);
  EXPECT_TRUE(Mentions(Prompts().back(), "番目のレコードから正しく読めないため、書き込みません"))
      << Prompts().back();
  EXPECT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  EXPECT_EQ(text(u"HD_顧客コード"), "100001");
  EXPECT_EQ(driver.boxes_pending(), 0u);
  EXPECT_EQ(qx::testing::ReadBytes(slip_file()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Kobix, KobixShiftedFile, ::testing::ValuesIn(kShifts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::video_rental::test
