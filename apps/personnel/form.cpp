#include "apps/personnel/form.h"

#include <string>

#include "platform/forms/menu_design.h"

namespace qx::personnel {

using namespace qx::forms;

namespace {

// The window background and window text of the desktop's colour scheme, and the fixed colours.
constexpr Color kWindow = 0x80000005, kWindowText = 0x80000008;
constexpr Color kWhite = 0xFFFFFF, kBlack = 0x000000, kDarkRed = 0x000080, kRed = 0x0000C0;

// The form's own font, which the boxes and the button take.
const Font kFormFont{u"ＭＳ ゴシック", 12};

// An entry text box as designed. The design text shows what the item holds until the load
// blanks it; MaxLength is the item's display length plus 4.
struct BoxDesign {
  std::u16string_view name, text;
  int left, top, width;
  int max_length;
  int ime_mode = 3;  // 3: input method off, 4: on in hiragana
  int alignment = vbLeftJustify;
  bool multi_line = false;
};

// The amounts' "\" is the yen sign of the Japanese code page.
constexpr BoxDesign kBoxes[] = {
    {u"HD_Oprname", u"オペレ－タの名", 360, 120, 1695, 20},
    {u"HD_Sysday", u"YYYY-MM-DD", 7380, 120, 1275, 14},
    {u"HD_Idouday", u"YYYY-MM-DD", 7380, 480, 1275, 14},
    {u"HD_Syokuban", u"9999999", 1680, 720, 975, 11, 3, vbLeftJustify, true},
    {u"HD_Simei", u"氏ーーーーーー名", 3840, 600, 2055, 20},
    {u"HD_ButencA", u"999", 1800, 1080, 375, 7},
    {u"HD_ButennA", u"部  店  名", 2880, 1080, 1335, 10},
    {u"HD_SikakucA", u"99", 1920, 1440, 255, 6},
    {u"HD_SikakunA", u"資  格  名", 2880, 1440, 1335, 12},
    {u"HD_SyokucA", u"99", 1920, 1800, 255, 6},
    {u"HD_SyokunA", u"職級職種", 2880, 1800, 1335, 8},
    {u"HD_YakucA", u"999", 1800, 2160, 375, 7},
    {u"HD_YakunA", u"役  職  名", 2880, 2160, 1335, 10},
    {u"HD_IdoucB", u"99", 1920, 2640, 255, 6},
    {u"HD_IdounB", u"異動区分", 2880, 2640, 1335, 8},
    {u"HD_ButencB", u"999", 1800, 3120, 375, 7},
    {u"HD_ButennB", u"部  店  名", 2880, 3120, 1335, 10},
    {u"HD_SikakucB", u"99", 1920, 3480, 255, 6},
    {u"HD_SikakunB", u"資  格  名", 2880, 3480, 1335, 12},
    {u"HD_SyokucB", u"99", 1920, 3840, 255, 6},
    {u"HD_SyokunB", u"職級職種", 2880, 3840, 1335, 8},
    {u"HD_YakucB", u"999", 1800, 4200, 375, 7},
    {u"HD_YakunB", u"役  職  名", 2880, 4200, 1335, 10},
    {u"HD_Syokunou", u"\\#,###,##0", 1440, 4680, 1215, 14, 3, vbRightJustify},
    {u"HD_Honnin", u"\\#,###,##0", 4200, 4680, 1215, 14, 3, vbRightJustify},
    {u"HD_Yakufu", u"\\#,###,##0", 7320, 4680, 1215, 14, 3, vbRightJustify},
    {u"HD_MongonA", u"異動文言上６７８９０１２３４５６７８９０", 1680, 5040, 4815, 44, 4},
    {u"HD_MongonB", u"異動文言下６７８９０１２３４５６７８９０", 1680, 5400, 4815, 44, 4},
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
  b.BorderStyle(0);
  b.MaxLength(d.max_length);
  b.IMEMode(d.ime_mode);
  b.Alignment(d.alignment);
  b.MultiLine(d.multi_line);
  b.font() = kFormFont;
  b.BackColor(kWhite);
  b.ForeColor(kBlack);
  b.Text(d.text);
}

struct LabelDesign {
  std::u16string_view name, caption;
  int left, top, width, height;
};

// The colons after the row captions are half-width.
constexpr LabelDesign kLabels[] = {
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

void AddLabel(Form& f, const LabelDesign& d) {
  auto& l = f.add<Label>(std::u16string(d.name));
  l.Move(d.left, d.top, d.width, d.height);
  l.Caption(d.caption);
  l.transparent(true);
  l.ForeColor(kDarkRed);
  // Transparent, so the form shows through; the designed back colour is kept all the same.
  l.BackColor(d.name == u"Label2" || d.name == u"Label10" ? kWhite : kWindow);
  l.font() = Font{u"ＭＳ ゴシック", d.name == u"Label1" ? 18.0 : 12.0, true};
}

void AddMenus(Form& f) {
  const MenuTitleDesign menus[] = {
      {{u"MN_Ctrl", u"終了(&F&ｼ)"}, {{u"MN_EndCm", u"終了"}}},
      {{u"MN_EditMn", u"編集(&E&ﾍ)"},
       {{u"MN_ClearItm", u"項目初期値/異動前(&I&ｱ)", Ctrl('I')},
        {u"MN_UnDoItem", u"項目復元(&F&ﾌ)", Ctrl('Z')},
        {u"MN_Cancel", u"開始画面復元(&S&ｽ)", Key(VK_F11)},
        {u"Bar21", u"-"},
        {u"MN_Cut", u"切り取り(&T&ｷ)", Ctrl('X')},
        {u"MN_Copy", u"コピー(&C&ｺ)", Ctrl('C')},
        {u"MN_Paste", u"貼り付け(&P&ﾊ)", Ctrl('V')}}},
      {{u"MN_Oprt", u"操作(&O&ｿ)"},
       {{u"MN_Slist", u"候補の一覧(&L&ﾆ)...", Key(VK_F3)},
        {u"Bar31", u"-"},
        {u"MN_Execute", u"マスタ登録(&E&ﾄ)", Key(VK_F12)},
        {u"Bar32", u"-"},
        {u"MN_AppendC", u"データ追加(&A&ｱ)", Ctrl('A')},
        {u"MN_SelectCm", u"データ選択(&S&ｾ)...", Ctrl('S')},
        {u"MN_Indicate", u"データ表示(&I&ﾋ)", Ctrl('J')},
        {u"MN_UpdateC", u"データ更新(&U&ｺ)", Ctrl('U')},
        {u"Bar33", u"-"},
        {u"MN_DeleteCm", u"伝票の削除(&D&ｻ)", Ctrl('D')}}},
      {{u"MN_DataMn", u" データ(&D&ﾃ)"},
       {{u"MN_First", u"先頭(&F&ｾ)", Key(VK_F5)},
        {u"MN_Prev", u"前(&P&ﾏ)", Key(VK_F6)},
        {u"MN_NextCm", u"次(&N&ﾂ)", Key(VK_F7)},
        {u"MN_Last", u"最終(&L&ｻ)", Key(VK_F8)}}},
      {{u"HelpMn", u"ヘルプ(&H&ﾙ)"}, {{u"MN_WinHelp", u"操作法(&O&ｿ)...", Key(VK_F1)}}},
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
  f.Caption(u"異動情報 (VAMRUE)");
  f.Icon(kIcon);
  // Room for the bottom row (the mode box and the message line, two lines high at 5760, the line
  // reaching 9135): at the designed 8895 x 5745 the clerk saw neither the mode nor any message.
  f.Move(630, 1395, 9135, 6375);
  f.BackColor(kWindow);
  f.ForeColor(kWindowText);
  f.font() = kFormFont;
  // Closed through the end command only.
  f.control_box = false;
  f.max_button = false;

  // Entry boxes first, in item-position order, so that the design tab order is theirs.
  for (const BoxDesign& d : kBoxes) AddBox(f, d);

  // The cursor rests here, out of sight, when no item has the focus.
  auto& rest = f.add<TextBox>(u"TX_CursorRest");
  rest.Move(32000, 32000, 255, 405);
  rest.BorderStyle(0);
  rest.IMEMode(3);

  auto& timer = f.add<Timer>(u"TM_StartUp");
  timer.Interval(5);
  timer.Enabled(false);

  auto& execute = f.add<CommandButton>(u"CM_Execute");
  execute.Move(7320, 5160, 1335, 375);
  execute.Caption(u"確  定");
  execute.BackColor(kWindow);
  execute.font() = kFormFont;

  // The message line and the mode box share the bottom row. The line holds two lines of text:
  // a code it cannot check is told with its reason and what to do, and a line and a half showed
  // neither.
  auto& message = f.add<TextBox>(u"TX_Message");
  message.Move(600, 5760, 8535, 615);
  message.BorderStyle(0);
  message.MultiLine(true);
  message.BackColor(kWhite);
  message.ForeColor(kRed);
  message.font() = kFormFont;
  message.Text(u"エラーやプロンプトのメッセージが出力されるところです。");

  auto& mode = f.add<TextBox>(u"TX_Mode");
  mode.Move(0, 5760, 495, 405);
  mode.BorderStyle(0);
  mode.font() = kFormFont;
  mode.Text(u"ﾓｰﾄﾞ");

  for (const LabelDesign& d : kLabels) AddLabel(f, d);

  // Divides the before-change block from the kind of change and the after-change block.
  auto& line = f.add<Line>(u"Line1");
  line.X1 = 120;
  line.Y1 = 2520;
  line.X2 = 8760;
  line.Y2 = 2520;

  AddMenus(f);
}

}  // namespace qx::personnel
