/*
 * Pins down the date functions with tables of worked cases: serial numbers, calendar fields, era
 * names, parsing, text output and the clock. Expected dates are built by one helper on make_date,
 * so the other tests rest on that function being right. The era cases run through Format, because
 * the era codes are read there. The clock test changes state that outlives it and has to put the
 * real clock back at its end.
 */
#include "platform/basic/date.h"

#include <gtest/gtest.h>

#include "platform/basic/format.h"
#include "platform/text/text.h"

namespace qx::basic {
namespace {

using qx::text::from_utf8;
using qx::text::to_utf8;

// value() throws when make_date refuses the fields, so a mistyped date in a table stops the test
// instead of comparing as "no date".
Date D(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return make_date(y, m, d, h, mi, s).value();
}

TEST(DateTest, SerialsFollowTheBasicDayZero) {
  struct Case {
    Date date;
    double serial;
  } cases[] = {
      {D(1899, 12, 30), 0},        {D(1900, 1, 1), 2},      {D(1999, 12, 31), 36525},
      {D(9999, 12, 31), 2958465},  {D(100, 1, 1), -657434}, {D(1999, 12, 31, 6), 36525.25},
      {D(1899, 12, 29, 6), -1.25},
  };
  // Each pair is checked in both directions. Below day zero the time still runs forward from
  // midnight but is written away from zero: six in the morning of 1899-12-29 is day -1 with .25
  // behind it, so -1.25 and not -0.75.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(to_serial(c.date), c.serial) << c.serial;
    EXPECT_EQ(from_serial(c.serial), c.date) << c.serial;
  }
  EXPECT_FALSE(from_serial(2958466));
  EXPECT_FALSE(from_serial(-657435));
}

TEST(DateTest, CalendarFields) {
  Date d = D(2000, 2, 29, 13, 4, 5);
  EXPECT_EQ(ymd(d), (Ymd{2000, 2, 29}));
  EXPECT_EQ(Hour(d), 13);
  EXPECT_EQ(Minute(d), 4);
  EXPECT_EQ(Second(d), 5);
  // Weekdays count from Sunday as 1, so a Friday is 6 and a Saturday 7.
  EXPECT_EQ(Weekday(D(1999, 12, 31)), 6);  // a Friday
  EXPECT_EQ(Weekday(D(1899, 12, 30)), 7);
  EXPECT_EQ(day_of_year(D(2000, 12, 31)), 366);
  // 1900 divides by 100 but not by 400, so it has no 29 February. The next two lines step just
  // outside the years 100 to 9999.
  EXPECT_FALSE(make_date(1900, 2, 29));
  EXPECT_FALSE(make_date(99, 12, 31));
  EXPECT_FALSE(make_date(10000, 1, 1));
  EXPECT_EQ(add_days(D(1999, 12, 31), 1), D(2000, 1, 1));
}

TEST(DateTest, EraOnBothSidesOfEachStart) {
  struct Case {
    Date date;
    const char* gggee;  // era name and two-digit year
    const char* g_e;    // era letter and year
  } cases[] = {
      {D(1868, 9, 7), "1868", "1868"},  // before the first era: the year itself
      {D(1868, 9, 8), "明治01", "M1"},   {D(1912, 7, 29), "明治45", "M45"},
      {D(1912, 7, 30), "大正01", "T1"},  {D(1926, 12, 24), "大正15", "T15"},
      {D(1926, 12, 25), "昭和01", "S1"}, {D(1989, 1, 7), "昭和64", "S64"},
      {D(1989, 1, 8), "平成01", "H1"},   {D(2019, 4, 30), "平成31", "H31"},
      {D(2019, 5, 1), "令和01", "R1"},   {D(2020, 5, 1), "令和02", "R2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_utf8(Format(c.date, u"gggee")), c.gggee);
    EXPECT_EQ(to_utf8(Format(c.date, u"ge")), c.g_e);
  }
}

// Two-digit years split at 30: 29 is 2029 and 30 is 1930. Three digits are taken as they stand, so
// 100 is the year 100, while 0099 is the year 99 and is refused.
TEST(DateTest, ParseAcceptsThePlatformsDateTexts) {
  struct Case {
    const char* text;
    std::optional<Date> date;
  } cases[] = {
      {"1999/12/31", D(1999, 12, 31)},
      {"1999-12-31", D(1999, 12, 31)},
      {"1999.12.31", D(1999, 12, 31)},
      {"1999/1/5", D(1999, 1, 5)},
      {" 1999/12/31 ", D(1999, 12, 31)},
      {"99-12-31", D(1999, 12, 31)},
      {"99/12/31", D(1999, 12, 31)},
      {"29-01-01", D(2029, 1, 1)},
      {"30-01-01", D(1930, 1, 1)},
      {"00/02/29", D(2000, 2, 29)},
      {"100/01/01", D(100, 1, 1)},
      {"1999年12月31日", D(1999, 12, 31)},
      {"H01/01/08", D(1989, 1, 8)},
      {"h01/01/08", D(1989, 1, 8)},
      {"H06-01-01", D(1994, 1, 1)},
      {"S64/01/07", D(1989, 1, 7)},
      {"R02/05/01", D(2020, 5, 1)},
      {"M01/09/08", D(1868, 9, 8)},
      {"平10/05/01", D(1998, 5, 1)},
      {"平成1年1月8日", D(1989, 1, 8)},
      {"平成元年1月8日", D(1989, 1, 8)},
      {"令和2年5月1日", D(2020, 5, 1)},
      {"1999/12/31 10:05:03", D(1999, 12, 31, 10, 5, 3)},
      {"1999/12/31 9:05", D(1999, 12, 31, 9, 5)},
      {"19991231", std::nullopt},  // eight bare digits are no date
      {"1999/02/30", std::nullopt},
      {"1999/13/01", std::nullopt},
      {"1999/12-31", std::nullopt},
      {"1999/12", std::nullopt},
      {"0099/01/01", std::nullopt},
      {"H/01/01", std::nullopt},
      {"X01/01/01", std::nullopt},
      {"H00/01/01", std::nullopt},
      {"1999/12/31 25:00", std::nullopt},
      {"1999/12/31x", std::nullopt},
      {"12:30", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1999/ 1/ 5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_date(from_utf8(c.text)), c.date) << c.text;
}

TEST(DateTest, TextIsTheShortDateWithTimeWhenThereIsOne) {
  EXPECT_EQ(date_text(D(1999, 12, 31)), u"1999/12/31");
  EXPECT_EQ(date_text(D(1999, 1, 2, 9, 5, 3)), u"1999/01/02 9:05:03");
  // The year is padded to four digits here, whereas YYYY in Format gives 999.
  EXPECT_EQ(date_text(D(999, 1, 2)), u"0999/01/02");
}

TEST(DateTest, ClockCanBePinned) {
  SetClockForTest(D(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(Now(), D(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(Today(), D(1999, 12, 31));
  // Without this reset, later tests in the same process would still see 1999.
  SetClockForTest(std::nullopt);
  EXPECT_GE(Year(Today()), 2024);
}

}  // namespace
}  // namespace qx::basic
