/*
 * Forwards calls that hold just a control record to the Screen of the same name. The name is
 * looked up again on every call and no pointer is kept, so a screen may be unloaded between two
 * calls.
 */
#include "screen/routing.h"

#include "screen/cursor.h"
#include "screen/execute.h"
#include "screen/linecmds.h"
#include "screen/lines.h"
#include "screen/screen.h"

namespace qx::screen {

void QX_CursorBack(const ScreenBlock& pp) {
  if (Screen* s = FindScreen(pp.ScreenName)) QX_CursorReturn(*s);
}

void QX_CursorAfterCmd(const ScreenBlock& pp) {
  if (Screen* s = FindScreen(pp.ScreenName)) QX_AfterCommand(*s);
}

void QX_ScrollTo(const ScreenBlock& pp, int line, int flag) {
  if (Screen* s = FindScreen(pp.ScreenName)) QX_VScroll(*s, line, flag != 0);
}

ItemValue QX_NextItem(const ScreenBlock& pp, int ctl) {
  Screen* s = FindScreen(pp.ScreenName);
  if (!s) return ItemValue();
  // The answer is made a boolean value here, so a failed step differs from the Empty given for an
  // unknown screen.
  return ItemValue(QX_CursorForward(*s, ctl));
}

void QX_SaveRow(const ScreenBlock&, int line) {
  Screen* s = FindScreen(kSaveRowScreen);
  // A line outside the table would be copied from the tail or beyond the item table.
  if (!s || line < 0 || line > s->pp.LastLine1) return;
  QX_SaveLine(*s, line);
}

}  // namespace qx::screen
