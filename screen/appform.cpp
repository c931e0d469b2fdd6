#include "screen/appform.h"

#include <array>
#include <functional>
#include <string>

#include "platform/forms/forms.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/checks.h"
#include "screen/cursor.h"
#include "screen/detail.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/handlers.h"
#include "screen/hardcopy.h"
#include "screen/keydown.h"
#include "screen/linecmds.h"
#include "screen/lines.h"
#include "screen/modes.h"
#include "screen/navigation.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

constexpr unsigned Mode(int mode) { return 1u << mode; }
constexpr unsigned kAll =
    Mode(rt::kAppend) | Mode(rt::kSelect) | Mode(rt::kDisplay) | Mode(rt::kUpdate);
constexpr unsigned kShown = Mode(rt::kDisplay) | Mode(rt::kUpdate);  // a record on the screen

// When a command's result places the cursor as after a command (the menu entries). The buttons
// hand the result to QX_CmdResult, except after an Always command, which drops it.
enum class After { One, AboveZero, Always };
enum class Title { Oprt, Data };

struct CommandRow {
  std::u16string_view menu;  // its button is "CM_" and the rest of the name
  Title title;
  unsigned enabled;  // modes in which the menu shows it enabled
  unsigned runs;     // modes in which it runs; the others beep
  After after;
  int (*run)(Screen&, int mode);
};

// In AppCommand order. Indicate and UpdateC show enabled in select mode but refuse there.
const std::array<CommandRow, 9> kCommands{{
    {u"MN_AppendC", Title::Oprt, kAll & ~Mode(rt::kAppend), kAll & ~Mode(rt::kAppend), After::One,
     [](Screen& s, int mode) { return QX_AppendC(s, mode); }},
    {u"MN_SelectCm", Title::Oprt, kAll & ~Mode(rt::kSelect), kAll & ~Mode(rt::kSelect),
     After::AboveZero, [](Screen& s, int mode) { return QX_SelectCm(s, mode); }},
    {u"MN_Indicate", Title::Oprt, Mode(rt::kSelect) | Mode(rt::kUpdate), Mode(rt::kUpdate),
     After::One, [](Screen& s, int mode) { return QX_Indicate(s, mode, 0); }},
    {u"MN_UpdateC", Title::Oprt, Mode(rt::kSelect) | Mode(rt::kDisplay), Mode(rt::kDisplay),
     After::One, [](Screen& s, int mode) { return QX_UpdateC(s, mode, 0); }},
    {u"MN_DeleteCm", Title::Oprt, Mode(rt::kUpdate), Mode(rt::kUpdate), After::One,
     [](Screen& s, int) { return QX_DeleteCm(s); }},
    {u"MN_First", Title::Data, kShown, kShown, After::One,
     [](Screen& s, int) { return QX_FirstC(s, true); }},
    {u"MN_Prev", Title::Data, kShown, kShown, After::Always,
     [](Screen& s, int) { return QX_PrevC(s, true); }},
    {u"MN_NextCm", Title::Data, kShown, kShown, After::Always,
     [](Screen& s, int) { return QX_NextC(s, true); }},
    {u"MN_Last", Title::Data, kShown, kShown, After::One,
     [](Screen& s, int) { return QX_LastC(s, true); }},
}};

bool HasLines(const ScreenBlock& pp) {
  return pp.LastLine1 >= 0 && pp.LineItems1 > 0 && pp.RowCtls1 > 0;
}

// The form's EACHITEM step from a menu or button: the hook learns the caller by ChangedItem.
void EachItemFrom(Screen& s, std::u16string_view caller, int edit_menu, int oprt_menu,
                  int cancel_button) {
  if (!s.hooks.find(FormEvent::EachItem)) return;
  s.pp.ChangedItem = std::u16string(caller);
  QX_FormEachItem(s, edit_menu, oprt_menu, cancel_button);
}

// The button a menu entry stands for.
std::u16string ButtonOf(std::u16string_view menu) {
  return u"CM_" + std::u16string(menu.substr(3));
}

