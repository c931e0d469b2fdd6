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

bool IsBodyCtl(const ScreenBlock& pp, int ctl) {
  return pp.RowCtls1 > 0 && ctl >= pp.Body1Ctl && ctl < pp.TailCtl;
}

u16string TextOf(const fm::Control& c) {
  if (c.kind() == fm::Kind::TextBox) return static_cast<const fm::TextBox&>(c).Text();
  if (c.kind() == fm::Kind::ComboBox) return static_cast<const fm::ComboBox&>(c).Text();
  return c.Caption();
}

// The hook of the item at `pos` for the event, with the item's value; nothing when it has none.
std::optional<ItemValue> ItemHookAt(Screen& s, int pos, ItemEvent event) {
  const int name = NameIndexAt(s, pos);
  if (!s.hooks.find(s.names.at(At(name)), event)) return std::nullopt;
  ItemValue value = s.items.at(At(pos)).Value;
  const int line = SectionOf(s, name) == Section::Body ? s.pp.CurLine : -1;
  return CallItem(s, name, event, value, line);
}

fm::Color MessageColour(const Screen& s) {
  return s.form.TX_Message ? s.form.TX_Message->ForeColor() : 0;
}
bool MessageEmpty(const Screen& s) {
  return !s.form.TX_Message || qx::text::Trim(TextOf(*s.form.TX_Message)).empty();
}

// The text box holding the focus on the screen's form; null for any other control.
fm::TextBox* ActiveTextBox(Screen& s) {
  fm::Control* c = s.form.form->ActiveControl();
  if (!c || c->kind() != fm::Kind::TextBox) return nullptr;
  return static_cast<fm::TextBox*>(c);
}

// The entry-control index of a control of the form; -1 for any other control.
int EntryIndex(Screen& s, const fm::Control* c) {
  for (int i = 0; i < s.pp.CtlCount; ++i)
    if (rt::ControlAt(s.pp, i) == c) return i;
  return -1;
}

bool InItem(const ScreenBlock& pp) { return pp.InEntry && pp.CurCtl >= 0 && pp.CurCtl < pp.CtlCount; }

bool SlistOnArrival(const Screen& s, int name) {
  const std::u16string& item = s.names.at(At(name));
  const CaseBlindLess less;
  return std::any_of(s.def.slist_on_arrival.begin(), s.def.slist_on_arrival.end(),
                     [&](const std::u16string& n) { return !less(n, item) && !less(item, n); });
}

// The last step of an arrival at an item with a pick list. After a pick-list command its list
// opens now; otherwise a pick made meanwhile in a modeless list waits in SlistResult. Either is
// taken only by the item it was made for, and then as if typed.
void TakePick(Screen& s, int pos, fm::Control& c) {
  ScreenBlock& pp = s.pp;
  const int name = NameIndexAt(s, pos);
  const bool has_list = s.hooks.find(s.names.at(At(name)), ItemEvent::Slist) != nullptr;
  ItemValue v = pp.SlistResult;
  if (pp.SlistBack && SlistOnArrival(s, name)) {
    pp.SlistBack = false;
    pp.SlistPos = pp.CurPos;
    // As before every list: a pick still waiting for another item must not come back as this
    // list's answer when it closes without a choice.
    pp.SlistResult = ItemValue::null();
    v = ItemValue::null();
    if (has_list) {
      ItemValue value = s.items.at(At(pos)).Value;
      const int line = SectionOf(s, name) == Section::Body ? pp.CurLine : -1;
      v = CallItem(s, name, ItemEvent::Slist, value, line).value_or(ItemValue());
    }
  } else if (!has_list) {
    return;
  }
  // Empty is no pick either: the runtime's arrival does not count it as one waiting.
  if (v.is_null() || v.is_empty() || pp.CurPos != pp.SlistPos || pos != pp.CurPos) return;
  pp.SlistPos = -1;
  pp.MoveDir = 1;
  pp.MoveKind = 9;
  pp.SlistArrive = true;
  pp.SlistResult = ItemValue::null();
  ItemDef& item = s.items.at(At(pos));
  item.Text = qx::basic::CStr(v);
  item.ChangeState = 2;
  ShowText(c, item.Text);
  PreCheck(s, pos, rt::QX_TextValue(item, TextOf(c)), 6, true);
}

}  // namespace

