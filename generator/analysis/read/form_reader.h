// The form-file reader: the controls of a form module, their attributes inferred from the display
// examples, and the peek that tells whether a file is a form of the system's kind.
#pragma once

#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/screen_state.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring;
using text::ustring_view;

// Reads the form module at FormPath into CtlTable, the four item counts, FormItemTotal,
// FormObjectName, FormBaseName, FormProcName, FormClientHeight and SSTabItemList. A form that
// cannot be read, is not of version 5, is cut short (no closing End) or whose top object lacks
// "FR_" sets AnalysisCode (16485, 16486, 16488) with its AnalysisMessage; single controls are
// refused or advised on through MsgReport and the reading goes on.
void FrmAnalyze(RunLog& log, ProjectInHand& project, FormInHand& form);

// The name of the file's top object when it is a form of the system's kind, else "". A file that
// cannot be read, is not of version 5 or holds no object is reported (style 48).
ustring FrmPeek(RunLog& log, ScreenState& state, const ustring& path);

// The text a form file keeps at `offset` of its binary companion `path` (a Windows text): a
// plain value (a length byte, or 255 and two length bytes) or, with `dollar`, a "$" value (two
// length bytes and two unused). "" when the file cannot be read or the value is cut short, and
// then `reason` says why.
ustring FrxRead(const StartSettings& settings, const ustring& path, long offset, bool dollar,
                ustring* reason = nullptr);

// A numeric format picture for a display example ("1,234" gives "#,##0"), or "" when the
// example is no number of the kinds a picture describes.
ustring NumPictureGet(ustring_view example);
// True when the characters at the 1-based positions p1 and p2 are equal and every other
// character is a digit.
bool DateSepTest(ustring_view text, long p1, long p2);
// The property name of a form-file line: the text before the first blank or "=".
ustring PropNameGet(ustring_view line);
// True when the name has a control prefix's shape: a letter A to Z (either case), a character
// other than "_", then "_".
bool HasCtlPrefix(ustring_view name);

}  // namespace qx::analysis
