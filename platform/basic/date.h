// Dates as the Basic language holds them, the Japanese eras and the one clock of the programs.
//
// A Date is a day number plus the seconds of that day. The day number is the Basic serial day
// (0 = 1899-12-30), so CDbl of a date and a date made from a number agree with the Basic language.
// Valid dates run from 100-01-01 to 9999-12-31 (proleptic Gregorian calendar).
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx::basic {

struct Date {
  std::int32_t day = 0;     // Basic serial day: 0 = 1899-12-30, negative before it
  std::int32_t second = 0;  // seconds since midnight, 0..86399
  friend auto operator<=>(const Date&, const Date&) = default;
};

struct Ymd {
  int year = 0, month = 0, day = 0;
  friend auto operator<=>(const Ymd&, const Ymd&) = default;
};

constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;

// A valid date (nullopt for a day that does not exist or lies outside 100..9999).
std::optional<Date> make_date(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
Ymd ymd(Date d);
int Year(Date d);
int Month(Date d);
int Day(Date d);
int Hour(Date d);
int Minute(Date d);
int Second(Date d);
// 1 = Sunday ... 7 = Saturday.
int Weekday(Date d);
// Day of the year, 1-based.
int day_of_year(Date d);

// Serial number as the Basic language has it: whole days since 1899-12-30 plus the fraction of the
// day; a negative serial keeps its fraction positive in time (-1.25 is 1899-12-29 06:00).
double to_serial(Date d);
std::optional<Date> from_serial(double serial);
// Moves by whole days (nullopt outside the valid range).
std::optional<Date> add_days(Date d, long days);

// ---- eras -----------------------------------------------------------------------------------

struct Era {
  char16_t letter;           // M T S H R
  std::u16string_view name;  // 明治 ...
  Ymd start;                 // first day of the era
};
// The era table, oldest first.
const Era* eras();
int era_count();
// The era a date falls in; nullptr before 1868-09-08.
const Era* era_of(Date d);
// Year within the era (1 for the starting year); for a date before the first era, the year itself.
int era_year(Date d);
// Era by its letter (either case) or by its name or the name's first character.
const Era* find_era(std::u16string_view letter_or_name);

// ---- text of dates --------------------------------------------------------------------------

// Reads a date text as the platform does: "YYYY/MM/DD", "YYYY-MM-DD", "YY/MM/DD", "YY-MM-DD"
// (two-digit years: 00-29 are 20xx, 30-99 are 19xx), "1999年12月31日", era texts such as
// "H01/01/08", "平10/05/01", "平成1年1月8日", "平成元年1月8日", each optionally followed by a time
// "h:mm[:ss]". Blanks around the text are allowed. Eight bare digits are not a date.
std::optional<Date> parse_date(std::u16string_view text);

// The short date "YYYY/MM/DD", followed by " H:mm:ss" when the date carries a time.
std::u16string date_text(Date d);

// ---- the clock --------------------------------------------------------------------------------

// Local date and time now, from the one clock of the programs.
Date Now();
// Now() without its time.
Date Today();
// Pins the clock (tests); nullopt gives it back to the system clock.
void SetClockForTest(std::optional<Date> now);

}  // namespace qx::basic