bool InputItem(const Screen& s, int pos) {
  const ScreenBlock& pp = s.pp;
  if (pos < 0 || pos >= pp.ItemCount) return false;
  const ItemDef& item = s.items.at(At(pos));
  return rt::QX_InOutOf(item.InOut, pp.OperationMode) > 1 && rt::QX_BlockOn(item.Block, pp.ActiveBlock);
}

void EnableEntry(Screen& s, std::u16string_view name, bool on) {
  if (fm::Control* c = s.form.form->control(name)) c->Enabled(on);
}

bool Refused(bool allowed) {
  if (!allowed) fm::Beep();
  return !allowed;
}

// ---- entry controls ------------------------------------------------------------------------------

void OnEntryChange(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  if (s.items.empty() || pp.ItemCount == 0) return;  // the item table is not parsed yet
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c) return;
  if (IsReadingSource(s, ctl)) ReadingChange(s, ctl);
  if (c->kind() != fm::Kind::ComboBox && pp.ChangeSkip > 0 && --pp.ChangeSkip == 0) return;
  if (pp.WriteGuard) return;
  const int pos = rt::QX_Px(pp, ctl);
  ItemDef& item = s.items.at(At(pos));
  const bool complete = rt::QX_Change(pp, item, *c);
  if (IsReadingSource(s, ctl)) ReadingTyped(s, ctl);
  if (!complete) return;
  fm::DoEvents();
  pp.MoveDir = 1;
  pp.MoveKind = 9;
  PreCheck(s, pos, pp.NewValue, 6, true);
}

void OnEntryGotFocus(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  if (s.items.empty()) return;
  if (IsReadingSource(s, ctl)) ReadingGotFocus(s, ctl);
  pp.PrevCtl = pp.CurCtl;
  if (pp.CurCtl == -1 && s.form.TX_CursorRest) s.form.TX_CursorRest->TabStop(false);
  pp.CurCtl = ctl;
  const bool body = IsBodyCtl(pp, ctl);
  if (body) pp.CurLine = (ctl - pp.Body1Ctl) / pp.RowCtls1 + pp.TopLine1;
  else pp.EntryLine = -1;
  pp.CurPos = rt::QX_Px(pp, ctl);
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
    const int open = pp.OpenPos >= 0 ? pp.OpenPos : 0;
    const int type = s.items.at(At(open)).ObjType;
    // An option group or check box is reached the way the backward search reaches it.
    if (type == rt::kOptionGroup || type == rt::kOptionGroup2 || type == rt::kCheckBox) pp.MoveDir = 2;
    if (const auto at = rt::QX_CtIndex(pp, open)) QX_FocusControl(s, *at);
    return;
  }
  if (body) pp.EntryLine = pp.CurLine;
  if (const auto skip = ItemHookAt(s, pos, ItemEvent::Skip); skip && HookTrue(*skip)) {
    pp.MoveKind = 0;
    if (body) pp.MoveDir = rt::QX_FoldMoveCode(pp.MoveDir);
    if (QX_CursorMove(s)) return;
    const int r = QX_ExecuteSafe(s);
    if (r != 0 && r != -2) {
      QX_CmdResult(s, r);
    } else {
      pp.MoveDir = 2;
      QX_CursorBackward(s, pp.CurCtl);
    }
  }
  ItemDef& item = s.items.at(At(pos));
  if (c->kind() == fm::Kind::TextBox) rt::QX_SelLength(pp, item, *c);
  if (s.def.policy.colour_focused_item) c->BackColor(pp.FocusBackColor);
  if (const auto prompt = ItemHookAt(s, pos, ItemEvent::Prompt); prompt && !prompt->is_null()) {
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
    pp.SkipLostFocus = false;
  } else if (s.items.at(At(pos)).Status == 1 && !pp.CmdPressed) {
    ItemDef& item = s.items.at(At(pos));
    PreCheck(s, pos, rt::QX_TextValue(item, TextOf(*c)), 6, false);
    pp.RefocusDue = true;
    // A refused value keeps the cursor: the focus goes back to this item, and the clicked box
    // does not take it after all.
    if (rt::QX_SignOf(s.LastCheck) != 0 && !pp.CmdPressed) {
      pp.RefocusDue = false;
      pp.ClickedCtl = -1;
      c->SetFocus();
    }
  }
  ItemDef& item = s.items.at(At(pos));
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
  if (pp.CurCtl != ctl) {
    fm::Beep();
    key = 0;
    return;
  }
  ItemDef& item = s.items.at(At(pp.CurPos));
  if (c->kind() == fm::Kind::ComboBox) {
    // The list keeps its own Enter, and Esc unless the item's class takes it.
    if (key == 13) return;
    if (key == 27) {
      u16string esc(1, u'\x1b');
      if (!rt::QX_CharOk(pp, esc, item.Class)) return;
    }
  }
  rt::QX_KeyPress(pp, item, *c, key);
  if (IsReadingSource(s, ctl)) ReadingKeyPress(s, key);
}

