#include "runtime/change.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/typing.h"
#include "runtime/values.h"

namespace qx::runtime {

namespace fm = qx::forms;
using qx::text::byte_width;
using std::u16string;
using std::u16string_view;
using namespace typing;

namespace {

constexpr auto npos = u16string::npos;

int Len(u16string_view s) { return static_cast<int>(s.size()); }
char16_t At(u16string_view s, int i) { return s[static_cast<size_t>(i)]; }
bool HasPoint(u16string_view s) { return s.find(u'.') != npos; }

// The text the value of `t` shows once the item is left.
u16string FinalText(const ItemDef& item, u16string_view t) {
  return QX_ValueToText(item, QX_TextValueOnly(item, t), 0, kFinalForm);
}

// The widest a number may be: an "snum" without its minus sign keeps a place for it.
long WidthLimit(const ItemDef& item, u16string_view t, long width) {
  return item.DispType == kSnum && t.find(u'-') == npos ? width - 1 : width;
}

// Places after the point of a typed number.
int TypedPlaces(u16string_view t) {
  const size_t point = t.find(u'.');
  if (point == npos) return 0;
  int n = 0;
  for (size_t i = point + 1; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) ++n;
  return n;
}

// Places of the format's first section.
int FormatPlaces(u16string_view format) {
  const u16string_view first = format.substr(0, format.find(u';'));
  const size_t point = first.find(u'.');
  if (point == npos) return 0;
  int n = 0;
  for (size_t i = point + 1; i < first.size() && (first[i] == u'0' || first[i] == u'#'); ++i) ++n;
  return n;
}

// A text of full-width characters: its blanks inside become full-width too, and it keeps its
// byte width.
u16string FullWidthBlanks(u16string_view t) {
  u16string out(t);
  const size_t last = out.find_last_not_of(u' ');
  if (last != npos)
    for (size_t i = 0; i <= last; ++i)
      if (out[i] == u' ') out[i] = kFullBlank;
  return qx::text::fit_bytes(out, byte_width(t));
}

// Steps the caret over characters that are neither blanks nor of the item's class.
void SkipLiterals(ScreenBlock& s, const ItemDef& item, u16string_view t, int& caret) {
  while (caret < Len(t) && At(t, caret) != u' ' && !OfClass(s, item, At(t, caret))) ++caret;
}

// A right-aligned item keeps its text at the right edge: too wide a text loses characters at the
// left, a narrower one is padded there. Answers whether the item is complete.
bool FitRight(ScreenBlock& s, const ItemDef& item, u16string& t, int& caret, long width) {
  bool cut = false;
  while (byte_width(t) > width && caret > 0) {
    if (t[0] != u' ') {
      qx::forms::Beep();
      cut = true;
      const bool last = s.SelLen == 1 || caret >= Len(t);
      t.erase(last ? t.size() - 1 : static_cast<size_t>(caret) - 1, 1);
    } else {
      t.erase(0, 1);
    }
    --caret;
  }
  const u16string kept = qx::text::RTrim(t);
  const long pad = std::max(0L, width - byte_width(kept));
  t = qx::text::Space(pad) + kept;
  caret = std::min(caret + static_cast<int>(pad), Len(t));
  SkipLiterals(s, item, t, caret);

  if (caret != Len(t) || !AutoEnters(item) || cut) return false;
  if (!t.empty() && t[0] != u' ') return true;
  const u16string final = FinalText(item, t);
  const bool format_point = HasPoint(item.Format);
  if (!final.empty() && final[0] != u' ' && !format_point) return true;
  if (item.Fixed != 1 && byte_width(qx::text::Trim(final)) >= WidthLimit(item, t, width)) {
    const size_t point = t.find(u'.');
    if (point != npos) {
      if (point == final.find(u'.')) return true;
    } else if (!(t == u" -" || t == u"  -") || (item.DispType == kSnum && width == 2)) {
      return true;
    }
  }
  return format_point && HasPoint(t) && TypedPlaces(t) == FormatPlaces(item.Format);
}

// A left-aligned item: too wide a text loses characters at the right, a narrower one is padded
// there. Answers whether the item is complete.
bool FitLeft(ScreenBlock& s, const ItemDef& item, u16string& t, int& caret, long width) {
  bool cut = false;
  while (byte_width(t) > width) {
    if (t.back() != u' ') {
      qx::forms::Beep();
      cut = true;
      if (s.SelLen == 1 || caret >= Len(t) || caret == 0) {
        t.pop_back();
      } else {
        t.erase(static_cast<size_t>(caret) - 1, 1);
        --caret;
      }
    } else {
      t.pop_back();
    }
    caret = std::min(caret, Len(t));
  }
  t += qx::text::Space(width - byte_width(t));
  SkipLiterals(s, item, t, caret);

  if (!AutoEnters(item) || cut) return false;
  const u16string_view v(t);
  if (byte_width(v.substr(0, static_cast<size_t>(caret))) >= width) return true;
  if (s.SelLen == 0 && item.Fixed != 1 &&
      byte_width(v.substr(0, v.find(u' ', static_cast<size_t>(caret)))) >= width)
    return true;
  const long filled = byte_width(qx::text::Trim(t));
  switch (ClassOf(item)) {
    case u'1': return filled >= 1;
    case u'2': return filled >= 2 && caret >= 2;
    case u'3': return filled >= 3 && caret >= 3;
    default: return false;
  }
}

// Counts the line typed into among the lines in use, or fills the blank line an insert opened.
void CountTypedLine(ScreenBlock& s) {
  auto count = [&s](int& blank, int& used, bool grow, void (*scroll)(ScreenBlock&), int error) {
    if (blank == s.CurLine) {
      blank = -1;
      scroll(s);
    } else if (blank < 0 && grow) {
      if (s.CurLine > used) QX_SysError(u"QX_Change に", error);
      if (s.CurLine >= used) {
        used = s.CurLine + 1;
        scroll(s);
      }
    }
  };
  if (s.CurCtl >= s.Body1Ctl && s.CurCtl < s.Body2Ctl)
    count(s.BlankLine1, s.UsedLines1, s.GrowLines1, QX_ScrlMax1, 102);
  else if (s.CurCtl >= s.Body2Ctl && s.CurCtl < s.TailCtl)
    count(s.BlankLine2, s.UsedLines2, s.GrowLines2, QX_ScrlMax2, 103);
}

// Writes a text the program corrected back into the control, the caret kept.
void WriteBack(ScreenBlock& s, fm::Control& control, u16string_view t, int caret, int length) {
  if (control.kind() == fm::Kind::TextBox) {
    WriteBox(s, static_cast<fm::TextBox&>(control), t, caret, length);
  } else if (control.kind() == fm::Kind::ComboBox) {
    WriteGuardOn guard(s);
    static_cast<fm::ComboBox&>(control).Text(t);
  }
}

// A change that did not come through a prepared key keeps what the class allows: a full-width
// blank becomes two blanks in class "N"; in the other classes but "M" a double-byte character
// gives way to the character the item had there.
void MendUntyped(const ItemDef& item, u16string& t) {
  const char16_t cls = ClassOf(item);
  if (cls == u'M') return;
  if (cls == u'N') {
    if (const size_t i = t.find(kFullBlank); i != npos) t.replace(i, 1, u"  ");
    return;
  }
  for (size_t i = 0; i < t.size(); ++i) {
    if (!qx::text::is_double_byte(t[i])) continue;
    t[i] = i < item.Text.size() ? item.Text[i] : u' ';
    qx::forms::Beep();
    return;
  }
}

// The focus arrives only at the control that shows the current position.
void CheckPosition(const ScreenBlock& s, const ItemDef& item, const fm::Control& control) {
  const int tab = control.TabIndex();
  const int pos = s.CurPos;
  auto body_pos = [tab](int first_ctl, int row_ctls, int first_pos, int top,
                        int items) -> std::optional<int> {
    const int d = tab - first_ctl;
    if (row_ctls <= 0 || d < 0) return std::nullopt;
    return first_pos + d % row_ctls + (d / row_ctls + top) * items;
  };
  constexpr u16string_view place = u"QX_GotFocus に";
  if (pos < s.Body1Pos) {
    const bool option_group = item.ObjType == kOptionGroup || item.ObjType == kOptionGroup2;
    if (!option_group && pos != tab) QX_SysError(place, 140);
  } else if (pos < s.Body2Pos) {
    if (body_pos(s.Body1Ctl, s.RowCtls1, s.Body1Pos, s.TopLine1, s.LineItems1) != pos)
      QX_SysError(place, 141);
  } else if (pos < s.TailPos) {
    if (body_pos(s.Body2Ctl, s.RowCtls2, s.Body2Pos, s.TopLine2, s.LineItems2) != pos)
      QX_SysError(place, 142);
  } else if (pos + s.TailCtl - s.TailPos >= s.CtlCount) {
    QX_SysError(place, 143);
  }
}

// A right-aligned item as the focus or a click finds it: the text padded to the item's width and,
// unless it was empty, the caret on its last character (or on the first of its class).
void RightCaret(ScreenBlock& s, const ItemDef& item, fm::TextBox& box) {
  u16string text = box.Text();
  const bool was_empty = text.empty();
  const long width = item.DispLen;
  if (width > 0 && byte_width(text) < width) {
    text.insert(0, qx::text::Space(width - byte_width(text)));
    WriteGuardOn guard(s);
    box.Text(text);
  }
  if (was_empty) return;
  int at = -1;
  if (s.RightCaretEnd) {
    at = Len(width > 0 ? qx::text::left_bytes(text, width) : text) - s.SelLen;
  } else {
    for (int i = 0; i < Len(text) && at < 0; ++i)
      if (OfClass(s, item, At(text, i))) at = i;
    if (at < 0) at = Len(text) - s.SelLen;
  }
  box.SelStart(std::max(at, 0));
}

}  // namespace

bool QX_Change(ScreenBlock& s, ItemDef& item, fm::Control& control) {
  auto* box = control.kind() == fm::Kind::TextBox ? static_cast<fm::TextBox*>(&control) : nullptr;
  u16string t = TextOf(control);
  int caret = box ? std::clamp(box->SelStart(), 0, Len(t)) : Len(t);
  const char16_t cls = ClassOf(item);
  long width = item.DispLen;
  bool complete = false;

  s.CleanMode = 0;
  if (item.ChangeState != 0) {
    if (cls == u'M') {
      t = FullWidthBlanks(t);
      caret = std::min(caret, Len(t));
      WriteBack(s, control, t, caret, box ? box->SelLength() : 0);
      item.Text = t;
    }
    if (s.CurCtl < 0 || s.CurCtl >= s.CtlCount) QX_SysError(u"QX_Change に", 100);
    if (item.ObjType == kComboBox || item.ObjType == kListBox) {
      complete = AutoEnters(item) && !s.ListKeyed;
      s.ListKeyed = false;
    } else {
      item.ChangeState = 0;
      if (!(control.Visible() && control.Enabled() && control.TabStop()))
        QX_SysError(u"QX_Change に", 101);
      bool key_in_place = caret > 0;  // the character just typed stands before the caret
      if (width > 0) {
        if (item.Fixed == 1 && s.SelLen == 0) {
          // A fixed format keeps its shape: an inserted character goes again, the caret stays
          // one place further on.
          if (caret > 0) t.erase(static_cast<size_t>(caret) - 1, 1);
          key_in_place = false;
        } else if (byte_width(qx::text::Trim(FinalText(item, t))) > WidthLimit(item, t, width)) {
          qx::forms::Beep();
          if (caret > 0) {
            const auto i = static_cast<size_t>(caret) - 1;
            if (i < item.Text.size() && item.Text[i] == u'.') {
              t[i] = u'.';
            } else {
              t.erase(i, 1);
              --caret;
            }
          }
          key_in_place = false;
        }
      }
      if (key_in_place && cls != u'M' && At(t, caret - 1) == kFullBlank) {
        t.replace(static_cast<size_t>(caret) - 1, 1, u"  ");
        ++caret;
      }
      if (width > 0)
        complete = item.Align == 1 ? FitRight(s, item, t, caret, width)
                                   : FitLeft(s, item, t, caret, width);
    }
  } else {
    // Not typed: no width rule and nothing is complete.
    width = 0;
    if (t != item.Text) {
      if (control.TabIndex() != s.CurCtl) QX_SysError(u"QX_Change に", 104);
      MendUntyped(item, t);
      WriteBack(s, control, t, caret, s.SelLen);
      item.Text = t;
    }
  }

  s.NewValue = QX_TextValue(item, t);
  u16string shown = QX_ValueToText(item, s.NewValue, item.DigitState, kTypingForm);
  if (width > 0 && byte_width(shown) > width) {
    qx::forms::Beep();
    shown =
        item.Align == 1 ? qx::text::right_bytes(shown, width) : qx::text::left_bytes(shown, width);
  }
  if (box) {
    if (item.Align != 1)
      caret = std::max(0, caret + Len(qx::text::RTrim(shown)) - Len(qx::text::RTrim(t)));
    WriteBox(s, *box, shown, caret, s.SelLen);
  }
  item.Text = shown;
  MarkTyped(s, item, control);
  CountTypedLine(s);
  return complete;
}

int QX_GotFocus(ScreenBlock& s, ItemDef& item, fm::Control& control) {
  s.InEntry = true;
  s.FocusMoved = false;
  s.SelLen = 1;
  CheckPosition(s, item, control);
  if (s.FocusBounce == 1) {
    s.FocusBounce = 2;
    s.SlistArrive = false;
    return kArrivalBack;
  }
  if (control.kind() == fm::Kind::TextBox) static_cast<fm::TextBox&>(control).Locked(false);
  if (fm::TextBox* box = TextBoxItem(item, control)) {
    if (item.Align == 1)
      RightCaret(s, item, *box);
    else
      box->SelStart(0);
  }

  const bool pick_waiting = s.SlistBack || !(s.SlistResult.is_null() || s.SlistResult.is_empty());
  if (s.PendingFocus == s.CurCtl || pick_waiting) {
    s.PendingFocus = kNoFocus;
    s.SlistArrive = false;
  } else if (s.SlistArrive) {
    s.SlistArrive = false;
  } else {
    s.MoveDir = kMoveDirect;
    const bool no_tab_stop_kind =
        item.ObjType == kCheckBox || item.ObjType == kOptionGroup || item.ObjType == kOptionGroup2;
    if (!no_tab_stop_kind && !(control.Visible() && control.Enabled() && control.TabStop())) {
      if (s.OperationMode == kDisplay) {
        s.FocusMode = kDisplay;
        return kArrivalRefused;
      }
      if (s.OperationMode == s.FocusMode) return kArrivalRefused;
      s.FocusMode = s.OperationMode;
      return kArrivalModeChanged;
    }
    if (BeyondOpenLines(s, item, s.CurLine)) {
      qx::forms::Beep();
      if (s.OperationMode == s.FocusMode) QX_Message(s, u"Cursor");
      return kArrivalRefused;
    }
  }
  s.FocusMode = s.OperationMode;
  return kArrivalAccepted;
}

void QX_MouseUp(ScreenBlock& s, ItemDef& item, fm::Control& control) {
  fm::TextBox* box = TextBoxItem(item, control);
  if (!box) return;
  if (item.Align != 1)
    box->SelStart(0);
  else if (!box->Text().empty())
    RightCaret(s, item, *box);
  box->SelLength(s.SelLen);
}

void QX_SelLength(ScreenBlock& s, ItemDef& item, fm::Control& control) {
  fm::TextBox* box = TextBoxItem(item, control);
  if (!box) return;
  switch (ClassOf(item)) {
    case u'1':
    case u'2':
    case u'3':
      box->SelStart(0);
      box->SelLength(Len(box->Text()));
      break;
    default: box->SelLength(s.SelLen); break;
  }
}

}  // namespace qx::runtime