// The command when the mode allows it, else a beep and 0.
int RunInMode(Screen& s, const CommandRow& row) {
  const int mode = s.pp.OperationMode;
  if ((row.runs & Mode(mode)) != 0) return row.run(s, mode);
  fm::Beep();
  return 0;
}

void EnableCommands(Screen& s, Title title) {
  for (const CommandRow& row : kCommands)
    if (row.title == title) EnableEntry(s, row.menu, (row.enabled & Mode(s.pp.OperationMode)) != 0);
}

// Whether the saved line may go back with `gap` the blank line among the lines in use (-1
// none): a cleared line onto its own place while that is still empty, a deleted line into the
// lines in use (at their end only while no blank line is there to close up).
bool Restorable(Screen& s, int gap) {
  const ScreenBlock& pp = s.pp;
  switch (pp.UndoKind) {
    case 1: return pp.UndoLine <= pp.UsedLines1 && QX_LineEmpty(s, pp.UndoLine);
    case 2: return gap < 0 ? pp.UndoLine <= pp.UsedLines1 : pp.UndoLine < pp.UsedLines1;
    default: return false;
  }
}

void RecheckLine(Screen& s) {
  s.pp.ChangedItem.clear();
  s.pp.LineRecheck = true;
  QX_BodyRecheck(s);
  s.pp.LineRecheck = false;
}

// The restore itself, on line CurLine (the saved line's). False when the saved line stays kept
// for a later restore.
bool RestoreSavedLine(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.UndoKind == 1) {
    if (!Restorable(s, pp.BlankLine1)) {
      fm::Beep();
      return true;
    }
    const int used = pp.UsedLines1;
    if (pp.CurLine == pp.UsedLines1) ++pp.UsedLines1;
    QX_RestoreLine(s, pp.CurLine);
    if (QX_LineEmpty(s, pp.CurLine))
      pp.UsedLines1 = used;
    else
      RecheckLine(s);
    pp.BlankLine1 = QX_BlankLine(s, -1);
    return true;
  }
  if (pp.UndoKind != 2) {
    fm::Beep();
    return true;
  }
  if (pp.BlankLine1 < 0 && pp.UsedLines1 > pp.LastLine1) {
    rt::QX_Message(pp, u"InsertDe");
    return false;
  }
  if (!Restorable(s, pp.BlankLine1)) {
    fm::Beep();
    return false;
  }
  // The blank line makes room; the saved line keeps its place among the lines around it.
  if (pp.BlankLine1 >= 0) {
    QX_DeUp(s, pp.BlankLine1);
    if (pp.CurLine > pp.BlankLine1) {
      --pp.CurLine;
      --pp.EntryLine;
    }
  }
  QX_DeDown(s, pp.CurLine);
  QX_RestoreLine(s, pp.CurLine);
  if (!QX_LineEmpty(s, pp.CurLine)) RecheckLine(s);
  pp.BlankLine1 = QX_BlankLine(s, -1);
  return true;
}

}  // namespace

FormBinding BindAppForm(fm::Form& f, std::span<const std::u16string_view> head,
                        std::span<const std::u16string_view> body,
                        std::span<const std::u16string_view> tail) {
  FormBinding b;
  b.form = &f;
  b.TM_StartUp = &f.get<fm::Timer>(u"TM_StartUp");
  b.TX_CursorRest = &f.get<fm::TextBox>(u"TX_CursorRest");
  b.TX_Mode = f.control(u"TX_Mode");
  b.TX_Message = f.control(u"TX_Message");
  // A screen of head items only has no scroll bar.
  if (fm::Control* bar = f.control(u"VS_Scrl"); bar && bar->kind() == fm::Kind::VScrollBar)
    b.VS_Scrl = static_cast<fm::VScrollBar*>(bar);
  for (auto name : head) b.head.push_back(f.control(name));
  for (auto name : body) b.body.emplace_back(name);
  for (auto name : tail) b.tail.push_back(f.control(name));
  return b;
}

