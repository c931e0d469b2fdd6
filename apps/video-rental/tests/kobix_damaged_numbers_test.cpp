// Numbers in the data files that are no numbers their fields hold: each is reported once, reads as
// absent, and the program goes on with sound values only.
#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

class KobixDamagedNumbers : public KobixTest {};

const std::string& kSlip40 = kStoredSlips[0];

// A slip record with the given slip number field (six bytes).
std::string SlipRecord(const std::string& number) {
  return "1" + number + "100001A2026/12/02  1DR-00003 3  300 2026/12/05         300      ";
}

TEST_F(KobixDamagedNumbers, AreReportedOnceAndNeverReachTheArithmetic) {
  struct Case {
    const char* name;
    Lines slips;
    const char* fee1;          // of video ZZ-00009
    const char* video;         // typed for customer 100001
    const char* damaged_file;  // named by the one report, or none
    const char* damaged_field;
    const char* proposal;
    const char* message;  // after the video code
    const char* deposit;
  } const cases[] = {
      {"overflowing last slip number",
       {kSlip40, SlipRecord("1e999 ")},
       "100",
       "AC-00001",
       "KobixCd.Fil",
       "伝票番号",
       "41",
       "",
       "\\800"},
      {"last slip number too big",
       {kSlip40, SlipRecord("9e9   ")},
       "100",
       "AC-00001",
       "KobixCd.Fil",
       "伝票番号",
       "41",
       "",
       "\\800"},
      {"letters as last slip number",
       {kSlip40, SlipRecord("abc   ")},
       "100",
       "AC-00001",
       "KobixCd.Fil",
       "伝票番号",
       "41",
       "",
       "\\800"},
      {"sign mid number",
       {kSlip40, SlipRecord("4-2   ")},
       "100",
       "AC-00001",
       "KobixCd.Fil",
       "伝票番号",
       "41",
       "",
       "\\800"},
      {"no sound slip number",
       {SlipRecord("9e9   ")},
       "100",
       "AC-00001",
       "KobixCd.Fil",
       "伝票番号",
       "1",
       "",
       "\\800"},
      {"sound slip numbers", {kSlip40}, "100", "AC-00001", nullptr, nullptr, "41", "", "\\800"},
      {"fee too big",
       {kSlip40},
       "9e9",
       "ZZ-00009",
       "VideoCd.Fil",
       "貸出料1",
       "41",
       "ビデオコードに誤りがあります。",
       ""},
      {"sound fee", {kSlip40}, "100", "ZZ-00009", nullptr, nullptr, "41", "", "\\300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw(folder / "KobixCd.Fil", c.slips);
    WriteRaw(folder / "VideoCd.Fil", {"1AC-00001炎の追跡者    400200 ",
                                      "1ZZ-00009傷ありの一本  " + std::string(c.fee1) + "100 "});
    const size_t boxes = Prompts().size();
    if (c.damaged_file) driver.answer_box(fm::vbOK);
    Start();
    EXPECT_EQ(text(u"HD_ビデオ貸出コード"), c.proposal);
    driver.type(u"100001");
    driver.key(fm::VK_RETURN);  // today's date
    driver.type(u16(c.video));
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(text(u"BD_予納金額", 0), c.deposit);
    const Lines all = Prompts();
    const Lines shown(all.begin() + static_cast<std::ptrdiff_t>(boxes), all.end());
    if (!c.damaged_file) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_NE(shown[0].find(c.damaged_file), std::string::npos) << shown[0];
      EXPECT_NE(shown[0].find(c.damaged_field), std::string::npos) << shown[0];
    }
    if (*c.message) {
      // The line is refused: the cursor stays on the code and nothing is written.
      EXPECT_EQ(focus_name(), "BD_ビデオコード(0)");
      EXPECT_EQ(SlipRecords(), c.slips);
    } else {
      // The slip goes out under the proposed number, after the stored records.
      driver.key(fm::VK_RETURN);    // three days
      driver.answer_box(fm::vbOK);  // the append question
      driver.key(fm::VK_RETURN);
      const Lines after = SlipRecords();
      ASSERT_EQ(after.size(), c.slips.size() + 1);
      EXPECT_EQ(Lines(after.begin(), after.end() - 1), c.slips);
      std::string number = c.proposal;
      number.resize(6, ' ');
      EXPECT_EQ(after.back().substr(0, 7), "1" + number);
    }
    kobix.reset();
  }
}

TEST_F(KobixDamagedNumbers, AStoredSlipsDamagedDepositIsWorkedOutAfresh) {
  const Lines slips = {kSlip40,
                       "140    100001A2026/12/01  2DR-00003 29e9   2026/12/03        1100      "};
  WriteRaw(folder / "KobixCd.Fil", slips);
  Start();
  driver.click(box(u"HD_ビデオ貸出コード"));
  driver.key(fm::VK_BACK).key(fm::VK_BACK);
  driver.answer_box(fm::vbOK);  // to update mode
  driver.answer_box(fm::vbOK);  // the report
  Enter(u"40");
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_NE(Prompts()[1].find("予納金額"), std::string::npos) << Prompts()[1];
  EXPECT_EQ(pp().UsedLines1, 2);
  EXPECT_EQ(text(u"BD_予納金額", 0), "\\800");
  // Read as absent, the deposit is derived again from the video's fees: 200 + 1 x 100.
  EXPECT_EQ(text(u"BD_予納金額", 1), "\\300");
  EXPECT_EQ(text(u"BD_ビデオ名称", 1), "雪国の春");
}

}  // namespace
}  // namespace qx::video_rental::test
