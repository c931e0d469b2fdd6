/*
 * Lays out the rental-slip window from constant tables: each row of boxes, labels or menu entries
 * becomes one control, through AddBox, AddLabel and AddMenus. BuildForm runs these steps in a
 * fixed order, setting the form's own properties first and adding the menus last. Positions,
 * colours and names are settled here, while behaviour is attached elsewhere by control name, so a
 * renamed control also has to be renamed where it is looked up.
 */
#include "apps/video-rental/form.h"

#include <string>
#include <tuple>
#include <vector>

#include "platform/forms/menu_design.h"

namespace qx::video_rental {

using namespace qx::forms;

namespace {

// Colours hold blue in the high byte and red in the low one: 0x000080 is dark red and 0x800000
// navy, the reverse of the web's order.
constexpr Color kGrey = 0xC0C0C0, kDarkRed = 0x000080, kNavy = 0x800000, kWhite = 0xFFFFFF,
                kBlack = 0x000000, kRed = 0x0000C0;

// An entry text box as designed; the body's boxes are element 0 of their arrays.
struct BoxDesign {
  std::u16string_view name;
  int left, top, width, height;
  // Wider than the record field in every row below: the slip number box has 10 where the record
  // stores 6. The box therefore does not guarantee that a value fits; Kobix::FieldsTooWide checks
  // the amounts before a write.
  int max_length;
  int alignment = vbLeftJustify;
  bool takes_input = false;  // shown underlined
  Color back = kWhite, fore = kBlack;
  int ime_mode = 3;  // codes, numbers and dates: the input method off
};

// BuildForm picks these rows by position, because the customer's name goes between the second and
// the third. Reordering them changes the control order.
constexpr BoxDesign kHeadBoxes[] = {
    {u"HD_ビデオ貸出コード", 1380, 120, 855, 360, 10, vbLeftJustify, true, kGrey},
    {u"HD_顧客コード", 3120, 120, 855, 360, 10, vbLeftJustify, true, kGrey},
    {u"HD_貸出日付", 7080, 120, 1335, 360, 14, vbLeftJustify, true, kGrey, kWhite},
};

// In the order of kBodyColumns. Each box starts slightly before the previous one ends, which
// leaves no gap in the row: the first ends at 120 + 495 = 615 and the second starts at 600.
constexpr BoxDesign kBodyBoxes[] = {
    {u"BD_明細番号", 120, 1080, 495, 360, 7, vbRightJustify},
    {u"BD_ビデオコード", 600, 1080, 1095, 360, 12, vbLeftJustify, true},
    {u"BD_ビデオ名称", 1680, 1080, 1815, 360, 18},
    {u"BD_ビデオ貸出料1", 3480, 1080, 615, 360, 8, vbRightJustify},
    {u"BD_ビデオ貸出料2", 4080, 1080, 615, 360, 8, vbRightJustify},
    {u"BD_予定期間", 4680, 1080, 375, 360, 6, vbRightJustify, true},
    {u"BD_予納金額", 5040, 1080, 975, 360, 11, vbRightJustify},
    {u"BD_返却チェック", 6000, 1080, 285, 360, 5, vbLeftJustify, true},
    {u"BD_返却日付", 6240, 1080, 1095, 360, 12},
    {u"BD_精算金額", 7320, 1080, 1095, 360, 12, vbRightJustify},
};

constexpr BoxDesign kTailBoxes[] = {
    {u"TL_予納金額合計", 5040, 4680, 1095, 360, 12, vbRightJustify, false, kGrey},
    {u"TL_精算金額合計", 7200, 4680, 1215, 360, 13, vbRightJustify, false, kGrey},
};

// An index of -1 is for a control that stands alone; the body's boxes pass 0 to become the first
// element of their array.
TextBox& AddBox(Form& f, const BoxDesign& d, int index = -1) {
  auto& b = f.add<TextBox>(std::u16string(d.name), index);
  b.Move(d.left, d.top, d.width, d.height);
  b.MaxLength(d.max_length);
  b.Alignment(d.alignment);
  // The flag sets the underline and nothing else: it neither locks nor enables the box.
  b.font().underline = d.takes_input;
  b.BackColor(d.back);
  b.ForeColor(d.fore);
  b.IMEMode(d.ime_mode);
  return b;
}

// The two label styles of the form: captions on the form's grey, and the column headings.
enum class LabelStyle { OnForm, Heading };

struct LabelDesign {
  std::u16string_view name, caption;
  int left, top, width, height;
  LabelStyle style;
};

// One heading may cover several columns: Label5 runs from 3480 to 5055, over both fees and the
// period. A column that is moved or widened needs its heading changed too.
constexpr LabelDesign kLabels[] = {
    {u"Label1", u"伝票番号", 240, 180, 1092, 252, LabelStyle::OnForm},
    {u"Label4", u"顧客", 2520, 180, 552, 312, LabelStyle::OnForm},
    {u"Label2", u"貸出日", 6240, 180, 855, 255, LabelStyle::OnForm},
    {u"Label13", u"No.", 120, 720, 495, 315, LabelStyle::Heading},
    {u"Label3", u"ビデオコード  /  名称 ", 600, 720, 2895, 315, LabelStyle::Heading},
    {u"Label5", u"料金 / 期間", 3480, 720, 1575, 315, LabelStyle::Heading},
    {u"Label6", u"予納金", 5040, 720, 975, 315, LabelStyle::Heading},
    {u"Label7", u"返却日", 6000, 720, 1335, 315, LabelStyle::Heading},
    {u"Label8", u"清算金", 7320, 720, 1095, 315, LabelStyle::Heading},
    {u"Label12", u"予納計", 4200, 4740, 792, 312, LabelStyle::OnForm},
    {u"Label9", u"清算計", 6360, 4740, 852, 312, LabelStyle::OnForm},
};

Label& AddLabel(Form& f, const LabelDesign& d) {
  auto& l = f.add<Label>(std::u16string(d.name));
  l.Move(d.left, d.top, d.width, d.height);
  l.Caption(d.caption);
  if (d.style == LabelStyle::OnForm) {
    // Transparent, so the form's back colour shows through when ModeColour changes it with the
    // mode.
    l.transparent(true);
    l.ForeColor(kDarkRed);
  } else {
    l.BackColor(kNavy);
    l.ForeColor(kWhite);
    l.border(true);
    l.Alignment(vbCenter);
  }
  return l;
}

// The EachItem hook finds MN_DeleteDE and MN_InsertDe by name and skips a name it does not find,
// so a renamed entry would silently stay enabled for stored slips.
void AddMenus(Form& f) {
  const MenuTitleDesign menus[] = {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期化(&I&ｱ)", Ctrl('I')},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", Ctrl('Z')},
        {u"MN_DeleteDE", u"明細行削除(&D&ｻ)", Ctrl('M')},
        {u"MN_InsertDe", u"明細行挿入(&N&ｿ)", Ctrl('N')},
        {u"MN_UnDoDE", u"明細行復元(&R&ﾌ)", Ctrl('R')},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", Key(VK_F11)},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", Ctrl('X')},
        {u"MN_Copy", u"コピー(&C&ｺ)", Ctrl('C')},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", Ctrl('V')}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Slist", u"候補の一覧(&L&ﾆ)...", Key(VK_F6)},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"登録／実行(&E&ﾄ)", Key(VK_F12)},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"貸出し(&R&ｶ)", Key(VK_F7)},
        {u"MN_SelectCm", u"伝票の選択(&S&ｾ)...", Key(VK_F5)},
        {u"MN_Indicate", u"伝票の参照(&I&ｻ)", Key(VK_F8)},
        {u"MN_UpdateC", u"返却受付け(&B&ﾍ)", Key(VK_F9)},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"伝票の削除(&D&ｻ)", Ctrl('D')}}},
      {{u"MN_DataMn", u" データ(&D&ﾃ)"},
       {{u"MN_First", u"先頭(&F&ｾ)", Key(VK_F1)},
        {u"MN_Prev", u"前(&P&ﾏ)", Key(VK_F2)},
        {u"MN_NextCm", u"次(&N&ﾂ)", Key(VK_F3)},
        {u"MN_Last", u"最終(&L&ｻ)", Key(VK_F4)}}},
      {{u"HelpMn", u"ヘルプ(&H&ﾙ)"}, {{u"MN_WinHelp", u"操作法(&O&ｿ)...", Ctrl(VK_F1)}}},
  };
  // The second argument selects the overload that takes menu designs, so this is no recursion.
  AddMenus(f, menus);
}

}  // namespace