void QX_FormEachItem(Screen& s, int edit_menu, int oprt_menu, int cancel_button) {
  CallForm(s, FormEvent::EachItem, -1, {}, {edit_menu, oprt_menu, cancel_button});
}

bool UndoDeAllowed(Screen& s) {
  return HasLines(s.pp) && s.pp.OperationMode != rt::kDisplay && Restorable(s, QX_BlankLine(s, -1));
}

void QX_UndoDe(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.OperationMode == rt::kDisplay) {
    fm::Beep();
    QX_CursorReturn(s);
    return;
  }
  if (!HasLines(pp)) {
    fm::Beep();
    return;
  }
  pp.BlankLine1 = QX_BlankLine(s, -1);
  // The cursor's line is kept on every way out, a refused restore included.
  const int cur_line = pp.CurLine, entry_line = pp.EntryLine;
  pp.CurLine = pp.EntryLine = pp.UndoLine;
  if (RestoreSavedLine(s)) pp.UndoKind = 0;
  pp.CurLine = cur_line;
  pp.EntryLine = entry_line;
  rt::QX_ScrlMax1(pp);
}

void OnCommandMenu(Screen& s, AppCommand command) {
  if (!s.pp.Ready) return;
  const CommandRow& row = kCommands.at(static_cast<size_t>(command));
  const int r = RunInMode(s, row);
  if (row.after == After::Always || (row.after == After::One && r == 1) ||
      (row.after == After::AboveZero && r > 0))
    QX_AfterCommand(s);
}

void OnCommandButton(Screen& s, AppCommand command) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  const CommandRow& row = kCommands.at(static_cast<size_t>(command));
  const int r = RunHeldCommand(s, [&] { return RunInMode(s, row); });
  if (row.after == After::Always)
    QX_AfterCommand(s);
  else
    QX_CmdResult(s, r);
}

void OnOprtMenu(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready) return;
  EnableEntry(s, u"MN_Slist", SlistAllowed(s));
  EnableCommands(s, Title::Oprt);
  EachItemFrom(s, u"MN_OPRT", -1, 0, -1);
}

void OnDataMenu(Screen& s) {
  if (s.pp.Ready) EnableCommands(s, Title::Data);
}

void OnCancelButton(Screen& s) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  if (pp.OperationMode == rt::kDisplay) {
    fm::Beep();
    QX_CursorReturn(s);
    return;
  }
  int r = 0;
  if (CancelAllowed(s)) {
    r = QX_Cancel(s);
    EachItemFrom(s, u"CM_CANCEL", -1, -1, 0);
  }
  // An abandoned or refused cancel keeps the flag: the item the press took the focus from is
  // not checked.
  if ((r & 0xFFFF) != 0) pp.CmdPressed = false;
  QX_CmdResult(s, r);
}

void OnUndoDeMenu(Screen& s) {
  if (!s.pp.Ready) return;
  QX_UndoDe(s);
  QX_CursorReturn(s);
}

void OnUndoDeButton(Screen& s) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  RunHeldCommand(s, [&s] {
    QX_UndoDe(s);
    return 0;
  });
  QX_CursorReturn(s);
}

void OnHelpMenu(Screen& s) {
  if (!s.pp.Ready) return;
  if (const FormHook* hook = s.hooks.find_command(u"WinHelp")) {
    FormCall call{s, s.pp};
    (*hook)(call);
  }
}

void OnMessageClick(Screen& s) {
  if (s.pp.Ready) QX_CursorReturn(s);
}

void OnInfoBoxKey(Screen& s, int& key) {
  if (!s.pp.Ready) return;
  QX_AfterCommand(s);
  key = 0;
}

void OnInfoBoxKeyPress(Screen& s, char16_t& key) {
  if (!s.pp.Ready) return;
  QX_AfterCommand(s);
  key = 0;
}

void OnModeGotFocus(Screen& s) {
  if (!s.pp.Ready) return;
  fm::Beep();
  QX_FocusControl(s, s.pp.CurCtl);
}

