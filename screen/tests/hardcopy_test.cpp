// The screen hard copy from its menu entry (主操作 ハードコピー, Ctrl+P): the question, the print
// under the hourglass, the failure box and the note of a copy saved to a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/driver.h"
#include "screen/appform.h"
#include "screen/hardcopy.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;

// Kept as narrow text, since prompts are converted with u8 before they are compared.
constexpr const char* kQuestion = "画面のハードコピーを印刷します。";

// The test screen with the applications' 主操作 menu and their handlers.
class Hardcopy : public CursorTest {
 protected:
  Hardcopy() {
    // The menu and its entry are added before the screen is made, so the binding and both wirings
    // see a form that already has them.
    fm::MenuItem& ctrl = form.form.add_menu(u"MN_Ctrl", u"主操作(&F&ｼ)");
    hardcopy =
        &form.form.add_menu(u"MN_Hardcopy", u"ハードコピー(&P&ﾊ)", &ctrl, {'P', fm::CtrlMask});
    screen = std::make_unique<Screen>(def, app.hooks, form.binding());
    WireForm(*screen);
    WireAppForm(*screen);
  }
  // The user presses Ctrl+P and answers the boxes in turn.
  void CtrlP(std::vector<int> answers) {
    // The boxes come up while the key is being handled, so all the answers are queued first, in
    // the order of the boxes.
    for (int a : answers) driver.answer_box(a);
    driver.key('P', fm::CtrlMask);
    // An answer left over means that fewer boxes came up than the test expects. A failure here
    // ends this helper, not the calling test.
    ASSERT_EQ(driver.boxes_pending(), 0u) << "a box was not shown";
  }

  fm::MenuItem* hardcopy = nullptr;
};

TEST_F(Hardcopy, OkPrintsTheFormOnceUnderTheHourglassAndGivesTheArrowBack) {
  StartWith(2);
  const std::u16string message = form.message->Caption();
  CtrlP({fm::vbOK});

  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(driver.boxes()[0].box.prompt), kQuestion);
  EXPECT_EQ(driver.boxes()[0].box.style, fm::vbOKCancel | fm::vbInformation);
  ASSERT_EQ(driver.prints().size(), 1u);
  EXPECT_EQ(driver.prints()[0].form, u"FR_TEST");
  // The driver notes the pointer at the moment of printing; by the time the test looks at the
  // form, it is the arrow again.
  EXPECT_EQ(driver.prints()[0].mouse_pointer, fm::vbHourglass);
  EXPECT_EQ(form.form.MousePointer(), fm::vbArrow);
  // A print without a file to name leaves the message line alone.
  EXPECT_EQ(form.message->Caption(), message);
}

TEST_F(Hardcopy, CancelPrintsNothing) {
  StartWith(2);
  CtrlP({fm::vbCancel});
  EXPECT_EQ(Prompts(), std::vector<std::string>{kQuestion});
  EXPECT_TRUE(driver.prints().empty());
  // The pointer is still the default, not the arrow: after Cancel it was not changed at all.
  EXPECT_EQ(form.form.MousePointer(), fm::vbDefault);
}

TEST_F(Hardcopy, AFailedPrintShowsHardcopyErrorWithItsReason) {
  StartWith(2);
  // The first text is the reason of the failure, the second the file of a saved copy. A reason
  // alone makes the print fail.
  driver.print_result({u"プリンタが応答しません。", {}});
  // One answer is for the question and one for the error box.
  CtrlP({fm::vbOK, fm::vbOK});

  EXPECT_EQ(driver.prints().size(), 1u);
  ASSERT_EQ(driver.boxes().size(), 2u);
  EXPECT_EQ(u8(driver.boxes()[1].box.prompt),
            "印刷の準備がなされていません。(プリンタが応答しません。)");
  EXPECT_EQ(driver.boxes()[1].box.style, fm::vbOKOnly | fm::vbCritical);
  // The hourglass has to go after a failure too, or the form would look busy for good.
  EXPECT_EQ(form.form.MousePointer(), fm::vbArrow);
  // The error was handled: a later box does not read it again.
  EXPECT_EQ(rt::QX_ErrText, u"");
}

TEST_F(Hardcopy, AFailedPrintLeavesTheScreenAsItWas) {
  StartWith(2);
  // The lines, the mode and the focus are noted before the print and compared after the error box
  // has closed.
  const std::vector<int> quantities = Quantities();
  const int mode = pp().OperationMode;
  fm::Control* focus = driver.focus();
  driver.print_result({u"用紙がありません。", {}});
  CtrlP({fm::vbOK, fm::vbOK});
  EXPECT_EQ(Quantities(), quantities);
  EXPECT_EQ(pp().OperationMode, mode);
  EXPECT_EQ(driver.focus(), focus);
}

struct SavedCase {
  const char* name;
  // The path as the print reports it, with or without a folder.
  const char16_t* saved_to;
};

class HardcopySaved : public Hardcopy, public ::testing::WithParamInterface<SavedCase> {};

// Only the part after the last slash or backslash belongs in the message, so all three paths must
// give the same text.
TEST_P(HardcopySaved, ACopySavedToAFileIsNamedInTheMessageLine) {
  StartWith(2);
  driver.print_result({{}, GetParam().saved_to});
  CtrlP({fm::vbOK});
  // The one box is the question: a saved copy is reported without asking for another answer.
  EXPECT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(form.message->Caption()),
            " ハードコピーを hardcopy-20261215-090507.pdf に保存しました。");
}

// Both separators are covered, whichever system the path comes from, and a bare name must come
// through whole.
INSTANTIATE_TEST_SUITE_P(Folders, HardcopySaved,
                         ::testing::Values(SavedCase{"a folder with slashes",
                                                     u"/opt/受注/hardcopy-20261215-090507.pdf"},
                                           SavedCase{"a folder with backslashes",
                                                     u"C:\\受注\\hardcopy-20261215-090507.pdf"},
                                           SavedCase{"no folder", u"hardcopy-20261215-090507.pdf"}),
                         CaseName());

TEST_F(Hardcopy, NothingHappensBeforeTheScreenIsReady) {
  // Load without a start leaves Ready false, the state in which the entry has to do nothing.
  Load();
  ASSERT_FALSE(pp().Ready);
  // The key is pressed directly because there is no box to answer.
  driver.key('P', fm::CtrlMask);
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_TRUE(driver.prints().empty());
}

}  // namespace
}  // namespace qx::screen::test