void OnEntryMouseDown(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready) return;
  fm::DoEvents();
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (c && c->kind() == fm::Kind::TextBox) static_cast<fm::TextBox*>(c)->Locked(true);
  pp.ClickedCtl = ctl;
}

void OnEntryMouseUp(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (!c || s.items.empty()) return;
  if (c->kind() == fm::Kind::TextBox) static_cast<fm::TextBox*>(c)->Locked(false);
  rt::QX_MouseUp(pp, s.items.at(At(rt::QX_Px(pp, ctl))), *c);
}

// ---- the cursor-rest box -------------------------------------------------------------------------

void OnRestGotFocus(Screen& s) {
  ScreenBlock& pp = s.pp;
  fm::TextBox* rest = s.form.TX_CursorRest;
  if (!rest) return;
  pp.EntryLine = -1;
  // Only a control that can take the cursor, showing an item that is not output or option.
  const auto takes = [&](int ctl) {
    if (ctl < 0 || ctl >= pp.CtlCount) return false;
    const ItemDef& item = s.items.at(At(rt::QX_Px(pp, ctl)));
    if (item.ObjType == rt::kLabel || item.ObjType == rt::kOptionGroup ||
        item.ObjType == rt::kOptionGroup2)
      return false;
    const fm::Control* c = rt::ControlAt(pp, ctl);
    return c && c->Visible() && c->Enabled() && c->TabStop();
  };
  if (pp.PendingFocus == rt::kNoFocus) {
    pp.CurCtl = -1;
    const int target = pp.RestTarget;
    if (target < 0) {
      pp.FocusMode = pp.OperationMode;
      return;
    }
    if (target == rt::kNoFocus) {
      if (pp.OperationMode != rt::kDisplay) {
        pp.MoveDir = 1;
        if (QX_CursorForward(s, -1)) rest->TabStop(false);
      }
    } else if (pp.OperationMode != rt::kDisplay && takes(target)) {
      pp.PendingFocus = target;
      rt::ControlAt(pp, target)->SetFocus();
      rest->TabStop(false);
    }
    pp.RestTarget = -1;
    return;
  }
  if (takes(pp.CurCtl)) {
    rt::ControlAt(pp, pp.CurCtl)->SetFocus();
    rest->TabStop(false);
  } else {
    rest->TabStop(true);
    pp.CurCtl = -1;
    pp.RestTarget = -1;
  }
}

void OnRestKeyDown(Screen& s, int& key, int shift) {
  ScreenBlock& pp = s.pp;
  const bool display = pp.OperationMode == rt::kDisplay;
  if (key >= fm::VK_F1 && key <= fm::VK_F12) {
    const bool end = key == fm::VK_F10 && shift == 0;
    QX_ScreenKeys(s, key, shift);
    if (!end) key = 0;
    return;
  }
  if (key == fm::VK_SHIFT || key == fm::VK_CONTROL || key == fm::VK_MENU) {
    key = 0;
    return;
  }
  const auto other = [&] {
    if (shift != 4) fm::Beep();
  };
  if (shift != 0) {
    other();
    key = 0;
    return;
  }
  switch (key) {
    case fm::VK_UP:
      if (display) QX_VScroll(s, pp.TopLine1 - pp.PageStep, false);
      else { pp.MoveDir = 4; QX_CursorUp(s, pp.CtlCount); }
      break;
    case fm::VK_DOWN:
      if (display) QX_VScroll(s, pp.TopLine1 + pp.PageStep, false);
      else { pp.MoveDir = 3; QX_CursorDown(s, -1); }
      break;
    case fm::VK_RIGHT:
      if (display) QX_VScroll(s, pp.TopLine1 + 1, false);
      else { pp.MoveDir = 1; QX_CursorForward(s, -1); }
      break;
    case fm::VK_LEFT:
      if (display) QX_VScroll(s, pp.TopLine1 - 1, false);
      else { pp.MoveDir = 2; QX_CursorBackward(s, pp.CtlCount); }
      break;
    case fm::VK_RETURN:
    case fm::VK_EXECUTE:
      if (display && s.form.TM_StartUp) {
        pp.TimerStep = 9;
        s.form.TM_StartUp->Interval(10);
        s.form.TM_StartUp->Enabled(true);
      }
      break;
    case fm::VK_END:
      pp.MoveDir = 2;
      if (display) QX_VScroll(s, pp.LastLine1, false);
      else QX_CursorPrev(s, pp.CtlCount);
      break;
    case fm::VK_HOME:
      pp.MoveDir = 1;
      if (display) QX_VScroll(s, 0, false);
      else QX_CursorNext(s, -1);
      break;
    case fm::VK_NEXT:
      if (pp.KeyFlags & 1) QX_VScroll(s, pp.TopLine1 + pp.PageStep, !display);
      break;
    case fm::VK_PRIOR:
      if (pp.KeyFlags & 1) QX_VScroll(s, pp.TopLine1 - pp.PageStep, !display);
      break;
    default:
      other();
  }
  key = 0;
}

