#include "runtime/keys.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "runtime/typing.h"
#include "runtime/values.h"

namespace qx::runtime {

namespace fm = qx::forms;
using std::u16string;
using std::u16string_view;
using namespace typing;

namespace {

bool IsOneOf(char16_t c, u16string_view set) { return set.find(c) != u16string_view::npos; }

// Every control character but backspace and carriage return.
bool IsRefusedControl(char16_t c) {
  return (c >= 1 && c <= 7) || (c >= 9 && c <= 12) || (c >= 14 && c <= 29) || c == 127;
}

// Era letters and era characters; after the first position of an era date none may be typed.
constexpr u16string_view kEraLetters = u"Mm明Tt大Ss昭Hh平Rr令";
// The era a digit at the first position stands for: 0 the current one, then back in time.
constexpr u16string_view kEraOfDigit = u"平昭大明平";

bool HasPoint(u16string_view s) { return s.find(u'.') != u16string_view::npos; }

// The sign and point rules of a number item for a key that is not a digit or a blank; `at` is the
// character the key overwrites (0: none) or, inserting, the text left of the caret decides.
bool NumberKeyOk(const ItemDef& item, u16string_view text, char16_t key, bool inserting, int caret,
                 char16_t at) {
  switch (key) {
    case u'+':
    case u'-':
      if (inserting)
        return qx::text::Trim(text.substr(0, static_cast<size_t>(caret))).empty() ||
               (caret > 0 && text[static_cast<size_t>(caret) - 1] == u'\\');
      return at == 0 || at == u' ' || (key == u'+' && at == u'-');
    case u'.': return !HasPoint(text) && HasPoint(item.Format);
    default: return false;
  }
}

// Writes the prepared text into the box with the caret at `start`; with `replace` the key is to
// take the place of the character there.
void Prepare(ScreenBlock& s, fm::TextBox& box, const u16string& text, int start, bool replace) {
  if (box.MultiLine()) {
    // Before the key's own Change a multi-line box raises one for the write (when it changes the
    // text) and one for removing the selection; the handler counts ChangeSkip down at each and
    // passes over the one that brings it to 0. With no selection the key's Change is the only one.
    s.ChangeSkip = replace ? (box.Text() != text ? 2 : 1) : 0;
    WriteBox(s, box, text, start, replace ? 1 : 0);
    return;
  }
  WriteBox(s, box, text, start, replace ? 1 : 0);
}

// How backspace treats a number's value before the text is rebuilt.
enum class EmptyNumber { Keep, Left, Right };

// The text in its typing form, the item's digit state kept. A number worth 0 is emptied first
// (a right-aligned one then has the caret at its end, as has one without a value).
void Rebuild(ItemDef& item, u16string& t, int& caret, EmptyNumber rule) {
  ItemValue v = QX_TextValue(item, t);
  if (IsNumber(item) && rule != EmptyNumber::Keep) {
    const bool right = rule == EmptyNumber::Right;
    if (right && v.is_null()) {
      caret = static_cast<int>(t.size());
    } else if (v.is_number() && qx::basic::CCur(v).scaled == 0) {
      t.clear();
      v = QX_TextValue(item, t);
      caret = right ? item.DispLen : 0;
    }
  }
  item.Text = QX_ValueToText(item, v, item.DigitState, kTypingForm);
  caret = std::min(caret, static_cast<int>(item.Text.size()));
}

// Takes out character i and puts blanks as wide as `fill` at the left or the right end; answers
// how many blanks came in.
int TakeOut(u16string& t, int i, char16_t fill, bool at_left) {
  const u16string blanks = qx::text::Space(qx::text::char_bytes(fill));
  t.erase(static_cast<size_t>(i), 1);
  if (at_left)
    t.insert(0, blanks);
  else
    t += blanks;
  return static_cast<int>(blanks.size());
}

// Backspace, performed here rather than by the control: the item keeps its byte width.
void Backspace(ScreenBlock& s, ItemDef& item, fm::TextBox& box) {
  u16string t = box.Text();
  const int len = static_cast<int>(t.size());
  int caret = std::clamp(box.SelStart(), 0, len);
  auto at = [&t](int i) { return t[static_cast<size_t>(i)]; };
  const bool all_blank = qx::text::Trim(t).empty();

  if (item.Fixed == 1) {
    if (caret < len && OfClass(s, item, u' '))
      t.replace(static_cast<size_t>(caret), 1, qx::text::Space(qx::text::char_bytes(at(caret))));
    for (int i = caret; i > 0;) {
      if (OfClass(s, item, at(--i))) {
        caret = i;
        break;
      }
    }
    item.Text = t;
  } else if (item.DispLen > 0 && item.Align == 1) {
    if (IsNumber(item) && caret > 0 && at(caret - 1) == u'.') {
      qx::forms::Beep();
      return;
    }
    if (caret == 0) return;
    if (all_blank) {
      t = qx::text::Space(item.DispLen);
    } else {
      // A literal before the caret (a separator, the currency sign) stays; the character before
      // it goes. What stood left of it moves one place right.
      const int gone = OfClass(s, item, at(caret - 1)) ? caret - 1 : caret - 2;
      if (gone >= 0) caret += TakeOut(t, gone, t[0], true) - 1;
    }
    Rebuild(item, t, caret, EmptyNumber::Right);
    const int shown = static_cast<int>(item.Text.size());
    while (caret < shown && !OfClass(s, item, item.Text[static_cast<size_t>(caret)])) ++caret;
  } else if (item.DispLen > 0) {
    if (all_blank) {
      t = qx::text::Space(item.DispLen);
    } else {
      const int gone = caret > 0 ? caret - 1 : 0;
      TakeOut(t, gone, at(gone), false);
      caret = gone;
    }
    Rebuild(item, t, caret, EmptyNumber::Left);
  } else {
    if (len > 0) {
      const int gone = caret > 0 ? caret - 1 : 0;
      t.erase(static_cast<size_t>(gone), 1);
      caret = gone;
    }
    Rebuild(item, t, caret, EmptyNumber::Keep);
  }
  WriteBox(s, box, item.Text, caret, s.SelLen);
  s.CleanMode = 0;
  MarkTyped(s, item, box);
}

}  // namespace

void QX_KeyPress(ScreenBlock& s, ItemDef& item, fm::Control& control, char16_t& key) {
  if (s.CurCtl < 0 || s.CurCtl >= s.CtlCount) QX_SysError(u"QX_KeyPress に", 160);
  auto swallow = [&key](bool beep) {
    if (beep) qx::forms::Beep();
    key = 0;
  };
  if (IsRefusedControl(key)) return swallow(true);

  fm::TextBox* box = TextBoxItem(item, control);
  // Set again below once it is known what the key's edit raises.
  if (box && box->MultiLine()) s.ChangeSkip = 0;
  s.MoveDir = kMoveForward;
  if (!box) return swallow(true);
  if (!MayEnter(s, item) && key != kCr) return swallow(true);

  const u16string t = box->Text();
  const int len = static_cast<int>(t.size());
  const int caret = std::clamp(box->SelStart(), 0, len);
  const int sel = box->SelLength();
  const char16_t cls = ClassOf(item);

  // The edit manner: the key replaces the whole text, overwrites or inserts.
  bool replace_all = false;
  if (cls == u'1') {
    replace_all = true;
  } else if (cls == u'2' || cls == u'3') {
    replace_all = caret == 0 && sel >= qx::text::Len(qx::text::RTrim(t));
  } else if (caret == 0 && sel > 0 &&
             qx::text::byte_width(u16string_view(t).substr(0, static_cast<size_t>(sel))) ==
                 item.DispLen) {
    s.SelLen = 1;
    replace_all = true;
  } else if (sel == 1) {
    s.SelLen = 1;
  } else if (sel == 0 && caret < len) {
    s.SelLen = 0;
  } else if (sel >= 2) {
    qx::forms::Beep();
    s.SelLen = 1;
  }

  u16string ch(1, key);
  if (!QX_CharOk(s, ch, item.Class) || ch.size() != 1) {
    if (key == kCr) return swallow(false);
    if (key == kBs) {
      key = 0;
      if (MayEnter(s, item) && cls != u'-') Backspace(s, item, *box);
      return;
    }
    return swallow(true);
  }
  char16_t k = ch[0];

  if (BeyondOpenLines(s, item, s.CurLine)) {
    QX_Message(s, u"InActiveDe");
    return swallow(false);
  }

  if (cls == u'W') {
    if (caret == 0) {
      if (k >= u'0' && k <= u'4')
        k = kEraOfDigit[static_cast<size_t>(k - u'0')];
      else if (!IsOneOf(k, kEraLetters))
        return swallow(true);
    } else if (IsOneOf(k, kEraLetters)) {
      return swallow(true);
    }
  }

  const char16_t under = caret < len ? t[static_cast<size_t>(caret)] : 0;
  if (item.Fixed == 1) {
    if (sel != 1 && s.SelLen != 0) return swallow(false);
    // The literals of a fixed format ("/" of a date) cannot be typed over.
    if (!(under == u' ' || under == kFullBlank || (under != 0 && OfClass(s, item, under))))
      return swallow(true);
  }
  key = k;

  if (replace_all) {
    const u16string one = under ? u16string(1, under) : u16string();
    Prepare(s, *box, one, 0, !one.empty());
  } else if (s.SelLen == 0) {
    if (IsNumber(item) && !IsOneOf(k, u"0123456789 ") &&
        !NumberKeyOk(item, t, k, true, caret, under))
      return swallow(true);
    item.ChangeState = 2;
    // Over a selection a multi-line box raises a Change for removing it first.
    if (box->MultiLine()) s.ChangeSkip = sel > 0 ? 1 : 0;
    return;
  } else {
    if (under != 0 && under != u' ' && under != u'\\' && under != kFullBlank &&
        !OfClass(s, item, under))
      return swallow(sel <= 1);
    if (IsNumber(item) && under != k && !IsOneOf(k, u"0123456789 ") &&
        !NumberKeyOk(item, t, k, false, caret, under))
      return swallow(true);
    u16string text = t;
    if (caret < len) text[static_cast<size_t>(caret)] = k;
    Prepare(s, *box, text, caret, s.SelLen > 0 && caret < len);
  }
  item.ChangeState = 2;
}

}  // namespace qx::runtime
