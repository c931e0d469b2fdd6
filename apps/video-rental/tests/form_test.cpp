/*
 * Compares the form that BuildForm makes with hand-written tables of positions, looks, captions
 * and menus. Each test gets a new Session and Form and looks at the form as designed, before the
 * screen's load adds body rows, so the body arrays have just element 0. A change to the form's
 * design therefore needs the matching table changed too. The last two tests pass the form to
 * shared checks of the help text and the window bounds.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "apps/common/tests/form_checks.h"
#include "apps/video-rental/form.h"
#include "platform/forms/forms.h"
#include "platform/testing/tests/menus.h"
#include "platform/text/text.h"

namespace qx::video_rental {
namespace {

using namespace qx::forms;
using qx::text::to_utf8;

class FormTest : public ::testing::Test {
 protected:
  // Must stay declared before form, whose initialiser uses it; members are initialised in
  // declaration order.
  Session session;
  Form& form = BuildForm(session);
};

struct Placed {
  const char16_t* name;
  Kind kind;
  int index;  // 0: element 0 of a control array
  int left, top, width, height;
  int tab;  // design tab position; -1: not an entry control
};

// Every control of the form but the menus, where the window shows it.
const Placed kPlaced[] = {
    {u"HD_ビデオ貸出コード", Kind::TextBox, -1, 1380, 120, 855, 360, 0},
    {u"HD_顧客コード", Kind::TextBox, -1, 3120, 120, 855, 360, 1},
    {u"HD_顧客氏名", Kind::Label, -1, 4200, 180, 1515, 360, 2},
    {u"HD_貸出日付", Kind::TextBox, -1, 7080, 120, 1335, 360, 3},
    {u"BD_明細番号", Kind::TextBox, 0, 120, 1080, 495, 360, 4},
    {u"BD_ビデオコード", Kind::TextBox, 0, 600, 1080, 1095, 360, 5},
    {u"BD_ビデオ名称", Kind::TextBox, 0, 1680, 1080, 1815, 360, 6},
    {u"BD_ビデオ貸出料1", Kind::TextBox, 0, 3480, 1080, 615, 360, 7},
    {u"BD_ビデオ貸出料2", Kind::TextBox, 0, 4080, 1080, 615, 360, 8},
    {u"BD_予定期間", Kind::TextBox, 0, 4680, 1080, 375, 360, 9},
    {u"BD_予納金額", Kind::TextBox, 0, 5040, 1080, 975, 360, 10},
    {u"BD_返却チェック", Kind::TextBox, 0, 6000, 1080, 285, 360, 11},
    {u"BD_返却日付", Kind::TextBox, 0, 6240, 1080, 1095, 360, 12},
    {u"BD_精算金額", Kind::TextBox, 0, 7320, 1080, 1095, 360, 13},
    // The tail and the cursor-rest box follow the first row until the load adds the others.
    {u"TL_予納金額合計", Kind::TextBox, -1, 5040, 4680, 1095, 360, 14},
    {u"TL_精算金額合計", Kind::TextBox, -1, 7200, 4680, 1215, 360, 15},
    {u"TX_CursorRest", Kind::TextBox, -1, 30120, 30120, 255, 405, 16},
    {u"TX_Mode", Kind::TextBox, -1, 3360, 4680, 615, 360, -1},
    {u"TX_Message", Kind::TextBox, -1, 0, 5160, 8895, 405, -1},
    {u"CM_Execute", Kind::CommandButton, -1, 120, 4680, 1335, 390, -1},
    {u"CM_Cancel", Kind::CommandButton, -1, 1620, 4680, 1335, 390, -1},
    {u"VS_Scrl", Kind::VScrollBar, -1, 8520, 1680, 255, 2055, -1},
    {u"Label1", Kind::Label, -1, 240, 180, 1092, 252, -1},
    {u"Label4", Kind::Label, -1, 2520, 180, 552, 312, -1},
    {u"Label2", Kind::Label, -1, 6240, 180, 855, 255, -1},
    {u"Label13", Kind::Label, -1, 120, 720, 495, 315, -1},
    {u"Label3", Kind::Label, -1, 600, 720, 2895, 315, -1},
    {u"Label5", Kind::Label, -1, 3480, 720, 1575, 315, -1},
    {u"Label6", Kind::Label, -1, 5040, 720, 975, 315, -1},
    {u"Label7", Kind::Label, -1, 6000, 720, 1335, 315, -1},
    {u"Label8", Kind::Label, -1, 7320, 720, 1095, 315, -1},
    {u"Label12", Kind::Label, -1, 4200, 4740, 792, 312, -1},
    {u"Label9", Kind::Label, -1, 6360, 4740, 852, 312, -1},
    {u"TM_StartUp", Kind::Timer, -1, 0, 0, 0, 0, -1},
    {u"Line1", Kind::Line, -1, 0, 0, 0, 0, -1},
};

TEST_F(FormTest, HasEveryControlWhereTheWindowShowsIt) {
  for (const Placed& p : kPlaced) {
    SCOPED_TRACE(to_utf8(p.name));
    Control* c = form.control(p.name, p.index);
    // Stops the test at the first control not found, since the lines below dereference the
    // pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind(), p.kind);
    EXPECT_EQ(c->Left(), p.left);
    EXPECT_EQ(c->Top(), p.top);
    EXPECT_EQ(c->Width(), p.width);
    EXPECT_EQ(c->Height(), p.height);
    if (p.tab >= 0) {
      EXPECT_EQ(c->TabIndex(), p.tab);
    }
    // Only element 0 of a body array is designed; the load adds the other rows.
    if (p.index == 0) {
      EXPECT_EQ(form.array(p.name).size(), 1u);
    }
  }
  // The loop above finds missing controls; comparing the totals finds extra ones. Menus are left
  // out of the count because they have a table of their own further down.
  size_t menus = 0;
  for (Control* c : form.controls()) menus += c->kind() == Kind::Menu;
  EXPECT_EQ(form.controls().size() - menus, std::size(kPlaced)) << "a control the window lacks";
}

TEST_F(FormTest, NamesTheEntryControlsInControlIndexOrder) {
  std::vector<std::u16string_view> want(kHeadControls.begin(), kHeadControls.end());
  // A column name appears once here because its array has a single element until the load. In
  // kPlaced the HD_ items have tabs 0 to 3, the BD_ columns 4 to 13 and the TL_ items 14 and 15.
  want.insert(want.end(), kBodyColumns.begin(), kBodyColumns.end());
  want.insert(want.end(), kTailControls.begin(), kTailControls.end());
  const auto order = form.tab_order();
  // The order may be longer than the list, as the cursor-rest box follows at tab 16, but it must
  // not be shorter or the loop would index past its end.
  ASSERT_GE(order.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(to_utf8(order[i]->Name()), to_utf8(want[i])) << i;
}

TEST_F(FormTest, WindowAsDesigned) {
  EXPECT_EQ(to_utf8(form.Name()), "FR_ビデオ貸出業務");
  EXPECT_EQ(to_utf8(form.Caption()), "レンタルビデオ");
  EXPECT_EQ(form.Left(), 495);
  EXPECT_EQ(form.Top(), 1920);
  EXPECT_EQ(form.Width(), 8910);
  EXPECT_EQ(form.Height(), 5565);
  // Colours are written blue, green, red from the high byte down, so 0x000080 is dark red and not
  // dark blue.
  EXPECT_EQ(form.BackColor(), 0xC0C0C0);
  EXPECT_EQ(form.ForeColor(), 0x000080);
  EXPECT_EQ(to_utf8(form.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(form.font().size, 12);
  EXPECT_TRUE(form.font().bold);
  EXPECT_TRUE(form.sizable);
  EXPECT_FALSE(form.control_box);
  EXPECT_FALSE(form.max_button);

  auto& timer = form.get<Timer>(u"TM_StartUp");
  // Building the form must not start the timer: the interval is already set, but nothing is due.
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1);
  EXPECT_EQ(timer.due(), -1);
  auto& rule = form.get<Line>(u"Line1");
  // A line is placed by its two end points, which is why kPlaced has zeros for its position and
  // size. The vectors compare all four coordinates at once.
  EXPECT_EQ(std::vector({rule.X1, rule.Y1, rule.X2, rule.Y2}), std::vector({0, 0, 8880, 0}));
}

// Expected look of one text box. The table has no index column; the test works it out from the
// name.
struct BoxLook {
  const char16_t* name;
  int max_length, alignment;
  bool underline;  // takes input
  Color back, fore;
  const char16_t* font;
  double size;
};

TEST_F(FormTest, TextBoxesAsDesigned) {
  // Except for TX_Message, each length limit is the item's display length in ItemStatements plus
  // 4: the slip number has 6 and gets 10, the video code has 8 and gets 12. A changed display
  // length therefore needs a new limit here. For TX_Message, 0 means no limit.
  const BoxLook kBoxes[] = {
      {u"HD_ビデオ貸出コード", 10, vbLeftJustify, true, 0xC0C0C0, 0, u"ＭＳ ゴシック", 12},
      {u"HD_貸出日付", 14, vbLeftJustify, true, 0xC0C0C0, 0xFFFFFF, u"ＭＳ ゴシック", 12},
      {u"BD_明細番号", 7, vbRightJustify, false, 0xFFFFFF, 0, u"ＭＳ ゴシック", 12},
      {u"BD_ビデオコード", 12, vbLeftJustify, true, 0xFFFFFF, 0, u"ＭＳ ゴシック", 12},
      {u"BD_予定期間", 6, vbRightJustify, true, 0xFFFFFF, 0, u"ＭＳ ゴシック", 12},
      {u"BD_返却チェック", 5, vbLeftJustify, true, 0xFFFFFF, 0, u"ＭＳ ゴシック", 12},
      {u"BD_精算金額", 12, vbRightJustify, false, 0xFFFFFF, 0, u"ＭＳ ゴシック", 12},
      {u"TL_精算金額合計", 13, vbRightJustify, false, 0xC0C0C0, 0, u"ＭＳ ゴシック", 12},
      {u"TX_Message", 0, vbLeftJustify, false, 0xFFFFFF, 0x0000C0, u"System", 13.5},
  };
  for (const BoxLook& b : kBoxes) {
    SCOPED_TRACE(to_utf8(b.name));
    // Body boxes are elements of control arrays and are looked up as element 0; -1 asks for a
    // control that is not in an array.
    const int index = std::u16string_view(b.name).starts_with(u"BD_") ? 0 : -1;
    auto& box = form.get<TextBox>(b.name, index);
    EXPECT_EQ(box.MaxLength(), b.max_length);
    EXPECT_EQ(box.Alignment(), b.alignment);
    EXPECT_EQ(box.font().underline, b.underline);
    EXPECT_FALSE(box.font().bold);
    EXPECT_EQ(box.BackColor(), b.back);
    EXPECT_EQ(box.ForeColor(), b.fore);
    EXPECT_EQ(to_utf8(box.font().name), to_utf8(b.font));
    EXPECT_EQ(box.font().size, b.size);
    // Codes, numbers and dates: the input method stays off.
    if (std::u16string_view(b.name) != u"TX_Message") {
      EXPECT_EQ(box.IMEMode(), 3);
    }
  }
  // Six items take input, and they alone are underlined.
  int underlined = 0;
  // The kind is tested first, so underlined labels such as Label1 do not count. The table above
  // has five of the six underlined boxes, and the total also covers the one it leaves out.
  for (Control* c : form.controls())
    underlined += c->kind() == Kind::TextBox && c->font().underline;
  EXPECT_EQ(underlined, 6);

  auto& mode = form.get<TextBox>(u"TX_Mode");
  EXPECT_EQ(to_utf8(mode.Text()), "ﾓｰﾄﾞ");
  // Neither the mode box nor the message box may stop the Tab key, since they show state and take
  // no entry.
  EXPECT_FALSE(mode.TabStop());
  EXPECT_FALSE(form.get<TextBox>(u"TX_Message").TabStop());
  EXPECT_EQ(form.get<TextBox>(u"TX_CursorRest").BorderStyle(), 0);
  EXPECT_EQ(form.get<TextBox>(u"TX_CursorRest").font().size, 13.5);
  EXPECT_EQ(form.get<CommandButton>(u"CM_Execute").font().size, 9.75);
  EXPECT_EQ(form.get<CommandButton>(u"CM_Cancel").BackColor(), 0x000080);
}

TEST_F(FormTest, LabelsAsDesigned) {
  const std::map<std::u16string, std::u16string> captions = {
      {u"Label1", u"伝票番号"},
      {u"Label4", u"顧客"},
      {u"Label2", u"貸出日"},
      {u"Label13", u"No."},
      {u"Label3", u"ビデオコード  /  名称 "},
      {u"Label5", u"料金 / 期間"},
      {u"Label6", u"予納金"},
      {u"Label7", u"返却日"},
      {u"Label8", u"清算金"},
      {u"Label12", u"予納計"},
      {u"Label9", u"清算計"},
  };
  for (const auto& [name, caption] : captions) {
    SCOPED_TRACE(to_utf8(name));
    auto& l = form.get<Label>(name);
    EXPECT_EQ(to_utf8(l.Caption()), to_utf8(caption));
    // Column headings are recognised by their position alone, the row at 720. Label5 is there and
    // must be white on dark blue, centred and bordered; Label1 at 180 must be transparent, dark
    // red and left-aligned. Moving a heading in the design means changing this number too.
    const bool heading = l.Top() == 720;
    EXPECT_EQ(l.transparent(), !heading);
    EXPECT_EQ(l.border(), heading);
    EXPECT_EQ(l.ForeColor(), heading ? 0xFFFFFF : 0x000080);
    // A transparent label does not paint its background, so the colour is compared for headings
    // only.
    if (heading) {
      EXPECT_EQ(l.BackColor(), 0x800000);
    }
    EXPECT_EQ(l.Alignment(), heading ? vbCenter : vbLeftJustify);
  }
  const Font& f = form.get<Label>(u"Label1").font();
  EXPECT_TRUE(f.bold && f.underline);
  EXPECT_TRUE(form.get<Label>(u"HD_顧客氏名").transparent());
  // The customer's name starts out empty; it is derived once a customer code has been entered.
  EXPECT_TRUE(form.get<Label>(u"HD_顧客氏名").Caption().empty());
}

TEST_F(FormTest, MenusInOrderWithAccessKeysAndShortcuts) {
  const qx::testing::MenuTable kMenus = {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｱ)", {'I', CtrlMask}},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", {'Z', CtrlMask}},
        {u"MN_DeleteDE", u"明細行削除(&D&ｻ)", {'M', CtrlMask}},
        {u"MN_InsertDe", u"明細行挿入(&N&ｿ)", {'N', CtrlMask}},
        {u"MN_UnDoDE", u"明細行復元(&R&ﾌ)", {'R', CtrlMask}},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", {VK_F11, 0}},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", {'X', CtrlMask}},
        {u"MN_Copy", u"コピー(&C&ｺ)", {'C', CtrlMask}},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", {'V', CtrlMask}}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Slist", u"候補の一覧(&L&ﾆ)...", {VK_F6, 0}},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"登録／実行(&E&ﾄ)", {VK_F12, 0}},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"貸出し(&R&ｶ)", {VK_F7, 0}},
        {u"MN_SelectCm", u"伝票の選択(&S&ｾ)...", {VK_F5, 0}},
        {u"MN_Indicate", u"伝票の参照(&I&ｻ)", {VK_F8, 0}},
        {u"MN_UpdateC", u"返却受付け(&B&ﾍ)", {VK_F9, 0}},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"伝票の削除(&D&ｻ)", {'D', CtrlMask}}}},
      {{u"MN_DataMn", u" データ(&D&ﾃ)"},
       {{u"MN_First", u"先頭(&F&ｾ)", {VK_F1, 0}},
        {u"MN_Prev", u"前(&P&ﾏ)", {VK_F2, 0}},
        {u"MN_NextCm", u"次(&N&ﾂ)", {VK_F3, 0}},
        {u"MN_Last", u"最終(&L&ｻ)", {VK_F4, 0}}}},
      {{u"HelpMn", u"ヘルプ(&H&ﾙ)"}, {{u"MN_WinHelp", u"操作法(&O&ｿ)...", {VK_F1, CtrlMask}}}},
  };
  qx::testing::ExpectMenus(form, kMenus);
}

// The keys the help text names beside the menus' entries are the keys those entries bind.
TEST_F(FormTest, TheHelpTextNamesEachMenuKeyAsBound) {
  // The help text is checked against the form itself, so a changed shortcut has to be changed in
  // the form, in kMenus and in the help text together.
  qx::apps::test::ExpectHelpKeysAreTheMenus(form, QX_HELP_TEXT);
}

TEST_F(FormTest, EveryControlTheClerkSeesLiesInsideTheWindow) {
  // TX_CursorRest is exempt because it sits at 30120, 30120, far outside the window of 8910 by
  // 5565. Other controls placed outside should fail here.
  qx::apps::test::ExpectEveryControlInsideTheWindow(form, {u"TX_CursorRest"});
}

}  // namespace
}  // namespace qx::video_rental
