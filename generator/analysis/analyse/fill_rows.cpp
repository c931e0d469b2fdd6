#include "generator/analysis/analyse/fill_rows.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <utility>

#include "generator/analysis/analyse/item_checks.h"
#include "generator/analysis/analyse/routine_table.h"
#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/item_list.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "runtime/runtime.h"

namespace qx::analysis {

namespace {

using text::Left;
using text::Mid;
using text::RTrim;
using text::Trim;
using text::UCase;

// The sections as the rows come: the head (1) to the tail-virtual items (5).
int PhaseOf(ustring_view prefix) {
  if (prefix == u"HD_") return 1;
  if (prefix == u"HV_" || prefix == u"BD_") return 2;
  if (prefix == u"BV_" || prefix == u"ED_") return 3;
  if (prefix == u"EV_" || prefix == u"TL_") return 4;
  if (prefix == u"TV_") return 5;
  return 0;
}

// The controls of phases 1 to 4 that get default rows.
constexpr std::u16string_view kDefaultPrefix[] = {u"HD_", u"BD_", u"ED_", u"TL_"};

ItemValue TextOrNull(ustring_view t) { return t.empty() ? ItemValue::null() : ItemValue(t); }

ItemValue CountValue(int n) { return ItemValue(basic::Currency::from_units(n)); }

// a / b as a single-precision number goes through its text into the number item.
ItemValue SingleQuotient(int a, int b) {
  const float q = static_cast<float>(a) / static_cast<float>(b);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.7g", static_cast<double>(q));
  return ItemValue(basic::CCur(ItemValue(text::from_utf8(digits))));
}

// The extension of the module holding the routines of `abbreviation`.
ustring RoutineExt(const FormInHand& form, ustring_view abbreviation) {
  return FileExtGet(RoutinePrmGet(form, ustring(abbreviation) + u";"));
}

// The item-list counter of a section letter (H, B, E, T).
int& SectionCounter(ItemCounts& counts, char16_t section) {
  switch (section) {
    case u'H': return counts.Head;
    case u'B': return counts.Body;
    case u'E': return counts.EBody;
    default: return counts.Tail;
  }
}

class RowFiller {
 public:
  RowFiller(RunLog& log, FormInHand& form) : log_(log), form_(form) {}

  void Fill() {
    int phase = 1;
    for (std::size_t i = 0; i < form_.ItemList.size(); ++i) {
      const ustring prefix = UCase(Mid(form_.ItemList[i], 30, 3));
      const int entry_phase = PhaseOf(prefix);
      if (entry_phase == 0) runtime::QX_SysError(u"QXVB_Current に", 300);
      ++SectionCounter(counts_, prefix[0]);
      // Each phase's default rows come once, even when the list goes back to an earlier section.
      if (phase < entry_phase) ItemRowDefault(phase, entry_phase);
      ObjToRow(prefix, i);
    }
    if (phase < 5) ItemRowDefault(phase, 5);
  }

  std::vector<Row>& rows() { return rows_; }
  const ItemCounts& counts() const { return counts_; }

 private:
  // Room for one more row, or the run ends. Checked where a row is made, so that the further
  // elements of an option group in the last row do not count.
  void CapacityCheck() {
    if (rows_.size() < static_cast<std::size_t>(kRowCapacity)) return;
    MsgReport(log_,
              u"項目数が " + text::from_utf8(std::to_string(kRowCapacity)) +
                  u" を越えているため処理できません。",
              forms::vbCritical);
    FinishRun(log_, true);
    forms::End();
  }

  Row& NewRow() {
    Row& row = rows_.emplace_back();
    row.fill(ItemValue::null());
    return row;
  }

  void Report(ustring_view text) { MsgReport(log_, text, forms::vbExclamation); }

  // A one-character column: its missing report, and when it is not one character long its
  // length report too (an empty column gets both).
  void CheckOneCharacter(const ustring& column, ustring_view missing, ustring_view not_one) {
    if (column.empty()) Report(missing);
    if (column.size() != 1) Report(not_one);
  }