void OnRestKeyPress(Screen& s, char16_t& key) {
  key = 0;
  if (s.pp.OperationMode != rt::kDisplay) QX_AfterCommand(s);
}

// ---- command buttons -----------------------------------------------------------------------------

void OnButtonGotFocus(Screen& s) { s.pp.BtnClicked = false; }
void OnButtonMouseDown(Screen& s) { s.pp.CmdPressed = true; }
void OnButtonMouseUp(Screen& s) { s.pp.CmdPressed = false; }
void OnButtonKeyUp(Screen& s, int key) {
  if (!s.pp.BtnClicked && key == 41) QX_CursorReturn(s);
}

// ---- menu entries --------------------------------------------------------------------------------

void OnExecuteMenu(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready || pp.ExecBusy) return;
  pp.ExecBusy = true;
  pp.NoExecQuery = true;
  const int r = QX_Execute(s);
  pp.NoExecQuery = false;
  if (r == 1) pp.FocusBounce = 1;
  if (r != 0) QX_CmdResult(s, r);
  pp.ExecBusy = false;
}

void OnExecuteButton(Screen& s) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready || pp.ExecBusy) return;
  pp.ExecBusy = true;
  pp.NoExecQuery = true;
  const int r = QX_Execute(s);
  pp.NoExecQuery = false;
  pp.CmdPressed = false;
  QX_CmdResult(s, r);
  pp.ExecBusy = false;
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

void OnCopy(Screen& s) {
  if (!s.pp.Ready || Refused(EditRules(s).copy)) return;
  fm::clipboard().Clear();
  if (fm::TextBox* box = ActiveTextBox(s)) fm::clipboard().SetText(box->SelText());
}

void OnCut(Screen& s) {
  if (!s.pp.Ready || Refused(EditRules(s).cut)) return;
  fm::TextBox* box = ActiveTextBox(s);
  if (!box || box->SelLength() <= 0) return;
  fm::clipboard().SetText(box->SelText());
  const u16string text = box->Text();
  const auto start = static_cast<size_t>(box->SelStart());
  const auto length = static_cast<size_t>(box->SelLength());
  box->Text(text.substr(0, start) + text.substr(start + length));
  if (qx::text::Trim(box->Text()).empty()) QX_ClearItm(s, 0);
}

void OnPaste(Screen& s) {
  if (s.pp.Ready && !Refused(EditRules(s).paste)) QX_Paste(s);
}

void QX_Paste(Screen& s) {
  ScreenBlock& pp = s.pp;
  fm::TextBox* box = ActiveTextBox(s);
  if (!box) return;
  const u16string pasted = fm::clipboard().GetText();
  const int w0 = box->MaxLength();
  if (w0 == 0) return;
  const int ctl = EntryIndex(s, box);
  if (ctl < 0 || box->TabIndex() >= pp.CtlCount) {
    box->SelText(pasted);
    return;
  }
  const int pos = rt::QX_Px(pp, ctl);
  ItemDef& item = s.items.at(At(pos));
  u16string built;
  for (char16_t ch : pasted) {
    u16string one(1, ch);
    if (!rt::QX_CharOk(pp, one, item.Class)) {
      fm::Beep();
      return;
    }
    built += one;
  }
  const long w = w0 - 4;
  if (box->Alignment() != 1) {
    u16string t = rt::LeftWid(built, w);
    t += qx::text::Space(static_cast<int>(w - rt::LenWid(ItemValue(t))));
    item.ChangeState = 2;
    box->Text(t);
  } else {
    u16string t = rt::RightWid(built, w);
    t = qx::text::Space(static_cast<int>(w - rt::LenWid(ItemValue(t)))) + t;
    item.ChangeState = 2;
    box->Text(t);
    box->SelStart(static_cast<int>(box->Text().size()));
    box->SelLength(pp.SelLen);
  }
}

