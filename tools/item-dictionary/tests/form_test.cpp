/*
 * Builds the dictionary form in a new session for each test and compares its properties with the
 * values written here. Two tables drive the parameterized tests: one row per placed control and
 * one per entry box, so a failure names the control concerned. The tables are also checked
 * themselves: the placement table must account for the form's control count, and the box table
 * must match kHeadControls in order. The remaining tests read the window, list, message line,
 * timer and menus directly. No test relies on another having run first, since no form is shared
 * between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/tests/form_checks.h"
#include "platform/forms/forms.h"
#include "platform/testing/tests/menus.h"
#include "platform/text/text.h"
#include "tools/item-dictionary/form.h"

namespace qx::item_dictionary::test {
namespace {

using namespace qx::forms;
using qx::text::to_utf8;

constexpr Color kWindowText = 0x80000008;

// GoogleTest constructs a new fixture object for every test, so lines added to the list in one
// test can't be seen by another.
class FormTest : public ::testing::Test {
 protected:
  Session session;
  // Must stay declared after session: members are initialized in declaration order, and BuildForm
  // needs a session that is already constructed. The fixture holds only a reference to the form.
  Form& form = BuildForm(session);
};

// The order left, top, width, height is the same as in Placed, so one vector comparison covers all
// four and a failure prints them together.
std::vector<int> Place(const Control& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

TEST_F(FormTest, WindowAsDesigned) {
  EXPECT_EQ(to_utf8(form.Name()), "FR_Hovak");
  EXPECT_EQ(to_utf8(form.Caption()), "項目名変換辞書");
  EXPECT_EQ(std::vector({form.Left(), form.Top(), form.Width(), form.Height()}),
            std::vector({1215, 1695, 5595, 5385}));
  EXPECT_EQ(form.BackColor(), 0x808000);
  EXPECT_EQ(form.ForeColor(), kWindowText);
  EXPECT_EQ(to_utf8(form.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(form.font().size, 12);
  EXPECT_FALSE(form.control_box);
  EXPECT_FALSE(form.max_button);
  EXPECT_TRUE(form.KeyPreview());
  EXPECT_EQ(to_utf8(form.Icon()), "hovak.xpm");
}

TEST_F(FormTest, TheEntryBoxesComeFirstInPositionOrderThenTheCursorRest) {
  qx::apps::test::ExpectEntryBoxesThenCursorRest(form, kHeadControls);
  // The three entry boxes come ahead of the rest box, so index 3 leaves 0 to 2 for them.
  EXPECT_EQ(form.get<TextBox>(u"TX_CursorRest").TabIndex(), 3);
}

TEST_F(FormTest, TheEntryBoxesAreTabStopsAndTheScreensOwnBoxesAreNot) {
  for (const char16_t* name : {u"TX_CursorRest", u"TX_Mode", u"TX_Message"})
    EXPECT_FALSE(form.get<TextBox>(name).TabStop()) << to_utf8(name);
  for (std::u16string_view name : kHeadControls)
    EXPECT_TRUE(form.get<TextBox>(name).TabStop()) << to_utf8(name);
}

struct Placed {
  const char16_t* name;
  Kind kind;
  int left, top, width, height;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Placed.
// Without it, a failing case would print the struct as raw bytes instead of the control's name.
void PrintTo(const Placed& p, std::ostream* os) { *os << to_utf8(p.name); }

// Every control of the form but the menus and the timer, where the design puts it.
const Placed kPlaced[] = {
    {u"Label1", Kind::Label, 240, 120, 972, 252},
    {u"HD_Yomikata", Kind::TextBox, 1440, 120, 3732, 360},
    {u"Label2", Kind::Label, 240, 600, 735, 255},
    {u"HD_Nihongo", Kind::TextBox, 1320, 540, 3852, 360},
    {u"Label3", Kind::Label, 240, 960, 735, 255},
    {u"HD_Eisuuji", Kind::TextBox, 240, 1320, 4932, 360},
    {u"List1", Kind::ListBox, 240, 1920, 5175, 2220},
    {u"TX_Message", Kind::TextBox, 0, 4680, 5595, 705},
    {u"TX_Mode", Kind::TextBox, 9600, 6930, 495, 405},
    {u"TX_CursorRest", Kind::TextBox, 30120, 30120, 255, 405},
    {u"VS_Scrl", Kind::VScrollBar, 7920, 600, 255, 390},
};

// Taking FormTest as a base gives every table row its own newly built form.
class PlacedTest : public FormTest, public ::testing::WithParamInterface<Placed> {};

TEST_P(PlacedTest, LiesWhereTheDesignPutsIt) {
  const Placed& p = GetParam();
  Control* c = form.control(p.name);
  // ASSERT rather than EXPECT: a missing control ends the test here, before the pointer is
  // dereferenced below.
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind(), p.kind);
  // A null container means the control isn't nested in another control.
  EXPECT_EQ(c->Container(), nullptr);
  EXPECT_EQ(Place(*c), std::vector({p.left, p.top, p.width, p.height}));
}

// The control's name becomes the test name's suffix. GoogleTest accepts only letters, digits and
// underscores there and requires unique names, so a row's name must keep to that.
INSTANTIATE_TEST_SUITE_P(FormControls, PlacedTest, ::testing::ValuesIn(kPlaced),
                         [](const auto& info) { return to_utf8(info.param.name); });

// PlacedTest catches a control that is missing or moved; this one catches an extra. A control
// added to the form needs a row in kPlaced too.
TEST_F(FormTest, HasNoControlBeyondTheDesignedOnes) {
  size_t menus = 0;
  // The comparison adds 1 for a menu and 0 for anything else. With 11 rows in kPlaced, 12 controls
  // must remain once the menus are subtracted.
  for (Control* c : form.controls()) menus += c->kind() == Kind::Menu;
  // The placed controls and the timer; no command buttons: every command is a menu entry.
  EXPECT_EQ(form.controls().size() - menus, std::size(kPlaced) + 1);
}

struct BoxCase {
  const char16_t* name;
  int max_length;
  bool multi_line;
  int ime_mode;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << to_utf8(c.name); }

// Readings in half-width katakana, item names in Japanese, code names with the input method off.
const BoxCase kBoxes[] = {
    {u"HD_Yomikata", 34, true, 6},
    {u"HD_Nihongo", 64, true, 4},
    {u"HD_Eisuuji", 44, false, 3},
};

class EntryBoxTest : public FormTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(EntryBoxTest, IsEmptyAndLooksAsDesigned) {
  const BoxCase& c = GetParam();
  auto& box = form.get<TextBox>(c.name);
  EXPECT_EQ(to_utf8(box.Text()), "");
  EXPECT_EQ(box.MaxLength(), c.max_length);
  EXPECT_EQ(box.MultiLine(), c.multi_line);
  EXPECT_EQ(box.IMEMode(), c.ime_mode);
  EXPECT_EQ(box.Alignment(), vbLeftJustify);
  EXPECT_EQ(box.BorderStyle(), 1);
  EXPECT_TRUE(box.Visible() && box.Enabled());
  EXPECT_EQ(to_utf8(box.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(box.font().size, 12);
}

INSTANTIATE_TEST_SUITE_P(FormBoxes, EntryBoxTest, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return to_utf8(info.param.name); });

TEST_F(FormTest, TheTableOfBoxesIsTheItemsInPositionOrder) {
  // Has to stop the test on a mismatch, because the loop indexes kBoxes by the size of
  // kHeadControls and could otherwise read past its end.
  ASSERT_EQ(std::size(kBoxes), kHeadControls.size());
  for (size_t i = 0; i < kHeadControls.size(); ++i)
    EXPECT_EQ(to_utf8(kBoxes[i].name), to_utf8(kHeadControls[i])) << "position " << i;
}

TEST_F(FormTest, TheLabelsNameTheItemsOverTheForm) {
  const std::pair<const char16_t*, const char*> kLabels[] = {
      {u"Label1", "フリガナ"}, {u"Label2", "項目名"}, {u"Label3", "コード"}};
  for (const auto& [name, caption] : kLabels) {
    SCOPED_TRACE(to_utf8(name));
    auto& l = form.get<Label>(name);
    EXPECT_EQ(to_utf8(l.Caption()), caption);
    EXPECT_TRUE(l.transparent());
  }
}

TEST_F(FormTest, TheListIsSortedAndStartsEmpty) {
  auto& list = form.get<ListBox>(u"List1");
  EXPECT_TRUE(list.Sorted());
  EXPECT_EQ(list.ListCount(), 0);
  // -1 means that no line is selected. These checks of the initial state must come before the
  // AddItem calls.
  EXPECT_EQ(list.ListIndex(), -1);
  EXPECT_EQ(list.MultiSelect(), vbMultiSelectNone);
  EXPECT_TRUE(list.Visible() && list.Enabled());
  // Lines added in any order are kept in ascending order.
  list.AddItem(u"zaiko");
  // "zaiko" went in first but has to end up at index 2, with "bumon" at 0 and "kokyaku" between
  // them.
  list.AddItem(u"bumon");
  list.AddItem(u"kokyaku");
  EXPECT_EQ(to_utf8(list.List(0)), "bumon");
  EXPECT_EQ(to_utf8(list.List(2)), "zaiko");
}

TEST_F(FormTest, TheMessageLineIsEmptyRedOnWhite) {
  auto& message = form.get<TextBox>(u"TX_Message");
  EXPECT_EQ(to_utf8(message.Text()), "");
  EXPECT_TRUE(message.MultiLine());
  EXPECT_EQ(message.BackColor(), 0xFFFFFF);
  // Red sits in the lowest byte of a colour value, so 0x0000C0 is a dark red, not a blue.
  EXPECT_EQ(message.ForeColor(), 0x0000C0);
  // Below the list, across the window's whole width.
  const auto& list = form.get<ListBox>(u"List1");
  // By the design figures the list ends at 1920 + 2220 = 4140 and the message line starts at 4680.
  EXPECT_GE(message.Top(), list.Top() + list.Height());
}

TEST_F(FormTest, TheModeAndCursorRestBoxesLieOutsideTheWindow) {
  for (const char16_t* name : {u"TX_Mode", u"TX_CursorRest"}) {
    SCOPED_TRACE(to_utf8(name));
    const auto& box = form.get<TextBox>(name);
    // Still visible and enabled: the mode box takes the mode names, the rest box the focus.
    EXPECT_TRUE(box.Visible() && box.Enabled());
    // Passing one edge is enough to be out of sight. TX_Mode starts at 9600, right of the 5595
    // width, and TX_CursorRest at 30120 is beyond both edges.
    EXPECT_TRUE(box.Left() >= form.Width() || box.Top() >= form.Height());
  }
  EXPECT_EQ(form.get<TextBox>(u"TX_CursorRest").BorderStyle(), 0);
}

TEST_F(FormTest, TheScrollBarIsHiddenAndTheTimerWaitsOneMillisecond) {
  auto& scroll = form.get<VScrollBar>(u"VS_Scrl");
  EXPECT_FALSE(scroll.Visible());
  auto& timer = form.get<Timer>(u"TM_StartUp");
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 1);
  // While the timer is disabled it has no due time, which reads as -1 even though an interval is
  // set.
  EXPECT_EQ(timer.due(), -1);
}

TEST_F(FormTest, MenusInOrderWithAccessKeysAndShortcuts) {
  // Each group is a title followed by its entries in order. An entry gives name, caption and,
  // where it has one, a shortcut as key and shift state; a caption of "-" is a separator.
  const qx::testing::MenuTable kMenus = {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｱ)", {'I', CtrlMask}},
        {u"MN_UndoItem", u"項目復元(&F&ﾌ)", {'Z', CtrlMask}},
        {u"MN_Cancel", u"開始画面復元(&S&ｶ)", {VK_F11, 0}},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", {'X', CtrlMask}},
        {u"MN_Copy", u"コピー(&C&ｺ)", {'C', CtrlMask}},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", {'V', CtrlMask}}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_EisuujiE", u"コード一覧(&K&ｺ)", {VK_F1, 0}},
        {u"MN_YomikatE", u"読み一覧(&Y&ﾖ)", {VK_F2, 0}},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"辞書に登録(&R&ﾄ)", {VK_F12, 0}},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"追加の操作(&A&ｱ)", {VK_F3, 0}},
        {u"MN_SelectCm", u"変更の操作(&U&ｺ)", {VK_F4, 0}},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"削除(&D&ｻ)", {'D', CtrlMask}}}},
      {{u"MN_DataMn", u"ﾃﾞｰﾀ(&D&ﾃ)"},
       {{u"MnBack", u"後退(&B&ｳ)", {VK_F5, 0}},
        {u"MN_Prev", u"前(&P&ﾏ)", {VK_F6, 0}},
        {u"MN_NextCm", u"次(&N&ﾂ)", {VK_F7, 0}},
        {u"MnForward", u"前進(&F&ｽ)", {VK_F8, 0}}}},
      {{u"MnBikou", u"ﾍﾙﾌﾟ (&H&ﾙ)"},
       {{u"MN_WinHelp", u"操作法(&O&ｿ)...", {VK_F1, CtrlMask}},
        {u"Bar51", u"-"},
        {u"MN_VerInf", u"バージョン情報..."}}},
  };
  qx::testing::ExpectMenus(form, kMenus);
}

TEST_F(FormTest, NoTwoMenuEntriesShareAShortcut) {
  // F1 alone lists by code name, Ctrl+F1 opens the help: the shift state keeps them apart.
  std::vector<std::pair<int, int>> keys;
  for (const MenuItem* title : form.menus())
    for (const MenuItem* m : title->items())
      if (m->shortcut().key != 0) keys.emplace_back(m->shortcut().key, m->shortcut().shift);
  // Pairs sort by key, then by shift state, so equal shortcuts end up next to each other, where
  // adjacent_find detects them. F1 with 0 and F1 with CtrlMask differ in the second part and pass.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  // PageUp and PageDown belong to the form's key step, never to a menu.
  for (int key : {VK_PAGEUP, VK_PAGEDOWN}) {
    // Compares the key alone, so PageUp combined with Ctrl would fail as well.
    const auto on_key = [&](const std::pair<int, int>& k) { return k.first == key; };
    EXPECT_TRUE(std::none_of(keys.begin(), keys.end(), on_key)) << key;
  }
}

TEST_F(FormTest, EveryControlTheClerkSeesLiesInsideTheWindow) {
  // The two named boxes are the exceptions: they are visible, yet placed outside the window on
  // purpose.
  qx::apps::test::ExpectEveryControlInsideTheWindow(form, {u"TX_CursorRest", u"TX_Mode"});
}

}  // namespace
}  // namespace qx::item_dictionary::test
