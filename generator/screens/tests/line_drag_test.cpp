// Moving a line of the main screen by dragging its name box: where a drop is refused, asked about
// or carried out, and the scrolling while the pointer is held beyond the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/screens/line_drag.h"
#include "generator/screens/tests/tool_screen.h"
#include "platform/testing/tests/support.h"

namespace qx::tool_screens::test {
namespace {

namespace fm = qx::forms;
using text::to_utf8;

class LineDragTest : public ToolScreen {
 protected:
  fm::Control& NameBox(int line) {
    fm::Control* box = main().form.control(u"BD_ObjAbbr", line - pp().TopLine1);
    EXPECT_NE(box, nullptr) << "line " << line << " is not shown";
    return *box;
  }
  // Presses the name box of `line` and moves it away far enough to drag it.
  void Grab(int line) {
    fm::Control& box = NameBox(line);
    d.press(box, 60, 60);
    d.move(box, 200, 60);
    ASSERT_EQ(tool().DragLine, line);
  }
  void DropOn(int line) {
    d.move(NameBox(line), 60, 60);
    d.release();
  }
  // Below the shown rows, on the bare form.
  void DropBelow() {
    d.move(main().form, 2000, tool().DragLimit + 100);
    d.release();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int line = 0; line < pp().UsedLines1; ++line) names.push_back(Shown(u"BD_ObjAbbr", line));
    return names;
  }
  // Scrolls so that the last line in use stands on the last row.
  void ShowLast() { d.scroll(*main().VS_Scrl, pp().UsedLines1 - 1 - pp().LastShown1); }
  std::string Box() { return d.boxes().empty() ? "" : to_utf8(d.boxes().back().box.prompt); }
};

struct DropCase {
  const char* name;
  const char16_t* dragged;
  const char16_t* target;  // null: below the rows
  int answer;              // the question's answer; 0 when a refusal is expected
  const char* text;        // the box's text
  const char16_t* after;   // with a move: the dragged name stands just before this one, or last
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class Drops : public LineDragTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(Drops, RefuseAskOrMove) {
  const DropCase& c = GetParam();
  const std::vector<std::string> before = Names();
  const std::string total = Shown(u"TL_RecordL");
  const int s = LineOf(c.dragged);
  if (!c.target) ShowLast();
  Grab(s);
  d.answer_box(c.answer ? c.answer : fm::vbOK);
  if (c.target)
    DropOn(LineOf(c.target));
  else
    DropBelow();
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(Box(), c.text);
  EXPECT_EQ(d.boxes()[0].box.style, c.answer ? fm::vbQuestion | fm::vbYesNo : fm::vbExclamation);
  EXPECT_EQ(to_utf8(d.boxes()[0].box.title), "ZORNIKA");
  EXPECT_EQ(tool().DragLine, -1);
  if (c.answer != fm::vbYes) {
    EXPECT_EQ(Names(), before);
    EXPECT_FALSE(tool().ProjectChanged);
    return;
  }
  std::vector<std::string> expected = before;
  expected.erase(expected.begin() + s);
  const auto at =
      c.after ? std::find(expected.begin(), expected.end(), to_utf8(c.after)) : expected.end();
  expected.insert(at, to_utf8(c.dragged));
  EXPECT_EQ(Names(), expected);
  EXPECT_EQ(Shown(u"TL_RecordL"), total);  // the same lines in another order
  EXPECT_EQ(pp().CleanMode, 0);
  EXPECT_TRUE(tool().ProjectChanged);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Drops,
    ::testing::Values(
        DropCase{"OntoTheFirstBodyLineMovesToTheTopOfTheBody", u"Unit", u"Qty", fm::vbYes,
                 "Unit を Qty の直前に移動しますか？", u"Qty"},
        DropCase{"OntoTheLineAboveMovesUpOne", u"Price", u"Qty", fm::vbYes,
                 "Price を Qty の直前に移動しますか？", u"Qty"},
        DropCase{"NoLeavesTheLines", u"Price", u"Qty", fm::vbNo,
                 "Price を Qty の直前に移動しますか？", nullptr},
        DropCase{
            "OntoAHeadLineBreaksThePrefixOrder", u"Qty", u"Title", 0,
            "Qty を Title の直前に移動するとプレフィックスの順序が乱れるので、移動できません。",
            nullptr},
        DropCase{"OntoTheLineBelowChangesNothing", u"Qty", u"Price", 0,
                 "Qty を Price の直前に移動しても変化はありません。", nullptr},
        DropCase{"TheLastLineBelowTheRowsChangesNothing", u"Count", nullptr, 0,
                 "Count を最終行に移動しても変化はありません。", nullptr},
        DropCase{"ALineOfAnotherSectionBelowTheRowsBreaksTheOrder", u"Total", nullptr, 0,
                 "Total を最終行に移動するとプレフィックスの順序が乱れるので、移動できません。",
                 nullptr}),
    qx::testing::ByName());

TEST_F(LineDragTest, ALineOfTheLastSectionDroppedBelowTheRowsGoesBehindTheLast) {
  const int extra = pp().UsedLines1;
  Enter(u"BD_ObjAbbr", extra, u"Extra");  // a second tail-virtual line
  ASSERT_EQ(Shown(u"BD_Prefix", extra), "TV");
  Grab(LineOf(u"Count"));
  d.answer_box(fm::vbYes);
  DropBelow();
  EXPECT_EQ(Box(), "Count を最終行に移動しますか？");
  EXPECT_EQ(LineOf(u"Count"), extra);
  EXPECT_EQ(LineOf(u"Extra"), extra - 1);
}

TEST_F(LineDragTest, AnEmptyLineIsNoPlaceToDropOn) {
  d.scroll(*main().VS_Scrl, pp().UsedLines1 + 1 - pp().LastShown1);
  Grab(LineOf(u"Count"));
  d.answer_box(fm::vbOK);
  DropOn(pp().UsedLines1 + 1);
  EXPECT_EQ(
      Box(),
      "インプット未完の明細行がからむので移動できません。先にインプットを完結させてください。");
}

TEST_F(LineDragTest, UnderKadeonAMoveBeepsInsteadOfAsking) {
  std::vector<analysis::testing::ProjectFile> files = RulesProject();
  for (auto& f : files)
    if (f.name == "FR_RULES.SMR") f.text += "SpecID = \"Kadeon\"\n";
  Start(files);
  Grab(LineOf(u"Price"));
  const int beeps = d.beeps();
  DropOn(LineOf(u"Qty"));
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(d.beeps(), beeps + 1);
  EXPECT_EQ(LineOf(u"Price"), LineOf(u"Qty") - 1);
}

TEST_F(LineDragTest, APressAndReleaseWithoutMovingIsAClickIntoTheNameBox) {
  ShowLine(pp().UsedLines1);
  const int line = pp().UsedLines1;
  fm::Control& box = NameBox(line);
  d.press(box, 60, 60);
  d.release();
  EXPECT_EQ(tool().DragLine, -1);
  EXPECT_EQ(d.focus(), &box);
}

TEST_F(LineDragTest, HeldBelowTheRowsItScrollsALineEvery300MsUntilTheLastLineShows) {
  Grab(LineOf(u"Qty"));
  d.move(main().form, 2000, tool().DragLimit + 100);
  EXPECT_EQ(pp().TopLine1, 1);
  EXPECT_EQ(program->line_drag->direction(), 2);
  d.tick(10);  // a deferred step of the screen's own does not scroll
  EXPECT_EQ(pp().TopLine1, 1);
  d.tick(290);
  EXPECT_EQ(pp().TopLine1, 2);
  for (int k = 0; k < 20; ++k) d.tick(300);
  EXPECT_EQ(pp().TopLine1 + pp().LastShown1, pp().UsedLines1);
  EXPECT_EQ(program->line_drag->direction(), 0);
  d.answer_box(fm::vbOK);  // Qty cannot go behind the tail
  d.release();
  EXPECT_EQ(tool().DragLine, -1);
}

TEST_F(LineDragTest, HeldAboveTheRowsItScrollsBackToTheFirstLine) {
  ShowLast();
  const int top = pp().TopLine1;
  ASSERT_GT(top, 0);
  Grab(LineOf(u"Count"));
  d.move(*main().CM_DetailF, 100, 100);
  EXPECT_EQ(pp().TopLine1, top - 1);
  for (int k = 0; k < 20; ++k) d.tick(300);
  EXPECT_EQ(pp().TopLine1, 0);
  EXPECT_EQ(program->line_drag->direction(), 0);
}

TEST_F(LineDragTest, ADropElsewhereEndsTheDrag) {
  Grab(LineOf(u"Qty"));
  d.move(*main().HD_DenbunC, 50, 50);
  d.release();
  EXPECT_EQ(tool().DragLine, -1);
  EXPECT_TRUE(d.boxes().empty());
}

}  // namespace
}  // namespace qx::tool_screens::test
