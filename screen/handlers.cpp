/*
 * Connects the form's controls to the screen's logic and handles their events. WireHandlers gives
 * the entry controls a function that turns an event's row into a flat control index, which QX_Px
 * maps to an item position. Arrival sets the current control, line and position; typing leads
 * through QX_Change to PreCheck; leaving checks an entry with Status 1. Flags in ScreenBlock link
 * the events: CmdPressed holds off the check on leaving, ClickedCtl notes a mouse target, and
 * ExecBusy bars a second execute.
 */
#include "screen/handlers.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "platform/text/text.h"
#include "runtime/bytewidth.h"
#include "runtime/change.h"
#include "runtime/controls.h"
#include "runtime/keys.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/appform.h"
#include "screen/checks.h"
#include "screen/cursor.h"
#include "screen/detail.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/init.h"
#include "screen/keydown.h"
#include "screen/lines.h"
#include "screen/modes.h"
#include "screen/reading.h"
#include "screen/linecmds.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using std::u16string;

namespace {

constexpr fm::Color kPromptBlue = 0xFF0000;
constexpr fm::Color kErrorRed = 0xFF;

// The hook of the item at `pos` for the event, with the item's value; nothing when it has none.
std::optional<ItemValue> ItemHookAt(Screen& s, int pos, ItemEvent event) {
  const int name = NameIndexAt(s, pos);
  if (!s.hooks.find(s.names.at(At(name)), event)) return std::nullopt;
  ItemValue value = s.items.at(At(pos)).Value;
  // CurLine must still belong to pos; OnEntryGotFocus sets it before it asks for any hook.
  const int line = SectionOf(s, name) == Section::Body ? s.pp.CurLine : -1;
  return CallItem(s, name, event, value, line);
}

fm::Color MessageColour(const Screen& s) {
  return s.form.TX_Message ? s.form.TX_Message->ForeColor() : 0;
}
bool MessageEmpty(const Screen& s) {
  return !s.form.TX_Message || qx::text::Trim(TextOf(*s.form.TX_Message)).empty();
}

}  // namespace

bool IsBodyCtl(const ScreenBlock& pp, int ctl) {
  // The range runs from Body1Ctl up to but not including TailCtl. RowCtls1 must be above 0 for a
  // true answer, so OnEntryGotFocus can divide by it for a body control.
  return pp.RowCtls1 > 0 && ctl >= pp.Body1Ctl && ctl < pp.TailCtl;
}

u16string TextOf(const fm::Control& c) {
  if (c.kind() == fm::Kind::TextBox) return static_cast<const fm::TextBox&>(c).Text();
  if (c.kind() == fm::Kind::ComboBox) return static_cast<const fm::ComboBox&>(c).Text();
  return c.Caption();
}

bool InputItem(const Screen& s, int pos) {
  const ScreenBlock& pp = s.pp;
  if (pos < 0 || pos >= pp.ItemCount) return false;
  const ItemDef& item = s.items.at(At(pos));
  return rt::QX_InOutOf(item.InOut, pp.OperationMode) > 1 &&
         rt::QX_BlockOn(item.Block, pp.ActiveBlock);
}

void EnableEntry(Screen& s, std::u16string_view name, bool on) {
  if (fm::Control* c = s.form.form->control(name)) c->Enabled(on);
}

bool Refused(bool allowed) {
  if (!allowed) fm::Beep();
  return !allowed;
}

// ---- entry controls
// ------------------------------------------------------------------------------

void OnEntryChange(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  if (s.items.empty() || pp.ItemCount == 0) return;  // the item table is not parsed yet
  // While the open goes on aside no item is shown yet: what lands in a box is not an entry.
  if (s.open_done) return;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c) return;
  if (IsReadingSource(s, ctl)) ReadingChange(s, ctl);
  // Only the change that takes ChangeSkip down to 0 is dropped: with 2, the first change goes on
  // and the second returns here. Combo boxes do not count. The test stands before WriteGuard, so
  // the count runs even under the guard.
  if (c->kind() != fm::Kind::ComboBox && pp.ChangeSkip > 0 && --pp.ChangeSkip == 0) return;
  if (pp.WriteGuard) return;
  const int pos = rt::QX_Px(pp, ctl);
  ItemDef& item = s.items.at(At(pos));
  s.refused_pos = -1;
  const bool complete = rt::QX_Change(pp, item, *c);
  if (IsReadingSource(s, ctl)) ReadingTyped(s, ctl);
  if (!complete) return;
  // The box shows the completing character, and what is queued runs, before the check moves on.
  fm::DoEvents();
  // Set after DoEvents, because queued events handled there can set a move of their own.
  pp.MoveDir = rt::kMoveForward;
  pp.MoveKind = rt::kStepKeyed;
  PreCheck(s, pos, pp.NewValue, 6, true);
}

