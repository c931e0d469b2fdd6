// One control of the analysed form as the control table keeps it. Plain data; the routines that
// build and search the table are in read/ctl_table.h.
#pragma once

#include <cstdint>

#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;

struct CtlRecord {
  ustring Name;              // prefix upper-cased, abbreviation as written
  ustring Module;            // the form module's file name; empty for a virtual control
  ustring Class;             // upper-cased; "VirtualCtrl" for a virtual control
  std::int16_t DispLen = 1;  // bytes
  std::int16_t Index = -1;   // -1: no array element; an option group: its highest index
  std::int16_t Style = 1;
  float Height = 0;
  float Top = 0;
  float Left = 0;
  ustring Container;
  std::int16_t Align = 0;       // 0 left, else right
  std::int16_t AutoEnter = -1;  // True (-1) or False (0)
  ustring ClassLetter = u"A";
  ustring Format;
  std::int16_t Kind = 1;  // 0 name, 1 code, 2 number, 3 date
};

}  // namespace qx::analysis
