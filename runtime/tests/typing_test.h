// The fixture of the keystroke and change tests: a small entry screen whose controls carry the
// handlers of typing_form.h, and what a test reads off a control after each step.
#pragma once

#include <string>
#include <string_view>

#include "runtime/tests/entry_form.h"
#include "runtime/tests/typing_form.h"

namespace qx::runtime::test {

// 6 head text boxes and positions, 3 controls and 4 positions a line, 6 lines in 4 rows, 2 tail
// controls and positions.
inline ScreenLayout TypingLayout() {
  return {{{u"HD_A"}, {u"HD_B"}, {u"HD_C"}, {u"HD_D"}, {u"HD_E"}, {u"HD_F"}}, 6, 3, 4, 5, 3, 2, 2};
}

class TypingTest : public ScreenTest {
 protected:
  TypingTest() : ScreenTest(TypingLayout()), f(e) {}

  // The control of detail line `line`, column `column`, with the lines from TopLine1 shown.
  int BodyCtl(int line, int column) const {
    return s.Body1Ctl + (line - s.TopLine1) * s.RowCtls1 + column;
  }
  int BodyPos(int line, int column) const { return s.Body1Pos + line * s.LineItems1 + column; }

  // A click into control `ctl`, as the user brings the cursor there.
  void Enter(int ctl) { driver.click(e.ctl(ctl)); }
  std::string Text(int ctl) const { return u8(f.box(ctl).Text()); }
  int Caret(int ctl) const { return f.box(ctl).SelStart(); }
  int Selected(int ctl) const { return f.box(ctl).SelLength(); }

  TypingForm f;
};

}  // namespace qx::runtime::test
