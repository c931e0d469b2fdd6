// The test screen set up for cursor and key tests: an enterable tail, a record of a chosen number of
// lines on an update screen, and the focus arrivals the cursor steps rely on.
//
// Control indexes: head HD_Code 0, HD_Name 1, HD_Flag 2 (check box); row r of the lines BD_Qty
// 3 + 3r, BD_Price 4 + 3r, BD_Amount 5 + 3r (output label); rows 0-2 shown (ShownEndCtl 12), row 3
// hidden; tail TL_Total 15.
#pragma once

#include <functional>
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
    StandInArrivals();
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
        Set_(c.screen, u"BD_Price", n, u16(std::to_string(rec.lines[static_cast<size_t>(n)].price)));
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
  void FocusOn(int i) { driver.run([&] { QX_FocusControl(s(), i); }); }
  void Caret(fm::TextBox& box, int start, int length) {
    driver.run([&] {
      box.SelStart(start);
      box.SelLength(length);
    });
  }

 private:

  // Stand-ins for the focus-arrival handlers of the form, used while the form has none of its
  // own: an entry control notes where the cursor is and runs the runtime's arrival; the
  // cursor-rest box hands the cursor on to the target it was parked with.
  void StandInArrivals() {
    const auto entry = [this](fm::Control* c, std::function<int(int)> index) {
      if (c && !c->on_got_focus) c->on_got_focus = [this, index](int row) { Arrive(index(row)); };
    };
    entry(form.code, [](int) { return kCode; });
    entry(form.name, [](int) { return kName; });
    entry(form.qty, [this](int row) { return pp().Body1Ctl + row * pp().RowCtls1; });
    entry(form.price, [this](int row) { return pp().Body1Ctl + row * pp().RowCtls1 + 1; });
    entry(form.total, [this](int) { return pp().TailCtl; });
    if (!form.rest->on_got_focus) form.rest->on_got_focus = [this] { RestArrive(); };
  }

  void Arrive(int ctl) {
    ScreenBlock& p = pp();
    p.PrevCtl = p.CurCtl;
    if (p.CurCtl == -1) form.rest->TabStop(false);
    p.CurCtl = ctl;
    const bool body = ctl >= p.Body1Ctl && ctl < p.TailCtl;
    if (body) p.CurLine = (ctl - p.Body1Ctl) / p.RowCtls1 + p.TopLine1;
    else p.EntryLine = -1;
    p.CurPos = qx::runtime::QX_Px(p, ctl);
    if (!p.Ready) return;
    ItemDef& it = item(p.CurPos);
    const int c = qx::runtime::QX_GotFocus(p, it, Ctl(ctl));
    if (c >= 0) {
      QX_CmdResult(s(), c);
      return;
    }
    if (body) p.EntryLine = p.CurLine;
    qx::runtime::QX_SelLength(p, it, Ctl(ctl));
  }

  void RestArrive() {
    ScreenBlock& p = pp();
    fm::TextBox& rest = *form.rest;
    p.EntryLine = -1;
    if (p.PendingFocus == qx::runtime::kNoFocus) {
      p.CurCtl = -1;
      const int target = p.RestTarget;
      if (target < 0) {
        p.FocusMode = p.OperationMode;
        return;
      }
      if (target == qx::runtime::kNoFocus) {
        if (p.OperationMode != qx::runtime::kDisplay) {
          p.MoveDir = 1;
          if (QX_CursorForward(s(), -1)) rest.TabStop(false);
        }
      } else if (p.OperationMode != qx::runtime::kDisplay && CanTakeCursor(s(), target)) {
        p.PendingFocus = target;
        Ctl(target).SetFocus();
        rest.TabStop(false);
      }
      p.RestTarget = -1;
      return;
    }
    if (p.CurCtl >= 0 && CanTakeCursor(s(), p.CurCtl)) {
      Ctl(p.CurCtl).SetFocus();
      rest.TabStop(false);
    } else {
      rest.TabStop(true);
      p.CurCtl = -1;
      p.RestTarget = -1;
    }
  }
};

}  // namespace qx::screen::test
