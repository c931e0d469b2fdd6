// The per-item routines the hooks reach items through: a line item's value, an item as a
// fixed-width record field, an item set from a text.
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/screen.h"

namespace qx::screen {

namespace rt = qx::runtime;
using qx::text::byte_width;
using std::u16string;

namespace {

// The text right-aligned in `width` bytes: blanks in front, or its leftmost bytes.
u16string RightSet(const u16string& text, long width) {
  const long have = byte_width(text);
  return have >= width ? qx::text::left_bytes(text, width) : qx::text::Space(width - have) + text;
}

void WholeFieldText(const ItemDef& item, u16string& field) {
  const long width = item.DispLen;
  if (item.Value.is_null()) {
    field = qx::text::Space(width);
    return;
  }
  const u16string text = qx::basic::CStr(item.Value);
  if (item.Align == 1) {
    field = RightSet(text, byte_width(field));
    // A field passed in narrower than the item takes the item's width. A value wider than
    // that keeps its leftmost bytes, as it does in a field of the item's width.
    if (byte_width(field) < width) field = RightSet(text, width);
    return;
  }
  // A left-aligned text wider than the item is handed back whole.
  field = text;
  if (const long have = byte_width(text); have < width) field += qx::text::Space(width - have);
}

// Every field exactly its width: records of the data files are fixed.
void FixedFieldText(const ItemDef& item, long width, u16string& field) {
  if (item.Value.is_null()) {
    field = qx::text::Space(width);
    return;
  }
  u16string text = qx::basic::CStr(item.Value);
  // A date field that starts with a blank holds no date and is stored as it is.
  if (item.DispType == rt::kDate && !(text.size() > 0 && text[0] == u' '))
    text = qx::basic::Format(item.Value, u"yyyy/mm/dd");
  field = item.Align == 1 ? RightSet(text, width) : qx::text::fit_bytes(text, width);
}

void FieldText(Screen& s, std::u16string_view name, int line, u16string& field) {
  const ItemDef& item = ItemOf(s, name, line);
  if (s.def.policy.record_text == RecordText::Whole) return WholeFieldText(item, field);
  long width = item.DispLen;
  if (auto it = s.def.items.find(name); it != s.def.items.end() && it->second.record_width > 0)
    width = it->second.record_width;
  FixedFieldText(item, width, field);
}

void SetItem(Screen& s, ItemDef& item, bool shown_item, std::u16string_view text, int status) {
  ScreenBlock& pp = s.pp;
  // Restores what it found: a hook that sets an item inside a guarded step must not turn the
  // program's later writes into typing.
  rt::WriteGuardOn guard(pp);
  const ItemValue v = rt::QX_TextValue(item, text);
  if (status != item.Status || !qx::basic::same_value(v, item.Value))
    item.Status = item.SetStatus = status;
  item.Value = v;
  item.Text = rt::QX_ValueToText(item, v, 0, rt::kFinalForm);
  if (!shown_item) return;
  const auto ctl = rt::QX_CtIndex(pp, item.Pos);
  if (!ctl) return;  // a line scrolled out of the rows shows it when it comes back
  rt::QX_CtSet(pp, item.Pos, item.Text, item.ObjType, false);
  rt::QX_CtColor(pp, item, s.ColorCodes.at(static_cast<size_t>(item.Pos)), *ctl);
}

void Set(Screen& s, std::u16string_view name, int line, std::u16string_view text, int status) {
  ItemDef& item = ItemOf(s, name, line);
  SetItem(s, item, !IsVirtual(s, NameIndex(s, name)), text, status);
}

}  // namespace

ItemValue Get_(Screen& s, std::u16string_view item, int line) {
  if (line < 0) throw std::invalid_argument("Get_: no line given");
  return ItemOf(s, item, line).Value;
}

void GetText_(Screen& s, std::u16string_view item, u16string& field) {
  FieldText(s, item, -1, field);
}

void GetText_(Screen& s, std::u16string_view item, int line, u16string& field) {
  if (line < 0) throw std::invalid_argument("GetText_: no line given");
  FieldText(s, item, line, field);
}

void Set_(Screen& s, std::u16string_view item, std::u16string_view text, int status) {
  Set(s, item, -1, text, status);
}

void Set_(Screen& s, std::u16string_view item, int line, std::u16string_view text, int status) {
  if (line < 0) throw std::invalid_argument("Set_: no line given");
  Set(s, item, line, text, status);
}

}  // namespace qx::screen
