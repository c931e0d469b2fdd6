// The pointer through the headless driver: drags of automatically dragged controls, the click a
// press without a drag stays, and MouseMove outside drags.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"

namespace qx::forms {
namespace {

using qx::testing::Driver;
using qx::testing::Lines;

// A column of name boxes (element 0 made at design time, 1 and 2 loaded at run time) between the
// form's bare area above (y < 1000) and below (y > 1900), a box elsewhere to hold the focus.
struct Drag : ::testing::Test {
  Session s;
  Driver d{s};
  Form& f = s.create_form(u"F");
  TextBox& other = f.add<TextBox>(u"Other");
  TextBox& row0 = f.add<TextBox>(u"Row", 0);
  TextBox* row1 = nullptr;
  TextBox* row2 = nullptr;
  Lines seen;  // what the handlers were given

  void SetUp() override {
    other.Move(5000, 100, 900, 300);
    row0.Move(100, 1000, 900, 300);
    row0.DragMode(vbAutomatic);
    row0.on_drag_over = [this](int i, Control& src, int x, int y, int state) {
      note("Over Row(" + std::to_string(i) + ")", src, x, y, state);
    };
    row0.on_drag_drop = [this](int i, Control& src, int x, int y) {
      note("Drop Row(" + std::to_string(i) + ")", src, x, y);
    };
    f.on_drag_over = [this](Control& src, int x, int y, int state) {
      note("Over F", src, x, y, state);
    };
    f.on_drag_drop = [this](Control& src, int x, int y) { note("Drop F", src, x, y); };
    d.run([&] {
      f.Show();
      row1 = &f.Load(row0, 1);
      row2 = &f.Load(row0, 2);
      row1->Move(100, 1300);
      row2->Move(100, 1600);
      row1->Visible(true);
      row2->Visible(true);
      other.SetFocus();
    });
    d.clear_log();
  }
  void note(const std::string& what, Control& src, int x, int y, int state = -1) {
    std::string line =
        what + " from " + src.label() + " at " + std::to_string(x) + "," + std::to_string(y);
    if (state >= 0) line += " state " + std::to_string(state);
    seen.push_back(line);
  }
  Lines pointer_log() const {
    return d.log_of({"MouseDown", "MouseUp", "MouseMove", "Click", "GotFocus", "LostFocus"});
  }
};

TEST_F(Drag, ADragOverTwoBoxesAndTheFormGivesEachTargetItsOwnPointAndNoMouseEvents) {
  d.press(*row1, 50, 100)
      .move(*row1, 200, 100)  // beyond the drag distance: the drag begins over the source
      .move(row0, 200, 150)   // up into the box above
      .move(row0, 210, 160)
      .move(f, 300, 500)   // the form above the rows
      .move(f, 300, 2000)  // and below them
      .release();
  EXPECT_EQ(seen, (Lines{
                      "Over Row(1) from Row(1) at 200,100 state 0",
                      "Over Row(1) from Row(1) at 200,-150 state 1",
                      "Over Row(0) from Row(1) at 200,150 state 0",
                      "Over Row(0) from Row(1) at 210,160 state 2",
                      "Over Row(0) from Row(1) at 200,-500 state 1",
                      "Over F from Row(1) at 300,500 state 0",
                      "Over F from Row(1) at 300,2000 state 2",
                      "Drop F from Row(1) at 300,2000",
                  }));
  EXPECT_EQ(pointer_log(), Lines{});
  EXPECT_EQ(d.focus(), &other);
  EXPECT_EQ(s.drag_source(), nullptr);
  EXPECT_EQ(d.log().back(), "DragDrop F Row(1)");
}

TEST_F(Drag, ADropOnABoxGoesToThatBox) {
  d.press(row0, 10, 10).move(*row2, 20, 30).release();
  EXPECT_EQ(seen, (Lines{"Over Row(2) from Row(0) at 20,30 state 0",
                         "Drop Row(2) from Row(0) at 20,30"}));
}

TEST_F(Drag, APressAndReleaseWithinTheDragDistanceIsAClickWhereThePressWas) {
  std::vector<int> down;
  row1->on_mouse_down = [&](int, int button, int, int x, int y) { down = {button, x, y}; };
  d.press(*row1, 100, 100).move(*row1, 130, 120).release();
  EXPECT_EQ(pointer_log(), (Lines{"MouseDown Row(1) 1 0", "LostFocus Other", "GotFocus Row(1)",
                                  "MouseUp Row(1) 1 0", "Click Row(1)"}));
  EXPECT_EQ(down, (std::vector<int>{LeftButton, 100, 100}));
  EXPECT_EQ(seen, Lines{});
  EXPECT_EQ(d.focus(), row1);
}

TEST_F(Drag, ARightButtonPressDragsNothing) {
  d.press(*row1, 100, 100, RightButton).move(f, 300, 500).release();
  EXPECT_EQ(seen, Lines{});
  EXPECT_EQ(pointer_log().front(), "MouseDown Row(1) 2 0");
}

TEST_F(Drag, ALetGoOutsideEveryWindowDropsNothing) {
  d.press(row0, 10, 10).move(f, 300, 500).move_outside().release();
  EXPECT_EQ(seen, (Lines{"Over F from Row(0) at 300,500 state 0",
                         "Over F from Row(0) at 300,500 state 1"}));
  EXPECT_EQ(d.log_of({"DragDrop"}), Lines{});
  EXPECT_EQ(s.drag_source(), nullptr);
}

TEST_F(Drag, TimersTickWhileTheButtonIsHeldInADrag) {
  Timer& t = f.add<Timer>(u"Tm");
  int ticks = 0;
  t.on_timer = [&] { ++ticks; };
  d.run([&] { t.Interval(300); });
  d.press(row0, 10, 10).move(f, 300, 500).tick(900);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(s.drag_source(), &row0);
  d.move(f, 300, 520).release();
  EXPECT_EQ(seen.back(), "Drop F from Row(0) at 300,520");
}

// The dragged element unloaded by a handler on the way: the drag ends there, nothing names it
// again.
TEST_F(Drag, ASourceUnloadedDuringTheDragEndsItSilently) {
  f.on_drag_over = [&](Control& src, int, int, int state) {
    if (state == vbEnter) f.Unload(src);
  };
  d.press(*row2, 10, 10).move(f, 300, 500).move(f, 300, 600).move(row0, 10, 10).release();
  EXPECT_EQ(d.log_of({"DragOver", "DragDrop"}), (Lines{"DragOver F Row(2) 0"}));
  EXPECT_EQ(s.drag_source(), nullptr);
}

// The release went to another window's loop: the next move, with no button held, ends the drag
// without a drop and moves freely.
TEST_F(Drag, AMoveWithNoButtonHeldEndsADragWhoseReleaseWasLost) {
  d.press(row0, 10, 10).move(f, 300, 500);
  d.clear_log();
  s.post_mouse_move(f, 0, 0, 300, 600);
  d.settle().release();
  EXPECT_EQ(d.log_of({"DragOver", "DragDrop", "MouseMove"}), (Lines{"MouseMove F 0 0"}));
  EXPECT_EQ(s.drag_source(), nullptr);
}

TEST_F(Drag, AnElementLoadedAtRunTimeIsDraggedAsItsModel) {
  EXPECT_EQ(row2->DragMode(), vbAutomatic);
  d.press(*row2, 10, 10).move(*row1, 10, 10).release();
  EXPECT_EQ(seen.back(), "Drop Row(1) from Row(2) at 10,10");
}

// ---- MouseMove ----

// Where a move lands: the control under the pointer, or what lies beneath one that takes no
// pointer now, in that one's twips.
struct MoveCase {
  const char* name;
  const char* disabled;  // "" none, "Box", "Inner" or "Frame"
  const char* over;      // "Box", "Inner", "Combo" or "F" (the bare form)
  std::string heard;     // the MouseMove line ("" none)
  int x, y;              // as its handler got them
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

struct MouseMove : ::testing::TestWithParam<MoveCase> {};

TEST_P(MouseMove, LandsOnWhatTakesThePointer) {
  const MoveCase& c = GetParam();
  Session s;
  Driver d(s);
  Form& f = s.create_form(u"F");
  auto& box = f.add<TextBox>(u"Box");
  auto& frame = f.add<Frame>(u"Frame");
  auto& inner = f.add<TextBox>(u"Inner");
  auto& combo = f.add<ComboBox>(u"Combo");
  box.Move(1000, 2000, 900, 300);
  frame.Move(3000, 1000, 2000, 2000);
  inner.Move(200, 300, 900, 300);
  inner.Container(&frame);
  combo.Move(100, 100, 900, 300);
  std::vector<int> got;
  auto hear = [&](int, int, int x, int y) { got = {x, y}; };
  box.on_mouse_move = hear;
  inner.on_mouse_move = hear;
  frame.on_mouse_move = hear;
  f.on_mouse_move = hear;
  d.run([&] { f.Show(); });
  if (std::string(c.disabled) == "Box") box.Enabled(false);
  if (std::string(c.disabled) == "Inner") inner.Enabled(false);
  if (std::string(c.disabled) == "Frame") frame.Enabled(false);
  d.clear_log();
  const std::string over = c.over;
  if (over == "F")
    d.move(f, 10, 20);
  else
    d.move(*f.control(text::from_utf8(over)), 10, 20);
  EXPECT_EQ(d.log_of({"MouseMove"}), c.heard.empty() ? Lines{} : Lines{c.heard});
  if (!c.heard.empty()) {
    EXPECT_EQ(got, (std::vector<int>{c.x, c.y}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drag, MouseMove,
    ::testing::Values(
        MoveCase{"OverAControl", "", "Box", "MouseMove Box 0 0", 10, 20},
        MoveCase{"OverTheBareForm", "", "F", "MouseMove F 0 0", 10, 20},
        MoveCase{"OverAControlInAFrame", "", "Inner", "MouseMove Inner 0 0", 10, 20},
        MoveCase{"OverADisabledControl", "Box", "Box", "MouseMove F 0 0", 1010, 2020},
        MoveCase{"OverADisabledControlInAFrame", "Inner", "Inner", "MouseMove Frame 0 0", 210, 320},
        MoveCase{"OverAControlOfADisabledFrame", "Frame", "Inner", "MouseMove F 0 0", 3210, 1320},
        MoveCase{"OverAComboBox", "", "Combo", "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Drag, AButtonHeldOnAnOrdinaryControlKeepsItsMovesAndClicksOnlyWhenLetGoOverIt) {
  std::vector<int> moved;
  other.on_mouse_move = [&](int buttons, int, int x, int y) { moved = {buttons, x, y}; };
  d.press(other, 10, 10).move(row0, 50, 60);
  EXPECT_EQ(moved, (std::vector<int>{LeftButton, 50 + 100 - 5000, 60 + 1000 - 100}));
  d.release();
  d.press(other, 10, 10).move(other, 20, 20).release();
  EXPECT_EQ(pointer_log(), (Lines{"MouseDown Other 1 0", "MouseMove Other 1 0", "MouseUp Other 1 0",
                                  "MouseDown Other 1 0", "MouseMove Other 1 0", "MouseUp Other 1 0",
                                  "Click Other"}));
  EXPECT_EQ(seen, Lines{});
}

TEST_F(Drag, MovesWithNoButtonHeldRaiseMouseMoveAndNoDragEvents) {
  d.move(f, 300, 500).move(row0, 10, 10);
  EXPECT_EQ(d.log_of({"MouseMove", "DragOver"}),
            (Lines{"MouseMove F 0 0", "MouseMove Row(0) 0 0"}));
}

}  // namespace
}  // namespace qx::forms
