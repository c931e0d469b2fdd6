/*
 * Keeps the form's control records sorted by upper-cased name and answers lookups over them.
 * ObjAppendSub is the way in: it checks a staged record against the naming rules, then inserts it,
 * merges it into an option group or drops it. The lookups scan from the front and take the first
 * match, so the sort order decides between several candidates. ObjScreenOrder leaves the table
 * alone and fills a separate list of positions, which has to be rebuilt after an insertion.
 */
#include "generator/analysis/read/ctl_table.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "runtime/runtime.h"

namespace qx::analysis {

using text::Left;
using text::Mid;
using text::RTrim;
using text::UCase;

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";

ustring PrefixOf(ustring_view name) { return UCase(Left(name, 3)); }
ustring AbbreviationOf(ustring_view name) { return UCase(Mid(name, 4)); }

// The stored name as the lookups see it: upper-cased, without trailing blanks.
ustring LookupKey(const CtlRecord& r) { return UCase(RTrim(r.Name)); }

// The first record answering to `name`; -1 when none does.
int FindFirst(const FormInHand& form, ustring_view name) {
  // Only the stored name is trimmed, so a name passed with trailing blanks finds nothing.
  const ustring key = UCase(name);
  for (std::size_t k = 0; k < form.CtlTable.size(); ++k)
    if (LookupKey(form.CtlTable[k]) == key) return static_cast<int>(k);
  return -1;
}

// The first record whose abbreviation is `abbreviation` and whose prefix `accept` takes.
template <class Accept>
const CtlRecord* FindByAbbreviation(const FormInHand& form, ustring_view abbreviation,
                                    Accept accept) {
  // The table is sorted by name, so with CM_END and MN_END both accepted the answer is CM_END.
  const ustring key = UCase(abbreviation);
  for (const CtlRecord& r : form.CtlTable) {
    const ustring name = RTrim(r.Name);
    if (AbbreviationOf(name) == key && accept(PrefixOf(name))) return &r;
  }
  return nullptr;
}

// An option button joins the group record `group`: the group keeps the highest index.
void JoinOptionGroup(RunLog& log, CtlRecord& group, const CtlRecord& button) {
  // Buttons with Index 0, 1 and 2 leave one record with Index 2.
  if (button.Index > group.Index) group.Index = button.Index;
  if (UCase(button.Container) != UCase(group.Container))
    MsgReport(log, u"オブジェクト " + button.Name + u" が同一のフレームに含まれていません。", 16);
}

void CheckOptionFrame(RunLog& log, FormInHand& form, const CtlRecord& s,
                      ustring_view abbreviation) {
  // An option button HD_SEX belongs in a frame FM_SEX. The abbreviation must arrive upper-cased,
  // since it is compared with the upper-cased container.
  const ustring container = UCase(s.Container);
  if (container == UCase(form.FormObjectName)) {
    MsgReport(log, u"オブジェクト " + s.Name + u" がフレームに含まれていません。", 16);
  } else if (container != u"FM_" + ustring(abbreviation)) {
    MsgReport(log,
              u"オブジェクト " + s.Name + u" のフレーム " + s.Container +
                  u" の名前が規約に合っていません。",
              48);
  }
}

}  // namespace

void ObjAppendSub(RunLog& log, FormInHand& form, const CtlRecord& staged) {
  const ustring& n = staged.Name;
  if (n.empty()) runtime::QX_SysError(u"ObjAppendSub に", 950);
  const ustring p = PrefixOf(n);
  const ustring a = AbbreviationOf(n);
  const ustring key = UCase(n);
  const bool option = IsOptionClass(staged.Class);
  if (option) CheckOptionFrame(log, form, staged, a);

  const bool array_prefix = OneOf(p, {u"CM_", u"MN_", u"LB_"});
  // Abbreviation clashes are looked for only with an empty AnalysisMode and a prefix other than
  // these four. The loop exempts stored records of the same four prefixes.
  const bool clash_checked =
      log.Settings.AnalysisMode.empty() && !OneOf(p, {u"CS_", u"FM_", u"IM_", u"LB_"});
  std::vector<CtlRecord>& table = form.CtlTable;
  // The records of this name, a run of the sorted table; the clash check alone needs the rest.
  const auto by_name = [](const CtlRecord& r, const ustring& k) { return UCase(r.Name) < k; };
  const auto name_by = [](const ustring& k, const CtlRecord& r) { return k < UCase(r.Name); };
  // Still the right place when the insertion comes, because the loop changes at most a record's
  // Index and never the number or order of records.
  const std::size_t run_end =
      std::upper_bound(table.begin(), table.end(), key, name_by) - table.begin();
  const std::size_t first =
      clash_checked ? 0
                    : std::lower_bound(table.begin(), table.end(), key, by_name) - table.begin();
  const std::size_t last = clash_checked ? table.size() : run_end;
  for (std::size_t k = first; k < last; ++k) {
    CtlRecord& r = table[k];
    if (UCase(r.Name) == key) {
      if (staged.Index != -1 && array_prefix) continue;  // each element gets its own record
      // A name may come twice only as an array: both records need an Index other than -1 and the
      // same class. HD_A without an index beside HD_A(0) is reported and dropped.
      if (staged.Index == -1 || r.Index == -1 || UCase(staged.Class) != UCase(r.Class)) {
        // Only the quiet mode drops a duplicate without a word: it would vanish without trace.
        if (log.Settings.AnalysisMode != u"MsgLess")
          MsgReport(log,
                    u"モジュール " + staged.Module + u" のオブジェクトの名前 " + n +
                        u" が重複しています。" + ustring(kMayNotCompileNote),
                    48);
        return;
      }
      if (option) {
        JoinOptionGroup(log, r, staged);
        return;
      }
      // A further element of a control array that is no option button also gets its own record.
      continue;
    }
    if (!clash_checked) continue;
    const ustring rp = PrefixOf(r.Name);
    if (AbbreviationOf(r.Name) != a || OneOf(rp, {u"CS_", u"FM_", u"IM_", u"LB_"})) continue;
    // CM_ and MN_ may share an abbreviation. For other pairs the report below does not in itself
    // keep the staged record out of the table.
    if ((p == u"CM_" && rp == u"MN_") || (p == u"MN_" && rp == u"CM_")) continue;
    MsgReport(log,
              u"モジュール " + staged.Module + u" のオブジェクト " + n + u" のコントロール略称が " +
                  r.Name + u" と重複しています。" + ustring(kCrLf) +
                  u"コントロール名を変更してください。",
              48);
  }

  // After every record of an equal or smaller name: equal names keep their insertion order.
  CtlRecord record = staged;
  // Only the prefix is stored upper-cased, so hd_Code becomes HD_Code. The sort compares
  // upper-cased names and is not affected.
  record.Name = p + Mid(n, 4);
  table.insert(table.begin() + static_cast<std::ptrdiff_t>(run_end), std::move(record));
}

