/*
 * Hangs the main screen's item rules on its hooks: checks and relations, which answer a code with
 * 0 for accepted, derivations, which answer the value an item is to have, and skips, which tell
 * whether the cursor passes an item by. Checks and relations put most decisions to the shared
 * analysis code, through small views that read the current call. The handlers keep a reference to
 * the tool, which must outlive the hooks. SelectionFlag links the parts: the select and reset
 * commands set it, the skips of the head read it, and the skip of HD_BodyB clears it.
 */
#include "generator/screens/item_rules.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "generator/analysis/analyse/item_checks.h"
#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/screens/main_form.h"
#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "runtime/modes.h"
#include "screen/screen.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using analysis::Tool;
using basic::ItemValue;
using text::ustring;
using text::ustring_view;

namespace {

// ---- values ---------------------------------------------------------------------------------

using analysis::column_values::BaseType;
using analysis::column_values::Code;
using analysis::column_values::IsNull;
using analysis::column_values::Number;
using analysis::column_values::OneOf;
using analysis::column_values::Text;
using analysis::column_values::Trimmed;
const ItemValue kAccepted = Code(0);

// ---- the form's controls ----------------------------------------------------------------------

bool BodyItems(const Tool& tool) { return tool.FormBodyCount > 0; }
bool UniScroll(const Tool& tool) { return tool.Smr.UniScrl == u"1"; }

// ---- the lines ----------------------------------------------------------------------------------

int UsedLines(const sc::Screen& s) { return s.pp.UsedLines1; }
// Reads what the screen holds on a line. For the line being checked, call.get is used instead,
// since it sees the values of the call in progress.
ItemValue At(sc::Screen& s, ustring_view item, int line) { return sc::ItemOf(s, item, line).Value; }
// A negative line means the call names none; the current line then stands in.
int LineOf(const sc::FormCall& call) { return call.line >= 0 ? call.line : call.pp.CurLine; }

// Step 1 of the line defaults: a line without name keeps its columns only among the lines in use
// above the last one (an emptied line there); the last line and beyond lose them.
bool NamelessLine(const sc::ItemCall& call, ItemValue& answer) {
  if (!IsNull(call.get(u"BD_ObjAbbr"))) return false;
  answer = LineOf(call) < UsedLines(call.screen) - 1 ? call.value : ItemValue::null();
  return true;
}

// Fills an empty column with the fallback, but only on a named line in use. A value already there
// is kept, even on a line beyond those in use.
ItemValue LineDefault(const sc::ItemCall& call, const ItemValue& fallback) {
  ItemValue answer;
  if (NamelessLine(call, answer)) return answer;
  if (IsNull(call.value))
    return LineOf(call) < UsedLines(call.screen) ? fallback : ItemValue::null();
  return call.value;
}

// ---- help window advice -------------------------------------------------------------------------

void Advise(Tool& tool, ustring_view text) {
  // Advice only: it yields no code, so the caller's answer alone decides whether the entry is
  // accepted.
  fm::Beep();
  analysis::HelpMsgShow(tool, tool, text, u"");
}

// ---- head checks --------------------------------------------------------------------------------

analysis::HeadView HeadViewOf(sc::ItemCall& call) {
  // The view holds a reference to the call and must not outlive it. The enum value serves as index
  // into kMainHeadControls, so the two must keep the same order.
  analysis::HeadView view;
  view.lines = UsedLines(call.screen);
  view.at = [&call](analysis::HeadItem item) {
    return call.get(kMainHeadControls[static_cast<size_t>(item)]);
  };
  return view;
}

// ---- line checks --------------------------------------------------------------------------------

// The line as the shared checks read it: the checked line's columns as the call sees them.
analysis::LineView ViewOf(sc::ItemCall& call) {
  // As in the head view, the call is held by reference and the Column values index
  // kMainBodyColumns. The line number is copied into the lambda, because the local view it comes
  // from is gone once the function returns.
  analysis::LineView view;
  view.line = LineOf(call);
  view.lines = UsedLines(call.screen);
  view.rechecking = call.pp.Rechecking;
  view.at = [&call, line = view.line](int at, analysis::Column c) {
    const std::u16string_view item = kMainBodyColumns[static_cast<size_t>(c)];
    return at == line ? call.get(item) : At(call.screen, item, at);
  };
  return view;
}

// Runs the shared check of one column, with ViewOf giving it access to the line's other columns
// and to the other lines.
ItemValue LineCheck(Tool& tool, analysis::Column column, sc::ItemCall& call) {
  // A re-check of what the line holds (nothing being typed there) judges it as held, not the
  // item's format of it: a table's "+301" is no in/out, though its format shows "0301".
  if (call.pp.Rechecking && call.item.Status != 1) call.value = call.pp.ChkValue;
  return analysis::CheckColumn(tool, tool, column, call.value, ViewOf(call));
}

bool IsBodyPrefix(ustring_view p) { return OneOf(p, {u"BD", u"BV"}); }
bool IsExtendedPrefix(ustring_view p) { return OneOf(p, {u"ED", u"EV"}); }

ItemValue BlockNo_Check(Tool& tool, sc::ItemCall& call) {
  const ItemValue answer = LineCheck(tool, analysis::kBlockNo, call);
  // The number is spread only after a fresh entry that the shared check accepted. Spreading on a
  // re-check would let each line checked overwrite the others of its group.
  if (!tool.Kadeon || call.pp.Rechecking || basic::CLng(answer) != 0) return answer;
  // Under the Kadeon ID a body has one block: the number goes to all its lines.
  const ustring block = Text(call.value);
  const ustring prefix = Text(call.get(u"BD_Prefix"));
  // The two groups are kept apart: a "3" entered on a BD line goes to the other BD and BV lines
  // and leaves ED and EV lines alone. A line with another prefix spreads nothing.
  const bool body = IsBodyPrefix(prefix), extended = IsExtendedPrefix(prefix);
  if (!body && !extended) return kAccepted;
  const int line = LineOf(call);
  // Covers the lines in use except the checked one, whose value is already in the call. Only the
  // first character is passed on, and an empty number empties the others as well.
  for (int other = 0; other < UsedLines(call.screen); ++other) {
    if (other == line) continue;
    const ustring p = Text(At(call.screen, u"BD_Prefix", other));
    if (body ? IsBodyPrefix(p) : IsExtendedPrefix(p))
      sc::Set_(call.screen, u"BD_BlockNo", other, block.substr(0, 1));
  }
  return kAccepted;
}

// ---- relations ----------------------------------------------------------------------------------

// The relations, shared with F12 and a batch run, which hold a table to those of a line (the
// table's reader holds it to the head's).
ItemValue HeadRelation(const sc::FormCall& call) {
  return Code(analysis::HeadRelationCode([&call](analysis::HeadItem item) {
    return call.get(kMainHeadControls[static_cast<size_t>(item)]);
  }));
}
// Answers 0 when the relation holds; the callers return other codes as the refusal.
int LineRelation(const Tool& tool, analysis::Relation relation, const sc::FormCall& call) {
  return analysis::RelationCode(tool, relation, [&call](analysis::Column column) {
    return call.get(kMainBodyColumns[static_cast<size_t>(column)]);
  });
}

ItemValue TypeNm_Fixed_Advice(Tool& tool, const sc::FormCall& call) {
  const ItemValue type = call.get(u"BD_TypeNm"), fixed = call.get(u"BD_Fixed");
  // Advice needs both columns filled and an explicit "N"; each path of this function accepts, so
  // it can never stop the entry.
  if (IsNull(type) || IsNull(fixed) || Text(fixed) != u"N") return kAccepted;
  const ustring base = BaseType(type);
  if (base == u"日付")
    Advise(tool, u"日付は固定カラム指定 (F 欄を \"Y\") にすることをお勧めいたします。");
  else if (base == u"時刻")
    Advise(tool, u"時刻は固定カラム指定 (F 欄を \"Y\") にすることをお勧めいたします。");
  return kAccepted;
}

ItemValue TypeNm_Class_RelCheck(Tool& tool, const sc::FormCall& call) {
  // The binding rule comes first: a refused combination returns here, and no advice is shown for
  // it.
  if (const int code = LineRelation(tool, analysis::Relation::kTypeNmClass, call))
    return Code(code);
  const ustring type = BaseType(call.get(u"BD_TypeNm"));
  const ustring cls = Text(call.get(u"BD_Class"));
  const ustring format = Text(call.get(u"BD_FormatCh"));
  const bool date = type == u"日付";
  // For a date with a class other than Z, 0 or B, the Kadeon ID silences the advice. The advice on
  // decimals below does not depend on that ID: a numeric type with a "." in its format and class 0
  // brings it up.
  if (date && !OneOf(cls, {u"Z", u"0", u"B"})) {
    if (!tool.Kadeon)
      Advise(tool,
             u"日付項目は、文字セット (C 欄) を 0 または B または Z にすることをお勧めします。");
  } else if (OneOf(type, {u"数値", u"符数"}) && format.find(u'.') != ustring::npos && cls == u"0") {
    Advise(tool,
           u"C 欄に 0 を指定すると小数点をインプットできなくなりますが、構いませんか？\r\n\r\n"
           u"C 欄に C を指定することをお勧めいたします。");
  }
  return kAccepted;
}

ItemValue Length1_Length2_RelCheck(Tool& tool, const sc::FormCall& call) {
  const ItemValue display = call.get(u"BD_Length1"), stored = call.get(u"BD_Length2");
  // The advice is given before the relation is evaluated, so it can appear for a pair that is then
  // refused. Lengths 10 and 8 bring the "larger" text, 8 and 10 the "smaller" one.
  if (!IsNull(display) && !IsNull(stored) && Number(display) != Number(stored) && !tool.Kadeon)
    Advise(tool, Number(display) > Number(stored)
                     ? u"項目長の左欄の方が右欄よりも大きくてもよいですか？"
                     : u"項目長の左欄の方が右欄よりも小さくてもよいですか？");
  return Code(LineRelation(tool, analysis::Relation::kLength1Length2, call));
}

// ---- derivations --------------------------------------------------------------------------------

ItemValue Length2_Derived(sc::ItemCall& call) {
  ItemValue answer;
  if (NamelessLine(call, answer)) return answer;
  const ItemValue stored = call.get(u"BD_Length2"), display = call.get(u"BD_Length1");
  // A second length equal to the first is held as null: 8 and 8 leave it empty, 10 and 8 keep the
  // 8. ItemDispLength relies on this and reads null as "same as BD_Length1".
  if (IsNull(stored) || IsNull(display) || Number(stored) == Number(display))
    return ItemValue::null();
  return stored;
}

ItemValue BlockNo_Derived(sc::ItemCall& call) {
  ItemValue answer;
  if (NamelessLine(call, answer)) return answer;
  const ItemValue block = call.get(u"BD_BlockNo");
  if (!IsNull(block)) return block;
  const int line = LineOf(call);
  if (line >= UsedLines(call.screen) || line == 0) return ItemValue::null();
  return At(call.screen, u"BD_BlockNo", line - 1);
}

ItemValue SlistPrm_Derived(sc::ItemCall& call) {
  // Stricter than NamelessLine: without a name the value goes, even on an emptied line among those
  // in use.
  if (IsNull(call.get(u"BD_ObjAbbr")) || IsNull(call.value)) return ItemValue::null();
  return call.value;
}

ItemValue Prefix_Derived(sc::ItemCall& call) {
  const ItemValue prefix = call.get(u"BD_Prefix"), abbr = call.get(u"BD_ObjAbbr");
  // The name's input mode is set on each derivation, ahead of the returns below, so it follows the
  // prefix whatever value is answered. "HD" gives "0001", "HV" and an empty prefix give "0003";
  // the size test keeps p[1] from being read on a one-letter prefix.
  const ustring p = Text(prefix);
  // A control's name cannot be changed; a virtual item's can.
  rt::QX_InOutMode2(call.pp, call.def(u"BD_ObjAbbr"),
                    !p.empty() && (p.size() < 2 || p[1] != u'V') ? u"0001" : u"0003");
  const int line = LineOf(call), used = UsedLines(call.screen);
  // The same rule as NamelessLine, written out here because the name has already been fetched.
  if (IsNull(abbr)) return line < used - 1 ? prefix : ItemValue::null();
  if (!p.empty()) return prefix;
  if (line >= used) return ItemValue::null();
  // A named line without prefix joins the group above it as a virtual item: below "BD" or "BV" it
  // becomes "BV", and the first line becomes "HV". An unknown or empty prefix above gives null.
  if (line == 0) return ItemValue(ustring(u"HV"));
  const ustring above = Text(At(call.screen, u"BD_Prefix", line - 1));
  if (OneOf(above, {u"HD", u"HV"})) return ItemValue(ustring(u"HV"));
  if (OneOf(above, {u"BD", u"BV"})) return ItemValue(ustring(u"BV"));
  if (OneOf(above, {u"ED", u"EV"})) return ItemValue(ustring(u"EV"));
  if (OneOf(above, {u"TL", u"TV"})) return ItemValue(ustring(u"TV"));
  return ItemValue::null();
}

ItemValue DenbunC_Derived(Tool& tool, sc::ItemCall& call) {
  const ItemValue data = call.get(u"HD_DataC"), slips = call.get(u"HD_DenbunC");
  if (IsNull(data)) return ItemValue::null();
  if (IsNull(slips)) {
    // An empty HD_DenbunC means the same count as HD_DataC. The tool's field holds one less than
    // the count, so a count of 10 stores 9, in the second field too when UniScrl is "1".
    tool.Details.DenbunC = static_cast<int>(Number(data)) - 1;
    if (UniScroll(tool)) tool.Details.EDenbunC = tool.Details.DenbunC;
    return ItemValue::null();
  }
  // A count equal to HD_DataC is reduced to null, the form that the branch above takes as "the
  // same".
  return Number(slips) == Number(data) ? ItemValue::null() : slips;
}

ItemValue MaxBlock_Derived(sc::ItemCall& call) {
  ustring highest = u"0";
  for (int line = 0; line < UsedLines(call.screen); ++line) {
    const ustring block = Text(At(call.screen, u"BD_BlockNo", line));
    // Compared as text, so a letter ranks above a digit: "2", "9" and "A" give "A". Empty numbers
    // rank below the starting "0", which remains when no line has a higher one.
    if (block > highest) highest = block;
  }
  return ItemValue(highest);
}

// The digits a date format shows.
int FormatDigitCount(ustring_view format) {
  // Each character other than the three separators counts: "YYYY/MM/DD" gives 8, "YY.MM.DD" gives
  // 6.
  int n = 0;
  for (char16_t c : format)
    if (c != u'/' && c != u'-' && c != u'.') ++n;
  return n;
}

// One line's share of the tail total: characters for a double-byte class.
long ItemDispLength(const Tool& tool, sc::Screen& s, int line) {
  const ustring format = Text(At(s, u"BD_FormatCh", line));
  long length;
  // Only under the Kadeon ID, with Auxili starting with "1" and a format present, does a date
  // count by its format; otherwise the length columns decide.
  if (BaseType(At(s, u"BD_TypeNm", line)) == u"日付" && tool.Kadeon &&
      tool.Smr.Auxili.substr(0, 1) == u"1" && !format.empty()) {
    length = FormatDigitCount(format);
  } else {
    const ItemValue stored = At(s, u"BD_Length2", line);
    // Null in BD_Length2 stands for a length equal to BD_Length1, as Length2_Derived leaves it.
    length = static_cast<long>(Number(IsNull(stored) ? At(s, u"BD_Length1", line) : stored));
  }
  // Two bytes make one character in class M: 20 becomes 10. The division is whole, so an odd
  // length loses its half.
  if (Text(At(s, u"BD_Class", line)) == u"M") length /= 2;
  return length;
}

ItemValue RecordL_Derived(const Tool& tool, sc::ItemCall& call) {
  long total = 0;
  bool any = false;
  for (int line = 0; line < UsedLines(call.screen); ++line) {
    // Lines without a first length do not count, and the flag tells "no such line" (null) from a
    // total of 0. A line of 8 in class A and one of 20 in class M give 18.
    if (IsNull(At(call.screen, u"BD_Length1", line))) continue;
    total += ItemDispLength(tool, call.screen, line);
    any = true;
  }
  return any ? ItemValue(static_cast<std::int32_t>(total)) : ItemValue::null();
}

}  // namespace

