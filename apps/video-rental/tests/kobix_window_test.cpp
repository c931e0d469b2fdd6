// Kobix's window among the desktop's: the title of its boxes, the close the desktop asks for, and
// the help it opens beside itself.
#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

class WindowTest : public KobixTest {
 protected:
  // The help text the program ships, laid beside it.
  void InstallHelp() { std::filesystem::copy_file(QX_KOBIX_HELP, folder / "AppOprtH-200.txt"); }
  fm::Form* Help() { return session.form(qx::winapi::kHelpFormName); }
  std::string HelpText() { return u8(Help()->get<fm::TextBox>(u"TX_Help").Text()); }
  bool FilesOpen() {
    return kobix->slips.is_open() || kobix->customers.is_open() || kobix->videos.is_open();
  }
  bool AskedHelpToQuit() const {
    for (const auto& c : api.calls)
      if (c.rfind("WinHelpA", 0) == 0 && c.find("Dummy 2 0") != std::string::npos) return true;
    return false;
  }
};

TEST_F(WindowTest, TheFormHooksOwnBoxesCarryTheScreensTitle) {
  // Slip 40 has videos out: it cannot be deleted.
  WriteRaw(folder / "KobixCd.Fil", {kStoredSlips[0]});
  Start();
  OpenSlip(u"40");
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  driver.answer_box(fm::vbOK);  // the delete question
  driver.answer_box(fm::vbOK);  // the refusal
  driver.key('D', fm::CtrlMask);
  driver.answer_box(fm::vbOK);  // no help in the folder
  driver.key(fm::VK_F1, fm::CtrlMask);

  const Lines prompts = Prompts();
  ASSERT_EQ(prompts.size(), 4u);
  EXPECT_EQ(prompts[2], "未返却があるか、または今返却されたばかりなので、削除はできません。");
  EXPECT_EQ(prompts[3], "ヘルプがインストールされていません。（フォルダ " + folder.string() +
                            " にヘルプの文書 AppOprtH-200.txt がありません）");
  for (const auto& b : driver.boxes())
    EXPECT_EQ(u8(b.box.title), "レンタルビデオ") << u8(b.box.prompt);
}

// The window has no close button of its own: the desktop's close is the end command, whose
// question keeps a half-typed slip when the clerk cancels.
TEST_F(WindowTest, TheDesktopsCloseIsTheEndCommandWithItsQuestion) {
  Start();
  ASSERT_TRUE(FilesOpen());
  driver.type(u"1000");  // a customer code half typed
  driver.answer_box(fm::vbCancel).close(form());
  EXPECT_FALSE(driver.ended());
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].box.prompt,
            u"終了すると、インプット途中のデータが有効になりません。");
  EXPECT_TRUE(FilesOpen());
  EXPECT_EQ(focus_name(), "HD_顧客コード");
  driver.answer_box(fm::vbOK).close(form());
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(FilesOpen());
  EXPECT_TRUE(AskedHelpToQuit());
  EXPECT_TRUE(SlipRecords().empty());
}

TEST_F(WindowTest, TheHelpCommandShowsTheProgramsHelpTextBesideTheSlip) {
  InstallHelp();
  Start();
  driver.key(fm::VK_F1, fm::CtrlMask);
  ASSERT_NE(Help(), nullptr);
  EXPECT_TRUE(Help()->Visible());
  EXPECT_EQ(session.ActiveForm(), Help());
  EXPECT_EQ(u8(Help()->Caption()), "レンタルビデオ ヘルプ");
  EXPECT_TRUE(HelpText().starts_with("レンタルビデオ　操作法")) << HelpText();
  for (const char* topic : {"顧客コード", "F6", "返却受付け"})
    EXPECT_NE(HelpText().find(topic), std::string::npos) << topic;
  EXPECT_TRUE(driver.boxes().empty());

  // Esc closes it: the clerk is back in the slip where the help was asked for, and the item left
  // half typed was neither left nor checked meanwhile.
  driver.key(fm::VK_ESCAPE);
  EXPECT_FALSE(Help()->loaded());
  EXPECT_EQ(focus_name(), "HD_顧客コード");
  driver.type(u"99");
  driver.clear_log();
  driver.key(fm::VK_F1, fm::CtrlMask).key(fm::VK_DOWN).key(fm::VK_ESCAPE);
  EXPECT_EQ(driver.log_of({"LostFocus", "GotFocus", "Activate", "MsgBox"}), qx::testing::Lines{});
  EXPECT_EQ(focus_name(), "HD_顧客コード");
  driver.key(fm::VK_BACK).key(fm::VK_BACK);
  Enter(u"100004");
  EXPECT_EQ(focus_name(), "BD_ビデオコード(0)");

  // Opened again from the menu, it goes when the program ends.
  driver.menu(menu(u"MN_WinHelp"));
  ASSERT_TRUE(Help()->Visible());
  driver.answer_box(fm::vbOK).close(form());
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(Help()->loaded());
}

}  // namespace
}  // namespace qx::video_rental::test
