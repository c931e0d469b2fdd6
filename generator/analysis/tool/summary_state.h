// What a form's summary table leaves in the tool: the per-screen option values, the detail-line
// counts and the counters of the item list. Plain data; the routines are in summary_table.h and
// item_list.h.
#pragma once

#include "platform/text/text.h"

namespace qx::analysis {

// The per-screen values, each as the text the table carries ("1" on, "0" off for the flags).
struct SmrOptions {
  text::ustring Height, FontName, FontSize;
  text::ustring CheckOpt;  // three flags: Doc, skeleton, sub-project
  text::ustring VirtualCtrl, InitValDerived, NullZero, TermCheck, BrightOn, LongItemN, WidCompati,
      NotYetInput, SprsHdClr, InitValTag;
  text::ustring Auxili;  // ten flags, the first first
  text::ustring TabKey, RRelCheck, BdEdHigher, ItemColor, InitValOpt, HeadInFirst, UniScrl,
      NullDeUp, CursorScrl, CursorRR, No2Scroll;
  text::ustring TitleStr, SpecID;
  text::ustring FileSys;  // "0" text file, "1" Jet, "2" ORACLE
  text::ustring ModelNo;
};

// The detail-line counts as row indexes: the count minus 1, -1 for none.
struct SmrDetails {
  int DataC = -1, BodyC = -1;    // body: data rows, detail rows shown at a time
  int EDataC = -1, EBodyC = -1;  // extended body: the same
  int DenbunC = -1, EDenbunC = -1;
  int BodyB = 0;                 // the body's detail columns minus 1
  text::ustring BodyWid = u"0";  // width of a body block as stored; "0" none
};

// A head value of the table (a MaxDetails number, the AppType) that the reader could not take as
// written: it put another one in its place, for a person to set the right one.
struct ReplacedValue {
  text::ustring where;    // the value's place, as a refusal names it
  text::ustring written;  // the value as it stands in the table
  text::ustring report;   // what the reader said of it
  int head = -1;          // the head item that shows it (a HeadItem), -1 none
};

// The entries of the item list per section, and the virtual items the reading added.
struct ItemCounts {
  int Head = 0, Body = 0, EBody = 0, Tail = 0;
  int Total = 0;  // the four sections' sum
  int Virtual = 0;
};

}  // namespace qx::analysis
