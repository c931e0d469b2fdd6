// The entry-control handlers of a screen, wired as the form's generated handlers call the runtime:
// KeyPress, Change, GotFocus, LostFocus, MouseDown and MouseUp. The screen module's own steps that
// the handlers go on to are not here: the input check after a complete item is recorded instead,
// the cursor step after a refused arrival only sends the focus back where it came from, and the
// key-down step is reduced to its Insert key (overwrite and insert entry swap). Free of the test
// framework, so that the benchmarks build it too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/forms.h"
#include "runtime/change.h"
#include "runtime/controls.h"
#include "runtime/keys.h"
#include "runtime/modes.h"
#include "runtime/runtime.h"
#include "runtime/tests/screen_form.h"
#include "runtime/values.h"

namespace qx::runtime::test {

class TypingForm {
 public:
  explicit TypingForm(EntryForm& form) : e(form), s(form.screen) {
    namespace fm = qx::forms;
    for (int i = 0; i < s.CtlCount; ++i) {
      fm::Control& c = e.ctl<fm::Control>(i);
      if (c.kind() != fm::Kind::TextBox && c.kind() != fm::Kind::ComboBox) continue;
      c.on_got_focus = [this, i] { GotFocus(i); };
      c.on_lost_focus = [this] { LostFocus(); };
      c.on_key_press = [this, i](char16_t& key) { KeyPress(i, key); };
      c.on_change = [this, i] { Change(i); };
      if (c.kind() != fm::Kind::TextBox) continue;
      c.on_key_down = [this, i](int& key, int shift) { KeyDown(i, key, shift); };
      c.on_mouse_down = [this, i](int, int, int, int) { MouseDown(i); };
      c.on_mouse_up = [this, i](int, int, int, int) { MouseUp(i); };
    }
    // What the first start-up tick leaves: the screen open for input, the program not writing.
    s.Ready = true;
    s.WriteGuard = false;
  }
  TypingForm(const TypingForm&) = delete;
  TypingForm& operator=(const TypingForm&) = delete;

  // Fills the item at `pos` from an ObjStatement and shows it empty; `text` shows it so instead.
  ItemDef& Define(int pos, std::u16string_view statement, std::u16string_view text = {}) {
    ItemDef& item = e.item(pos);
    std::u16string line = std::u16string(statement) + u" ";
    std::u16string name;
    QX_ObjParse(item, pos, line, name);
    item.Text = text.empty() ? QX_ValueToText(item, ItemValue::null(), 0, kFinalForm)
                             : std::u16string(text);
    QX_CtSet(s, pos, item.Text, item.ObjType, false);
    QX_ApplyInOut(s, item);
    return item;
  }
  // The same item in column `column` of every detail line.
  void DefineColumn(int column, std::u16string_view statement) {
    for (int line = 0; line <= s.LastLine1; ++line)
      Define(s.Body1Pos + line * s.LineItems1 + column, statement);
  }

  // The item position a control's handlers stand for; body controls through the current line.
  int PosOf(int ctl) const {
    if (ctl < s.Body1Ctl) return ctl;
    if (ctl >= s.TailCtl) return s.TailPos + ctl - s.TailCtl;
    if (ctl >= s.Body2Ctl)
      return s.Body2Pos + s.CurLine * s.LineItems2 + (ctl - s.Body2Ctl) % s.RowCtls2;
    return s.Body1Pos + s.CurLine * s.LineItems1 + (ctl - s.Body1Ctl) % s.RowCtls1;
  }
  qx::forms::TextBox& box(int ctl) const { return e.ctl(ctl); }

  // QX_GotFocus's answers, in order, with the control each came from.
  struct Arrival {
    int ctl, answer;
  };
  std::vector<Arrival> arrivals;
  // The last answer control `ctl` got on arrival; 0 when it had none.
  int ArrivalAt(int ctl) const {
    for (auto a = arrivals.rbegin(); a != arrivals.rend(); ++a)
      if (a->ctl == ctl) return a->answer;
    return 0;
  }
  // Items QX_Change found complete (the input check would take their values), by position.
  std::vector<int> completed;