bool StandardQueryUnload(Screen& s, int unload_mode) {
  ScreenBlock& pp = s.pp;
  pp.UnloadMode = unload_mode;
  if (unload_mode != fm::vbAppWindows && unload_mode != fm::vbAppTaskManager) return false;
  pp.Caption = s.form.form->Caption();
  rt::QX_Message(pp, u"QueryUnload");
  return true;
}

void WireAppForm(Screen& s) {
  fm::Form& f = *s.form.form;
  const auto free_menu = [&f](std::u16string_view name) -> fm::Control* {
    fm::Control* m = f.control(name);
    return m && m->kind() == fm::Kind::Menu && !m->on_click ? m : nullptr;
  };
  const auto wire = [&](std::u16string_view name, std::function<void()> action) {
    if (fm::Control* m = free_menu(name)) m->on_click = std::move(action);
  };
  // An entry whose command has a button presses it, whatever the standard wiring gave it.
  // (Names are case-blind: MN_ClearDE presses CM_ClearDe.)
  const auto press_or = [&](std::u16string_view menu, std::function<void()> otherwise) {
    const std::u16string button = ButtonOf(menu);
    fm::Control* b = f.control(button);
    fm::Control* m = f.control(menu);
    if (b && b->kind() == fm::Kind::CommandButton && m && m->kind() == fm::Kind::Menu) {
      m->on_click = [&s, button] {
        if (s.pp.Ready) PressButton(s, button);
      };
      return;
    }
    if (otherwise) wire(menu, std::move(otherwise));
  };

  for (size_t i = 0; i < kCommands.size(); ++i) {
    const auto command = static_cast<AppCommand>(i);
    press_or(kCommands[i].menu, [&s, command] { OnCommandMenu(s, command); });
  }
  press_or(u"MN_UnDoDe", [&s] { OnUndoDeMenu(s); });
  for (std::u16string_view menu :
       {u"MN_Execute", u"MN_Cancel", u"MN_InsertDe", u"MN_DeleteDe", u"MN_ClearDe"})
    press_or(menu, nullptr);
  wire(u"MN_Oprt", [&s] { OnOprtMenu(s); });
  wire(u"MN_DataMn", [&s] { OnDataMenu(s); });
  wire(u"MN_WinHelp", [&s] { OnHelpMenu(s); });
  wire(u"MN_Hardcopy", [&s] { OnHardcopyMenu(s); });

  const auto button = [&f](std::u16string_view name, std::function<void()> action) {
    fm::Control* b = f.control(name);
    if (b && b->kind() == fm::Kind::CommandButton && !b->on_click) b->on_click = std::move(action);
  };
  button(u"CM_Execute", [&s] { OnExecuteButton(s); });
  button(u"CM_Cancel", [&s] { OnCancelButton(s); });
  for (size_t i = 0; i < kCommands.size(); ++i) {
    const auto command = static_cast<AppCommand>(i);
    button(ButtonOf(kCommands[i].menu), [&s, command] { OnCommandButton(s, command); });
  }
  for (LineCommand command : {LineCommand::ClearDe, LineCommand::DeleteDe, LineCommand::InsertDe})
    button(u"CM_" + std::u16string(LineCommandName(command)),
           [&s, command] { OnLineButton(s, command); });
  button(u"CM_UndoDe", [&s] { OnUndoDeButton(s); });

  for (fm::Control* box : {s.form.TX_Message, s.form.TX_Mode}) {
    if (!box) continue;
    if (!box->on_key_down) box->on_key_down = [&s](int& key, int) { OnInfoBoxKey(s, key); };
    if (!box->on_key_press) box->on_key_press = [&s](char16_t& key) { OnInfoBoxKeyPress(s, key); };
  }
  if (fm::Control* message = s.form.TX_Message; message && !message->on_click)
    message->on_click = [&s] { OnMessageClick(s); };
  if (fm::Control* mode = s.form.TX_Mode; mode && !mode->on_got_focus)
    mode->on_got_focus = [&s] { OnModeGotFocus(s); };
}

}  // namespace qx::screen