void AddItemRules(sc::Hooks& hooks, Tool& tool) {
  using E = sc::ItemEvent;
  using Call = sc::ItemCall;
  using Form = sc::FormCall;

  // ---- checks ----
  // The head and the line columns: the checks shared with the headless run; the block number
  // does more.
  for (const analysis::HeadItem item : analysis::kCheckedHeadItems)
    hooks.on(kMainHeadControls[static_cast<size_t>(item)], E::Check, [&tool, item](Call& c) {
      return analysis::CheckHead(tool, tool.ProjectChanged, item, c.value, HeadViewOf(c));
    });
  // BD_BlockNo is left out of the loop because it gets its own handler below, which calls the
  // shared check itself and then spreads the number.
  for (const analysis::Column column : analysis::kCheckedColumns)
    if (column != analysis::kBlockNo)
      hooks.on(kMainBodyColumns[static_cast<size_t>(column)], E::Check,
               [&tool, column](Call& c) { return LineCheck(tool, column, c); });
  hooks.on(u"BD_BlockNo", E::Check, [&tool](Call& c) { return BlockNo_Check(tool, c); });

  // ---- relations ----
  hooks.on_relation(u"DataC_BodyC_RelCheck", [](Form& c) { return HeadRelation(c); });
  // These relations need nothing beyond the shared code; those that also give advice have
  // functions of their own and are added separately.
  const struct {
    std::u16string_view name;
    analysis::Relation relation;
  } relations[] = {{u"Class_Length1_RelCheck", analysis::Relation::kClassLength1},
                   {u"TypeNm_Length2_RelCheck", analysis::Relation::kTypeNmLength2},
                   {u"Align_Fixed_RelCheck", analysis::Relation::kAlignFixed},
                   {u"TypeNm_Fixed_RelCheck", analysis::Relation::kTypeNmFixed}};
  // The relation is copied into the handler, since the table is a local that ends with this
  // function.
  for (const auto& r : relations)
    hooks.on_relation(r.name, [&tool, relation = r.relation](Form& c) {
      return Code(LineRelation(tool, relation, c));
    });
  hooks.on_relation(u"TypeNm_Fixed_Advice",
                    [&tool](Form& c) { return TypeNm_Fixed_Advice(tool, c); });
  hooks.on_relation(u"TypeNm_Class_RelCheck",
                    [&tool](Form& c) { return TypeNm_Class_RelCheck(tool, c); });
  hooks.on_relation(u"Length1_Length2_RelCheck",
                    [&tool](Form& c) { return Length1_Length2_RelCheck(tool, c); });

  // ---- derivations ----
  const struct {
    std::u16string_view item, fallback;
  } defaults[] = {{u"BD_InOutM", u"0000"}, {u"BD_TypeNm", u"コード"}, {u"BD_AutoEnt", u"A"},
                  {u"BD_Align", u"L"},     {u"BD_Fixed", u"N"},       {u"BD_Class", u"A"},
                  {u"BD_PreCheck", u"N"}};
  for (const auto& d : defaults) {
    // Copied into the handler for the same reason: it runs long after the loop variable is gone.
    const ItemValue fallback{ustring(d.fallback)};
    hooks.on(d.item, E::Derived, [fallback](Call& c) { return LineDefault(c, fallback); });
  }
  // This default is a number, unlike the text defaults in the table, so it is added apart from
  // them.
  hooks.on(u"BD_Length1", E::Derived,
           [](Call& c) { return LineDefault(c, ItemValue(std::int16_t{8})); });
  hooks.on(u"BD_Length2", E::Derived, [](Call& c) { return Length2_Derived(c); });
  hooks.on(u"BD_BlockNo", E::Derived, [](Call& c) { return BlockNo_Derived(c); });
  hooks.on(u"BD_SLISTPRM", E::Derived, [](Call& c) { return SlistPrm_Derived(c); });
  hooks.on(u"BD_Prefix", E::Derived, [](Call& c) { return Prefix_Derived(c); });
  hooks.on(u"HD_DenbunC", E::Derived, [&tool](Call& c) { return DenbunC_Derived(tool, c); });
  hooks.on(u"TV_MaxBlock", E::Derived, [](Call& c) { return MaxBlock_Derived(c); });
  hooks.on(u"TL_RecordL", E::Derived, [&tool](Call& c) { return RecordL_Derived(tool, c); });

  // ---- skips: after a selection the cursor passes the head counts once ----
  hooks.on(u"HD_AppTypeN", E::Skip,
           [&tool](Call&) { return ItemValue(tool.SelectionFlag && tool.Items.Total > 0); });
  // Reads SelectionFlag without clearing it, because the same test serves three items in turn and
  // each must still find the flag set. Without body items the counts are passed over in any case.
  const auto counts_skip = [&tool](Call&) {
    return ItemValue(tool.SelectionFlag || !BodyItems(tool));
  };
  hooks.on(u"HD_DataC", E::Skip, counts_skip);
  hooks.on(u"HD_DenbunC", E::Skip, counts_skip);
  hooks.on(u"HD_BodyC", E::Skip, counts_skip);
  hooks.on(u"HD_BodyB", E::Skip, [&tool](Call&) {
    // The flag is cleared here, at the last of the head counts, so one pass after a selection
    // skips them all and the next can stop on them. Clearing it in an earlier skip would stop the
    // cursor at the items after that one.
    if (tool.SelectionFlag) {
      tool.SelectionFlag = false;
      return ItemValue(true);
    }
    if (!BodyItems(tool)) return ItemValue(true);
    // Without a selection, the item is reached only when there are body items and BodyWid is
    // neither empty nor "0".
    const ustring& width = tool.Details.BodyWid;
    return ItemValue(width.empty() || width == u"0");
  });
  hooks.on(u"BD_Prefix", E::Skip, [](Call& c) {
    // The cursor never rests on the prefix, so a jump onto it has to turn into a step that leads
    // off it. The reference changes the call's own direction: a direct move or line down goes on
    // forward, a line up goes backward, and other directions stay as they are.
    int& dir = c.pp.MoveDir;
    if (dir == rt::kMoveDirect || dir == rt::kMoveLineDown)
      dir = rt::kMoveForward;
    else if (dir == rt::kMoveLineUp)
      dir = rt::kMoveBackward;
    return ItemValue(true);
  });
  // The cursor stops at the block number only under the Kadeon ID or in edition "dwf".
  hooks.on(u"BD_BlockNo", E::Skip,
           [&tool](Call&) { return ItemValue(!tool.Kadeon && tool.Edition != u"dwf"); });

  // ---- the select and reset commands: the cursor runs over the head once more ----
  const auto selection = [&tool](Form&) {
    // Takes effect later, when the skips above are asked; both commands share this handler.
    tool.SelectionFlag = true;
    return ItemValue(true);
  };
  hooks.on_command(u"SelectCm", selection);
  hooks.on_command(u"Cancel", selection);
}

}  // namespace qx::tool_screens
