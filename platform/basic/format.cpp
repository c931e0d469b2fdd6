/*
 * Turns a value into text by a Basic format string. Format picks the path: empty and Null values
 * are settled first, a first section with date codes leads through date_of to format_date, text
 * that is no number comes back as it is, and the rest goes to format_number. That one picks a
 * section by sign, rounds to its places and has layout_number set the digits into its tokens.
 * Sections are views into the caller's format string and hold only as long as it does.
 */
#include "platform/basic/format.h"

#include <algorithm>
#include <vector>

#include "platform/basic/decimal.h"

namespace qx::basic {

using detail::Decimal;

namespace {

char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c; }

// Calls `each(c, literal)` for every character of a section, with "\x" and "..." read as literals.
template <class F>
void scan(ustring_view sec, F each) {
  // The flag keeps a quoted or escaped "0" from being taken as a digit place. A quote that is
  // never closed runs to the end of the section, and a lone backslash at the end is passed on as
  // an ordinary character.
  for (size_t i = 0; i < sec.size(); ++i) {
    if (sec[i] == u'\\' && i + 1 < sec.size()) {
      each(sec[++i], true);
    } else if (sec[i] == u'"') {
      while (++i < sec.size() && sec[i] != u'"') each(sec[i], true);
    } else {
      each(sec[i], false);
    }
  }
}

std::vector<ustring_view> sections(ustring_view fmt) {
  std::vector<ustring_view> out;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < fmt.size(); ++i) {
    // Steps over the escaped character, so "\;" does not split. Inside quotes a backslash is
    // plain, as it is in scan.
    if (fmt[i] == u'\\' && !quoted) {
      ++i;
    } else if (fmt[i] == u'"') {
      quoted = !quoted;
    } else if (fmt[i] == u';' && !quoted) {
      out.push_back(fmt.substr(start, i - start));
      start = i + 1;
    }
  }
  // The rest is added even when empty, so there is always a first section and callers use secs[0]
  // without a check.
  out.push_back(fmt.substr(start));
  return out;
}

ustring literal_text(ustring_view sec) {
  ustring out;
  scan(sec, [&](char16_t c, bool) { out += c; });
  return out;
}

void put_number(ustring& out, int v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  out.append(s.begin(), s.end());
}

// ---- numbers ----

struct Token {
  enum Type { Zero, Hash, Point, Comma, Literal } type;
  char16_t c;
};

std::vector<Token> number_tokens(ustring_view sec) {
  std::vector<Token> t;
  bool point = false;
  scan(sec, [&](char16_t c, bool literal) {
    if (literal) return t.push_back({Token::Literal, c});
    switch (c) {
      case u'0': return t.push_back({Token::Zero, c});
      case u'#': return t.push_back({Token::Hash, c});
      case u',': return t.push_back({Token::Comma, c});
      case u'.':
        // The first point divides the section; a later one falls through and is shown as a
        // literal.
        if (!point) {
          point = true;
          return t.push_back({Token::Point, c});
        }
        [[fallthrough]];
      default: return t.push_back({Token::Literal, c});
    }
  });
  return t;
}

bool is_place(const Token& t) { return t.type == Token::Zero || t.type == Token::Hash; }

int decimal_places(const std::vector<Token>& t) {
  auto point =
      std::find_if(t.begin(), t.end(), [](const Token& x) { return x.type == Token::Point; });
  // Without a point the search stops at the end and the count is 0.
  return static_cast<int>(std::count_if(point, t.end(), is_place));
}

