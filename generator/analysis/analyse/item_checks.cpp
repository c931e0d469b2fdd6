/*
 * Judges the values of the main screen's head items and line columns and answers each with a code:
 * 0 or Empty lets it pass, any other number refuses it and leads to a Japanese text in a table.
 * CheckColumn and CheckHead pass one value to its rule, which may rewrite it in place; the head
 * rules also store accepted counts in form.Details, where later head rules read them, so the order
 * of the head items matters. RelationCode judges columns that are acceptable alone but not
 * together. RecheckScreen runs head, extended rows, lines and relations in that order and gathers
 * the refusals, which EndBatchRun logs before it ends the program.
 */
#include "generator/analysis/analyse/item_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "runtime/bytewidth.h"

namespace qx::analysis {

namespace column_values {

// A string of blanks is a value here, so a caller that trims can still end up with an empty text
// after this has answered false.
bool IsNull(const ItemValue& v) {
  return v.is_null() || v.is_empty() || (v.is_string() && basic::CStr(v).empty());
}
ustring Text(const ItemValue& v) { return IsNull(v) ? ustring() : basic::CStr(v); }
ustring Trimmed(const ItemValue& v) { return text::Trim(Text(v)); }
// No value reads as 0, so a caller that must tell a blank from a typed 0 has to ask IsNull as
// well.
double Number(const ItemValue& v) {
  if (IsNull(v)) return 0;
  return v.is_number() ? basic::CDbl(v) : basic::Val(basic::CStr(v));
}
ItemValue Code(int code) { return ItemValue(static_cast<std::int16_t>(code)); }
ustring BaseType(const ItemValue& v) {
  // Trailing ASCII digits alone are cut; digits inside a name stay, and a text made up of digits
  // becomes empty and matches no type.
  ustring t = Trimmed(v);
  while (!t.empty() && t.back() >= u'0' && t.back() <= u'9') t.pop_back();
  return t;
}

std::optional<long> ByteCount(const ItemValue& v) {
  constexpr long kMost = 32767;
  if (IsNull(v)) return std::nullopt;
  if (v.is_number()) {
    const double n = basic::CDbl(v);
    // 12.0 passes as 12, while 12.5, -1 and 32768 give none. A NaN is caught too, as it never
    // equals its own floor.
    if (n < 0 || n > kMost || n != std::floor(n)) return std::nullopt;
    return static_cast<long>(n);
  }
  if (!v.is_string()) return std::nullopt;
  return DecimalCount(basic::CStr(v), kMost);
}

// The first character that fails decides the code, so a text with both faults answers for the
// earlier one. The comparison with the blank takes in every control character below it; a
// full-width space is not among them.
int UnreadableCode(ustring_view text) {
  for (const char16_t c : text) {
    if (c <= u' ' || c == u'\x7F') return 530;
    if (!text::has_cp932(c)) return 531;
  }
  return 0;
}

// A length of "008" becomes the text "8", while "-" or "1.5" stays as it is so that the length
// check can refuse it and show what the table held. The result is a text even for a length, never
// a number.
ItemValue TableValue(Column column, ustring_view text) {
  if (text.empty()) return ItemValue::null();
  if (column == kLength1 || column == kLength2)
    if (const auto bytes = ByteCount(ItemValue(ustring(text))))
      return ItemValue(text::from_utf8(std::to_string(*bytes)));
  return ItemValue(ustring(text));
}

}  // namespace column_values

namespace {

using namespace column_values;

// Distinct from an Empty answer, which also accepts; Refused treats the two alike.
const ItemValue kAccepted = Code(0);

struct CodeText {
  int code;
  std::u16string_view text;
};

// CheckMessage searches this by code, so a check that answers a new code needs an entry here, or
// the user sees the system-error text instead.
constexpr CodeText kCheckTexts[] = {
    {140, u"アプリの型に誤りがあります。メニュー「操作」の候補の一覧を参照してください。"},
    {150, u"ボディ部の明細行数は、1 以上にしてください。"},
    {160, u"ボディ部のデータ行数は、1 以上にしてください。"},
    {161, u"ボディ部のデータ行数は、9999 以下にしてください。"},
    {162, u"取り扱える範囲を越えるので、ボディ部のデータ行数を少なくしてください。"},
    {170, u"ボディ部のデータ行数は、明細行数 (×明細列数) 以上にしてください。"},
    {220, u"ヘッド、ボディ、テールの種別 (種) が指定されていません。"},
    {221, u"ヘッド、ボディ、テールの種別 (種) の指定に誤りがあります。"},
    {222, u"ここにバーチャルコントロールを挿入することはできません。"},
    {230, u"コントロール略称が指定されていません。"},
    {231, u"コントロールの名前の先頭の文字は英字にしてください。"},
    {232, u"コントロールの名前が短すぎます。3 文字以上にしてください。"},
    {233, u"コントロール略称が重複しています。"},
    {234,
     u"名前を８文字以下にするか、ﾌﾟﾛｼﾞｪｸﾄの各画面の設定で「37文字の長い名前」にしてください。"},
    {250, u"4 文字の指定をしてください。"},
    {251, u"0 1 2 3 以外の文字は指定できません。"},
    {252, u"3 桁目の文字は 0 にしてください。"},
    {253, u"ラベルコントロールは表示専用ですから、0 1 以外の文字を指定できません。"},
    {260, u"データの型に誤りがあります。メニュー「操作」の候補の一覧を参照してください。"},
    {261, u"このコントロールには、日付型を指定することはできません。"},
    {262, u"このコントロールには、時刻型を指定することはできません。"},
    {310, u"項目長の左欄には、画面上のバイト数を指定してください。"},
    {311, u"項目長の右欄には、データベースに格納されるバイト数を指定してください。"},
    {331, u"符数の場合、項目長の左欄には　2 以上の数を指定してください。"},
    {410, u"エンタ(Enter)の指定には、A (Auto) か M (Manual) が指定できます。"},
    {420, u"右詰め左詰め(Alignment)には、R (Right) か L (Left) が指定できます。"},
    {425, u"右詰め (Alignment=R) の項目は、固定カラム項目 (Fixed=Y) にできません。"},
    {426, u"数値項目は、固定カラム項目 (Fixed=Y) にできません。"},
    {427, u"日付項目は、文字セット (C 欄) に 0 または Z を指定してください。"},
    {428, u"日付項目には、フォーマット文字の指定してください。"},
    {429, u"日付項目には、項目長の右欄を指定できません。"},
    {430, u"固定カラム項目(Fixed)には、Y (Yes) か N (No)が指定できます。"},
    {437, u"時刻項目は、文字セット (C 欄) に 0 または Z を指定してください。"},
    {438, u"時刻項目には、フォーマット文字の指定してください。"},
    {439, u"時刻項目には、項目長の右欄を指定できません。"},
    {440, u"入力可文字セットには、0 1 A B C K L M N S T U W Z - が指定できます。"},
    {450, u"バーチャル項目には、Format 文字の指定ができません。"},
    {460, u"選択リストの指定には、S (Standard) か F (Floating)が指定できます。"},
    {461, u"バーチャル項目には、選択リストの指定ができません。"},
    {470, u"ボディ部の明細列数は、1 以上にしてください。"},
    {480, u"ブロック番号(Block No)は、1 以上にしてください。"},
    {481, u"ブロック番号(Block No)として数字以外のインプットは禁止です。"},
    {510, u"入力可文字セットが M の場合データ長を偶数 (文字数の２倍) にしてください。"},
    {520, u"入力チェック前処理としては、F I N が指定できます。"},
    {530, u"空白や改行などの制御文字は指定できません。"},
    {531, u"シフトJIS (CP932) にない文字は指定できません。"},
};

// Where InStr finds `value` in `letters` (1-based; 0 not found).
size_t Position(ustring_view letters, ustring_view value) {
  // Searching for an empty text succeeds at offset 0, which would come back as place 1 and pass a
  // blank off as the first letter.
  if (value.empty()) return 0;
  const size_t at = letters.find(value);
  return at == ustring_view::npos ? 0 : at + 1;
}

bool IsTextClass(ustring_view c) { return OneOf(c, {u"TEXTBOX", u"HHHTEXT", u"TEXTBOXX"}); }
bool IsListClass(ustring_view c) { return OneOf(c, {u"COMBOBOX", u"COMBOBOX2", u"LISTBOX"}); }

// The class of the line's control, upper-cased; "" when the line names none.
ustring LineClass(const FormInHand& form, const LineView& view) {
  return ObjClassGet(form,
                     Text(view.at(view.line, kPrefix)) + u"_" + Text(view.at(view.line, kObjAbbr)));
}

// A letter a name may begin with: "A" to "Z" and "a" to "z", or a double-byte letter (the
// screen lets a name hold every double-byte character): a full-width Latin, Greek or Cyrillic
// letter, kana or a kanji. Digits, signs and "_", of either width, are none.
bool IsNameLetter(char16_t c) {
  // The ranges follow Unicode order: Ё and ё lie outside А to я, and 々 and 〆 outside the kanji
  // block, so they are named singly. The katakana range stops before the middle dot and the
  // long-vowel mark, and half-width katakana are in no range, so a name cannot begin with any of
  // these.
  const auto in = [c](char16_t first, char16_t last) { return c >= first && c <= last; };
  return in(u'A', u'Z') || in(u'a', u'z') || in(u'Ａ', u'Ｚ') || in(u'ａ', u'ｚ') ||
         in(u'Α', u'Ω') || in(u'α', u'ω') || in(u'А', u'я') || c == u'Ё' || c == u'ё' ||
         in(u'ぁ', u'ゖ') || in(u'ゝ', u'ゞ') || in(u'ァ', u'ヺ') || in(u'ヽ', u'ヾ') ||
         c == u'々' || c == u'〆' || in(u'\u4E00', u'\u9FFF') || in(u'\uF900', u'\uFAFF');
}

ItemValue ObjAbbrCheck(const FormInHand& form, const ItemValue& v, const LineView& view) {
  // The order of the tests matters: name[0] may be read below only because an empty name has left
  // here.
  if (IsNull(v)) return Code(230);
  const ustring name = Text(v);
  // A hook routine is named after the abbreviation: it must begin as a name does, with a letter.
  if (!IsNameLetter(name[0])) return Code(231);
  // The limits are byte widths: a double-byte character counts two.
  const long width = runtime::LenWid(v);
  // "AB" and a single kanji are both two bytes wide and refused; "ABC" or two kanji pass.
  if (width <= 2) return Code(232);
  // The eight-byte limit holds for entry alone. On a re-check a longer name already in the table
  // is let through, so five kanji (10 bytes) are refused when typed but not when read back.
  if (width > 8 && form.Smr.LongItemN == u"0" && !view.rechecking) return Code(234);
  // A line of a form control carries the control's own name.
  if (OneOf(Text(view.at(view.line, kPrefix)), {u"HD", u"BD", u"ED", u"TL"})) return kAccepted;
  const ustring key = text::UCase(name);
  // Names are compared without regard to case against every line in use, those of form controls
  // included. When two virtual lines share a name, each finds the other and both are refused.
  for (int other = 0; other < view.lines; ++other)
    if (other != view.line && text::UCase(Text(view.at(other, kObjAbbr))) == key) return Code(233);
  // The name may also belong to something the form knows but no line shows: if it is found under a
  // prefix other than the four virtual ones, it counts as a duplicate.
  const ustring prefix = ObjPrefixGet(form, name);
  if (!prefix.empty() && !OneOf(prefix, {u"HV_", u"BV_", u"EV_", u"TV_"})) return Code(233);
  return kAccepted;
}

// A line without its digits has no statement.
ItemValue InOutMCheck(const FormInHand& form, const ItemValue& v, const LineView& view) {
  if (IsNull(v)) return Code(250);
  ustring digits;
  // Spaces are left out for the count but stay in the value, so "11 00" passes this rule as four
  // digits and is then answered with 530 by CheckColumn.
  for (char16_t c : Text(v))
    if (c != u' ') digits += c;
  if (digits.size() != 4) return Code(250);
  for (char16_t c : digits)
    if (c < u'0' || c > u'3') return Code(251);
  // Labels are judged before the third digit, so "0020" gives 253 on a label and 252 on any other
  // class.
  if (LineClass(form, view) == u"LABEL")
    for (char16_t c : digits)
      if (c != u'0' && c != u'1') return Code(253);
  return digits[2] == u'0' ? kAccepted : Code(252);
}

ItemValue TypeNmCheck(const FormInHand& form, ItemValue& v, const LineView& view) {
  if (IsNull(v)) return Code(260);
  const ustring type = Trimmed(v);
  // The name stands as one column: blanks around it go.
  if (type != Text(v)) v = type.empty() ? ItemValue::null() : ItemValue(type);
  // An empty class means that no control was found for the line; the date and time rules below
  // treat that case differently.
  const ustring cls = LineClass(form, view);
  const bool shows_text = IsTextClass(cls) || OneOf(cls, {u"LABEL", u"LISTBOX", u"VIRTUALCTRL"});
  // The names the summary table's type codes stand for; a code itself is no name.
  const ustring code = TypeNameToCode(type);
  if (code == type) return Code(260);
  // A date is taken even where no control was found, while a time is then refused with 262. A
  // class such as COMBOBOX refuses both.
  if (code == u"date") return shows_text || cls.empty() ? kAccepted : Code(261);
  // A time needs a control to show it.
  if (code == u"time") return shows_text ? kAccepted : Code(262);
  return kAccepted;
}

// One letter of the column, no more: a statement reader refuses two, and a list of letters would
// find "M1" at a place of its own.
size_t LetterPlace(ustring_view letters, const ItemValue& v) {
  const ustring letter = Text(v);
  return letter.size() == 1 ? Position(letters, letter) : 0;
}

// A letter of `letters` (by its place: 1 or 2, 3 or 4) becomes the column's letter.
ItemValue LetterPair(ItemValue& v, ustring_view letters, ustring_view first, ustring_view second,
                     int refusal) {
  // `letters` holds two pairs, each a digit followed by its letter. With "0M1A", "0" and "M" stand
  // at places 1 and 2 and become "M"; "1" and "A" stand at 3 and 4 and become "A". A value already
  // rewritten maps to itself, so a re-check changes nothing.
  if (IsNull(v)) return Code(refusal);
  const size_t at = LetterPlace(letters, v);
  if (at == 1 || at == 2)
    v = ItemValue(ustring(first));
  else if (at == 3 || at == 4)
    v = ItemValue(ustring(second));
  else
    return Code(refusal);
  return kAccepted;
}

ItemValue AlignCheck(const StartSettings& settings, ItemValue& v) {
  if (IsNull(v)) return Code(420);
  // The digits at places 1 and 3 are rewritten to "L" and "R". The other letters, including the
  // edition's own two at places 5 and 6, are left untouched and answered with Empty, which
  // accepts.
  const size_t at = LetterPlace(settings.Edition == u"hhh" ? u"0L1RCN" : u"0L1RMQ", v);
  if (at == 0) return Code(420);
  if (at == 1)
    v = ItemValue(ustring(u"L"));
  else if (at == 3)
    v = ItemValue(ustring(u"R"));
  else
    return ItemValue();
  return kAccepted;
}

ItemValue ClassCheck(const ItemValue& v) {
  if (IsNull(v)) return Code(440);
  return LetterPlace(u"0123ABCDEFGHKLMNSTUWZ-", v) ? kAccepted : Code(440);
}

ItemValue PreCheckCheck(const FormInHand& form, ItemValue& v, const LineView& view) {
  if (IsNull(v)) return Code(520);
  const ItemValue prefix = view.at(view.line, kPrefix), abbr = view.at(view.line, kObjAbbr);
  // The class can be looked up only when the line has both prefix and abbreviation; without them
  // the letter alone is judged.
  if (!IsNull(prefix) && !IsNull(abbr)) {
    const ustring cls = LineClass(form, view);
    const ustring p = Text(prefix);
    const bool plain = IsTextClass(cls) || OneOf(cls, {u"LABEL", u"CHECKBOX"});
    // Lines of other prefixes, the virtual ones among them, keep this and may hold any of the
    // letters. In the head and tail, list and option controls are allowed besides the plain ones;
    // in the two bodies they are not.
    bool possible = true;
    if (OneOf(p, {u"HD", u"TL"}))
      possible = plain || IsListClass(cls) || IsOptionClass(cls);
    else if (OneOf(p, {u"BD", u"ED"}))
      possible = plain;
    // Where no pre-check is possible the value is forced to "X" and thereby accepted, whatever was
    // there: "F" on a body COMBOBOX becomes "X". The beep sounds only when that changes something,
    // so a re-check of "X" stays silent.
    if (!possible) {
      if (Text(v) != u"X") forms::Beep();
      v = ItemValue(ustring(u"X"));
    }
  }
  return LetterPlace(u"FINX", v) ? kAccepted : Code(520);
}

// The display length is the item's width on the screen in bytes: a width of none, or anything
// but a whole number of bytes ("-" where the table wants a number), shows nothing.
ItemValue Length1Check(const ItemValue& v) {
  // A blank, a text that is no count and a 0 all end in 310.
  const auto bytes = ByteCount(v);
  return bytes && *bytes >= 1 ? kAccepted : Code(310);
}

// The stored length: none when it is the display length.
ItemValue Length2Check(ItemValue& v, const LineView& view) {
  if (IsNull(v)) return kAccepted;
  const auto bytes = ByteCount(v);
  if (!bytes) return Code(311);
  // Lengths of 10 and 10 leave the stored one Null, and so do 10 and 0. If the display length is
  // itself unreadable, its empty optional equals no count and the stored length stays.
  // RelationCode then sees a cleared length as none given, so a date with 10 and 10 is not refused
  // with 429.
  if (*bytes == 0 || bytes == ByteCount(view.at(view.line, kLength1))) v = ItemValue::null();
  return kAccepted;
}

// The blocks a statement reader numbers; "-" is read as none.
constexpr ustring_view kBlocks = u"123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-";

ItemValue BlockNoCheck(const FormInHand& form, const ItemValue& v) {
  if (IsNull(v) || Text(v) == u"0") return Code(480);
  const ustring block = Text(v);
  // Under Kadeon just the digits 1 to 9 remain. The letter test looks at the first character, so
  // "A1" gives 481 there, whereas "12" falls through to 480 for having two characters. block[0]
  // exists because an empty value was refused above.
  if (form.Kadeon && (block == u"-" || (block[0] >= u'A' && block[0] <= u'Z'))) return Code(481);
  return LetterPlace(kBlocks, v) ? kAccepted : Code(480);
}

ItemValue SlistPrmCheck(const ItemValue& v, const LineView& view) {
  const ustring prefix = Text(view.at(view.line, kPrefix));
  const ustring text = Text(v);
  // A second letter V marks a virtual item (HV, BV, EV, TV). Such a line, or one without a prefix,
  // must leave this column blank.
  if (prefix.empty() || (prefix.size() > 1 && prefix[1] == u'V'))
    return text.empty() ? kAccepted : Code(461);
  return text.empty() || OneOf(text, {u"S", u"K", u"F"}) ? kAccepted : Code(460);
}

}  // namespace

namespace {

ItemValue ColumnRule(const StartSettings& settings, const FormInHand& form, Column column,
                     ItemValue& value, const LineView& view) {
  // kFormatCh has no case and is accepted here; CheckColumn still tests its text for unreadable
  // characters.
  switch (column) {
    case kObjAbbr: return ObjAbbrCheck(form, value, view);
    case kInOutM: return InOutMCheck(form, value, view);
    case kTypeNm: return TypeNmCheck(form, value, view);
    case kLength1: return Length1Check(value);
    case kLength2: return Length2Check(value, view);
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

// Empty is AlignCheck's way of accepting a value as it stands, so it is set apart before the
// answer is read as a number.
bool Refused(const ItemValue& answer) { return !answer.is_empty() && basic::CLng(answer) != 0; }

}  // namespace

ItemValue CheckColumn(const StartSettings& settings, const FormInHand& form, Column column,
                      ItemValue& value, const LineView& view) {
  // The rule runs before the character test because it may mend the text: a type name with blanks
  // around it is trimmed first and then no longer fails with 530. The value may have been
  // rewritten even when the answer refuses it, so a caller that needs the original must pass a
  // copy.
  const ItemValue answer = ColumnRule(settings, form, column, value, view);
  if (Refused(answer) || IsNull(value)) return answer;
  // What the column's rule let pass must still reach the runtime as written.
  if (const int code = UnreadableCode(Text(value)); code != 0) return Code(code);
  return answer;
}

int RelationCode(const FormInHand& form, Relation relation,
                 const std::function<ItemValue(Column)>& at) {
  switch (relation) {
    case Relation::kClassLength1: {
      const ItemValue length = at(kLength1);
      if (Text(at(kClass)) != u"M" || IsNull(length)) return 0;
      // Double-byte characters take two bytes each: 10 bytes hold five of them, while 11 give 510.
      return static_cast<long long>(Number(length)) % 2 != 0 ? 510 : 0;
    }
    case Relation::kTypeNmLength2: {
      if (IsNull(at(kLength2))) return 0;
      const ustring type = BaseType(at(kTypeNm));
      return type == u"日付" ? 429 : type == u"時刻" ? 439 : 0;
    }
    case Relation::kAlignFixed:
      // "Q" counts as right alignment here along with "R".
      return OneOf(Text(at(kAlign)), {u"R", u"Q"}) && Text(at(kFixed)) == u"Y" ? 425 : 0;
    case Relation::kTypeNmFixed:
      return OneOf(BaseType(at(kTypeNm)), {u"数値", u"符数"}) && Text(at(kFixed)) == u"Y" ? 426 : 0;
    case Relation::kTypeNmClass: {
      const ustring type = BaseType(at(kTypeNm));
      const bool date = type == u"日付", time = type == u"時刻";
      // A blank class is not in the list and is refused as well. The class is judged before the
      // format, so a line wrong in both shows the format's code only once the class is right.
      if (form.Kadeon && !OneOf(Text(at(kClass)), {u"-", u"0", u"Z"})) {
        if (date) return 427;
        if (time) return 437;
      }
      if (!IsNull(at(kFormatCh))) return 0;
      return date ? 428 : time ? 438 : 0;
    }
    case Relation::kLength1Length2:
      // A blank display length reads as 0 and is refused like a 1.
      return form.Kadeon && BaseType(at(kTypeNm)) == u"符数" && Number(at(kLength1)) <= 1 ? 331 : 0;
  }
  return 0;
}

int HeadRelationCode(const std::function<ItemValue(HeadItem)>& at) {
  const ItemValue body = at(kBodyC), data = at(kDataC);
  // Without detail rows or data rows there is nothing to compare. Blank detail columns read as 0,
  // which makes the product 0 and the relation hold. 5 rows in 2 columns need 10 data rows: 9 give
  // 170, 10 pass.
  if (IsNull(body) || IsNull(data)) return 0;
  return Number(body) * Number(at(kBodyB)) > Number(data) ? 170 : 0;
}

namespace {

// The column a relation's text asks to change.
Column RelationColumn(int code) {
  // A code added to RelationCode needs a case here unless it concerns kFixed, or the refusal would
  // name and show the wrong column.
  switch (code) {
    case 510:
    case 331: return kLength1;
    case 429:
    case 439: return kLength2;
    case 427:
    case 437: return kClass;
    case 428:
    case 438: return kFormatCh;
    default: return kFixed;  // 425, 426
  }
}

}  // namespace

std::vector<Refusal> RelationRefusals(const FormInHand& form, const std::vector<Row>& rows) {
  // The head's relation needs no second look: the table's reader puts detail rows beyond the data
  // rows back to them and says so, and the detail rows shown are a quotient that may hold a
  // fraction.
  std::vector<Refusal> refusals;
  // One row can yield several refusals, one for each relation that fails, in the order of
  // kLineRelations.
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    for (const Relation relation : kLineRelations)
      if (const int code =
              RelationCode(form, relation, [&row](Column column) { return row[column]; })) {
        const Column column = RelationColumn(code);
        refusals.push_back({static_cast<int>(i), column, row[column], code, {}, {}});
      }
  }
  return refusals;
}

ustring CheckMessage(int code) {
  for (const CodeText& c : kCheckTexts)
    if (c.code == code) return ustring(c.text);
  return u"システムエラー!!! (登録されていないメッセージ " + text::from_utf8(std::to_string(code)) +
         u")";
}

bool ScreenSizeFits(int rows_in_use, int body_items, double data_rows, int extended_items,
                    double extended_data_rows) {
  // Worked out in double, so large counts cannot overflow an int. With 40 rows in use, 33 body
  // items and no extended ones, 991 data rows give 80 + 33 × 990 = 32750 and fit; 992 give 32783
  // and do not.
  const double size =
      2.0 * rows_in_use + extended_items * (extended_data_rows - 1) + body_items * (data_rows - 1);
  return size <= kScreenSizeLimit;
}

namespace {

// Whole rows from a count that may be fractional: halves go to the even number, so a quotient
// shown as 3.5 gives back the 7 rows it came from.
int RoundRows(double v) { return static_cast<int>(std::nearbyint(v)); }

// BodyB is the index of the last column, so 1 means two columns. A negative one counts as a single
// column, which keeps the division in BodyBCheck away from zero.
int Columns(const SmrDetails& d) { return d.BodyB < 0 ? 1 : d.BodyB + 1; }

ItemValue AppTypeNCheck(const ItemValue& v) {
  if (IsNull(v)) return Code(140);
  return OneOf(Trimmed(v), {u"ﾃﾞｰﾀｴﾝﾄﾘ", u"ﾃﾞｰﾀｴﾝﾄﾘ更新", u"ﾃﾞｰﾀ更新", u"ﾃﾞｰﾀ照会"}) ? kAccepted
                                                                                     : Code(140);
}

ItemValue DataCCheck(FormInHand& form, bool& changed, ItemValue& v, const HeadView& view) {
  // A form without a body shows 0 whatever was entered, and form.Details is left as it was.
  if (form.FormBodyCount <= 0) {
    v = ItemValue(std::int16_t{0});
    return kAccepted;
  }
  const double rows = Number(v);
  if (IsNull(v) || rows == 0) return Code(160);
  if (rows >= 10000) return Code(161);
  SmrDetails& d = form.Details;
  // Extended rows too many for any body rows are theirs to mend (ExtendedRowsRefusal), not these.
  if (!ScreenSizeFits(view.lines, form.Items.Body, rows, form.Items.EBody, d.EDataC + 1) &&
      !ExtendedRowsRefusal(form, view.lines))
    return Code(162);
  // Details holds last indexes, not counts: 10 data rows are stored as 9.
  d.DataC = static_cast<int>(rows) - 1;
  // With this option the extended body takes the same number of rows. The project is marked as
  // changed even if the number was the same before.
  if (form.Smr.UniScrl == u"1") {
    d.EDataC = d.DataC;
    changed = true;
  }
  return kAccepted;
}

ItemValue DenbunCCheck(FormInHand& form, bool& changed, ItemValue& v, const HeadView& view) {
  const ItemValue data = view.at(kDataC);
  // Null stands for "as many as the data rows". With 20 data rows an entry of 20 or 0 turns into
  // Null and stores 19; an entry of 5 stays and stores 4.
  if (form.FormBodyCount <= 0 || (!IsNull(v) && (Number(v) == 0 || Number(v) == Number(data))))
    v = ItemValue::null();
  SmrDetails& d = form.Details;
  // Reads the data rows through the view, so kDataC has to be settled first. On a form without a
  // body DataCCheck has made them 0, and -1 is stored.
  d.DenbunC = static_cast<int>(IsNull(v) ? Number(data) : Number(v)) - 1;
  if (form.Smr.UniScrl == u"1") {
    // The options dialog shows the stored count at its next activation.
    d.EDenbunC = d.DenbunC;
    changed = true;
  }
  return kAccepted;
}

ItemValue BodyCCheck(FormInHand& form, bool& changed, ItemValue& v) {
  SmrDetails& d = form.Details;
  if (form.FormBodyCount <= 0) {
    d.BodyC = -1;
    v = ItemValue(std::int16_t{0});
    return kAccepted;
  }
  if (IsNull(v) || Number(v) == 0) return Code(150);
  // The screen shows rows per column, while BodyC indexes all detail rows: 3.5 in 2 columns are 7
  // rows, stored as 6. The column count is the one already in Details, not one still to be
  // checked.
  d.BodyC = RoundRows(Number(v) * Columns(d)) - 1;
  if (form.Smr.UniScrl == u"1") {
    d.EBodyC = d.BodyC;
    changed = true;
  }
  return kAccepted;
}

ItemValue BodyBCheck(FormInHand& form, const ItemValue& v) {
  if (form.FormBodyCount <= 0) return kAccepted;
  if (IsNull(v) || Number(v) == 0) return Code(470);
  SmrDetails& d = form.Details;
  const int columns = static_cast<int>(Number(v));
  // The same columns again (a re-check) keep the rows: 7 rows in 2 columns are not 4 rows.
  if (columns == Columns(d) && d.BodyB >= 0) return kAccepted;
  // A new column count keeps the rows per column and changes the total: 10 detail rows in 2
  // columns are 5 each, so 3 columns make 15 and BodyC 14. An odd 7 in 2 columns is 3.5, rounds to
  // 4, and 3 columns make 12.
  const int rows = RoundRows(static_cast<double>(d.BodyC + 1) / Columns(d));
  d.BodyB = columns - 1;
  d.BodyC = rows * columns - 1;
  return kAccepted;
}

// The screen's words for the head items and the line columns: their labels and headings.
ustring HeadCaption(int item) {
  // kDenbunC takes the general word; its check refuses nothing, so it needs no label for a refusal
  // of its own.
  switch (item) {
    case kAppTypeN: return u"ｱﾌﾟﾘの型";
    case kDataC: return u"ﾃﾞｰﾀ行数";
    case kBodyC: return u"明細行数";
    case kBodyB: return u"明細列数";
    default: return u"項目";
  }
}
ustring ColumnCaption(int column) {
  // A column without a case is reported under the prefix's heading, so one added to
  // kCheckedColumns needs its caption here.
  switch (column) {
    case kObjAbbr: return u"名前";
    case kInOutM: return u"入出";
    case kTypeNm: return u"型";
    case kLength1: return u"項目長の左欄";
    case kLength2: return u"項目長の右欄";
    case kAutoEnt: return u"E";
    case kAlign: return u"A";
    case kFixed: return u"F";
    case kClass: return u"C";
    case kPreCheck: return u"P";
    case kBlockNo: return u"B";
    case kFormatCh: return u"フォーマット";
    case kSlistPrm: return u"S";
    default: return u"種";
  }
}

}  // namespace

ItemValue CheckHead(FormInHand& form, bool& project_changed, HeadItem item, ItemValue& value,
                    const HeadView& view) {
  // Accepted counts are stored at once, even if the caller then drops `value`. kBodyC multiplies
  // by the stored columns and kBodyB rescales the stored rows, so checking the two in another
  // order can give another total.
  switch (item) {
    case kAppTypeN: return AppTypeNCheck(value);
    case kDataC: return DataCCheck(form, project_changed, value, view);
    case kDenbunC: return DenbunCCheck(form, project_changed, value, view);
    case kBodyC: return BodyCCheck(form, project_changed, value);
    case kBodyB: return BodyBCheck(form, value);
    default: return kAccepted;
  }
}

std::optional<Refusal> ExtendedRowsRefusal(const FormInHand& form, int rows_in_use) {
  const SmrDetails& d = form.Details;
  // A negative EDataC means no extended rows, and without extended items their number has no
  // effect on the screen.
  if (form.Items.EBody <= 0 || d.EDataC < 0) return std::nullopt;
  const int rows = d.EDataC + 1;
  ustring report;
  if (rows >= 10000)
    report = u"拡張ボディ部のデータ行数は、9999 以下にしてください。";
  else if (!ScreenSizeFits(rows_in_use, form.Items.Body, 1, form.Items.EBody, rows))
    report = u"取り扱える範囲を越えるので、拡張ボディ部のデータ行数を少なくしてください。";
  else
    return std::nullopt;
  // Both faults carry 162, but the report is filled, so RefusalText shows that instead of the
  // code's text; likewise the place given here stands in for the caption of kDataC.
  return Refusal{-1,
                 kDataC,
                 ItemValue(DecimalText(rows)),
                 162,
                 u"総括表 MaxDetails の拡張ﾎﾞﾃﾞｨ部のﾃﾞｰﾀ行数",
                 report + u"(ｵﾌﾟｼｮﾝ (F7) の拡張ﾎﾞﾃﾞｨ部のﾃﾞｰﾀ行数)"};
}

std::vector<Refusal> RecheckScreen(const StartSettings& settings, FormInHand& form,
                                   bool& project_changed, std::array<ItemValue, kHeadItems>& head,
                                   std::vector<Row>& rows) {
  std::vector<Refusal> refusals;
  // These numbers were already replaced by the reader, so they are refused whatever the checks
  // below say of the replacement.
  for (const ReplacedValue& r : form.ReplacedValues)
    refusals.push_back({-1, r.head, ItemValue(r.written), 0, r.where, r.report});
  const auto replaced = [&form](HeadItem item) {
    return std::any_of(form.ReplacedValues.begin(), form.ReplacedValues.end(),
                       [item](const ReplacedValue& r) { return r.head == item; });
  };
  HeadView head_view;
  // Reads the live array, so a later head item sees what an earlier check rewrote: kDenbunC
  // compares with the data rows as just accepted.
  head_view.at = [&head](HeadItem item) { return head[item]; };
  head_view.lines = static_cast<int>(rows.size());
  for (const HeadItem item : kCheckedHeadItems) {
    // The check works on a copy; a refused item keeps the value it came with, and that is what the
    // refusal quotes.
    ItemValue value = head[item];
    const ItemValue answer = CheckHead(form, project_changed, item, value, head_view);
    // The replaced number is already in the list with its own report; a second entry would name
    // the same item twice.
    if (Refused(answer) && replaced(item)) continue;
    if (Refused(answer))
      refusals.push_back({-1, item, head[item], static_cast<int>(basic::CLng(answer)), {}, {}});
    else
      head[item] = value;
  }

  // Comes after the head loop because DataCCheck may have just set the extended rows to the
  // body's, and it is the new count that must fit.
  if (auto extended = ExtendedRowsRefusal(form, static_cast<int>(rows.size())))
    refusals.push_back(std::move(*extended));

  LineView view;
  // Looks into the rows as they are being rewritten, so the stored length is compared with the
  // display length already taken from the same line.
  view.at = [&rows](int line, Column column) { return rows[static_cast<size_t>(line)][column]; };
  view.lines = static_cast<int>(rows.size());
  // Turns off the eight-byte limit on names in ObjAbbrCheck.
  view.rechecking = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    view.line = static_cast<int>(i);
    // A control's line shows its name without taking it as input.
    const bool control = OneOf(Text(rows[i][kPrefix]), {u"HD", u"BD", u"ED", u"TL"});
    for (const Column column : kCheckedColumns) {
      if (column == kObjAbbr && control) continue;
      ItemValue value = rows[i][column];
      const ItemValue answer = CheckColumn(settings, form, column, value, view);
      if (Refused(answer))
        refusals.push_back(
            {view.line, column, rows[i][column], static_cast<int>(basic::CLng(answer)), {}, {}});
      else
        rows[i][column] = value;
    }
  }
  // A relation is judged over values taken, as the screen runs it once its items were checked.
  const auto taken = [&refusals](int line) {
    // Head refusals carry line -1 and so hold back no row's relations.
    return std::none_of(refusals.begin(), refusals.end(),
                        [line](const Refusal& r) { return r.line == line; });
  };
  // Collected apart from `refusals`, which `taken` searches: added there directly, the first
  // failed relation of a row would suppress the row's others.
  std::vector<Refusal> relations;
  for (Refusal& r : RelationRefusals(form, rows))
    if (taken(r.line)) relations.push_back(std::move(r));
  refusals.insert(refusals.end(), relations.begin(), relations.end());
  return refusals;
}

ustring RefusalText(const Refusal& r, const std::vector<Row>& rows) {
  const ustring value = IsNull(r.value) ? ustring(u"(空欄)") : Text(r.value);
  ustring where = r.where;
  if (where.empty() && r.line < 0) {
    where = u"ヘッド項目 " + HeadCaption(r.field);
  } else if (where.empty()) {
    // The refusal's line must index the same rows it was made from. EndBatchRun's default of no
    // rows therefore suits only refusals of the head or with a place of their own.
    const Row& row = rows[static_cast<size_t>(r.line)];
    where = u"項目 " + Text(row[kPrefix]) + u"_" + Text(row[kObjAbbr]) + u" の " +
            ColumnCaption(r.field);
  }
  return where + u" の値 " + value + u" にエラーが検出されました。\r\n" +
         (r.report.empty() ? CheckMessage(r.code) : r.report);
}

void EndBatchRun(RunLog& log, const std::vector<Refusal>& refusals, const std::vector<Row>& rows) {
  for (const Refusal& r : refusals) MsgReport(log, RefusalText(r, rows), forms::vbExclamation);
  MsgReport(log,
            u"バッチ処理で機械生成中に総括情報のエラーを発見したので、バッチ処理を中止します。",
            forms::vbCritical);
  LogWrite(log, AbortLine(log));
  // The refusals, the fault and the abort line have to be logged by now: the run is finished here
  // and End stops the program, so nothing placed after it would run.
  FinishRun(log, true);
  forms::End();
}

}  // namespace qx::analysis
