#include "generator/screens/main_handlers.h"

#include <algorithm>
#include <string>

#include "generator/analysis/read/project_choice.h"
#include "generator/analysis/run/help_command.h"
#include "generator/analysis/run/project_commands.h"
#include "generator/analysis/write/generation.h"
#include "generator/analysis/write/menu_replace.h"
#include "generator/screens/main_pictures.h"
#include "runtime/change.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/appform.h"
#include "screen/checks.h"
#include "screen/cursor.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/handlers.h"
#include "screen/modes.h"
#include "screen/routing.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;

namespace {

// Asks the command hook `command`; Empty when the screen has none.
ItemValue AskCommand(sc::Screen& s, std::u16string_view command) {
  const sc::FormHook* hook = s.hooks.find_command(command);
  if (!hook) return ItemValue();
  sc::FormCall call{s, s.pp};
  return (*hook)(call);
}

// The body row of control `ctl`, or -1 outside the body.
int RowOf(const rt::ScreenBlock& pp, int ctl) {
  if (pp.RowCtls1 <= 0 || ctl < pp.Body1Ctl || ctl >= pp.TailCtl) return -1;
  return (ctl - pp.Body1Ctl) / pp.RowCtls1;
}

// The item at `pos` takes input in the current mode and lies in the active block.
bool TakesInput(const sc::Screen& s, int pos) {
  if (pos < 0 || pos >= s.pp.ItemCount || static_cast<size_t>(pos) >= s.items.size()) return false;
  const rt::ItemDef& item = s.items[static_cast<size_t>(pos)];
  return rt::QX_InOutOf(item.InOut, s.pp.OperationMode) > 1 &&
         rt::QX_BlockOn(item.Block, s.pp.ActiveBlock);
}

}  // namespace

ItemValue AppTypeN_Open(analysis::Tool& tool, fm::ComboBox& combo) {
  combo.Clear();
  for (std::u16string_view type : kAppTypes) combo.AddItem(type);
  tool.SelectionFlag = true;
  return ItemValue();
}

void AddAnalysisHooks(sc::Hooks& hooks, analysis::Tool& tool) {
  using sc::FormEvent;
  hooks.on(FormEvent::Select, [&tool](sc::FormCall&) { return analysis::QXVB_Select(tool); });
  hooks.on(FormEvent::Open,
           [&tool](sc::FormCall&) { return ItemValue(analysis::QXVB_Open(tool)); });
  hooks.on(FormEvent::Update, [&tool](sc::FormCall&) { return analysis::QXVB_Update(tool); });
  hooks.on(FormEvent::Close,
           [&tool](sc::FormCall&) { return ItemValue(analysis::QXVB_Close(tool)); });
  hooks.on_command(u"MenuRepl",
                   [&tool](sc::FormCall&) { return analysis::MenuRepl_GetEvent(tool); });
  hooks.on_command(u"Help",
                   [&tool](sc::FormCall&) { return ItemValue(analysis::Help_GetEvent(tool)); });
  hooks.on(u"HD_AppTypeN", sc::ItemEvent::Open, [&tool](sc::ItemCall& call) {
    if (!call.own || call.own->kind() != fm::Kind::ComboBox) return ItemValue();
    return AppTypeN_Open(tool, static_cast<fm::ComboBox&>(*call.own));
  });
}

sc::FormBinding MainBinding(MainForm& main) {
  sc::FormBinding b;
  b.form = &main.form;
  b.TM_StartUp = main.TM_StartUp;
  b.TX_CursorRest = main.TX_CursorRest;
  b.TX_Mode = main.TX_Mode;
  b.TX_Message = main.TX_Message;
  b.VS_Scrl = main.VS_Scrl;
  for (auto name : kMainHeadControls) b.head.push_back(main.form.control(name));
  for (auto name : kMainBodyColumns) b.body.emplace_back(name);
  for (auto name : kMainTailControls) b.tail.push_back(main.form.control(name));
  return b;
}

// ---- commands
// ------------------------------------------------------------------------------------

void OnSelectButton(sc::Screen& s) {
  rt::ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  int r = 0;
  if (sc::HookTrue(AskCommand(s, u"SelectCm"))) {
    if (pp.OperationMode == rt::kSelect)
      fm::Beep();
    else
      r = sc::QX_SelectCm(s, pp.OperationMode);
  }
  pp.CmdPressed = false;
  sc::QX_CmdResult(s, r);
}