EditEntries EditRules(Screen& s) {
  ScreenBlock& pp = s.pp;
  const bool in_item = InItem(pp);
  const bool open = in_item && InputItem(s, pp.CurPos);
  const ItemDef* item =
      in_item && pp.CurPos >= 0 && pp.CurPos < pp.ItemCount ? &s.items.at(At(pp.CurPos)) : nullptr;
  const bool display = pp.OperationMode == rt::kDisplay;
  const bool body = in_item && pp.CurCtl > pp.HeadCtls - 1 && pp.CurCtl < pp.TailCtl;
  const bool line_in_use =
      body && pp.RowCtls1 > 0 && (pp.CurCtl - pp.Body1Ctl) / pp.RowCtls1 + pp.TopLine1 < pp.UsedLines1;
  fm::Control* c = in_item ? rt::ControlAt(pp, pp.CurCtl) : nullptr;
  fm::TextBox* box = c && c->kind() == fm::Kind::TextBox ? static_cast<fm::TextBox*>(c) : nullptr;
  const bool copyable = item && item->ObjType == rt::kTextBox && box && box->SelLength() > 0 &&
                        !rt::QX_TextValueOnly(*item, box->Text()).is_null();
  const bool fixed = item && item->Fixed != 0;
  const auto differ = [](const ItemValue& a, const ItemValue& b) {
    return !qx::basic::same_value(a, b);
  };
  EditEntries e;
  e.cancel = pp.CleanMode != pp.OperationMode;
  e.clear_item = open && item->Status < 8;
  e.clear_de = body && !display && line_in_use && !QX_LineEmpty(s, pp.CurLine);
  e.undo_de = UndoDeAllowed(s);
  e.delete_de = e.insert_de = body && !display && line_in_use;
  e.copy = copyable;
  e.cut = copyable && open && !fixed;
  e.paste =
      in_item && ActiveTextBox(s) && fm::clipboard().GetFormat(fm::vbCFText) && open && !fixed;
  e.undo_item = open && (item->Status <= 2 ||
                         (item->PrevStatus != 0 && (differ(item->Value, item->PrevValue) ||
                                                    item->PrevStatus != item->SetStatus)));
  return e;
}

void OnEditMenu(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready) return;
  const EditEntries e = EditRules(s);
  EnableEntry(s, u"MN_Cancel", e.cancel);
  EnableEntry(s, u"MN_ClearItm", e.clear_item);
  EnableEntry(s, u"MN_ClearDe", e.clear_de);
  EnableEntry(s, u"MN_UnDoDe", e.undo_de);
  EnableEntry(s, u"MN_DeleteDe", e.delete_de);
  EnableEntry(s, u"MN_InsertDe", e.insert_de);
  EnableEntry(s, u"MN_Copy", e.copy);
  EnableEntry(s, u"MN_Cut", e.cut);
  EnableEntry(s, u"MN_Paste", e.paste);
  EnableEntry(s, u"MN_UnDoItem", e.undo_item);
  // The screen's hooks may take entries back; they see where the call comes from.
  if (s.hooks.find_command(u"EditMn") || s.hooks.find(FormEvent::EachItem))
    pp.ChangedItem = u"MN_EDITMN";
  QX_EditMenuHook(s, ItemValue(std::int16_t{0}));
  QX_FormEachItem(s, 0, -1, -1);
}

// ---- command hooks -------------------------------------------------------------------------------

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

// ---- pick list and help --------------------------------------------------------------------------

