// The rental-slip screen as a clerk meets it: start-up, typing a slip's head and lines, the
// derived fees, deposit and totals, and the checks that keep the cursor on an item.
#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

TEST_F(KobixTest, StartsInAppendModeWithTheNextSlipNumberAndTheCursorOnTheCustomer) {
  Start();
  EXPECT_TRUE(pp().Ready);
  EXPECT_EQ(pp().OperationMode, qx::runtime::kAppend);
  EXPECT_EQ(text(u"TX_Mode"), "追加");
  EXPECT_EQ(pp().CtlCount, 106);
  EXPECT_EQ(pp().LastLine1, 24);
  EXPECT_EQ(pp().LastShown1, 9);  // ten of the 25 lines on show
  EXPECT_TRUE(box(u"BD_ビデオコード", 9).Visible());
  // An empty slip file: the first slip is number 1; the cursor passes over it once.
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "1");
  EXPECT_EQ(text(u"HD_貸出日付"), "2026-12-14");
  EXPECT_EQ(text(u"BD_明細番号", 0), "1");
  EXPECT_EQ(text(u"BD_明細番号", 9), "10");
  EXPECT_EQ(focus_name(), "HD_顧客コード");
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(KobixTest, TypingAVideoLineDerivesTitleFeesDepositAndTotals) {
  Start();
  // Codes fill their boxes and move on by themselves; the period waits for Enter.
  driver.type(u"100001");
  EXPECT_EQ(u8(qx::text::Trim(form().get<fm::Label>(u"HD_顧客氏名").Caption())), "山田　太郎");
  EXPECT_EQ(focus_name(), "HD_貸出日付");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(focus_name(), "BD_ビデオコード(0)");
  driver.type(u"AC-00001");
  EXPECT_EQ(text(u"BD_ビデオ名称", 0), "炎の追跡者");
  EXPECT_EQ(text(u"BD_ビデオ貸出料1", 0), "\\400");
  EXPECT_EQ(text(u"BD_ビデオ貸出料2", 0), "\\200");
  EXPECT_EQ(text(u"BD_予定期間", 0), "3");
  EXPECT_EQ(text(u"BD_予納金額", 0), "\\800");
  EXPECT_EQ(text(u"BD_返却日付", 0), "26-12-17");
  EXPECT_EQ(text(u"TL_予納金額合計"), "\\800");
  EXPECT_EQ(text(u"TL_精算金額合計"), "");
  EXPECT_EQ(focus_name(), "BD_予定期間(0)");
  // A longer period re-derives the deposit, the due date and the total.
  Enter(u"5");
  EXPECT_EQ(text(u"BD_予納金額", 0), "\\1,200");
  EXPECT_EQ(text(u"BD_返却日付", 0), "26-12-19");
  EXPECT_EQ(text(u"TL_予納金額合計"), "\\1,200");
  EXPECT_EQ(focus_name(), "BD_ビデオコード(1)");
  driver.type(u"DR-00003");
  EXPECT_EQ(text(u"BD_予納金額", 1), "\\400");
  EXPECT_EQ(text(u"TL_予納金額合計"), "\\1,600");
  EXPECT_EQ(pp().UsedLines1, 2);
  EXPECT_EQ(message(), "");
}

}  // namespace
}  // namespace qx::video_rental::test

namespace qx::video_rental::test {
namespace {

fm::Form* FormNamed(fm::Session& s, std::u16string_view name) {
  for (fm::Form* f : s.forms())
    if (f->Name() == name) return f;
  return nullptr;
}

TEST_F(KobixTest, CustomerListPicksACodeAsIfTypedOrIsCancelled) {
  Start();
  // Esc closes the list; nothing changes.
  driver.in_modal([](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  driver.key(fm::VK_F6);
  EXPECT_EQ(text(u"HD_顧客コード"), "");
  EXPECT_EQ(focus_name(), "HD_顧客コード");
  // The list is in the code page's order of the names: 橋本, 高橋, 山田, 渡辺.
  driver.in_modal([this](qx::testing::Driver& d) {
    fm::Form* list = FormNamed(session, u"frm顧客コード");
    ASSERT_NE(list, nullptr);
    auto& lines = list->get<fm::ListBox>(u"SL_List");
    ASSERT_EQ(lines.ListCount(), 4);
    EXPECT_EQ(u8(lines.List(2)), "山田　太郎    A  34  100001");
    d.dbl_pick(lines, 2);
  });
  driver.key(fm::VK_F6);
  EXPECT_EQ(text(u"HD_顧客コード"), "100001");
  EXPECT_EQ(u8(qx::text::Trim(form().get<fm::Label>(u"HD_顧客氏名").Caption())), "山田　太郎");
  EXPECT_EQ(focus_name(), "HD_貸出日付");
}

TEST_F(KobixTest, VideoListStaysOpenAndItsPickReachesTheVideoCodeItWasCalledFor) {
  Start();
  driver.type(u"100001");
  driver.key(fm::VK_RETURN);
  driver.key(fm::VK_F6);
  fm::Form* list = FormNamed(session, u"frmビデオコード");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->Visible());
  auto& lines = list->get<fm::ListBox>(u"SL_List");
  EXPECT_EQ(u8(lines.List(2)), "雪国の春           200 100  DR-00003");
  driver.dbl_pick(lines, 2);
  EXPECT_TRUE(list->Visible());
  EXPECT_EQ(text(u"BD_ビデオコード", 0), "DR-00003");
  EXPECT_EQ(text(u"BD_ビデオ名称", 0), "雪国の春");
  EXPECT_EQ(focus_name(), "BD_予定期間(0)");
  // Only once: a further pick without calling the list again fills nothing.
  driver.key(fm::VK_RETURN);
  driver.dbl_pick(lines, 0);
  EXPECT_EQ(text(u"BD_ビデオコード", 1), "");
}

}  // namespace
}  // namespace qx::video_rental::test

namespace qx::video_rental::test {
namespace {

TEST_F(KobixTest, TheLinesScrollWhenASlipOutgrowsTheTenRows) {
  Start();
  driver.type(u"100001");
  driver.key(fm::VK_RETURN);
  const char16_t* codes[] = {u"AC-00001", u"DR-00003", u"AN-00002"};
  for (int line = 0; line < 11; ++line) {
    driver.type(codes[line % 3]);
    driver.key(fm::VK_RETURN);
  }
  EXPECT_EQ(pp().UsedLines1, 11);
  EXPECT_EQ(pp().TopLine1, 2);  // the new line 12 at the foot of the rows
  EXPECT_EQ(focus_name(), "BD_ビデオコード(9)");
  EXPECT_EQ(text(u"BD_明細番号", 9), "12");
  EXPECT_EQ(text(u"BD_ビデオ名称", 8), "雪国の春");  // line 11
  EXPECT_EQ(text(u"TL_予納金額合計"), "\\6,300");
  EXPECT_EQ(form().get<fm::VScrollBar>(u"VS_Scrl").Value(), 2);
}

}  // namespace
}  // namespace qx::video_rental::test