void OnEntryGotFocus(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  if (s.items.empty()) return;
  if (IsReadingSource(s, ctl)) ReadingGotFocus(s, ctl);
  // PrevCtl has to be taken before CurCtl changes: the head check below and result 10 in
  // QX_CmdResult depend on it.
  pp.PrevCtl = pp.CurCtl;
  if (pp.CurCtl == -1 && s.form.TX_CursorRest) s.form.TX_CursorRest->TabStop(false);
  pp.CurCtl = ctl;
  const bool body = IsBodyCtl(pp, ctl);
  // With Body1Ctl 3, RowCtls1 4 and TopLine1 10, control 8 is in shown row (8 - 3) / 4 = 1, so
  // CurLine becomes 11.
  if (body)
    pp.CurLine = (ctl - pp.Body1Ctl) / pp.RowCtls1 + pp.TopLine1;
  else
    pp.EntryLine = -1;
  pp.CurPos = rt::QX_Px(pp, ctl);
  // Back from another item, the clerk may have put right what the refusal hung on.
  if (pp.CurPos != s.refused_pos) s.refused_pos = -1;
  if (!pp.Ready) return;
  // The focus has landed: a button pressed from its key or menu entry has done its part (a
  // command that left the flag set for the LostFocus before this would keep it for good).
  pp.CmdPressed = false;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c) return;
  const int answer = rt::QX_GotFocus(pp, s.items.at(At(pp.CurPos)), *c);
  if (answer >= 0) {
    QX_CmdResult(s, answer);
    return;
  }
  const int pos = pp.CurPos;
  // Lines and tail are entered only under a complete head.
  if (s.def.policy.head_first && ctl >= pp.HeadCtls && pp.PrevCtl < pp.HeadCtls &&
      QX_CompleteC(s, true) > 0) {
    // Position 0 stands in when no open item is recorded. The arrival ends here even if the open
    // item has no control to go to.
    const int open = pp.OpenPos >= 0 ? pp.OpenPos : 0;
    const int type = s.items.at(At(open)).ObjType;
    // An option group or check box is reached the way the backward search reaches it.
    if (type == rt::kOptionGroup || type == rt::kOptionGroup2 || type == rt::kCheckBox)
      pp.MoveDir = rt::kMoveBackward;
    if (const auto at = rt::QX_CtIndex(pp, open)) QX_FocusControl(s, *at);
    return;
  }
  if (body) pp.EntryLine = pp.CurLine;
  if (const auto skip = ItemHookAt(s, pos, ItemEvent::Skip); skip && HookTrue(*skip)) {
    // A true SKIP answer passes the item by. When QX_CursorMove finds no move to make, the command
    // is executed instead; results 0 and -2 turn the cursor back from here, others go to
    // QX_CmdResult.
    pp.MoveKind = rt::kStepPlain;
    if (body) pp.MoveDir = rt::QX_FoldMoveCode(pp.MoveDir);
    if (QX_CursorMove(s)) return;
    const int r = QX_ExecuteSafe(s);
    if (r != 0 && r != -2) {
      QX_CmdResult(s, r);
    } else {
      pp.MoveDir = rt::kMoveBackward;
      QX_CursorBackward(s, pp.CurCtl);
    }
  }
  ItemDef& item = s.items.at(At(pos));
  if (c->kind() == fm::Kind::TextBox) rt::QX_SelLength(pp, item, *c);
  if (s.def.policy.colour_focused_item) c->BackColor(pp.FocusBackColor);
  if (const auto prompt = ItemHookAt(s, pos, ItemEvent::Prompt); prompt && !prompt->is_null()) {
    // The prompt gives way to a red message that still has text, so an error stays readable when
    // the cursor arrives.
    if (MessageEmpty(s) || MessageColour(s) != kErrorRed)
      rt::QX_ShowMsg(pp, qx::basic::CStr(*prompt), kPromptBlue);
  }
  TakePick(s, pos, *c);
}

