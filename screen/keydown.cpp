#include "screen/keydown.h"

#include <cstdint>
#include <string>

#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/change.h"
#include "runtime/controls.h"
#include "runtime/typing.h"
#include "runtime/values.h"
#include "screen/checks.h"
#include "screen/cursor.h"
#include "screen/detail.h"
#include "screen/execute.h"
#include "screen/init.h"
#include "screen/lines.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace ty = qx::runtime::typing;
using qx::text::Left;
using qx::text::Len;
using qx::text::Mid;
using qx::text::Space;
using std::u16string;

namespace {

constexpr char16_t kBlank = u' ';

bool IsList(const ItemDef& item) {
  return item.ObjType == rt::kComboBox || item.ObjType == rt::kListBox;
}

bool IsZero(const ItemValue& v) {
  return !v.is_null() && !v.is_empty() &&
         qx::basic::Compare(v, ItemValue(std::int16_t{0})).value_or(1) == 0;
}

// One key on the current item: the control's text T, the caret S (characters before it) and the
// length L, as the key found them.
class KeyStep {
 public:
  KeyStep(Screen& s, fm::Control& control, ItemDef& item, u16string& text)
      : s_(s),
        pp_(s.pp),
        control_(control),
        item_(item),
        text_(text),
        box_(control.kind() == fm::Kind::TextBox ? static_cast<fm::TextBox*>(&control) : nullptr),
        T_(ShownText(control)),
        L_(static_cast<int>(Len(T_))) {
    const bool no_caret = IsList(item) || item.ObjType == rt::kLabel;
    if (box_ && !no_caret) {
      S_ = box_->SelStart();
      selected_ = box_->SelLength();
    }
  }

  // Finishes a step between items: an item being typed ends its entry first, and its check
  // takes the step once it accepts.
  bool Step() {
    if (item_.Status == 1) return true;
    QX_CursorMove(s_);
    return false;
  }

  bool CaretRight() {
    int S = S_;
    const int L = L_;
    if (S == L) return NextItem();
    if (S <= L - 2 || (L < 2 && item_.DispLen != 0)) {
      while (S <= L - 2) {
        ++S;
        const char16_t c = T_[At(S)], p = T_[At(S - 1)];
        if (Accepts(c) || (c == kBlank && Accepts(p)) ||
            (c == kBlank && p != kBlank && item_.Fixed == 1)) {
          Caret(S, pp_.SelLen);
          return false;
        }
        // A blank the class refuses ends the text the caret may walk through.
        if (p == kBlank && !Accepts(kBlank)) break;
      }
      return NextItem();
    }
    if (item_.Align == 1 || item_.DispLen == 0) {
      Caret(L, pp_.SelLen);
      return false;
    }
    if (pp_.SelLen != 0) return NextItem();
    if (Accepts(T_[At(S)])) Caret(S + 1, pp_.SelLen);
    return false;
  }

  bool CaretLeft() {
    int S = S_;
    if (S >= 1 && S == L_) {
      // Back onto the last character: it is overwritten, not pushed along.
      pp_.SelLen = 1;
      Caret(S - 1, 1);
      return false;
    }
    while (S > 0) {
      const char16_t c = T_[At(S - 1)];
      --S;
      if (Accepts(c)) {
        Caret(S, pp_.SelLen);
        return false;
      }
    }
    return Step();
  }

  void ToggleInsert() {
    if (IsList(item_) || item_.Class == u'1') return;
    pp_.SelLen = 1 - pp_.SelLen;
    if (!box_) return;
    if (item_.Align != 1 && pp_.SelLen == 1 && S_ > 0 && S_ == L_) box_->SelStart(L_ - 1);
    box_->SelLength(pp_.SelLen);
  }

  // Deletes the character right of the caret, keeping the item's width in bytes.
  void Delete() {
    if (item_.Class == u'-' || IsList(item_) || !ty::MayEnter(pp_, item_)) return;
    u16string T = T_;
    int S = S_;
    const int L = L_;
    const bool numeric = ty::IsNumber(item_);
    if (item_.Fixed == 1) {
      if (!Accepts(kBlank)) return;
      T = Left(T, S) + BlanksFor(S) + Mid(T, S + 2);
      const int stop = static_cast<int>(Len(T)) - pp_.SelLen;
      if (S < stop) {
        ++S;
        while (S < stop && !Accepts(T[At(S)])) ++S;
      }
    } else if (L > 0 && selected_ == L) {
      T = Space(item_.DispLen);
      if (item_.Align == 1) S = item_.DispLen;
    } else if (item_.DispLen != 0 && item_.Align == 1) {
      // A number's caret stands after the digits: Delete takes the one before it.
      const int k = S > 0 && selected_ == 0 && numeric ? S - 1 : S;
      if (numeric && k < L && T[At(k)] == u'.' && !PointFits(k)) {
        fm::Beep();
        return;
      }
      T = BlanksFor(k) + Left(T, k) + Mid(T, k + 2);
      const u16string& before = text_;
      while (S < L && S < Len(before) && !Accepts(before[At(S)])) ++S;
      if (numeric) {
        const ItemValue v = rt::QX_TextValueOnly(item_, T);
        if (v.is_null()) {
          S = L;
        } else if (IsZero(v)) {
          T.clear();
          S = L;
        }
      }
    } else if (item_.DispLen != 0) {
      T = Left(T, S) + Mid(T, S + 2) + BlanksFor(S);
      if (numeric && IsZero(rt::QX_TextValueOnly(item_, T))) T.clear();
    } else {
      T = Left(T, S) + Mid(T, S + 2);
    }

    const ItemValue v = rt::QX_TextValue(item_, T);
    text_ = rt::QX_ValueToText(item_, v, item_.DigitState, rt::kTypingForm);
    pp_.WriteGuard = true;
    if (box_) {
      box_->Text(text_);
      box_->SelStart(S);
      rt::QX_SelLength(pp_, item_, control_);
    }
    pp_.WriteGuard = false;
    pp_.CleanMode = 0;
    ty::MarkTyped(pp_, item_, control_);
  }