// The magnitude of `d` laid out over the digit places of a section; d is rounded to its places.
ustring layout_number(const std::vector<Token>& t, const Decimal& d) {
  size_t point =
      std::find_if(t.begin(), t.end(), [](const Token& x) { return x.type == Token::Point; }) -
      t.begin();
  int places = decimal_places(t);
  std::string ints, frac;
  detail::split_digits(d, places, ints, frac);

  // Fraction: trailing zeros go down to the last "0" place.
  int min_frac = 0, k = 0;
  // In "0.0#" min_frac is 1: 1.5 arrives as "50" and loses its zero, while 2 arrives as "00" and
  // keeps one, giving 2.0.
  for (size_t i = point; i < t.size(); ++i)
    if (is_place(t[i])) {
      ++k;
      if (t[i].type == Token::Zero) min_frac = k;
    }
  while (static_cast<int>(frac.size()) > min_frac && frac.back() == '0') frac.pop_back();

  // Whole part: at least as many digits as places from the first "0" on; thousands grouped when a
  // comma stands after a digit place.
  int min_int = 0, first_place = -1;
  bool group = false, seen_place = false;
  for (size_t i = 0; i < point; ++i) {
    if (is_place(t[i])) {
      if (first_place < 0) first_place = static_cast<int>(i);
      // Once a "0" is seen, each later place counts too, "#" included: "#,##0" asks for 1 digit,
      // "0##" for 3.
      if (t[i].type == Token::Zero || min_int > 0) ++min_int;
      seen_place = true;
    } else if (t[i].type == Token::Comma && seen_place) {
      group = true;
    }
  }
  if (static_cast<int>(ints.size()) < min_int) ints.insert(0, min_int - ints.size(), '0');

  ustring rev;  // the whole part is built from the right
  int emitted = 0;
  size_t next = ints.size();
  auto digit = [&] {
    // Commas go by digits written, not by where the comma stands in the format: 1234567 with
    // "#,##0" gives 1,234,567.
    if (group && emitted > 0 && emitted % 3 == 0) rev += u',';
    rev += static_cast<char16_t>(ints[--next]);
    ++emitted;
  };
  for (size_t i = point; i-- > 0;) {
    // The leftmost place takes all the digits left over, so none is lost: 12345 with "00-00" gives
    // 123-45.
    if (static_cast<int>(i) == first_place) {
      while (next > 0) digit();
    } else if (is_place(t[i])) {
      if (next > 0) digit();
    } else if (t[i].type == Token::Literal) {
      rev += t[i].c;
    }
  }
  ustring out(rev.rbegin(), rev.rend());
  if (first_place < 0) out.append(ints.begin(), ints.end());  // no places: the digits still show
  size_t f = 0;
  for (size_t i = point; i < t.size(); ++i) {
    if (is_place(t[i])) {
      if (f < frac.size()) out += static_cast<char16_t>(frac[f]);
      // Counts on even when the digit was trimmed away. Such a place shows nothing, but the point
      // stays: 5 with "0.##" gives "5.".
      ++f;
    } else if (t[i].type != Token::Comma) {
      out += t[i].c;
    }
  }
  return out;
}

ustring format_number(Decimal d, const std::vector<ustring_view>& secs) {
  // An empty section counts as not given, so with "0;;" negatives and zero fall back to the first
  // section.
  auto given = [&](size_t k) { return k < secs.size() && !secs[k].empty(); };
  bool neg = d.neg && !d.is_zero();
  ustring_view sec = neg && given(1) ? secs[1] : secs[0];
  auto tokens = number_tokens(sec);
  // split_digits needs a value already rounded to these places, so this comes before the layout.
  // Halves go away from zero: 2.5 with "0" gives 3.
  d = detail::round_to(d, decimal_places(tokens), detail::Rounding::HalfAway);
  if (d.is_zero())  // a value that rounds to zero is shown as zero, without a sign
    return layout_number(number_tokens(given(2) ? secs[2] : secs[0]), d);
  ustring text = layout_number(tokens, d);
  // A negative section has to show the sign itself: -5 gives (5) with "0;(0)" and -5 with "0".
  return neg && !given(1) ? u"-" + text : text;
}

// ---- dates ----

bool is_date_code(ustring_view sec, size_t i) {
  char16_t c = lower(sec[i]);
  // An "e" before a plus or minus is no era year, so "0e+0" does not become a date format.
  if (c == u'e') return !(i + 1 < sec.size() && (sec[i + 1] == u'+' || sec[i + 1] == u'-'));
  return ustring_view(u"ymdhnsg").find(c) != ustring_view::npos;
}