Form& BuildForm(Session& session) {
  Form& f = session.create_form(std::u16string(kFormName));
  BuildForm(f);
  return f;
}

void BuildForm(Form& f) {
  f.Caption(u"レンタルビデオ");
  f.Icon(kIcon);
  f.Move(495, 1920, 8910, 5565);
  f.BackColor(kGrey);
  f.ForeColor(kDarkRed);
  f.font() = Font{u"ＭＳ ゴシック", 12, true};
  // Closed through the end command only.
  f.sizable = true;
  f.control_box = false;
  f.max_button = false;

  // Entry controls first, in control-index order, so that the design tab order is theirs.
  AddBox(f, kHeadBoxes[0]);
  AddBox(f, kHeadBoxes[1]);
  // A label, not a box, yet it counts as head control 2 in kHeadControls and so has to be added at
  // this point.
  auto& name = f.add<Label>(u"HD_顧客氏名");
  name.Move(4200, 180, 1515, 360);
  name.transparent(true);
  AddBox(f, kHeadBoxes[2]);
  // The table's order gives column c in 4 + 10r + c: the period, sixth in the table, is control 4
  // + 0 + 5 = 9 in row 0.
  for (const BoxDesign& d : kBodyBoxes) AddBox(f, d, 0);
  for (const BoxDesign& d : kTailBoxes) AddBox(f, d);

  // The cursor rests here, out of sight, when no item has the focus.
  auto& rest = f.add<TextBox>(u"TX_CursorRest");
  rest.Move(30120, 30120, 255, 405);
  rest.BorderStyle(0);
  rest.font() = Font{u"System", 13.5};

  auto& mode = f.add<TextBox>(u"TX_Mode");
  mode.Move(3360, 4680, 615, 360);
  mode.Text(u"ﾓｰﾄﾞ");
  mode.BackColor(kGrey);
  mode.TabStop(false);

  auto& message = f.add<TextBox>(u"TX_Message");
  // Ends at 5160 + 405 = 5565, the height given to the form; a change to either needs the other
  // adjusted.
  message.Move(0, 5160, 8895, 405);
  message.ForeColor(kRed);
  message.font() = Font{u"System", 13.5};
  message.TabStop(false);

  // The captions name the menu entries that press the buttons.
  for (auto [button, caption, left] : {std::tuple{u"CM_Execute", u"登録／実行", 120},
                                       std::tuple{u"CM_Cancel", u"開始画面復元", 1620}}) {
    auto& b = f.add<CommandButton>(button);
    b.Move(left, 4680, 1335, 390);
    b.Caption(caption);
    b.BackColor(kDarkRed);
    b.font().size = 9.75;
  }

  auto& scroll = f.add<VScrollBar>(u"VS_Scrl");
  scroll.Move(8520, 1680, 255, 2055);

  for (const LabelDesign& d : kLabels) AddLabel(f, d);
  // Label1 comes from the table, so this lookup has to follow the loop that adds the labels.
  auto& code_label = f.get<Label>(u"Label1");
  code_label.font().bold = true;
  code_label.font().underline = true;

  auto& timer = f.add<Timer>(u"TM_StartUp");
  timer.Interval(1);
  // Left off, so that it cannot fire while the form is still being built; it has to be enabled
  // later to have an effect.
  timer.Enabled(false);

  auto& rule = f.add<Line>(u"Line1");
  rule.X2 = 8880;

  AddMenus(f);
}

}  // namespace qx::video_rental
