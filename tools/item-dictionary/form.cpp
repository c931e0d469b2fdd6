#include "tools/item-dictionary/form.h"

#include <string>

#include "platform/forms/menu_design.h"

namespace qx::item_dictionary {

using namespace qx::forms;

namespace {

// The desktop's window-text colour, and the fixed colours.
constexpr Color kWindowText = 0x80000008;
constexpr Color kTeal = 0x808000, kWhite = 0xFFFFFF, kRed = 0x0000C0;

// The form's own font, which the boxes, labels and the list take.
const Font kFormFont{u"ＭＳ ゴシック", 12};

// An entry text box as designed. MaxLength is the item's display length plus 4.
struct BoxDesign {
  std::u16string_view name;
  int left, top, width;
  int max_length;
  bool multi_line;
  int ime_mode;  // 3: input method off, 4: on in hiragana, 6: on in half-width katakana
};

// The reading is typed in half-width katakana, the item name in Japanese through the input
// method, the code name with the input method off.
constexpr BoxDesign kBoxes[] = {
    {u"HD_Yomikata", 1440, 120, 3732, 34, true, 6},
    {u"HD_Nihongo", 1320, 540, 3852, 64, true, 4},
    {u"HD_Eisuuji", 240, 1320, 4932, 44, false, 3},
};

constexpr bool BoxesFollowTheirNames() {
  if (std::size(kBoxes) != kHeadControls.size()) return false;
  for (size_t i = 0; i < kHeadControls.size(); ++i)
    if (kBoxes[i].name != kHeadControls[i]) return false;
  return true;
}
static_assert(BoxesFollowTheirNames(), "the designed boxes and kHeadControls disagree");

void AddBox(Form& f, const BoxDesign& d) {
  auto& b = f.add<TextBox>(std::u16string(d.name));
  b.Move(d.left, d.top, d.width, 360);
  b.BorderStyle(1);
  b.MaxLength(d.max_length);
  b.MultiLine(d.multi_line);
  b.IMEMode(d.ime_mode);
  b.Alignment(vbLeftJustify);
  b.font() = kFormFont;
  b.BackColor(kWhite);
  b.ForeColor(kWindowText);
}

struct LabelDesign {
  std::u16string_view name, caption;
  int left, top, width, height;
};

constexpr LabelDesign kLabels[] = {
    {u"Label1", u"フリガナ", 240, 120, 972, 252},
    {u"Label2", u"項目名", 240, 600, 735, 255},
    {u"Label3", u"コード", 240, 960, 735, 255},
};

void AddLabel(Form& f, const LabelDesign& d) {
  auto& l = f.add<Label>(std::u16string(d.name));
  l.Move(d.left, d.top, d.width, d.height);
  l.Caption(d.caption);
  l.transparent(true);
  l.font() = kFormFont;
}

void AddMenus(Form& f) {
  const MenuTitleDesign menus[] = {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｱ)", Ctrl('I')},
        {u"MN_UndoItem", u"項目復元(&F&ﾌ)", Ctrl('Z')},
        {u"MN_Cancel", u"開始画面復元(&S&ｶ)", Key(VK_F11)},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", Ctrl('X')},
        {u"MN_Copy", u"コピー(&C&ｺ)", Ctrl('C')},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", Ctrl('V')}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_EisuujiE", u"コード一覧(&K&ｺ)", Key(VK_F1)},
        {u"MN_YomikatE", u"読み一覧(&Y&ﾖ)", Key(VK_F2)},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"辞書に登録(&R&ﾄ)", Key(VK_F12)},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"追加の操作(&A&ｱ)", Key(VK_F3)},
        {u"MN_SelectCm", u"変更の操作(&U&ｺ)", Key(VK_F4)},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"削除(&D&ｻ)", Ctrl('D')}}},
      {{u"MN_DataMn", u"ﾃﾞｰﾀ(&D&ﾃ)"},
       {{u"MnBack", u"後退(&B&ｳ)", Key(VK_F5)},
        {u"MN_Prev", u"前(&P&ﾏ)", Key(VK_F6)},
        {u"MN_NextCm", u"次(&N&ﾂ)", Key(VK_F7)},
        {u"MnForward", u"前進(&F&ｽ)", Key(VK_F8)}}},
      {{u"MnBikou", u"ﾍﾙﾌﾟ (&H&ﾙ)"},
       {{u"MN_WinHelp", u"操作法(&O&ｿ)...", Ctrl(VK_F1)},
        {u"Bar51", u"-"},
        {u"MN_VerInf", u"バージョン情報..."}}},
  };
  qx::forms::AddMenus(f, menus);
}

}  // namespace

Form& BuildForm(Session& session) {
  Form& f = session.create_form(std::u16string(kFormName));
  BuildForm(f);
  return f;
}

void BuildForm(Form& f) {
  f.Caption(u"項目名変換辞書");
  f.Icon(kIcon);
  // 15 twips past the designed 5580 x 5370, so that the message line lies wholly inside.
  f.Move(1215, 1695, 5595, 5385);
  // The mode hooks repaint the back colour with every mode.
  f.BackColor(kTeal);
  f.ForeColor(kWindowText);
  f.font() = kFormFont;
  // Closed through the end command only; the load keeps it from growing.
  f.control_box = false;
  f.max_button = false;
  // PageUp and PageDown reach the form before the focused box.
  f.KeyPreview(true);

  // Entry boxes first, in item-position order, so that the design tab order is theirs.
  for (const BoxDesign& d : kBoxes) AddBox(f, d);

  // The cursor rests here, out of sight, when no item has the focus; it follows the items in the
  // tab order but Tab never lands on it.
  auto& rest = f.add<TextBox>(u"TX_CursorRest");
  rest.Move(30120, 30120, 255, 405);
  rest.BorderStyle(0);
  rest.TabIndex(static_cast<int>(kHeadControls.size()));
  rest.TabStop(false);

  for (const LabelDesign& d : kLabels) AddLabel(f, d);

  // Every live entry, by code name or by reading; the hooks move and widen it with the view.
  auto& list = f.add<ListBox>(u"List1");
  list.Move(240, 1920, 5175, 2220);
  list.Sorted(true);
  list.font() = kFormFont;

  auto& message = f.add<TextBox>(u"TX_Message");
  message.Move(0, 4680, 5595, 705);
  message.MultiLine(true);
  message.BackColor(kWhite);
  message.ForeColor(kRed);
  message.font() = kFormFont;
  message.TabStop(false);

  // Out of the window: it still takes the mode names, nobody sees them.
  auto& mode = f.add<TextBox>(u"TX_Mode");
  mode.Move(9600, 6930, 495, 405);
  mode.font() = kFormFont;
  mode.TabStop(false);

  // Kept for the screen module's sake only: never shown, its Change does nothing.
  auto& scroll = f.add<VScrollBar>(u"VS_Scrl");
  scroll.Move(7920, 600, 255, 390);
  scroll.Visible(false);
  scroll.TabStop(false);

  auto& timer = f.add<Timer>(u"TM_StartUp");
  timer.Interval(1);
  timer.Enabled(false);

  AddMenus(f);
}

}  // namespace qx::item_dictionary
