/*
 * Turns a routine's parameter list into a key of comma-ended tokens, and turns the keys held in
 * RoutineTable into the form's list of derivations. RoutinePrmCheck runs a ParameterCheck over one
 * list, reporting what is wrong and sometimes changing the event name. RelCheckPrmCheck and
 * DerivedMake take the table's entries apart with SplitEntry and KeyTokens, so the table must be
 * filled before they run. DerivedMake sorts relations in through DerivedListAdd, cleans them and
 * has DerivedLoopWalk look for a loop, which ends the program.
 */
#include "generator/analysis/analyse/routine_params.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "generator/analysis/analyse/module_reader.h"
#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/forms/forms.h"

namespace qx::analysis {
namespace {

using text::Len;
using text::Mid;
using text::RTrim;
using text::Trim;
using text::UCase;

// A single bit (2 to the 14th), ORed into AnalysisCode so that bits already set there survive.
constexpr int kBadDerivation = 16384;

bool IsItemPrefix(ustring_view prefix) {
  return OneOf(prefix, {u"HD_", u"HV_", u"BD_", u"BV_", u"ED_", u"EV_", u"TL_", u"TV_"});
}

bool EndsBlind(ustring_view s, ustring_view upper_key) {
  // The size test comes first because the subtraction would wrap round for a text shorter than the
  // key.
  return s.size() >= upper_key.size() && UCase(s.substr(s.size() - upper_key.size())) == upper_key;
}

ustring Quoted(ustring_view s) { return u"\"" + ustring(s) + u"\""; }

// The tokens of a ParameterKey: each the text before its ",".
std::vector<ustring> KeyTokens(ustring_view key) {
  std::vector<ustring> tokens;
  // "A,B," gives "A" and "B", with no empty token after the last comma, while "," alone gives one
  // empty token. Text after the last comma still counts as a token.
  while (!key.empty()) {
    const size_t comma = key.find(u',');
    tokens.emplace_back(key.substr(0, comma));
    if (comma == ustring_view::npos) break;
    key.remove_prefix(comma + 1);
  }
  return tokens;
}

bool IsFixedName(ustring_view token) {
  return OneOf(UCase(token), {u"DE_INDEX", u"CD_ERROR", u"JI_FURIGANA"});
}

// One entry of the RoutineTable taken apart: kind letter "_" object ";" event ":" key "?" path.
struct RoutineEntry {
  ustring object, event, key, rest;  // rest: everything after the event's ":"
};

// "X_ABC;Derived:EX_DEF,?P" gives object "ABC", event "Derived", key "EX_DEF," and rest
// "EX_DEF,?P". Without a ";" at index 2 or later all fields stay empty; without a ":" the event
// runs to the end and key and rest stay empty.
RoutineEntry SplitEntry(ustring_view entry) {
  RoutineEntry e;
  const size_t semi = entry.find(u';');
  if (semi == ustring_view::npos || semi < 2) return e;
  e.object = entry.substr(2, semi - 2);
  const size_t colon = entry.find(u':', semi);
  e.event =
      entry.substr(semi + 1, colon == ustring_view::npos ? ustring_view::npos : colon - semi - 1);
  if (colon == ustring_view::npos) return e;
  e.rest = entry.substr(colon + 1);
  e.key = e.rest.substr(0, e.rest.find(u'?'));
  return e;
}

// What one routine's parameters are checked against.
class ParameterCheck {
 public:
  // Keeps views and references, so the arguments must outlive the object. `event` is a reference
  // to the caller's string because ByRefToken may rename the event; item_event_ is settled here
  // once and does not follow such a change.
  ParameterCheck(RunLog& log, const FormInHand& form, ustring_view params, ustring_view object,
                 ustring& event, ustring_view name)
      : log_(log), form_(form), params_(params), object_(object), event_(event), name_(name) {
    const ustring e = UCase(event);
    // An item event has an item for its object; every other routine is one of the form's
    // (codes from 101 on, the relation check included).
    item_event_ = IsItemPrefix(ObjPrefixGet(form, object)) && e != u"RELCHECK";
  }

