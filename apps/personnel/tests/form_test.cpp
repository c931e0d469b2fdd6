/*
 * Checks the window that BuildForm produces against its design, written out here as tables and
 * literal values. The fixture builds the form afresh for each test and nothing else of the program
 * runs, so the boxes still hold their design texts. One table lists the entry boxes, one the
 * labels and one the menus; the first two feed parameterized tests that look a control up by name
 * and compare its properties. Further tests tie the tables together: the box table must match
 * kHeadControls name by name, and the total number of controls must match a fixed sum. A
 * deliberate change to the form therefore usually means changing a table row here, and for an
 * added or removed control the sum too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "apps/common/tests/form_checks.h"
#include "apps/personnel/form.h"
#include "platform/forms/forms.h"
#include "platform/testing/tests/menus.h"
#include "platform/text/text.h"

namespace qx::personnel::test {
namespace {

using namespace qx::forms;
using qx::text::to_utf8;

// The high bit marks an index into the desktop's colour scheme instead of a fixed colour: 5 is the
// window background, 8 the text on it.
constexpr Color kWindow = 0x80000005, kWindowText = 0x80000008;

class FormTest : public ::testing::Test {
 protected:
  // Must stay declared before form: members are initialized in the order of declaration, and
  // BuildForm(session) needs a session that already exists.
  Session session;
  Form& form = BuildForm(session);
};

TEST_F(FormTest, WindowAsDesigned) {
  EXPECT_EQ(to_utf8(form.Name()), "FR_Dervalt");
  EXPECT_EQ(to_utf8(form.Caption()), "異動情報 (VAMRUE)");
  // Position and size are compared as one vector in the order left, top, width, height, here and
  // in the tests below, so a failure prints all four numbers together.
  EXPECT_EQ(std::vector({form.Left(), form.Top(), form.Width(), form.Height()}),
            std::vector({630, 1395, 9135, 6375}));
  // The desktop's window colours, not fixed ones.
  EXPECT_EQ(form.BackColor(), kWindow);
  EXPECT_EQ(form.ForeColor(), kWindowText);
  EXPECT_EQ(to_utf8(form.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(form.font().size, 12);
  EXPECT_FALSE(form.font().bold);
  EXPECT_FALSE(form.control_box);
  EXPECT_FALSE(form.max_button);
  EXPECT_EQ(to_utf8(form.Icon()), "dervalt.xpm");
}

TEST_F(FormTest, TheEntryBoxesComeFirstInPositionOrderThenTheCursorRest) {
  qx::apps::test::ExpectEntryBoxesThenCursorRest(form, kHeadControls);
}

TEST_F(FormTest, HasNoControlBeyondTheDesignedOnes) {
  size_t menus = 0;
  // The form lists its menu entries among its controls. Each comparison adds 0 or 1, and the menus
  // are taken off the total because their own test compares them one by one.
  for (Control* c : form.controls()) menus += c->kind() == Kind::Menu;
  // 28 entry boxes, the cursor rest, timer, button, message and mode boxes, 26 labels, one line.
  EXPECT_EQ(form.controls().size() - menus, 28u + 5u + 26u + 1u);
}

// One expected entry box. The height is no field because the test expects 360 for each box. The
// two flags come last with defaults, so a row names them only where it differs; a row that sets
// multi_line alone must still write false for right_aligned before it.
struct BoxCase {
  const char16_t* name;
  const char16_t* text;  // the design text
  int left, top, width, max_length, ime_mode;
  bool right_aligned = false, multi_line = false;
};

// GoogleTest finds this overload by the argument's type and prints the control's name for a failed
// case instead of the raw bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << to_utf8(c.name); }

// The rows stand in the order of kHeadControls, which is not a plain sort by top: HD_Syokuban at
// 720 comes before HD_Simei at 600. A new row has to go in at its box's place in that list.
const BoxCase kBoxes[] = {
    {u"HD_Oprname", u"オペレ－タの名", 360, 120, 1695, 20, 3},
    {u"HD_Sysday", u"YYYY-MM-DD", 7380, 120, 1275, 14, 3},
    {u"HD_Idouday", u"YYYY-MM-DD", 7380, 480, 1275, 14, 3},
    {u"HD_Syokuban", u"9999999", 1680, 720, 975, 11, 3, false, true},
    {u"HD_Simei", u"氏ーーーーーー名", 3840, 600, 2055, 20, 3},
    {u"HD_ButencA", u"999", 1800, 1080, 375, 7, 3},
    {u"HD_ButennA", u"部  店  名", 2880, 1080, 1335, 10, 3},
    {u"HD_SikakucA", u"99", 1920, 1440, 255, 6, 3},
    {u"HD_SikakunA", u"資  格  名", 2880, 1440, 1335, 12, 3},
    {u"HD_SyokucA", u"99", 1920, 1800, 255, 6, 3},
    {u"HD_SyokunA", u"職級職種", 2880, 1800, 1335, 8, 3},
    {u"HD_YakucA", u"999", 1800, 2160, 375, 7, 3},
    {u"HD_YakunA", u"役  職  名", 2880, 2160, 1335, 10, 3},
    {u"HD_IdoucB", u"99", 1920, 2640, 255, 6, 3},
    {u"HD_IdounB", u"異動区分", 2880, 2640, 1335, 8, 3},
    {u"HD_ButencB", u"999", 1800, 3120, 375, 7, 3},
    {u"HD_ButennB", u"部  店  名", 2880, 3120, 1335, 10, 3},
    {u"HD_SikakucB", u"99", 1920, 3480, 255, 6, 3},
    {u"HD_SikakunB", u"資  格  名", 2880, 3480, 1335, 12, 3},
    {u"HD_SyokucB", u"99", 1920, 3840, 255, 6, 3},
    {u"HD_SyokunB", u"職級職種", 2880, 3840, 1335, 8, 3},
    {u"HD_YakucB", u"999", 1800, 4200, 375, 7, 3},
    {u"HD_YakunB", u"役  職  名", 2880, 4200, 1335, 10, 3},
    {u"HD_Syokunou", u"\\#,###,##0", 1440, 4680, 1215, 14, 3, true},
    {u"HD_Honnin", u"\\#,###,##0", 4200, 4680, 1215, 14, 3, true},
    {u"HD_Yakufu", u"\\#,###,##0", 7320, 4680, 1215, 14, 3, true},
    {u"HD_MongonA", u"異動文言上６７８９０１２３４５６７８９０", 1680, 5040, 4815, 44, 4},
    {u"HD_MongonB", u"異動文言下６７８９０１２３４５６７８９０", 1680, 5400, 4815, 44, 4},
};

class EntryBoxTest : public FormTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(EntryBoxTest, LiesAndLooksAsDesigned) {
  const BoxCase& c = GetParam();
  auto& box = form.get<TextBox>(c.name);
  EXPECT_EQ(std::vector({box.Left(), box.Top(), box.Width(), box.Height()}),
            std::vector({c.left, c.top, c.width, 360}));
  EXPECT_EQ(to_utf8(box.Text()), to_utf8(c.text));
  EXPECT_EQ(box.MaxLength(), c.max_length);
  EXPECT_EQ(box.IMEMode(), c.ime_mode);
  EXPECT_EQ(box.Alignment(), c.right_aligned ? vbRightJustify : vbLeftJustify);
  EXPECT_EQ(box.MultiLine(), c.multi_line);
  EXPECT_EQ(box.BorderStyle(), 0);
  EXPECT_EQ(box.BackColor(), 0xFFFFFF);
  EXPECT_EQ(box.ForeColor(), 0x000000);
  EXPECT_EQ(to_utf8(box.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(box.font().size, 12);
  EXPECT_FALSE(box.font().bold || box.font().underline);
  // The design text fits the box's own limit, counted in code-page bytes; the amounts' mark is
  // the code page's one-byte yen sign.
  const std::optional<std::string> bytes = qx::text::to_cp932(box.Text());
  // An assertion that ends the test, because the lines below dereference the optional.
  ASSERT_TRUE(bytes.has_value());
  // A full-width character counts two bytes and a half-width one counts one. "部  店  名" is 3 * 2 +
  // 4 blanks = 10 bytes and just fills HD_ButennA's limit of 10, while the 20 full-width
  // characters of HD_MongonA take 40 of 44.
  EXPECT_LE(static_cast<int>(bytes->size()), box.MaxLength());
  if (c.right_aligned) {
    EXPECT_EQ(bytes->front(), '\x5C');
  }
}

// The control's name becomes the test's name, so names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Boxes, EntryBoxTest, ::testing::ValuesIn(kBoxes),
                         [](const auto& info) { return to_utf8(info.param.name); });

TEST_F(FormTest, TheDesignedBoxesAreTheItemsInPositionOrder) {
  // Equal sizes are required before the loop, which indexes kBoxes by the length of kHeadControls
  // and would otherwise run past the shorter table.
  ASSERT_EQ(std::size(kBoxes), kHeadControls.size());
  for (size_t i = 0; i < kHeadControls.size(); ++i)
    EXPECT_EQ(to_utf8(kBoxes[i].name), to_utf8(kHeadControls[i])) << "position " << i;
}

TEST_F(FormTest, TheOtherControlsAsDesigned) {
  auto& rest = form.get<TextBox>(u"TX_CursorRest");
  // Far outside the 9135 by 6375 window, so the clerk does not see this box; the test of controls
  // inside the window has to except it by name.
  EXPECT_EQ(std::vector({rest.Left(), rest.Top(), rest.Width(), rest.Height()}),
            std::vector({32000, 32000, 255, 405}));
  EXPECT_EQ(rest.BorderStyle(), 0);
  EXPECT_EQ(rest.IMEMode(), 3);

  auto& timer = form.get<Timer>(u"TM_StartUp");
  // Building the form must not set the timer going: it is disabled, and its due time is still -1.
  EXPECT_FALSE(timer.Enabled());
  EXPECT_EQ(timer.Interval(), 5);
  EXPECT_EQ(timer.due(), -1);

  auto& execute = form.get<CommandButton>(u"CM_Execute");
  EXPECT_EQ(to_utf8(execute.Caption()), "確  定");
  EXPECT_EQ(std::vector({execute.Left(), execute.Top(), execute.Width(), execute.Height()}),
            std::vector({7320, 5160, 1335, 375}));
  EXPECT_EQ(execute.BackColor(), kWindow);

  auto& message = form.get<TextBox>(u"TX_Message");
  // The box ends exactly at the window's edges: 600 + 8535 = 9135, the form's width, and 5760 +
  // 615 = 6375, its height. Making it larger or moving it right or down needs a larger form.
  EXPECT_EQ(std::vector({message.Left(), message.Top(), message.Width(), message.Height()}),
            std::vector({600, 5760, 8535, 615}));
  EXPECT_EQ(to_utf8(message.Text()), "エラーやプロンプトのメッセージが出力されるところです。");
  EXPECT_EQ(message.BorderStyle(), 0);
  EXPECT_TRUE(message.MultiLine());
  EXPECT_EQ(message.BackColor(), 0xFFFFFF);
  // Colours hold red in the lowest byte, so 0x0000C0 is a red, not a blue.
  EXPECT_EQ(message.ForeColor(), 0x0000C0);

  auto& mode = form.get<TextBox>(u"TX_Mode");
  EXPECT_EQ(std::vector({mode.Left(), mode.Top(), mode.Width(), mode.Height()}),
            std::vector({0, 5760, 495, 405}));
  EXPECT_EQ(to_utf8(mode.Text()), "ﾓｰﾄﾞ");
  EXPECT_EQ(mode.BorderStyle(), 0);

  // The line parts the before-change rows from the kind of change and the after-change rows.
  auto& line = form.get<Line>(u"Line1");
  EXPECT_EQ(std::vector({line.X1, line.Y1, line.X2, line.Y2}),
            std::vector({120, 2520, 8760, 2520}));
  // HD_YakucA ends at 2160 + 360 = 2520, exactly where the line lies, so the comparison must allow
  // equality. The next row starts at 2640, which leaves 120 below the line.
  EXPECT_GE(line.Y1, form.get<TextBox>(u"HD_YakucA").Top() + 360);
  EXPECT_LT(line.Y1, form.get<TextBox>(u"HD_IdoucB").Top());
}

// One expected label. Unlike the entry boxes, labels differ in height, so each row gives its own.
struct LabelCase {
  const char16_t* name;
  const char16_t* caption;
  int left, top, width, height;
};

void PrintTo(const LabelCase& c, std::ostream* os) { *os << to_utf8(c.name); }

// The colons are half-width; "氏  名:" holds two half-width blanks.
const LabelCase kLabels[] = {
    {u"Label1", u"[異動情報]", 3360, 0, 2055, 495},
    {u"Label2", u"異動発令日", 6060, 480, 1335, 255},
    {u"Label11", u"行員番号:", 360, 600, 1215, 375},
    {u"Label3", u"氏  名:", 2880, 600, 1215, 375},
    {u"Label4", u"部店名:", 360, 1080, 1215, 255},
    {u"Label5", u"資格:", 360, 1440, 855, 255},
    {u"Label10", u"職級職種:", 360, 1800, 1335, 255},
    {u"Label6", u"役職名:", 360, 2160, 975, 255},
    {u"Label7", u"異動区分:", 360, 2640, 1215, 255},
    {u"Label8", u"部店名:", 360, 3120, 1215, 255},
    {u"Label9", u"資格:", 360, 3480, 855, 255},
    {u"Label12", u"職級職種:", 360, 3840, 1335, 255},
    {u"Label13", u"役職名:", 360, 4200, 975, 255},
    {u"Label14", u"職能給:", 360, 4680, 975, 375},
    {u"Label15", u"本人給:", 3120, 4680, 975, 375},
    {u"Label16", u"役付手当:", 6000, 4680, 1215, 375},
    {u"Label17", u"辞令文言:", 360, 5040, 1335, 255},
    {u"Label18", u":", 2280, 1080, 255, 255},
    {u"Label19", u":", 2280, 1440, 255, 255},
    {u"Label20", u":", 2280, 1800, 255, 255},
    {u"Label21", u":", 2280, 2160, 255, 255},
    {u"Label22", u":", 2280, 2640, 255, 255},
    {u"Label23", u":", 2280, 3120, 255, 255},
    {u"Label24", u":", 2280, 3480, 255, 255},
    {u"Label25", u":", 2280, 3840, 255, 255},
    {u"Label26", u":", 2280, 4200, 255, 255},
};

class LabelTest : public FormTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelTest, ShowsItsCaptionInBoldDarkRedOverTheForm) {
  const LabelCase& c = GetParam();
  // A view, so that the comparisons with literals below compare characters; on the bare pointer of
  // the case they would compare addresses.
  const std::u16string_view name = c.name;
  auto& l = form.get<Label>(name);
  EXPECT_EQ(to_utf8(l.Caption()), to_utf8(c.caption));
  EXPECT_EQ(std::vector({l.Left(), l.Top(), l.Width(), l.Height()}),
            std::vector({c.left, c.top, c.width, c.height}));
  EXPECT_TRUE(l.transparent());
  EXPECT_FALSE(l.border());
  EXPECT_EQ(l.ForeColor(), 0x000080);
  // Two labels carry a white background of their own, although they are transparent like the
  // others.
  EXPECT_EQ(l.BackColor(), name == u"Label2" || name == u"Label10" ? 0xFFFFFF : kWindow);
  EXPECT_EQ(to_utf8(l.font().name), "ＭＳ ゴシック");
  EXPECT_EQ(l.font().size, name == u"Label1" ? 18 : 12);
  EXPECT_TRUE(l.font().bold);
}

INSTANTIATE_TEST_SUITE_P(Labels, LabelTest, ::testing::ValuesIn(kLabels),
                         [](const auto& info) { return to_utf8(info.param.name); });

TEST_F(FormTest, MenusInOrderWithAccessKeysAndShortcuts) {
  // Each group is a menu title followed by its entries in order. An entry gives name, caption and,
  // where it has one, the shortcut as key and shift mask; a mask of 0 is the key alone. The
  // caption "-" is a separator bar.
  const qx::testing::MenuTable kMenus = {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期値/異動前(&I&ｱ)", {'I', CtrlMask}},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", {'Z', CtrlMask}},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", {VK_F11, 0}},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", {'X', CtrlMask}},
        {u"MN_Copy", u"コピー(&C&ｺ)", {'C', CtrlMask}},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", {'V', CtrlMask}}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Slist", u"候補の一覧(&L&ﾆ)...", {VK_F3, 0}},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"マスタ登録(&E&ﾄ)", {VK_F12, 0}},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"データ追加(&A&ｱ)", {'A', CtrlMask}},
        {u"MN_SelectCm", u"データ選択(&S&ｾ)...", {'S', CtrlMask}},
        {u"MN_Indicate", u"データ表示(&I&ﾋ)", {'J', CtrlMask}},
        {u"MN_UpdateC", u"データ更新(&U&ｺ)", {'U', CtrlMask}},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"伝票の削除(&D&ｻ)", {'D', CtrlMask}}}},
      {{u"MN_DataMn", u" データ(&D&ﾃ)"},
       {{u"MN_First", u"先頭(&F&ｾ)", {VK_F5, 0}},
        {u"MN_Prev", u"前(&P&ﾏ)", {VK_F6, 0}},
        {u"MN_NextCm", u"次(&N&ﾂ)", {VK_F7, 0}},
        {u"MN_Last", u"最終(&L&ｻ)", {VK_F8, 0}}}},
      {{u"HelpMn", u"ヘルプ(&H&ﾙ)"}, {{u"MN_WinHelp", u"操作法(&O&ｿ)...", {VK_F1, 0}}}},
  };
  qx::testing::ExpectMenus(form, kMenus);
}

TEST_F(FormTest, EveryFunctionKeyWithACommandHasOneMenuEntryAndTheOthersNone) {
  // F1 help, F3 list, F5-F8 moves, F11 restore, F12 execute; F2, F4, F9 and F10 stay free.
  const std::vector<int> kTaken = {VK_F1, VK_F3, VK_F5, VK_F6, VK_F7, VK_F8, VK_F11, VK_F12};
  std::vector<int> keys;
  for (const MenuItem* title : form.menus())
    for (const MenuItem* m : title->items())
      if (m->shortcut().shift == 0 && m->shortcut().key != 0) keys.push_back(m->shortcut().key);
  // Menu order yields F11, F3, F12, F5 to F8, F1, so the keys are sorted before comparing.
  // Duplicates are kept: a key bound to two entries makes the list longer than kTaken and fails
  // the test.
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, kTaken);
}

// The keys the help text names beside the menus' entries are the keys those entries bind.
TEST_F(FormTest, TheHelpTextNamesEachMenuKeyAsBound) {
  qx::apps::test::ExpectHelpKeysAreTheMenus(form, QX_HELP_TEXT);
}

TEST_F(FormTest, EveryControlTheClerkSeesLiesInsideTheWindow) {
  // The cursor rest is excepted because it lies at 32000, 32000 on purpose.
  qx::apps::test::ExpectEveryControlInsideTheWindow(form, {u"TX_CursorRest"});
}

}  // namespace
}  // namespace qx::personnel::test
