// The test screen set up for cursor and key tests: an enterable tail, a record of a chosen number
// of lines on an update screen.
//
// Control indexes: head HD_Code 0, HD_Name 1, HD_Flag 2 (check box); row r of the lines BD_Qty
// 3 + 3r, BD_Price 4 + 3r, BD_Amount 5 + 3r (output label); rows 0-2 shown (ShownEndCtl 12), row 3
// hidden; tail TL_Total 15.
#pragma once

#include <string>
#include <vector>

#include "runtime/change.h"
#include "runtime/controls.h"
#include "screen/cursor.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {

// Control indexes.
inline constexpr int kCode = 0, kName = 1, kFlag = 2, kTotal = 15;
constexpr int Qty(int row) { return 3 + 3 * row; }
constexpr int Price(int row) { return 4 + 3 * row; }

class CursorTest : public ScreenTest {
 protected:
  explicit CursorTest(bool lines = true) : ScreenTest(lines) {
    if (lines) def.statements.back() = u"TL_Total 2222 numb 10 10 - R - 0 - - 1 -";
  }

  // An update screen showing a record of `lines` lines (quantity n + 1, price 100); none: an append
  // screen. `blank`: that line stays empty and is the pending blank line, as an insert leaves it.
  void StartWith(int lines, int blank = -1) {
    if (lines == 0) {  // an append screen: nothing in use
      Start();
      return;
    }
    TestRecord r{7, u"山田", false, {}};
    for (int n = 0; n < lines; ++n) r.lines.push_back({n + 1, 100});
    app.records = {r};
    def.policy.start = StartCommand::Select;
    app.hooks.on(FormEvent::Current, [this, blank](FormCall& c) {
      const TestRecord& rec = app.records.at(0);
      Set_(c.screen, u"HD_Code", u16(std::to_string(rec.code)));
      Set_(c.screen, u"HD_Name", rec.name);
      for (int n = 0; n < static_cast<int>(rec.lines.size()); ++n) {
        if (n == blank) continue;
        Set_(c.screen, u"BD_Qty", n, u16(std::to_string(rec.lines[static_cast<size_t>(n)].qty)));
        Set_(c.screen, u"BD_Price", n,
             u16(std::to_string(rec.lines[static_cast<size_t>(n)].price)));
      }
      c.pp.BlankLine1 = blank;
      return ItemValue(Variant(static_cast<std::int16_t>(rec.lines.size())));
    });
    Start();
  }

  // The quantities of lines 0 .. UsedLines1 - 1 (0 for a blank line).
  std::vector<int> Quantities() {
    std::vector<int> q;
    for (int line = 0; line < pp().UsedLines1; ++line) {
      const ItemValue v = Get_(s(), u"BD_Qty", line);
      q.push_back(v.is_null() ? 0 : qx::basic::CLng(v));
    }
    return q;
  }

  // The lines stop growing: the first free line is closed too.
  void NoGrowth() {
    app.hooks.on(FormEvent::Open, [](FormCall& c) {
      c.pp.GrowLines1 = false;
      return ItemValue();
    });
  }

  fm::Control& Ctl(int i) { return *qx::runtime::ControlAt(pp(), i); }
  // The control index holding the focus; -1 the cursor-rest box, -2 anything else.
  int FocusIndex() {
    fm::Control* f = driver.focus();
    if (f == form.rest) return -1;
    for (int i = 0; i < pp().CtlCount; ++i)
      if (qx::runtime::ControlAt(pp(), i) == f) return i;
    return -2;
  }
  // Puts the cursor on control `i` as the program does.
  void FocusOn(int i) {
    driver.run([&] { QX_FocusControl(s(), i); });
  }
  void Caret(fm::TextBox& box, int start, int length) {
    driver.run([&] {
      box.SelStart(start);
      box.SelLength(length);
    });
  }
};

}  // namespace qx::screen::test