void OnEntryLostFocus(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  if (s.items.empty()) return;
  if (IsReadingSource(s, ctl)) ReadingLostFocus(s);
  pp.InEntry = false;
  // Read and cleared before any return, so the value counts for one LostFocus; only 2 ends the
  // handling here.
  const int bounce = pp.FocusBounce;
  pp.FocusBounce = 0;
  if (bounce == 2) return;
  if (pp.SlistMenu) {
    pp.SlistMenu = false;
    return;
  }
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c) return;
  const int pos = rt::QX_Px(pp, ctl);
  const bool body = IsBodyCtl(pp, ctl);
  if (body && pp.SkipLostFocus) {
    // The flag spares one check only; the colour, the prompt and QX_FocusBack below are still
    // dealt with.
    pp.SkipLostFocus = false;
  } else if (s.items.at(At(pos)).Status == 1 && !pp.CmdPressed) {
    ItemDef& item = s.items.at(At(pos));
    PreCheck(s, pos, rt::QX_TextValue(item, TextOf(*c)), 6, false);
    pp.RefocusDue = true;
    // A refused value keeps the cursor: the focus goes back to this item, and the clicked box
    // does not take it after all.
    if (rt::QX_SignOf(s.LastCheck) != 0 && !pp.CmdPressed) {
      // Both marks are dropped so that QX_FocusBack below does not send the cursor to the clicked
      // box after this SetFocus.
      pp.RefocusDue = false;
      pp.ClickedCtl = -1;
      c->SetFocus();
    }
  }
  ItemDef& item = s.items.at(At(pos));
  // The item's own colour is put back only if the focus colour is still showing; any other colour
  // set meanwhile is left.
  if (c->BackColor() == pp.FocusBackColor && s.def.policy.colour_focused_item)
    rt::QX_CtColor(pp, item, s.ColorCodes.at(At(pos)), ctl);
  if (const auto unprompt = ItemHookAt(s, pos, ItemEvent::Unprompt);
      unprompt && !unprompt->is_null())
    rt::QX_ClearMsg(pp, kPromptBlue);
  QX_FocusBack(s);
}

void OnEntryKeyPress(Screen& s, int ctl, char16_t& key) {
  ScreenBlock& pp = s.pp;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c || s.items.empty()) return;
  if (s.open_done) {
    key = 0;
    return;
  }
  if (pp.CurCtl != ctl) {
    // CurPos belongs to another item here, so the key would be judged by the wrong item's rules;
    // it is swallowed instead.
    fm::Beep();
    key = 0;
    return;
  }
  ItemDef& item = s.items.at(At(pp.CurPos));
  if (c->kind() == fm::Kind::ComboBox) {
    // The list keeps its own Enter, and Esc unless the item's class takes it.
    if (key == rt::kCr) return;
    if (key == rt::kEsc) {
      u16string esc(1, rt::kEsc);
      // If the class does not take Esc, the list gets the key untouched; otherwise it goes on to
      // QX_KeyPress.
      if (!rt::QX_CharOk(pp, esc, item.Class)) return;
    }
  }
  rt::QX_KeyPress(pp, item, *c, key);
  if (IsReadingSource(s, ctl)) ReadingKeyPress(s, key);
}

void OnEntryMouseDown(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready) return;
  // Keys typed before the click are done with (their checks may move the cursor) before it.
  fm::DoEvents();
  fm::Control* c = rt::ControlAt(pp, ctl);
  // The box stays locked until OnEntryMouseUp, so its text cannot be edited while the mouse button
  // is down.
  if (c && c->kind() == fm::Kind::TextBox) static_cast<fm::TextBox*>(c)->Locked(true);
  // Noted only after DoEvents, since a LostFocus handled there can end in QX_FocusBack, which
  // clears it.
  pp.ClickedCtl = ctl;
}

