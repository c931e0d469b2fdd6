/*
 * Lets a detail line be dragged by its name box to another place, scrolling the rows while the
 * pointer waits above or below them. Over starts a drag at its first enter or leave event, storing
 * the line in tool_.DragLine and its name in name_. While direction_ is 1 or 2, Timer repeats the
 * scroll that Over began. Drop checks the target, asks, moves the line and leaves through End on
 * every path. Scrolling puts the dragged line in another box or in none, so marked_ is looked up
 * again after each scroll.
 */
#include "generator/screens/line_drag.h"

#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "screen/derive.h"
#include "screen/linecmds.h"
#include "screen/lines.h"
#include "screen/routing.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;
using text::ustring;

namespace {

// Colour values carry blue in the high byte and red in the low one, so 0xFF0000 is blue.
constexpr fm::Color kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0;
constexpr int kScrollMs = 300;

// Null, empty and blank values all give an empty string, so callers need only one test for an
// unfilled item.
ustring TextOf(const ItemValue& v) {
  return v.is_null() || v.is_empty() ? ustring() : text::Trim(basic::CStr(v));
}

}  // namespace

LineDrag::LineDrag(analysis::Tool& tool, MainForm& main, sc::Screen& screen)
    : tool_(tool), main_(main), screen_(screen) {}

void LineDrag::Wire() {
  fm::Form& f = main_.form;
  for (fm::Control* c : f.controls()) {
    if (c->Name() == u"BD_ObjAbbr") {
      // Rows loaded later take the mode of the element they come from.
      c->DragMode(fm::vbAutomatic);
      continue;
    }
    // The heading gets its own pair of handlers below, because a drop on it may move the line and
    // not just end the drag.
    if (c->Name() == u"CM_DetailF") continue;
    // A drop anywhere else, the slip-count box included, ends the drag.
    c->on_drag_drop = [this](fm::Control&, int, int) { End(); };
  }
  if (fm::Control* box = f.control(u"BD_ObjAbbr", 0)) {
    box->on_drag_over = [this](int index, fm::Control& source, int x, int y, int state) {
      Over(index, source, x, y, state);
    };
    box->on_drag_drop = [this](int index, fm::Control& source, int x, int y) {
      Drop(index, source, x, y);
    };
  }
  // Row -1 tells Over and Drop that no line was hit, so they go by the height of the pointer.
  for (fm::Control* heading : {static_cast<fm::Control*>(main_.CM_DetailF)}) {
    heading->on_drag_over = [this](fm::Control& source, int x, int y, int state) {
      Over(-1, source, x, y, state);
    };
    heading->on_drag_drop = [this](fm::Control& source, int x, int y) { Drop(-1, source, x, y); };
  }
  f.on_drag_over = [this](fm::Control& source, int x, int y, int state) {
    Over(-1, source, x, y, state);
  };
  f.on_drag_drop = [this](fm::Control& source, int x, int y) { Drop(-1, source, x, y); };
  // A drag that ended where no handler saw it.
  f.on_mouse_move = [this](int, int, int, int) {
    if (tool_.DragLine >= 0) End();
  };
}

std::int64_t LineDrag::Now() const { return main_.form.session().now(); }

void LineDrag::Mark(fm::Control* box) {
  if (!box) return;
  box->BackColor(kBlue);
  box->ForeColor(kWhite);
}

void LineDrag::Unmark(fm::Control* box) {
  if (!box) return;
  box->BackColor(kWhite);
  box->ForeColor(kBlack);
}

fm::Control* LineDrag::RowBox(int line) const {
  const rt::ScreenBlock& pp = screen_.pp;
  const int row = line - pp.TopLine1;
  if (line < 0 || row < 0 || row > pp.LastShown1) return nullptr;
  return main_.form.control(u"BD_ObjAbbr", row);
}

void LineDrag::ShowDragMessage() {
  const ustring name = TextOf(sc::ItemOf(screen_, u"BD_ObjAbbr", tool_.DragLine).Value);
  rt::QX_ShowMsg(screen_.pp, name + u" をドラッグアンドドロップ操作で移動しています。", kBlue);
}

