/*
 * Holds the tables and counters that all screens share, and prepares a screen in two steps.
 * QX_Register hands out a screen slot and a stretch of control indexes from the running counters.
 * QX_Init then wipes the screen's run-time state, keeps its identity and loaded layout counts, and
 * works out from those where each part of the screen begins.
 */
#include <string>
#include <string_view>
#include <utility>

#include "runtime/runtime.h"

namespace qx::runtime {

std::vector<qx::forms::Control*> ControlArray;
ScreenObjectTables ScreenObjects;
StatusColorTables StatusColors;
std::vector<std::u16string> QX_PSI;
int QX_PSIC = 0;
int QX_ScreenCount = 0;
int QX_CtlCount = 0;
std::u16string QX_Title;
std::u16string QX_AppDir;

void QX_Register(ScreenBlock& screen, int ctl_count, std::u16string_view form_file,
                 std::u16string_view form_name) {
  screen.ScreenSlot = QX_ScreenCount++;
  const size_t slots = static_cast<size_t>(QX_ScreenCount);
  auto& o = ScreenObjects;
  o.StartUp.resize(slots);
  o.CursorRest.resize(slots);
  o.Mode.resize(slots);
  o.Message.resize(slots);
  o.Message2.resize(slots);
  o.Scrl1.resize(slots);
  o.Scrl2.resize(slots);
  // The screen owns the indexes from CtlBase up to CtlBase + ctl_count. If the first screen
  // registers 106 controls, the second starts at 106. The new ControlArray entries are null until
  // something fills them.
  screen.CtlBase = QX_CtlCount;
  QX_CtlCount += ctl_count;
  ControlArray.resize(static_cast<size_t>(QX_CtlCount));
  screen.FormFile = form_file;
  screen.FormName = form_name;
}

std::u16string QX_Init(ScreenBlock& screen, std::u16string_view /*title*/, Color color1,
                       Color color2, Color color3, Color color4) {
  if (qx::forms::Session::has_current()) {
    // What earlier steps left queued (a repaint, owed focus events) runs before the reset below.
    qx::forms::DoEvents();
    QX_AppDir = qx::forms::App().Path + u"\\";
  }

  auto& c = StatusColors;
  c.Status[1] = color1;
  c.Status[2] = color2;
  c.Status[3] = c.Status[4] = c.Status[5] = color3;
  c.Status[6] = c.Status[7] = c.Status[8] = color4;
  c.Fore[0] = color4;
  c.Back[0] = 0xFFFFFF;

  // Everything but what the load wrote starts afresh: a screen loaded a second time must find
  // no state of its previous life (focus, pick list, pending steps, guards).
  ScreenBlock fresh;
  // Only the fields copied here survive. A field that the load fills must be added to this list,
  // or it falls back to its default.
  fresh.FormFile = std::move(screen.FormFile);
  fresh.FormName = std::move(screen.FormName);
  fresh.ScreenName = std::move(screen.ScreenName);
  fresh.ScreenSlot = screen.ScreenSlot;
  fresh.CtlBase = screen.CtlBase;
  fresh.HeadCtls = screen.HeadCtls;
  fresh.RowCtls1 = screen.RowCtls1;
  fresh.RowCtls2 = screen.RowCtls2;
  fresh.LineItems1 = screen.LineItems1;
  fresh.LineItems2 = screen.LineItems2;
  fresh.TailCtls = screen.TailCtls;
  fresh.Body1Pos = screen.Body1Pos;
  fresh.Body2Pos = screen.Body2Pos;
  fresh.ItemCount = screen.ItemCount;
  fresh.LastLine1 = screen.LastLine1;
  fresh.LastLine2 = screen.LastLine2;
  fresh.LastRow1 = screen.LastRow1;
  fresh.LastRow2 = screen.LastRow2;
  fresh.FocusBackColor = screen.FocusBackColor;
  fresh.RightCaretEnd = screen.RightCaretEnd;
  fresh.ScrollToUsed = screen.ScrollToUsed;
  fresh.ActiveBlock = screen.ActiveBlock;
  screen = std::move(fresh);

  auto& s = screen;
  // Each start builds on the one before, so the order matters. LastRow and LastLine are last
  // indexes, hence the + 1. With 2 head controls, 5 rows of 3 and 3 rows of 2, body 2 starts at
  // control 17 and the tail at 23.
  s.Body1Ctl = s.HeadCtls;
  s.Body2Ctl = s.Body1Ctl + s.RowCtls1 * (s.LastRow1 + 1);
  s.TailCtl = s.Body2Ctl + s.RowCtls2 * (s.LastRow2 + 1);
  s.TailPos = s.Body2Pos + s.LineItems2 * (s.LastLine2 + 1);
  s.CtlCount = s.TailCtl + s.TailCtls;
  s.LastShown1 = s.LastRow1;
  s.LastShown2 = s.LastRow2;
  return std::u16string(kVersion);
}

}  // namespace qx::runtime
