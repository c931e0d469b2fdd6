/*
 * Lays out and reads the fixed-column text entries of tool.ItemList: a three-digit section index,
 * one flag per event code, a four-character tag, then the full name. ItemEntry builds an entry and
 * the other item functions cut it up again by column, so a change of layout has to reach all of
 * them. Names are compared without regard to case. FuncKeyIndex stands apart and searches
 * tool.FuncKeyTable.
 */
#include "generator/analysis/item_list.h"

#include <cstdio>

#include "generator/analysis/run_log.h"
#include "platform/basic/variant.h"

namespace qx::analysis {

using text::Mid;
using text::UCase;

namespace {

// Columns count from 1. Three digits, the flags and four tag characters put the name at 30 only
// while kItemEventCodes is 22 (3 + 22 + 4 = 29). The abbreviation skips three more characters, so
// HD_CODE gives CODE.
constexpr long kFullNameColumn = 30, kAbbreviationColumn = 33;

bool SameText(ustring_view a, ustring_view b) { return UCase(a) == UCase(b); }

const ustring kClashNote = u"\r\n★このために、文法エラーが含まれたプログラムを生成する場合があります。";

}  // namespace

ustring ItemEntry(int section_index, ustring_view tag, ustring_view full_name) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", section_index);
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

bool ItemNameCheck(Tool& tool) {
  bool reported = false;
  const std::vector<ustring>& list = tool.ItemList;
  for (const ustring& entry : list) {
    if (SameText(ItemAbbreviation(entry), tool.FormBaseName)) {
      MsgReport(tool,
                u"項目名が画面オブジェクトの略称と重なっています。(" + ItemFullName(entry) + u")" +
                    kClashNote,
                48);
      reported = true;
    }
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // Each pair is compared once, so three different names with one abbreviation give three
    // reports.
    for (size_t j = i + 1; j < list.size(); ++j) {
      if (!SameText(ItemAbbreviation(list[i]), ItemAbbreviation(list[j]))) continue;
      if (SameText(ItemFullName(list[i]), ItemFullName(list[j]))) continue;  // one option group
      MsgReport(tool,
                u"項目名（略称）が重なっています。(" + ItemFullName(list[i]) + u", " +
                    ItemFullName(list[j]) + u")" + kClashNote,
                48);
      reported = true;
    }
  }
  return reported;
}

void ItemEventSet(Tool& tool, ustring_view abbreviation, int code) {
  // A code outside the flags would overwrite the index or the tag.
  if (code < 1 || code > kItemEventCodes) return;
  for (ustring& entry : tool.ItemList) {
    if (!SameText(ItemAbbreviation(entry), abbreviation) || entry.size() < 25) continue;
    // Code 1 lands on offset 3, right after the index digits, and code 22 on offset 24, hence the
    // minimum size of 25.
    entry[static_cast<size_t>(code) + 2] = u'1';
  }
}

bool ItemEventTest(const Tool& tool, ustring_view abbreviation, int code) {
  if (code < 1 || code > kItemEventCodes) return false;
  for (const ustring& entry : tool.ItemList) {
    // The first entry of the abbreviation decides, because ItemEventSet marks the others along
    // with it.
    if (SameText(ItemAbbreviation(entry), abbreviation))
      return entry.size() >= 25 && entry[static_cast<size_t>(code) + 2] == u'1';
  }
  return false;
}

int ItemListIndex(const Tool& tool, ustring_view full_name) {
  for (const ustring& entry : tool.ItemList) {
    if (SameText(ItemFullName(entry), full_name))
      return static_cast<int>(basic::Val(Mid(entry, 1, 3)));
  }
  return -1;
}

int FuncKeyIndex(const Tool& tool, ustring_view event_name) {
  const ustring wanted = UCase(event_name);
  for (size_t k = 0; k < tool.FuncKeyTable.size(); ++k) {
    const ustring& entry = tool.FuncKeyTable[k];
    if (entry.empty() || entry == u"-") continue;  // no event bound
    // Keys are numbered from 1: table entry 0 answers 1.
    if (UCase(entry) == wanted) return static_cast<int>(k) + 1;
  }
  return -1;
}

}  // namespace qx::analysis
