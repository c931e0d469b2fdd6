#include "generator/analysis/read/summary_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string>

#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/item_list.h"
#include "generator/analysis/read/read_text.h"
#include "generator/analysis/read/table_text.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/basic/variant.h"
#include "runtime/runtime.h"

namespace qx::analysis {

using text::LCase;
using text::Left;
using text::LTrim;
using text::Mid;
using text::RTrim;
using text::Trim;
using text::UCase;

namespace {

constexpr int kExclamation = 48, kInformation = 64;

const ustring kCountMismatch =
    u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙの中のオブジェクトと総括表(Smr)のオブジェクトの個数が不一致です。\r\n\r\n"
    u"オブジェクトが追加されている場合には、追加分に対して表示例を参考にご意向を推測の上、総括表に"
    u"仮の値を設定いたします。"
    u"ただし、的外れの場合もありますから、総括表の仮の設定値のチェックをお願いいたします。";

// The plain option keys: the value token is taken when it is not empty.
struct OptionKey {
  ustring_view key;  // upper-cased
  ustring SmrOptions::*field;
};
const OptionKey kOptionKeys[] = {
    {u"HEIGHT", &SmrOptions::Height},           {u"FONTSIZE", &SmrOptions::FontSize},
    {u"VIRTUALCTRL", &SmrOptions::VirtualCtrl}, {u"INITVALDERIVED", &SmrOptions::InitValDerived},
    {u"NULLZERO", &SmrOptions::NullZero},       {u"TERMCHECK", &SmrOptions::TermCheck},
    {u"BRIGHTON", &SmrOptions::BrightOn},       {u"WIDCOMPATI", &SmrOptions::WidCompati},
    {u"NOTYETINPUT", &SmrOptions::NotYetInput}, {u"SPRSHDCLR", &SmrOptions::SprsHdClr},
    {u"SPRSBDCLR", &SmrOptions::SprsHdClr},  // the older name
    {u"INITVALTAG", &SmrOptions::InitValTag},   {u"TABKEY", &SmrOptions::TabKey},
    {u"RRELCHECK", &SmrOptions::RRelCheck},     {u"BDEDHIGHER", &SmrOptions::BdEdHigher},
    {u"ITEMCOLOR", &SmrOptions::ItemColor},     {u"INITVALOPT", &SmrOptions::InitValOpt},
    {u"HEADINFIRST", &SmrOptions::HeadInFirst}, {u"NULLDEUP", &SmrOptions::NullDeUp},
    {u"CURSORSCRL", &SmrOptions::CursorScrl},   {u"CURSORRR", &SmrOptions::CursorRR},
    {u"NO2SCROLL", &SmrOptions::No2Scroll},
};

// Keys of older tables that are accepted and have no effect.
const ustring_view kIgnoredKeys[] = {u"WIDTHDERIVE", u"TABCTRL", u"GENEND", u"ACTIVEXD"};

bool IsDisplayedPrefix(ustring_view p) {
  return p == u"HD_" || p == u"BD_" || p == u"ED_" || p == u"TL_";
}
bool IsVirtualPrefix(ustring_view p) {
  return p == u"HV_" || p == u"BV_" || p == u"EV_" || p == u"TV_";
}

// The value token: the next token, or the one after it when that one is "=".
ustring NextValue(ustring& rest) {
  ustring value;
  SmrGetPrm(value, rest);
  if (value == u"=") SmrGetPrm(value, rest);
  return value;
}

// A value written in double quotes: from the opening quote to the next one, blanks included (the
// rest of the line when there is no closing quote). An unquoted token loses a trailing quote.
ustring QuotedValue(ustring& rest) {
  ustring probe = rest, token;
  SmrGetPrm(token, probe);
  if (token == u"=") rest = probe;
  if (!rest.empty() && rest.front() == u'"') {
    const size_t close = rest.find(u'"', 1);
    ustring value =
        close == ustring::npos ? RTrim(ustring_view(rest).substr(1)) : rest.substr(1, close - 1);
    rest.clear();
    return value;
  }
  ustring value;
  SmrGetPrm(value, rest);
  if (!value.empty() && value.back() == u'"') value.pop_back();
  return value;
}

// A line of the table as text. The blanks separate its tokens whatever stands before them: a
// lead byte without its second byte never takes the blank after it, so every value stays in its
// own column. A byte that is no character is carried as itself (text::from_host's unit, shown
// "<81>"), for the column's check to refuse and the log to name as it stands.
ustring TableLine(std::string_view bytes) {
  ustring out;
  size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == ' ') {
      out += u' ';
      ++at;
      continue;
    }
    const size_t blank = bytes.find(' ', at);
    const std::string_view run =
        bytes.substr(at, blank == std::string_view::npos ? bytes.npos : blank - at);
    for (size_t k = 0; k < run.size();) {
      const size_t from = k;
      const char16_t c = text::next_from_cp932(run, k);
      const std::string_view used = run.substr(from, k - from);
      // The decoder's marks for bytes that form no character.
      if ((c == u'・' && used != "\x81\x45") || (c == u'?' && used != "?")) {
        out += static_cast<char16_t>(text::kHostByteFirst - 0x80 +
                                     static_cast<unsigned char>(run[from]));
        k = from + 1;
      } else {
        out += c;
      }
    }
    at += run.size();
  }
  return out;
}