bool LineDrag::Scroll(int step) {
  rt::ScreenBlock& pp = screen_.pp;
  const int before = pp.TopLine1;
  sc::QX_ScrollTo(pp, pp.TopLine1 + step, 1);
  last_scroll_ = Now();
  // Comparing the top line before and after shows whether the scroll was cut short at a limit.
  return pp.TopLine1 != before;
}

void LineDrag::ArmTimer(int ms) {
  if (fm::Timer* t = screen_.form.TM_StartUp) {
    t->Interval(ms);
    t->Enabled(true);
  }
}

void LineDrag::Over(int index, fm::Control& source, int, int y, int state) {
  rt::ScreenBlock& pp = screen_.pp;
  // Only enter and leave matter here; a pointer held still is served by the timer.
  if (state == fm::vbOver) return;
  if (tool_.DragLine < 0) {
    // The control's place in the screen's table gives its row; the tab order counts the labels.
    const int k = rt::ControlIndexOf(pp, &source);
    if (k < pp.Body1Ctl || k >= pp.TailCtl || pp.RowCtls1 <= 0) return;
    marked_ = &source;
    tool_.DragLine = pp.TopLine1 + (k - pp.Body1Ctl) / pp.RowCtls1;
    // An empty name makes Drop give up without a message.
    name_ = source.kind() == fm::Kind::TextBox
                ? text::Trim(static_cast<fm::TextBox&>(source).Text())
                : ustring();
  }
  const bool enter = state == fm::vbEnter;
  if (enter) {
    Mark(marked_);
    ShowDragMessage();
  } else {
    Unmark(marked_);
    rt::QX_ClearMsg(pp, kBlue);
  }
  // Over a name box the pointer is on a row, so nothing scrolls.
  if (index >= 0) return;

  int step = 0;
  if (y < pp.Body1Top) {
    if (pp.TopLine1 == 0) {
      direction_ = 0;
      return;
    }
    step = -1;
  } else if (y > tool_.DragLimit && pp.TopLine1 + pp.LastShown1 < pp.UsedLines1 &&
             pp.TopLine1 + pp.LastShown1 < pp.LastLine1) {
    step = 1;
  } else {
    direction_ = 0;
    return;
  }
  // The highlight belongs to the box, not the line, so it must come off before the box shows
  // another line.
  if (enter) Unmark(marked_);
  Scroll(step);
  marked_ = RowBox(tool_.DragLine);
  // Leaving the area still moves the rows by one line, but sets no mark and does not arm the
  // timer.
  if (!enter) {
    direction_ = 0;
    return;
  }
  Mark(marked_);
  direction_ = step < 0 ? 1 : 2;
  ArmTimer(kScrollMs);
}

void LineDrag::End() {
  // With -1 here, the next Over takes its source as the start of a new drag.
  tool_.DragLine = -1;
  direction_ = 0;
  sc::QX_CursorBack(screen_.pp);
}

bool LineDrag::Confirm(const ustring& question) {
  // With this flag set, a beep replaces the question and the answer counts as yes.
  if (tool_.Kadeon) {
    fm::Beep();
    return true;
  }
  return rt::QX_MsgBox(question, fm::vbQuestion | fm::vbYesNo, tool_.ProductTitle) == fm::vbYes;
}

void LineDrag::Refuse(const ustring& text) {
  rt::QX_MsgBox(text, fm::vbExclamation, tool_.ProductTitle);
  End();
}

