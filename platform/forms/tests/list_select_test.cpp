// A list box's selection: single, simple and extended, by the user's clicks and keys and by the
// program's Selected writes, kept beside the entries as they come and go.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"

namespace qx::forms {
namespace {

using qx::testing::Driver;
using qx::testing::Lines;
using Set = std::vector<int>;

// Members are built in the order they stand, and each needs the one before it: the driver takes
// the session, the form comes from the session, and both controls are added to that form. Moving a
// line up would use an object before it is made.
struct ListSelect : ::testing::Test {
  Session s;
  Driver d{s};
  Form& f = s.create_form(u"F");
  TextBox& a = f.add<TextBox>(u"A");
  ListBox& l = f.add<ListBox>(u"L");

  // Eight entries in a box four rows high (a page is three rows).
  void fill(int mode) {
    // Four rows of 240 units each, which fixes the page keys' step: Page Down from entry 1 lands
    // on 4, and Page Up from 5 lands on 2.
    l.Height(4 * 240);
    for (auto* item : {u"a0", u"b1", u"c2", u"d3", u"e4", u"f5", u"g6", u"h7"}) l.AddItem(item);
    l.MultiSelect(mode);
    d.run([&] { f.Show(); });
    // Drops whatever filling and showing logged, so that a test counts its own events alone.
    d.clear_log();
  }
  // Asks entry by entry, so the result is in ascending order. Expected sets must be written in
  // ascending order too, or the vectors compare unequal.
  Set selected() const {
    Set out;
    for (int i = 0; i < l.ListCount(); ++i)
      if (l.Selected(i)) out.push_back(i);
    return out;
  }
  // Counts the Click lines logged since the last clear_log, whichever control raised them. A test
  // that needs one step's clicks clears the log just before it.
  int clicks() const { return static_cast<int>(d.log_of({"Click"}).size()); }
};

// ---- the user's clicks and keys ----

// One user step: a click on an entry, or a key, with Shift and Ctrl as held.
struct Step {
  // Pick and Key read value, as an entry and a key code in turn, and both read shift. Focus reads
  // neither.
  enum What { Pick, Key, Focus } what;
  int value = 0;  // the entry or the key code
  int shift = 0;
};
Step pick(int entry, int shift = 0) { return {Step::Pick, entry, shift}; }
Step key(int vk, int shift = 0) { return {Step::Key, vk, shift}; }
const Step focus{Step::Focus};
// Short forms for the table below; S | C is both keys held.
constexpr int S = ShiftMask, C = CtrlMask;

struct SelectionCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // Goes to MultiSelect as it is: 0 single, 1 simple, 2 extended.
  int mode;
  std::vector<Step> before;  // brings the list to where the step starts
  Step step;
  // All that is selected after the step, in ascending order.
  Set selected;
  // The focus entry after the step. Outside single mode it need not be selected: Ctrl+Down from 2
  // in an extended list leaves {2} selected and 3 here.
  int list_index;
  int clicks;  // raised by the step
};
// GoogleTest finds this by the argument's namespace and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }
using SC = SelectionCase;

class Selection : public ListSelect, public ::testing::WithParamInterface<SelectionCase> {
 protected:
  // A pick names the list, but a key goes in with no control named. So each key case in the table
  // starts with a pick or a focus step on the list.
  void run(const Step& st) {
    switch (st.what) {
      case Step::Pick: d.pick(l, st.value, st.shift); break;
      case Step::Key: d.key(st.value, st.shift); break;
      case Step::Focus: d.run([&] { l.SetFocus(); }); break;
    }
  }
};

// Plays the preparing steps, then the one under test, and compares four results that can go wrong
// separately: the flags, the count, the focus entry and the events.
TEST_P(Selection, TheStepLeavesTheSelectionFocusEntryAndClicksExpected) {
  const SelectionCase& c = GetParam();
  fill(c.mode);
  for (const Step& st : c.before) run(st);
  // The preparing steps raise clicks of their own, which must not count towards c.clicks.
  d.clear_log();
  run(c.step);
  EXPECT_EQ(selected(), c.selected);
  // SelCount is checked against the expected set and not against the flags read back, so a count
  // that drifts from the flags shows up here.
  EXPECT_EQ(l.SelCount(), static_cast<int>(c.selected.size()));
  EXPECT_EQ(l.ListIndex(), c.list_index);
  EXPECT_EQ(clicks(), c.clicks) << ::testing::PrintToString(d.log());
}

// One row for each rule, with the rows grouped by mode. In extended mode the anchor decides the
// result. After a click on 1 and a Ctrl+click on 4 the anchor is 4, so Shift+click on 6 gives {4,
// 5, 6}, while Ctrl+Shift+click on 6 keeps entry 1 as well and gives {1, 4, 5, 6}. A key that
// moves the focus entry raises one Click even when the selection stays as it was; a key that can
// move no further raises none.
INSTANTIATE_TEST_SUITE_P(
    ListBox, Selection,
    ::testing::Values(
        // Single: the existing behaviour, modifiers or not.
        SC{"SingleClickSelectsTheEntry", 0, {}, pick(3), {3}, 3, 1},
        SC{"SingleShiftClickSelectsOnlyTheEntry", 0, {pick(1)}, pick(4, S), {4}, 4, 1},
        SC{"SingleCtrlClickSelectsOnlyTheEntry", 0, {pick(1)}, pick(4, C), {4}, 4, 1},
        SC{"SingleClickOnTheSelectedEntryClicksAgain", 0, {pick(1)}, pick(1), {1}, 1, 1},
        SC{"SingleDownMovesTheSelection", 0, {pick(1)}, key(VK_DOWN), {2}, 2, 1},
        SC{"SingleShiftDownIsIgnored", 0, {pick(1)}, key(VK_DOWN, S), {1}, 1, 0},
        SC{"SingleSpaceChangesNothing", 0, {pick(1)}, key(VK_SPACE), {1}, 1, 0},
        SC{"SinglePageDownMovesAPageLessOneRow", 0, {pick(1)}, key(VK_NEXT), {4}, 4, 1},
        SC{"SinglePageUpMovesAPageLessOneRowBack", 0, {pick(5)}, key(VK_PRIOR), {2}, 2, 1},
        SC{"SinglePageDownStopsAtTheLastEntry", 0, {pick(6)}, key(VK_NEXT), {7}, 7, 1},
        SC{"SinglePageUpOnTheFirstEntryRaisesNothing", 0, {pick(0)}, key(VK_PRIOR), {0}, 0, 0},
        // Simple: a click or Space toggles, keys move only the focus entry.
        SC{"SimpleClickSelectsTheEntry", 1, {}, pick(3), {3}, 3, 1},
        SC{"SimpleClickOnASelectedEntryDeselectsIt", 1, {pick(3)}, pick(3), {}, 3, 1},
        SC{"SimpleShiftClickTogglesLikeAClick", 1, {pick(1)}, pick(4, S), {1, 4}, 4, 1},
        SC{"SimpleCtrlClickTogglesLikeAClick", 1, {pick(1)}, pick(4, C), {1, 4}, 4, 1},
        SC{"SimpleDownMovesOnlyTheFocusEntry", 1, {pick(1)}, key(VK_DOWN), {1}, 2, 1},
        SC{"SimpleShiftDownMovesOnlyTheFocusEntry", 1, {pick(1)}, key(VK_DOWN, S), {1}, 2, 1},
        SC{"SimpleSpaceSelectsTheFocusEntry",
           1,
           {pick(1), key(VK_DOWN)},
           key(VK_SPACE),
           {1, 2},
           2,
           1},
        SC{"SimpleSpaceDeselectsTheFocusEntry", 1, {pick(1)}, key(VK_SPACE), {}, 1, 1},
        SC{"SimplePageDownMovesAPageLessOneRow", 1, {pick(1)}, key(VK_NEXT), {1}, 4, 1},
        SC{"SimpleUpAtTheTopRaisesNothing", 1, {pick(0)}, key(VK_UP), {0}, 0, 0},
        // Extended: a click or key selects just one, Shift extends from the anchor, Ctrl toggles.
        SC{"ExtendedClickSelectsJustTheEntry", 2, {pick(1), pick(5, C)}, pick(3), {3}, 3, 1},
        SC{"ExtendedShiftClickExtendsFromTheAnchor", 2, {pick(2)}, pick(5, S), {2, 3, 4, 5}, 5, 1},
        SC{"ExtendedShiftClickExtendsUpwards", 2, {pick(5)}, pick(2, S), {2, 3, 4, 5}, 2, 1},
        SC{"ExtendedShiftClickAgainKeepsTheAnchor",
           2,
           {pick(2), pick(6, S)},
           pick(0, S),
           {0, 1, 2},
           0,
           1},
        SC{"ExtendedCtrlClickAddsOneEntry", 2, {pick(1)}, pick(4, C), {1, 4}, 4, 1},
        SC{"ExtendedCtrlClickRemovesOneEntry", 2, {pick(1), pick(4, C)}, pick(1, C), {4}, 1, 1},
        SC{"ExtendedCtrlClickMovesTheAnchor",
           2,
           {pick(1), pick(4, C)},
           pick(6, S),
           {4, 5, 6},
           6,
           1},
        SC{"ExtendedCtrlShiftClickAddsTheRun",
           2,
           {pick(1), pick(4, C)},
           pick(6, S | C),
           {1, 4, 5, 6},
           6,
           1},
        SC{"ExtendedDownSelectsJustTheNextEntry",
           2,
           {pick(1), pick(4, C)},
           key(VK_DOWN),
           {5},
           5,
           1},
        SC{"ExtendedShiftDownExtends",
           2,
           {pick(2), key(VK_DOWN, S)},
           key(VK_DOWN, S),
           {2, 3, 4},
           4,
           1},
        SC{"ExtendedShiftUpShrinksTowardsTheAnchor",
           2,
           {pick(2), key(VK_DOWN, S), key(VK_DOWN, S)},
           key(VK_UP, S),
           {2, 3},
           3,
           1},
        SC{"ExtendedShiftEndExtendsToTheLastEntry", 2, {pick(5)}, key(VK_END, S), {5, 6, 7}, 7, 1},
        SC{"ExtendedHomeSelectsJustTheFirstEntry",
           2,
           {pick(5), pick(6, S)},
           key(VK_HOME),
           {0},
           0,
           1},
        SC{"ExtendedPageUpSelectsAPageLessOneRowBack", 2, {pick(5)}, key(VK_PRIOR), {2}, 2, 1},
        SC{"ExtendedCtrlDownMovesOnlyTheFocusEntry", 2, {pick(2)}, key(VK_DOWN, C), {2}, 3, 1},
        SC{"ExtendedSpaceSelectsJustTheFocusEntry",
           2,
           {pick(2), key(VK_DOWN, C)},
           key(VK_SPACE),
           {3},
           3,
           1},
        SC{"ExtendedCtrlSpaceTogglesTheFocusEntry",
           2,
           {pick(2), key(VK_DOWN, C)},
           key(VK_SPACE, C),
           {2, 3},
           3,
           1},
        SC{"ExtendedCtrlAIsLeftToTheProgram", 2, {pick(2)}, key('A', C), {2}, 2, 0},
        SC{"ExtendedDownOnTheLastEntryRaisesNothing", 2, {pick(7)}, key(VK_DOWN), {7}, 7, 0},
        SC{"ExtendedFirstDownWithNoFocusEntrySelectsTheFirst", 2, {focus}, key(VK_DOWN), {0}, 0, 1},
        SC{"ExtendedALetterSelectsTheNextEntryItBegins", 2, {pick(1)}, key('E'), {4}, 4, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListSelect, AModifiedClickReportsItsShiftAndClicksBeforeMouseUp) {
  fill(vbMultiSelectExtended);
  d.pick(l, 2).pick(l, 5, CtrlMask);
  // The last number of a mouse line is the shift state, 0 for the plain click and 2 with Ctrl
  // held. Click must fall between MouseDown and MouseUp.
  EXPECT_EQ(d.log_of({"MouseDown", "MouseUp", "Click"}),
            (Lines{"MouseDown L 1 0", "Click L", "MouseUp L 1 0", "MouseDown L 1 2", "Click L",
                   "MouseUp L 1 2"}));
}

TEST_F(ListSelect, ADoubleClickSelectsItsEntryThenRaisesDblClick) {
  fill(vbMultiSelectExtended);
  // Leaves 1 to 3 selected, so the double click has a run to drop as well as an entry to select.
  d.pick(l, 1).pick(l, 3, ShiftMask);
  d.clear_log();
  d.dbl_pick(l, 6);
  EXPECT_EQ(selected(), (Set{6}));
  // Only one Click comes before DblClick, although the button goes down twice.
  EXPECT_EQ(d.log_of({"Click", "DblClick"}), (Lines{"Click L", "DblClick L"}));
}

// ---- the program's writes ----

TEST_F(ListSelect, SelectedWritesClickOnlyWhenTheyChangeTheEntryAndLeaveListIndex) {
  fill(vbMultiSelectSimple);
  // Puts the focus entry on 1, so that a Selected write that moved it would be noticed.
  l.ListIndex(1);
  d.clear_log();
  // Three of these five writes change a flag: 3 on, 5 on and 3 off. The repeated write to 3 and
  // the clearing of 0, which was never selected, raise nothing, hence three clicks.
  l.Selected(3, true);
  l.Selected(3, true);
  l.Selected(5, true);
  l.Selected(3, false);
  l.Selected(0, false);
  EXPECT_EQ(selected(), (Set{5}));
  EXPECT_EQ(l.SelCount(), 1);
  EXPECT_EQ(l.ListIndex(), 1);
  EXPECT_EQ(clicks(), 3);
  // Writes and reads differ outside the range 0 to 7: a write throws, while a read just answers
  // false.
  EXPECT_THROW(l.Selected(8, true), std::out_of_range);
  EXPECT_THROW(l.Selected(-1, false), std::out_of_range);
  EXPECT_FALSE(l.Selected(8));
  EXPECT_FALSE(l.Selected(-1));
}

TEST_F(ListSelect, SelectedOfASingleListIsItsListIndex) {
  fill(vbMultiSelectNone);
  // In single mode there is no flag apart from ListIndex, so selecting an entry moves ListIndex to
  // it, and deselecting that entry sets it to -1.
  l.Selected(2, true);
  EXPECT_EQ(l.ListIndex(), 2);
  EXPECT_EQ(l.SelCount(), 1);
  l.Selected(4, false);  // not the selected entry: nothing
  EXPECT_EQ(l.ListIndex(), 2);
  l.Selected(2, false);
  EXPECT_EQ(l.ListIndex(), -1);
  EXPECT_EQ(l.SelCount(), 0);
  EXPECT_EQ(selected(), Set{});
  // One click for selecting entry 2 and one for deselecting it; the write to entry 4 raised none.
  EXPECT_EQ(clicks(), 2);
}

TEST_F(ListSelect, AProgramsListIndexWriteMovesOnlyTheFocusEntry) {
  fill(vbMultiSelectExtended);
  d.pick(l, 2);
  d.clear_log();
  l.ListIndex(5);
  // The same value again changes nothing, so the two writes make one click.
  l.ListIndex(5);
  EXPECT_EQ(selected(), (Set{2}));
  // Text follows the focus entry, although entry 2 is the one selected.
  EXPECT_EQ(l.Text(), u"f5");
  EXPECT_EQ(clicks(), 1);
  d.pick(l, 6, ShiftMask);  // the anchor stayed where the user put it
  EXPECT_EQ(selected(), (Set{2, 3, 4, 5, 6}));
}

TEST_F(ListSelect, ChangingTheModeStartsFromListIndexAlone) {
  fill(vbMultiSelectNone);
  l.ListIndex(2);
  // Entry 2 stays selected and also becomes the anchor, as the Shift+click on 4 shows by selecting
  // 2 to 4.
  l.MultiSelect(vbMultiSelectExtended);
  EXPECT_EQ(selected(), (Set{2}));
  d.pick(l, 4, ShiftMask);
  EXPECT_EQ(selected(), (Set{2, 3, 4}));
  // Of the three selected entries only the one at ListIndex, 4, survives the return to single
  // mode.
  l.MultiSelect(vbMultiSelectNone);
  EXPECT_EQ(selected(), (Set{4}));
  EXPECT_EQ(l.SelCount(), 1);
  // A mode out of range throws and leaves the old one in force.
  EXPECT_THROW(l.MultiSelect(3), std::out_of_range);
  EXPECT_EQ(l.MultiSelect(), vbMultiSelectNone);
}

// ---- entries coming and going ----

TEST_F(ListSelect, SelectionFlagsStayWithTheirEntriesAsEntriesComeAndGo) {
  fill(vbMultiSelectSimple);
  for (int i : {1, 3, 5}) l.Selected(i, true);
  // Flags below the removed entry stay and those above move down one: 1 stays and 5 becomes 4. The
  // insertion at 0 then moves both up, to 2 and 5.
  l.RemoveItem(3);  // d3
  EXPECT_EQ(selected(), (Set{1, 4}));
  l.AddItem(u"new", 0);
  EXPECT_EQ(selected(), (Set{2, 5}));
  EXPECT_EQ(l.List(5), u"f5");
  l.Clear();
  EXPECT_EQ(l.SelCount(), 0);
  EXPECT_EQ(l.ListIndex(), -1);
  l.AddItem(u"x");
  // An entry added after Clear starts unselected.
  EXPECT_FALSE(l.Selected(0));
  EXPECT_EQ(l.SelCount(), 0);
}

TEST_F(ListSelect, ASortedFillAtOnceKeepsTheFlagsWithTheirEntries) {
  // Set before the fill; the entries are already in order, so 1 and 3 are b1 and d3.
  l.Sorted(true);
  fill(vbMultiSelectExtended);
  d.pick(l, 1).pick(l, 3, CtrlMask);  // b1, d3
  l.AddItems({u"c", u"a", u"e"});
  // Looks the two entries up by their text, so the expectation does not depend on where the sort
  // puts the new ones.
  Set want;
  for (int i = 0; i < l.ListCount(); ++i)
    if (l.List(i) == u"b1" || l.List(i) == u"d3") want.push_back(i);
  EXPECT_EQ(selected(), want);
  EXPECT_EQ(l.Text(), u"d3");
}

TEST_F(ListSelect, TheAnchorStaysWithItsEntryWhenAnEarlierOneIsRemoved) {
  fill(vbMultiSelectExtended);
  d.pick(l, 2);  // c2
  // c2 moves from 2 to 1 and the anchor with it, so Shift+click on 4 selects 1 to 4.
  l.RemoveItem(0);
  d.pick(l, 4, ShiftMask);
  EXPECT_EQ(selected(), (Set{1, 2, 3, 4}));
  l.RemoveItem(1);  // the anchor itself: Shift extends from the focus entry (f5) then
  EXPECT_EQ(selected(), (Set{1, 2, 3}));
  // With the anchor's entry gone, f5 is now at 3, and the run goes from there to 5.
  d.pick(l, 5, ShiftMask);
  EXPECT_EQ(selected(), (Set{3, 4, 5}));
}

TEST_F(ListSelect, AnElementLoadedAtRunTimeTakesTheModelsMode) {
  ListBox& row0 = f.add<ListBox>(u"LA", 0);
  row0.AddItem(u"x");
  row0.AddItem(u"y");
  row0.MultiSelect(vbMultiSelectSimple);
  row0.Selected(1, true);
  // Fills and shows the form; the mode given here is that of l and does not touch row0.
  fill(vbMultiSelectNone);
  ListBox& row1 = f.Load(row0, 1);
  EXPECT_EQ(row1.MultiSelect(), vbMultiSelectSimple);
  EXPECT_EQ(row1.ListCount(), 2);
  // The new element takes the mode and the entries but not the selection, although row0 has entry
  // 1 selected.
  EXPECT_EQ(row1.SelCount(), 0);
  // Two entries selected together prove that the mode is in force and not merely reported.
  row1.Selected(0, true);
  row1.Selected(1, true);
  EXPECT_EQ(row1.SelCount(), 2);
}

}  // namespace
}  // namespace qx::forms