  // Takes one parameter per turn, cutting `rest` down past the next comma. If ABC and DEF are
  // items without equates, "ByVal ABC, ByVal EX_DEF" gives "ABC,EX_DEF,". An empty list gives an
  // empty key, and an empty place between commas stays as an empty token.
  ustring Key() {
    ustring key;
    ustring rest = Trim(params_);
    while (!rest.empty()) {
      ustring token;
      ustring p;  // the parameter as the key keeps it when it is not accepted
      if (rest[0] != u',') {
        const bool by_val = StartsBlind(rest, u"BYVAL ");
        if (by_val)
          rest = rest.substr(6);
        else if (StartsBlind(rest, u"BYREF "))
          rest = rest.substr(6);
        rest = Trim(rest);
        p = Trim(ustring_view(rest).substr(0, rest.find(u',')));
        token = by_val ? ByValToken(p) : ByRefToken(rest, p);
      }
      // A rejected parameter goes in as written, so the tokens keep the positions of the
      // parameters.
      key += (token.empty() ? p : token) + u",";
      const size_t comma = rest.find(u',');
      rest = comma == ustring::npos ? ustring() : Trim(ustring_view(rest).substr(comma + 1));
    }
    return key;
  }

 private:
  bool Is(ustring_view upper_event) const { return UCase(event_) == upper_event; }

  void Report(const ustring& text) {
    // Outside "Msg" mode the checks run silently and the key comes out the same.
    if (log_.Settings.AnalysisMode == u"Msg") MsgReport(log_, text, 48);
  }
  ustring Head(ustring_view p) const {
    return u"高級イベントルーチン " + Quoted(name_) + u" のパラメタ " + Quoted(p);
  }
  void ReportWrittenWrongly() {
    // Quotes the whole parameter list, not the one parameter, without its closing comma.
    ustring_view list = params_;
    if (list.ends_with(u',')) list.remove_suffix(1);
    Report(Head(list) + u" の書き方に誤りがあります。" + ustring(kMayNotCompileNote));
  }
  void ReportNoControl(ustring_view p) {
    Report(Head(p) + u" に対応するコントロールがありません。");
  }
  void ReportOldClass(ustring_view p, ustring_view old_class, ustring_view new_class) {
    Report(u"申しわけありませんが、" + Head(p) + u" の中の As " + ustring(old_class) + u" を As " +
           ustring(new_class) +
           u" に変更してください。\r\nこの変更をしないと、プログラムは正しく動作しません｡ ");
  }
  bool OldLibrary() const { return log_.Settings.LibVariant == u"old"; }

  // Whether one of the fixed names DE_INDEX, CD_ERROR and JI_FURIGANA may stand here.
  bool FixedNameAccepted(ustring_view p) const {
    const ustring n = UCase(p);
    if (n == u"DE_INDEX") {
      // For items DE_INDEX is allowed except in three events; for the form's routines it is
      // refused except in four. RelCheck falls in the second group because the constructor does
      // not count it as an item event.
      if (item_event_) return !Is(u"OPEN") && !Is(u"CLOSE") && !Is(u"BEGINPRG");
      return Is(u"GETEVENT") || Is(u"RELCHECK") || Is(u"DELETEDR") || Is(u"EACHITEM");
    }
    if (n == u"CD_ERROR") return !item_event_ && Is(u"ERRORMSG");
    if (n == u"JI_FURIGANA") return item_event_ && Is(u"FURIGANA");
    return false;
  }