void QX_Slist(Screen& s) {
  ScreenBlock& pp = s.pp;
  const int ctl = pp.CurCtl;
  if (ctl < 0 || ctl >= pp.CtlCount || s.items.empty()) {
    fm::Beep();
    return;
  }
  const int pos = rt::QX_Px(pp, ctl);
  const int name = NameIndexAt(s, pos);
  if (!s.hooks.find(s.names.at(At(name)), ItemEvent::Slist)) {
    fm::Beep();
    return;
  }
  const bool body = IsBodyCtl(pp, ctl);
  if (body && (ctl - pp.Body1Ctl) / pp.RowCtls1 != pp.CurLine - pp.TopLine1)
    rt::QX_SysError(u"QX_Slist に", 600);
  pp.SlistResult = ItemValue::null();
  pp.SlistPos = pp.CurPos;
  pp.CmdPressed = true;
  ItemValue value = s.items.at(At(pp.CurPos)).Value;
  ItemValue v = CallItem(s, name, ItemEvent::Slist, value, body ? pp.CurLine : -1)
                    .value_or(ItemValue());
  pp.CmdPressed = false;
  if (v.is_empty()) v = ItemValue::null();
  pp.MoveDir = 1;
  if (v.is_null()) {
    pp.MoveKind = 0;
    pp.PendingFocus = pp.CurCtl;
    return;
  }
  pp.MoveKind = 9;
  pp.SlistPos = -1;
  pp.SlistArrive = true;
  pp.SlistResult = ItemValue::null();
  ItemDef& item = s.items.at(At(pp.CurPos));
  item.Text = qx::basic::CStr(v);
  item.ChangeState = 2;
  fm::Control* c = rt::ControlAt(pp, ctl);
  if (c) ShowText(*c, item.Text);
  const u16string shown = c ? TextOf(*c) : item.Text;
  PreCheck(s, pp.CurPos, rt::QX_TextValue(item, shown), 6, true);
}

bool SlistAllowed(Screen& s) {
  const ScreenBlock& pp = s.pp;
  if (pp.CurCtl < 0 || pp.CurCtl >= pp.CtlCount || !InputItem(s, pp.CurPos)) return false;
  return s.hooks.find(s.names.at(At(NameIndexAt(s, pp.CurPos))), ItemEvent::Slist) != nullptr;
}

void OnSlistMenu(Screen& s) {
  if (!s.pp.Ready || Refused(SlistAllowed(s))) return;
  s.pp.SlistMenu = true;
  QX_Slist(s);
}

void QX_ItemHelp(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (pp.CurCtl >= 0 && pp.CurCtl < pp.CtlCount && !s.items.empty()) {
    const int pos = rt::QX_Px(pp, pp.CurCtl);
    if (ItemHookAt(s, pos, ItemEvent::Help)) return;
  }
  fm::Beep();
  rt::QX_ShowMsg(pp, u"この項目にヘルプはありません。", kErrorRed);
}

void OnSlistButton(Screen& s, int ctl) {
  ScreenBlock& pp = s.pp;
  pp.BtnClicked = true;
  if (!pp.Ready) return;
  if (CanTakeCursor(s, ctl)) {
    pp.SlistBack = true;
    pp.MoveDir = 1;
    QX_FocusControl(s, ctl);
  } else {
    fm::Beep();
    QX_CursorReturn(s);
  }
  pp.MoveDir = 0;
}

int SlistRowControl(const Screen& s, int column) {
  const ScreenBlock& pp = s.pp;
  if (pp.RowCtls1 <= 0 || column < 0 || column >= pp.RowCtls1) return -1;
  const int row = pp.EntryLine >= 0 ? pp.CurLine - pp.TopLine1 : 0;
  if (row < 0) return -1;
  return pp.Body1Ctl + row * pp.RowCtls1 + column;
}

// ---- wiring --------------------------------------------------------------------------------------

void WireHandlers(Screen& s) {
  fm::Form& f = *s.form.form;
  const auto wire = [&s](fm::Control* c, std::function<int(int)> index) {
    if (!c) return;
    c->on_change = [&s, index](int row) { OnEntryChange(s, index(row)); };
    c->on_got_focus = [&s, index](int row) { OnEntryGotFocus(s, index(row)); };
    c->on_lost_focus = [&s, index](int row) { OnEntryLostFocus(s, index(row)); };
    c->on_key_press = [&s, index](int row, char16_t& key) { OnEntryKeyPress(s, index(row), key); };
    c->on_mouse_down = [&s, index](int row, int, int, int, int) { OnEntryMouseDown(s, index(row)); };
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
    fm::Control* row0 = f.control(s.form.body[c], 0);
    if (entry(row0))
      wire(row0, [&s, column](int row) { return s.pp.Body1Ctl + row * s.pp.RowCtls1 + column; });
  }
  for (size_t j = 0; j < s.form.tail.size(); ++j) {
    const int offset = static_cast<int>(j);
    if (entry(s.form.tail[j])) wire(s.form.tail[j], [&s, offset](int) { return s.pp.TailCtl + offset; });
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
