#include "apps/customer/form.h"

#include <string>

#include "platform/forms/menu_design.h"

namespace qx::customer {

using namespace qx::forms;

namespace {

// The desktop's colour scheme where the window takes the toolkit's design colours, and the fixed
// colours.
constexpr Color kWindowText = 0x80000008, kButtonFace = 0x8000000F, kButtonText = 0x80000012;
constexpr Color kGrey = 0xC0C0C0, kLightYellow = 0xE0FFFF, kWhite = 0xFFFFFF, kBlack = 0x000000,
                kDarkRed = 0x000080, kRed = 0x0000C0, kDarkBrown = 0x000040;

// The form's own font, which the boxes and the page label take.
const Font kFormFont{u"ＭＳ ゴシック", 12};

// An entry text box as designed. The design text shows how wide the item is until the load blanks
// it; MaxLength is the item's display length plus 4.
struct BoxDesign {
  std::u16string_view name, text;
  int left, top, width;
  int max_length;
  int ime_mode;  // 3: input method off, 4: on in hiragana, 6: on in half-width katakana
  Color back = kLightYellow;
  Color fore = kWindowText;
};

// Codes, the date, the postal code and the telephone numbers keep the input method off; the
// customer's name, address and contact are typed in Japanese through it (the name's conversions
// give its reading), and the reading itself in half-width katakana.
constexpr BoxDesign kBoxes[] = {
    {u"HD_ToDay", u"1999-12-31", 5820, 120, 1335, 14, 3, kGrey},
    {u"HD_WalnuCd", u"@@@@", 1320, 720, 615, 8, 3, kLightYellow, kBlack},
    {u"HD_WalnuNm", u"得意先名901234567890123456789012", 1320, 1200, 3975, 36, 4},
    {u"HD_WalnuKn", u"ｶﾅ3456789012345678901234", 4140, 720, 3015, 28, 6, kLightYellow, kDarkBrown},
    {u"HD_WalnuUb", u"123-4567", 1320, 1680, 1095, 12, 3},
    {u"HD_WalnuJu1", u"住所5678901234567890123456789012", 3180, 1680, 3975, 36, 4},
    {u"HD_WalnuJu2", u"住所567890123456", 3180, 2160, 2055, 20, 4},
    {u"HD_Tantou", u"担当者名901234567890", 1320, 2640, 2535, 24, 4},
    {u"HD_WalnuTel", u"090-1234-5678", 5460, 2640, 1695, 17, 3},
    {u"HD_WalnuFax", u"090-1234-5678", 5460, 3120, 1695, 17, 3},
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
  b.IMEMode(d.ime_mode);
  b.Alignment(vbLeftJustify);
  b.font() = kFormFont;
  b.BackColor(d.back);
  b.ForeColor(d.fore);
  b.Text(d.text);
}

// The button row: each caption names its function key.
struct ButtonDesign {
  std::u16string_view name, caption;
  int left;
};

constexpr ButtonDesign kButtons[] = {
    {u"CM_First", u"先頭 (F5)", 180},    {u"CM_Prev", u"前頁 (F6)", 900},
    {u"CM_NextCm", u"次頁 (F7)", 1620},  {u"CM_Last", u"最終 (F8)", 2340},
    {u"CM_FirstS", u" Ａ   (F9)", 3120}, {u"Cm_PrevS", u"  Ｂ  (F10)", 3840},
    {u"CM_Help", u"案内 (F11)", 4560},   {u"CM_Execute", u"登録 (F12)", 5280},
};

constexpr bool ButtonsFollowTheirNames() {
  if (std::size(kButtons) != kCommandButtons.size()) return false;
  for (size_t i = 0; i < kCommandButtons.size(); ++i)
    if (kButtons[i].name != kCommandButtons[i]) return false;
  return true;
}
static_assert(ButtonsFollowTheirNames(), "the button row and kCommandButtons disagree");

// The captions beside the boxes; "Label4" is a control array of four.
struct LabelDesign {
  std::u16string_view name;
  int index;  // -1: not an array element
  std::u16string_view caption;
  int left, top, width, height;
};

constexpr LabelDesign kLabels[] = {
    {u"Label4", 0, u"得意先", 240, 780, 855, 315},
    {u"Label3", -1, u"ｶﾅ", 3780, 780, 315, 315},
    {u"Label11", -1, u"得意先名", 240, 1260, 1095, 315},
    {u"Label5", -1, u"郵便番号", 240, 1740, 1035, 315},
    {u"Label6", -1, u"住所", 2580, 1740, 555, 315},
    {u"Label4", 1, u"担当者", 240, 2700, 855, 315},
    {u"Label4", 2, u"電話番号", 4380, 2700, 1095, 315},
    {u"Label4", 3, u"FAX番号", 4440, 3180, 975, 255},
};

void AddLabel(Form& f, const LabelDesign& d) {
  auto& l = f.add<Label>(std::u16string(d.name), d.index);
  l.Move(d.left, d.top, d.width, d.height);
  l.Caption(d.caption);
  l.transparent(true);
  l.BackColor(kButtonFace);
  l.ForeColor(kDarkRed);
  l.font() = Font{u"ＭＳ ゴシック", 12, true};
}

void AddMenus(Form& f) {
  const MenuTitleDesign menus[] = {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｱ)", Ctrl('I')},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", Ctrl('Z')},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", Ctrl('K')},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", Ctrl('X')},
        {u"MN_Copy", u"コピー(&C&ｺ)", Ctrl('C')},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", Ctrl('V')}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Execute", u"登録／実行(&R&ﾄ)", Key(VK_F12)},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"データ追加(&A&ｱ)", Key(VK_F1)},
        {u"MN_SelectCm", u"データ選択(&S&ｾ)...", Key(VK_F2)},
        {u"MN_Indicate", u"データ表示(&I&ﾋ)", Key(VK_F3)},
        {u"MN_UpdateC", u"データ更新(&U&ｺ)", Key(VK_F4)},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"削除(&D&ｻ)", Ctrl('D')}}},
      {{u"MN_DataMn", u" データ(&D&ﾃ)"},
       {{u"MN_First", u"先頭(&F&ｾ)", Key(VK_F5)},
        {u"MN_Prev", u"前(&P&ﾏ)", Key(VK_F6)},
        {u"MN_NextCm", u"次(&N&ﾂ)", Key(VK_F7)},
        {u"MN_Last", u"最終(&L&ｻ)", Key(VK_F8)}}},
      {{u"HelpMn", u"ヘルプ(&H&ﾙ)"}, {{u"MN_WinHelp", u"操作法(&O&ｿ)...", Ctrl(VK_F1)}}},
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
  f.Caption(u"ＦＡＡ０１０２");
  f.Icon(kIcon);
  // Centred on the screen at load.
  f.Move(795, 1875, 7365, 4530);
  f.BackColor(kGrey);
  f.ForeColor(kWindowText);
  f.font() = kFormFont;
  // Closed through the end command only; the load keeps it from growing.
  f.control_box = false;
  f.max_button = false;

  // Entry boxes first, in item-position order, so that the design tab order is theirs.
  for (const BoxDesign& d : kBoxes) AddBox(f, d);

  // The cursor rests here, out of sight, when no item has the focus; it follows the items in the
  // tab order but Tab never lands on it.
  auto& rest = f.add<TextBox>(u"TX_CursorRest");
  rest.Move(30120, 30120, 255, 405);
  rest.BorderStyle(0);
  rest.TabIndex(static_cast<int>(kHeadControls.size()));
  rest.TabStop(false);

  auto& mode = f.add<TextBox>(u"TX_Mode");
  mode.Move(240, 120, 615, 360);
  mode.BackColor(kGrey);
  mode.ForeColor(kWindowText);
  mode.font() = kFormFont;
  mode.TabStop(false);
  mode.Text(u"ﾓｰﾄﾞ");

  auto& title = f.add<Label>(u"Label2");
  title.Move(1380, 180, 4035, 375);
  title.Caption(u"得意先情報の登録／変更");
  title.transparent(true);
  title.BackColor(kButtonFace);
  title.ForeColor(kButtonText);
  title.font() = Font{u"ＭＳ ゴシック", 18};

  for (const LabelDesign& d : kLabels) AddLabel(f, d);

  for (const ButtonDesign& d : kButtons) {
    auto& b = f.add<CommandButton>(std::u16string(d.name));
    b.Move(d.left, 3600, 660, 420);
    b.Caption(d.caption);
    b.font() = Font{u"ＭＳ Ｐゴシック", 8.25};
  }

  // "n/m": the shown customer's place among all customers.
  auto& page = f.add<Label>(u"PageIndi");
  page.Move(6300, 3660, 855, 315);
  page.Caption(u"999/999");
  page.transparent(true);
  page.BackColor(kButtonFace);
  page.ForeColor(kButtonText);
  page.font() = kFormFont;

  auto& message = f.add<TextBox>(u"TX_Message");
  message.Move(0, 4140, 7335, 345);
  message.MultiLine(true);
  message.BackColor(kWhite);
  message.ForeColor(kRed);
  message.font() = kFormFont;
  message.TabStop(false);
  message.Text(u"エラーやプロンプトのメッセージが出力されるところです。");

  // Runs along the top edge, under the menu bar.
  auto& line = f.add<Line>(u"Line1");
  line.X1 = 0;
  line.Y1 = 0;
  line.X2 = 7320;
  line.Y2 = 0;

  auto& timer = f.add<Timer>(u"TM_StartUp");
  timer.Interval(5);
  timer.Enabled(false);

  AddMenus(f);
}

}  // namespace qx::customer
