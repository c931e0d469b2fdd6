/*
 * Builds the entry form without running the program and compares it with tables of what the window
 * should show: places, texts, colours, fonts, stacking, tab order and menus. Every test gets a
 * fresh form in its own session, so the tests share no state but the constant tables. Controls are
 * found by name, with index 0 for the designed row of a body column. The values are those before
 * any load, so the boxes still hold their design texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/tests/form_checks.h"
#include "apps/order-entry/form.h"
#include "platform/forms/forms.h"
#include "platform/testing/tests/menus.h"
#include "platform/text/text.h"

namespace qx::order_entry::test {
namespace {

using namespace qx::forms;
using qx::text::to_utf8;

// The session is declared first because BuildForm needs it, and the form is held by reference for
// as long as the test runs.
class FormTest : public ::testing::Test {
 protected:
  Session session;
  Form& form = BuildForm(session);
};

// Where one control belongs. The left and top count from the container, so the message label at 0,
// 60 lies 5280 below the top of the form, inside a picture at 5220.
struct Placed {
  const char16_t* name;
  Kind kind;
  // -1 stands for a control that is in no array.
  int index;                     // 0: element 0 of a control array
  const char16_t* container;     // null: the form
  // Neighbouring body columns overlap by 15: the line number ends at 300 + 495 = 795 and the
  // product code starts at 780. The cursor rest at 30120 lies far outside the window.
  int left, top, width, height;  // within the container
};

// Every control of the form but the menus, where the window shows it.
const Placed kPlaced[] = {
    {u"HD_受注コード", Kind::TextBox, -1, nullptr, 3420, 660, 852, 360},
    {u"HD_受注日付", Kind::TextBox, -1, nullptr, 6780, 660, 1335, 360},
    {u"HD_発注元コード", Kind::TextBox, -1, nullptr, 2580, 1020, 852, 360},
    {u"HD_発注元名称", Kind::TextBox, -1, nullptr, 5100, 1080, 3012, 360},
    {u"BD_明細番号", Kind::TextBox, 0, nullptr, 300, 1920, 495, 360},
    {u"BD_商品コード", Kind::TextBox, 0, nullptr, 780, 1920, 1095, 360},
    {u"BD_商品名称", Kind::TextBox, 0, nullptr, 1860, 1920, 2655, 360},
    {u"BD_受注個数", Kind::TextBox, 0, nullptr, 4500, 1920, 735, 360},
    {u"BD_商品単価", Kind::TextBox, 0, nullptr, 5220, 1920, 1095, 360},
    {u"BD_受注金額", Kind::TextBox, 0, nullptr, 6300, 1920, 1815, 360},
    {u"TL_注釈", Kind::TextBox, -1, nullptr, 1080, 4800, 3072, 360},
    {u"TL_受注合計金額", Kind::TextBox, -1, nullptr, 6060, 4800, 2052, 360},
    {u"TX_CursorRest", Kind::TextBox, -1, nullptr, 30120, 30120, 255, 405},
    {u"TX_Mode", Kind::TextBox, -1, nullptr, 300, 660, 612, 360},
    {u"FM_Picture1", Kind::PictureBox, -1, nullptr, 0, 0, 8535, 555},
    {u"FM_Picture2", Kind::PictureBox, -1, u"FM_Picture1", 30, 30, 8485, 515},
    {u"FM_Picture3", Kind::PictureBox, -1, nullptr, 0, 5220, 8535, 375},
    {u"TX_Message", Kind::Label, -1, u"FM_Picture3", 0, 60, 8475, 180},
    {u"VS_Scrl", Kind::VScrollBar, -1, nullptr, 8220, 2520, 252, 876},
    {u"TM_StartUp", Kind::Timer, -1, nullptr, 0, 0, 0, 0},
    {u"CS_発注元コード", Kind::CommandButton, -1, nullptr, 2040, 1020, 555, 360},
    {u"CS_商品コード", Kind::CommandButton, -1, nullptr, 1320, 1560, 555, 255},
    {u"Label1", Kind::Label, -1, nullptr, 1800, 720, 1575, 255},
    {u"Label2", Kind::Label, -1, nullptr, 5640, 720, 1095, 255},
    {u"Label4", Kind::Label, -1, nullptr, 360, 1140, 1575, 315},
    {u"Label11", Kind::Label, -1, nullptr, 3960, 1140, 1095, 255},
    {u"Label13", Kind::Label, -1, nullptr, 300, 1560, 495, 255},
    {u"Label3", Kind::Label, -1, nullptr, 780, 1560, 555, 255},
    {u"Label5", Kind::Label, -1, nullptr, 1860, 1560, 2655, 255},
    {u"Label7", Kind::Label, -1, nullptr, 4500, 1560, 735, 255},
    {u"Label6", Kind::Label, -1, nullptr, 5220, 1560, 1095, 255},
    {u"Label8", Kind::Label, -1, nullptr, 6300, 1560, 1815, 255},
    {u"Label10", Kind::Label, -1, nullptr, 240, 4860, 855, 255},
    {u"Label9", Kind::Label, -1, nullptr, 4440, 4860, 1575, 255},
};

// Works in both directions: each row of the table must be found on the form, and the count at the
// end finds controls that the table does not have.
TEST_F(FormTest, HasEveryControlWhereTheWindowShowsIt) {
  for (const Placed& p : kPlaced) {
    SCOPED_TRACE(to_utf8(p.name));
    Control* c = form.control(p.name, p.index);
    // Stops the test on a missing control, since the checks below go through the pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind(), p.kind);
    EXPECT_EQ(c->Container(), p.container ? form.control(p.container) : nullptr);
    // Compared as one vector, so that a failure shows the four numbers together.
    EXPECT_EQ(std::vector({c->Left(), c->Top(), c->Width(), c->Height()}),
              std::vector({p.left, p.top, p.width, p.height}));
    // Only element 0 of a body array is designed; the load adds the other rows.
    if (p.index == 0) {
      EXPECT_EQ(form.array(p.name).size(), 1u);
    }
  }
  // Menus are controls too, but they have no place in the window and are checked in a test of
  // their own.
  size_t menus = 0;
  for (Control* c : form.controls()) menus += c->kind() == Kind::Menu;
  // The strip's buttons are not in kPlaced and have their own test, so they are added here: 34
  // rows and 15 buttons make 49 controls.
  EXPECT_EQ(form.controls().size() - menus, std::size(kPlaced) + kCommandButtons.size())
      << "a control the window lacks";
}

TEST_F(FormTest, TheEntryControlsComeFirstInControlIndexOrderThenTheCursorRest) {
  // The expected order is joined from the form's own lists of head, body and tail, so moving a
  // name within one of them changes what is expected here.
  std::vector<std::u16string_view> want(kHeadControls.begin(), kHeadControls.end());
  want.insert(want.end(), kBodyColumns.begin(), kBodyColumns.end());
  want.insert(want.end(), kTailControls.begin(), kTailControls.end());
  want.push_back(u"TX_CursorRest");
  const auto order = form.tab_order();
  // Further controls may follow in the tab order; this only makes sure that the indexing below
  // stays in range.
  ASSERT_GE(order.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(to_utf8(order[i]->Name()), to_utf8(want[i])) << i;
}

// The properties of the form itself. Its bold font matters to the other tests, which check which
// controls keep it and which do not.
TEST_F(FormTest, WindowAsDesigned) {
  EXPECT_EQ(to_utf8(form.Name()), "FR_受注業務");
  EXPECT_EQ(to_utf8(form.Caption()), "受注計上");
  EXPECT_EQ(std::vector({form.Left(), form.Top(), form.Width(), form.Height()}),
            std::vector({645, 1800, 8550, 5610}));
  EXPECT_EQ(form.BackColor(), 0xC0C0C0);
  EXPECT_EQ(form.ForeColor(), 0x000080);
  EXPECT_EQ(to_utf8(form.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(form.font().size, 12);
  EXPECT_TRUE(form.font().bold);
  EXPECT_FALSE(form.control_box);
  EXPECT_FALSE(form.max_button);
  EXPECT_EQ(to_utf8(form.Icon()), "mefra.xpm");

  auto& timer = form.get<Timer>(u"TM_StartUp");
  // The interval is set in the design, but the timer is off and so has no tick due. The interval
  // agrees with the one in the screen definition.
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1);
  EXPECT_EQ(timer.due(), -1);
}

// How one entry box should look. The text colour and the multi-line mark have defaults because
// just one box differs in each.
struct BoxLook {
  const char16_t* name;
  const char16_t* text;  // the design text
  // The length is four above the display length in the item's statement: 6 becomes 10 for the slip
  // number and 14 becomes 18 for the amount. The note has 0 in both.
  int max_length, alignment;
  bool underline;  // takes input
  bool multi_line = false;
  Color fore = 0x000000;
};

// Goes through the twelve boxes of head, body and tail, then counts the underlined ones over the
// whole form, and last looks at the two boxes that are not items.
TEST_F(FormTest, EntryBoxesShowTheirDesignTextsInTheirLooks) {
  const BoxLook kBoxes[] = {
      {u"HD_受注コード", u"000000", 10, vbLeftJustify, true},
      {u"HD_受注日付", u"YYYY-MM-DD", 14, vbLeftJustify, true},
      {u"HD_発注元コード", u"@@@@@@", 10, vbLeftJustify, true},
      {u"HD_発注元名称", u"発注元の名前が出るところ", 28, vbLeftJustify, false},
      {u"BD_明細番号", u"##0", 7, vbRightJustify, false},
      {u"BD_商品コード", u"@@@@@@@@", 12, vbLeftJustify, true},
      {u"BD_商品名称", u"商品名あいうえおかき", 24, vbLeftJustify, false, true},
      {u"BD_受注個数", u"#,##0", 9, vbRightJustify, true},
      {u"BD_商品単価", u"\\###,##0", 12, vbRightJustify, true},
      {u"BD_受注金額", u"\\#,###,###,##0", 18, vbRightJustify, true},
      {u"TL_注釈", u"備考欄いろはにほへとちりぬるをわかよたれそつねならむうい", 0, vbLeftJustify,
       true, false, 0x400000},
      {u"TL_受注合計金額", u"\\###,###,###,##0", 20, vbRightJustify, false},
  };
  for (const BoxLook& b : kBoxes) {
    SCOPED_TRACE(to_utf8(b.name));
    // The body boxes are arrays with one designed element, which is told from the name's
    // beginning.
    const int index = std::u16string_view(b.name).starts_with(u"BD_") ? 0 : -1;
    auto& box = form.get<TextBox>(b.name, index);
    EXPECT_EQ(to_utf8(box.Text()), to_utf8(b.text));
    EXPECT_EQ(box.MaxLength(), b.max_length);
    EXPECT_EQ(box.Alignment(), b.alignment);
    EXPECT_EQ(box.MultiLine(), b.multi_line);
    EXPECT_EQ(box.font().underline, b.underline);
    // The form's font is bold, so each box must have a font setting of its own.
    EXPECT_FALSE(box.font().bold);
    EXPECT_EQ(to_utf8(box.font().name), "ＭＳ ゴシック");
    EXPECT_EQ(box.font().size, 12);
    EXPECT_EQ(box.BackColor(), 0xFFFFFF);
    EXPECT_EQ(box.ForeColor(), b.fore);
    // The input method is off in every box but the free-text note, where it types hiragana.
    EXPECT_EQ(box.IMEMode(), std::u16string_view(b.name) == u"TL_注釈" ? 4 : 3);
    // The amounts' mark is the code page's yen sign, one byte, not a full-width one.
    if (b.text[0] == u'\\') {
      // The conversion can fail, so the result is tested before its first byte is read.
      const std::optional<std::string> bytes = qx::text::to_cp932(box.Text());
      ASSERT_TRUE(bytes.has_value());
      EXPECT_EQ(bytes->front(), '\x5C');
    }
  }
  // Eight items take input, and they alone are underlined.
  int underlined = 0;
  // Runs over the form and not the table, so an underlined box missing from the table would be
  // counted too. The test of the kind leaves out Label1, which is also underlined.
  for (Control* c : form.controls())
    underlined += c->kind() == Kind::TextBox && c->font().underline;
  // Three in the head, four in the body and the note in the tail.
  EXPECT_EQ(underlined, 8);

  auto& mode = form.get<TextBox>(u"TX_Mode");
  EXPECT_EQ(to_utf8(mode.Text()), "ﾓｰﾄﾞ");
  EXPECT_EQ(mode.BackColor(), 0xE0FFFF);
  auto& rest = form.get<TextBox>(u"TX_CursorRest");
  EXPECT_EQ(rest.BorderStyle(), 0);
  EXPECT_EQ(to_utf8(rest.font().name), "System");
  EXPECT_EQ(rest.font().size, 13.5);
}

// Pairs the faces with kCommandButtons by position, so both lists must keep the same order. Some
// captions occur twice and could not serve to find a button.
TEST_F(FormTest, FifteenOneKanjiButtonsLieOnTheStripInFrontOfItsPanel) {
  const struct {
    const char16_t* caption;
    int left;
  } kFaces[] = {{u"初", 300},  {u"削", 600},  {u"挿", 900},  {u"復", 1260}, {u"登", 1740},
                {u"初", 2040}, {u"追", 2520}, {u"選", 2820}, {u"表", 3120}, {u"更", 3420},
                {u"削", 3900}, {u"頭", 4320}, {u"前", 4620}, {u"次", 4920}, {u"尾", 5220}};
  // Fails the build when a button is added to one list only, as the loop below uses one index for
  // both.
  static_assert(std::size(kFaces) == kCommandButtons.size());
  Control* strip = form.control(u"FM_Picture1");
  // Kept in a variable because the positions compared below must come from the same container.
  const auto stacking = form.z_order();
  // Gives the position of a control in the stacking order, where a later one is drawn in front of
  // an earlier one.
  const auto place = [&](const Control* c) {
    return std::find(stacking.begin(), stacking.end(), c);
  };
  for (size_t i = 0; i < kCommandButtons.size(); ++i) {
    SCOPED_TRACE(to_utf8(kCommandButtons[i]));
    auto& b = form.get<CommandButton>(kCommandButtons[i]);
    EXPECT_EQ(to_utf8(b.Caption()), to_utf8(kFaces[i].caption));
    // The buttons are 315 wide and stand 300 apart within a group, so neighbours overlap by 15; a
    // larger step, as from 900 to 1260, begins a new group.
    EXPECT_EQ(std::vector({b.Left(), b.Top(), b.Width(), b.Height()}),
              std::vector({kFaces[i].left, 120, 315, 315}));
    EXPECT_EQ(b.Container(), strip);
    EXPECT_EQ(b.font().size, 8.25);
    EXPECT_FALSE(b.font().bold);
    // The dark-red panel shares the strip: drawn over the buttons it would hide them.
    EXPECT_GT(place(&b), place(form.control(u"FM_Picture2")));
  }
  // The two list buttons stand on the form beside their fields and share a caption, so they are
  // found by name. Unlike the buttons on the strip they are bold.
  for (const char16_t* list : {u"CS_発注元コード", u"CS_商品コード"}) {
    SCOPED_TRACE(to_utf8(list));
    auto& b = form.get<CommandButton>(list);
    EXPECT_EQ(to_utf8(b.Caption()), "一覧");
    EXPECT_EQ(b.font().size, 8.25);
    EXPECT_TRUE(b.font().bold);
  }
}

// The label lets the picture's white show through, so the background is checked on the picture and
// the text on the label.
TEST_F(FormTest, TheMessageLineIsATransparentLabelInTheWhiteBottomPicture) {
  auto& area = form.get<PictureBox>(u"FM_Picture3");
  auto& message = form.get<Label>(u"TX_Message");
  // The sum of the tops below makes sense only when the label really lies in this picture.
  ASSERT_EQ(message.Container(), &area);
  EXPECT_EQ(area.BackColor(), 0xFFFFFF);
  EXPECT_EQ(to_utf8(message.Caption()), " エラーやプロンプトのメッセージが出るところです。");
  EXPECT_EQ(message.ForeColor(), 0x0000FF);
  EXPECT_TRUE(message.transparent());
  EXPECT_EQ(message.font().size, 9);
  EXPECT_FALSE(message.font().bold);
  // Within the window's client area, under the slip's tail.
  EXPECT_LE(area.Top() + message.Top() + message.Height(), form.Height());
  EXPECT_GT(area.Top(), form.get<TextBox>(u"TL_注釈").Top());
}

// One flag splits the twelve labels into two looks: six column headers with border, fill and
// centred text, and six transparent captions at the left of their space.
TEST_F(FormTest, LabelsAndColumnHeadersAsDesigned) {
  const struct {
    const char16_t* name;
    const char16_t* caption;
    bool header;
  } kLabels[] = {
      {u"Label1", u"受注伝票番号", false}, {u"Label2", u"受注日付", false},
      {u"Label4", u"発注元コード", false}, {u"Label11", u"発注元名", false},
      {u"Label13", u"No.", true},          {u"Label3", u"商品", true},
      {u"Label5", u"商品名", true},        {u"Label7", u"個数", true},
      {u"Label6", u"単価", true},          {u"Label8", u"金額", true},
      {u"Label10", u"備考欄", false},      {u"Label9", u"受注合計金額", false},
  };
  for (const auto& d : kLabels) {
    SCOPED_TRACE(to_utf8(d.name));
    auto& l = form.get<Label>(d.name);
    EXPECT_EQ(to_utf8(l.Caption()), to_utf8(d.caption));
    EXPECT_EQ(l.transparent(), !d.header);
    EXPECT_EQ(l.border(), d.header);
    EXPECT_EQ(l.ForeColor(), d.header ? 0xFFFFFF : 0x000080);
    // A transparent label shows what is behind it, so its own background is not checked.
    if (d.header) {
      EXPECT_EQ(l.BackColor(), 0x000080);
    }
    EXPECT_EQ(l.Alignment(), d.header ? vbCenter : vbLeftJustify);
    // Captions on the form take its bold font; the headers are regular.
    EXPECT_EQ(to_utf8(l.font().name), "ＭＳ ゴシック");
    EXPECT_EQ(l.font().size, 12);
    EXPECT_EQ(l.font().bold, !d.header);
    // The caption of the slip number is the one label that is underlined.
    EXPECT_EQ(l.font().underline, std::u16string_view(d.name) == u"Label1");
  }
}

TEST_F(FormTest, MenusInOrderWithAccessKeysAndShortcuts) {
  // An entry without braces at its end has no shortcut, such as the separators and 終了. Most
  // captions carry two access keys, a Latin letter and a half-width kana. Blanks at the start or
  // end of a caption belong to it, and F1 appears twice, once plain and once with Ctrl.
  const qx::testing::MenuTable kMenus = {
      {{u"MN_Ctrl", u"主操作(&F&ｼ)"},
       {{u"MN_Hardcopy", u"ハードコピー(&P&ﾊ)", {'P', CtrlMask}}, {u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｱ)", {'I', CtrlMask}},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", {'Z', CtrlMask}},
        {u"MN_ClearDE", u"明細行初期化(&B&ﾒ)", {'L', CtrlMask}},
        {u"MN_DeleteDE", u"明細行削除(&D&ｻ)", {'M', CtrlMask}},
        {u"MN_InsertDE", u"明細行挿入(&N&ｿ)", {'N', CtrlMask}},
        {u"MN_UnDoDe", u"明細行復元(&R&ﾓ) ", {'R', CtrlMask}},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", {VK_F11, 0}},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", {'X', CtrlMask}},
        {u"MN_Copy", u"コピー(&C&ｺ)", {'C', CtrlMask}},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", {'V', CtrlMask}}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Slist", u"候補の一覧(&L&ﾆ)...", {VK_F6, 0}},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"マスタ登録(&E&ﾄ)", {VK_F12, 0}},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"データ追加(&A&ｱ)", {VK_F7, 0}},
        {u"MN_SelectCm", u"データ選択(&S&ｾ)...", {VK_F5, 0}},
        {u"MN_Indicate", u"データ表示(&I&ﾋ)", {VK_F8, 0}},
        {u"MN_UpdateC", u"データ更新(&U&ｺ)", {VK_F9, 0}},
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
  // A shortcut changed on the form therefore needs the same change in the help text.
  qx::apps::test::ExpectHelpKeysAreTheMenus(form, QX_MEFRA_HELP);
}

TEST_F(FormTest, EveryControlTheClerkSeesLiesInsideTheWindow) {
  // The cursor rest is left out because it is placed at 30120, 30120, while the form is only 8550
  // wide and 5610 high.
  qx::apps::test::ExpectEveryControlInsideTheWindow(form, {u"TX_CursorRest"});
}

}  // namespace
}  // namespace qx::order_entry::test