void OnEntryMouseUp(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c || s.items.empty()) return;
  if (c->kind() == fm::Kind::TextBox) static_cast<fm::TextBox*>(c)->Locked(false);
  rt::QX_MouseUp(pp, s.items.at(At(rt::QX_Px(pp, ctl))), *c);
}

// ---- command buttons
// -----------------------------------------------------------------------------

void OnButtonGotFocus(Screen& s) { s.pp.BtnClicked = false; }
// While this is up, OnEntryLostFocus leaves the entry unchecked; an execute then checks it itself
// in QX_Execute.
void OnButtonMouseDown(Screen& s) { s.pp.CmdPressed = true; }
void OnButtonMouseUp(Screen& s) { s.pp.CmdPressed = false; }
void OnButtonKeyUp(Screen& s, int key) {
  // OnButtonGotFocus cleared BtnClicked, so it is still false when the key comes up without a
  // click having run.
  if (!s.pp.BtnClicked && key == fm::VK_SELECT) QX_CursorReturn(s);
}

// ---- menu entries
// --------------------------------------------------------------------------------

void OnExecuteMenu(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready || pp.ExecBusy) return;
  // With ExecBusy raised here, QX_Execute must be called directly; QX_ExecuteSafe would see the
  // flag and answer 0.
  const RaisedWhile busy(pp.ExecBusy);
  pp.NoExecQuery = true;
  const int r = QX_Execute(s);
  pp.NoExecQuery = false;
  if (r == 1) pp.FocusBounce = 1;
  // From the menu, a refused command (0) leaves the cursor alone. OnExecuteButton passes 0 on as
  // well, which brings the cursor back from the button.
  if (r != 0) QX_CmdResult(s, r);
}

void OnExecuteButton(Screen& s) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready || pp.ExecBusy) return;
  const RaisedWhile busy(pp.ExecBusy);
  pp.NoExecQuery = true;
  const int r = QX_Execute(s);
  pp.NoExecQuery = false;
  // Lowered before the cursor is placed, or a LostFocus caused by that move would skip its check.
  pp.CmdPressed = false;
  QX_CmdResult(s, r);
}

void OnCancelMenu(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready) return;
  if (pp.OperationMode == rt::kDisplay) {
    fm::Beep();
    QX_CursorReturn(s);
    return;
  }
  if (CancelAllowed(s) && QX_Cancel(s) == 1) QX_AfterCommand(s);
}

bool CancelAllowed(Screen& s) {
  const FormHook* hook = s.hooks.find_command(u"Cancel");
  if (!hook) return true;
  FormCall call{s, s.pp};
  return HookTrue((*hook)(call));
}

void OnEndMenu(Screen& s) {
  if (!s.pp.Ready) return;
  s.pp.EndReason = 1;
  QX_EndCm(s);
}

// ---- command hooks
// -------------------------------------------------------------------------------

void OnHookMenu(Screen& s, std::u16string_view command) {
  if (!s.pp.Ready) return;
  if (const FormHook* hook = s.hooks.find_command(command)) {
    FormCall call{s, s.pp};
    (*hook)(call);
  }
}

void OnHookButton(Screen& s, std::u16string_view command) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  // A command started by key or menu entry has no mouse press to raise the flag. RunHeldCommand
  // lowers it again before QX_CursorReturn.
  pp.CmdPressed = true;
  RunHeldCommand(s, [&s, command] {
    if (const FormHook* hook = s.hooks.find_command(command)) {
      FormCall call{s, s.pp};
      (*hook)(call);
    }
    return 0;
  });
  QX_CursorReturn(s);
}

void QX_ItemHelp(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.CurCtl >= 0 && pp.CurCtl < pp.CtlCount && !s.items.empty()) {
    const int pos = rt::QX_Px(pp, pp.CurCtl);
    // Any answer from the HELP hook counts as help given; its value is not looked at.
    if (ItemHookAt(s, pos, ItemEvent::Help)) return;
  }
  fm::Beep();
  rt::QX_ShowMsg(pp, u"この項目にヘルプはありません。", kErrorRed);
}

// ---- wiring
// --------------------------------------------------------------------------------------