  // One row from the item-list entry `index` and its statement; an option group fills one row,
  // from its first element.
  void ObjToRow(const ustring& prefix_text, std::size_t index) {
    const ustring& entry = form_.ItemList[index];
    const ustring name = ItemFullName(entry);
    const ustring abbreviation = ItemAbbreviation(entry);
    ustring rest = index < form_.ItemRestList.size() ? form_.ItemRestList[index] : ustring();
    const ustring cls = ObjClassGet(form_, name);
    ObjIndexGet(form_, name);  // a name the control table lacks ends the run
    if (UCase(name) == last_row_name_ && IsOptionClass(cls)) return;
    last_row_name_ = UCase(name);
    CapacityCheck();

    ustring mark, in_out, type, length, digits, auto_enter, align, fixed, char_class, format, slist,
        pre_check, block;
    for (ustring* column : {&mark, &in_out, &type, &length, &digits, &auto_enter, &align, &fixed,
                            &char_class, &format, &slist, &pre_check, &block})
      SmrGetPrm(*column, rest);
    // Both the code and the Japanese name are accepted.
    type = TypeCodeToName(TypeNameToCode(type));

    if (in_out.size() != 4) Report(u"Obj 文に誤り(入出力区分が4文字でない)。");
    if (type.empty()) Report(u"Obj 文に誤り(表示形式の指定が足りない)。");
    if (length.empty()) Report(u"Obj 文に誤り(表示の長さの指定が足りない)。");
    if (digits.empty()) Report(u"Obj 文に誤り(桁数の指定が足りない)。");
    CheckOneCharacter(auto_enter, u"Obj 文に誤り(自動エンターの指定が足りない)。",
                      u"Obj 文に誤り(自動エンターの指定が1文字でない)。");
    CheckOneCharacter(align, u"Obj 文に誤り(左揃え、右揃えの指定が足りない)。",
                      u"Obj 文に誤り(左揃え、右揃えの指定が1文字でない)。");
    CheckOneCharacter(fixed, u"Obj 文に誤り(固定フォーマットの指定が足りない)。",
                      u"Obj 文に誤り(固定フォーマットの指定が1文字でない)。");
    CheckOneCharacter(char_class, u"Obj 文に誤り(基本フォーマットの指定が指定が足りない)。",
                      u"Obj 文に誤り(基本フォーマットの指定が1文字でない)。");
    if (format.empty()) Report(u"Obj 文に誤り(フォーマットの指定が足りない)。");
    if (slist.size() > 1) Report(u"選択リストに関する指定が1文字を越える)。");
    if (pre_check.size() > 1) Report(u"入力チェック前処理に関する指定が1文字を越える)。");
    if (block.size() > 1) Report(u"ブロックに関する指定が1文字を越える)。");

    Row& row = NewRow();
    row[kPrefix] = TextOrNull(Left(prefix_text, 2));
    row[kObjAbbr] = TextOrNull(abbreviation);
    row[kObjExt] = TextOrNull(RoutineExt(form_, abbreviation));
    // The statement's own columns as the column holds them, alike in the window and a batch run.
    using column_values::IsNull;
    using column_values::TableValue;
    row[kInOutM] = TableValue(kInOutM, in_out);
    row[kTypeNm] = TableValue(kTypeNm, type);
    row[kLength1] = TableValue(kLength1, length);
    row[kLength2] = TableValue(kLength2, digits);
    if (digits == u"-" || (!IsNull(row[kLength2]) && row[kLength2] == row[kLength1]))
      row[kLength2] = ItemValue::null();
    row[kAutoEnt] = TableValue(kAutoEnt, auto_enter);
    row[kAlign] = TableValue(kAlign, align);
    row[kFixed] = TableValue(kFixed, fixed);
    row[kClass] = TableValue(kClass, char_class);
    row[kFormatCh] = TextOrNull(format == u"-" ? ustring() : format);
    row[kSlistPrm] = TextOrNull(slist == u"-" ? ustring() : slist);
    row[kPreCheck] = ItemValue(pre_check.empty() || pre_check == u"-" ? ustring(u"N") : pre_check);
    row[kBlockNo] =
        ItemValue(block.empty() || block == u"-" || block == u"0" ? ustring(u"1") : block);
  }

  // The default rows of the phases from `phase` up to `target` - 1: every control of the phase's
  // prefix that no statement took (its prefix still in capitals), in screen order.
  void ItemRowDefault(int& phase, int target) {
    for (; phase < target; ++phase) {
      if (phase < 1 || phase > 4) continue;
      const ustring_view prefix = kDefaultPrefix[phase - 1];
      for (const int k : form_.ScreenOrder) {
        const ustring name = RTrim(form_.CtlTable[static_cast<std::size_t>(k)].Name);
        if (!name.starts_with(prefix)) continue;
        DefaultRow(phase, name);
      }
    }
  }