 private:
  bool IsBody(int ctl) const { return ctl >= s.Body1Ctl && ctl < s.TailCtl; }

  void GotFocus(int ctl) {
    s.PrevCtl = s.CurCtl;
    if (s.CurCtl == -1 && e.rest) e.rest->TabStop(false);
    s.CurCtl = ctl;
    if (ctl >= s.Body2Ctl && ctl < s.TailCtl) {
      s.CurLine = (ctl - s.Body2Ctl) / s.RowCtls2 + s.TopLine2;
    } else if (IsBody(ctl)) {
      s.CurLine = (ctl - s.Body1Ctl) / s.RowCtls1 + s.TopLine1;
    } else {
      s.EntryLine = -1;
    }
    s.CurPos = PosOf(ctl);
    if (!s.Ready) return;
    qx::forms::Control& c = e.ctl<qx::forms::Control>(ctl);
    ItemDef& item = e.item(s.CurPos);
    const int answer = QX_GotFocus(s, item, c);
    arrivals.push_back({ctl, answer});
    if (answer >= 0) {
      // What the command result does with a refusal: back to the control the focus came from,
      // or, when there is none to go back to, the cursor parked.
      if (answer == kArrivalRefused && (s.PrevCtl == ctl || QX_FocusTo(s, s.PrevCtl) != kFocusSent))
        QX_CursorRest(s);
      return;
    }
    if (IsBody(ctl)) s.EntryLine = s.CurLine;
    if (c.kind() == qx::forms::Kind::TextBox) QX_SelLength(s, item, c);
    c.BackColor(s.FocusBackColor);
  }

  // The focus left: after a return from a box (FocusBounce 2) the value would not be taken.
  void LostFocus() {
    s.InEntry = false;
    s.FocusBounce = 0;
  }

  // The key-down step's Insert key; every other key is left to the control.
  void KeyDown(int ctl, int& key, int) {
    if (key != qx::forms::VK_INSERT || ctl != s.CurCtl) return;
    const ItemDef& item = e.item(s.CurPos);
    if (item.ObjType == kComboBox || item.ObjType == kListBox || item.Class == u'1') return;
    auto& b = box(ctl);
    s.SelLen = 1 - s.SelLen;
    const int len = static_cast<int>(b.Text().size());
    if (item.Align != 1 && s.SelLen == 1 && b.SelStart() > 0 && b.SelStart() == len)
      b.SelStart(len - 1);
    b.SelLength(s.SelLen);
  }

  void KeyPress(int ctl, char16_t& key) {
    if (ctl != s.CurCtl) {
      qx::forms::Beep();
      key = 0;
      return;
    }
    QX_KeyPress(s, e.item(s.CurPos), e.ctl<qx::forms::Control>(ctl), key);
  }

  void Change(int ctl) {
    if (s.ChangeSkip > 0 && --s.ChangeSkip == 0) return;
    if (s.WriteGuard) return;
    const int pos = PosOf(ctl);
    if (!QX_Change(s, e.item(pos), e.ctl<qx::forms::Control>(ctl))) return;
    qx::forms::DoEvents();
    s.MoveDir = 1;
    s.MoveKind = 9;
    completed.push_back(pos);
  }

  void MouseDown(int ctl) {
    if (!s.Ready) return;
    qx::forms::DoEvents();
    box(ctl).Locked(true);
    s.ClickedCtl = ctl;
  }

  void MouseUp(int ctl) {
    box(ctl).Locked(false);
    QX_MouseUp(s, e.item(PosOf(ctl)), e.ctl<qx::forms::Control>(ctl));
  }

  EntryForm& e;
  ScreenBlock& s;
};

}  // namespace qx::runtime::test