  // "EX_" and the item for "EX_Item" or "前_Item"; empty when `p` is no such form of an item.
  ustring ItemForm(ustring_view p) {
    const size_t u = p.find(u'_');
    // Splits at the first "_", and a prefix with nothing behind it is no item form.
    if (u == ustring_view::npos || u + 1 >= p.size()) return {};
    const ustring pfx = UCase(p.substr(0, u + 1));
    // Both spellings of a prefix lead to one canonical token: "前_ABC" and "ex_ABC" both give
    // "EX_ABC", so later steps need to know the Latin prefixes alone.
    static constexpr std::pair<ustring_view, ustring_view> kForms[] = {
        {u"EX_", u"EX_"}, {u"SU_", u"SU_"}, {u"CX_", u"CX_"},
        {u"前_", u"EX_"}, {u"計_", u"SU_"}, {u"識_", u"CX_"}};
    for (const auto& [written, canonical] : kForms) {
      if (pfx != written) continue;
      const ustring item = EquateAlias(form_, p.substr(u + 1));
      // An unknown item is reported, but its token is still returned, so the caller does not go on
      // to try the name as a plain control.
      if (!IsItemPrefix(ObjPrefixGet(form_, item))) ReportNoControl(p);
      return ustring(canonical) + item;
    }
    return {};
  }

  ustring ByValToken(const ustring& p) {
    // After ByVal has been cut off, a blank inside the parameter means more than a bare name, such
    // as a type clause, and that is not accepted here.
    if (p.find(u' ') != ustring::npos) {
      ReportWrittenWrongly();
      return {};
    }
    if (FixedNameAccepted(p)) return p;
    if (ustring token = ItemForm(p); !token.empty()) return token;
    ustring token = EquateAlias(form_, p);
    const ustring prefix = ObjPrefixGet(form_, token);
    // Item controls pass in every event. CM_ and MN_ controls pass in the form's routines and, for
    // items, in Derived and DerivedC. Other names pass in the form's KeyPreview. A refused name is
    // reported, yet its token still goes into the key.
    bool accepted = IsItemPrefix(prefix);
    if (prefix == u"CM_" || prefix == u"MN_")
      accepted = !item_event_ || Is(u"DERIVED") || Is(u"DERIVEDC");
    else if (!accepted)
      accepted = !item_event_ && Is(u"KEYPREVIEW");
    if (!accepted) ReportNoControl(p);
    return token;
  }

  // `p` ends with the type clause `clause` (upper-cased, with its blank): the item before it,
  // behind its prefix, checked; "" when the clause is not there.
  ustring TypedItem(const ustring& p, ustring_view clause, ustring_view token_prefix,
                    long min_len) {
    // For "CT_ABC As Control" the clause " AS CONTROL" is 11 characters, leaving "CT_ABC" and then
    // the item "ABC"; with `token_prefix` "CT_" the result is "CT_ABC". The prefix comes from the
    // caller, so "項_ABC As Control" gives the same token.
    if (!EndsBlind(p, clause) || Len(p) <= min_len) return {};
    const ustring bare = Trim(ustring_view(p).substr(0, p.size() - clause.size()));
    const ustring item = EquateAlias(form_, Trim(bare.substr(bare.find(u'_') + 1)));
    if (!IsItemPrefix(ObjPrefixGet(form_, item))) ReportNoControl(p);
    return ustring(token_prefix) + item;
  }