  void DefaultRow(int phase, const ustring& name) {
    CapacityCheck();
    Row& row = NewRow();
    const CtlRecord& r = form_.CtlTable[static_cast<std::size_t>(ObjIndexGet(form_, name))];
    const ustring abbreviation = Mid(name, 4);
    row[kPrefix] = TextOrNull(Left(name, 2));
    row[kObjAbbr] = TextOrNull(abbreviation);
    row[kObjExt] = TextOrNull(RoutineExt(form_, abbreviation));
    const ustring cls = UCase(r.Class);
    row[kInOutM] = ItemValue(cls == u"LABEL" ? u"0000" : u"2202");
    row[kTypeNm] = ItemValue(r.Kind == 0   ? u"名称"
                             : r.Kind == 2 ? u"数値"
                             : r.Kind == 3 ? u"日付"
                                           : u"コード");
    row[kLength1] = TextOrNull(ObjLengthGet(form_, name));
    const bool free_text = r.ClassLetter == u"N" || r.ClassLetter == u"M";
    row[kAutoEnt] = ItemValue(!free_text && r.AutoEnter != 0 ? u"A" : u"M");
    row[kAlign] = ItemValue(!free_text && r.Align != 0 ? u"R" : u"L");
    row[kFixed] = ItemValue(r.Kind == 3 || r.ClassLetter == u"Z" ? u"Y" : u"N");
    row[kClass] = TextOrNull(r.ClassLetter);
    row[kFormatCh] = TextOrNull(r.Format);
    // Controls that take no pre-check; lists and option groups take none in the head and tail.
    bool checkable = OneOf(cls, {u"TEXTBOX", u"HHHTEXT", u"TEXTBOXX", u"LABEL", u"CHECKBOX"});
    if (phase == 1 || phase == 4)
      checkable =
          checkable || OneOf(cls, {u"COMBOBOX", u"COMBOBOX2", u"LISTBOX"}) || IsOptionClass(cls);
    row[kPreCheck] = ItemValue(checkable ? u"N" : u"X");
    row[kBlockNo] = ItemValue(u"1");
    ++SectionCounter(counts_, name[0]);
  }

  RunLog& log_;
  FormInHand& form_;
  std::vector<Row> rows_;
  ItemCounts counts_;
  // Upper-cased full name of the item last placed from the list; each filling starts afresh.
  ustring last_row_name_;
};

}  // namespace

int FillRows(RunLog& log, FormInHand& form) {
  ObjScreenOrder(form);

  std::array<ItemValue, kHeadItems> head;
  head.fill(ItemValue::null());
  head[kProject] = TextOrNull(form.FormBaseName);
  head[kProjExt] = TextOrNull(RoutineExt(form, form.FormBaseName));
  head[kAppTypeN] = ItemValue(!Trim(form.AppType).empty() ? form.AppType
                              : form.Kadeon               ? ustring(u"ﾃﾞｰﾀ更新")
                                                          : ustring(u"ﾃﾞｰﾀｴﾝﾄﾘ"));

  RowFiller filler(log, form);
  filler.Fill();

  // Nothing reaches the screen before every row was made.
  const int row_count = static_cast<int>(filler.rows().size());
  ItemCounts counts = filler.counts();
  counts.Total = counts.Head + counts.Body + counts.EBody + counts.Tail;
  counts.Virtual = form.Items.Virtual;
  form.Items = counts;

  MainScreenPort& screen = log.screen();
  screen.Head(kProject, head[kProject]);
  screen.Head(kProjExt, head[kProjExt]);
  screen.Head(kAppTypeN, head[kAppTypeN]);
  screen.Rows(std::move(filler.rows()));

  SmrDetails& d = form.Details;
  if (form.FormBodyCount > 0) {
    if (d.DataC < 0) {
      // The table will hold what the screen shows: one row in one column, not none.
      d.DataC = d.BodyC = d.DenbunC = 0;
      d.BodyB = 0;
      screen.Head(kBodyC, CountValue(1));
      screen.Head(kDataC, CountValue(1));
      screen.Head(kDenbunC, CountValue(1));
    } else {
      // Columns of none are shown as they stand, for the check to refuse; the rows stay the
      // table's, over one column.
      screen.Head(kBodyC, SingleQuotient(d.BodyC + 1, std::max(d.BodyB + 1, 1)));
      screen.Head(kDataC, CountValue(d.DataC + 1));
      screen.Head(kDenbunC, d.DenbunC == d.DataC ? ItemValue::null() : CountValue(d.DenbunC + 1));
    }
  }
  if (form.FormEBodyCount > 0) {
    // The extended body likewise holds and shows one row, not none, so that the table written
    // reads back without a correction.
    if (d.EDataC < 0) d.EDataC = 0;
    if (d.EBodyC < 0) d.EBodyC = 0;
    if (d.EDenbunC < 0) d.EDenbunC = d.EDataC;
  }
  screen.Head(kBodyB, CountValue(d.BodyB + 1));
  return row_count;
}

}  // namespace qx::analysis
