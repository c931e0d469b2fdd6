/*
 * Describes the main screen as data for the screen library: item statements, window settings,
 * derivation sequences, relations and policy. Build puts the pieces together once, and
 * MainScreenDef hands out that one constant object. Items are tied together by name throughout, so
 * renaming one means changing its statement and each sequence, relation and key list that mentions
 * it.
 */
#include "generator/screens/main_screen_def.h"

#include <initializer_list>

#include "generator/screens/main_form.h"

namespace qx::tool_screens {

namespace sc = qx::screen;
using K = sc::DeriveStep::Kind;

// Built on the first call; the reference stays good afterwards. A statement's place in the list is
// its item's position: HD_Project is 0, HD_BodyB 6, BD_Prefix 7 and TV_MaxBlock 23. Inserting one
// in the middle shifts all positions behind it.
const std::vector<std::u16string>& MainStatements() {
  static const std::vector<std::u16string> statements = {
      u"HD_Project 0000 code 40 - M L N A - - 1 -",   u"HD_ProjExt 0000 code 3 - M L N A - - 1 -",
      u"HD_AppTypeN 0003 code 12 - A L N N - - 1 I",  u"HD_DataC 0003 numb 4 - M R N 0 ###0 - 1 -",
      u"HD_DenbunC 0002 numb 4 - A R N 0 - - 1 -",    u"HD_BodyC 0003 numb 2 - M R N 0 #0 - 1 -",
      u"HD_BodyB 0003 numb 1 - A R N 0 - - 1 -",      u"BD_Prefix 0001 code 2 - M L N U - - 1 -",
      u"BD_ObjAbbr 0003 code 37 - A L N B - - 1 -",   u"BD_ObjExt 0000 code 3 - A L N A - - 1 -",
      u"BD_InOutM 0003 code 4 - A L N C 0000 - 1 -",  u"BD_TypeNm 0003 code 6 - M L N N - - 1 -",
      u"BD_Length1 0003 numb 4 - A R N 0 ##0 - 1 -",  u"BD_Length2 0002 numb 4 - A R N 0 ##0 - 1 -",
      u"BD_AutoEnt 0003 code 1 - A L N U - - 1 -",    u"BD_Align 0003 code 1 - A L N U - - 1 -",
      u"BD_Fixed 0003 code 1 - A L N U - - 1 -",      u"BD_Class 0003 code 1 - A L N U - - 1 -",
      u"BD_PreCheck 0003 code 1 - A L N U - - 1 -",   u"BD_BlockNo 0003 code 1 - A L N U - - 1 -",
      u"BD_FormatCh 0002 code 0 - M L N N - - 1 -",   u"BD_SLISTPRM 0002 code 1 - A L N U - - 1 -",
      u"TL_RecordL 0000 numb 5 - M R N 0 ###0 - 1 -", u"TV_MaxBlock 0000 numb 1 - A L N A - - 1 -",
  };
  return statements;
}

namespace {

// The two step kinds are kept apart by these helpers because their names may differ only in case:
// D takes the item BD_Prefix, N the name bd_Prefix.
sc::DeriveStep D(const char16_t* item) { return {K::Derive, item}; }
sc::DeriveStep N(const char16_t* name) { return {K::Name, name}; }

sc::ScreenDef Build() {
  sc::ScreenDef d;
  d.title = u"ukz ZORNIKA";
  d.form_file = u"QXVB.FRM";
  d.form_name = std::u16string(kMainFormName);
  d.screen_name = u"QXVB";
  // Both bounds are zero-based last indexes: 299 stands for 300 lines and 9 for 10 rows.
  d.LastLine1 = 299;
  d.LastRow1 = 9;
  d.statements = MainStatements();
  d.FocusBackColor = 0xFFFF;
  d.RightCaretEnd = true;
  d.ScrollToUsed = true;
  d.timer_ms = 10;
  d.snap = sc::RowSnap{285, 270, 142.5};
  d.alt_key_buttons = {u"CM_DetailF", u"CM_ToBody", u"CM_ToEBody",
                       u"CM_ToHead",  u"CM_ToTail", u"CS_TypeNm"};
  // F5 widens the name column; F10 is the end command. The other keys are menu shortcuts.
  d.keys = {{qx::forms::VK_F5, u"CM_DetailF"}, {qx::forms::VK_F10, u""}};
  // The load fills the application-type list before the first tick.
  d.open_at_load = {u"HD_AppTypeN"};
  // The type heading sends the cursor to the type cell, whose arrival opens the type list.
  d.slist_on_arrival = {u"BD_TypeNm"};

  // HD_DenbunC is derived again after initialising as well as after a recheck, the same step that
  // follows a change of HD_DataC below.
  d.head_after_init = {D(u"HD_DenbunC")};
  d.head_after_recheck = {D(u"HD_DenbunC")};
  // The steps form a sequence, not a set: bd_Prefix stands in it twice, once after BD_Length1 and
  // again after BD_Length2. TL_RecordL closes it, behind the line items.
  d.line_derive = {D(u"BD_Prefix"),   D(u"BD_Length1"),  N(u"bd_Prefix"),  D(u"BD_Class"),
                   D(u"BD_Align"),    D(u"BD_AutoEnt"),  D(u"BD_BlockNo"), N(u"bd_Length1"),
                   D(u"BD_Length2"),  N(u"bd_Prefix"),   D(u"BD_Fixed"),   D(u"BD_InOutM"),
                   D(u"BD_TypeNm"),   D(u"BD_PreCheck"), N(u"bd_BlockNo"), D(u"TV_MaxBlock"),
                   D(u"BD_SLISTPRM"), N(u"bd_TypeNm"),   D(u"TL_RecordL")};

  d.items[u"HD_DataC"].changed = {D(u"HD_DenbunC")};
  // Of the change sequences this is the longest, as it covers nearly the whole line. The line
  // sequences here end in TL_RecordL, except that of BD_BlockNo, which derives TV_MaxBlock alone.
  d.items[u"BD_ObjAbbr"].changed = {
      D(u"BD_InOutM"),  D(u"BD_Length1"),  D(u"BD_Prefix"),  D(u"BD_SLISTPRM"), D(u"BD_TypeNm"),
      N(u"bd_Prefix"),  D(u"BD_BlockNo"),  D(u"BD_Class"),   D(u"BD_Fixed"),    D(u"BD_PreCheck"),
      N(u"bd_Length1"), D(u"BD_Length2"),  N(u"bd_Prefix"),  D(u"BD_Align"),    D(u"BD_AutoEnt"),
      N(u"bd_BlockNo"), D(u"TV_MaxBlock"), N(u"bd_Length2"), D(u"TL_RecordL")};
  d.items[u"BD_Prefix"].changed = {
      D(u"BD_Align"),    D(u"BD_AutoEnt"), D(u"BD_BlockNo"),  D(u"BD_Class"), D(u"BD_Fixed"),
      D(u"BD_PreCheck"), N(u"bd_BlockNo"), D(u"TV_MaxBlock"), N(u"bd_Class"), D(u"TL_RecordL")};
  d.items[u"BD_TypeNm"].changed = {D(u"TL_RecordL")};
  // The dependence runs one way: a new BD_Length1 derives BD_Length2, while a new BD_Length2 leads
  // on to TL_RecordL only.
  d.items[u"BD_Length1"].changed = {D(u"BD_Length2"), N(u"bd_Length2"), D(u"TL_RecordL")};
  d.items[u"BD_Length2"].changed = {D(u"TL_RecordL")};
  d.items[u"BD_Class"].changed = {D(u"TL_RecordL")};
  d.items[u"BD_BlockNo"].changed = {D(u"TV_MaxBlock")};

  // Markers Chr(1) .. Chr(8) in this order; items in the order each hook takes them.
  d.relations = {
      {u"DataC_BodyC_RelCheck", {u"HD_BodyC", u"HD_DataC", u"HD_BodyB"}},
      {u"Align_Fixed_RelCheck", {u"BD_Align", u"BD_Fixed"}},
      {u"Class_Length1_RelCheck", {u"BD_Class", u"BD_Length1"}},
      {u"TypeNm_Fixed_Advice", {u"BD_TypeNm", u"BD_Fixed"}},
      {u"Length1_Length2_RelCheck", {u"BD_Length1", u"BD_Length2", u"BD_TypeNm"}},
      {u"TypeNm_Class_RelCheck", {u"BD_TypeNm", u"BD_Class", u"BD_FormatCh"}},
      {u"TypeNm_Fixed_RelCheck", {u"BD_TypeNm", u"BD_Fixed"}},
      {u"TypeNm_Length2_RelCheck", {u"BD_TypeNm", u"BD_Length2"}},
  };

  d.policy = ToolScreenPolicy();
  return d;
}

}  // namespace

// Returned by value, so a caller may alter its copy without touching the main screen's definition.
sc::ScreenPolicy ToolScreenPolicy() {
  sc::ScreenPolicy p;
  p.start = sc::StartCommand::Select;
  p.ready = sc::ReadyBy::Hook;
  p.clear_lines = sc::ClearLines::All;
  p.recolour = sc::Recolour::Always;
  p.code2_display = false;
  p.colour_focused_item = true;
  p.head_first = false;
  p.record_text = sc::RecordText::Whole;
  // A table's value the checks refuse shows as it stands, not as a valid-looking part of it.
  p.whole_text = true;
  return p;
}

// The function-local static makes Build run on the first call only, and later calls get the same
// object.
const sc::ScreenDef& MainScreenDef() {
  static const sc::ScreenDef def = Build();
  return def;
}

}  // namespace qx::tool_screens