  ustring ByRefToken(const ustring& rest, const ustring& p) {
    const size_t u = p.find(u'_');
    const ustring pfx = u == ustring::npos ? ustring() : UCase(ustring_view(p).substr(0, u + 1));
    const ustring rest_upper = UCase(rest);
    const auto begins = [&](ustring_view key) { return rest_upper.starts_with(key); };

    // The typed forms are tried before the blank test further down, which would reject them for
    // the blanks around "As".
    if (pfx == u"CT_" || pfx == u"項_") {
      if (ustring token = TypedItem(p, u" AS CONTROL", u"CT_", 11); !token.empty()) return token;
      Report(Head(p) + (Len(p) > 11 ? u" に As Control の指定がありません。" : u" が異常です。") +
             ustring(kMayNotCompileNote));
      return {};
    }
    if (pfx == u"CP_" || pfx == u"詳_") {
      // The new library takes clsCP, and takes QX_CP too but asks for the change. The old library
      // knows QX_CP alone.
      if (!OldLibrary())
        if (ustring token = TypedItem(p, u" AS CLSCP", u"CP_", 9); !token.empty()) return token;
      if (ustring token = TypedItem(p, u" AS QX_CP", u"CP_", 9); !token.empty()) {
        if (!OldLibrary())
          ReportOldClass(Trim(ustring_view(p).substr(0, p.size() - 9)), u"QX_CP", u"clsCP");
        return token;
      }
      Report(Head(p) +
             (Len(p) > 9 ? u" に " + ustring(OldLibrary() ? u"As QX_CP" : u"As clsCP") +
                               u" の指定がありません。"
                         : ustring(u" が異常です。")) +
             ustring(kMayNotCompileNote));
      return {};
    }
    // These keys are matched against `rest`, not `p`, because they include the comma that ends the
    // type name. The last parameter therefore needs a comma after it as well, so `params` should
    // come in ending with one.
    if (begins(u"PP AS QX_PP,") || begins(u"PR_PROP AS QX_PP,")) {
      if (!OldLibrary())
        ReportOldClass(ustring_view(p).substr(0, p.find(u' ')), u"QX_PP", u"clsPP");
      return u"PP";
    }
    if ((begins(u"PP AS CLSPP,") || begins(u"PR_PROP AS CLSPP,")) && !OldLibrary()) return u"PP";
    if (begins(u"ME_FORM AS FORM,")) return u"Me_Form";
    if (begins(u"ME_USERDOCUMENT AS USERDOCUMENT,")) return u"Me_UserDocument";
    // The two Integer keys have no closing comma, so they also match at the very end of the list.
    // The fixed spelling returned makes the token independent of the case used in the source.
    if (begins(u"PM_KEYCODE AS INTEGER")) return u"Pm_KeyCode";
    if (begins(u"PM_SHIFT AS INTEGER")) return u"Pm_Shift";

    if (p.find(u' ') != ustring::npos) {
      ReportWrittenWrongly();
      return {};
    }
    const ustring name = EquateAlias(form_, p);
    // A check routine that takes its own item without ByVal can change it, so the event becomes
    // CheckSet or CheckCS in the caller's string. From then on neither test matches, so a second
    // such parameter in the same list is reported.
    if (UCase(name) == UCase(object_) && (Is(u"CHECK") || Is(u"CHECKC"))) {
      event_ = Is(u"CHECK") ? u"CheckSet" : u"CheckCS";
      return name;
    }
    Report(Head(p) + u" に ByVal の指定が足りません。" + ustring(kMayNotCompileNote));
    return {};
  }