// The columns of a statement: its name and twelve more.
constexpr int kStatementColumns = 13;

// The blank-separated tokens of a text.
int TokenCount(ustring_view s) {
  int n = 0;
  for (size_t k = 0; k < s.size(); ++k)
    if (s[k] != u' ' && (k == 0 || s[k - 1] == u' ')) ++n;
  return n;
}

// The FuncKeyTable entry (1 to 24) of an F or SF key, 0 for another key. The key is recognised by
// its length and its place between the two bounds.
int FuncKeyEntry(ustring_view ukey) {
  const auto within = [&](size_t length, ustring_view low, ustring_view high) {
    return ukey.size() == length && ukey >= low && ukey <= high;
  };
  if (within(2, u"F1", u"F9") || within(3, u"F10", u"F12"))
    return static_cast<int>(basic::Val(ukey.substr(1)));
  if (within(3, u"SF1", u"SF9") || within(4, u"SF10", u"SF12"))
    return 12 + static_cast<int>(basic::Val(ukey.substr(2)));
  return 0;
}

void SetDetailCaption(MainScreenPort* screen, bool long_names) {
  if (!screen) return;
  if (long_names) {
    screen->EnableDetailNameMenu();
    screen->DetailNameCaption(u"名前 (F5)");
  } else {
    screen->DetailNameCaption(u"名前");
  }
}

// One reading of a table.
class Reader {
 public:
  Reader(RunLog& log, FormInHand& form, int form_item_total)
      : log_(log), form_(form), form_item_total_(form_item_total) {}

  void Line(int number, ustring_view line) {
    if (line.empty() || line.front() == u'*' || line.front() == u'\'') return;
    ustring rest = Trim(line);
    if (rest.empty()) return;  // blanks only: as an empty line
    rest += u' ';
    ustring key;
    SmrGetPrm(key, rest);
    line_number_ = number;
    line_ = line;
    Key(key, rest);
  }

  // A statement whose columns could not be told apart, as the refusal of the table says it; ""
  // while there is none.
  const ustring& misread() const { return misread_; }

 private:
  void Report(const ustring& text, int style) { MsgReport(log_, text, style); }
  void Multiple(ustring_view key) {
    Report(u"Smr ファイルの中に複数の " + ustring(key) + u" 文があります。", kExclamation);
  }
  void NotInterpretable(ustring_view key) {
    Report(u"Smr ファイルの中の " + ustring(key) + u" 文は解釈できません。", kExclamation);
  }

