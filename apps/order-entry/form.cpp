#include "apps/order-entry/form.h"

#include <string>
#include <vector>

#include "platform/forms/menu_design.h"

namespace qx::order_entry {

using namespace qx::forms;

namespace {

constexpr Color kGrey = 0xC0C0C0, kDarkRed = 0x000080, kWhite = 0xFFFFFF, kBlack = 0x000000,
                kNavy = 0x400000, kRed = 0x0000FF, kPaleYellow = 0xE0FFFF;

// The form's own font, which labels and buttons without one of their own take.
const Font kFormFont{u"ＭＳ ゴシック", 12, true};

// An entry text box as designed; the body's boxes are element 0 of their arrays. The design text
// shows what the item holds until the load blanks it.
struct BoxDesign {
  std::u16string_view name, text;
  int left, top, width, height;
  int max_length;
  int alignment = vbLeftJustify;
  bool takes_input = false;  // shown underlined
  bool multi_line = false;
  Color fore = kBlack;
  int ime_mode = 3;  // the input method off on codes, numbers, dates and names; 4 on free text
};

// The amounts' "\" is the yen sign of the Japanese code page.
constexpr BoxDesign kHeadBoxes[] = {
    {u"HD_受注コード", u"000000", 3420, 660, 852, 360, 10, vbLeftJustify, true},
    {u"HD_受注日付", u"YYYY-MM-DD", 6780, 660, 1335, 360, 14, vbLeftJustify, true},
    {u"HD_発注元コード", u"@@@@@@", 2580, 1020, 852, 360, 10, vbLeftJustify, true},
    {u"HD_発注元名称", u"発注元の名前が出るところ", 5100, 1080, 3012, 360, 28},
};

constexpr BoxDesign kBodyBoxes[] = {
    {u"BD_明細番号", u"##0", 300, 1920, 495, 360, 7, vbRightJustify},
    {u"BD_商品コード", u"@@@@@@@@", 780, 1920, 1095, 360, 12, vbLeftJustify, true},
    {u"BD_商品名称", u"商品名あいうえおかき", 1860, 1920, 2655, 360, 24, vbLeftJustify, false,
     true},
    {u"BD_受注個数", u"#,##0", 4500, 1920, 735, 360, 9, vbRightJustify, true},
    {u"BD_商品単価", u"\\###,##0", 5220, 1920, 1095, 360, 12, vbRightJustify, true},
    {u"BD_受注金額", u"\\#,###,###,##0", 6300, 1920, 1815, 360, 18, vbRightJustify, true},
};

constexpr BoxDesign kTailBoxes[] = {
    {u"TL_注釈", u"備考欄いろはにほへとちりぬるをわかよたれそつねならむうい", 1080, 4800, 3072, 360,
     0, vbLeftJustify, true, false, kNavy, 4},
    {u"TL_受注合計金額", u"\\###,###,###,##0", 6060, 4800, 2052, 360, 20, vbRightJustify},
};

TextBox& AddBox(Form& f, const BoxDesign& d, int index = -1) {
  auto& b = f.add<TextBox>(std::u16string(d.name), index);
  b.Move(d.left, d.top, d.width, d.height);
  b.MaxLength(d.max_length);
  b.Alignment(d.alignment);
  b.MultiLine(d.multi_line);
  b.font().underline = d.takes_input;
  b.BackColor(kWhite);
  b.ForeColor(d.fore);
  b.IMEMode(d.ime_mode);
  b.Text(d.text);
  return b;
}

// The button strip, left to right, in the order of kCommandButtons.
struct ButtonDesign {
  std::u16string_view name, caption;
  int left;
};

constexpr ButtonDesign kButtons[] = {
    {u"CM_ClearDe", u"初", 300},  {u"CM_DeleteDe", u"削", 600},  {u"CM_InsertDe", u"挿", 900},
    {u"CM_UndoDe", u"復", 1260},  {u"CM_Execute", u"登", 1740},  {u"CM_Cancel", u"初", 2040},
    {u"CM_AppendC", u"追", 2520}, {u"CM_SelectCm", u"選", 2820}, {u"CM_Indicate", u"表", 3120},
    {u"CM_UpdateC", u"更", 3420}, {u"CM_DeleteCm", u"削", 3900}, {u"CM_First", u"頭", 4320},
    {u"CM_Prev", u"前", 4620},    {u"CM_NextCm", u"次", 4920},   {u"CM_Last", u"尾", 5220},
};

constexpr bool ButtonsFollowTheirNames() {
  if (std::size(kButtons) != kCommandButtons.size()) return false;
  for (size_t i = 0; i < kCommandButtons.size(); ++i)
    if (kButtons[i].name != kCommandButtons[i]) return false;
  return true;
}
static_assert(ButtonsFollowTheirNames(), "the strip's buttons and kCommandButtons disagree");

// The two label styles of the form: captions on the form's grey, and the column headers.
enum class LabelStyle { OnForm, Heading };

struct LabelDesign {
  std::u16string_view name, caption;
  int left, top, width, height;
  LabelStyle style;
};

constexpr LabelDesign kLabels[] = {
    {u"Label1", u"受注伝票番号", 1800, 720, 1575, 255, LabelStyle::OnForm},
    {u"Label2", u"受注日付", 5640, 720, 1095, 255, LabelStyle::OnForm},
    {u"Label4", u"発注元コード", 360, 1140, 1575, 315, LabelStyle::OnForm},
    {u"Label11", u"発注元名", 3960, 1140, 1095, 255, LabelStyle::OnForm},
    {u"Label13", u"No.", 300, 1560, 495, 255, LabelStyle::Heading},
    {u"Label3", u"商品", 780, 1560, 555, 255, LabelStyle::Heading},
    {u"Label5", u"商品名", 1860, 1560, 2655, 255, LabelStyle::Heading},
    {u"Label7", u"個数", 4500, 1560, 735, 255, LabelStyle::Heading},
    {u"Label6", u"単価", 5220, 1560, 1095, 255, LabelStyle::Heading},
    {u"Label8", u"金額", 6300, 1560, 1815, 255, LabelStyle::Heading},
    {u"Label10", u"備考欄", 240, 4860, 855, 255, LabelStyle::OnForm},
    {u"Label9", u"受注合計金額", 4440, 4860, 1575, 255, LabelStyle::OnForm},
};

Label& AddLabel(Form& f, const LabelDesign& d) {
  auto& l = f.add<Label>(std::u16string(d.name));
  l.Move(d.left, d.top, d.width, d.height);
  l.Caption(d.caption);
  if (d.style == LabelStyle::OnForm) {
    l.transparent(true);
    l.ForeColor(kDarkRed);
    l.font() = kFormFont;
  } else {
    l.BackColor(kDarkRed);
    l.ForeColor(kWhite);
    l.border(true);
    l.Alignment(vbCenter);
  }
  return l;
}

void AddMenus(Form& f) {
  // "初" and "削" each caption two buttons; the entries' captions tell them apart.
  const MenuTitleDesign menus[] = {
      {{u"MN_Ctrl", u"主操作(&F&ｼ)"},
       {{u"MN_Hardcopy", u"ハードコピー(&P&ﾊ)", Ctrl('P')}, {u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｱ)", Ctrl('I')},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", Ctrl('Z')},
        {u"MN_ClearDE", u"明細行初期化(&B&ﾒ)", Ctrl('L')},
        {u"MN_DeleteDE", u"明細行削除(&D&ｻ)", Ctrl('M')},
        {u"MN_InsertDE", u"明細行挿入(&N&ｿ)", Ctrl('N')},
        {u"MN_UnDoDe", u"明細行復元(&R&ﾓ) ", Ctrl('R')},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", Key(VK_F11)},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", Ctrl('X')},
        {u"MN_Copy", u"コピー(&C&ｺ)", Ctrl('C')},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", Ctrl('V')}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Slist", u"候補の一覧(&L&ﾆ)...", Key(VK_F6)},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"マスタ登録(&E&ﾄ)", Key(VK_F12)},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"データ追加(&A&ｱ)", Key(VK_F7)},
        {u"MN_SelectCm", u"データ選択(&S&ｾ)...", Key(VK_F5)},
        {u"MN_Indicate", u"データ表示(&I&ﾋ)", Key(VK_F8)},
        {u"MN_UpdateC", u"データ更新(&U&ｺ)", Key(VK_F9)},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"伝票の削除(&D&ｻ)", Ctrl('D')}}},
      {{u"MN_DataMn", u" データ(&D&ﾃ)"},
       {{u"MN_First", u"先頭(&F&ｾ)", Key(VK_F1)},
        {u"MN_Prev", u"前(&P&ﾏ)", Key(VK_F2)},
        {u"MN_NextCm", u"次(&N&ﾂ)", Key(VK_F3)},
        {u"MN_Last", u"最終(&L&ｻ)", Key(VK_F4)}}},
      {{u"HelpMn", u"ヘルプ(&H&ﾙ)"}, {{u"MN_WinHelp", u"操作法(&O&ｿ)...", Ctrl(VK_F1)}}},
  };
  AddMenus(f, menus);
}

}  // namespace

