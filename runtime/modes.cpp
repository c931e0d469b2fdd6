/*
 * Decides from an item's in/out digits, the operation mode and the active block whether its
 * control can be entered, colours controls by item status, and records requested mode changes. The
 * first outcome is stored in the control as its tab stop or enabled state and is not worked out
 * again by itself, so it has to be applied afresh after the mode or block changes. A mode change
 * is only noted in PendingMode here, after the user has agreed where a question is due.
 */
#include "runtime/modes.h"

#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "runtime/controls.h"

namespace qx::runtime {

namespace fm = qx::forms;
using std::u16string;
using std::u16string_view;

namespace {

// Each digit takes two bits: a digit above 3 would run into the next mode's digit and, from the
// append digit, into the digits as defined.
bool AreInOutDigits(u16string_view digits) {
  if (digits.size() != 4) return false;
  for (char16_t c : digits)
    if (c < u'0' || c > u'3') return false;
  return true;
}

bool MayEnter(const ScreenBlock& screen, const ItemDef& item) {
  return QX_InOutOf(item.InOut, screen.OperationMode) >= 2 &&
         QX_BlockOn(item.Block, screen.ActiveBlock);
}

u16string ShownText(const fm::Control& c) {
  switch (c.kind()) {
    case fm::Kind::TextBox: return static_cast<const fm::TextBox&>(c).Text();
    case fm::Kind::ComboBox:
    case fm::Kind::ListBox: return static_cast<const fm::ListControl&>(c).Text();
    default: return c.Caption();
  }
}

}  // namespace

// For "3210", stored as 3*64 + 2*16 + 1*4 + 0 = 228, select gives 228 / 16 = 14 and 14 % 4 = 2.
// The remainder also drops the second byte, so the whole InOut can be passed. An unknown mode
// gives 0, plain output.
int QX_InOutOf(int in_out, int mode) {
  switch (mode) {
    case kAppend: return in_out / 64 % 4;
    case kSelect: return in_out / 16 % 4;
    case kDisplay: return in_out / 4 % 4;
    case kUpdate: return in_out % 4;
    default: return 0;
  }
}

bool QX_BlockOn(int block, int active_block) { return active_block == -1 || block == active_block; }

void QX_InOutMode2(ScreenBlock& screen, ItemDef& item, u16string_view digits) {
  if (!AreInOutDigits(digits)) QX_SysError(u"QX_InOutMode2 のパラメタ Pm_Mode$ に", 151);
  int current = 0;
  for (char16_t c : digits) current = current * 4 + (c - u'0');
  // Only the low byte is replaced; the digits as defined stay in the second byte. This is stored
  // before the control lookup, so an item for which no control is found still keeps its new
  // digits.
  item.InOut = (item.InOut & ~0xFF) | current;

  const auto ctl = QX_CtIndex(screen, item.Pos);
  if (!ctl) return;
  fm::Control* c = ControlAt(screen, *ctl);
  if (!c) return;
  switch (item.ObjType) {
    case kTextBox:
    case kComboBox: c->TabStop(MayEnter(screen, item)); break;
    case kCheckBox:
    case kOptionGroup:
    case kOptionGroup2: c->Enabled(MayEnter(screen, item)); break;
    default: break;
  }
}

void QX_InOutMode(ScreenBlock& screen, ItemDef& item, fm::Control* /*control*/,
                  u16string_view digits) {
  // Checked here as well so that a wrong length is reported under this routine's name; four
  // characters outside 0-3 are caught by QX_InOutMode2 with 151.
  if (digits.size() != 4) QX_SysError(u"QX_InOutMode のパラメタ Pm_Mode$ に", 150);
  QX_InOutMode2(screen, item, digits);
}

void QX_InOutModeM(ScreenBlock& /*screen*/, ItemDef& /*item*/, u16string_view digits) {
  if (digits.size() != 4) QX_SysError(u"QX_InOutModeM のパラメタ Pm_Mode$ に", 152);
  QX_MsgBox(
      u"QX_InOutModeM_ﾌｫｰﾑ略称(\"ｺﾝﾄﾛｰﾙ略称\", \"入出の値\") というルーチンに切替えてください。",
      fm::vbExclamation, QX_Title);
}

void QX_ApplyInOut(ScreenBlock& screen, const ItemDef& item) {
  const auto ctl = QX_CtIndex(screen, item.Pos);
  if (!ctl) return;
  switch (item.ObjType) {
    case kCheckBox:
    case kOptionGroup:
    case kOptionGroup2:
    case kLabel: return;
    default: break;
  }
  if (fm::Control* c = ControlAt(screen, *ctl)) c->TabStop(MayEnter(screen, item));
}

bool QX_ChOprtLater(ScreenBlock& screen, int mode) {
  // A recheck replays hooks whose mode requests were settled when they first ran.
  if (screen.Rechecking) return true;
  if (mode == screen.OperationMode) {
    screen.PendingMode = mode;
    return true;
  }
  u16string_view key;
  switch (mode) {
    case kAppend: key = u"AppendC"; break;
    case kSelect: key = u"SelectCm"; break;
    case kDisplay: key = u"Indicate"; break;
    case kUpdate: key = u"UpdateC"; break;
    // PendingMode gets 15 here rather than 1, with or without the question; a screen already in
    // append mode skips the question.
    case kAppendAfterRefusal:
      if (screen.OperationMode == kAppend) {
        screen.PendingMode = mode;
        return true;
      }
      key = u"AppendC";
      break;
    default: QX_SysError(u"QX_ChOprtLater に", 110);
  }
  // True from QX_Message means declined, the reverse of this function's result; PendingMode then
  // keeps its earlier value.
  if (QX_Message(screen, key)) return false;
  screen.PendingMode = mode;
  return true;
}

void QX_SetColor(ScreenBlock& screen, const ItemDef& item, int code) {
  if (const auto ctl = QX_CtIndex(screen, item.Pos)) QX_CtColor(screen, item, code, *ctl);
}

void QX_CtColor(ScreenBlock& screen, const ItemDef& item, int code, int ctl) {
  fm::Control* c = ControlAt(screen, ctl);
  if (!c) return;
  // A code is two digits; anything else would index past the tables, so it counts as code 0.
  if (code < 0 || code > 99) code = 0;
  const auto& t = StatusColors;
  // Code 37 takes Fore[3] and Back[7]; code 5 takes Fore[0] and Back[5].
  const Color code_fore = t.Fore[static_cast<size_t>(code / 10)];
  const Color code_back = t.Back[static_cast<size_t>(code % 10)];
  switch (item.ObjType) {
    case kTextBox:
    case kComboBox:
      // Statuses 0 and 1 match neither range, so an initial or freshly typed field keeps the
      // colours it has.
      if (item.Status >= 2 && item.Status <= 5) {
        const Color error = t.Status[static_cast<size_t>(item.Status)];
        // A blank field in error shows as a coloured field: coloured text would not show.
        if (!qx::text::Trim(ShownText(*c)).empty()) {
          c->ForeColor(error);
          c->BackColor(code_back);
        } else {
          c->ForeColor(code_fore);
          c->BackColor(error);
        }
      } else if (item.Status >= 6 && item.Status <= 8) {
        c->ForeColor(code_fore);
        c->BackColor(code_back);
      }
      break;
    case kLabel:
      c->ForeColor(code_fore);
      c->BackColor(code_back);
      break;
    default: break;
  }
}

}  // namespace qx::runtime