  void Key(const ustring& key, ustring& rest) {
    SmrOptions& o = form_.Smr;
    const ustring k = UCase(key);
    for (const OptionKey& option : kOptionKeys) {
      if (k != option.key) continue;
      const ustring value = NextValue(rest);
      if (!value.empty()) o.*option.field = value;
      return;
    }
    for (ustring_view ignored : kIgnoredKeys)
      if (k == ignored) return;
    if (k == u"PROJECT") {
      if (seen_project_) Multiple(u"Project");
      seen_project_ = true;
    } else if (k == u"TITLE") {
      if (seen_title_) Multiple(u"Title");
      seen_title_ = true;
    } else if (k == u"MAXDETAILS") {
      if (seen_max_details_) Multiple(u"MaxDetails");
      seen_max_details_ = true;
      MaxDetails(rest);
    } else if (k == u"APPTYPE") {
      AppType(rest);
    } else if (k == u"FONTNAME") {
      ustring name = Trim(rest);
      if (!name.empty() && name.front() == u'=') name = LTrim(ustring_view(name).substr(1));
      if (CodePageText(u"FontName", name)) o.FontName = name;
    } else if (k == u"CHECKOPT") {
      ustring value = NextValue(rest);
      if (value.empty()) return;
      if (value.size() == 2) value += u'1';
      o.CheckOpt = Left(value, 3);
    } else if (k == u"AUXILI") {
      Auxili(NextValue(rest));
    } else if (k == u"AUXIL1" || k == u"AUXIL3") {
      const ustring value = NextValue(rest);
      const size_t at = k == u"AUXIL1" ? 0 : 2;
      if (!value.empty() && at < o.Auxili.size()) o.Auxili[at] = value.front();
    } else if (k == u"AUXIL2") {
      if (!NextValue(rest).empty() && o.Auxili.size() >= 2) o.Auxili[1] = u'1';
    } else if (k == u"LONGITEMN") {
      const ustring value = NextValue(rest);
      if (!value.empty()) o.LongItemN = value;
      SetDetailCaption(log_.Screen, o.LongItemN == u"1");
    } else if (k == u"UNISCRL") {
      const ustring value = NextValue(rest);
      if (value.empty()) return;
      o.UniScrl = form_.FormBodyCount == 0 || form_.FormEBodyCount == 0 ? u"0" : value;
    } else if (k == u"TITLESTR") {
      const ustring value = QuotedValue(rest);
      if (o.TitleStr.empty()) o.TitleStr = value;
    } else if (k == u"SPECID") {
      const ustring value = QuotedValue(rest);
      if (!value.empty()) SpecIdSet(form_, value);
    } else if (k == u"FILESYS" || k == u"MODELNO") {
      const ustring value = QuotedValue(rest);
      if (!value.empty()) (k == u"FILESYS" ? o.FileSys : o.ModelNo) = value;
    } else if (k == u"OBJ" || k == u"OBJECT" || k == u"VOBJ") {
      Statement(k == u"VOBJ", rest);
    } else if (const int entry = FuncKeyEntry(k); entry != 0) {
      form_.FuncKeyTable[static_cast<size_t>(entry) - 1] = NextValue(rest);
    } else {
      NotInterpretable(key);
    }
  }

  void AppType(ustring& rest) {
    if (seen_app_type_) {
      Multiple(u"AppType");
      return;
    }
    seen_app_type_ = true;
    const ustring value = NextValue(rest);
    if (!CodePageText(u"AppType", value)) return;
    for (const ustring_view known : kAppTypes) {
      if (value == known) {
        form_.AppType = ustring(known);
        return;
      }
    }
    const ustring report = u"Smr ファイルの中の AppType 文に誤りあります。";
    Report(report, kExclamation);
    form_.ReplacedValues.push_back(
        {u"総括表 AppType", value.empty() ? ustring(u"(空欄)") : value, report, kAppTypeN});
  }

  void Auxili(ustring value) {
    if (value.empty()) return;
    if (value.size() >= 2)
      value[1] = u'1';
    else
      value += u'1';  // a single flag still gets its second one
    const bool vvv = log_.Settings.Edition == u"vvv";
    switch (value.size()) {
      case 6: value += vvv ? u"1000" : u"0000"; break;
      case 7: value += u"000"; break;
      case 8: value += u"00"; break;
      case 9: value += u"0"; break;
      default: break;
    }
    form_.Smr.Auxili = value;
  }

