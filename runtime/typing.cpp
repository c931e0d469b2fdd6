/*
 * Helpers for typing into screen items: most answer a question about a control, an item or a line,
 * while WriteBox and MarkTyped change what is shown. They hold no state of their own and work on
 * the ScreenBlock, ItemDef and control passed in.
 */
#include "runtime/typing.h"

#include "runtime/controls.h"
#include "runtime/modes.h"

namespace qx::runtime::typing {

namespace fm = qx::forms;

std::u16string TextOf(const fm::Control& control) {
  switch (control.kind()) {
    case fm::Kind::TextBox: return static_cast<const fm::TextBox&>(control).Text();
    case fm::Kind::ComboBox:
    case fm::Kind::ListBox: return static_cast<const fm::ListControl&>(control).Text();
    default: return control.Caption();
  }
}

fm::TextBox* TextBoxItem(const ItemDef& item, fm::Control& control) {
  // Both tests are needed: the control's kind makes the cast below valid, the item's type keeps
  // out other items.
  if (item.ObjType != kTextBox || control.kind() != fm::Kind::TextBox) return nullptr;
  return static_cast<fm::TextBox*>(&control);
}

char16_t ClassOf(const ItemDef& item) {
  const int c = item.Class;
  return static_cast<char16_t>(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c);
}

bool OfClass(ScreenBlock& screen, const ItemDef& item, char16_t c) {
  std::u16string ch(1, c);
  return QX_CharOk(screen, ch, item.Class);
}

bool IsNumber(const ItemDef& item) { return item.DispType == kNumb || item.DispType == kSnum; }

bool AutoEnters(const ItemDef& item) { return (item.AutoEnter & 1) != 0; }

bool MayEnter(const ScreenBlock& screen, const ItemDef& item) {
  return QX_InOutOf(item.InOut, screen.OperationMode) >= 2 &&
         QX_BlockOn(item.Block, screen.ActiveBlock);
}

bool BeyondOpenLines(const ScreenBlock& s, const ItemDef& item, int line) {
  if (item.Pos >= s.Body1Pos && item.Pos < s.Body2Pos) {
    const int closed = s.BlankLine1 >= 0 || !s.GrowLines1 ? 1 : 0;
    return line > s.UsedLines1 - closed;
  }
  if (item.Pos >= s.Body2Pos && item.Pos < s.TailPos) {
    const int closed = s.BlankLine2 >= 0 || !s.GrowLines2 ? 1 : 0;
    return line > s.UsedLines2 - closed;
  }
  // Head and tail positions have no line limit.
  return false;
}

void WriteBox(ScreenBlock& screen, fm::TextBox& box, std::u16string_view text, int start,
              int length) {
  // Taken before the first write, so the guard spans text, caret and selection alike.
  WriteGuardOn guard(screen);
  if (box.Text() != text) box.Text(text);
  // Start and length count in the new text, so they follow it.
  box.SelStart(start);
  box.SelLength(length);
}

void MarkTyped(ScreenBlock& screen, ItemDef& item, fm::Control& control) {
  item.Status = 1;
  control.ForeColor(StatusColors.Status[1]);
  if (item.ObjType == kTextBox || item.ObjType == kComboBox || item.ObjType == kListBox)
    control.BackColor(screen.FocusBackColor);
}

}  // namespace qx::runtime::typing
