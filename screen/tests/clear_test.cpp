// The screen clear: initial values, the lines it resets, INIT hooks, the text a clear leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/lines.h"
#include "screen/modes.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using ::testing::ElementsAre;

class Clear : public ScreenTest {
 protected:
  // Notes the lines the clear resets through an INITVAL hook on a line item.
  void NoteLines() {
    app.hooks.on(u"BD_Qty", ItemEvent::InitVal, [this](ItemCall& c) {
      lines.push_back(c.line);
      return ItemValue();
    });
  }
  void Clear_() {
    driver.run([&] { QX_ClearScreen(s()); });
  }
  // The user enters a quantity on each of the first `count` lines (a name when none) and
  // restores the start screen, confirming the question.
  void TypeAndCancel(int count) {
    if (count == 0) EndEntry(1, u"山田");
    for (int line = 0; line < count; ++line) {
      if (line > pp().LastShown1) driver.scroll(*form.scroll, line - pp().LastShown1);
      EndEntry(3 + 3 * (line - pp().TopLine1), u"9");
    }
    ASSERT_EQ(pp().UsedLines1, count);
    lines.clear();
    driver.answer_box(fm::vbOK);
    driver.menu(*cancel_menu);
  }
  fm::MenuItem* cancel_menu =
      &form.form.add_menu(u"MN_Cancel", u"開始画面復元(&S&ｽ)", form.edit_menu);
  std::vector<int> lines;
};

TEST_F(Clear, TheFirstClearResetsEveryLineLaterOnesTheLinesInUseAndOneMore) {
  NoteLines();
  Start();
  EXPECT_THAT(lines, ElementsAre(0, 1, 2, 3, 4, 5));
  TypeAndCancel(0);
  EXPECT_THAT(lines, ElementsAre(0, 1));
  TypeAndCancel(2);
  EXPECT_THAT(lines, ElementsAre(0, 1, 2, 3));
  TypeAndCancel(5);
  EXPECT_THAT(lines, ElementsAre(0, 1, 2, 3, 4, 5));
}

TEST_F(Clear, TheToolsScreensResetEveryLineEveryTime) {
  def.policy.clear_lines = ClearLines::All;
  NoteLines();
  Start();
  lines.clear();
  Clear_();
  EXPECT_THAT(lines, ElementsAre(0, 1, 2, 3, 4, 5));
}

TEST_F(Clear, ItemsTakeTheirInitialValuesAsTheProgramsValues) {
  def.items[u"HD_Name"].initial_text = u"未定";
  app.records = {{4, u"x", false, {}}};
  Start();
  EXPECT_EQ(qx::basic::CLng(item(0).Value), 5);  // INITVAL: the next code
  EXPECT_EQ(item(0).Status, 8);
  EXPECT_EQ(item(1).Value, Variant(u"未定"));
  EXPECT_TRUE(item(2).Value.is_null());
  EXPECT_TRUE(item(3).Value.is_null());
  EXPECT_TRUE(item(4 + 4 * 5).Value.is_null());
  EXPECT_EQ(item(4 + 4 * 5).Status, 8);
  EXPECT_TRUE(item(28).Value.is_null());
  EXPECT_EQ(u8(form.code->Text()), "     5");
  EXPECT_EQ(qx::text::RTrim(form.name->Text()), u"未定");
  // what a later change is measured against
  for (int p = 0; p < pp().ItemCount; ++p) EXPECT_EQ(item(p).ClearText, item(p).Text) << p;
}

TEST_F(Clear, ARecordsValuesGoAndTheScreenReturnsToLineZero) {
  def.policy.start = StartCommand::Select;
  app.records = {{7, u"山田", true, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}}};
  fm::MenuItem& file = form.form.add_menu(u"MN_FileMn", u"ファイル(&F&ﾌ)");
  fm::MenuItem& end_menu = form.form.add_menu(u"MN_EndCm", u"終了(&X&ｼ)", &file);
  Start();
  driver.scroll(*form.scroll, 3);
  ASSERT_EQ(form.scroll->Value(), 3);
  rt::QX_ShowMsg(pp(), u"誤り", 0xFF);  // an application's message: no key shows one
  Clear_();

  EXPECT_EQ(form.scroll->Value(), 0);
  EXPECT_EQ(form.message->Caption(), u"");
  EXPECT_EQ(u8(form.row(u"BD_Qty", 0).Text()), "    ");
  EXPECT_EQ(form.flag->Value(), 0);
  EXPECT_TRUE(Get_(s(), u"BD_Price", 4).is_null());
  // An update screen fresh from the clear counts as unchanged: ending asks the plain question.
  driver.answer_box(fm::vbCancel);
  driver.menu(end_menu);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes().back().box.prompt, u"終了します。");
  // Row 0 holds line 0 again, typing there is taken as the user's change, and that line is the
  // first in use.
  EndEntry(3, u"9");
  EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Qty", 0)), 9);
  EXPECT_EQ(pp().UsedLines1, 1);
  EndEntry(4, u"10");
  EXPECT_EQ(qx::text::Trim(form.amount->Caption()), u"90");
  // No line opened by an insert is waiting to be filled.
  EXPECT_EQ(pp().BlankLine1, -1);
}

TEST_F(Clear, DigitsChangedAtRunTimeGoBackToTheDefinedOnes) {
  Start();
  driver.run([&] { QX_InOutModeM(s(), u"qty", u"0000"); });
  EXPECT_FALSE(form.row(u"BD_Qty", 1).TabStop());
  Clear_();
  EXPECT_TRUE(form.row(u"BD_Qty", 1).TabStop());
  EXPECT_EQ(item(4 + 4 * 5).InOut & 0xFF, item(4 + 4 * 5).InOut >> 8);
}

TEST_F(Clear, InitHooksRunLastTheItemsBeforeTheForms) {
  app.hooks.on(u"HD_Name", ItemEvent::Init, [this](ItemCall& c) {
    app.calls.push_back("HD_Name.Init " +
                        std::string(c.control(u"HD_Code") == form.code ? "code" : "?"));
    return ItemValue();
  });
  Start();
  app.calls.clear();
  Clear_();
  EXPECT_THAT(app.calls, ElementsAre("HD_Code.InitVal", "BD_Amount.Derived 0",
                                     "BD_Amount.Derived 1", "HD_Name.Init code", "Init"));
}

// ---- the head-only twin -------------------------------------------------------------------------

class HeadOnlyClear : public HeadOnlyTest {};

TEST_F(HeadOnlyClear, ClearsTheHeadAndNothingElse) {
  driver.answer_box(fm::vbOK);  // no record
  Start();
  app.calls.clear();
  driver.run([&] { QX_ClearScreen(s()); });
  EXPECT_THAT(app.calls, ElementsAre("HD_Code.InitVal", "Init"));
  EXPECT_EQ(pp().UsedLines1, 0);
  EXPECT_EQ(pp().TopLine1, 0);
  EXPECT_TRUE(driver.boxes().size() == 1);
}

}  // namespace
}  // namespace qx::screen::test
