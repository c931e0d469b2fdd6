// Format$ of the Basic language, for the number, date and era formats the programs use.
#pragma once

#include <string>
#include <string_view>

#include "platform/basic/variant.h"

namespace qx::basic {

// Formats a value as the Basic Format$ does.
//
// Number formats: "0" a digit always shown, "#" a digit shown when there is one, "." the point
// (shown even with no decimal place after it: "#,##0." gives "1,234."), "," between digit places
// groups thousands, "\x" and "..." literals, other characters as they are. Up to four ";" sections:
// positive; negative (shown without its sign); zero; Null. The value is rounded half away from zero
// to the places of the format. With one section a negative value gets a leading "-" (in front of
// any literal), unless it rounds to zero.
//
// Date formats (letters in any case): yyyy, yy, y (day of the year), m/mm month (minutes after an
// hour), d/dd, h/hh, n/nn, s/ss, and the era codes g (era letter M T S H R), gg (first character
// of the era name), ggg (era name), e (era year), ee (era year, two digits). Before the first era
// the era names are empty and e/ee give the year itself.
//
// A numeric text under a number format is formatted as a number, a date text under a date format
// as a date; any other text comes back unchanged. Null without a fourth section gives "", Empty
// gives "". An empty format gives the CStr text.
ustring Format(const Variant& v, ustring_view fmt = {});

// True when the format (its first section) is a date format rather than a number format.
bool is_date_format(ustring_view fmt);

}  // namespace qx::basic
