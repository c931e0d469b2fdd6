#include "generator/analysis/analyse/item_checks.h"

#include <cstdint>

#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "runtime/bytewidth.h"

namespace qx::analysis {

namespace column_values {

bool IsNull(const ItemValue& v) {
  return v.is_null() || v.is_empty() || (v.is_string() && basic::CStr(v).empty());
}
ustring Text(const ItemValue& v) { return IsNull(v) ? ustring() : basic::CStr(v); }
ustring Trimmed(const ItemValue& v) { return text::Trim(Text(v)); }
double Number(const ItemValue& v) {
  if (IsNull(v)) return 0;
  return v.is_number() ? basic::CDbl(v) : basic::Val(basic::CStr(v));
}
ItemValue Code(int code) { return ItemValue(static_cast<std::int16_t>(code)); }

}  // namespace column_values

namespace {

using namespace column_values;

const ItemValue kAccepted = Code(0);

// Where InStr finds `value` in `letters` (1-based; 0 not found).
size_t Position(ustring_view letters, ustring_view value) {
  if (value.empty()) return 0;
  const size_t at = letters.find(value);
  return at == ustring_view::npos ? 0 : at + 1;
}

bool IsTextClass(ustring_view c) { return OneOf(c, {u"TEXTBOX", u"HHHTEXT", u"TEXTBOXX"}); }
bool IsListClass(ustring_view c) { return OneOf(c, {u"COMBOBOX", u"COMBOBOX2", u"LISTBOX"}); }

// The class of the line's control, upper-cased; "" when the line names none.
ustring LineClass(const FormInHand& form, const LineView& view) {
  return ObjClassGet(form, Text(view.at(view.line, kPrefix)) + u"_" + Text(view.at(view.line, kObjAbbr)));
}

ItemValue ObjAbbrCheck(const FormInHand& form, const ItemValue& v, const LineView& view) {
  if (IsNull(v)) return Code(230);
  const ustring name = Text(v);
  // A hook routine is named after the abbreviation: it must begin as a name does.
  if ((name[0] >= u'0' && name[0] <= u'9') || name[0] == u'_') return Code(231);
  // The limits are byte widths: a double-byte character counts two.
  const long width = runtime::LenWid(v);
  if (width <= 2) return Code(232);
  if (width > 8 && form.Smr.LongItemN == u"0" && !view.rechecking) return Code(234);
  // A line of a form control carries the control's own name.
  if (OneOf(Text(view.at(view.line, kPrefix)), {u"HD", u"BD", u"ED", u"TL"})) return kAccepted;
  const ustring key = text::UCase(name);
  for (int other = 0; other < view.lines; ++other)
    if (other != view.line && text::UCase(Text(view.at(other, kObjAbbr))) == key) return Code(233);
  const ustring prefix = ObjPrefixGet(form, name);
  if (!prefix.empty() && !OneOf(prefix, {u"HV_", u"BV_", u"EV_", u"TV_"})) return Code(233);
  return kAccepted;
}

ItemValue InOutMCheck(const FormInHand& form, const ItemValue& v, const LineView& view) {
  if (IsNull(v)) return kAccepted;
  ustring digits;
  for (char16_t c : Text(v))
    if (c != u' ') digits += c;
  if (digits.size() != 4) return Code(250);
  for (char16_t c : digits)
    if (c < u'0' || c > u'3') return Code(251);
  if (LineClass(form, view) == u"LABEL")
    for (char16_t c : digits)
      if (c != u'0' && c != u'1') return Code(253);
  return digits[2] == u'0' ? kAccepted : Code(252);
}

ItemValue TypeNmCheck(const FormInHand& form, const ItemValue& v, const LineView& view) {
  if (IsNull(v)) return Code(260);
  const ustring type = Trimmed(v);
  const ustring cls = LineClass(form, view);
  const bool shows_text = IsTextClass(cls) || OneOf(cls, {u"LABEL", u"LISTBOX", u"VIRTUALCTRL"});
  // The names the summary table's type codes stand for; a code itself is no name.
  const ustring code = TypeNameToCode(type);
  if (code == type) return Code(260);
  if (code == u"date") return shows_text || cls.empty() ? kAccepted : Code(261);
  // A time needs a control to show it.
  if (code == u"time") return shows_text ? kAccepted : Code(262);
  return kAccepted;
}

// A letter of `letters` (by its place: 1 or 2, 3 or 4) becomes the column's letter.
ItemValue LetterPair(ItemValue& v, ustring_view letters, ustring_view first, ustring_view second,
                     int refusal) {
  if (IsNull(v)) return Code(refusal);
  const size_t at = Position(letters, Text(v));
  if (at == 1 || at == 2) v = ItemValue(ustring(first));
  else if (at == 3 || at == 4) v = ItemValue(ustring(second));
  else return Code(refusal);
  return kAccepted;
}

ItemValue AlignCheck(const StartSettings& settings, ItemValue& v) {
  if (IsNull(v)) return Code(420);
  const size_t at = Position(settings.Edition == u"hhh" ? u"0L1RCN" : u"0L1RMQ", Text(v));
  if (at == 0) return Code(420);
  if (at == 1) v = ItemValue(ustring(u"L"));
  else if (at == 3) v = ItemValue(ustring(u"R"));
  else return ItemValue();
  return kAccepted;
}

ItemValue ClassCheck(const ItemValue& v) {
  if (IsNull(v)) return Code(440);
  return Position(u"0123ABCDEFGHKLMNSTUWZ-", Text(v)) ? kAccepted : Code(440);
}

ItemValue PreCheckCheck(const FormInHand& form, ItemValue& v, const LineView& view) {
  if (IsNull(v)) return Code(520);
  const ItemValue prefix = view.at(view.line, kPrefix), abbr = view.at(view.line, kObjAbbr);
  if (!IsNull(prefix) && !IsNull(abbr)) {
    const ustring cls = LineClass(form, view);
    const ustring p = Text(prefix);
    const bool plain = IsTextClass(cls) || OneOf(cls, {u"LABEL", u"CHECKBOX"});
    bool possible = true;
    if (OneOf(p, {u"HD", u"TL"}))
      possible = plain || IsListClass(cls) || IsOptionClass(cls);
    else if (OneOf(p, {u"BD", u"ED"}))
      possible = plain;
    if (!possible) {
      if (Text(v) != u"X") forms::Beep();
      v = ItemValue(ustring(u"X"));
    }
  }
  return Position(u"FINX", Text(v)) ? kAccepted : Code(520);
}

ItemValue BlockNoCheck(const FormInHand& form, const ItemValue& v) {
  if (IsNull(v) || Text(v) == u"0") return Code(480);
  const ustring block = Text(v);
  if (form.Kadeon && (block == u"-" || (block[0] >= u'A' && block[0] <= u'Z'))) return Code(481);
  return kAccepted;
}

ItemValue SlistPrmCheck(const ItemValue& v, const LineView& view) {
  const ustring prefix = Text(view.at(view.line, kPrefix));
  const ustring text = Text(v);
  if (prefix.empty() || (prefix.size() > 1 && prefix[1] == u'V'))
    return text.empty() ? kAccepted : Code(461);
  return text.empty() || OneOf(text, {u"S", u"K", u"F"}) ? kAccepted : Code(460);
}

}  // namespace

ItemValue CheckColumn(const StartSettings& settings, const FormInHand& form, Column column,
                      ItemValue& value, const LineView& view) {
  switch (column) {
    case kObjAbbr: return ObjAbbrCheck(form, value, view);
    case kInOutM: return InOutMCheck(form, value, view);
    case kTypeNm: return TypeNmCheck(form, value, view);
    case kLength1: return IsNull(value) ? Code(310) : kAccepted;
    case kLength2:
      if (Number(value) == 0 || Number(value) == Number(view.at(view.line, kLength1))) value = ItemValue::null();
      return kAccepted;
    case kAutoEnt: return LetterPair(value, u"0M1A", u"M", u"A", 410);
    case kFixed: return LetterPair(value, u"0N1Y", u"N", u"Y", 430);
    case kAlign: return AlignCheck(settings, value);
    case kClass: return ClassCheck(value);
    case kPreCheck: return PreCheckCheck(form, value, view);
    case kBlockNo: return BlockNoCheck(form, value);
    case kSlistPrm: return SlistPrmCheck(value, view);
    default: return kAccepted;
  }
}

void EndBatchRun(RunLog& log) {
  MsgReport(log, u"バッチ処理で機械生成中に総括情報のエラーを発見したので、バッチ処理を中止します。",
            forms::vbCritical);
  FinishRun(log, true);
  forms::End();
}

int RecheckRows(const StartSettings& settings, const FormInHand& form, std::vector<Row>& rows) {
  int refused = 0;
  LineView view;
  view.at = [&rows](int line, Column column) { return rows[static_cast<size_t>(line)][column]; };
  view.lines = static_cast<int>(rows.size());
  view.rechecking = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    view.line = static_cast<int>(i);
    // A control's line shows its name without taking it as input.
    const bool control = OneOf(Text(rows[i][kPrefix]), {u"HD", u"BD", u"ED", u"TL"});
    for (const Column column : kCheckedColumns) {
      // An empty column was never entered: the re-check passes it by.
      if (IsNull(rows[i][column]) || (column == kObjAbbr && control)) continue;
      ItemValue value = rows[i][column];
      const ItemValue answer = CheckColumn(settings, form, column, value, view);
      if (basic::CLng(answer.is_empty() ? kAccepted : answer) != 0) {
        ++refused;
        continue;
      }
      rows[i][column] = value;
    }
  }
  return refused;
}

}  // namespace qx::analysis