  RunLog& log_;
  const FormInHand& form_;
  ustring_view params_, object_;
  ustring& event_;
  ustring_view name_;
  bool item_event_ = false;
};

// The loop check over the derivation list: a depth-first walk from each relation's target in
// list order; each control is walked once, and a relation back to a control on the walk's path
// closes a loop. Answers the relations (indexes into the list) from the closing one back to the
// walk's start; empty when there is no loop.
std::vector<size_t> DerivedLoopWalk(const std::vector<ustring>& list) {
  std::unordered_map<ustring, size_t> node_of;
  const auto node = [&](ustring_view name) {
    // Numbers names in the order they are met, ignoring case. The size is read before the
    // insertion, so the first name gets 0, the next new one 1, and a known name keeps its number.
    return node_of.emplace(UCase(name), node_of.size()).first->second;
  };
  struct Relation {
    size_t source, target;
  };
  std::vector<Relation> relations;
  for (const ustring& r : list) {
    const size_t comma = r.find(u',');
    const size_t source = node(ustring_view(r).substr(0, comma));
    relations.push_back({source, node(ustring_view(r).substr(comma + 1))});
  }
  std::vector<std::vector<size_t>> out(node_of.size());  // relations by source, in list order
  for (size_t k = 0; k < relations.size(); ++k) out[relations[k].source].push_back(k);

  // OnPath marks the controls of the current walk, and meeting one again closes a loop. Done
  // controls have been followed to the end without a loop, so reaching them again is harmless.
  enum Mark : char { NotSeen, OnPath, Done };
  std::vector<Mark> mark(node_of.size(), NotSeen);
  struct Step {
    size_t node, next = 0, via = 0;  // via: the relation that led here (none for the start)
  };
  std::vector<Step> path;
  for (const Relation& start : relations) {
    // Targets suffice as starting points, since every control on a loop is the target of some
    // relation.
    if (mark[start.target] != NotSeen) continue;
    mark[start.target] = OnPath;
    path.push_back({start.target});
    while (!path.empty()) {
      Step& top = path.back();
      if (top.next == out[top.node].size()) {
        mark[top.node] = Done;
        path.pop_back();
        continue;
      }
      // `next` must move on before the push_back below, which may reallocate `path` and leave
      // `top` dangling.
      const size_t k = out[top.node][top.next++];
      const size_t target = relations[k].target;
      if (mark[target] == OnPath) {
        std::vector<size_t> chain{k};
        // Stops before index 0, whose step has no `via`. For "A,B", "B,C" and "C,A" the walk
        // starts at B and passes C and A; relation 0 closes the loop, and the chain is 0, 2, 1.
        for (size_t d = path.size(); d-- > 1;) chain.push_back(path[d].via);
        return chain;
      }
      if (mark[target] == NotSeen) {
        mark[target] = OnPath;
        path.push_back({target, 0, k});
      }
    }
  }
  return {};
}

}  // namespace

ustring RoutinePrmCheck(RunLog& log, FormInHand& form, ustring_view params, ustring_view object,
                        ustring& event, ustring_view routine_name) {
  return ParameterCheck(log, form, params, object, event, routine_name).Key();
}

ustring RoutinePrmCheck(RunLog& log, FormInHand& form, ustring_view params, ustring_view object,
                        ustring& event) {
  // The name is built before the check, so messages keep the event as written even if the check
  // renames it.
  const ustring name = ustring(object) + u"_" + event;
  return RoutinePrmCheck(log, form, params, object, event, name);
}

void RelCheckPrmCheck(RunLog& log, FormInHand& form) {
  for (size_t k = 0; k < form.RoutineTable.size(); ++k) {
    const RoutineEntry e = SplitEntry(form.RoutineTable[k]);
    if (UCase(e.event) != u"RELCHECK") continue;
    for (const ustring& token : KeyTokens(e.key)) {
      if (token.empty() || IsFixedName(token)) continue;  // "," alone: no parameters
      ustring rest = token;
      if (OneOf(UCase(Mid(token, 1, 3)), {u"EX_", u"SU_", u"CX_", u"CT_", u"CP_"}))
        rest = Mid(token, 4);
      if (OneOf(UCase(rest), {u"PR_PROP", u"PP"})) continue;
      const ustring full = ObjFullName(form, rest);
      const ustring prefix = UCase(Mid(full, 1, 3));
      // A name without a control is reported, and so is a CM_ or MN_ control; other controls pass.
      if (!full.empty() && prefix != u"CM_" && prefix != u"MN_") continue;
      // RoutineNameList runs parallel to RoutineTable by index; where it is shorter the name is
      // left empty.
      const ustring name = k < form.RoutineNameList.size() ? form.RoutineNameList[k] : ustring();
      MsgReport(log,
                u"高級イベントルーチン " + Quoted(name) + u" のパラメタに誤りがあります。" + e.rest,
                48);
    }
  }
}

void DerivedListAdd(FormInHand& form, const ustring& relation) {
  std::vector<ustring>& list = form.DerivedList;
  // Makes room in steps of 50 entries.
  if (list.size() == list.capacity()) list.reserve(list.size() + 50);
  const ustring key = UCase(relation);
  // Sorting without regard to case puts repeats next to each other, which the cleaning in
  // DerivedMake depends on.
  const auto at = std::upper_bound(list.begin(), list.end(), key,
                                   [](const ustring& k, const ustring& r) { return k < UCase(r); });
  list.insert(at, relation);
}

void DerivedMake(RunLog& log, ProjectInHand& project, FormInHand& form) {
  form.DerivedList.clear();
  form.DerivedList.reserve(50);
  for (const ustring& entry : form.RoutineTable) {
    const RoutineEntry e = SplitEntry(entry);
    const ustring event = UCase(e.event);
    if (event != u"DERIVED" && event != u"DERIVEDC") continue;
    ustring target = ObjFullName(form, e.object);
    // An object that is no control may still be the form itself, named by its base name. Anything
    // else is reported and sets the error bit, and the work goes on with the name as written.
    if (target.empty()) {
      if (UCase(e.object) == UCase(form.FormBaseName)) {
        target = form.FormObjectName;
      } else {
        MsgReport(log, u"派生先の項目名 " + e.object + u" が誤っています。", 48);
        project.AnalysisCode |= kBadDerivation;
        target = e.object;
      }
    }
    for (const ustring& token : KeyTokens(e.key)) {
      if (IsFixedName(token)) continue;
      const bool item_form = OneOf(UCase(Mid(token, 1, 3)), {u"EX_", u"SU_", u"CX_", u"CT_"});
      const ustring name = UCase(item_form ? Mid(token, 4) : token);
      // The comparison leaves out the three-character prefix, so one token can match several
      // controls: with HD_ABC and BD_ABC in the table, "EX_ABC" adds a relation from each to the
      // target.
      for (const CtlRecord& r : form.CtlTable) {
        const ustring full = RTrim(r.Name);
        if (UCase(Mid(full, 4)) != name) continue;
        if (!IsItemPrefix(UCase(Mid(full, 1, 3))) &&
            !OneOf(UCase(Mid(full, 1, 3)), {u"CM_", u"MN_"}))
          continue;
        DerivedListAdd(form, full + u"," + target);
      }
    }
  }
  // Furigana routines add no relations; this pass just checks that their object exists.
  for (const ustring& entry : form.RoutineTable) {
    const RoutineEntry e = SplitEntry(entry);
    if (UCase(e.event) != u"FURIGANA" || !ObjFullName(form, e.object).empty()) continue;
    MsgReport(log, u"振り仮名の項目名 " + e.object + u" が誤っています。", 48);
    project.AnalysisCode |= kBadDerivation;
  }

  // Clean: no relation of a control to itself, no repeats.
  std::vector<ustring> kept;
  for (const ustring& r : form.DerivedList) {
    const ustring upper = UCase(r);
    const size_t comma = upper.find(u',');
    // A relation of a control to itself would otherwise be found as a loop by the walk below and
    // end the program.
    if (comma != ustring::npos && upper.substr(0, comma) == upper.substr(comma + 1)) continue;
    // Comparing with the last kept entry is enough because the list is sorted.
    if (!kept.empty() && UCase(kept.back()) == upper) continue;
    kept.push_back(r);
  }
  form.DerivedList = std::move(kept);

  // Runs after the cleaned list is stored, because the chain holds indexes into DerivedList and
  // the messages below look them up there.
  const std::vector<size_t> chain = DerivedLoopWalk(form.DerivedList);
  if (chain.empty()) return;
  MsgReport(
      log,
      u"派生関係が無限ループにおちいっています。\r\n以下の派生系列の中に無限ループを検出しました。",
      48);
  for (const size_t k : chain) {
    const ustring& r = form.DerivedList[k];
    const size_t comma = r.find(u',');
    MsgReport(log, u"派生関係 " + r.substr(0, comma) + u" から " + r.substr(comma + 1), 64);
  }
  MsgReport(log, u"以上の派生系列の中に無限ループを検出しました。", forms::vbCritical);
  FinishRun(log, true);
  forms::End();
}

}  // namespace qx::analysis