void WireHandlers(Screen& s) {
  fm::Form& f = *s.form.form;
  // The index function runs at event time, so body and tail controls follow the current Body1Ctl,
  // RowCtls1 and TailCtl.
  const auto wire = [&s](fm::Control* c, std::function<int(int)> index) {
    if (!c) return;
    c->on_change = [&s, index](int row) { OnEntryChange(s, index(row)); };
    c->on_got_focus = [&s, index](int row) { OnEntryGotFocus(s, index(row)); };
    c->on_lost_focus = [&s, index](int row) { OnEntryLostFocus(s, index(row)); };
    c->on_key_press = [&s, index](int row, char16_t& key) { OnEntryKeyPress(s, index(row), key); };
    c->on_mouse_down = [&s, index](int row, int, int, int, int) {
      OnEntryMouseDown(s, index(row));
    };
    c->on_mouse_up = [&s, index](int row, int, int, int, int) { OnEntryMouseUp(s, index(row)); };
  };
  const auto entry = [](fm::Control* c) {
    return c && (c->kind() == fm::Kind::TextBox || c->kind() == fm::Kind::ComboBox ||
                 c->kind() == fm::Kind::ListBox);
  };
  for (size_t i = 0; i < s.form.head.size(); ++i) {
    const int ctl = static_cast<int>(i);
    if (entry(s.form.head[i])) wire(s.form.head[i], [ctl](int) { return ctl; });
  }
  for (size_t c = 0; c < s.form.body.size(); ++c) {
    const int column = static_cast<int>(c);
    // The handlers hang on the row 0 control and the event supplies the row: with Body1Ctl 3,
    // RowCtls1 4, row 2 and column 1 the index is 3 + 8 + 1 = 12.
    fm::Control* row0 = f.control(s.form.body[c], 0);
    if (entry(row0))
      wire(row0, [&s, column](int row) { return s.pp.Body1Ctl + row * s.pp.RowCtls1 + column; });
  }
  for (size_t j = 0; j < s.form.tail.size(); ++j) {
    const int offset = static_cast<int>(j);
    if (entry(s.form.tail[j]))
      wire(s.form.tail[j], [&s, offset](int) { return s.pp.TailCtl + offset; });
  }
  if (fm::TextBox* rest = s.form.TX_CursorRest) {
    rest->on_got_focus = [&s] { OnRestGotFocus(s); };
    rest->on_key_down = [&s](int& key, int shift) { OnRestKeyDown(s, key, shift); };
    rest->on_key_press = [&s](char16_t& key) { OnRestKeyPress(s, key); };
  }
  for (fm::Control* c : f.controls()) {
    if (c->kind() != fm::Kind::CommandButton) continue;
    c->on_got_focus = [&s] { OnButtonGotFocus(s); };
    c->on_mouse_down = [&s](int, int, int, int) { OnButtonMouseDown(s); };
    c->on_mouse_up = [&s](int, int, int, int) { OnButtonMouseUp(s); };
    c->on_key_up = [&s](int& key, int) { OnButtonKeyUp(s, key); };
  }
  const auto menu = [&f](std::u16string_view name, std::function<void()> action) {
    fm::Control* m = f.control(name);
    // An on_click that is already set is kept, so a form's own action must be in place before
    // WireHandlers runs.
    if (m && m->kind() == fm::Kind::Menu && !m->on_click) m->on_click = std::move(action);
  };
  menu(u"MN_Execute", [&s] { OnExecuteMenu(s); });
  menu(u"MN_EndCm", [&s] { OnEndMenu(s); });
  menu(u"MN_Cancel", [&s] { OnCancelMenu(s); });
  menu(u"MN_Cut", [&s] { OnCut(s); });
  menu(u"MN_Copy", [&s] { OnCopy(s); });
  menu(u"MN_Paste", [&s] { OnPaste(s); });
  menu(u"MN_EditMn", [&s] { OnEditMenu(s); });
  menu(u"MN_ClearItm", [&s] { OnClearItm(s); });
  menu(u"MN_UnDoItem", [&s] { OnUndoItem(s); });
  menu(u"MN_Slist", [&s] { OnSlistMenu(s); });
  menu(u"MN_InsertDe", [&s] { OnInsertDe(s); });
  menu(u"MN_DeleteDe", [&s] { OnDeleteDe(s); });
  menu(u"MN_ClearDe", [&s] { OnClearDe(s); });
}

}  // namespace qx::screen
