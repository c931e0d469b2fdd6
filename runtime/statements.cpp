/*
 * Turns one blank-separated statement into the settings of a screen item. QX_ObjParse reads the
 * columns strictly from left to right, and SmrGetPrm cuts each one off the front of the statement,
 * so what a column means depends only on how many were taken before it. Faults it detects are
 * shown in a message box and do not stop the parse: the field gets a fallback, or keeps its old
 * value in the case of a switch column.
 */
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::runtime {

using std::u16string;
using std::u16string_view;

// A column counts only when a blank follows it. Without one the token comes back empty and `rest`
// stays untouched, so a last column with nothing after it reads as missing. "code 5 " yields
// "code" and leaves "5 ".
void SmrGetPrm(u16string& token, u16string& rest) {
  const auto p = rest.find(u' ');
  if (p == u16string::npos) {
    token.clear();
    return;
  }
  if (p == 0) QX_SysError(u"SmrGetPrm に", 181);
  token = rest.substr(0, p);
  rest = qx::text::LTrim(u16string_view(rest).substr(p + 1));
}

namespace {

void Fault(u16string_view what) {
  QX_MsgBox(u"Obj 文に誤り(" + u16string(what) + u")。", qx::forms::vbExclamation, QX_Title);
}

// The number at the start of a column; what follows it is ignored.
int ColumnNumber(u16string_view s) {
  long v = 0;
  size_t i = 0;
  const bool minus = !s.empty() && s[0] == u'-';
  if (minus) ++i;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i] - u'0');
    // Stopping here keeps v below 10,000,010, so neither the next multiplication nor the cast to
    // int can overflow.
    if (v > 1000000) break;  // far beyond any width or Tab number
  }
  return static_cast<int>(minus ? -v : v);
}

// The result is the place in kWords counted from 1, or 0 for an unknown word, so reordering the
// table changes the codes. Only the first four characters count in English: "Number" becomes
// "numb" and gives 3.
int DisplayType(u16string_view col) {
  struct Word {
    u16string_view english, japanese;
    size_t japanese_chars;
  };
  static constexpr Word kWords[] = {
      {u"date", u"日付", 2},   {u"time", u"時刻", 2}, {u"numb", u"数値", 2}, {u"snum", u"符数", 3},
      {u"code", u"コード", 3}, {u"memo", u"メモ", 2}, {u"name", u"名称", 2},
  };
  const u16string english = qx::text::LCase(col.substr(0, 4));
  for (size_t i = 0; i < std::size(kWords); ++i) {
    if (english == kWords[i].english ||
        col.substr(0, kWords[i].japanese_chars) == kWords[i].japanese)
      return static_cast<int>(i) + 1;
  }
  return 0;
}

// Reads a one-character switch column: `off` characters give 0, `on` characters 1, anything else
// leaves the field as it was.
void Switch(int& field, u16string_view col, u16string_view off, u16string_view on,
            u16string_view missing, u16string_view too_long) {
  if (col.empty()) {
    Fault(missing);
    return;
  }
  if (col.size() > 1) {
    Fault(too_long);
    return;
  }
  if (off.find(col[0]) != u16string_view::npos)
    field = 0;
  else if (on.find(col[0]) != u16string_view::npos)
    field = 1;
}

}  // namespace

void QX_ObjParse(ItemDef& item, int pos, u16string& statement, u16string& name) {
  u16string col;

  SmrGetPrm(name, statement);

  SmrGetPrm(col, statement);
  const bool digits_ok = col.size() == 4 && col.find_first_not_of(u"0123") == u16string::npos;
  if (digits_ok) {
    // Four base-4 digits make one byte, which is then repeated in the next higher byte. "3000"
    // gives 192 and so 192 * 256 + 192 = 49344.
    const int v =
        (col[0] - u'0') * 64 + (col[1] - u'0') * 16 + (col[2] - u'0') * 4 + (col[3] - u'0');
    item.InOut = v * 256 + v;
  } else {
    Fault(u"入出力区分が4文字でない");
    item.InOut = 0;
  }

  SmrGetPrm(col, statement);
  if (col.empty()) Fault(u"表示形式の指定が足りない");
  item.DispType = DisplayType(col);

  SmrGetPrm(col, statement);
  if (col.empty()) Fault(u"表示の長さの指定が足りない");
  item.DispLen = ColumnNumber(col);

  // This column is only checked for presence, but it has to be taken off or every later column
  // would shift by one.
  SmrGetPrm(col, statement);
  if (col.empty()) Fault(u"桁数の指定が足りない");

  SmrGetPrm(col, statement);
  Switch(item.AutoEnter, col, u"-0M", u"1A", u"自動エンターの指定が足りない",
         u"自動エンターの指定が1文字でない");

  SmrGetPrm(col, statement);
  Switch(item.Align, col, u"-0LMCN", u"1RQ", u"左揃え、右揃えの指定が足りない",
         u"左揃え、右揃えの指定が1文字でない");

  SmrGetPrm(col, statement);
  Switch(item.Fixed, col, u"-0N", u"1Y", u"固定フォーマットの指定が足りない",
         u"固定フォーマットの指定が1文字でない");

  SmrGetPrm(col, statement);
  if (col.empty())
    Fault(u"基本フォーマットの指定が指定が足りない");
  else if (col.size() > 1)
    Fault(u"基本フォーマットの指定が1文字でない");
  item.Class = qx::text::AscW(col);

  SmrGetPrm(col, statement);
  if (col.empty()) Fault(u"フォーマットの指定が足りない");
  item.Format = col == u"-" ? u16string() : col;

  SmrGetPrm(col, statement);
  if (col.empty()) Fault(u"Tab 番号の指定が足りない");
  item.TabNo = col.empty() || col == u"-" ? -1 : ColumnNumber(col);

  SmrGetPrm(col, statement);
  if (col.empty())
    Fault(u"ブロック番号の指定が足りない");
  else if (col.size() > 1)
    Fault(u"ブロック番号の指定が1文字でない");
  static constexpr u16string_view kBlocks = u"123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  // '1' gives block 1, 'A' gives 10 and 'Z' gives 35. A lower-case letter, an unlisted character
  // or an overlong column gives 0.
  const auto block = col.size() == 1 ? kBlocks.find(col[0]) : u16string_view::npos;
  item.Block = block == u16string_view::npos ? 0 : static_cast<int>(block) + 1;

  SmrGetPrm(col, statement);
  if (col.size() > 1) Fault(u"オブジェクトタイプの指定が1文字でない");
  const bool output = col == u"o";
  // An empty column means a text box, so a statement may simply end before it.
  item.ObjType = output ? int{kLabel} : col.empty() ? int{kTextBox} : int{col[0]};

  item.ChangeState = 0;
  item.Pos = pos;
  item.Status = item.SetStatus = output ? 8 : 0;
  item.PrevStatus = 0;
}

}  // namespace qx::runtime