void OnSelectMenu(sc::Screen& s) {
  rt::ScreenBlock& pp = s.pp;
  if (!pp.Ready || !sc::HookTrue(AskCommand(s, u"SelectCm"))) return;
  if (pp.OperationMode == rt::kSelect) {
    fm::Beep();
    return;
  }
  if (sc::QX_SelectCm(s, pp.OperationMode) > 0) sc::QX_AfterCommand(s);
}

void OnMainHelpMenu(sc::Screen& s) {
  if (!s.pp.Ready) return;
  // Without the tool's help file the item help is the only help there is.
  if (sc::HookTrue(AskCommand(s, u"ItemHelp")) || sc::HookTrue(AskCommand(s, u"Help")))
    sc::QX_ItemHelp(s);
}

bool RelationRefused(sc::Screen& s, analysis::Tool& tool) {
  rt::ScreenBlock& pp = s.pp;
  if (!pp.Ready || pp.ExecBusy) return false;
  // The entry in hand is taken first, as execute takes it: a format cleared without Enter has its
  // relation refused here too.
  if (pp.CurPos >= 0 && pp.CurPos < pp.ItemCount) {
    rt::ItemDef& item = s.items.at(static_cast<size_t>(pp.CurPos));
    if (item.Status == 1) sc::QX_CheckItem(s, rt::QX_ItemValue(item), 6, -1);
  }
  // A relation refused as it was typed leaves its columns unsettled, which the completion check
  // would report only as incomplete, its cursor on the first of them: the relation's own box names
  // the value to change, and the cursor goes there.
  if (std::none_of(s.items.begin(), s.items.end(),
                   [](const rt::ItemDef& item) { return !item.RelMarks.empty(); }))
    return false;
  pp.ExecBusy = true;  // a second F12 while the box stands waits for it
  const bool hold = analysis::RelationsHold(tool, tool);
  pp.ExecBusy = false;
  if (hold) return false;
  pp.CmdPressed = false;
  if (!sc::QX_FirstError(s)) sc::QX_CursorReturn(s);
  return true;
}

void OnMainOprtMenu(sc::Screen& s) {
  rt::ScreenBlock& pp = s.pp;
  if (!pp.Ready) return;
  fm::Form& f = *s.form.form;
  const int row = RowOf(pp, pp.CurCtl);
  const bool type_cell = row >= 0 && row <= pp.LastShown1 &&
                         (pp.CurCtl - pp.Body1Ctl) % pp.RowCtls1 == kTypeColumn &&
                         TakesInput(s, rt::QX_Px(pp, pp.CurCtl));
  if (fm::Control* slist = f.control(u"MN_Slist")) slist->Enabled(type_cell);
  if (fm::Control* select = f.control(u"MN_SelectCm"))
    select->Enabled(pp.OperationMode != rt::kSelect);
}

void OnAppTypeClick(sc::Screen& s) {
  rt::ScreenBlock& pp = s.pp;
  if (pp.WriteGuard || s.items.empty()) return;
  const int name = sc::NameIndex(s, u"HD_AppTypeN");
  if (name < 0) return;
  const int pos = sc::PositionOf(s, name);
  fm::Control* combo = s.form.form->control(u"HD_AppTypeN");
  if (!combo) return;
  pp.CleanMode = 0;
  rt::ItemDef& item = s.items.at(static_cast<size_t>(pos));
  item.ChangeState = 2;
  if (!rt::QX_Change(pp, item, *combo)) return;
  pp.MoveDir = rt::kMoveForward;
  pp.MoveKind = rt::kStepKeyed;
  sc::PreCheck(s, pos, pp.NewValue, 6, true);
}

void ShowToolPicture(sc::Screen& s, fm::Image& button, const std::array<fm::Image*, 3>& store,
                     bool pressed) {
  if (!s.pp.Ready) return;
  const fm::Image* picture = store[pressed ? kPressed : kReleased];
  if (picture) button.Picture(picture->Picture());
}

// ---- wiring
// --------------------------------------------------------------------------------------

