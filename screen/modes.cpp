/*
 * Moves a screen between append, select, display and update mode and keeps the controls' tab stops
 * and enabled state in step. A command asks about typed changes, lets its form hook accept or
 * refuse, and then switches through QX_ModeChange, which sets OperationMode and re-applies the
 * in/out digits. The contents are then cleared, fetched or recalculated, and CleanMode is set
 * equal to OperationMode, which is what makes the screen count as unchanged. A non-zero
 * PendingMode suppresses the question, so a command that hands on to another can set it first.
 */
#include "screen/modes.h"

#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/checks.h"
#include "screen/detail.h"
#include "screen/navigation.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

// The screen holds changes: something was typed since the last command.
bool Changed(const ScreenBlock& pp) { return pp.CleanMode != pp.OperationMode; }

// The control's tab properties for the item's current digit. Option groups and check boxes are
// never tab stops (`all`: take it away again).
void ApplyInOut(const ScreenBlock& pp, const ItemDef& item, fm::Control& c, bool all) {
  if (item.ObjType == rt::kLabel) return;
  // Digits 2 and 3 switch the control on, 0 and 1 switch it off. A control that is no option group
  // or check box also needs its block to be active: with digit 3 in an inactive block it is still
  // no tab stop.
  const int digit = rt::QX_InOutOf(item.InOut, pp.OperationMode);
  if (IsOptionOrCheck(item.ObjType)) {
    if (all) c.TabStop(false);
    c.Enabled(digit >= 2);
  } else {
    c.TabStop(digit >= 2 && rt::QX_BlockOn(item.Block, pp.ActiveBlock));
  }
}

// Runs the UpdateE hook when update mode was the target. ToMode calls it after a refusal too, once
// the previous mode is back.
void CallUpdateE(Screen& s, int target) {
  if (target == rt::kUpdate) CallForm(s, FormEvent::UpdateE);
}

// QX_Indicate and QX_UpdateC.
int ToMode(Screen& s, int previous_mode, int keep, int target) {
  ScreenBlock& pp = s.pp;
  const ChoiceLoad choice(s, pp.OperationMode == rt::kSelect);
  const bool display = target == rt::kDisplay;
  // A true answer from QX_Message refuses the command before the mode or PendingMode is touched.
  if (pp.OperationMode != rt::kSelect && Changed(pp) && keep != 1000 && pp.PendingMode == 0 &&
      rt::QX_Message(pp, display ? u"Indicate" : u"UpdateC"))
    return 0;
  pp.PendingMode = target;
  const auto answer = CallForm(s, display ? FormEvent::Indicate : FormEvent::UpdateC);
  if (!answer || HookTrue(*answer)) {
    QX_ModeChange(s, target);
    if (pp.OperationMode == target) {
      if (keep == 1000)
        QX_RecalcAll(s);
      else if (keep == -1)
        QX_NextC(s, false);
      else if (keep == 0)
        QX_Current(s);
      // Comes after the loads above, so whatever they did to CleanMode is overwritten and the
      // fresh contents count as unchanged.
      pp.CleanMode = pp.OperationMode;
      CallUpdateE(s, target);
      pp.PendingMode = 0;
      return 1;
    }
  }
  // Reached when the hook refused or the mode did not end up as the target. CleanMode is left
  // alone here, so what the user typed can still count as a change.
  QX_ModeChange(s, previous_mode);
  CallUpdateE(s, target);
  pp.PendingMode = 0;
  return 0;
}

}  // namespace

std::u16string_view ModeText(int mode) {
  switch (mode) {
    case rt::kAppend: return u"追加";
    case rt::kSelect: return u"選択";
    case rt::kDisplay: return u"表示";
    case rt::kUpdate: return u"更新";
    default: return u"";
  }
}

void QX_ModeChange(Screen& s, int mode) {
  ScreenBlock& pp = s.pp;
  if (mode < rt::kAppend || mode > rt::kUpdate) rt::QX_SysError(u"QX_ModeChange のパラメタに", 562);
  // In the same mode nothing is re-applied: a caller that altered digits has to run QX_InOutAll
  // itself.
  if (mode == pp.OperationMode) return;
  // Must be set before QX_InOutAll, because ApplyInOut picks each digit by OperationMode.
  pp.OperationMode = mode;
  if (s.form.TX_Mode) ShowText(*s.form.TX_Mode, ModeText(mode));
  QX_InOutAll(s, 0, pp.CtlCount - 1, false);
  if (s.form.TX_CursorRest) s.form.TX_CursorRest->TabStop(mode == rt::kDisplay);
}

void QX_InOutAll(Screen& s, std::optional<int> first, std::optional<int> last, bool reset) {
  if (!first || !last) return;
  ScreenBlock& pp = s.pp;
  for (int i = *first; i <= *last; ++i) {
    if (i >= pp.ShownEndCtl && i < pp.TailCtl) continue;  // rows not shown
    ItemDef& item = s.items.at(static_cast<size_t>(rt::QX_Px(pp, i)));
    // The low byte holds the digits in force and the byte above it the digits as defined, so
    // 0xE400 becomes 0xE4E4.
    if (reset) item.InOut = (item.InOut & ~0xFF) | (item.InOut >> 8 & 0xFF);
    if (fm::Control* c = rt::ControlAt(pp, i)) ApplyInOut(pp, item, *c, true);
  }
}

