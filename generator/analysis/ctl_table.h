// The analysed form's controls: one record per control, kept sorted by name, with the virtual
// controls the summary table adds, and the lookups over it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

struct Tool;

struct CtlRecord {
  ustring Name;        // prefix upper-cased, abbreviation as written
  ustring Module;      // the form module's file name; empty for a virtual control
  ustring Class;       // upper-cased; "VirtualCtrl" for a virtual control
  std::int16_t DispLen = 1;  // bytes
  std::int16_t Index = -1;   // -1: no array element; an option group: its highest index
  std::int16_t Style = 1;
  float Height = 0;
  float Top = 0;
  float Left = 0;
  ustring Container;
  std::int16_t Align = 0;        // 0 left, else right
  std::int16_t AutoEnter = -1;   // True (-1) or False (0)
  ustring ClassLetter = u"A";
  ustring Format;
  std::int16_t Kind = 1;         // 0 name, 1 code, 2 number, 3 date
};

// Inserts `staged` at its sorted place, or drops it (a duplicate, an option button joining its
// group), with the reports the naming rules ask for. An empty name ends the program.
void ObjAppendSub(Tool& tool, const CtlRecord& staged);

bool ObjExists(const Tool& tool, ustring_view name);
int ObjIndexGet(const Tool& tool, ustring_view name);  // ends the program when missing
ustring ObjLengthGet(const Tool& tool, ustring_view name);
ustring ObjClassGet(const Tool& tool, ustring_view name);
int ObjMaxIndexGet(const Tool& tool, ustring_view name);  // ends the program when missing
ustring ObjPrefixGet(const Tool& tool, ustring_view abbreviation);
ustring ObjFullName(const Tool& tool, ustring_view abbreviation);
void ObjScreenOrder(Tool& tool);

}  // namespace qx::analysis
