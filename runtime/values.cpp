#include "runtime/values.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/basic/date.h"
#include "platform/basic/format.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::runtime {

using qx::basic::Currency;
using qx::text::byte_width;
using qx::text::fit_bytes;
using qx::text::Space;
using std::u16string;
using std::u16string_view;

namespace {

constexpr int kIntDigits = 14;
constexpr int kPlaces = 4;
constexpr int kLoneMinus = -1000;  // digit state of "-"
constexpr int kMinusZero = -1001;  // digit state of "-0"

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// ---- reading ------------------------------------------------------------------------------------

ItemValue DateValue(const ItemDef& item, u16string_view text, int& digit_state) {
  digit_state = 0;
  u16string s = qx::text::Trim(text);
  if (s.empty()) return ItemValue::null();
  // Still being typed: keep it as it stands.
  if (s.find(u' ') != u16string::npos || (item.Align == 0 && text.front() == u' ')) {
    return ItemValue(u16string(text));
  }
  if (s.size() == 8 && std::all_of(s.begin(), s.end(), IsDigit)) {
    s = s.substr(0, 4) + u"/" + s.substr(4, 2) + u"/" + s.substr(6, 2);
  } else if (s.size() == 9) {  // era letter, year, separator, month, separator, day
    s[3] = u'/';
    s[6] = u'/';
  }
  u16string keep(text);
  // Only a text that ends in its day is taken in the normalised form ("1999/12" is no day).
  const ItemValue sv(s);
  if (qx::basic::IsDate(sv) && qx::text::UCase(qx::text::Right(item.Format, 2)) == u"DD" &&
      qx::text::Right(qx::basic::Format(sv, u"YYYY/MM/DD"), 2) == qx::text::Right(s, 2)) {
    keep = s;
  }
  return ItemValue(qx::text::RTrim(keep));
}

ItemValue NumberValue(u16string_view text, int& digit_state) {
  int n = 0;
  digit_state = 0;
  const u16string s = qx::text::Trim(text);
  if (s.empty()) return ItemValue::null();

  u16string t;
  bool digit_seen = false;
  bool sign_allowed = true;  // until a digit, a sign or a point is taken
  for (const char16_t c : s) {
    if (c >= u'1' && c <= u'9') {
      if (n > 0) ++n;
      if (n <= kLoneMinus) n = 0;
      t += c;
      if (n < 0) n = 1 - n;
      digit_seen = true;
      sign_allowed = false;
    } else if (c == u'0') {
      if (n > 0) {
        t += c;
        ++n;
      } else if (n <= kLoneMinus) {
        t = u"-0";
        n = kMinusZero;
      } else if (n < 0) {
        t += c;
        --n;
      } else {
        t += c;
      }
      digit_seen = true;
      sign_allowed = false;
    } else if (c == u'.') {
      if (n == 0) {
        t += c;
        n = 1;
      } else if (n <= kLoneMinus) {
        t = u"-0.";
        n = -1;
      } else {
        qx::forms::Beep();
      }
      sign_allowed = false;
    } else if (c == u'+' || c == u'-') {
      if (sign_allowed) {
        t = c;
        if (c == u'-') n = kLoneMinus;
        sign_allowed = false;
      } else {
        qx::forms::Beep();
      }
    } else if (c == u'\\' || c == u',' || c == u' ') {
      // currency sign, thousands separator: not part of the value
    } else {
      qx::forms::Beep();
    }
  }
  digit_state = n;
  if (!digit_seen) return ItemValue(Currency{});

  // t is the sign, the integer digits, and the point with its places.
  const bool negative = t[0] == u'-';
  const size_t first = t[0] == u'-' || t[0] == u'+' ? 1 : 0;
  const size_t point = t.find(u'.', first);
  u16string int_digits = t.substr(first, point == u16string::npos ? point : point - first);
  u16string places = point == u16string::npos ? u16string() : t.substr(point + 1);
  // Leading zeros are no digits of the value.
  int_digits.erase(0, std::min(int_digits.find_first_not_of(u'0'), int_digits.size()));

  // What is cut is cut from the digit state too, so that the text shown matches the value.
  if (int_digits.size() > kIntDigits) {
    qx::forms::Beep();
    int_digits.resize(kIntDigits);
    places.clear();
    if (point != u16string::npos) digit_state = 0;
  } else if (places.size() > kPlaces) {
    qx::forms::Beep();
    places.resize(kPlaces);
    digit_state = digit_state > 0 ? kPlaces + 1 : -1 - kPlaces;
  }

  std::int64_t scaled = 0;
  for (const char16_t c : int_digits) scaled = scaled * 10 + (c - u'0');
  places.resize(kPlaces, u'0');
  for (const char16_t c : places) scaled = scaled * 10 + (c - u'0');
  return ItemValue(Currency::from_scaled(negative ? -scaled : scaled));
}

ItemValue TextItemValue(u16string_view text, int& digit_state) {
  u16string h = qx::text::RTrim(text);
  if (h.empty()) {
    digit_state = 0;
    return ItemValue::null();
  }
  digit_state = static_cast<int>(byte_width(text) - byte_width(h));
  return ItemValue(std::move(h));
}

// ---- writing ------------------------------------------------------------------------------------

bool IsZero(const ItemValue& v) {
  try {
    return qx::basic::IsNumeric(v) && qx::basic::CCur(v) == Currency{};
  } catch (const qx::basic::BasicError&) {
    return false;
  }
}

// The plain number text as it looks while it is typed: "-", "-0", "-0.00", "1.50".
u16string TypingShape(u16string x, const ItemValue& v, int n) {
  if (n == kLoneMinus) return u"-";
  if (n == kMinusZero) return u"-0";
  if (n < 0 && n > kLoneMinus && IsZero(v)) return u"-0." + qx::text::String(-1 - n, u'0');
  if (n >= 1) {
    auto point = x.find(u'.');
    if (point == u16string::npos) {
      point = x.size();
      x += u'.';
    }
    const long places = static_cast<long>(x.size() - point - 1);
    if (places < n - 1) x.append(static_cast<size_t>(n - 1 - places), u'0');
  }
  return x;
}

u16string PlainNumberText(const ItemValue& v, int n, bool typing) {
  u16string x = qx::basic::CStr(v);
  return typing ? TypingShape(std::move(x), v, n) : x;
}

// The value cut (not rounded) to `places` decimals; a value that is no number stays as it is.
ItemValue Truncated(const ItemValue& v, int places) {
  if (places >= kPlaces) return v;
  try {
    if (!qx::basic::IsNumeric(v)) return v;
    std::int64_t unit = 1;
    for (int i = places; i < kPlaces; ++i) unit *= 10;
    const Currency c = qx::basic::CCur(v);
    if (c.scaled % unit == 0) return v;
    return ItemValue(Currency::from_scaled(c.scaled - c.scaled % unit));
  } catch (const qx::basic::BasicError&) {
    return v;
  }
}

// A text held whole (ItemDef::WholeText): padded to the item's width, never cut or formatted.
u16string WholeText(const ItemDef& item, const ItemValue& v) {
  u16string x = qx::basic::CStr(v);
  const long w = byte_width(x);
  if (w < item.DispLen) {
    if (item.Align == 1)
      x.insert(0, Space(item.DispLen - w));
    else
      x += Space(item.DispLen - w);
  }
  return x;
}

u16string RightNumberText(const ItemDef& item, const ItemValue& v, int n, bool typing) {
  u16string x;
  if (item.Format.empty()) {
    x = PlainNumberText(v, n, typing);
  } else {
    const u16string g = item.Format.substr(0, item.Format.find(u';'));
    const size_t point = g.find(u'.');
    int d = 0;  // places of g
    if (point != u16string::npos) {
      for (size_t i = point + 1; i < g.size() && (g[i] == u'0' || g[i] == u'#'); ++i) ++d;
    }
    if (typing && n == kLoneMinus) {
      x = u"-";
    } else if (typing && n == kMinusZero) {
      x = u"-0";
    } else if (typing && n < 0 && n > kLoneMinus) {
      x = u"-0." + qx::text::String(-1 - n, u'0');
    } else if (typing && d > 0) {
      if (d >= n) {  // as many places as typed so far, the point once it is typed
        x = qx::basic::Format(v, g.substr(0, point + n));
      } else {
        x = qx::basic::Format(Truncated(v, d), g);
      }
    } else {
      x = qx::basic::Format(v, item.Format);
    }
  }
  const long w = byte_width(x);
  if (w < item.DispLen) x.insert(0, Space(item.DispLen - w));
  return x;
}

u16string LeftNumberText(const ItemDef& item, const ItemValue& v, int n, bool typing) {
  const long b = item.DispLen;
  u16string x = PlainNumberText(v, n, typing);
  if (b > 0) x = fit_bytes(x, b);
  if (!item.Format.empty()) {
    x = qx::basic::Format(ItemValue(x), item.Format);
    if (b > 0) x = fit_bytes(x, b);
  }
  return x;
}

u16string DateText(const ItemDef& item, const ItemValue& v) {
  const long b = item.DispLen;
  const u16string own = qx::basic::CStr(v);
  if (own.find(u' ') != u16string::npos) return own;  // still being typed

  const u16string f = qx::basic::Format(v, item.Format);
  u16string x;
  // A date text longer than its formatted form keeps its own shape, as long as it fits.
  if (!qx::basic::IsDate(v) ||
      (!v.is_date() && own.size() > f.size() && !(b > 0 && byte_width(own) > b))) {
    x = own;
  } else {
    x = f;
    if (item.Fixed == 1 && !f.empty() && f[0] >= u'1' && f[0] <= u'9') {
      // A date before the first era: the era format cannot say it, so it shows the first year.
      const u16string head = qx::text::UCase(qx::text::Left(item.Format, 5));
      if (head.starts_with(u"GGGEE")) {
        x = u"明治01" + qx::text::Mid(own, 5);
      } else if (head.starts_with(u"GGEE")) {
        x = u"明01" + qx::text::Mid(own, 5);
      } else if (const auto d = qx::basic::parse_date(f);
                 d && *d < *qx::basic::make_date(1000, 1, 1)) {
        x = u"0" + f;  // keeps a fixed year field four digits wide
      }
    }
  }
  // An item without a length shows the whole text.
  return b > 0 ? fit_bytes(x, b, item.Align == 1) : x;
}

u16string OtherText(const ItemDef& item, const ItemValue& v, int n, bool typing) {
  u16string x;
  if (!typing && !item.Format.empty()) {
    x = qx::basic::Format(v, item.Format);
  } else {
    x = qx::basic::CStr(v);
    if (typing && n > 0) x += Space(n);  // the blanks the user typed at the end
  }
  return item.DispLen > 0 ? fit_bytes(x, item.DispLen, item.Align == 1) : x;
}

}  // namespace