Form& BuildForm(Session& session) {
  Form& f = session.create_form(std::u16string(kFormName));
  BuildForm(f);
  return f;
}

void BuildForm(Form& f) {
  f.Caption(u"受注計上");
  f.Icon(kIcon);
  f.Move(645, 1800, 8550, 5610);
  f.BackColor(kGrey);
  f.ForeColor(kDarkRed);
  f.font() = kFormFont;
  // Closed through the end command only.
  f.control_box = false;
  f.max_button = false;

  // Entry controls first, in control-index order, so that the design tab order is theirs.
  for (const BoxDesign& d : kHeadBoxes) AddBox(f, d);
  for (const BoxDesign& d : kBodyBoxes) AddBox(f, d, 0);
  for (const BoxDesign& d : kTailBoxes) AddBox(f, d);

  // The cursor rests here, out of sight, when no item has the focus.
  auto& rest = f.add<TextBox>(u"TX_CursorRest");
  rest.Move(30120, 30120, 255, 405);
  rest.BorderStyle(0);
  rest.font() = Font{u"System", 13.5};

  auto& mode = f.add<TextBox>(u"TX_Mode");
  mode.Move(300, 660, 612, 360);
  mode.Text(u"ﾓｰﾄﾞ");
  mode.BackColor(kPaleYellow);

  // The button strip: a dark-red panel set into it, and the buttons in front of that.
  auto& strip = f.add<PictureBox>(u"FM_Picture1");
  strip.Move(0, 0, 8535, 555);
  strip.BackColor(kGrey);
  auto& panel = f.add<PictureBox>(u"FM_Picture2");
  panel.Container(&strip);
  panel.Move(30, 30, 8485, 515);
  panel.BackColor(kDarkRed);
  for (const ButtonDesign& d : kButtons) {
    auto& b = f.add<CommandButton>(std::u16string(d.name));
    b.Container(&strip);
    b.Move(d.left, 120, 315, 315);
    b.Caption(d.caption);
    b.font().size = 8.25;
  }

  // The message line.
  auto& message_area = f.add<PictureBox>(u"FM_Picture3");
  message_area.Move(0, 5220, 8535, 375);
  message_area.BackColor(kWhite);
  auto& message = f.add<Label>(u"TX_Message");
  message.Container(&message_area);
  message.Move(0, 60, 8475, 180);
  message.Caption(u" エラーやプロンプトのメッセージが出るところです。");
  message.ForeColor(kRed);
  message.transparent(true);
  message.font().size = 9;

  auto& scroll = f.add<VScrollBar>(u"VS_Scrl");
  scroll.Move(8220, 2520, 252, 876);

  auto& timer = f.add<Timer>(u"TM_StartUp");
  timer.Interval(1);
  timer.Enabled(false);

  // The pick-list buttons beside the two codes that have a list.
  auto& orderers = f.add<CommandButton>(u"CS_発注元コード");
  orderers.Move(2040, 1020, 555, 360);
  auto& products = f.add<CommandButton>(u"CS_商品コード");
  products.Move(1320, 1560, 555, 255);
  for (CommandButton* b : {&orderers, &products}) {
    b->Caption(u"一覧");
    b->font() = Font{u"ＭＳ ゴシック", 8.25, true};
  }

  for (const LabelDesign& d : kLabels) AddLabel(f, d);
  f.get<Label>(u"Label1").font().underline = true;

  AddMenus(f);
}

}  // namespace qx::order_entry
