/*
 * Translates between item positions, which number every item of every body line, and control
 * indexes, which number only what the screen shows at the moment. Head and tail differ by a fixed
 * shift, while the two bodies go through their top line; one set of helpers serves both bodies by
 * way of kBody1 and kBody2. A counted write through QX_CtSet can raise the lines in use, and that
 * in turn resets the scroll bar's range. The focus routines share RestTarget, RestCtl,
 * PendingFocus and FocusMoved, which tell a later arrival what was asked for.
 */
#include "runtime/controls.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/decimal.h"
#include "platform/text/text.h"
#include "runtime/values.h"

namespace qx::runtime {

namespace fm = qx::forms;
using qx::basic::Variant;
using std::u16string;
using std::u16string_view;

namespace {

// The fields of one body, so that body 1 and body 2 share their arithmetic.
struct BodyFields {
  // These are pointers to members, applied as s.*b.TopLine, so an assignment through them changes
  // the screen itself.
  int ScreenBlock::*TopLine;
  int ScreenBlock::*UsedLines;
  // Number of the pending blank line; negative when there is none.
  int ScreenBlock::*BlankLine;
  int ScreenBlock::*LastLine;
  int ScreenBlock::*LastShown;
  // Inclusive: rows 0 .. LastRow have controls.
  int ScreenBlock::*LastRow;
  int ScreenBlock::*FirstCtl;
  int ScreenBlock::*RowCtls;
  int ScreenBlock::*FirstPos;
  // Positions per line. It may exceed RowCtls; the columns from RowCtls on are virtual items
  // without a control.
  int ScreenBlock::*LineItems;
  bool ScreenBlock::*GrowLines;
  std::vector<fm::VScrollBar*> ScreenObjectTables::*ScrollBar;
  int LineError;  // system error of a count past the lines in use
  // Whether a body that does not grow keeps its last line closed in every mode for scrolling,
  // or only in display and update mode.
  bool ClosedInEveryMode;
};

// The initializers go by position and many fields have the same type, so two swapped entries would
// still compile. Keep the order of BodyFields.
constexpr BodyFields kBody1{&ScreenBlock::TopLine1,
                            &ScreenBlock::UsedLines1,
                            &ScreenBlock::BlankLine1,
                            &ScreenBlock::LastLine1,
                            &ScreenBlock::LastShown1,
                            &ScreenBlock::LastRow1,
                            &ScreenBlock::Body1Ctl,
                            &ScreenBlock::RowCtls1,
                            &ScreenBlock::Body1Pos,
                            &ScreenBlock::LineItems1,
                            &ScreenBlock::GrowLines1,
                            &ScreenObjectTables::Scrl1,
                            122,
                            false};
constexpr BodyFields kBody2{&ScreenBlock::TopLine2,
                            &ScreenBlock::UsedLines2,
                            &ScreenBlock::BlankLine2,
                            &ScreenBlock::LastLine2,
                            &ScreenBlock::LastShown2,
                            &ScreenBlock::LastRow2,
                            &ScreenBlock::Body2Ctl,
                            &ScreenBlock::RowCtls2,
                            &ScreenBlock::Body2Pos,
                            &ScreenBlock::LineItems2,
                            &ScreenBlock::GrowLines2,
                            &ScreenObjectTables::Scrl2,
                            123,
                            true};

// The object of this screen in a per-screen table; null when the slot is negative or past the
// table, so callers must test the result.
template <class T>
T* SlotOf(const std::vector<T*>& table, const ScreenBlock& s) {
  const auto slot = static_cast<size_t>(s.ScreenSlot);
  return s.ScreenSlot >= 0 && slot < table.size() ? table[slot] : nullptr;
}

fm::TextBox* CursorRestBox(const ScreenBlock& s) { return SlotOf(ScreenObjects.CursorRest, s); }

bool InDisplayOrUpdate(const ScreenBlock& s) {
  return s.OperationMode == kDisplay || s.OperationMode == kUpdate;
}

// The control index of body offset d (position minus the body's first position), if shown.
std::optional<int> BodyCtl(const ScreenBlock& s, const BodyFields& b, int d) {
  const int column = d % (s.*b.LineItems);
  const int row = d / (s.*b.LineItems) - s.*b.TopLine;
  if (column >= s.*b.RowCtls || row < 0 || row > s.*b.LastRow) return std::nullopt;
  return s.*b.FirstCtl + column + row * (s.*b.RowCtls);
}

int BodyPos(const ScreenBlock& s, const BodyFields& b, int c) {
  const int d = c - s.*b.FirstCtl;
  const int rows = d / (s.*b.RowCtls);
  return s.*b.FirstPos + d % (s.*b.RowCtls) + (rows + s.*b.TopLine) * (s.*b.LineItems);
}

// Open lines: the cursor may enter lines 0 .. used - x.
int ClosedLines(const ScreenBlock& s, const BodyFields& b) {
  // In a growing body without a pending blank line, the first free line, numbered UsedLines, is
  // open too, so nothing is taken off.
  return s.*b.BlankLine >= 0 || !(s.*b.GrowLines) ? 1 : 0;
}

// The last line the body scrolls to show.
int LastScrollLine(const ScreenBlock& s, const BodyFields& b) {
  return InDisplayOrUpdate(s) && s.ScrollToUsed && !(s.*b.GrowLines) ? s.*b.UsedLines - 1
                                                                     : s.*b.LastLine;
}

void ScrlMax(ScreenBlock& s, const BodyFields& b) {
  fm::VScrollBar* bar = SlotOf(ScreenObjects.*b.ScrollBar, s);
  if (!bar) return;
  const int last = LastScrollLine(s, b);
  const int open = s.*b.UsedLines - ClosedLines(s, b);
  const int shown = s.*b.LastShown;
  int m = 0;
  if (shown == 0) {
    m = open;
  } else if (s.*b.TopLine > 0 || shown < open) {
    m = last - shown < open ? last - shown : open - 1;
  }
  // With LastShown 0 the floor is 0: an empty body that does not grow has open = -1 but still gets
  // Max 0.
  bar->Max(std::max(m, -shown));
}

int ScrlTop(const ScreenBlock& s, const BodyFields& b, int r) {
  const int last = LastScrollLine(s, b);
  const bool closed_last = b.ClosedInEveryMode || InDisplayOrUpdate(s);
  const int x = s.*b.BlankLine >= 0 || (closed_last && !(s.*b.GrowLines)) ? 1 : 0;
  const int used = s.*b.UsedLines;
  const int top = s.*b.TopLine;
  const int shown = s.*b.LastShown;
  int g = 0;
  if (shown == 0) {
    // A single shown row refuses a request past the open lines instead of clamping it; the change
    // stays 0.
    if (x < used && used - x >= r) g = r - top;
  } else if (shown < s.*b.LastLine && (top > 0 || shown < used - x)) {
    g = r >= used - x ? used - x - top - 1 : r - top;
  }
  if (top + g < 0) return -top;
  if (shown < last && top + g > last - shown) return last - shown - top;
  return g;
}

// Counts body line `line` among the lines in use, or fills the pending blank line.
void CountLine(ScreenBlock& s, const BodyFields& b, int line) {
  // The blank line already counts as in use, so filling it leaves UsedLines alone. Clearing the
  // mark can open one more line, hence the new scroll range. While a blank line is pending, writes
  // to other lines count nothing.
  if (line == s.*b.BlankLine) {
    s.*b.BlankLine = -1;
    ScrlMax(s, b);
  } else if (s.*b.BlankLine < 0 && s.*b.GrowLines) {
    // Lines in use have no gap: a write past the first free line is a broken caller.
    if (line > s.*b.UsedLines) QX_SysError(u"QX_CtSet に", b.LineError);
    if (line >= s.*b.UsedLines) {
      s.*b.UsedLines = line + 1;
      ScrlMax(s, b);
    }
  }
}

// Writes a text into a control's text (labels: their caption). A text box keeps its caret
// where it was when asked, as the user sees it while the program rewrites the field.
void WriteText(fm::Control& c, u16string_view text, bool keep_caret) {
  switch (c.kind()) {
    case fm::Kind::TextBox: {
      auto& box = static_cast<fm::TextBox&>(c);
      // Read before the text is replaced, so that it can be set again afterwards.
      const int caret = box.SelStart();
      box.Text(text);
      if (keep_caret) box.SelStart(caret);
      break;
    }
    case fm::Kind::ComboBox: static_cast<fm::ComboBox&>(c).Text(text); break;
    case fm::Kind::Label: c.Caption(text); break;
    default: break;
  }
}

// The option buttons of a group: the run of controls of the first one's name from `first` on.
std::vector<fm::OptionButton*> OptionGroup(const ScreenBlock& s, int first) {
  std::vector<fm::OptionButton*> group;
  const fm::Control* head = ControlAt(s, first);
  if (!head) return group;
  for (int c = first; c < s.CtlCount; ++c) {
    fm::Control* button = ControlAt(s, c);
    // An unregistered control ends the run as a different name does. A control of the same name
    // but another kind is passed over and takes no index in the group.
    if (!button || button->Name() != head->Name()) break;
    if (button->kind() == fm::Kind::OptionButton)
      group.push_back(static_cast<fm::OptionButton*>(button));
  }
  return group;
}

// The text is a zero-based index: with three buttons "2" selects the third, while "3", "1.5" and
// "-1" select none. Blank text also takes the buttons out of the tab order, after which QX_FocusTo
// answers 0 for them.
void SetOptionGroup(const ScreenBlock& s, int first, u16string_view text) {
  const auto group = OptionGroup(s, first);
  if (qx::text::Trim(text).empty()) {
    for (auto* button : group) {
      button->Value(false);
      button->TabStop(false);
    }
    return;
  }
  const double n = qx::basic::Val(text);
  const bool inside = n >= 0 && n < static_cast<double>(group.size()) && n == std::floor(n);
  if (inside) {
    group[static_cast<size_t>(n)]->Value(true);
    return;
  }
  // An index past the group's buttons selects none rather than a button of some other control.
  for (auto* button : group) button->Value(false);
}

// The first entry equal to the trimmed text wins when there are duplicates. Blank text or a text
// not in the list gives index -1, no selection; blank text does not match even a blank entry.
void SetList(fm::ListControl& list, u16string_view text) {
  const u16string wanted = qx::text::Trim(text);
  int index = -1;
  if (!wanted.empty()) {
    for (int i = 0; i < list.ListCount(); ++i)
      if (qx::text::Trim(list.List(i)) == wanted) {
        index = i;
        break;
      }
  }
  list.ListIndex(index);
}

void WriteItemText(const ScreenBlock& s, int ctl, fm::Control& c, u16string_view text,
                   int obj_type) {
  switch (obj_type) {
    case kTextBox:
    case kLabel:  // an output item may be shown in a text box as well as in a label
      WriteText(c, text, true);
      break;
    case kCheckBox:
      // The kind is tested before the cast because obj_type comes from the caller; on a mismatch
      // the control is left as it is.
      if (c.kind() == fm::Kind::CheckBox)
        static_cast<fm::CheckBox&>(c).Value(qx::text::Trim(text) == u"1" ? 1 : 0);
      break;
    case kOptionGroup:
    case kOptionGroup2: SetOptionGroup(s, ctl, text); break;
    default:
      if (c.kind() == fm::Kind::ListBox || c.kind() == fm::Kind::ComboBox)
        SetList(static_cast<fm::ListControl&>(c), text);
      break;
  }
}

// A number's own text with at most four decimals: the item's value holds no more, and the
// Basic text of a small number would take exponent notation.
u16string ValueText(const ItemValue& value) {
  switch (value.kind()) {
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
    case Variant::Kind::Currency:
    case Variant::Kind::Double: {
      namespace d = qx::basic::detail;
      // Ties go to the even digit: the decimal 0.12345 rounds to 0.1234 and 0.12355 to 0.1236.
      return d::plain_text(d::round_to(d::decimal_of(value), 4, d::Rounding::HalfEven));
    }
    default: return qx::basic::CStr(value);
  }
}

int SameColumn(const ScreenBlock& s, const BodyFields& b, const ItemValue& pos,
               const ItemValue& line) {
  const int items = s.*b.LineItems;
  // Tested up front because the line size is the divisor of the remainder below.
  if (items == 0) throw qx::basic::BasicError(qx::basic::kErrDivByZero, "QX_SameColumn: no body");
  const int first = s.*b.FirstPos;
  return first + qx::basic::CLng(line) * items + (qx::basic::CLng(pos) - first + items) % items;
}

}  // namespace

fm::Control* ControlAt(const ScreenBlock& screen, int ctl) {
  if (ctl < 0 || ctl >= screen.CtlCount) return nullptr;
  // Screens are laid out in one ControlArray, this one from CtlBase on, so a valid ctl can still
  // lie past what has been registered.
  const auto i = static_cast<size_t>(screen.CtlBase + ctl);
  return i < ControlArray.size() ? ControlArray[i] : nullptr;
}

int ControlIndexOf(const ScreenBlock& screen, const fm::Control* control) {
  // The test for null matters: ControlAt answers null for an unregistered index, which a null
  // control would otherwise match.
  for (int k = 0; control && k < screen.CtlCount; ++k)
    if (ControlAt(screen, k) == control) return k;
  return -1;
}

int QX_Px(const ScreenBlock& s, int c) {
  if (c < 0 || c >= s.CtlCount) QX_SysError(u"QX_Px のパラメタに", 170);
  if (c < s.Body1Ctl) return c;
  if (c < s.Body2Ctl) return BodyPos(s, kBody1, c);
  // The tail has to be ruled out before the last line, which takes whatever is left as body 2.
  // With TailCtl 20 and TailPos 120, control 22 is position 122.
  if (c >= s.TailCtl) return c + s.TailPos - s.TailCtl;
  return BodyPos(s, kBody2, c);
}

std::optional<int> QX_CtIndex(const ScreenBlock& s, int p) {
  if (p < 0) return std::nullopt;
  // Head positions equal their control index; those from Body1Ctl up to Body1Pos are virtual.
  if (p < s.Body1Pos) return p < s.Body1Ctl ? std::optional<int>(p) : std::nullopt;
  if (p < s.Body2Pos) return BodyCtl(s, kBody1, p - s.Body1Pos);
  if (p < s.TailPos) return BodyCtl(s, kBody2, p - s.Body2Pos);
  const int c = p + s.TailCtl - s.TailPos;
  return c < s.CtlCount ? std::optional<int>(c) : std::nullopt;
}

void QX_CtSet(ScreenBlock& screen, int pos, u16string_view text, int obj_type, bool count) {
  if (pos < 0) QX_SysError(u"QX_CtSet に", 121);
  // A position without a control ends the call here, before counting, so a write to a line
  // scrolled out of view does not raise the lines in use.
  const auto ctl = QX_CtIndex(screen, pos);
  if (!ctl) return;
  if (fm::Control* c = ControlAt(screen, *ctl)) {
    // The guard covers just the write; its destructor restores the former state before the lines
    // are counted.
    WriteGuardOn guard(screen);
    WriteItemText(screen, *ctl, *c, text, obj_type);
  }
  if (!count) return;
  if (*ctl >= screen.Body1Ctl && *ctl < screen.Body2Ctl)
    CountLine(screen, kBody1, (pos - screen.Body1Pos) / screen.LineItems1);
  else if (*ctl >= screen.Body2Ctl && *ctl < screen.TailCtl)
    CountLine(screen, kBody2, (pos - screen.Body2Pos) / screen.LineItems2);
}

void QX_SetValue(ScreenBlock& /*screen*/, ItemDef& item, const ItemValue& value, int prev_status) {
  // The old value has to be saved before the next statement replaces it. This routine changes the
  // item alone; the control showing it is not written.
  item.PrevValue = item.Value;
  item.Value = value.is_null() || value.is_empty() ? ItemValue::null()
                                                   : QX_TextValueOnly(item, ValueText(value));
  item.PrevStatus = prev_status;
  // Built from the value just stored, not from the argument, so the text shows what the conversion
  // kept.
  item.Text = QX_ValueToText(item, item.Value, 0, kFinalForm);
  item.Status = item.SetStatus = 8;
  item.RelMarks.clear();
}

int QX_FocusTo(ScreenBlock& s, int ctl) {
  if (ctl < 0 || ctl >= s.CtlCount) return 1;
  if (s.OperationMode == kDisplay) return 0;
  fm::Control* c = ControlAt(s, ctl);
  if (!c || !c->Visible() || !c->Enabled() || !c->TabStop()) return 0;
  fm::TextBox* rest = CursorRestBox(s);
  // A failed SetFocus must leave FocusMoved clear: no arrival would ever clear it, and every
  // later move would wait for one.
  if (ctl == s.CurCtl) {
    // Through the cursor-rest box, which hands the focus back: a fresh arrival.
    s.RestTarget = ctl;
    if (rest && rest->Visible() && rest->Enabled()) {
      rest->TabStop(true);
      s.PendingFocus = kNoFocus;
      s.FocusMoved = rest->SetFocus();
    }
  } else {
    // The box is a tab stop for moves that go through it; a direct move takes it out of the tab
    // order again.
    if (rest) rest->TabStop(false);
    s.PendingFocus = ctl;
    s.FocusMoved = c->SetFocus();
  }
  return kFocusSent;
}

void QX_CursorRest(ScreenBlock& s) {
  s.FocusMoved = true;
  s.RestCtl = s.CurCtl;
  if (s.RestCtl < 0) return;
  fm::TextBox* rest = CursorRestBox(s);
  if (rest) rest->TabStop(true);
  // No target marks a real stay in the box, unlike the detour in QX_FocusTo, which stores the
  // control to return to.
  s.RestTarget = -1;
  s.PendingFocus = kNoFocus;
  // Takes back the flag set at the top when no focus change took place.
  if (!rest || !rest->SetFocus()) s.FocusMoved = false;
}

void QX_StartTimer(ScreenBlock& s) {
  if (s.RestCtl < 0) return;
  // Set before the timer is enabled, so that a tick finds the step it has to perform.
  s.TimerStep = kTimerRefocus;
  if (fm::Timer* timer = SlotOf(ScreenObjects.StartUp, s)) {
    timer->Interval(10);
    timer->Enabled(true);
  }
}

void QX_ScrlMax1(ScreenBlock& screen) { ScrlMax(screen, kBody1); }
void QX_ScrlMax2(ScreenBlock& screen) { ScrlMax(screen, kBody2); }
int QX_ScrlTop1(const ScreenBlock& screen, int top) { return ScrlTop(screen, kBody1, top); }
int QX_ScrlTop2(const ScreenBlock& screen, int top) { return ScrlTop(screen, kBody2, top); }

int QX_SignOf(const ItemValue& value) {
  switch (value.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Null: return 0;
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
    case Variant::Kind::Currency:
    case Variant::Kind::Double: {
      const auto cmp = qx::basic::Compare(value, Variant(std::int16_t{0}));
      // A comparison without an answer counts as zero.
      return cmp.value_or(0);
    }
    default: return 1;
  }
}

int QX_FoldMoveCode(int code) {
  return code == kMoveLineDown ? kMoveForward : code == kMoveLineUp ? kMoveBackward : code;
}

bool QX_CtSetIfCurrent(ScreenBlock& screen, const ItemDef& item, fm::Control& control) {
  // Also false while CurCtl is outside the screen, since ControlAt then answers null.
  if (ControlAt(screen, screen.CurCtl) != &control) return false;
  WriteGuardOn guard(screen);
  // Unlike QX_CtSet, this does not put the caret back; a caller that needs it in a certain place
  // must set it afterwards.
  WriteText(control, item.Text, false);
  return true;
}

int QX_SameColumn1(const ScreenBlock& screen, const ItemValue& pos, const ItemValue& line) {
  return SameColumn(screen, kBody1, pos, line);
}
int QX_SameColumn2(const ScreenBlock& screen, const ItemValue& pos, const ItemValue& line) {
  return SameColumn(screen, kBody2, pos, line);
}

void QX_SumInit(ItemValue& sum, ItemValue& all_null) {
  sum = Variant(std::int16_t{0});
  all_null = Variant(true);
}

// Null values are passed over, so 5, Null and 7 total 12, while Null and Null leave all_null set
// and QX_SumValue answers Null rather than 0. Call QX_SumInit first.
void QX_SumAdd(ItemValue& sum, const ItemValue& value, ItemValue& all_null) {
  if (value.is_null()) return;
  sum = qx::basic::Add(sum, value);
  all_null = Variant(false);
}

ItemValue QX_SumValue(const ItemValue& sum, const ItemValue& all_null) {
  return qx::basic::Compare(all_null, Variant(false)) == 0 ? sum : ItemValue::null();
}

ItemValue QX_NullIfNull(const ItemValue& value, const ItemValue& other) {
  return other.is_null() ? ItemValue::null() : value;
}

void QX_ShiftCode(int& code) {
  // The two ranges exclude each other, so a code is shifted once: 4 becomes 10, not 13.
  if (code >= 3 && code <= 5)
    code += 6;
  else if (code >= 6)
    code += 3;
}

}  // namespace qx::runtime