void WireMainHandlers(sc::Screen& s, MainForm& main) {
  fm::Form& f = main.form;

  // Menu entries that only ask their command hook.
  for (auto [entry, command] : {std::pair{main.MN_OptForm, u"OptForm"},
                                {main.MN_FuncDef, u"FuncDef"},
                                {main.MN_MenuRepl, u"MenuRepl"},
                                {main.MN_VerInf, u"VerInf"},
                                {main.MN_DetailF, u"DetailF"}})
    // Init-captures: clang 14 cannot capture a structured binding.
    entry->on_click = [&s, command = command] { sc::OnHookMenu(s, command); };
  main.MN_Help->on_click = [&s] { OnMainHelpMenu(s); };
  main.MN_SelectCm->on_click = [&s] { OnSelectMenu(s); };
  main.MN_Oprt->on_click = [&s] { OnMainOprtMenu(s); };
  main.MN_Ctrl->on_click = nullptr;

  // Buttons and tool-bar images that ask their command hook and return the cursor.
  for (auto [button, command] :
       {std::pair<fm::Control*, const char16_t*>{main.CM_ToHead, u"ToHead"},
        {main.CM_ToBody, u"ToBody"},
        {main.CM_ToEBody, u"ToEBody"},
        {main.CM_ToTail, u"ToTail"},
        {main.CM_MenuRepl, u"MenuRepl"},
        {main.CM_OptForm, u"OptForm"},
        {main.CM_DetailF, u"DetailF"}})
    button->on_click = [&s, command = command] { sc::OnHookButton(s, command); };
  main.CM_SelectCm->on_click = [&s] { OnSelectButton(s); };
  main.CM_Execute->on_click = [&s] { sc::OnExecuteButton(s); };
  main.CS_TypeNm->on_click = [&s] { sc::OnSlistButton(s, sc::SlistRowControl(s, kTypeColumn)); };
  // The type heading does not hold the cursor's item back: leaving it for the heading takes the
  // item's value as any other move would.
  main.CS_TypeNm->on_mouse_down = nullptr;
  main.CS_TypeNm->on_mouse_up = nullptr;

  // The tool buttons look pressed while the mouse holds them.
  for (auto [button, store] : {std::pair{main.CM_SelectCm, &main.IM_SelectCm},
                               {main.CM_MenuRepl, &main.IM_MenuRepl},
                               {main.CM_Execute, &main.IM_Execute},
                               {main.CM_OptForm, &main.IM_OptForm}}) {
    button->on_mouse_down = [&s, button = button, store = store](int, int, int, int) {
      ShowToolPicture(s, *button, *store, true);
    };
    button->on_mouse_up = [&s, button = button, store = store](int, int, int, int) {
      ShowToolPicture(s, *button, *store, false);
    };
  }

  main.HD_AppTypeN->on_click = [&s] { OnAppTypeClick(s); };

  // The bars, the lamp and the project's name hand the cursor back.
  for (fm::Control* bar :
       {static_cast<fm::Control*>(main.FM_PictureProject),
        static_cast<fm::Control*>(main.FM_Panel3D1), static_cast<fm::Control*>(main.FM_ToolBar),
        static_cast<fm::Control*>(main.FM_PictureStatus)})
    bar->on_mouse_up = [&s](int, int, int, int) { sc::QX_CursorReturn(s); };
  const auto back = [&s] { sc::QX_CursorBack(s.pp); };
  // One click on the lamp raises MouseUp and Click before the focus moves; handing the cursor
  // back from both would park it for good, so the click's MouseUp alone does it.
  main.Lamp->on_mouse_up = [back](int, int, int, int) { back(); };
  main.FM_ProjectLabel->on_click = back;
  main.FM_ProjectLabel->on_dbl_click = back;

  // Keys typed where no item is are refused.
  const auto refuse_key = [](int& key, int) {
    fm::Beep();
    key = 0;
  };
  const auto refuse_char = [](char16_t& ch) {
    fm::Beep();
    ch = 0;
  };
  f.on_key_down = refuse_key;
  f.on_key_press = refuse_char;
  main.TX_StartMsg->on_key_down = refuse_key;
  main.TX_StartMsg->on_key_press = refuse_char;

  main.TX_Mode->on_got_focus = [&s] { sc::OnModeGotFocus(s); };
  main.TX_Mode->on_key_down = [&s](int& key, int) { sc::OnInfoBoxKey(s, key); };
  main.TX_Mode->on_key_press = [&s](char16_t& key) { sc::OnInfoBoxKeyPress(s, key); };
}

}  // namespace qx::tool_screens
