/*
 * Converts between calendar dates and serial day numbers, and reads and writes dates as text,
 * Japanese eras included. make_date checks the parts and packs them into a Date by way of
 * days_from_civil; ymd goes back through civil_from_days, and the part readers, era functions and
 * date_text build on it. parse_date walks a Reader over the text, settles the year, then leaves
 * the check of the parts to make_date. The only state that changes is g_clock: while it is set,
 * Now and Today answer from it.
 */
#include "platform/basic/date.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace qx::basic {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr long days_from_civil(long y, int m, int d) {
  // Years are counted from March, so a leap day falls at the end and one formula covers the month
  // lengths. January and February belong to the year before: 1970-01-01 gives y 1969, era 4, doy
  // 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Ymd civil_from_days(long z) {
  z += 719468;
  // Division truncates toward zero, so negative days are shifted first to keep doe within
  // 0..146096: z = -1 gives era -1 and doe 146096.
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Ymd{static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

// This is -25569: adding it turns a serial day into days since 1970, subtracting it goes the other
// way.
constexpr long kDay0 = days_from_civil(1899, 12, 30);
constexpr long kFirstDay = days_from_civil(kMinYear, 1, 1) - kDay0;
constexpr long kLastDay = days_from_civil(kMaxYear, 12, 31) - kDay0;

int days_in_month(int y, int m) {
  // m indexes the table and must be 1..12; make_date tests the month before it calls this.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

const Era kEras[] = {
    {u'M', u"明治", {1868, 9, 8}}, {u'T', u"大正", {1912, 7, 30}}, {u'S', u"昭和", {1926, 12, 25}},
    {u'H', u"平成", {1989, 1, 8}}, {u'R', u"令和", {2019, 5, 1}},
};

std::optional<Date> g_clock;

// ---- a small reader over the date text ----

struct Reader {
  std::u16string_view s;
  size_t i = 0;
  bool done() const { return i >= s.size(); }
  char16_t peek() const { return done() ? u'\0' : s[i]; }
  bool take(char16_t c) {
    if (peek() != c) return false;
    ++i;
    return true;
  }
  // 1..max_len digits; -1 when none.
  int number(size_t max_len, size_t* len = nullptr) {
    // The length limit also splits runs of digits: of "20240101" the year takes "2024", and the
    // "0" after it then fails as a separator.
    size_t start = i;
    int v = 0;
    while (!done() && s[i] >= u'0' && s[i] <= u'9' && i - start < max_len)
      v = v * 10 + (s[i++] - u'0');
    if (len) *len = i - start;
    return i == start ? -1 : v;
  }
  void blanks() {
    while (!done() && (s[i] == u' ' || s[i] == u'\t')) ++i;
  }
};

int window_year(int yy) { return yy < 30 ? 2000 + yy : 1900 + yy; }

// "y/m/d" with one separator ("/", "-" or "."), or "y年m月d日"; after an era also "元年". The
// year comes back as read, with its digit count.
bool read_ymd(Reader& r, bool era, int& y, size_t& ylen, int& m, int& d) {
  if (era && r.s.substr(r.i).starts_with(u"元")) {
    ++r.i;
    y = 1;
    ylen = 1;
  } else {
    y = r.number(4, &ylen);
    if (y < 0) return false;
  }
  char16_t sep = r.peek();
  if (sep == u'年') {
    ++r.i;
    r.blanks();
    if ((m = r.number(2)) < 0 || !r.take(u'月')) return false;
    r.blanks();
    if ((d = r.number(2)) < 0 || !r.take(u'日')) return false;
    return true;
  }
  if (sep != u'/' && sep != u'-' && sep != u'.') return false;
  ++r.i;
  if ((m = r.number(2)) < 0 || !r.take(sep)) return false;
  return (d = r.number(2)) >= 0;
}

bool read_time(Reader& r, int& h, int& mi, int& sec) {
  h = r.number(2);
  if (h < 0 || !r.take(u':') || (mi = r.number(2)) < 0) return false;
  sec = 0;
  // Seconds may be left out, but a second colon needs digits: "1:02" reads, "1:02:" fails.
  if (r.take(u':') && (sec = r.number(2)) < 0) return false;
  return h < 24 && mi < 60 && sec < 60;
}

}  // namespace

std::optional<Date> make_date(int year, int month, int day, int hour, int minute, int second) {
  if (year < kMinYear || year > kMaxYear || month < 1 || month > 12 || day < 1 ||
      day > days_in_month(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59)
    return std::nullopt;
  return Date{static_cast<std::int32_t>(days_from_civil(year, month, day) - kDay0),
              hour * 3600 + minute * 60 + second};
}

Ymd ymd(Date d) { return civil_from_days(d.day + kDay0); }
int Year(Date d) { return ymd(d).year; }
int Month(Date d) { return ymd(d).month; }
int Day(Date d) { return ymd(d).day; }
int Hour(Date d) { return d.second / 3600; }
int Minute(Date d) { return d.second / 60 % 60; }
int Second(Date d) { return d.second % 60; }
// 1899-12-30 (day 0) was a Saturday.
int Weekday(Date d) { return static_cast<int>(((d.day + 6) % 7 + 7) % 7) + 1; }
int day_of_year(Date d) {
  return static_cast<int>(d.day + kDay0 - days_from_civil(Year(d), 1, 1)) + 1;
}

double to_serial(Date d) {
  double frac = d.second / 86400.0;
  // The fraction points away from zero on both sides: day -1 at 18:00 is -1.75, and trunc in
  // from_serial finds day -1 again.
  return d.day >= 0 ? d.day + frac : d.day - frac;
}

std::optional<Date> from_serial(double serial) {
  if (!std::isfinite(serial)) return std::nullopt;
  // Everything between -1 and 1 truncates to day 0, so -0.25 and 0.25 both read as day 0 at 06:00.
  double whole = std::trunc(serial);
  // Tested while still a double, because converting a huge value to long would be undefined.
  if (whole < kFirstDay || whole > kLastDay) return std::nullopt;
  long seconds = std::lround(std::fabs(serial - whole) * 86400.0);
  long day = static_cast<long>(whole);
  if (seconds >= 86400) {  // rounding reached the next midnight
    seconds = 0;
    day += serial < 0 ? -1 : 1;
    if (day < kFirstDay || day > kLastDay) return std::nullopt;
  }
  return Date{static_cast<std::int32_t>(day), static_cast<std::int32_t>(seconds)};
}

std::optional<Date> add_days(Date d, long days) {
  long day = d.day + days;
  if (day < kFirstDay || day > kLastDay) return std::nullopt;
  return Date{static_cast<std::int32_t>(day), d.second};
}

const Era* eras() { return kEras; }
int era_count() { return static_cast<int>(std::size(kEras)); }

// Searches from the newest era back, so the first start not after the date wins: 1989-01-07 is
// before 平成 and lands in 昭和.
const Era* era_of(Date d) {
  Ymd v = ymd(d);
  for (int k = era_count() - 1; k >= 0; --k)
    if (v >= kEras[k].start) return &kEras[k];
  return nullptr;
}

int era_year(Date d) {
  const Era* e = era_of(d);
  // 1989-01-07 is 昭和 64 (1989 - 1926 + 1); the next day is 平成 1.
  return e ? Year(d) - e->start.year + 1 : Year(d);
}

const Era* find_era(std::u16string_view key) {
  for (const Era& e : kEras) {
    if (key.size() == 1 &&
        (key[0] == e.letter || key[0] == e.letter + (u'a' - u'A') || key[0] == e.name[0]))
      return &e;
    if (key == e.name) return &e;
  }
  return nullptr;
}

std::optional<Date> parse_date(std::u16string_view text) {
  Reader r{text};
  r.blanks();
  // An era: its letter, its name, or the first character of its name.
  const Era* era = nullptr;
  // Two characters go first so that 平成 is consumed whole. The other way round 平 would match alone
  // and leave 成 where the year is expected.
  for (size_t len : {2, 1}) {
    if (r.s.size() - r.i >= len && (era = find_era(r.s.substr(r.i, len)))) {
      r.i += len;
      break;
    }
  }
  int y, m, d;
  size_t ylen;
  if (!read_ymd(r, era != nullptr, y, ylen, m, d)) return std::nullopt;
  if (era) {
    if (y < 1) return std::nullopt;
    // Year 1 is the starting year itself: H10 gives 10 + 1989 - 1 = 1998.
    y += era->start.year - 1;
  } else if (ylen <= 2) {
    y = window_year(y);
  } else if (ylen == 3 && y < kMinYear) {
    return std::nullopt;
  }
  int h = 0, mi = 0, sec = 0;
  // Remembered to demand a blank before the time: in "2000/1/212:00" the day takes "21", "2:00"
  // follows at once, and the text is refused.
  size_t before = r.i;
  r.blanks();
  if (!r.done()) {
    if (r.i == before || !read_time(r, h, mi, sec)) return std::nullopt;
    r.blanks();
    if (!r.done()) return std::nullopt;
  }
  return make_date(y, m, d, h, mi, sec);
}

std::u16string date_text(Date d) {
  Ymd v = ymd(d);
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", v.year, v.month, v.day);
  if (d.second != 0)
    n += std::snprintf(buf + n, sizeof buf - n, " %d:%02d:%02d", Hour(d), Minute(d), Second(d));
  return std::u16string(buf, buf + n);
}

Date Now() {
  if (g_clock) return *g_clock;
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_sec can be 60 in a leap second. make_date would refuse that and value_or would then yield
  // day 0, so it is held at 59.
  return make_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                   tm.tm_sec > 59 ? 59 : tm.tm_sec)
      .value_or(Date{});
}

Date Today() { return Date{Now().day, 0}; }

void SetClockForTest(std::optional<Date> now) { g_clock = now; }

}  // namespace qx::basic