  // The places of the MaxDetails numbers as a refusal names them, and the head item showing each.
  struct CountPlace {
    ustring_view caption;
    int head;
  };
  static constexpr CountPlace kCountPlaces[10] = {
      {u"ﾃﾞｰﾀ行数", kDataC},          {u"明細行数", kBodyC},
      {u"拡張ﾎﾞﾃﾞｨ部のﾃﾞｰﾀ行数", -1}, {u"拡張ﾎﾞﾃﾞｨ部の明細行数", -1},
      {u"明細列数", kBodyB},          {u"", -1},
      {u"ﾃﾞｰﾀ行数の控え", kDenbunC},  {u"拡張ﾎﾞﾃﾞｨ部のﾃﾞｰﾀ行数の控え", -1},
      {u"ﾎﾞﾃﾞｨ部のﾌﾞﾛｯｸの幅", -1},    {u"", -1}};

  // A report of the reader's own number put in place of number k, noted for a run without a
  // person: a replaced count is the reader's guess, not the table's.
  void Replaced(const std::array<ustring, 10>& n, size_t k, const ustring& report) {
    Report(report, kExclamation);
    form_.ReplacedValues.push_back({u"総括表 MaxDetails の" + ustring(kCountPlaces[k].caption),
                                    n[k].empty() ? ustring(u"(空欄)") : n[k], report,
                                    kCountPlaces[k].head});
  }
  // The words for a count of none that had to become one, naming the number as written.
  static ustring AsWritten(const ustring& token) { return token.empty() ? ustring(u"0") : token; }

  void MaxDetails(ustring& rest) {
    std::array<ustring, 10> n;
    n[0] = NextValue(rest);
    for (size_t i = 1; i < n.size(); ++i) SmrGetPrm(n[i], rest);
    const bool body = form_.FormBodyCount > 0, extended = form_.FormEBodyCount > 0;
    SmrDetails& d = form_.Details;
    // A number is a count in digits: an empty one, a 0 and one that is no count are none, and
    // one that is no count is replaced, reported once, below or at the end.
    std::array<bool, 10> unread{}, replaced{};
    const auto count = [&](size_t k) {
      if (n[k].empty()) return -1;
      if (const auto c = DecimalCount(n[k])) return static_cast<int>(*c);
      unread[k] = true;
      return -1;
    };
    const auto index = [&](size_t k) { return std::max(count(k), 0) - 1; };
    const auto replace = [&](size_t k, const ustring& report) {
      Replaced(n, k, report);
      replaced[k] = true;
    };

    d.DataC = index(0);
    if (!body && d.DataC >= 0) {
      d.DataC = -1;
      Report(u"ボディ項目がないので、データ行数を 0 に変更します。", kInformation);
    } else if (body && d.DataC < 0) {
      d.DataC = 0;
      replace(0, u"ボディ部のデータ行数が " + AsWritten(n[0]) +
                     u" でしたが、仮に 1 に変更しておきます。正しい値を設定してください。");
    }
    d.BodyC = index(1);
    if (!body && d.BodyC >= 0) {
      d.BodyC = -1;
      Report(u"ボディ項目がないので、明細行数を 0 に変更します。", kInformation);
    } else if (body && d.BodyC < 0) {
      d.BodyC = 0;
      replace(1, u"ボディ部の明細行数が " + AsWritten(n[1]) +
                     u" でしたが、仮に 1 に変更しておきます。正しい値を設定してください。");
    } else if (d.BodyC > d.DataC) {
      d.BodyC = d.DataC;
      replace(1,
              u"ボディ部の明細行数がデータ行数よりも大きかったので、仮にデータ行数と同じ値に変更し"
              u"ておきます。"
              u"正しい値を設定してください。");
    }
    d.EDataC = n[2].empty() ? -1 : index(2);
    if (!extended && d.EDataC >= 0) {
      d.EDataC = -1;
      Report(u"拡張ボディ項目がないので、データ行数を 0 に変更します。", kInformation);
    } else if (extended && d.EDataC < 0) {
      d.EDataC = 0;
      replace(2, u"拡張ボディ部のデータ行数が " + AsWritten(n[2]) +
                     u" でしたが、仮に 1 に変更しておきます。正しい値を設定してください。");
    }
    d.EBodyC = n[3].empty() ? -1 : index(3);
    if (!extended && d.EBodyC >= 0) {
      d.EBodyC = -1;
      Report(u"拡張ボディ項目がないので、明細行数を 0 に変更します。", kInformation);
    } else if (extended && d.EBodyC < 0) {
      d.EBodyC = 0;
      replace(3, u"拡張ボディ部の明細行数が " + AsWritten(n[3]) +
                     u" でしたが、仮に 1 に変更しておきます。正しい値を設定してください。");
    } else if (d.EBodyC > d.EDataC) {
      d.EBodyC = d.EDataC;
      replace(3,
              u"拡張ボディ部の明細行数がデータ行数よりも大きかったので、仮にデータ行数と同じ値に変"
              u"更しておきます。"
              u"正しい値を設定してください。");
    }
    if (!n[4].empty()) d.BodyB = index(4);
    if (!body && d.BodyB > 0) {
      d.BodyB = 0;
      Report(u"ボディ項目がないので、ボディ部の明細列数を 1 に変更します。", kInformation);
    }
    d.DenbunC = n[6].empty() ? d.DataC : index(6);
    if ((!body && d.DenbunC >= 0) || (body && d.DenbunC < 0)) d.DenbunC = d.DataC;
    d.EDenbunC = n[7].empty() ? d.EDataC : index(7);
    if ((!extended && d.EDenbunC >= 0) || (extended && d.EDenbunC < 0)) d.EDenbunC = d.EDataC;
    const int width = std::max(count(8), 0);
    d.BodyWid = width != 0 && d.BodyB != 0 ? DecimalText(width) : u"0";
    for (size_t k = 0; k < n.size(); ++k)
      if (unread[k] && !replaced[k])
        replace(k, u"Smr ファイルの中の MaxDetails 文の" + ustring(kCountPlaces[k].caption) +
                       u"の値 " + n[k] + u" は数として読めません。正しい値を設定してください。");
  }