ustring format_date(Date v, ustring_view sec) {
  struct Code {
    char16_t c;
    size_t n;
  };
  // The section is cut into items first, because the meaning of "m" depends on the codes on both
  // sides of it.
  std::vector<std::variant<Code, char16_t>> items;
  for (size_t i = 0; i < sec.size(); ++i) {
    if (sec[i] == u'\\' && i + 1 < sec.size()) {
      items.push_back(sec[++i]);
    } else if (sec[i] == u'"') {
      while (++i < sec.size() && sec[i] != u'"') items.push_back(sec[i]);
    } else if (is_date_code(sec, i)) {
      size_t j = i;
      while (j < sec.size() && lower(sec[j]) == lower(sec[i])) ++j;
      items.push_back(Code{lower(sec[i]), j - i});
      i = j - 1;
    } else {
      items.push_back(sec[i]);
    }
  }
  Ymd date = ymd(v);
  const Era* era = era_of(v);
  ustring out;
  char16_t last_code = 0;
  for (size_t k = 0; k < items.size(); ++k) {
    if (auto* lit = std::get_if<char16_t>(&items[k])) {
      out += *lit;
      continue;
    }
    Code code = std::get<Code>(items[k]);
    bool minute = false;
    if (code.c == u'm') {
      // "m" means minutes when the code before it is an hour or the code after it is seconds, with
      // literals skipped. In "yyyy/mm/dd hh:mm" the first is the month, as "y" and "d" surround
      // it, and the second the minutes.
      minute = last_code == u'h';
      for (size_t j = k + 1; j < items.size() && !minute; ++j)
        if (auto* next = std::get_if<Code>(&items[j])) {
          minute = next->c == u's';
          break;
        }
    }
    for (size_t n = code.n; n > 0;) {  // a long run is read as a code and the rest of the run
      // At least one character is used up per round, so the loop ends. "yyyyy" is read as "yyyy"
      // and "y": the year, then the day of the year.
      size_t used = 1;
      switch (code.c) {
        case u'y':
          used = n >= 4 ? 4 : n >= 2 ? 2 : 1;
          if (used == 4)
            put_number(out, date.year, 1);
          else if (used == 2)
            put_number(out, date.year % 100, 2);
          else
            put_number(out, day_of_year(v), 1);
          break;
        case u'm':
        case u'd':
        case u'h':
        case u'n':
        case u's': {
          used = std::min<size_t>(n, 2);
          int value = code.c == u'd'                                 ? date.day
                      : code.c == u'h'                               ? Hour(v)
                      : code.c == u'n' || (code.c == u'm' && minute) ? Minute(v)
                      : code.c == u's'                               ? Second(v)
                                                                     : date.month;
          put_number(out, value, static_cast<int>(used));
          break;
        }
        case u'g':
          used = std::min<size_t>(n, 3);
          // Before the first era "g" writes nothing, while "e" still writes the calendar year,
          // which era_year returns then.
          if (era) {
            if (used == 1)
              out += era->letter;
            else if (used == 2)
              out += era->name.substr(0, 1);
            else
              out += era->name;
          }
          break;
        case u'e':
          used = std::min<size_t>(n, 2);
          put_number(out, era_year(v), static_cast<int>(used));
          break;
      }
      n -= used;
    }
    last_code = code.c;
  }
  return out;
}

std::optional<Date> date_of(const Variant& v) {
  if (v.is_date()) return v.as_date();
  if (v.is_string()) {
    // Date text is tried before a number. "36526" is no date text but is numeric, so it is taken
    // as a serial and gives 2000-01-01.
    if (auto d = parse_date(v.as_string())) return d;
    if (!IsNumeric(v)) return std::nullopt;
  }
  return from_serial(CDbl(v));
}

}  // namespace

bool is_date_format(ustring_view fmt) {
  // The first section alone decides for the whole format. Quoted and escaped letters do not count,
  // but one bare code letter is enough: "0 d" is a date format, "0 \d" a number format.
  ustring_view sec = sections(fmt)[0];
  bool date = false;
  for (size_t i = 0; i < sec.size(); ++i) {
    if (sec[i] == u'\\') {
      ++i;
    } else if (sec[i] == u'"') {
      while (++i < sec.size() && sec[i] != u'"') {
      }
    } else if (is_date_code(sec, i)) {
      date = true;
    }
  }
  return date;
}

ustring Format(const Variant& v, ustring_view fmt) {
  if (v.is_empty()) return u"";
  auto secs = sections(fmt);
  // Null has to leave before the number path, where decimal_of raises 94. Its text is the fourth
  // section with the quotes and backslashes taken out; digit places there are not filled in.
  if (v.is_null()) return secs.size() >= 4 ? literal_text(secs[3]) : u"";
  if (fmt.empty()) return CStr(v);
  if (is_date_format(fmt)) {
    auto d = date_of(v);
    // Dates use the first section whatever their sign. A value that yields no date, such as a
    // serial beyond the year 9999, comes back as CStr gives it.
    return d ? format_date(*d, secs[0]) : CStr(v);
  }
  // Must stand before decimal_of, which raises 13 for text that is no number.
  if (v.is_string() && !IsNumeric(v)) return v.as_string();
  return format_number(detail::decimal_of(v), secs);
}

}  // namespace qx::basic