ItemValue QX_TextToValue(const ItemDef& item, u16string_view text, int& digit_state) {
  switch (item.DispType) {
    case kDate: return DateValue(item, text, digit_state);
    case kTime: digit_state = 0; return ItemValue(u16string(text));
    case kNumb:
    case kSnum: return NumberValue(text, digit_state);
    default: return TextItemValue(text, digit_state);
  }
}

u16string QX_ValueToText(const ItemDef& item, const ItemValue& value, int digit_state, int mode) {
  const bool typing = mode == kTypingForm;
  if (value.is_null() || value.is_empty()) {
    if (item.DispLen == 0 && typing && digit_state >= 1) return Space(digit_state);
    return Space(std::max(item.DispLen, 0));
  }
  if (item.WholeText && !typing && value.is_string()) return WholeText(item, value);
  switch (item.DispType) {
    case kDate: return DateText(item, value);
    case kNumb:
    case kSnum:
      return item.Align == 1 ? RightNumberText(item, value, digit_state, typing)
                             : LeftNumberText(item, value, digit_state, typing);
    default: return OtherText(item, value, digit_state, typing);
  }
}

ItemValue QX_TextValue(ItemDef& item, u16string_view text) {
  int state = 0;
  ItemValue v = QX_TextToValue(item, text, state);
  item.DigitState = state;
  return v;
}

ItemValue QX_TextValueOnly(const ItemDef& item, u16string_view text) {
  int state = 0;
  return QX_TextToValue(item, text, state);
}

ItemValue QX_ItemValue(ItemDef& item) { return QX_TextValue(item, item.Text); }

ItemValue QX_ItemValueOnly(const ItemDef& item) { return QX_TextValueOnly(item, item.Text); }

u16string QX_StripSep(u16string_view text) {
  u16string out;
  for (const char16_t c : text) {
    if (c != u'/' && c != u'-' && c != u'.' && c != u':') out += c;
  }
  return out;
}

u16string QX_CheckText(u16string_view text, int obj_type) {
  if (obj_type != kCheckBox) return u16string(text);
  return qx::text::Trim(text) == u"1" ? u"1" : u"0";
}

}  // namespace qx::runtime
