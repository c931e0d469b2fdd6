/*
 * Splits a declared routine name into object and event, looks the event up in the word table that
 * the object's control prefix selects, and stores what it recognises as one encoded string.
 * RoutineRegister does the splitting and choosing, has RoutinePrmCheck supply the parameter key,
 * and passes the finished entry to Enter, which settles clashes and keeps the table sorted.
 * RoutineTable and RoutineNameList share their indexes, so an insertion or replacement in one has
 * to be made in the other. RoutinePrmGet and RoutineFind later search the entries by prefix and
 * cut them at ":" and "?", so they depend on the exact layout built here.
 */
#include "generator/analysis/analyse/routine_table.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "generator/analysis/analyse/module_reader.h"
#include "generator/analysis/analyse/routine_list.h"
#include "generator/analysis/analyse/routine_params.h"
#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/item_list.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/forms/forms.h"

namespace qx::analysis {
namespace {

using text::RTrim;
using text::Trim;
using text::UCase;

// One event keyword: its code, the canonical keyword, and the Japanese words taken for it.
struct EventWord {
  // For an item event, RoutineRegister hands this number to ItemEventSet to mark the item.
  int code;
  ustring_view keyword;
  ustring_view alias1 = {};
  ustring_view alias2 = {};
};

constexpr int kGetEventItem = 17;

constexpr EventWord kItemEvents[] = {
    {1, u"OPEN", u"開設"},
    {2, u"INITVAL", u"初期値"},
    {3, u"SKIP", u"スキップ"},
    {4, u"PROMPT", u"案内表示開始"},
    {5, u"HELP", u"ヘルプ表示"},
    {6, u"SLIST", u"選択リスト"},
    {7, u"RELINF", u"関連情報表示"},
    {8, u"MASTER", u"マスタ保守"},
    {9, u"CHECK", u"入力チェック"},
    {10, u"DERIVED", u"派生値"},
    {11, u"TERM", u"後処理"},
    {12, u"CLOSE", u"閉鎖"},
    {13, u"BEGINPRG", u"実行開始処理", u"開設開始処理"},
    {14, u"INIT", u"前処理"},
    {15, u"NEXTCTRL", u"次項目"},
    {16, u"UNPROMPT", u"案内表示終了"},
    {kGetEventItem, u"GETEVENT", u"イベント処理"},
    {18, u"CHECKC"},
    {19, u"DERIVEDC"},
    {20, u"DBLCLICK"},
    {21, u"KEYPREVIEW"},
    {22, u"FURIGANA", u"振り仮名"},
};

// NEXT and NEXTCM share code 118 but keep separate keywords, so both can be registered for one
// form without clashing.
constexpr EventWord kFormEvents[] = {
    {101, u"OPEN", u"開設"},
    {102, u"ERRORMSG", u"エラー表示"},
    {103, u"SELECT", u"選択モード"},
    {104, u"INDICATE", u"表示モード"},
    {105, u"UPDATE", u"更新処理"},
    {106, u"APPENDC", u"追加モード"},
    {107, u"APPEND", u"追加処理"},
    {108, u"DERIVED", u"派生値"},
    {110, u"CLOSE", u"閉鎖"},
    {112, u"DELETE", u"削除処理"},
    {113, u"BEGINPRG", u"実行開始処理"},
    {114, u"INIT", u"前処理"},
    {115, u"TERM", u"後処理"},
    {116, u"FIRST", u"先頭画面"},
    {117, u"LAST", u"最終画面"},
    {118, u"NEXT", u"次画面"},
    {118, u"NEXTCM"},
    {119, u"PREV", u"前画面"},
    {120, u"CURRENT", u"現画面"},
    {121, u"UPDATEC", u"更新モード"},
    {122, u"BATCH", u"バッチ処理"},
    {123, u"SETDEINO"},
    {125, u"SELECTE"},
    {126, u"TIMER"},
    {127, u"DELETEDR"},
    {128, u"UPDATEE"},
    {129, u"SCROLL"},
    {130, u"TABCLICK"},
    {131, u"ESCROLL"},
    {132, u"EACHITEM", u"項目別制御"},
    {133, u"KEYPREVIEW"},
    {134, u"PAGEUP"},
    {135, u"PAGEDOWN"},
};

// Kept out of both tables because RoutineRegister accepts it before it looks at the object's
// prefix.
constexpr EventWord kRelCheck{111, u"RELCHECK", u"関係チェック"};
constexpr EventWord kGetEventCommand{109, u"GETEVENT", u"イベント処理"};
constexpr EventWord kGetDblClick{124, u"GETDBLC"};

// Form-level routines the runtime knows without a registration (the database hand-over).
constexpr ustring_view kFormWordsWithoutEntry[] = {
    u"FROMDB",     u"FROMDBTOBD", u"FROMDBTOED", u"FROMDBTOHD", u"FROMDBTOTL", u"TODB",
    u"TODBFROMBD", u"TODBFROMED", u"TODBFROMHD", u"TODBFROMTL", u"BEGINTRANS", u"COMMITTRANS",
    u"ROLLBACK",   u"DBSIZE",     u"INITDB",     u"組立DB",     u"分解DB",
};

bool IsItemPrefix(ustring_view prefix) {
  return OneOf(prefix, {u"HD_", u"HV_", u"BD_", u"BV_", u"ED_", u"EV_", u"TL_", u"TV_"});
}
// The items whose events include GETEVENT, and which therefore are no commands.
bool IsDisplayedItemPrefix(ustring_view prefix) {
  return OneOf(prefix, {u"HD_", u"BD_", u"ED_", u"TL_"});
}

// Keywords compare upper-cased, the Japanese words exactly as written.
bool Names(const EventWord& w, ustring_view event, ustring_view upper_event) {
  // The empty tests are needed: "A_ (x)" passes the position checks of RoutineRegister, yet its
  // event is empty after RTrim and would otherwise equal each missing alias.
  return upper_event == w.keyword || (!w.alias1.empty() && event == w.alias1) ||
         (!w.alias2.empty() && event == w.alias2);
}

// The result points into a constant table and stays valid after the return; null means that the
// table does not hold the word.
template <size_t N>
const EventWord* Lookup(const EventWord (&table)[N], ustring_view event, ustring_view upper_event) {
  for (const EventWord& w : table)
    if (Names(w, event, upper_event)) return &w;
  return nullptr;
}

bool IsCommandControl(const FormInHand& form, ustring_view object) {
  // The object comes without its control prefix, so "Print" is a command when the form has
  // CM_Print or MN_Print.
  return ObjExists(form, u"CM_" + ustring(object)) || ObjExists(form, u"MN_" + ustring(object));
}

// "F1DOWN" to "F12DOWN", upper-cased: the function keys a command hook may stand for.
bool IsFunctionKeyDown(ustring_view object) {
  const ustring up = UCase(object);
  // The whole name is compared, so "f5Down" matches while "F05DOWN" and "F13DOWN" do not.
  for (int k = 1; k <= 12; ++k)
    if (up == u"F" + text::from_utf8(std::to_string(k)) + u"DOWN") return true;
  return false;
}

bool IsCommand(const FormInHand& form, ustring_view object) {
  return IsCommandControl(form, object) || FuncKeyIndex(form, object) > 0 ||
         IsFunctionKeyDown(object);
}

// The recogniser's reports go out in the interactive analysis only.
void ReportInteractive(RunLog& log, const ustring& message, int style) {
  if (log.Settings.AnalysisMode == u"Msg") MsgReport(log, message, style);
}

ustring Quoted(ustring_view s) { return u"\"" + ustring(s) + u"\""; }

// The upper-cased text from an entry's third character, the part the lookups match.
ustring Matched(const ustring& entry) {
  // Skips the kind letter and its "_", so "f_Code;CHECK:" and "F_Code;CHECK:" both give
  // "CODE;CHECK:". The bound keeps substr from throwing on an entry shorter than two characters.
  return UCase(ustring_view(entry).substr(std::min<size_t>(2, entry.size())));
}

// The match key: object ";" event ":", upper-cased.
ustring MatchKey(const ustring& entry) {
  const ustring m = Matched(entry);
  // The parameter key and the module path are left out, so two routines for the same object and
  // event clash even when their parameters differ. Without a ":" the npos + 1 wraps to 0 and the
  // key is empty.
  return m.substr(0, m.find(u':') + 1);
}

// A module path holds no "?", a parameter list might.
ustring ModuleOf(const ustring& entry) { return entry.substr(entry.rfind(u'?') + 1); }

// Keeps at most one entry for a match key: a newcomer that clashes either replaces the stored
// entry or is dropped.
void Enter(RunLog& log, FormInHand& form, ustring entry, ustring name) {
  const ustring key = MatchKey(entry);
  for (size_t k = 0; k < form.RoutineTable.size(); ++k) {
    if (MatchKey(form.RoutineTable[k]) != key) continue;
    // With equal kind letters the routine registered first stays, and the later one is only
    // reported.
    if (form.RoutineTable[k][0] == entry[0]) {
      ReportInteractive(log, u"ルーチン " + Quoted(name) + u" が重複しています。",
                        forms::vbExclamation);
    } else if (entry[0] == u'F') {
      // The form-qualified routine wins whichever came first. The key decides the order, so the
      // replacement keeps its place.
      ReportInteractive(log,
                        u"ルーチン " + Quoted(form.RoutineNameList[k]) + u" をオーバライドします。",
                        forms::vbInformation);
      // The report above must come first, because it quotes the stored name that is overwritten
      // here.
      form.RoutineTable[k] = std::move(entry);
      form.RoutineNameList[k] = std::move(name);
    } else {
      ReportInteractive(log, u"ルーチン " + Quoted(name) + u" をオーバライドします。",
                        forms::vbInformation);
    }
    return;
  }
  // Both lists grow together in steps of 50, since they always hold the same number of elements.
  if (form.RoutineTable.size() == form.RoutineTable.capacity()) {
    form.RoutineTable.reserve(form.RoutineTable.size() + 50);
    form.RoutineNameList.reserve(form.RoutineNameList.size() + 50);
  }
  // Upper-casing turns the kind letters "f" and "F" into the same character, so the order rests on
  // object and event, not on whether the form qualifies the routine. The position is fixed before
  // the moves and serves both insertions.
  const ustring upper = UCase(entry);
  size_t at = form.RoutineTable.size();
  while (at > 0 && UCase(form.RoutineTable[at - 1]) > upper) --at;
  form.RoutineTable.insert(form.RoutineTable.begin() + static_cast<long>(at), std::move(entry));
  form.RoutineNameList.insert(form.RoutineNameList.begin() + static_cast<long>(at),
                              std::move(name));
}

bool BeginsWithControlPrefix(ustring_view d) {
  // "HD_Code_Change(" is recognised by the "_" in third place, while "Code_CHECK(" goes on to the
  // splitting.
  if (d.size() < 3 || d[0] == u'_' || d[1] == u'_' || d[2] != u'_') return false;
  const char16_t c = d[0];
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

}  // namespace

void RoutineRegister(RunLog& log, ProjectInHand& project, FormInHand& form,
                     const ustring& declaration, const ustring& module_path) {
  // A control's own event procedure belongs to the form, not to the hooks.
  if (BeginsWithControlPrefix(declaration)) return;

  const ustring& kind_word = form.RoutineKind;
  auto general = [&] { RoutineAppend(log.Settings, project, declaration, kind_word); };

  // An underscore that first appears among the parameters, as in "TaxOf(a_b)", lies behind the "("
  // and is caught by the comparison of u and p below.
  const size_t u = declaration.find(u'_');
  const size_t p = declaration.find(u'(');
  // A name without an object or an event, or a header without a parameter list.
  if (u == ustring::npos || u == 0 || p == ustring::npos || u + 1 >= p ||
      p + 1 >= declaration.size())
    return general();

  // Trimming cannot remove the underscore at u, so both substr calls below stay within the name.
  const ustring name = RTrim(ustring_view(declaration).substr(0, p));
  ustring object = name.substr(0, u);
  ustring event = name.substr(u + 1);
  const ustring params_text = Trim(ustring_view(declaration).substr(p + 1));

  char16_t kind = u'f';
  const ustring upper_object = UCase(object);
  const bool names_form = upper_object == UCase(form.FormBaseName) ||
                          (!form.FormAlias.empty() && upper_object == UCase(form.FormAlias));
  // In a form named Order, "Order_Code_CHECK" becomes object Code, event CHECK and kind "F", while
  // "Order_OPEN" keeps Order as its object and stays "f".
  if (!names_form || event.find(u'_', 1) == ustring::npos) {
    object = EquateAlias(form, object);
  } else {
    const size_t v = event.find(u'_');
    object = EquateAlias(form, ustring_view(event).substr(0, v));
    event = event.substr(v + 1);
    if (event.find(u'_') != ustring::npos) return general();
    kind = u'F';
  }

  const ustring prefix = ObjPrefixGet(form, object);
  const ustring upper_event = UCase(event);
  const EventWord* word = nullptr;
  // The special words come before the prefix tables because they apply to objects of other kinds
  // too; for a displayed item GETEVENT falls through to the item table.
  if (Names(kRelCheck, event, upper_event)) {
    word = &kRelCheck;
  } else if (Names(kGetEventCommand, event, upper_event) && !IsDisplayedItemPrefix(prefix)) {
    if (!IsCommand(form, object)) return general();
    word = &kGetEventCommand;
  } else if (Names(kGetDblClick, event, upper_event)) {
    if (!IsCommandControl(form, object)) return general();
    word = &kGetDblClick;
  } else if (prefix == u"FR_") {
    word = Lookup(kFormEvents, event, upper_event);
    if (!word) {
      const auto* end = std::end(kFormWordsWithoutEntry);
      if (std::find(std::begin(kFormWordsWithoutEntry), end, upper_event) != end) {
        // These routines need no table entry, but they must not stay among the general routines
        // either.
        RoutineDelete(project, declaration, kind_word);
        return;
      }
      return general();
    }
  } else if (IsItemPrefix(prefix)) {
    word = Lookup(kItemEvents, event, upper_event);
    if (word && word->code == kGetEventItem && !IsDisplayedItemPrefix(prefix)) word = nullptr;
    if (!word) return general();
    // The mark follows the declared word, because RoutinePrmCheck may change the keyword only
    // later.
    ItemEventSet(form, object, word->code);
  } else {
    // These two objects are passed over without being listed. The test uses the name as declared,
    // before EquateAlias.
    if (upper_object == u"GCNTL" || upper_object == u"MSGBOX") return;
    return general();
  }

  // A copy, since RoutinePrmCheck takes it by reference and may replace it, for example with
  // "CheckSet".
  ustring keyword(word->keyword);
  ustring params;
  const size_t close = params_text.find(u')');
  if (close == ustring::npos) {
    ReportInteractive(log,
                      u"ルーチン " + Quoted(name) + u" のパラメタ " + Quoted(params_text) +
                          u" に誤りがあります。",
                      forms::vbExclamation);
    params = u",";
  } else {
    // Closes the last parameter with the comma RoutinePrmCheck expects; an empty list becomes a
    // lone ",", the same text that stands in for a missing ")".
    params = Trim(ustring_view(params_text).substr(0, close)) + u",";
  }
  const ustring key = RoutinePrmCheck(log, form, params, object, keyword, name);

  // The three reports from here on are advice; the routine is registered all the same.
  if (form.RoutinePrivate)
    ReportInteractive(log, kind_word + name + u" から Private の指定を削除してください。",
                      forms::vbExclamation);
  if (form.RoutineStatic)
    ReportInteractive(log, kind_word + name + u" から Static の指定を削除してください。",
                      forms::vbExclamation);
  if (kind_word == u"Sub ")
    ReportInteractive(log, u"Sub " + name + u" を Function に変更してください。",
                      forms::vbExclamation);

  RoutineDelete(project, declaration, kind_word);
  Enter(log, form,
        ustring(1, kind) + u"_" + object + u";" + keyword + u":" + key + u"?" + module_path, name);
}

void RoutineTableClear(FormInHand& form) {
  form.RoutineTable.clear();
  form.RoutineNameList.clear();
  form.RoutineTable.reserve(100);
  form.RoutineNameList.reserve(100);
}

// Goes on after the first match, because a later one in another module changes the answer. The
// optional tells "nothing found yet" from a path already seen.
ustring RoutinePrmGet(const FormInHand& form, ustring_view t) {
  const ustring wanted = UCase(t);
  std::optional<ustring> module;
  for (const ustring& entry : form.RoutineTable) {
    if (!Matched(entry).starts_with(wanted)) continue;
    const ustring m = ModuleOf(entry);
    if (module && *module != m) return u"X.???";
    module = m;
  }
  return module.value_or(ustring());
}

// The key lies between the first ":" and the last "?": "f_Code;CHECK:AB?C:\M.BAS" gives "AB", and
// the colon of the drive does no harm. `name` is set in both outcomes.
ustring RoutineFind(const FormInHand& form, ustring_view t, ustring& name) {
  const ustring wanted = UCase(t);
  for (size_t k = 0; k < form.RoutineTable.size(); ++k) {
    const ustring& entry = form.RoutineTable[k];
    if (!Matched(entry).starts_with(wanted)) continue;
    name = form.RoutineNameList[k];
    const size_t colon = entry.find(u':');
    return entry.substr(colon + 1, entry.rfind(u'?') - colon - 1);
  }
  name = u"No_Routine";
  return u"\\NO";
}

}  // namespace qx::analysis