  // An Obj, Object or VObj line: reconciled with the control table into the item list.
  void Statement(bool is_virtual, ustring& rest) {
    if (form_.ItemList.size() > static_cast<size_t>(form_item_total_ + form_.Items.Virtual))
      Report(kCountMismatch, kExclamation);
    const ustring name = NextValue(rest);
    const ustring prefix = UCase(Left(name, 3));
    const bool displayed = IsDisplayedPrefix(prefix);
    if (!displayed && !IsVirtualPrefix(prefix)) return;  // no item of the screen
    // A blank inside a value or a value left out shifts every column after it: the reader cannot
    // tell which value is which, and reading on would put each in another's place.
    if (const int columns = 1 + TokenCount(rest); columns != kStatementColumns) {
      if (misread_.empty())
        misread_ = DecimalText(line_number_) + u" 行目 " + Trim(line_) + u"\r\nは列の数が " +
                   DecimalText(columns) + u" で、" + DecimalText(kStatementColumns) +
                   u" ではありません。\r\n値に空白が入っているか、値が抜けています。";
      return;
    }
    if (displayed == is_virtual) {
      // A virtual key with a displayed item's prefix, or the reverse: 400 to 407 by the prefix.
      static constexpr ustring_view kPrefixes[] = {u"HD_", u"HV_", u"BD_", u"BV_",
                                                   u"ED_", u"EV_", u"TL_", u"TV_"};
      const int at = static_cast<int>(
          std::find(std::begin(kPrefixes), std::end(kPrefixes), prefix) - std::begin(kPrefixes));
      runtime::QX_SysError(u"MakeErDi でバーチャルオブジェクトに関する", 400 + at);
      return;
    }

    // Controls of the name not yet taken by a statement carry their prefix in capitals.
    ustring noted, taken_class;
    const ustring wanted = UCase(name);
    for (CtlRecord& control : form_.CtlTable) {
      if (UCase(RTrim(control.Name)) != wanted) continue;
      noted = Left(control.Name, 3);
      if (!IsDisplayedPrefix(noted)) continue;
      control.Name = LCase(noted) + Mid(control.Name, 4);
      taken_class = control.Class;
      if (!IsOptionClass(taken_class)) break;
    }

    int* counter = prefix[0] == u'H'   ? &form_.Items.Head
                   : prefix[0] == u'B' ? &form_.Items.Body
                   : prefix[0] == u'E' ? &form_.Items.EBody
                                       : &form_.Items.Tail;
    const ustring row_text = (is_virtual ? u"V " : u"- ") + rest;
    const auto add = [&](ustring_view tag) {
      form_.ItemList.push_back(ItemEntry((*counter)++, tag, name));
      form_.ItemRestList.push_back(row_text);
    };

    if (displayed) {
      if (noted != prefix) {
        Report(u"Smr ファイルの中のオブジェクト " + name + u" はﾌｫｰﾑ系ﾓｼﾞｭｰﾙから削除されています。",
               kInformation);
        return;
      }
      if (prefix == u"BD_" || prefix == u"ED_") {
        add(u"    ");
        return;
      }
      const int elements = IsOptionClass(taken_class) ? ObjMaxIndexGet(form_, name) + 1 : 1;
      for (int k = 0; k < elements; ++k) add(u"(" + text::from_utf8(std::to_string(k)) + u") ");
      return;
    }

    if (!noted.empty()) {
      Report(u"Smr ファイルの中のオブジェクト " + name + u" は名前が重複しています。",
             kExclamation);
      return;
    }
    add(u"    ");
    ++form_.Items.Virtual;
    CtlRecord virtual_control;
    virtual_control.Name = name;
    virtual_control.Class = u"VirtualCtrl";
    virtual_control.DispLen = 0;
    virtual_control.Index = -1;
    virtual_control.Style = 1;
    virtual_control.Container = form_.FormObjectName;
    virtual_control.Align = 0;
    virtual_control.AutoEnter = -1;
    virtual_control.ClassLetter = u"A";
    virtual_control.Kind = 1;
    ObjAppendSub(log_, form_, virtual_control);
  }