 private:
  static u16string ShownText(const fm::Control& c) {
    if (c.kind() == fm::Kind::CheckBox)
      return static_cast<const fm::CheckBox&>(c).Value() == 1 ? u"1" : u"0";
    return ty::TextOf(c);
  }

  bool Accepts(char16_t c) { return ty::OfClass(pp_, item_, c); }

  // Blanks as wide in bytes as the character right of caret position `at`.
  u16string BlanksFor(int at) const {
    return at < L_ ? Space(qx::text::char_bytes(T_[At(at)])) : u16string();
  }

  // Whether the number still fits once the point at `k` is gone: its digits join up, and a
  // signed item keeps a place for its minus sign.
  bool PointFits(int k) const {
    int digit_state = 0;
    const u16string joined = Left(T_, k) + Mid(T_, k + 2);
    const ItemValue v = rt::QX_TextToValue(item_, joined, digit_state);
    const long width =
        Len(qx::text::Trim(rt::QX_ValueToText(item_, v, digit_state, rt::kTypingForm)));
    long room = item_.DispLen;
    if (item_.DispType == rt::kSnum && T_.find(u'-') == u16string::npos) --room;
    return width <= room;
  }

  void Caret(int at, int length) {
    if (!box_) return;
    box_->SelStart(at);
    box_->SelLength(length);
  }

  bool NextItem() {
    pp_.MoveKind = rt::kStepNext;
    return Step();
  }

  Screen& s_;
  ScreenBlock& pp_;
  fm::Control& control_;
  ItemDef& item_;
  u16string& text_;
  fm::TextBox* box_;
  const u16string T_;
  const int L_;
  int S_ = 0;
  int selected_ = 0;
};

// Enter ends the entry. Below the open lines it only brings the cursor up onto them; on the
// pending blank line it notes that the line is blank no longer.
bool EnterKey(Screen& s) {
  ScreenBlock& pp = s.pp;
  pp.MoveDir = rt::kMoveForward;
  const bool body = pp.RowCtls1 > 0 && pp.HeadCtls - 1 < pp.CurCtl && pp.CurCtl < pp.TailCtl;
  if (!body) return true;
  if (pp.CurLine > LastOpenLine(pp)) {
    pp.MoveDir = rt::kMoveLineUp;
    QX_CursorUp(s, pp.CurCtl);
    return false;
  }
  if (pp.CurLine == pp.BlankLine1 && !QX_LineEmpty(s, pp.CurLine)) {
    pp.BlankLine1 = -1;
    rt::QX_ScrlMax1(pp);
  }
  return true;
}

}  // namespace

