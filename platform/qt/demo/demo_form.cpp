/*
 * Builds a sample entry form in a session and wires it so that it responds without any program
 * behind it. Small helpers create text boxes and labels with shared looks, and build then
 * overrides what differs, so its later setters must follow the helper calls. Pointers to the
 * controls go into a DemoForm kept by the session, which most handlers capture by reference.
 * Buttons and menu entries share handlers by sending clicks, and their outcome shows in the
 * message box at the bottom, while the scroll bar and the timer write to labels of their own.
 */
#include "platform/qt/demo/demo_form.h"

#include <string>
#include <tuple>

namespace qx::qt::demo {

using namespace forms;

namespace {

// Blue is the high byte and red the low one: 0x000080 is red 128, 0x800000 is blue 128.
constexpr Color kGrey = 0xC0C0C0, kDarkRed = 0x000080, kNavy = 0x800000, kWhite = 0xFFFFFF,
                kRed = 0x0000C0;

ustring number(long n) { return text::from_utf8(std::to_string(n)); }

// Measures are in twips, 15 to a pixel, so a box 1215 by 360 is drawn 81 by 24 pixels.
TextBox& box(Form& f, const char16_t* name, int left, int top, int width, int height) {
  auto& b = f.add<TextBox>(name);
  b.Move(left, top, width, height);
  return b;
}

Label& label(Form& f, const char16_t* name, const char16_t* caption, int left, int top, int width,
             int height) {
  auto& l = f.add<Label>(name);
  l.Move(left, top, width, height);
  l.Caption(caption);
  l.transparent(true);
  l.ForeColor(kDarkRed);
  return l;
}

// label() leaves the text transparent and dark red, so the header look has to be set after it. The
// row ends at 1080 + 315 = 1395, three pixels above the list at 1440.
Label& heading(Form& f, const char16_t* name, const char16_t* caption, int left, int width) {
  auto& l = label(f, name, caption, left, 1080, width, 315);
  l.transparent(false);
  l.BackColor(kNavy);
  l.ForeColor(kWhite);
  l.border(true);
  l.Alignment(vbCenter);
  return l;
}

}  // namespace

DemoForm& build(Session& s) {
  DemoForm& d = s.extension<DemoForm>();
  Form& f = s.create_form(u"FR_Demo");
  d.form = &f;
  f.Caption(u"見本画面");
  f.Move(600, 900, 6600, 4965);
  f.BackColor(kGrey);
  f.ForeColor(kDarkRed);
  f.font().bold = true;
  f.control_box = false;  // closed through its end command, as the entry screens are
  f.max_button = false;

  auto& ruler = f.add<Line>(u"Line1");
  ruler.X2 = 6600;
  ruler.BorderColor = 0x808080;

  auto& code_label = label(f, u"Label1", u"伝票番号", 240, 180, 1092, 252);
  code_label.font().bold = true;
  code_label.font().underline = true;
  d.code = &box(f, u"HD_Code", 1380, 120, 1215, 360);
  d.code->MaxLength(10);
  d.code->BackColor(kGrey);
  d.code->font().underline = true;
  // When the box gets the keyboard, the front end turns the input method off for mode 3 and on for
  // mode 4, which the name box uses.
  d.code->IMEMode(3);

  label(f, u"Label2", u"金額", 2760, 180, 600, 252);
  d.amount = &box(f, u"HD_Amount", 3360, 120, 1335, 360);
  d.amount->Alignment(vbRightJustify);
  d.amount->MaxLength(10);
  d.amount->font().underline = true;
  d.amount->IMEMode(3);

  label(f, u"Label3", u"氏名", 240, 660, 1092, 252);
  d.name = &box(f, u"HD_Name", 1380, 600, 3315, 360);
  d.name->MaxLength(20);
  d.name->IMEMode(4);

  d.member = &f.add<CheckBox>(u"CK_Member");
  d.member->Move(4920, 600, 1500, 360);
  d.member->Caption(u"会員(&K)");
  d.member->BackColor(kGrey);
  d.member->ForeColor(kDarkRed);

  // The two headings overlap by one pixel (240 + 495 = 735 against 720), and the second ends at
  // 3615, the list's right edge.
  d.heading = &heading(f, u"Label13", u"No.", 240, 495);
  heading(f, u"Label4", u"ビデオ名称", 720, 2895);

  d.kind = &f.add<ComboBox>(u"CB_Kind");
  d.kind->Move(4920, 1080, 1500, 360);
  for (const char16_t* k : {u"一般", u"学生", u"シニア"}) d.kind->AddItem(k);
  d.kind->ListIndex(0);

  d.list = &f.add<ListBox>(u"SL_List");
  d.list->Move(240, 1440, 3375, 1500);
  for (const char16_t* v :
       {u"1  七人の侍", u"2  東京物語", u"3  羅生門", u"4  生きる", u"5  雨月物語", u"6  浮雲",
        u"7  用心棒", u"8  椿三十郎", u"9  天国と地獄"})
    d.list->AddItem(v);

  d.scroll = &f.add<VScrollBar>(u"VS_Scrl");
  d.scroll->Move(3660, 1440, 255, 1500);
  d.scroll->Max(20);
  d.scroll->LargeChange(5);
  d.position = &label(f, u"Label5", u"位置 0", 4020, 2460, 800, 252);

  d.sex = &f.add<Frame>(u"FR_Sex");
  d.sex->Move(4920, 1560, 1500, 1100);
  d.sex->Caption(u"性別");
  d.sex->BackColor(kGrey);
  d.sex->ForeColor(kDarkRed);
  int top = 300;
  // Each tuple carries the address of a DemoForm field, so the loop fills in d.male and d.female.
  // Positions count from the frame: tops of 300 and 660, the second ending at 960 within its
  // height of 1100.
  for (auto [p, name, caption] : {std::tuple{&d.male, u"OP_Male", u"男性(&M)"},
                                  std::tuple{&d.female, u"OP_Female", u"女性(&W)"}}) {
    *p = &f.add<OptionButton>(name);
    (*p)->Container(d.sex);
    (*p)->Move(120, top, 1200, 300);
    (*p)->Caption(caption);
    (*p)->BackColor(kGrey);
    top += 360;
  }

  d.memo = &box(f, u"HD_Memo", 240, 3060, 3675, 735);
  d.memo->MultiLine(true);

  d.clock = &label(f, u"Label6", u"経過 0 秒", 4920, 2820, 1500, 252);
  d.timer = &f.add<Timer>(u"TM_Clock");
  d.timer->Interval(1000);

  d.execute = &f.add<CommandButton>(u"CM_Execute");
  d.execute->Move(240, 3960, 1335, 390);
  d.execute->Caption(u"実行(&X)");
  d.execute->font().size = 9.75;
  d.execute->Default(true);
  d.cancel = &f.add<CommandButton>(u"CM_Cancel");
  d.cancel->Move(1680, 3960, 1335, 390);
  d.cancel->Caption(u"取消(&Q)");
  d.cancel->font().size = 9.75;
  d.cancel->Cancel(true);

  d.mode = &box(f, u"TX_Mode", 3360, 3960, 615, 360);
  d.mode->Text(u"追加");
  d.mode->BackColor(kGrey);
  d.mode->Locked(true);
  d.mode->TabStop(false);

  // Spans the form's width and ends at 4560 + 405 = 4965, the height given to the form. It is
  // locked because only the handlers write to it.
  d.message = &box(f, u"TX_Message", 0, 4560, 6600, 405);
  d.message->ForeColor(kRed);
  d.message->font().name = u"System";
  d.message->font().size = 13.5;
  d.message->Locked(true);
  d.message->TabStop(false);

  // ---- menus ----
  d.end_title = &f.add_menu(u"MN_Ctrl", u"終了(&F&ｼ)");
  d.end = &f.add_menu(u"MN_EndCm", u"終了", d.end_title);
  d.edit_title = &f.add_menu(u"MN_EditMn", u"編集(&E&ﾍ)");
  d.clear = &f.add_menu(u"MN_ClearItm", u"項目初期化(&I&ｱ)", d.edit_title, {'I', CtrlMask});
  f.add_menu(u"Bar21", u"-", d.edit_title);
  d.paste = &f.add_menu(u"MN_Paste", u"貼り付け(&P&ﾊ)", d.edit_title, {'V', CtrlMask});
  d.operate_title = &f.add_menu(u"MN_Oprt", u"操作(&O&ｿ)");
  d.run = &f.add_menu(u"MN_Execute", u"登録／実行(&E&ﾄ)", d.operate_title, {VK_F12, 0});
  d.confirm = &f.add_menu(u"MN_Confirm", u"確認(&C&ｶ)...", d.operate_title, {VK_F5, 0});
  d.disabled = &f.add_menu(u"MN_Delete", u"伝票の削除(&D&ｻ)", d.operate_title, {'D', CtrlMask});
  d.disabled->Enabled(false);

  // ---- handlers ----
  auto say = [&d](ustring_view text) { d.message->Text(text); };
  d.execute->on_click = [&d, say] { say(u"登録しました。伝票番号 " + d.code->Text()); };
  d.cancel->on_click = [&d, say] {
    for (TextBox* b : {d.code, d.amount, d.name, d.memo}) b->Text(u"");
    say(u"取り消しました。");
    d.code->SetFocus();
  };
  d.scroll->on_change = [&d] { d.position->Caption(u"位置 " + number(d.scroll->Value())); };
  d.timer->on_timer = [&d] {
    // Counts ticks instead of reading a clock, so the label shows seconds only as far as the ticks
    // come on time.
    ++d.ticks;
    d.clock->Caption(u"経過 " + number(d.ticks) + u" 秒");
  };
  d.end->on_click = [] { End(); };
  d.edit_title->on_click = [&d, &s] {
    // The edit menu offers pasting only when there is text to paste into a box.
    Control* c = s.ActiveControl();
    d.paste->Enabled(c && c->kind() == Kind::TextBox && s.clipboard().GetFormat(vbCFText));
  };
  d.clear->on_click = [&s] {
    if (Control* c = s.ActiveControl(); c && c->kind() == Kind::TextBox)
      static_cast<TextBox*>(c)->Text(u"");
  };
  d.paste->on_click = [&s] {
    // The focused control is tested again here, because the entry's enabled state is worked out
    // only when the edit title is clicked and the focus may have moved since.
    if (Control* c = s.ActiveControl(); c && c->kind() == Kind::TextBox)
      static_cast<TextBox*>(c)->SelText(s.clipboard().GetText());
  };
  d.run->on_click = [&d, &s] {
    // Goes through the button so that menu and button run the same handler; if the button does not
    // get the focus, nothing is registered.
    if (d.execute->SetFocus()) s.send_click(*d.execute);
  };
  d.confirm->on_click = [&d, &s, say] {
    // The answer stays in d.answer for the caller to read; anything but vbYes is reported as No.
    d.answer = s.MsgBox(u"この内容で登録しますか？\r\n伝票番号: " + d.code->Text(),
                        vbYesNo | vbQuestion, u"確認");
    say(d.answer == vbYes ? u"はい が選ばれました。" : u"いいえ が選ばれました。");
  };
  // Alt with a button's access key presses it, as the key-filter library does for entry screens.
  s.add_key_filter([&d, &s](Form& form, int key, int shift) {
    // The filter belongs to the session, so other forms are turned away first. Alt must be the
    // only modifier held: Alt+Shift+X is not taken.
    if (&form != d.form || shift != AltMask) return false;
    for (CommandButton* b : {d.execute, d.cancel}) {
      const ustring keys = access_keys(b->Caption());
      // A letter's key code is its capital's character code, so Alt+Q fails against the first
      // caption's X and matches the second's Q. A matched key counts as handled even when the
      // button refuses the focus and no click is sent.
      if (keys.find(static_cast<char16_t>(key)) == ustring::npos) continue;
      if (b->SetFocus()) s.send_click(*b);
      return true;
    }
    return false;
  });
  return d;
}

}  // namespace qx::qt::demo
