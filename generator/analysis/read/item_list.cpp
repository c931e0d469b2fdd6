#include "generator/analysis/read/item_list.h"

#include <cstdio>
#include <map>
#include <vector>

#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/basic/variant.h"

namespace qx::analysis {

using text::Mid;
using text::UCase;

namespace {

constexpr long kFullNameColumn = 30, kAbbreviationColumn = 33;

bool SameText(ustring_view a, ustring_view b) { return UCase(a) == UCase(b); }

const ustring kClashNote(kMayNotCompileNote);

}  // namespace

ustring ItemEntry(int section_index, ustring_view tag, ustring_view full_name) {
  // Three digits, so that the columns after them keep their places: the elements of a large
  // option group run past index 999.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", section_index % 1000);
  ustring entry(digits, digits + std::char_traits<char>::length(digits));
  entry += ustring(kItemEventCodes, u' ');
  ustring four(tag.substr(0, 4));
  four.resize(4, u' ');
  entry += four;
  entry += full_name;
  return entry;
}

ustring ItemFullName(ustring_view entry) { return Mid(entry, kFullNameColumn); }
ustring ItemAbbreviation(ustring_view entry) { return Mid(entry, kAbbreviationColumn); }

bool ItemNameCheck(RunLog& log, FormInHand& form) {
  bool reported = false;
  const std::vector<ustring>& list = form.ItemList;
  for (const ustring& entry : list) {
    if (SameText(ItemAbbreviation(entry), form.FormBaseName)) {
      MsgReport(log,
                u"項目名が画面オブジェクトの略称と重なっています。(" + ItemFullName(entry) + u")" +
                    kClashNote,
                48);
      reported = true;
    }
  }
  // The pairs in the order i < j, found through the entries of each abbreviation; within one,
  // a run of the same full name (an option group's elements) is passed in one step, so the work
  // grows with the entries and the reports, not with the pairs.
  const size_t n = list.size();
  std::vector<ustring> abbreviation(n), full_name(n);
  std::map<ustring, std::vector<size_t>> by_abbreviation;
  for (size_t i = 0; i < n; ++i) {
    abbreviation[i] = UCase(ItemAbbreviation(list[i]));
    full_name[i] = UCase(ItemFullName(list[i]));
    by_abbreviation[abbreviation[i]].push_back(i);
  }
  std::vector<size_t> place(n), run_end(n);  // an entry's place in its group; the end of its run
  for (const auto& [key, group] : by_abbreviation) {
    for (size_t k = group.size(); k-- > 0;) {
      place[group[k]] = k;
      const bool same_as_next =
          k + 1 < group.size() && full_name[group[k + 1]] == full_name[group[k]];
      run_end[group[k]] = same_as_next ? run_end[group[k + 1]] : k + 1;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const std::vector<size_t>& group = by_abbreviation[abbreviation[i]];
    for (size_t k = place[i] + 1; k < group.size();) {
      const size_t j = group[k];
      if (full_name[j] == full_name[i]) {  // one option group
        k = run_end[j];
        continue;
      }
      MsgReport(log,
                u"項目名（略称）が重なっています。(" + ItemFullName(list[i]) + u", " +
                    ItemFullName(list[j]) + u")" + kClashNote,
                48);
      reported = true;
      ++k;
    }
  }
  return reported;
}

void ItemEventSet(FormInHand& form, ustring_view abbreviation, int code) {
  // A code outside the flags would overwrite the index or the tag.
  if (code < 1 || code > kItemEventCodes) return;
  for (ustring& entry : form.ItemList) {
    if (!SameText(ItemAbbreviation(entry), abbreviation) || entry.size() < 25) continue;
    entry[static_cast<size_t>(code) + 2] = u'1';
  }
}

bool ItemEventTest(const FormInHand& form, ustring_view abbreviation, int code) {
  if (code < 1 || code > kItemEventCodes) return false;
  for (const ustring& entry : form.ItemList) {
    if (SameText(ItemAbbreviation(entry), abbreviation))
      return entry.size() >= 25 && entry[static_cast<size_t>(code) + 2] == u'1';
  }
  return false;
}

int ItemListIndex(const FormInHand& form, ustring_view full_name) {
  for (const ustring& entry : form.ItemList) {
    if (SameText(ItemFullName(entry), full_name))
      return static_cast<int>(basic::Val(Mid(entry, 1, 3)));
  }
  return -1;
}

int FuncKeyIndex(const FormInHand& form, ustring_view event_name) {
  const ustring wanted = UCase(event_name);
  for (size_t k = 0; k < form.FuncKeyTable.size(); ++k) {
    const ustring& entry = form.FuncKeyTable[k];
    if (entry.empty() || entry == u"-") continue;  // no event bound
    if (UCase(entry) == wanted) return static_cast<int>(k) + 1;
  }
  return -1;
}

}  // namespace qx::analysis