void LineDrag::Drop(int index, fm::Control&, int, int y) {
  rt::ScreenBlock& pp = screen_.pp;
  // Timer does nothing at direction 0, so a tick still pending cannot scroll during the questions
  // below.
  direction_ = 0;
  Unmark(marked_);
  const int s = tool_.DragLine, u = pp.UsedLines1;
  int t;
  if (index >= 0) {
    t = pp.TopLine1 + index;
  } else if (y > tool_.DragLimit) {
    // Below the limit the target is the line after the last one in use, which means "move to the
    // end".
    t = u;
  } else {
    End();
    return;
  }
  if (s < 0 || t == s || name_.empty()) {
    End();
    return;
  }

  const auto prefix = [&](int line) {
    return text::UCase(TextOf(sc::ItemOf(screen_, u"BD_Prefix", line).Value));
  };
  const auto abbr = [&](int line) {
    return TextOf(sc::ItemOf(screen_, u"BD_ObjAbbr", line).Value);
  };
  const ustring incomplete =
      u"インプット未完の明細行がからむので移動できません。先にインプットを完結させてください。";
  const ustring target = t < u ? abbr(t) : ustring();
  const ustring out_of_order =
      name_ + u" を " + target +
      u" の直前に移動するとプレフィックスの順序が乱れるので、移動できません。";
  const ustring before_target = name_ + u" を " + target + u" の直前に移動しますか？";

  // The line number the moved row will have once it has been taken out of its old place.
  int d;
  if (t < s) {
    if (prefix(s).empty() || prefix(t).empty() || abbr(t).empty()) return Refuse(incomplete);
    if (prefix(s) != prefix(t)) return Refuse(out_of_order);
    if (!Confirm(before_target)) return End();
    d = t;
  } else {
    // Going down, the line before the target is the one the moved line will follow, so its prefix
    // is what counts. This lets a line become the last of its section, just ahead of another
    // prefix. A move to the end has no target name to require.
    if (prefix(s).empty() || prefix(t - 1).empty() || (t != u && abbr(t).empty()))
      return Refuse(incomplete);
    if (t < u) {
      if (prefix(t - 1) != prefix(s)) return Refuse(out_of_order);
      // Before the next line is where the line already stands.
      if (t == s + 1)
        return Refuse(name_ + u" を " + target + u" の直前に移動しても変化はありません。");
      if (!Confirm(before_target)) return End();
    } else {
      if (prefix(u - 1) != prefix(s))
        return Refuse(name_ +
                      u" を最終行に移動するとプレフィックスの順序が乱れるので、移動できません。");
      if (u == s + 1) return Refuse(name_ + u" を最終行に移動しても変化はありません。");
      if (!Confirm(name_ + u" を最終行に移動しますか？")) return End();
    }
    // Taking out line s moves the later lines up by one. With s = 2 and t = 5 the target slides to
    // 4, so the row goes in at 4 and the target returns to 5. In an upward move the target lies
    // before s and keeps its number.
    d = t - 1;
  }

  // The row must be saved before its line is removed, and the gap at d opened before the restore
  // fills it.
  sc::QX_SaveRow(pp, s);
  sc::QX_DeUp(screen_, s);
  sc::QX_DeDown(screen_, d);
  sc::QX_RestoreLine(screen_, d);
  // The restore puts the values back without deriving: the moved line derives as a line, so the
  // tail's totals count it again.
  const int current = pp.CurLine;
  // The derivation is given no line and works on the current one, so CurLine points at d for the
  // call and is then put back.
  pp.CurLine = d;
  sc::QX_LineDerive(screen_);
  pp.CurLine = current;
  pp.CleanMode = 0;
  tool_.ProjectChanged = true;
  End();
}

ItemValue LineDrag::Timer() {
  rt::ScreenBlock& pp = screen_.pp;
  if (direction_ != 1 && direction_ != 2) return ItemValue();
  // The timer also serves the screen's deferred steps: only the drag's own tick scrolls.
  const std::int64_t since = Now() - last_scroll_;
  // A tick that comes early waits out the rest: 120 ms after the last scroll, the timer is set for
  // another 180 ms.
  if (since < kScrollMs) {
    ArmTimer(static_cast<int>(kScrollMs - since));
    return ItemValue();
  }
  ShowDragMessage();
  Unmark(marked_);
  const bool down = direction_ == 2;
  const bool room = down ? pp.TopLine1 + pp.LastShown1 < pp.UsedLines1 &&
                               pp.TopLine1 + pp.LastShown1 < pp.LastLine1
                         : pp.TopLine1 > 0;
  // At the limit the scrolling ends but the drag goes on, so the box is marked again and the timer
  // is left unarmed.
  if (!room || !Scroll(down ? 1 : -1)) {
    direction_ = 0;
    marked_ = RowBox(tool_.DragLine);
    Mark(marked_);
    return ItemValue();
  }
  marked_ = RowBox(tool_.DragLine);
  Mark(marked_);
  ArmTimer(kScrollMs);
  return ItemValue();
}

}  // namespace qx::tool_screens