bool QX_KeyDown(Screen& s, fm::Control& control, int& key, int shift, u16string& text) {
  ScreenBlock& pp = s.pp;
  // Every key ends what the input method's last commit may add to a reading; key 229 starts it.
  pp.ImeKey = key == fm::VK_PROCESSKEY;
  s.ime_typing = pp.ImeKey;
  s.typed_key = 0;
  pp.MoveKind = rt::kStepPlain;
  if (!pp.Ready) {
    key = 0;
    return false;
  }
  if (pp.CurPos < 0 || pp.CurPos >= pp.ItemCount) return false;
  ItemDef& item = s.items[At(pp.CurPos)];
  KeyStep k(s, control, item, text);
  const auto step = [&](int dir, int kind) {
    pp.MoveDir = dir;
    pp.MoveKind = kind;
    key = 0;
    return k.Step();
  };
  const bool plain = shift == 0, ctrl = shift == fm::CtrlMask;
  switch (key) {
    case fm::VK_UP:
      if (plain) return step(rt::kMoveLineUp, rt::kStepLineUp);
      if (ctrl) return step(rt::kMoveForward, rt::kStepFirst);
      break;
    case fm::VK_DOWN:
      if (plain) return step(rt::kMoveLineDown, rt::kStepLineDown);
      if (ctrl) return step(rt::kMoveBackward, rt::kStepLast);
      break;
    case fm::VK_RIGHT:
      if (plain) {
        pp.MoveDir = rt::kMoveForward;
        key = 0;
        if (IsList(item)) return step(rt::kMoveForward, rt::kStepNext);
        return k.CaretRight();
      }
      if (ctrl) return step(rt::kMoveForward, rt::kStepNext);
      break;
    case fm::VK_LEFT:
      if (plain) {
        pp.MoveDir = rt::kMoveBackward;
        key = 0;
        if (IsList(item)) return step(rt::kMoveBackward, rt::kStepPlain);
        return k.CaretLeft();
      }
      if (ctrl) return step(rt::kMoveBackward, rt::kStepPlain);
      break;
    case fm::VK_RETURN:
    case fm::VK_EXECUTE:
      if (plain) {
        key = 0;
        return EnterKey(s);
      }
      break;
    case fm::VK_END:
      if ((shift & fm::ShiftMask) == 0) return step(rt::kMoveBackward, rt::kStepLast);
      break;
    case fm::VK_HOME:
      if ((shift & fm::ShiftMask) == 0) return step(rt::kMoveForward, rt::kStepFirst);
      break;
    case fm::VK_NEXT:
    case fm::VK_PRIOR:
      if (plain) {
        const int d = key == fm::VK_NEXT ? pp.PageStep : -pp.PageStep;
        key = 0;
        if (pp.KeyFlags & 1) QX_VScroll(s, pp.TopLine1 + d, true);
        return false;
      }
      break;
    case fm::VK_PROCESSKEY: return false;
    case fm::VK_DELETE:
      if (shift == 0 || shift == fm::ShiftMask || shift == fm::CtrlMask) {
        key = 0;
        k.Delete();
        return false;
      }
      break;
    case fm::VK_INSERT: k.ToggleInsert(); return false;
    default:
      if (key >= fm::VK_F1 && key <= fm::VK_F12) {
        QX_ScreenKeys(s, key, shift);
        key = 0;
        return false;
      }
      break;
  }
  if (item.ObjType == rt::kComboBox) key = 0;
  return false;
}

bool QX_ScreenKeys(Screen& s, int key, int shift) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready || shift != 0) return true;
  for (const KeyBinding& binding : s.def.keys) {
    if (binding.key_code != key) continue;
    if (binding.button.empty()) {
      pp.CmdPressed = true;
      pp.EndReason = 1;
      QX_EndCm(s);
      pp.CmdPressed = false;
    } else {
      PressButton(s, binding.button);
    }
    break;
  }
  return true;
}

void PressButton(Screen& s, std::u16string_view name) {
  fm::Control* button = s.form.form->control(name);
  if (!button || button->kind() != fm::Kind::CommandButton) return;
  if (!button->Enabled()) {
    fm::Beep();
    return;
  }
  s.pp.CmdPressed = true;
  // A button that cannot take the focus now is not pressed either.
  if (button->SetFocus()) qx::winapi::SendMessageA(button->hwnd(), qx::winapi::BM_CLICK, 0, 0);
}

void OnKeyDown(Screen& s, int ctl, int& key, int shift) {
  ScreenBlock& pp = s.pp;
  fm::Control* control = rt::ControlAt(pp, ctl);
  if (!control) return;
  const bool combo = control->kind() == fm::Kind::ComboBox;
  if (combo) {
    // The list's own keys: opening, closing and moving in the open list.
    if ((key == fm::VK_F4 && shift == 0) || key == fm::VK_ESCAPE) {
      control->BackColor(pp.FocusBackColor);
      return;
    }
    if ((key == fm::VK_UP || key == fm::VK_DOWN) &&
        qx::winapi::SendMessageA(control->hwnd(), qx::winapi::CB_GETDROPPEDSTATE, 0, 0) != 0) {
      pp.ListKeyed = true;
      control->BackColor(pp.FocusBackColor);
      return;
    }
  }
  if (pp.CurPos < 0 || pp.CurPos >= pp.ItemCount) {
    u16string none;
    QX_KeyDown(s, *control, key, shift, none);
    return;
  }
  if (!QX_KeyDown(s, *control, key, shift, s.items[At(pp.CurPos)].Text)) return;
  ItemDef& item = s.items[At(pp.CurPos)];
  const bool body = pp.RowCtls1 > 0 && ctl >= pp.Body1Ctl && ctl < pp.TailCtl;
  const auto touched = [&] {
    return qx::text::RTrim(item.Text) != qx::text::RTrim(item.ClearText) || item.Status == 8 ||
           !QX_LineEmpty(s, pp.CurLine);
  };
  if (s.refused_pos == pp.CurPos && item.Status >= 2 && item.Status <= 5 && !combo &&
      ty::TextOf(*control) == s.refused_text) {
    // The entry its box (or its relation's) has just refused, unchanged: one box for it, and a
    // beep for the key.
    fm::Beep();
  } else if (!body || combo || touched()) {
    PreCheck(s, pp.CurPos, rt::QX_TextValue(item, ty::TextOf(*control)), 6, true);
  } else {
    // An untouched item of an empty line: nothing to check, the line stays blank.
    QX_ClearItm(s, -1);
    QX_CursorMove(s);
  }
}

}  // namespace qx::screen
