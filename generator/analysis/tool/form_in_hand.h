// The form in hand: its controls, its summary state and item list, and the equates and routines
// its modules declare.
#pragma once

#include <array>
#include <vector>

#include "generator/analysis/tool/ctl_record.h"
#include "generator/analysis/tool/summary_state.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;

struct FormInHand {
  // ---- summary table and item list ----
  SmrOptions Smr;      // the stored option values, title and specification ID (`SpecId`: the
                       // variant of the system the form is made for, ZORNIKA, ukz, Kadeon ...)
  SmrDetails Details;  // the detail-line counts of MaxDetails
  std::vector<ReplacedValue> ReplacedValues;  // head values the reader had to replace
  ustring AppType;                            // one of the four kinds of application, or ""
  // Event names bound to F1..F12 (entries 1 to 12) and SF1..SF12 (13 to 24); entry k at [k - 1].
  std::array<ustring, 24> FuncKeyTable;
  // Per item: section index, event flags, element tag, full name; and the statement's columns.
  std::vector<ustring> ItemList, ItemRestList;
  ItemCounts Items;

  // ---- modules and routines ----
  // The equates ("REM EQU " name "=" value) of the module being read, in the order found.
  struct Equate {
    ustring name, value;
  };
  std::vector<Equate> EquateTable;
  ustring FormAlias;  // the value of the equate named like FormBaseName; "" when none
  // What the module reader sets for each routine header it hands to RoutineRegister.
  bool RoutinePrivate = false, RoutineStatic = false;
  ustring RoutineKind;  // "Sub " or "Function "
  // The recognised event routines: kind letter "_" object ";" event ":" ParameterKey "?" module
  // path, sorted by the upper-cased entries; the parallel list holds each routine's declared name.
  std::vector<ustring> RoutineTable, RoutineNameList;
  // Derivations "source,target" (full control names), sorted by the upper-cased texts.
  std::vector<ustring> DerivedList;

  // ---- the analysed form ----
  std::vector<CtlRecord> CtlTable;
  std::vector<int> ScreenOrder;
  ustring FormObjectName, FormBaseName;
  ustring FormProcName;  // "_" & FormBaseName: the program-summary procedure's name
  float FormClientHeight = 0, FormClientWidth = 0;  // twips; the reader sets the height
  int FormHeadCount = 0, FormBodyCount = 0, FormEBodyCount = 0, FormTailCount = 0;
  int FormItemTotal = 0;  // the four counts' sum
  // Data items on the tabs of SS_TAB: the tab number as two digits, then the item's name.
  std::vector<ustring> SSTabItemList;

  bool Kadeon = false;  // the summary table is of the Kadeon model
};

}  // namespace qx::analysis