bool ObjExists(const FormInHand& form, ustring_view name) { return FindFirst(form, name) >= 0; }

// The position counts from 0 and holds only until the next insertion, which shifts the records
// behind it.
int ObjIndexGet(const FormInHand& form, ustring_view name) {
  const int k = FindFirst(form, name);
  if (k < 0) runtime::QX_SysError(u"ObjIndexGet に", 973);
  return k;
}

// An empty text means that the control is missing; a control of length 0 gives "0".
ustring ObjLengthGet(const FormInHand& form, ustring_view name) {
  const int k = FindFirst(form, name);
  return k < 0 ? ustring() : text::from_utf8(std::to_string(form.CtlTable[k].DispLen));
}

ustring ObjClassGet(const FormInHand& form, ustring_view name) {
  const int k = FindFirst(form, name);
  return k < 0 ? ustring() : UCase(form.CtlTable[k].Class);
}

int ObjMaxIndexGet(const FormInHand& form, ustring_view name) {
  const ustring key = UCase(name);
  bool found = false;
  int highest = -1;
  for (const CtlRecord& r : form.CtlTable) {
    if (LookupKey(r) != key) continue;
    found = true;
    // The elements of an array may have a record each, so the search goes on after the first
    // match. The answer stays -1 for a control without an index.
    highest = std::max<int>(highest, r.Index);
  }
  if (!found) runtime::QX_SysError(u"ObjMaxIndexGet に", 971);
  return highest;
}

ustring ObjPrefixGet(const FormInHand& form, ustring_view abbreviation) {
  const CtlRecord* r = FindByAbbreviation(form, abbreviation, [](ustring_view prefix) {
    return !OneOf(prefix, {u"CS_", u"FM_", u"LB_"});
  });
  return r ? PrefixOf(r->Name) : ustring();
}

ustring ObjFullName(const FormInHand& form, ustring_view abbreviation) {
  const CtlRecord* r = FindByAbbreviation(form, abbreviation, [](ustring_view prefix) {
    return OneOf(prefix,
                 {u"HD_", u"HV_", u"BD_", u"BV_", u"ED_", u"EV_", u"TL_", u"TV_", u"CM_", u"MN_"});
  });
  return r ? RTrim(r->Name) : ustring();
}

void ObjScreenOrder(FormInHand& form) {
  const std::vector<CtlRecord>& table = form.CtlTable;
  // Cut once in advance, because the double loop below compares prefixes pair by pair.
  std::vector<ustring> prefixes;
  prefixes.reserve(table.size());
  for (const CtlRecord& r : table) prefixes.push_back(PrefixOf(r.Name));

  std::vector<int>& order = form.ScreenOrder;
  order.resize(table.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  // A selection by exchange within each prefix: top to bottom, then left to right; records at
  // the same place keep their places.
  for (std::size_t k = 0; k < order.size(); ++k) {
    const ustring& prefix = prefixes[order[k]];
    float t = table[order[k]].Top;
    float l = table[order[k]].Left;
    for (std::size_t j = k + 1; j < order.size(); ++j) {
      const CtlRecord& r = table[order[j]];
      // Exchanges stay within one prefix, so a slot that starts with an HD_ record also ends with
      // one.
      if (prefixes[order[j]] != prefix) continue;
      if (r.Top < t || (r.Top == t && r.Left < l)) {
        std::swap(order[k], order[j]);
        // The reference is bound to the table's record and not to the slot, so after the exchange
        // it still names the record that is now at k.
        t = r.Top;
        l = r.Left;
      }
    }
  }
}

}  // namespace qx::analysis
