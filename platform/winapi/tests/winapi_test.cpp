#include "platform/winapi/winapi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/driver.h"

namespace qx::winapi {
namespace {

using namespace qx::forms;
using qx::testing::Driver;
using qx::testing::Lines;

struct WinApi : ::testing::Test {
  Session s;
  Driver d{s};
  Form& f = s.create_form(u"F");
  TextBox& a = f.add<TextBox>(u"A");
  CommandButton& exec = f.add<CommandButton>(u"CM_Execute");
  CommandButton& cancel = f.add<CommandButton>(u"CM_Cancel");
  ComboBox& combo = f.add<ComboBox>(u"HD_Combo");
  MenuItem& title = f.add_menu(u"MN_Oprt", u"操作(&O&ｿ)");
  MenuItem& entry = f.add_menu(u"MN_Execute", u"登録／実行(&E&ﾄ)", &title, {VK_F12, 0});

  void SetUp() override {
    s.app().Title = u"T";
    exec.Caption(u"実行(&X&ﾄ)");
    cancel.Caption(u"取消(&C&ﾄ)");
    combo.AddItem(u"一");
    combo.AddItem(u"二");
    d.run([&] { f.Show(); });
    d.clear_log();
  }
};

TEST_F(WinApi, ButtonClickMessageRunsOnlyClickBeforeAnyFocusDelivery) {
  entry.on_click = [&] {
    exec.SetFocus();
    SendMessageA(exec.hwnd(), BM_CLICK, 0, 0);
    s.note("sent");
  };
  d.menu(entry);
  EXPECT_EQ(d.log(), (Lines{"Click MN_Oprt", "Click MN_Execute", "Click CM_Execute", "sent",
                            "LostFocus A", "GotFocus CM_Execute"}));
  d.clear_log();
  exec.Enabled(false);
  d.run([&] { SendMessageA(exec.hwnd(), BM_CLICK, 0, 0); });
  EXPECT_TRUE(d.log_of({"Click"}).empty());
}

TEST_F(WinApi, ComboDroppedStateFollowsItsList) {
  d.click(combo);
  EXPECT_EQ(SendMessageA(combo.hwnd(), CB_GETDROPPEDSTATE, 0, 0), 1);
  d.key(VK_F4);
  EXPECT_EQ(SendMessageA(combo.hwnd(), CB_GETDROPPEDSTATE, 0, 0), 0);
  d.key(VK_F4).pick(combo, 1);
  EXPECT_EQ(SendMessageA(combo.hwnd(), CB_GETDROPPEDSTATE, 0, 0), 0);
  EXPECT_EQ(combo.ListIndex(), 1);
  EXPECT_EQ(SendMessageA(a.hwnd(), CB_GETDROPPEDSTATE, 0, 0), 0);
}

TEST_F(WinApi, CompositionReadingComesFromTheFrontEndInTwoCalls) {
  long length = -1;
  std::string bytes;
  a.on_change = [&] {
    long ctx = ImmGetContext(f.hwnd());
    ASSERT_NE(ctx, 0);
    length = ImmGetCompositionStringA(ctx, GCS_RESULTREADSTR, bytes, 0);
    ImmGetCompositionStringA(ctx, GCS_RESULTREADSTR, bytes, length);
    EXPECT_EQ(ImmReleaseContext(f.hwnd(), ctx), 1);
  };
  d.ime(u"山", u"ﾔﾏ");
  EXPECT_EQ(length, 2);
  EXPECT_EQ(text::from_cp932(bytes), u"ﾔﾏ");
  EXPECT_EQ(a.Text(), u"山");
}

TEST_F(WinApi, AltAccessKeyOfARegisteredButtonPressesItUntilPurged) {
  CspPurgeFilterReq(f.hwnd());
  CspAddAltKeyCode(f.hwnd(), exec.hwnd(), 2);
  CspAddAltKeyCode(f.hwnd(), cancel.hwnd(), 2);
  d.key('C', AltMask);
  EXPECT_EQ(d.log(), (Lines{"Key 67 4", "Click CM_Cancel", "KeyUp A 67 4"}));
  d.clear_log();
  cancel.Enabled(false);  // a disabled button is not pressed: the key goes on
  d.key('C', AltMask);
  EXPECT_EQ(d.log_of({"Click", "KeyDown"}), (Lines{"KeyDown A 67 4"}));
  d.clear_log();
  CspPurgeFilterReq(f.hwnd());
  d.key('X', AltMask);
  EXPECT_EQ(d.log_of({"Click", "KeyDown"}), (Lines{"KeyDown A 88 4"}));
}

TEST_F(WinApi, HelpOpensItsContextOrSaysPlainlyThatNoFileIsInstalled) {
  auto dir = std::filesystem::temp_directory_path() / "qx_winapi_help";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "apporpth.hlp") << "x";
  ustring folder = text::from_utf8(dir.string());
  ustring present = folder + u"\\AppOrpTH.hlp", missing = folder + u"\\None.hlp";
  EXPECT_EQ(WinHelpA(f.hwnd(), present, HELP_CONTEXT, 200), 1);
  ASSERT_EQ(d.helps().size(), 1u);
  EXPECT_EQ(d.helps()[0].second, 200);
  d.answer_box(vbOK);
  EXPECT_EQ(WinHelpA(f.hwnd(), missing, HELP_CONTEXT, 200), 0);
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt, no_help_file_text(missing));
  EXPECT_EQ(d.boxes()[0].box.style, vbOKOnly);
  EXPECT_EQ(WinHelpA(f.hwnd(), missing, HELP_QUIT, 0), 1);
  std::filesystem::remove_all(dir);
}

TEST_F(WinApi, RecordingDoubleNotesEveryCallAndPassesItOn) {
  RecordingApi rec(&api());
  ScopedApi use(rec);
  CspPurgeFilterReq(f.hwnd());
  CspAddAltKeyCode(f.hwnd(), exec.hwnd(), 2);
  d.key('X', AltMask);
  EXPECT_EQ(rec.calls, (std::vector<std::string>{
                           "CspPurgeFilterReq " + std::to_string(f.hwnd()),
                           "CspAddAltKeyCode " + std::to_string(f.hwnd()) + " " +
                               std::to_string(exec.hwnd()) + " 2"}));
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click CM_Execute"}));

  RecordingApi alone;
  ScopedApi use2(alone);
  alone.reading = "abc";
  std::string buf;
  EXPECT_EQ(ImmGetCompositionStringA(5, GCS_RESULTREADSTR, buf, 0), 3);
  EXPECT_EQ(WinHelpA(1, u"x.hlp", HELP_CONTEXT, 7), 0);
  EXPECT_EQ(alone.calls.back(), "WinHelpA 1 x.hlp 1 7");
}

}  // namespace
}  // namespace qx::winapi
