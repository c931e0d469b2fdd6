#include "screen/navigation.h"

#include <algorithm>
#include <utility>

#include "runtime/controls.h"
#include "screen/checks.h"
#include "screen/lines.h"

namespace qx::screen {

namespace rt = qx::runtime;

namespace {

// Asks a navigation hook for a record. The lines in use take its answer, held to the lines
// there are (a larger count would send the line scans past the tail); whether a record came is
// read from the answer itself.
int Fetch(Screen& s, FormEvent event) {
  s.none_told = false;
  const int n = HookInt(CallForm(s, event).value_or(ItemValue()));
  s.pp.UsedLines1 = std::clamp(n, 0, s.pp.LastLine1 + 1);
  return n;
}

// The standard box that there is no record, unless the hook has told why itself: one box for one
// key. True when the clerk's answer keeps what the screen shows.
bool NoneMessage(Screen& s, std::u16string_view none) {
  return !std::exchange(s.none_told, false) && rt::QX_Message(s.pp, none);
}

void Settle(Screen& s) {
  const bool lines = s.pp.LastLine1 >= 0 && s.pp.LineItems1 > 0;
  if (lines) rt::QX_ScrlMax1(s.pp);
  QX_RecalcAll(s);
  if (lines) QX_VScroll(s, 0, true);
}

// First, last and current: a cleared screen when there is no record.
int Show(Screen& s, bool ask, std::u16string_view question, FormEvent event,
         std::u16string_view none) {
  ScreenBlock& pp = s.pp;
  if (ask && rt::QX_Message(pp, question)) return 0;
  QX_ClearScreen(s);
  if (Fetch(s, event) != 0 || NoneMessage(s, none))
    Settle(s);
  else
    QX_ClearScreen(s);
  pp.CleanMode = pp.OperationMode;
  return 1;
}

// Next and previous: the last or first record when there is no further one.
int Step(Screen& s, bool ask, std::u16string_view question, FormEvent event,
         std::u16string_view none, int (*fallback)(Screen&, bool)) {
  ScreenBlock& pp = s.pp;
  if (ask && rt::QX_Message(pp, question)) return 0;
  QX_ClearScreen(s);
  if (Fetch(s, event) != 0 || NoneMessage(s, none)) {
    Settle(s);
  } else if (fallback(s, false) == 1) {
    return 0;
  }
  pp.CleanMode = pp.OperationMode;
  return 1;
}

}  // namespace

int QX_Current(Screen& s) { return Show(s, false, u"", FormEvent::Current, u"Current"); }

int QX_FirstC(Screen& s, bool ask) { return Show(s, ask, u"FirstC", FormEvent::First, u"FirstCm"); }

int QX_LastC(Screen& s, bool ask) { return Show(s, ask, u"LastC", FormEvent::Last, u"LastCm"); }

int QX_NextC(Screen& s, bool ask) {
  return Step(s, ask, u"NextC", FormEvent::Next, u"NextCm", QX_LastC);
}

int QX_PrevC(Screen& s, bool ask) {
  return Step(s, ask, u"PrevC", FormEvent::Prev, u"PrevCm", QX_FirstC);
}

}  // namespace qx::screen
