// The checks a clerk meets while typing a slip: each refusal shows its message in red, beeps
// and keeps the cursor on the item.
#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

class ChecksTest : public KobixTest {
 protected:
  // The head of a slip for the customer, the cursor then on the first video code.
  void Head(std::u16string_view customer) {
    Start();
    driver.type(customer);
    driver.key(fm::VK_RETURN);
  }
};

TEST_F(ChecksTest, RentalDateTypedOverTheProposal) {
  struct Case {
    const char16_t* typed;
    const char* message;
  } cases[] = {
      {u"19931231", "１９９４年以降の日付にしてください。"},
      {u"20260230", "日付に誤りがあります。"},
      {u"19940101", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(u8(c.typed));
    Start();
    driver.type(u"100001");
    ASSERT_EQ(focus_name(), "HD_貸出日付");
    driver.click_text(box(u"HD_貸出日付"), 0);
    driver.type(c.typed);  // a full date ends the entry
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(focus_name(), *c.message ? "HD_貸出日付" : "BD_ビデオコード(0)");
    kobix.reset();
  }
}

TEST_F(ChecksTest, CustomerAndVideoCodesAreLookedUp) {
  struct Case {
    const char16_t* customer;
    const char16_t* video;
    const char* message;  // after the video code
    const char* fee1;
  } cases[] = {
      {u"100001", u"AC-00001", "", "\\400"},                               // kind A: full fee
      {u"100004", u"AC-00001", "", "\\200"},                               // kind S: 200 less
      {u"100007", u"DR-00003", "", "\\100"},                               // kind T: 100 less
      {u"100007", u"AC-00004", "年齢制限のために貸出しできません。", ""},  // 16 and restricted
      {u"100021", u"AC-00004", "", "\\300"},                               // 18 may rent it
      {u"100001", u"ZZ-99999", "ビデオコードに誤りがあります。", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(u8(c.customer) + " " + u8(c.video));
    Head(c.customer);
    driver.type(c.video);
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(text(u"BD_ビデオ貸出料1", 0), c.fee1);
    EXPECT_EQ(focus_name(), *c.message ? "BD_ビデオコード(0)" : "BD_予定期間(0)");
    kobix.reset();
  }
}

TEST_F(ChecksTest, UnknownCustomerKeepsTheCursorAndShowsNoName) {
  Start();
  driver.type(u"999999");
  EXPECT_EQ(message(), "顧客コードに誤りがあります。");
  EXPECT_EQ(form().get<fm::TextBox>(u"TX_Message").ForeColor(), 0x0000FFu);
  EXPECT_EQ(focus_name(), "HD_顧客コード");
  EXPECT_EQ(u8(qx::text::Trim(form().get<fm::Label>(u"HD_顧客氏名").Caption())), "");
  EXPECT_GE(driver.beeps(), 1);
}

TEST_F(ChecksTest, PlannedPeriodFromOneToTwentyDays) {
  Head(u"100001");
  driver.type(u"AC-00001");
  // The cursor stays on a refused period; the clerk rubs it out and types again.
  for (const auto& [typed, expected] : {std::pair{u"0", "１以上の日数にしてください。"},
                                        {u"21", "２０以下の日数にしてください。"}}) {
    driver.key(fm::VK_BACK).key(fm::VK_BACK);
    Enter(typed);
    EXPECT_EQ(message(), expected);
    EXPECT_EQ(focus_name(), "BD_予定期間(0)");
  }
  driver.key(fm::VK_BACK).key(fm::VK_BACK);
  Enter(u"20");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(text(u"BD_予納金額", 0), "\\4,200");
}

TEST_F(ChecksTest, AMinorForCustomerRechecksTheLinesAndSendsTheCursorToTheRestrictedVideo) {
  Head(u"100001");
  driver.type(u"DR-00003");
  driver.key(fm::VK_RETURN);
  driver.type(u"AC-00004");
  driver.key(fm::VK_RETURN);
  ASSERT_EQ(pp().UsedLines1, 2);
  driver.click_text(box(u"HD_顧客コード"), 0);
  driver.answer_box(fm::vbOK);  // the lines were rechecked and one is in error
  driver.type(u"100007");
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(message(), "年齢制限のために貸出しできません。");
  EXPECT_EQ(focus_name(), "BD_ビデオコード(1)");
  // The same customer again changes nothing and rechecks nothing.
  driver.click_text(box(u"HD_顧客コード"), 0);
  driver.type(u"100007");
  EXPECT_EQ(focus_name(), "HD_貸出日付");
}

}  // namespace
}  // namespace qx::video_rental::test