  // A value the tool keeps as it reads it must be CP932 characters: a byte that forms none would
  // be written back as another character.
  bool CodePageText(ustring_view key, const ustring& value) {
    if (!text::carries_bytes(value)) return true;
    if (misread_.empty())
      misread_ = DecimalText(line_number_) + u" 行目 " + Trim(line_) + u"\r\nの " + ustring(key) +
                 u" の値はシフトJIS (CP932) の文字ではありません。";
    return false;
  }

  RunLog& log_;
  FormInHand& form_;
  int form_item_total_;
  int line_number_ = 0;
  ustring line_, misread_;
  bool seen_project_ = false, seen_title_ = false, seen_max_details_ = false,
       seen_app_type_ = false;
};

void ShowProgress(RunLog& log, ScreenState& state) {
  if (!log.Screen) return;
  const ustring form =
      ShownPath(log.Settings, log.Project.ProjectPath) + u"(" + log.Project.FormFileName + u")";
  if (!log.Screen->StartPanelVisible())
    HelpMsgShow(log, state, form + u" の構成要素を解析しています。", log.Settings.ProductTitle);
  log.Screen->ShowMessage(form + u" の解析中です(33)。");
}

}  // namespace

void SpecIdSet(FormInHand& form, ustring_view spec_id) {
  form.Smr.SpecID = ustring(spec_id);
  form.Kadeon = UCase(spec_id) == u"KADEON";
}

void SmrDefaults(RunLog& log, FormInHand& form) {
  const ustring& e = log.Settings.Edition;
  const bool hhh = e == u"hhh", vvv = e == u"vvv", dwf = e == u"dwf";
  const ustring_view on = u"1", off = u"0";
  SmrOptions& o = form.Smr;
  o.Height = hhh ? u"285" : vvv ? u"現状" : u"360";
  o.FontName = u"ＭＳ ゴシック";
  o.FontSize = hhh ? u"9" : vvv ? u"現状" : u"12";
  o.CheckOpt = u"111";
  for (ustring* flag :
       {&o.VirtualCtrl, &o.InitValDerived, &o.NullZero, &o.TermCheck, &o.BrightOn, &o.TabKey})
    *flag = hhh ? on : off;
  for (ustring* flag : {&o.LongItemN, &o.WidCompati, &o.BdEdHigher}) *flag = on;
  for (ustring* flag : {&o.NotYetInput, &o.SprsHdClr, &o.InitValTag, &o.RRelCheck, &o.ItemColor,
                        &o.UniScrl, &o.No2Scroll})
    *flag = off;
  o.Auxili = vvv ? u"1101111010" : u"0101110010";
  o.InitValOpt = hhh || vvv ? off : on;
  for (ustring* flag : {&o.HeadInFirst, &o.NullDeUp, &o.CursorScrl}) *flag = vvv ? off : on;
  o.CursorRR = dwf ? off : on;
  o.FileSys = off;
  o.ModelNo = off;
  if (o.TitleStr.empty()) o.TitleStr = log.Project.ProjectTitle;
  SpecIdSet(form, hhh ? u"hhh" : vvv ? u"Kadeon" : e == u"ukz" ? u"ukz" : u"ZORNIKA");
  form.Details = SmrDetails{};
  SetDetailCaption(log.Screen, false);
}

