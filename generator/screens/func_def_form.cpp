/*
 * Builds the function-key window and describes it to the screen library. The constructor creates
 * the controls and keeps pointers to them, FuncDefBinding passes on those the library works with,
 * and FuncDefScreenDef supplies the fixed description. Items and buttons are also matched by name,
 * so a control renamed in the constructor must be renamed in Build or the binding too.
 */
#include "generator/screens/func_def_form.h"

#include "generator/screens/main_screen_def.h"

namespace qx::tool_screens {

using namespace qx::forms;
namespace sc = qx::screen;

namespace {

// The bytes run blue, green, red: 0xE0FFFF is full red and green with slightly less blue.
constexpr Color kGrey = 0xC0C0C0, kPaleYellow = 0xE0FFFF;
constexpr int kAway = 30000;  // out of the window
constexpr int kRow0Top = 300, kRowHeight = 285;

constexpr Shortcut Ctrl(int key) { return {key, CtrlMask}; }

}  // namespace

// The pointers lead to controls added to this object's own form, so they are of use only while it
// lives.
FuncDefForm::FuncDefForm(Session& session) : form(session, std::u16string(kFuncDefForm)) {
  Form& f = form;
  f.Caption(kFuncDefTitle);
  f.Move(2400, 2100, 3390, 4410);
  f.StartUpPosition(vbStartUpOwner);  // over the main window that opens it
  f.BackColor(kGrey);
  f.font() = Font{u"ＭＳ ゴシック", 9};
  // A fixed window without control box: only its own buttons end it.
  f.control_box = false;
  f.min_button = false;
  f.max_button = false;
  f.sizable = false;

  // The entry controls first, in control-index order.
  BD_FuncNum = &f.add<TextBox>(std::u16string(kFuncNumItem), 0);
  // The columns are laid edge to edge: this box ends at 570, just over the next one's left edge at
  // 555, and that one ends at 1650, where the scroll bar starts. A changed width means moving its
  // neighbours.
  BD_FuncNum->Move(60, kRow0Top, 510, kRowHeight);
  BD_FuncNum->MaxLength(8);
  BD_EventNm = &f.add<TextBox>(std::u16string(kEventNmItem), 0);
  BD_EventNm->Move(555, kRow0Top, 1095, kRowHeight);
  BD_EventNm->MaxLength(12);

  Label1 = &f.add<Label>(u"Label1");
  Label1->Move(60, 60, 1590, 240);
  Label1->Caption(u"番号/ 名前");
  Label1->transparent(true);

  VS_Scrl = &f.add<VScrollBar>(u"VS_Scrl");
  VS_Scrl->Move(1650, kRow0Top, 255, 3255);

  EventNam = &f.add<ListBox>(u"EventNam");
  EventNam->Move(1950, kRow0Top, 1335, 3660);
  EventNam->BackColor(kPaleYellow);

  CM_OkBtn = &f.add<CommandButton>(u"CM_OkBtn");
  CM_OkBtn->Move(60, 3600, 780, 330);
  CM_OkBtn->Caption(u"ＯＫ(F12)");
  CM_Exit = &f.add<CommandButton>(u"CM_Exit");
  CM_Exit->Move(870, 3600, 780, 330);
  CM_Exit->Caption(u"ｷｬﾝｾﾙ(Esc)");
  // Ties Esc to this button; F12 for OK comes from the key table in Build instead.
  CM_Exit->Cancel(true);

  TM_StartUp = &f.add<Timer>(u"TM_StartUp");
  TM_StartUp->Interval(1);
  // Left off here, so that building the form starts nothing.
  TM_StartUp->Enabled(false);
  // The screen module's boxes lie outside the window: this screen speaks through message boxes.
  TX_CursorRest = &f.add<TextBox>(u"TX_CursorRest");
  TX_CursorRest->Move(kAway, kAway, 255, 285);
  TX_CursorRest->BorderStyle(0);
  TX_Message = &f.add<TextBox>(u"TX_Message");
  TX_Message->Move(kAway, kAway + 400, 1000, 285);
  TX_Mode = &f.add<TextBox>(u"TX_Mode");
  TX_Mode->Move(kAway, kAway + 800, 615, 285);
  TX_Mode->TabStop(false);

  // A top menu is made before its entries, because each entry is given the parent's pointer.
  MN_DeFTitle = &f.add_menu(u"MN_DeFTitle", u"標準値(&N&ﾋ)");
  MN_SetVal = &f.add_menu(u"MN_SetVal", u"セット(&S&ｾ)", MN_DeFTitle, Ctrl('S'));
  MN_Cancel = &f.add_menu(u"MN_Cancel", u"リセット(&R&ﾘ)", MN_DeFTitle, Ctrl('R'));
  MN_EditMn = &f.add_menu(u"MN_EditMn", u"編集(&E&ﾍ)");
  MN_ClearItm = &f.add_menu(u"MN_ClearItm", u"項目初期化(&I&ｺ)", MN_EditMn, Ctrl('I'));
  MN_UnDoItem = &f.add_menu(u"MN_UnDoItem", u"項目復元(&F&ﾌ)", MN_EditMn, Ctrl('Z'));
  MN_Cut = &f.add_menu(u"MN_Cut", u"切り取り(&T&ｷ)", MN_EditMn, Ctrl('X'));
  MN_Copy = &f.add_menu(u"MN_Copy", u"コピー(&C&ｺ)", MN_EditMn, Ctrl('C'));
  MN_Paste = &f.add_menu(u"MN_Paste", u"貼り付け(&P&ﾊ)", MN_EditMn, Ctrl('V'));
}

const std::vector<std::u16string>& FuncDefStatements() {
  static const std::vector<std::u16string> statements = {
      u"BD_FUNCNUM 0001 code 4 - A L N A - - 1 -",
      u"BD_EVENTNM 0003 code 8 - M L N A - - 1 -",
  };
  return statements;
}

namespace {

sc::ScreenDef Build() {
  sc::ScreenDef d;
  d.title = u"ukz ZORNIKA";
  d.form_file = u"FUNCDEF.FRM";
  d.form_name = u"FR_FUNCDEF";
  d.screen_name = std::u16string(kFuncDefScreenName);
  d.LastLine1 = kFuncKeyLines - 1;
  d.LastRow1 = 11;
  d.statements = FuncDefStatements();
  d.FocusBackColor = 0xFFFF;
  d.RightCaretEnd = true;
  d.ScrollToUsed = false;
  d.timer_ms = 1;
  d.snap = sc::RowSnap{285, 270, 142.5};
  d.alt_key_buttons = {u"CM_Exit", u"CM_OkBtn"};
  d.keys = {{VK_F12, u"CM_OkBtn"}};

  // No head, no tail, no derivations: the lines are all there is.
  d.policy = ToolScreenPolicy();
  return d;
}

}  // namespace

// Built at the first call and then shared, so the reference stays valid until the program ends.
const sc::ScreenDef& FuncDefScreenDef() {
  static const sc::ScreenDef def = Build();
  return def;
}

// Copies pointers out of the form, which must therefore outlive the binding. The body items go by
// name, in the same order as the statements.
sc::FormBinding FuncDefBinding(FuncDefForm& f) {
  sc::FormBinding b;
  b.form = &f.form;
  b.TM_StartUp = f.TM_StartUp;
  b.TX_CursorRest = f.TX_CursorRest;
  b.TX_Mode = f.TX_Mode;
  b.TX_Message = f.TX_Message;
  b.VS_Scrl = f.VS_Scrl;
  b.body = {std::u16string(kFuncNumItem), std::u16string(kEventNmItem)};
  return b;
}

}  // namespace qx::tool_screens
