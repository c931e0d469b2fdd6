/*
 * Reads Visual Basic 5.0 form files, either whole for the analysis (FrmAnalyze) or just far enough
 * to learn the form's name (FrmPeek). FormWalk goes through the lines once, follows the nested
 * Begin and End blocks, and collects the properties of one control at a time. A finished control
 * goes to ObjAppendSub, a container already when its first child begins. A control's display
 * example, given in the form file or in a binary file beside it, sets its length and, unless other
 * properties state them, its letter, kind and format. Failures of the analysis are left in the
 * project's AnalysisCode and AnalysisMessage.
 */
#include "generator/analysis/read/form_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/read_text.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/posix_io.h"

namespace qx::analysis {

using text::byte_width;
using text::InStr;
using text::Len;
using text::LTrim;
using text::Mid;
using text::Trim;
using text::UCase;

namespace {

constexpr std::u16string_view kCrLf = u"\r\n";
// A form file that is not whole: refused like one of another format.
constexpr int kFormCutShort = 16486;

// A text shorter than the head simply compares unequal, so callers need no length check.
bool StartsWith(ustring_view s, ustring_view head) { return s.substr(0, head.size()) == head; }

// A block's first line: "Begin" library "." class blank name.
struct BeginLine {
  ustring cls;   // upper-cased
  ustring name;  // empty: the class is followed by no name
};

// "Begin VB.TextBox HD_CODE" gives the class TEXTBOX and the name HD_CODE. The blank in the tested
// head matters: a BeginProperty line is no block and must not raise the level.
std::optional<BeginLine> ParseBegin(ustring_view trimmed) {
  if (!StartsWith(UCase(trimmed), u"BEGIN ")) return std::nullopt;
  const size_t dot = trimmed.find(u'.');
  const size_t from = dot == ustring_view::npos ? 0 : dot + 1;
  const size_t blank = trimmed.find(u' ', from);
  BeginLine line;
  if (blank == ustring_view::npos) {
    line.cls = UCase(Trim(trimmed.substr(from)));
  } else {
    line.cls = UCase(Trim(trimmed.substr(from, blank - from)));
    line.name = LTrim(trimmed.substr(blank + 1));
  }
  return line;
}

// The End must stand alone or be followed by a blank, so that EndProperty does not close a
// control's block.
bool IsEnd(ustring_view trimmed) {
  const ustring up = UCase(trimmed);
  return up == u"END" || StartsWith(up, u"END ");
}

ustring Prefix(ustring_view name) { return UCase(name.substr(0, 3)); }

// The value of a property line: the text after its first "=", untrimmed.
ustring PropValue(ustring_view line) {
  const size_t eq = line.find(u'=');
  return eq == ustring_view::npos ? ustring() : ustring(line.substr(eq + 1));
}

ustring CommentCut(ustring_view value) {
  const size_t quote = value.find(u'\'');
  return ustring(quote == ustring_view::npos ? value : value.substr(0, quote));
}

double Number(ustring_view value) { return basic::Val(CommentCut(value)); }

// A 16-bit field: rounded as the Basic language assigns, held within its range.
std::int16_t Int16(double v) {
  // With the usual rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
  // limits are tested after rounding, so 40000 gives 32767 instead of wrapping round to a negative
  // number.
  if (!std::isfinite(v)) return 0;
  v = std::nearbyint(v);
  if (v > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  if (v < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(v);
}

// Converting a double beyond the range of float is undefined in C++, so the value is held within
// the limits first.
float Single(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (v < std::numeric_limits<float>::lowest()) return std::numeric_limits<float>::lowest();
  return static_cast<float>(v);
}

// A quoted property value's text: trimmed, comment cut, without its first and last character.
ustring Unquoted(ustring_view value) {
  const ustring t = Trim(CommentCut(value));
  // The size test keeps size() - 2 from wrapping round on an empty or one-character value.
  return t.size() < 2 ? ustring() : t.substr(1, t.size() - 2);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsHex(char16_t c) {
  return IsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

ustring TabStopAdvice(ustring_view name) {
  return u"コントロール " + ustring(name) +
         u" のプロパティ TabStop を False にすることをお勧めいたします。";
}

// A reference into the binary file, written exactly as "name":HHHH (the "$" already taken off);
// the name is a plain file name, so that the file is looked up in the form's folder only.
struct FrxRef {
  ustring file;
  long offset = 0;
};

// "ABC.frx":01F4 gives the file ABC.frx and the offset 500. Exactly four hexadecimal digits are
// taken, so no offset exceeds 65535. Whatever does not fit this form is read by DisplayExample as
// a literal text.
std::optional<FrxRef> ParseFrxRef(ustring_view v) {
  if (v.size() < 2 || v[0] != u'"') return std::nullopt;
  const size_t close = v.find(u'"', 1);
  if (close == ustring_view::npos || close == 1) return std::nullopt;
  const ustring_view file = v.substr(1, close - 1);
  if (file.find_first_of(u"\\/") != ustring_view::npos || file == u"." || file == u"..")
    return std::nullopt;
  const ustring_view rest = v.substr(close + 1);
  if (rest.size() != 5 || rest[0] != u':') return std::nullopt;
  long offset = 0;
  for (char16_t c : rest.substr(1)) {
    if (!IsHex(c)) return std::nullopt;
    // Setting bit 0x20 turns a capital letter into a small one, so F and f both give 15.
    offset = offset * 16 + (IsDigit(c) ? c - u'0' : (c | 0x20) - u'a' + 10);
  }
  return FrxRef{ustring(file), offset};
}

// The text of a quoted literal: up to the next single double quote, a doubled one standing for one.
ustring Literal(ustring_view v) {
  ustring out;
  // Starts behind the opening quote, which is taken for granted. The closing quote ends the text,
  // so a comment after it is left out; without a closing quote the text runs to the end of the
  // value.
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] == u'"') {
      if (i + 1 < v.size() && v[i + 1] == u'"') {
        out += u'"';
        ++i;
        continue;
      }
      break;
    }
    out += v[i];
  }
  return out;
}

// The letter the display example suggests, character by character.
ustring InferLetter(ustring_view example) {
  // The variable c is the state so far, and each character may move it on. "1,234" goes from 0 to
  // 3 at the comma and stays there, since digits change only an empty state. "ABc" goes from U to
  // A at the small letter. An empty example gives an empty letter.
  ustring c;
  auto is = [&c](std::initializer_list<const char16_t*> letters) {
    for (const char16_t* l : letters)
      if (c == l) return true;
    return false;
  };
  for (size_t i = 0; i < example.size(); ++i) {
    const char16_t ch = example[i];
    if (text::is_double_byte(ch)) {
      // An era character counts only in first place and gives W. Digits, slashes, hyphens and full
      // stops leave W as it is, so 平12/01/31 reaches Infer with W; a comma or a letter turns it
      // into N.
      const bool era = i == 0 && ustring_view(u"明大昭平").find(ch) != ustring_view::npos;
      c = era ? u"W" : u"N";
    } else if (IsDigit(ch)) {
      if (c.empty()) c = u"0";
    } else if (ch == u'-') {
      if (is({u"", u"0"}))
        c = u"1";
      else if (c == u"2")
        c = u"S";
    } else if (ch == u'/') {
      if (is({u"", u"0"}))
        c = u"2";
      else if (is({u"1", u"3"}))
        c = u"S";
    } else if (ustring_view(u"+. \\,").find(ch) != ustring_view::npos) {
      if (is({u"", u"0", u"1", u"2"}))
        c = u"3";
      else if (c == u"W" && ch != u'.')
        c = u"N";
    } else if (ch >= u'a' && ch <= u'z') {
      if (is({u"", u"0", u"1"}))
        c = u"L";
      else if (c == u"U")
        c = u"A";
      else if (is({u"K", u"2", u"3"}))
        c = u"S";
      else if (c == u"W")
        c = u"N";
    } else if (ch >= u'A' && ch <= u'Z') {
      if (is({u"", u"0", u"1"}))
        c = u"U";
      else if (c == u"L")
        c = u"A";
      else if (is({u"K", u"2", u"3"}))
        c = u"S";
      else if (c == u"W")
        c = u"N";
    } else if (ch >= 0xFF61 && ch <= 0xFF9F) {
      // Kana after kana stay kana.
      if (is({u"", u"0", u"1"}))
        c = u"K";
      else if (is({u"N", u"W"}))
        c = u"N";
      else if (c != u"K")
        c = u"S";
    } else {
      c = is({u"N", u"W"}) ? u"N" : u"S";
    }
  }
  return c;
}

// The progress texts the peek puts back after a report hid them.
void PeekReport(RunLog& log, ScreenState& state, ustring_view text) {
  MainScreenPort& screen = log.screen();
  screen.Pointer(forms::vbDefault);
  screen.HelpBoxHide();
  MsgReport(log, text, 48);
  screen.Pointer(forms::vbHourglass);
  screen.ShowMessage(ShownPath(log.Settings, log.Project.ProjectPath) + u" の解析中です(10)。");
  if (!screen.StartPanelVisible())
    HelpMsgShow(log, state,
                ShownPath(log.Settings, log.Project.ProjectPath) + u"(" + log.Project.FormFileName +
                    u") の構成要素を解析しています。",
                log.Settings.ProductTitle);
}

std::optional<std::vector<ustring>> ReadForm(const StartSettings& settings, ustring_view path,
                                             ustring* reason) {
  const auto host = winapi::HostPath(path, settings.Paths, reason);
  if (!host) return std::nullopt;
  return ReadTextLines(*host, reason);
}

// Only the start of the first line is compared, without regard to case. The readers then begin at
// the second line.
bool IsVersion5(const std::vector<ustring>& lines) {
  return !lines.empty() && StartsWith(UCase(lines[0]), u"VERSION 5.00");
}

bool IsTopClass(ustring_view cls) {
  return cls == u"FORM" || cls == u"USERDOCUMENT" || cls == u"MDIFORM";
}

// One run over a form file's lines.
class FormWalk {
 public:
  FormWalk(RunLog& log, ProjectInHand& project, FormInHand& form)
      : log_(log), project_(project), form_(form) {}
  // False when the walk ended the analysis (AnalysisCode set).
  bool Run(const std::vector<ustring>& lines);

 private:
  // What is known of the control whose block is being read.
  struct Control {
    // An empty name means that nothing is left to enter for this control. EnterParent and BlockEnd
    // clear it when they are done with it, and BlockBegin clears it for a data item whose name is
    // too short.
    ustring name, prefix, cls;
    CtlRecord rec;
    ustring tab_stop;
    // Set by AutoEnter, CharacterSet, EditPattern and InputPattern. A Text or Caption line read
    // after one of them then sets the length only and leaves the rest as stated.
    bool explicit_entry = false;
  };

  bool BlockBegin(const BeginLine& line);  // false: stop reading
  void EnterParent();
  void BlockEnd();
  void FormProperty(ustring_view line);
  void TabLine(ustring_view line);
  void Property(ustring_view line);
  void DisplayExample(ustring_view value, bool text_property);
  void Infer(const ustring& example);
  bool IsTab() const { return cur_.cls == u"SSTAB" && UCase(cur_.name) == u"SS_TAB"; }
  ustring StackName(int level) const {
    return level >= 0 && level < static_cast<int>(stack_.size()) ? stack_[level] : ustring();
  }

  RunLog& log_;
  ProjectInHand& project_;
  FormInHand& form_;
  // 0 outside the form's block, 1 in the form itself, 2 and more in controls.
  int level_ = 0;
  // Names of the open blocks by level. Slot 0 is empty, so the form's own container is an empty
  // name.
  std::vector<ustring> stack_{ustring()};
  // There is one such record, not one per level. A parent's data is gone once a child begins,
  // which is why EnterParent has to run before that.
  Control cur_;
  // Comes from the ClientHeight line and becomes the Height of the form's own record in
  // EnterParent.
  float client_height_ = 0;
  bool stop_ = false;             // a begin line without a name ends the reading
  bool closed_ = false;           // the form's own block was closed by its End
  std::set<ustring> unread_frx_;  // binary files reported as unreadable
};

// Lines at level 0, before the first Begin, match no branch and are passed over. Each other line
// is a Begin, an End, a property of the form (level 1) or a property of a control.
bool FormWalk::Run(const std::vector<ustring>& lines) {
  for (size_t i = 1; i < lines.size() && !stop_; ++i) {
    const ustring line = Trim(lines[i]);
    if (const auto begin = ParseBegin(line)) {
      if (!BlockBegin(*begin)) {
        // A false answer from BlockBegin has two meanings: with stop_ set the walk ends normally
        // with what it has read, otherwise the analysis code is set and the walk has failed.
        if (stop_) break;
        return false;
      }
    } else if (IsEnd(line)) {
      if (level_ > 0) BlockEnd();
      if (level_ == 0) {
        closed_ = true;
        // Reading must stop at the form's own End. The program code follows it, and lines there
        // such as End Sub would pass for ends of blocks.
        break;
      }
    } else if (level_ == 1) {
      FormProperty(line);
    } else if (level_ > 1) {
      if (IsTab())
        TabLine(line);
      else
        Property(line);
    }
  }
  // A file cut short would read as a form that lost its later controls, and their rows with them.
  if (!closed_ && !stop_ && level_ > 0) {
    project_.AnalysisCode = kFormCutShort;
    project_.AnalysisMessage = u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " + ShownPath(log_.Settings, project_.FormPath) +
                               u" の内容が異常です。(最後の End がありません)";
    return false;
  }
  return true;
}

// Enters the current block as a container: the form, a frame (FM_ or SS_) or a menu. BlockBegin
// calls it while level_ still belongs to the parent, so StackName(level_ - 1) is the parent's own
// container. For the form that is the empty slot 0.
void FormWalk::EnterParent() {
  Control& p = cur_;
  if (p.name.empty()) return;
  const bool form = level_ == 1;
  const bool frame = p.prefix == u"FM_" || p.prefix == u"SS_";
  const bool menu = p.cls == u"MENU";
  if (!form && !frame && !menu) return;
  if (p.prefix == u"FM_" && (p.tab_stop.empty() || p.tab_stop == u"TRUE") && p.cls != u"SSPANEL" &&
      p.cls != u"SSPANEL5" && p.cls != u"SSFRAME" && p.cls != u"FRAME")
    MsgReport(log_, TabStopAdvice(p.name), 64);
  CtlRecord r;
  r.Name = p.name;
  r.Module = project_.FormFileName;
  r.Class = p.cls;
  r.Index = p.rec.Index;
  r.Style = 1;
  r.Container = StackName(level_ - 1);
  if (form) {
    r.Index = -1;
    r.DispLen = 0;
    r.Height = client_height_;
  } else if (frame) {
    r.DispLen = p.rec.DispLen;
    r.Height = p.rec.Height;
    r.Top = p.rec.Top;
    r.Left = p.rec.Left;
  } else {
    r.DispLen = 0;
  }
  ObjAppendSub(log_, form_, r);
  // Keeps the container from being entered a second time at its End.
  p.name.clear();
  p.prefix.clear();
}

bool FormWalk::BlockBegin(const BeginLine& line) {
  // Has to come first: the lines below raise level_ and overwrite cur_, and EnterParent needs both
  // as the parent left them.
  EnterParent();
  if (line.name.empty()) {
    stop_ = true;  // read as if the file ended here
    return false;
  }
  ++level_;
  cur_ = Control{};
  cur_.cls = line.cls;
  cur_.name = line.name;
  cur_.prefix = Prefix(line.name);
  cur_.rec.Module = project_.FormFileName;
  cur_.rec.Container = StackName(level_ - 1);
  // The stack only grows. Names left over at deeper levels are overwritten when a block begins
  // there again.
  if (static_cast<int>(stack_.size()) <= level_) stack_.resize(level_ + 1);
  stack_[level_] = line.name;

  if (level_ == 1) {
    // The prefix is already upper-cased, so fr_ORDER passes too. FR_ORDER gives the base name
    // ORDER and the procedure name _ORDER. The return below keeps the form out of the naming rules
    // for controls.
    if (cur_.prefix != u"FR_") {
      project_.AnalysisCode = 16488;
      project_.AnalysisMessage =
          log_.Settings.ProductName + u" ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " +
          ShownPath(log_.Settings, project_.FormPath) + u" のオブジェクト名 " + line.name +
          u" のプレフィックスが誤っています (正しいプレフィックスは FR_ です)。" + ustring(kCrLf) +
          u"あるいは、プロジェクトの指定が誤っているかもりません。";
      return false;
    }
    form_.FormObjectName = line.name;
    form_.FormBaseName = Mid(line.name, 4);
    form_.FormProcName = u"_" + form_.FormBaseName;
    return true;
  }
  const ustring& cls = cur_.cls;
  const ustring& name = cur_.name;
  if ((cls == u"SSPANEL5" || cls == u"PICTUREBOX" || cls == u"SSPANEL" || cls == u"SSFRAME") &&
      cur_.prefix != u"FM_" && cur_.prefix != u"TX_")
    MsgReport(log_,
              u"コントロール " + cls + u" の名前 " + name +
                  u" には、FM_ というプレフィックスをつけることをお勧めいたします。",
              64);
  if (cls == u"SSPANEL" || cls == u"SSFRAME" || cls == u"SSCOMMAND" || cls == u"SSOPTION" ||
      cls == u"SSRIBBON")
    MsgReport(log_,
              u"納得できないことですが、マイクロソフト社は OCX " + cls + u" (" + name +
                  u") を Visual Basic 5.0 では使うなと言っています。" + ustring(kCrLf) +
                  u"そこで、代わりにお使いいただけるように、" + cls +
                  u" とほぼ互換性のある OCX Vexlon5 を提供しています。",
              64);
  const ustring& p = cur_.prefix;
  if (p == u"HD_" || p == u"BD_" || p == u"ED_" || p == u"TL_") {
    // Three bytes of prefix and at least three of abbreviation: HD_AB has 5 and is refused, HD_ABC
    // has 6 and passes. Clearing the name and the prefix means that BlockEnd neither counts nor
    // enters the item.
    if (byte_width(name) < 6) {
      MsgReport(log_,
                u"データ項目 " + Mid(name, 4) +
                    u" のコントロール略称の長さを３文字以上にしてください。" + ustring(kCrLf) +
                    u"このデータ項目は存在しないものとして以下の処理を続けます。",
                48);
      cur_.name.clear();
      cur_.prefix.clear();
    } else if (cls == u"SSOPTION") {
      MsgReport(log_,
                u"コントロール " + name + u" を OptionButton に変更することをお勧めいたします。",
                64);
    }
  }
  return true;
}

// Counts data items, sorts out prefixes that do not fit the class or are not accepted, and enters
// what remains. The counters count blocks, not records: three option buttons HD_SEX with Index 0,
// 1 and 2 add three to FormHeadCount, while ObjAppendSub joins them into one record.
void FormWalk::BlockEnd() {
  Control& c = cur_;
  const ustring& p = c.prefix;
  bool enter = true;
  if (p == u"HD_") {
    ++form_.FormHeadCount;
  } else if (p == u"BD_") {
    ++form_.FormBodyCount;
  } else if (p == u"ED_") {
    ++form_.FormEBodyCount;
  } else if (p == u"TL_") {
    ++form_.FormTailCount;
  } else if (p == u"LB_" && c.cls != u"LABEL") {
    MsgReport(log_,
              u"コントロール " + c.name +
                  u" は、ラベルでないので LB_ というプレフィックスをつけることができません。",
              48);
    enter = false;
  } else if (p == u"SM_" && c.cls != u"MENU") {
    MsgReport(log_,
              u"コントロール " + c.name +
                  u" は、メニューでないので SM_ というプレフィックスをつけることができません。",
              48);
    enter = false;
  } else if (level_ == 1) {
    // A form without controls is entered at its own end, as a container at its first child.
    EnterParent();
    enter = false;
  } else if (HasCtlPrefix(c.name) && p != u"LB_" && p != u"SM_") {
    static const ustring_view kAccepted[] = {u"KV_", u"CM_", u"CS_", u"FM_", u"IM_", u"MN_",
                                             u"QD_", u"SS_", u"TM_", u"TX_", u"VS_"};
    bool accepted = false;
    for (ustring_view a : kAccepted) accepted = accepted || p == a;
    if (!accepted) {
      MsgReport(log_,
                u"コントロール " + c.name + u" には、" + p + u" という " +
                    log_.Settings.ProductName + u" のプレフィックスをつけることができません。",
                64);
      enter = false;
    }
  }
  // A name not shaped like a prefixed one, such as Label1, is left out here without a report.
  if (enter && !p.empty() && HasCtlPrefix(c.name)) {
    CtlRecord r = c.rec;
    r.Name = c.name;
    r.Class = c.cls;
    ObjAppendSub(log_, form_, r);
  }
  if (UCase(c.name) == u"KV_INCHCD" && c.tab_stop.empty() && log_.Settings.Edition != u"hhh")
    MsgReport(log_, TabStopAdvice(c.name), 64);
  // After a child's End the parent's End comes without a Begin between, and the empty name and
  // prefix keep this control from being counted or entered again there.
  c.name.clear();
  c.prefix.clear();
  c.explicit_entry = false;
  --level_;
}

void FormWalk::FormProperty(ustring_view line) {
  if (StartsWith(UCase(line), u"CLIENTHEIGHT ")) {
    client_height_ = Single(Number(PropValue(line)));
    form_.FormClientHeight = client_height_;
  }
}

// Collects the data items placed on the pages of the SS_TAB control. Tab(1).Control(0)=
// "HD_CODE(2)" gives 01HD_CODE: the page number from the first parentheses, the name from the
// quotes, its array index cut off.
void FormWalk::TabLine(ustring_view line) {
  const ustring up = UCase(line);
  if (!StartsWith(up, u"TAB(")) return;
  if (InStr(up, u".CONTROL(") == 0 || InStr(up, u").ENABLED") != 0) return;
  const long close = InStr(up, u")");
  const double tab = basic::Val(Mid(line, 5, close - 5));
  const ustring value = Trim(PropValue(line));
  const long q1 = InStr(value, u"\"");
  const long q2 = q1 == 0 ? 0 : InStr(q1 + 1, value, u"\"");
  // InStr counts from 1 and answers 0 when nothing is found, so q2 stays 0 if either quote is
  // missing.
  if (q2 == 0) return;
  ustring name = Mid(value, q1 + 1, q2 - q1 - 1);
  const ustring p = Prefix(name);
  if (p != u"HD_" && p != u"BD_" && p != u"ED_" && p != u"TL_") return;
  const long paren = InStr(name, u"(");
  if (paren > 0) name = Mid(name, 1, paren - 1);
  const long number = std::lround(std::fmin(std::fmax(tab, 0), 1e9));
  const ustring digits = text::from_utf8(std::to_string(number));
  // Pages below 10 get a leading zero, so the name starts at the third character for page numbers
  // up to 99.
  form_.SSTabItemList.push_back((number < 10 ? u"0" : u"") + digits + name);
}

// Stores one property line in the current control's record. Names are compared upper-cased, and a
// property that matches no branch is ignored.
void FormWalk::Property(ustring_view line) {
  const ustring prop = UCase(PropNameGet(line));
  const ustring value = PropValue(line);
  CtlRecord& r = cur_.rec;
  if (prop == u"ALIGNMENT") {
    r.Align = Int16(Number(value));
  } else if (prop == u"AUTOENTER") {
    // A Boolean property carries its name as a comment ("0   'False").
    r.AutoEnter = Trim(CommentCut(value)) != u"0" ? -1 : 0;
    cur_.explicit_entry = true;
  } else if (prop == u"BORDERSTYLE") {
    r.Style = Int16(Number(value));
  } else if (prop == u"CHARACTERSET") {
    r.ClassLetter = UCase(Unquoted(value));
    cur_.explicit_entry = true;
  } else if (prop == u"EDITPATTERN") {
    r.Format = UCase(Unquoted(value));
    cur_.explicit_entry = true;
  } else if (prop == u"INPUTPATTERN") {
    r.Kind = Int16(Number(value));
    cur_.explicit_entry = true;
  } else if (prop == u"HEIGHT") {
    r.Height = Single(Number(value));
  } else if (prop == u"TOP") {
    r.Top = Single(Number(value));
  } else if (prop == u"LEFT") {
    r.Left = Single(Number(value));
  } else if (prop == u"INDEX") {
    r.Index = Int16(Number(value));
  } else if (prop == u"MULTISELECT") {
    // Stored one higher than in the file: no multiple selection (0) becomes 1, simple (1) becomes
    // 2 and extended (2) becomes 3, the value reported below.
    r.Style = Int16(Number(value) + 1);
    if (r.Style == 3)
      MsgReport(log_,
                u"コントロール " + cur_.name +
                    u" に関する CP.LineCount の拡張複数選択サポートはありません。",
                48);
  } else if (prop == u"STYLE") {
    const ustring v = Trim(CommentCut(value));
    // The style becomes part of the class: a combo box with style 2 is entered as COMBOBOX2, one
    // with style 0 keeps the plain COMBOBOX.
    if (cur_.cls == u"COMBOBOX" && v != u"0") cur_.cls += v;
  } else if (prop == u"TABSTOP") {
    cur_.tab_stop = UCase(Trim(value));
  } else if (prop == u"TEXT") {
    DisplayExample(value, true);
  } else if (prop == u"CAPTION" && cur_.cls == u"LABEL") {
    DisplayExample(value, false);
  } else if (prop == u"WIDTH" && cur_.cls == u"LISTBOX") {
    // A width of 1215 gives 1315 / 100 = 13.15, so a length of 13. The cap of 9999 applies before
    // the value is made 16-bit.
    const double len = std::trunc(std::nearbyint(Number(value) + 100) / 100);
    r.DispLen = Int16(std::fmin(len, 9999));
  }
}

// Sets the length from the example first, because Infer tests DispLen when it looks for dates.
// Only a Text value may carry the "$" or point into the binary file; a label's caption is read as
// a literal.
void FormWalk::DisplayExample(ustring_view value, bool text_property) {
  CtlRecord& r = cur_.rec;
  ustring v = Trim(value);
  bool dollar = false;
  if (text_property && !v.empty() && v[0] == u'$') {
    dollar = true;
    // The "$" has to go before ParseFrxRef, which expects the quote in first place. It is
    // remembered because it selects the layout of the length in FrxRead.
    v.erase(0, 1);
  }
  std::optional<FrxRef> ref;
  if (text_property) ref = ParseFrxRef(v);
  ustring example;
  if (ref) {
    const ustring frx = project_.FormFolder + ref->file;
    ustring reason;
    example = FrxRead(log_.Settings, frx, ref->offset, dollar, &reason);
    // Every control that takes its example from the file would say the same: said once.
    if (!reason.empty() && unread_frx_.insert(UCase(frx)).second)
      MsgReport(log_,
                u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " + ShownPath(log_.Settings, project_.FormPath) +
                    u" のバイナリファイル " + ShownPath(log_.Settings, frx) +
                    u" が読めません。\r\n(" + reason + u")",
                48);
    long width = byte_width(example);
    // Without the "$" the last two characters are dropped from an example of three or more. Eight
    // single-byte characters leave six and a length of 6.
    if (!dollar && Len(example) >= 3) {
      example.resize(example.size() - 2);
      width -= 2;
    }
    r.DispLen = Int16(static_cast<double>(width));
  } else {
    example = Literal(v);
    r.DispLen = Int16(static_cast<double>(byte_width(example)));
  }
  // The length above is set in either case; only the guess at letter, kind and format is skipped.
  if (cur_.explicit_entry) return;
  Infer(example);
}

// Turns the letter from InferLetter into the final letter, kind and format. "1999/12/31" arrives
// as 2, has the shape of a date and becomes letter 0, kind 3, format YYYY/MM/DD. Letters without a
// branch here are stored as they come.
void FormWalk::Infer(const ustring& example) {
  CtlRecord& r = cur_.rec;
  ustring c = InferLetter(example);
  auto date = [&] {
    c = u"0";
    // The separators are copied from the example, so 1999-12-31 gives YYYY-MM-DD.
    r.Kind = 3;
    r.Format = u"YYYY" + Mid(example, 5, 1) + u"MM" + Mid(example, 8, 1) + u"DD";
  };
  const bool date_shape = r.DispLen == 10 && DateSepTest(example, 5, 8);
  if (c == u"W") {
    // The era character is two bytes wide, so eight more characters make 10. Behind it 12/01/31
    // has its separators at 3 and 6, which are positions 4 and 7 of the whole example.
    if (r.DispLen == 10 && DateSepTest(Mid(example, 2), 3, 6)) {
      r.Kind = 3;
      r.Format = u"ggee" + Mid(example, 4, 1) + u"MM" + Mid(example, 7, 1) + u"DD";
    } else {
      c = u"N";
      r.Kind = 0;
      r.AutoEnter = 0;
    }
  } else if (c == u"N") {
    r.Kind = 0;
    r.AutoEnter = 0;
  } else if (c == u"0") {
    r.Kind = 2;
    r.Align = 1;
  } else if (c == u"1") {
    if (date_shape) {
      date();
    } else if (r.DispLen == 6 && DateSepTest(example, 4, 4)) {
      c = u"Z";
    } else if (!example.empty() && example[0] == u'-') {
      c = u"C";
      r.Kind = 2;
      r.Align = 1;
    } else {
      c = u"T";
    }
  } else if (c == u"2") {
    if (date_shape)
      date();
    else
      c = u"S";
  } else if (c == u"3") {
    if (date_shape) {
      date();
    } else {
      bool number = true;
      if (!example.empty() && example[0] == u'\\') {
        // The leading backslash is no part of the number and is left out of the picture, then put
        // before it as two backslashes: \1,234 gives \\#,##0.
        const ustring picture = NumPictureGet(Mid(example, 2));
        if (picture.empty()) {
          c = u"S";
          number = false;
        } else {
          r.Format = u"\\\\" + picture;
        }
      } else {
        r.Format = NumPictureGet(example);
      }
      if (number) {
        // A decimal point decides the letter: 1,234.50 gives C and 1,234 gives 0.
        c = example.find(u'.') != ustring::npos ? u"C" : u"0";
        r.Kind = 2;
        r.Align = 1;
      }
    }
  }
  r.ClassLetter = c;
}

}  // namespace

// Answers nothing; AnalysisCode is written only on failure, so a caller that judges by it must
// clear it beforehand. If the file cannot be opened, the form's earlier data stays. After a later
// failure the table may hold part of the controls.
void FrmAnalyze(RunLog& log, ProjectInHand& project, FormInHand& form) {
  ustring reason;
  const auto lines = ReadForm(log.Settings, project.FormPath, &reason);
  if (!lines) {
    project.AnalysisCode = 16485;
    project.AnalysisMessage = u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " + ShownPath(log.Settings, project.FormPath) +
                              u" がオープンできません。" + ustring(kCrLf) + u"(" + reason + u")";
    return;
  }
  form.CtlTable.clear();
  form.CtlTable.reserve(100);
  form.FormHeadCount = form.FormBodyCount = form.FormEBodyCount = form.FormTailCount = 0;
  form.FormItemTotal = 0;
  form.SSTabItemList.clear();
  form.FormClientHeight = 0;
  if (!IsVersion5(*lines)) {
    project.AnalysisCode = 16486;
    project.AnalysisMessage = u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " + ShownPath(log.Settings, project.FormPath) +
                              u" が Visual Basic 5.0 の形式に合っていません｡ ";
    return;
  }
  FormWalk walk(log, project, form);
  // A failed walk leaves form.Items and the item total without the new counts.
  if (!walk.Run(*lines)) return;
  // The summary-table reader starts from these and recounts them.
  form.Items.Head = form.FormHeadCount;
  form.Items.Body = form.FormBodyCount;
  form.Items.EBody = form.FormEBodyCount;
  form.Items.Tail = form.FormTailCount;
  form.FormItemTotal =
      form.FormHeadCount + form.FormBodyCount + form.FormEBodyCount + form.FormTailCount;
  form.Items.Total = form.FormItemTotal;
}

// Judges by the first Begin line that has a name. An empty answer comes with a report when the
// file cannot be opened, has another format or has no such line, and without one when the block is
// no form with the prefix FR_.
ustring FrmPeek(RunLog& log, ScreenState& state, const ustring& path) {
  ustring reason;
  const auto lines = ReadForm(log.Settings, path, &reason);
  if (!lines) {
    PeekReport(log, state,
               u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " + ShownPath(log.Settings, path) + u" がオープンできません。" +
                   ustring(kCrLf) + u"(" + reason + u")");
    return {};
  }
  if (!IsVersion5(*lines)) {
    PeekReport(log, state,
               u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " + ShownPath(log.Settings, path) +
                   u" が Visual Basic 5.0 の形式に合っていません｡ ");
    return {};
  }
  for (size_t i = 1; i < lines->size(); ++i) {
    const auto begin = ParseBegin(Trim((*lines)[i]));
    if (!begin || begin->name.empty()) continue;
    if (IsTopClass(begin->cls) && Prefix(begin->name) == u"FR_") return begin->name;
    return {};
  }
  PeekReport(log, state,
             u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " + ShownPath(log.Settings, path) +
                 u" の内容が異常です。(ﾌｫｰﾑ系のオブジェクトが含まれていません)");
  return {};
}

// Reads one text value at the offset. With the "$" a two-byte length and a further word stand
// before the text; without it the length is one byte, and 255 there means that the real length
// follows as a word. An empty answer without a reason is an empty value or a negative offset.
ustring FrxRead(const StartSettings& settings, const ustring& path, long offset, bool dollar,
                ustring* reason) {
  if (offset < 0) return {};
  const auto host = winapi::HostPath(path, settings.Paths, reason);
  if (!host) return {};
  const int fd = OpenForReading(*host, reason);
  if (fd < 0) return {};
  off_t at = offset;
  // A read the disk refused is said as such, not as a value cut short.
  int read_error = 0;
  // The bytes at `at` on, as many as there are up to `n`.
  auto read_at = [&](char* into, size_t n) -> bool {
    const ssize_t got = winapi::read_all_at(fd, into, n, at);
    // Taken at once, because the close further down may change errno before the reason is made.
    if (got < 0) read_error = errno;
    if (got != static_cast<ssize_t>(n)) return false;
    // The position moves on only after a full read, so successive calls take the header and then
    // the text in order.
    at += static_cast<off_t>(n);
    return true;
  };
  auto byte = [&]() -> int {
    unsigned char b = 0;
    return read_at(reinterpret_cast<char*>(&b), 1) ? b : -1;
  };
  auto word = [&byte]() -> long {
    // Two statements fix the order, low byte first; within one expression C++ would not promise
    // which call runs first. The bytes 34 and 12 (hexadecimal) give 4660.
    const int lo = byte();
    const int hi = byte();
    return lo < 0 || hi < 0 ? -1 : lo | (hi << 8);
  };
  long length = 0;
  if (dollar) {
    length = word();
    // The value of the second word is not used, but it must be there and be passed over to reach
    // the text.
    if (length >= 0 && word() < 0) length = -1;
  } else {
    length = byte();
    if (length == 255) length = word();
  }
  std::string bytes(static_cast<size_t>(std::max(length, 0L)), '\0');
  // A length of 0 is a valid empty value. A length of -1 means that the header itself could not be
  // read.
  const bool read = length >= 0 && (length == 0 || read_at(bytes.data(), bytes.size()));
  ::close(fd);
  if (!read && read_error != 0) {
    winapi::set_reason(reason, winapi::system_reason(read_error));
    return {};
  }
  if (!read) {
    winapi::set_reason(reason, u"オフセット " + text::from_utf8(std::to_string(offset)) +
                                   u" の値が途中で切れています。");
    return {};
  }
  return text::from_cp932(bytes);
}

// Builds a number format from an example, one character for each of the example's: 1,234 gives
// #,##0 and 1,234.50 gives #,##0.00. An empty answer means that the example is no number this can
// describe.
ustring NumPictureGet(ustring_view example) {
  ustring picture, m;
  const long n = static_cast<long>(example.size());
  long a = 0;
  bool point = false;
  for (long i = 1; i <= n; ++i) {
    const char16_t ch = example[i - 1];
    const bool last = i == n;
    if (ch == u',') {
      if ((i != 1 && !last) || (a > 0 && i != a + 3) || !point) {
        picture += u',';
        a = i;
      } else {
        return {};
      }
    } else if (ch == u'.') {
      if (point || last) return {};
      picture += u'.';
      point = true;
    } else if (IsDigit(ch) || ch == u'-') {
      if (IsDigit(ch)) {
        if (m.empty()) m = u"#";
      } else if (m.empty()) {
        // A leading minus has no digit before it to follow, so the next digit or point decides: -5
        // gives #0. A minus with neither after it is refused.
        for (long j = i; j < n && m.empty(); ++j) {
          if (IsDigit(example[j]))
            m = u"#";
          else if (example[j] == u'.')
            m = u"0";
        }
        if (m.empty()) return {};
      }
      // The digit before the point and the last digit always show, hence 0. As m keeps its value,
      // the digits behind the point are 0 as well.
      if (!last && example[i] == u'.') m = u"0";
      if (last) m = u"0";
      picture += m;
    } else {
      return {};
    }
  }
  return picture;
}

// Positions count from 1 and are checked before use, so a short text answers false. With 5 and 8,
// 2024/01/31 passes and 2024/01-31 fails, because the two separators differ.
bool DateSepTest(ustring_view text, long p1, long p2) {
  const long n = static_cast<long>(text.size());
  if (p1 < 1 || p2 < 1 || p1 > n || p2 > n || text[p1 - 1] != text[p2 - 1]) return false;
  for (long i = 1; i <= n; ++i)
    if (i != p1 && i != p2 && !IsDigit(text[i - 1])) return false;
  return true;
}

// The name ends at the first blank or equals sign, whichever comes first; a line with neither is
// taken whole.
ustring PropNameGet(ustring_view line) {
  const size_t end = line.find_first_of(u" =");
  return ustring(end == ustring_view::npos ? line : line.substr(0, end));
}

// Asks for a letter, one character other than an underscore, then an underscore. HD_CODE passes;
// H_CODE and Label1 do not.
bool HasCtlPrefix(ustring_view name) {
  if (name.size() < 3) return false;
  const char16_t first = name[0];
  const bool letter = (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z');
  return letter && name[1] != u'_' && name[2] == u'_';
}

}  // namespace qx::analysis