void MakeErDi(RunLog& log, ProjectInHand& project, FormInHand& form, ScreenState& state,
              int form_item_total, int& analysis_code) {
  form.ItemList.clear();
  form.ItemRestList.clear();
  form.Items = ItemCounts{};
  for (CtlRecord& control : form.CtlTable)
    control.Name = UCase(Left(control.Name, 3)) + Mid(control.Name, 4);
  form.AppType.clear();  // a table without the line must not inherit the previous form's kind
  form.ReplacedValues.clear();
  SmrDefaults(log, form);
  form.FuncKeyTable.fill(ustring());

  std::optional<std::string> bytes;
  ustring reason;
  const auto file = winapi::HostPath(project.SummaryTablePath, log.Settings.Paths);
  if (file) bytes = ReadFileBytes(*file, &reason);
  const ustring table = u"総括表(SMR) " + ShownPath(log.Settings, project.SummaryTablePath);
  // Something that is there but cannot be read is no table still to be made: making one would
  // put it over what is there.
  if (struct stat st; !bytes && file && ::lstat(file->c_str(), &st) == 0) {
    MsgReport(log, table + u" を読むことができません。\r\n(" + reason + u")", kExclamation);
    AbortRun(log);
  }
  // A table in another encoding, or not in lines a statement could be, would be misread line by
  // line (or read as no lines at all) and written back misread.
  std::string_view content = bytes ? WithoutEndOfFileMark(*bytes) : std::string_view();
  if (const ustring encoding = ForeignEncoding(content); !encoding.empty()) {
    MsgReport(log,
              table + u" は " + encoding +
                  u" で書かれています。\r\n総括表はシフトJIS (CP932) で保存してください。",
              kExclamation);
    AbortRun(log);
  }
  if (const ustring fault = LineFormFault(content); !fault.empty()) {
    MsgReport(log,
              table + fault +
                  u"\r\n総括表はシフトJIS (CP932) の、行の終わりが CR LF のテキストで保存してく"
                  u"ださい。",
              kExclamation);
    AbortRun(log);
  }
  if (!bytes) {
    if (log.Settings.Edition == u"hhh") {
      form.FuncKeyTable[0] = u"PullMn1";
      form.FuncKeyTable[1] = u"PullMn2";
      form.FuncKeyTable[2] = u"PullMn3";
    }
    analysis_code = kSummaryTableMissing;
    return;
  }
  ShowProgress(log, state);

  Reader reader(log, form, form_item_total);
  int number = 0;
  for (const std::string& line : SplitLines(content)) reader.Line(++number, TableLine(line));
  if (!reader.misread().empty()) {
    MsgReport(log, table + u" の " + reader.misread() + u"\r\n総括表を修正してください。",
              kExclamation);
    AbortRun(log);
  }

  if (log.Settings.Edition == u"vvv") {
    SmrOptions& o = form.Smr;
    SpecIdSet(form, u"Kadeon");
    for (ustring* flag : {&o.NullZero, &o.TermCheck, &o.NotYetInput, &o.WidCompati, &o.InitValTag,
                          &o.InitValOpt, &o.HeadInFirst, &o.NullDeUp, &o.CursorScrl})
      *flag = u"0";
    for (ustring* flag : {&o.BrightOn, &o.TabKey, &o.ItemColor, &o.CursorRR}) *flag = u"1";
  }
  ItemCounts& c = form.Items;
  c.Total = c.Head + c.Body + c.EBody + c.Tail;
  if (form.ItemList.size() != static_cast<size_t>(form_item_total + c.Virtual)) {
    MsgReport(log, kCountMismatch, kExclamation);
    project.ProjectChanged = true;
  }
}

}  // namespace qx::analysis