int QX_AppendC(Screen& s, int previous_mode, bool keep) {
  ScreenBlock& pp = s.pp;
  const ChoiceLoad choice(s, pp.OperationMode == rt::kSelect);
  if (pp.OperationMode == rt::kUpdate && Changed(pp) && pp.PendingMode == 0 &&
      rt::QX_Message(pp, u"AppendC"))
    return 0;
  pp.PendingMode = rt::kAppend;
  const auto answer = CallForm(s, FormEvent::AppendC);
  // A screen without the hook goes on as if it had agreed; only an answer that is not true
  // refuses.
  if (answer && !HookTrue(*answer)) {
    QX_ModeChange(s, previous_mode);
    pp.PendingMode = 0;
    return 0;
  }
  // The mode changes first, so that the clearing or the QX_Current below already runs in append
  // mode.
  QX_ModeChange(s, rt::kAppend);
  if (keep && answer)
    QX_Current(s);
  else
    QX_ClearScreen(s);
  pp.CleanMode = pp.OperationMode;
  pp.PendingMode = 0;
  return 1;
}

// Without a SELECT hook this leads to update mode. Otherwise the answer decides: 0 stays, 1 enters
// select mode on a cleared screen, 3 displays, 4 updates, 2 does one or the other by
// policy.code2_display, kAppendAfterRefusal appends with the record kept, and other values append
// on a cleared screen.
int QX_SelectCm(Screen& s, int previous_mode) {
  ScreenBlock& pp = s.pp;
  if (pp.OperationMode == rt::kSelect) return 0;
  if (Changed(pp) && pp.PendingMode == 0 && rt::QX_Message(pp, u"SelectCm")) return 0;
  const auto answer = CallForm(s, FormEvent::Select);
  // Raised after the hook has returned, so the hook itself still sees loading_choice as it was.
  const ChoiceLoad choice(s);
  int r = 0;
  if (!answer) {
    // The question was already asked above; this keeps ToMode from asking its own.
    pp.PendingMode = rt::kSelect;
    r = QX_UpdateC(s, previous_mode, 0);
  } else {
    const bool display2 = s.def.policy.code2_display;
    switch (const int code = HookInt(*answer)) {
      case 0:
        pp.CmdPressed = false;
        r = 0;
        break;
      case 1:
        pp.PendingMode = rt::kSelect;
        QX_ModeChange(s, rt::kSelect);
        QX_ClearScreen(s);
        r = 1;
        break;
      case 2:
      case 3:
      case 4:
        if (code == 3 || (code == 2 && display2))
          r = QX_Indicate(s, previous_mode, 0);
        else
          r = QX_UpdateC(s, previous_mode, 0);
        break;
      case rt::kAppendAfterRefusal: r = QX_AppendC(s, previous_mode, true); break;
      default: r = QX_AppendC(s, previous_mode); break;
    }
  }
  pp.PendingMode = 0;
  return r;
}

int QX_Indicate(Screen& s, int previous_mode, int keep) {
  return ToMode(s, previous_mode, keep, rt::kDisplay);
}

int QX_UpdateC(Screen& s, int previous_mode, int keep) {
  return ToMode(s, previous_mode, keep, rt::kUpdate);
}

int QX_Cancel(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (!Changed(pp)) {
    fm::Beep();
    return 0;
  }
  if (rt::QX_Message(pp, u"Cancel")) return 0;
  switch (pp.OperationMode) {
    case rt::kAppend:
      QX_ClearScreen(s);
      for (auto* table : {&rt::ScreenObjects.Message, &rt::ScreenObjects.Message2})
        if (fm::Control* line = table->at(static_cast<size_t>(pp.ScreenSlot))) ShowText(*line, u"");
      break;
    case rt::kSelect: QX_ClearScreen(s); break;
    case rt::kUpdate: QX_Current(s); break;
    default: return 0;
  }
  return 1;
}

void QX_InOutModeM(Screen& s, std::u16string_view item_name, std::u16string_view digits) {
  ScreenBlock& pp = s.pp;
  const std::u16string wanted = qx::text::UCase(item_name);
  int found = -1;
  // Mid counts from 1, so 4 drops a three-character prefix: HD_CODE is found as "code". The first
  // match in the order of names wins.
  for (size_t i = 0; i < s.names.size(); ++i)
    if (qx::text::UCase(qx::text::Mid(s.names[i], 4)) == wanted) {
      found = static_cast<int>(i);
      break;
    }
  if (found < 0) rt::QX_SysError(u"QX_InOutModeM のパラメタ Pm_ItemName$ に", 550);
  // Each digit takes two bits: anything but 0-3 would run into the neighbouring digit and, from
  // the append digit, into the digits as defined, which every clear restores from.
  bool digits_ok = digits.size() == 4;
  for (char16_t c : digits) digits_ok = digits_ok && c >= u'0' && c <= u'3';
  if (!digits_ok) rt::QX_SysError(u"QX_InOutModeM のパラメタ Pm_Mode$ に", 551);
  int current = 0;
  // The first digit ends up in the top two bits: "3210" runs through 3, 14 and 57 to 228, which is
  // 0xE4.
  for (char16_t c : digits) current = current * 4 + (c - u'0');

  std::vector<int> positions;
  if (SectionOf(s, found) == Section::Body)
    for (int p = PositionOf(s, found, 0); p < pp.TailPos; p += pp.LineItems1)
      positions.push_back(p);
  else
    positions.push_back(PositionOf(s, found, 0));
  for (int p : positions) {
    ItemDef& item = s.items.at(static_cast<size_t>(p));
    // The defined digits in the next byte stay, so QX_InOutAll with reset can undo this.
    item.InOut = (item.InOut & ~0xFF) | current;
    const auto ctl = rt::QX_CtIndex(pp, p);
    // A position without a control has its digits changed in the item table alone.
    if (!ctl) continue;
    if (fm::Control* c = rt::ControlAt(pp, *ctl)) ApplyInOut(pp, item, *c, false);
  }
}

}  // namespace qx::screen
