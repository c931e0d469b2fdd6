// The item list the summary-table reader builds, and the routines that test and mark it.
//
// An entry has fixed columns (1-based): 1-3 the index within its section, three digits; 4-25 one
// flag per item event code 1 to 22 (code k in column k + 3; "1" set, blank not); 26-29 the element
// tag "(k) " of a head or tail item, four blanks otherwise; 30 on the full item name, whose
// abbreviation starts in column 33.
#pragma once

#include "generator/analysis/tool/form_in_hand.h"
#include "generator/analysis/tool/run_log.h"

namespace qx::analysis {

inline constexpr int kItemEventCodes = 22;

// An entry: the section index, no event flags, the tag (cut or padded to four characters) and the
// full name.
ustring ItemEntry(int section_index, ustring_view tag, ustring_view full_name);
// Column 30 on, and column 33 on, of an entry.
ustring ItemFullName(ustring_view entry);
ustring ItemAbbreviation(ustring_view entry);

// Reports each item whose abbreviation is the form's base name and each pair of items sharing an
// abbreviation under different full names (style 48); true when anything was reported.
bool ItemNameCheck(RunLog& log, FormInHand& form);
// Sets the flag of the event code (1 to 22) in every entry of the abbreviation (case-blind).
// Another code changes nothing.
void ItemEventSet(FormInHand& form, ustring_view abbreviation, int code);
// The flag of the code in the first entry of the abbreviation; false when there is none.
bool ItemEventTest(const FormInHand& form, ustring_view abbreviation, int code);
// The section index of the first entry of the full name (case-blind); -1 when there is none.
int ItemListIndex(const FormInHand& form, ustring_view full_name);
// The first key k (1 to 24) whose FuncKeyTable entry is the event name, case-blind and blanks
// included; -1 when no key carries it. An empty entry and "-" carry no event.
int FuncKeyIndex(const FormInHand& form, ustring_view event_name);

}  // namespace qx::analysis
