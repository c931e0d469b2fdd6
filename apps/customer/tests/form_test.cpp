/*
 * Holds the customer window, as BuildForm makes it and before any program runs on it, against
 * tables written out by hand: places, colours, fonts, design texts, tab order, buttons, labels and
 * menus. Each test case builds a form of its own, so no case sees what another changed. The tables
 * also check one another: the rows of kPlaced give the expected number of controls, and kBoxes and
 * kButtons must follow the order of kHeadControls and kCommandButtons. A change to the design
 * therefore usually needs a change in more than one place here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/tests/form_checks.h"
#include "apps/customer/form.h"
#include "platform/forms/forms.h"
#include "platform/testing/tests/menus.h"
#include "platform/text/text.h"

namespace qx::customer::test {
namespace {

using namespace qx::forms;
using qx::text::to_utf8;

// Values with the top bit set name a system colour by its index; the others are plain colours with
// blue in the high byte and red in the low one, so 0xE0FFFF is a light yellow and not a light
// cyan.
constexpr Color kWindowText = 0x80000008, kButtonFace = 0x8000000F, kButtonText = 0x80000012;
constexpr Color kGrey = 0xC0C0C0, kLightYellow = 0xE0FFFF;

class FormTest : public ::testing::Test {
 protected:
  Session session;
  // Built from `session`, so the session has to be declared before it: members are initialised in
  // the order of their declaration.
  Form& form = BuildForm(session);
};

// A control's name for a test case: "Label4_2" for element 2 of the array Label4.
std::string CaseName(const char16_t* name, int index) {
  // GoogleTest wants each case name once and only letters, digits and underscores in it. The four
  // elements of Label4 would otherwise share a name, and the form "Label4(2)" used in printed
  // messages would not be allowed.
  return to_utf8(name) + (index >= 0 ? "_" + std::to_string(index) : "");
}

// All four numbers in one vector, so that a single comparison prints the whole place when it
// fails.
std::vector<int> Place(const Control& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

TEST_F(FormTest, WindowAsDesigned) {
  EXPECT_EQ(to_utf8(form.Name()), "FR_Walnu");
  EXPECT_EQ(to_utf8(form.Caption()), "ＦＡＡ０１０２");
  EXPECT_EQ(std::vector({form.Left(), form.Top(), form.Width(), form.Height()}),
            std::vector({795, 1875, 7365, 4530}));
  EXPECT_EQ(form.BackColor(), kGrey);
  EXPECT_EQ(form.ForeColor(), kWindowText);
  EXPECT_EQ(to_utf8(form.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(form.font().size, 12);
  EXPECT_FALSE(form.font().bold);
  EXPECT_FALSE(form.control_box);
  EXPECT_FALSE(form.max_button);
  EXPECT_EQ(to_utf8(form.Icon()), "walnu.xpm");
}

TEST_F(FormTest, TheEntryBoxesComeFirstInPositionOrderThenTheCursorRest) {
  qx::apps::test::ExpectEntryBoxesThenCursorRest(form, kHeadControls);
  // The ten entry boxes hold the tab positions 0 to 9, which leaves 10 for the cursor rest.
  EXPECT_EQ(form.get<TextBox>(u"TX_CursorRest").TabIndex(), 10);
}

TEST_F(FormTest, TheEntryBoxesAreTabStopsAndTheScreensOwnBoxesAreNot) {
  // The mode, message and cursor-rest boxes take the focus only when the screen gives it.
  for (const char16_t* name : {u"TX_CursorRest", u"TX_Mode", u"TX_Message"}) {
    EXPECT_FALSE(form.get<TextBox>(name).TabStop()) << to_utf8(name);
  }
  for (std::u16string_view name : kHeadControls) {
    EXPECT_TRUE(form.get<TextBox>(name).TabStop()) << to_utf8(name);
  }
}

// One expected control. Several rows may carry the same name as long as their index differs, as
// the rows of Label4 do.
struct Placed {
  const char16_t* name;
  Kind kind;
  int index;  // -1: not an element of a control array
  int left, top, width, height;
};

void PrintTo(const Placed& p, std::ostream* os) {
  *os << to_utf8(p.name);
  if (p.index >= 0) *os << "(" << p.index << ")";
}

// Every control of the form but the menus and the timer, where the window shows it.
const Placed kPlaced[] = {
    {u"HD_ToDay", Kind::TextBox, -1, 5820, 120, 1335, 360},
    {u"HD_WalnuCd", Kind::TextBox, -1, 1320, 720, 615, 360},
    {u"HD_WalnuNm", Kind::TextBox, -1, 1320, 1200, 3975, 360},
    {u"HD_WalnuKn", Kind::TextBox, -1, 4140, 720, 3015, 360},
    {u"HD_WalnuUb", Kind::TextBox, -1, 1320, 1680, 1095, 360},
    {u"HD_WalnuJu1", Kind::TextBox, -1, 3180, 1680, 3975, 360},
    {u"HD_WalnuJu2", Kind::TextBox, -1, 3180, 2160, 2055, 360},
    {u"HD_Tantou", Kind::TextBox, -1, 1320, 2640, 2535, 360},
    {u"HD_WalnuTel", Kind::TextBox, -1, 5460, 2640, 1695, 360},
    {u"HD_WalnuFax", Kind::TextBox, -1, 5460, 3120, 1695, 360},
    {u"TX_CursorRest", Kind::TextBox, -1, 30120, 30120, 255, 405},
    {u"TX_Mode", Kind::TextBox, -1, 240, 120, 615, 360},
    {u"TX_Message", Kind::TextBox, -1, 0, 4140, 7335, 345},
    {u"Label2", Kind::Label, -1, 1380, 180, 4035, 375},
    {u"Label4", Kind::Label, 0, 240, 780, 855, 315},
    {u"Label3", Kind::Label, -1, 3780, 780, 315, 315},
    {u"Label11", Kind::Label, -1, 240, 1260, 1095, 315},
    {u"Label5", Kind::Label, -1, 240, 1740, 1035, 315},
    {u"Label6", Kind::Label, -1, 2580, 1740, 555, 315},
    {u"Label4", Kind::Label, 1, 240, 2700, 855, 315},
    {u"Label4", Kind::Label, 2, 4380, 2700, 1095, 315},
    {u"Label4", Kind::Label, 3, 4440, 3180, 975, 255},
    {u"CM_First", Kind::CommandButton, -1, 180, 3600, 660, 420},
    {u"CM_Prev", Kind::CommandButton, -1, 900, 3600, 660, 420},
    {u"CM_NextCm", Kind::CommandButton, -1, 1620, 3600, 660, 420},
    {u"CM_Last", Kind::CommandButton, -1, 2340, 3600, 660, 420},
    {u"CM_FirstS", Kind::CommandButton, -1, 3120, 3600, 660, 420},
    {u"Cm_PrevS", Kind::CommandButton, -1, 3840, 3600, 660, 420},
    {u"CM_Help", Kind::CommandButton, -1, 4560, 3600, 660, 420},
    {u"CM_Execute", Kind::CommandButton, -1, 5280, 3600, 660, 420},
    {u"PageIndi", Kind::Label, -1, 6300, 3660, 855, 315},
};

class PlacedTest : public FormTest, public ::testing::WithParamInterface<Placed> {};

TEST_P(PlacedTest, LiesWhereTheWindowShowsIt) {
  const Placed& p = GetParam();
  // Looked up through the base class so that the kind can be checked as well; the null check stops
  // the test before a missing control is used.
  Control* c = form.control(p.name, p.index);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind(), p.kind);
  // No container means that the control sits directly on the form, so its place counts from the
  // form's own corner.
  EXPECT_EQ(c->Container(), nullptr);
  EXPECT_EQ(Place(*c), std::vector({p.left, p.top, p.width, p.height}));
}

INSTANTIATE_TEST_SUITE_P(FormControls, PlacedTest, ::testing::ValuesIn(kPlaced),
                         [](const auto& info) {
                           // The index has to be part of the name here because Label4 comes up
                           // four times in the table.
                           return CaseName(info.param.name, info.param.index);
                         });

TEST_F(FormTest, HasNoControlBeyondTheDesignedOnes) {
  size_t menus = 0;
  // Menu entries are listed among the controls too. They are taken off the count because they have
  // a table and a test of their own.
  for (Control* c : form.controls()) menus += c->kind() == Kind::Menu;
  // The placed controls, the line and the timer.
  EXPECT_EQ(form.controls().size() - menus, std::size(kPlaced) + 2);
  // Elements 0 to 3, each with a row in kPlaced.
  EXPECT_EQ(form.array(u"Label4").size(), 4u);
}

struct BoxCase {
  const char16_t* name;
  const char16_t* text;  // the design text
  // Each max_length is four more than the width of the same item in ItemStatements(): the code is
  // 4 wide and its box takes 8, the name is 32 wide and its box takes 36. Widening an item means
  // changing both. The ime_mode is 4 for the name, address and person boxes, 6 for the reading and
  // 3 for the rest.
  int max_length, ime_mode;
  // The usual colours of an entry box; a row gives its own only where it differs. A row that needs
  // another text colour has to state the background too, since the values are filled in order.
  Color back = kLightYellow, fore = kWindowText;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << to_utf8(c.name); }

const BoxCase kBoxes[] = {
    {u"HD_ToDay", u"1999-12-31", 14, 3, kGrey},
    {u"HD_WalnuCd", u"@@@@", 8, 3, kLightYellow, 0x000000},
    {u"HD_WalnuNm", u"得意先名901234567890123456789012", 36, 4},
    {u"HD_WalnuKn", u"ｶﾅ3456789012345678901234", 28, 6, kLightYellow, 0x000040},
    {u"HD_WalnuUb", u"123-4567", 12, 3},
    {u"HD_WalnuJu1", u"住所5678901234567890123456789012", 36, 4},
    {u"HD_WalnuJu2", u"住所567890123456", 20, 4},
    {u"HD_Tantou", u"担当者名901234567890", 24, 4},
    {u"HD_WalnuTel", u"090-1234-5678", 17, 3},
    {u"HD_WalnuFax", u"090-1234-5678", 17, 3},
};

class EntryBoxTest : public FormTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(EntryBoxTest, LooksAsDesigned) {
  const BoxCase& c = GetParam();
  auto& box = form.get<TextBox>(c.name);
  // The design text is still in the box because no program has started on this form.
  EXPECT_EQ(to_utf8(box.Text()), to_utf8(c.text));
  EXPECT_EQ(box.MaxLength(), c.max_length);
  EXPECT_EQ(box.IMEMode(), c.ime_mode);
  EXPECT_EQ(box.Alignment(), vbLeftJustify);
  EXPECT_FALSE(box.MultiLine());
  EXPECT_EQ(box.BorderStyle(), 1);
  EXPECT_EQ(box.BackColor(), c.back);
  EXPECT_EQ(box.ForeColor(), c.fore);
  EXPECT_EQ(to_utf8(box.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(box.font().size, 12);
  // One check for both: either bold or underline makes it fail.
  EXPECT_FALSE(box.font().bold || box.font().underline);
}

INSTANTIATE_TEST_SUITE_P(FormBoxes, EntryBoxTest, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return to_utf8(info.param.name); });

TEST_F(FormTest, TheTableOfBoxesIsTheItemsInPositionOrder) {
  // The loop uses one index for both tables, so it must not run when their sizes differ.
  ASSERT_EQ(std::size(kBoxes), kHeadControls.size());
  for (size_t i = 0; i < kHeadControls.size(); ++i)
    EXPECT_EQ(to_utf8(kBoxes[i].name), to_utf8(kHeadControls[i])) << "position " << i;
}

// The caption includes the function key in brackets, so a button moved to another key needs a new
// caption here.
struct ButtonCase {
  const char16_t* name;
  const char16_t* caption;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << to_utf8(c.name); }

// Full-width letters and half-width blanks, as on the keys' labels.
const ButtonCase kButtons[] = {
    {u"CM_First", u"先頭 (F5)"}, {u"CM_Prev", u"前頁 (F6)"},     {u"CM_NextCm", u"次頁 (F7)"},
    {u"CM_Last", u"最終 (F8)"},  {u"CM_FirstS", u" Ａ   (F9)"},  {u"Cm_PrevS", u"  Ｂ  (F10)"},
    {u"CM_Help", u"案内 (F11)"}, {u"CM_Execute", u"登録 (F12)"},
};

class ButtonTest : public FormTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, NamesItsFunctionKeyInTheSmallProportionalFont) {
  const ButtonCase& c = GetParam();
  auto& b = form.get<CommandButton>(c.name);
  EXPECT_EQ(to_utf8(b.Caption()), to_utf8(c.caption));
  EXPECT_EQ(to_utf8(b.font().name), "ＭＳ Ｐゴシック");
  // 8.25 has an exact binary form, so plain equality works for it.
  EXPECT_EQ(b.font().size, 8.25);
  EXPECT_FALSE(b.font().bold);
  EXPECT_EQ(b.BackColor(), kButtonFace);
  EXPECT_TRUE(b.Enabled() && b.Visible());
}

INSTANTIATE_TEST_SUITE_P(FormButtons, ButtonTest, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return to_utf8(info.param.name); });

TEST_F(FormTest, TheButtonsStandInARowInTheOrderOfTheirKeys) {
  ASSERT_EQ(std::size(kButtons), kCommandButtons.size());
  // The right edge of the button before. The first button ends at 180 + 660 = 840 and the second
  // starts at 900, which leaves a gap of 60; a start at 840 or less would fail. After the last
  // button it is 5280 + 660 = 5940, and the page label must begin beyond that, which it does at
  // 6300.
  int right = 0;
  for (size_t i = 0; i < kCommandButtons.size(); ++i) {
    SCOPED_TRACE(to_utf8(kCommandButtons[i]));
    // Ties the table above, with its captions from F5 to F12, to the order of kCommandButtons.
    EXPECT_EQ(to_utf8(kButtons[i].name), to_utf8(kCommandButtons[i]));
    const auto& b = form.get<CommandButton>(kCommandButtons[i]);
    EXPECT_GT(b.Left(), right) << "overlaps its left neighbour";
    right = b.Left() + b.Width();
  }
  EXPECT_LT(right, form.get<Label>(u"PageIndi").Left());
}

struct LabelCase {
  const char16_t* name;
  int index;
  const char16_t* caption;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
  *os << to_utf8(c.name);
  if (c.index >= 0) *os << "(" << c.index << ")";
}

// The captions that stand beside the entry boxes and share one look. The title and the page label
// look different and are checked by a test of their own.
const LabelCase kLabels[] = {
    {u"Label4", 0, u"得意先"},    {u"Label3", -1, u"ｶﾅ"},     {u"Label11", -1, u"得意先名"},
    {u"Label5", -1, u"郵便番号"}, {u"Label6", -1, u"住所"},   {u"Label4", 1, u"担当者"},
    {u"Label4", 2, u"電話番号"},  {u"Label4", 3, u"FAX番号"},
};

class LabelTest : public FormTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelTest, ShowsItsCaptionInBoldDarkRedOverTheForm) {
  const LabelCase& c = GetParam();
  auto& l = form.get<Label>(c.name, c.index);
  EXPECT_EQ(to_utf8(l.Caption()), to_utf8(c.caption));
  EXPECT_TRUE(l.transparent());
  EXPECT_FALSE(l.border());
  // Red is the low byte, so this is a dark red.
  EXPECT_EQ(l.ForeColor(), 0x000080);
  EXPECT_EQ(to_utf8(l.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(l.font().size, 12);
  EXPECT_TRUE(l.font().bold);
}

INSTANTIATE_TEST_SUITE_P(FormLabels, LabelTest, ::testing::ValuesIn(kLabels), [](const auto& info) {
  return CaseName(info.param.name, info.param.index);
});

TEST_F(FormTest, TheTitleAndThePageLabelAsDesigned) {
  auto& title = form.get<Label>(u"Label2");
  EXPECT_EQ(to_utf8(title.Caption()), "得意先情報の登録／変更");
  EXPECT_TRUE(title.transparent());
  EXPECT_EQ(to_utf8(title.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(title.font().size, 18);

  auto& page = form.get<Label>(u"PageIndi");
  EXPECT_EQ(to_utf8(page.Caption()), "999/999");
  EXPECT_TRUE(page.transparent());
  // Checked although the label is transparent and lets the form show through: the property keeps
  // its value either way.
  EXPECT_EQ(page.BackColor(), kButtonFace);
  EXPECT_EQ(page.ForeColor(), kButtonText);
}

TEST_F(FormTest, TheOtherControlsAsDesigned) {
  auto& rest = form.get<TextBox>(u"TX_CursorRest");
  // Without a border, and placed at 30120 in both directions, while the form is 7365 wide and 4530
  // high.
  EXPECT_EQ(rest.BorderStyle(), 0);
  // Off the form, beyond any screen.
  EXPECT_GT(rest.Left(), form.Width());
  EXPECT_GT(rest.Top(), form.Height());

  auto& mode = form.get<TextBox>(u"TX_Mode");
  EXPECT_EQ(to_utf8(mode.Text()), "ﾓｰﾄﾞ");
  EXPECT_EQ(mode.BackColor(), kGrey);

  auto& message = form.get<TextBox>(u"TX_Message");
  EXPECT_EQ(to_utf8(message.Text()), "エラーやプロンプトのメッセージが出力されるところです。");
  EXPECT_TRUE(message.MultiLine());
  EXPECT_EQ(message.BackColor(), 0xFFFFFF);
  EXPECT_EQ(message.ForeColor(), 0x0000C0);

  // A line has two end points instead of a place and a size, so it has no row in kPlaced. It and
  // the timer are the two controls added to the count in HasNoControlBeyondTheDesignedOnes.
  auto& line = form.get<Line>(u"Line1");
  EXPECT_EQ(std::vector({line.X1, line.Y1, line.X2, line.Y2}), std::vector({0, 0, 7320, 0}));

  auto& timer = form.get<Timer>(u"TM_StartUp");
  // The timer is built switched off, with nothing due. Its interval equals timer_ms in the screen
  // definition, so the two have to change together.
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 5);
  EXPECT_EQ(timer.due(), -1);
}

TEST_F(FormTest, MenusInOrderWithAccessKeysAndShortcuts) {
  // Each block is a menu title followed by its entries in order, an entry being its name, its
  // caption and, where it has one, its shortcut as key and shift state. An & in a caption marks
  // the character behind it as an access key; a caption of a single dash is a separator. F1 alone
  // and F1 with Ctrl are two different shortcuts.
  const qx::testing::MenuTable kMenus = {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｱ)", {'I', CtrlMask}},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", {'Z', CtrlMask}},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", {'K', CtrlMask}},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", {'X', CtrlMask}},
        {u"MN_Copy", u"コピー(&C&ｺ)", {'C', CtrlMask}},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", {'V', CtrlMask}}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Execute", u"登録／実行(&R&ﾄ)", {VK_F12, 0}},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"データ追加(&A&ｱ)", {VK_F1, 0}},
        {u"MN_SelectCm", u"データ選択(&S&ｾ)...", {VK_F2, 0}},
        {u"MN_Indicate", u"データ表示(&I&ﾋ)", {VK_F3, 0}},
        {u"MN_UpdateC", u"データ更新(&U&ｺ)", {VK_F4, 0}},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"削除(&D&ｻ)", {'D', CtrlMask}}}},
      {{u"MN_DataMn", u" データ(&D&ﾃ)"},
       {{u"MN_First", u"先頭(&F&ｾ)", {VK_F5, 0}},
        {u"MN_Prev", u"前(&P&ﾏ)", {VK_F6, 0}},
        {u"MN_NextCm", u"次(&N&ﾂ)", {VK_F7, 0}},
        {u"MN_Last", u"最終(&L&ｻ)", {VK_F8, 0}}}},
      {{u"HelpMn", u"ヘルプ(&H&ﾙ)"}, {{u"MN_WinHelp", u"操作法(&O&ｿ)...", {VK_F1, CtrlMask}}}},
  };
  qx::testing::ExpectMenus(form, kMenus);
}

TEST_F(FormTest, NoTwoMenuEntriesShareAShortcutAndF9ToF11AreLeftToTheKeyStep) {
  // Key and shift state of each entry that has a shortcut. A key of 0 means none; such entries are
  // left out, since separators and the like would otherwise count as duplicates of each other.
  std::vector<std::pair<int, int>> keys;
  for (const MenuItem* title : form.menus())
    for (const MenuItem* m : title->items())
      if (m->shortcut().key != 0) keys.emplace_back(m->shortcut().key, m->shortcut().shift);
  // Sorting brings equal pairs side by side, which is what adjacent_find needs to see a duplicate.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  // The screen's key step presses the A, B and help buttons for these; a menu shortcut would
  // take the key first.
  for (int key : {VK_F9, VK_F10, VK_F11}) {
    // Compares the key alone, so a shortcut such as Ctrl+F9 would be refused as well.
    const auto on_key = [&](const std::pair<int, int>& k) { return k.first == key; };
    EXPECT_TRUE(std::none_of(keys.begin(), keys.end(), on_key)) << "F" << key - VK_F1 + 1;
  }
}

// The keys the help text names beside the menus' entries are the keys those entries bind.
TEST_F(FormTest, TheHelpTextNamesEachMenuKeyAsBound) {
  // The keys are taken from the form just built, so a shortcut changed there without the help text
  // fails here.
  qx::apps::test::ExpectHelpKeysAreTheMenus(form, QX_HELP_TEXT);
}

TEST_F(FormTest, EveryControlTheClerkSeesLiesInsideTheWindow) {
  // The cursor rest is the one exception, because it lies outside the window on purpose.
  qx::apps::test::ExpectEveryControlInsideTheWindow(form, {u"TX_CursorRest"});
}

}  // namespace
}  // namespace qx::customer::test
