// What the model keeps for the front end to draw: stacking order, tips, pictures, the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"

namespace qx::forms {
namespace {

using qx::testing::Driver;

// Checks what a form keeps for drawing: the stacking order in two layers, tips and picture names,
// change counts, the picture store and the default screen size. Both fixtures build a form on a
// fresh session with a Driver as the user; Appearance leaves its form unshown, while Changes shows
// it so that clicks and keys have a target. The case tables in Changes run in order on one form,
// so a case starts from the state the case before it left. The store and screen tests use a bare
// store or sessions of their own, since the free functions act on the current session.
struct Appearance : ::testing::Test {
  Session s;
  Driver d{s};
  Form& f = s.create_form(u"F");
  Label& caption = f.add<Label>(u"LB_Caption");
  CommandButton& first = f.add<CommandButton>(u"CM_First");
  Image& lamp = f.add<Image>(u"IM_Lamp");
  TextBox& box = f.add<TextBox>(u"TX_Box");
  CommandButton& last = f.add<CommandButton>(u"CM_Last");

  std::vector<Control*> order() const { return f.z_order(); }
};

// The list runs from back to front. The lamp was added after the first button, yet comes before
// it, because labels and images fill the lower layer.
TEST_F(Appearance, LaterControlsLieInFrontAndGraphicalOnesUnderTheRest) {
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &first, &box, &last}));
}

TEST_F(Appearance, ZOrderMovesAControlToTheFrontOrBackOfItsLayer) {
  first.ZOrder(0);
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &box, &last, &first}));
  // The back means the back of its own layer: the button lands at index 2, behind the box but
  // still in front of the caption and the lamp.
  last.ZOrder(1);
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &last, &box, &first}));
  box.ZOrder();  // the front when not told
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &last, &first, &box}));
  // A label brought forward still lies under every windowed control.
  caption.ZOrder(0);
  EXPECT_EQ(order(), (std::vector<Control*>{&lamp, &caption, &last, &first, &box}));
  // Lamp to the front gives caption, lamp; caption to the front gives lamp, caption. The last call
  // sends the lamp to a back it already holds, so the order stays.
  lamp.ZOrder(0);
  caption.ZOrder(0);
  lamp.ZOrder(1);
  EXPECT_EQ(order(), (std::vector<Control*>{&lamp, &caption, &last, &first, &box}));
}

TEST_F(Appearance, MovingOneControlAgainAndAgainKeepsTheOthersInTheirOrder) {
  // From the second round on both buttons are already where they are sent, so repeated moves must
  // leave the box between them and end in the starting order.
  for (int i = 0; i < 5; ++i) {
    first.ZOrder(1);
    last.ZOrder(0);
  }
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &first, &box, &last}));
}

TEST_F(Appearance, AnElementLoadedAtRunTimeLiesInFrontAndTakesTheTipAndPictures) {
  auto& tool0 = f.add<CommandButton>(u"CM_Tool", 0);
  tool0.ToolTipText(u"実行");
  tool0.Style(vbButtonGraphical);
  tool0.Picture(u"ToolUp");
  tool0.DownPicture(u"ToolDown");
  tool0.DisabledPicture(u"ToolOff");
  // Sent to the back so that the new element's place can be told from its model's: the tip, style
  // and pictures are copied, the stacking place is not.
  tool0.ZOrder(1);
  auto& tool1 = f.Load(tool0, 1);
  EXPECT_EQ(order().back(), &tool1);
  EXPECT_EQ(order()[2], &tool0);
  EXPECT_EQ(tool1.ToolTipText(), u"実行");
  EXPECT_EQ(tool1.Style(), vbButtonGraphical);
  EXPECT_EQ(tool1.Picture(), u"ToolUp");
  EXPECT_EQ(tool1.DownPicture(), u"ToolDown");
  EXPECT_EQ(tool1.DisabledPicture(), u"ToolOff");
  f.Unload(tool1);
  // The five controls of the fixture and the element with index 0 remain.
  EXPECT_EQ(order().size(), 6u);
}

TEST_F(Appearance, TipsAndPicturesAreKeptAsTheProgramWritesThem) {
  EXPECT_EQ(first.ToolTipText(), u"");
  EXPECT_EQ(first.Style(), vbButtonStandard);
  EXPECT_EQ(lamp.Picture(), u"");
  first.ToolTipText(u"前の画面");
  caption.ToolTipText(u"見出し");
  lamp.Picture(u"LampOn");
  EXPECT_EQ(first.ToolTipText(), u"前の画面");
  EXPECT_EQ(caption.ToolTipText(), u"見出し");
  EXPECT_EQ(lamp.Picture(), u"LampOn");
  // Writing the empty name takes the picture away again.
  lamp.Picture(u"");
  EXPECT_EQ(lamp.Picture(), u"");
}

TEST_F(Appearance, AFormIsInTheTaskBarUnlessTheProgramKeepsItOut) {
  EXPECT_TRUE(f.ShowInTaskbar());
  f.ShowInTaskbar(false);
  EXPECT_FALSE(f.ShowInTaskbar());
}

// A front end draws again only the controls whose count of changes passed the one it drew last,
// and lays the form out again only when its layout count moved: whatever changes what a control
// shows, by the user's hand or the program's write, must move them.
struct Changes : ::testing::Test {
  Session s;
  Driver d{s};
  Form& f = s.create_form(u"F");
  TextBox& box = f.add<TextBox>(u"TX_Box");
  ListBox& list = f.add<ListBox>(u"SL_List");
  ComboBox& combo = f.add<ComboBox>(u"CB_Kind");
  CheckBox& check = f.add<CheckBox>(u"CK_Member");
  Frame& frame = f.add<Frame>(u"FR_Sex");
  OptionButton& male = f.add<OptionButton>(u"OP_Male");
  OptionButton& female = f.add<OptionButton>(u"OP_Female");
  VScrollBar& bar = f.add<VScrollBar>(u"VS_Bar");
  Label& label = f.add<Label>(u"LB_Caption");
  PictureBox& picture = f.add<PictureBox>(u"PI_Picture");
  CommandButton& ok = f.add<CommandButton>(u"CM_Ok");
  CommandButton& cancel = f.add<CommandButton>(u"CM_Cancel");
  MenuItem& title = f.add_menu(u"MN_Edit", u"編集(&E)");

  void SetUp() override {
    // Three entries, so that later cases can pick index 2 and still move up and down.
    for (const char16_t* v : {u"一", u"二", u"三"}) {
      list.AddItem(v);
      combo.AddItem(v);
    }
    // The style with an editable text, which the case that types into the combo box needs.
    combo.Style(vbComboDropdown);
    // Both options share a frame and so form one group: choosing one clears the other, and both
    // must be counted as changed.
    male.Container(&frame);
    female.Container(&frame);
    // One button is the default from the start, so handing that on to the other changes the look
    // of two buttons.
    ok.Default(true);
    d.run([&] { f.Show(); });
  }
};

// A control's count is compared with the form's earlier count, not with its own. That holds only
// if both lie on one running sequence; a separate counter per control, starting at zero, would
// fail here.
TEST_F(Changes, EveryChangeOfWhatAControlShowsMovesItsCount) {
  // The order matters. Typing "ab" leaves the caret at 2, Left moves it to 1, and Shift+Home then
  // has one character to select. Later "xyz" with start 1 and length 1 selects the y, which
  // SelText turns into "xQz".
  const struct {
    const char* what;
    std::vector<Control*> changed;
    std::function<void()> act;
  } cases[] = {
      {"typing", {&box}, [&] { d.click(box).type(u"ab"); }},
      {"the caret moved by a key", {&box}, [&] { d.key(VK_LEFT); }},
      {"a selection by Shift", {&box}, [&] { d.key(VK_HOME, ShiftMask); }},
      {"the caret put by a click", {&box}, [&] { d.click_text(box, 1); }},
      {"a program's text", {&box}, [&] { box.Text(u"xyz"); }},
      {"a program's selection", {&box}, [&] { box.SelStart(1); }},
      {"its length", {&box}, [&] { box.SelLength(1); }},
      {"text put over it", {&box}, [&] { box.SelText(u"Q"); }},
      {"its alignment", {&box}, [&] { box.Alignment(vbCenter); }},
      {"multi-line", {&box}, [&] { box.MultiLine(true); }},
      {"border", {&box}, [&] { box.BorderStyle(0); }},
      {"a font written in place", {&box}, [&] { box.font().size = 15; }},
      {"colours", {&box}, [&] { box.ForeColor(0xFF); }},
      {"the ground", {&box}, [&] { box.BackColor(0xFF); }},
      {"disabled", {&box}, [&] { box.Enabled(false); }},
      {"an entry picked", {&list}, [&] { d.pick(list, 1); }},
      {"the focus entry moved by a key", {&list}, [&] { d.key(VK_DOWN); }},
      {"an entry added", {&list}, [&] { list.AddItem(u"四"); }},
      {"entries added at once",
       {&list},
       [&] {
         // Two entries in one call bring the list to six; the next case takes the first away.
         list.AddItems({u"五", u"六"});
       }},
      {"an entry removed", {&list}, [&] { list.RemoveItem(0); }},
      {"the program's choice", {&list}, [&] { list.ListIndex(0); }},
      {"sorted", {&list}, [&] { list.Sorted(true); }},
      {"multi-select", {&list}, [&] { list.MultiSelect(vbMultiSelectSimple); }},
      {"an entry selected", {&list}, [&] { list.Selected(2, true); }},
      {"entries picked with Shift", {&list}, [&] { d.pick(list, 3, ShiftMask); }},
      {"the focus entry moved among selected ones", {&list}, [&] { d.key(VK_UP); }},
      {"the list cleared", {&list}, [&] { list.Clear(); }},
      {"a combo box's list dropped by a click", {&combo}, [&] { d.click(combo); }},
      {"an entry chosen from it", {&combo}, [&] { d.pick(combo, 2); }},
      {"its text typed", {&combo}, [&] { d.type(u"z"); }},
      {"its text written", {&combo}, [&] { combo.Text(u"一"); }},
      {"its style", {&combo}, [&] { combo.Style(vbComboDropdownList); }},
      {"dropped by the program", {&combo}, [&] { combo.dropped(true); }},
      {"a check box clicked", {&check}, [&] { d.click(check); }},
      {"its value written", {&check}, [&] { check.Value(2); }},
      {"its box put on the right", {&check}, [&] { check.Alignment(vbRightJustify); }},
      {"an option clicked", {&male}, [&] { d.click(male); }},
      {"the other chosen, this one cleared", {&female, &male}, [&] { female.Value(true); }},
      {"the scroll bar moved by the user", {&bar}, [&] { d.scroll(bar, 3); }},
      {"its value written", {&bar}, [&] { bar.Value(5); }},
      {"its range", {&bar}, [&] { bar.Min(-10); }},
      {"its top", {&bar}, [&] { bar.Max(10); }},
      {"a caption", {&label}, [&] { label.Caption(u"見出し"); }},
      {"a label's alignment", {&label}, [&] { label.Alignment(vbRightJustify); }},
      {"opaque", {&label}, [&] { label.transparent(true); }},
      {"its border", {&label}, [&] { label.border(true); }},
      {"a picture named", {&picture}, [&] { picture.Picture(u"Lamp"); }},
      {"a progress bar",
       {&picture},
       [&] {
         picture.Progress(ProgressBar{0.5, u"50%"});
       }},
      {"the default button moved", {&cancel, &ok}, [&] { cancel.Default(true); }},
      {"a graphical button", {&ok}, [&] { ok.Style(vbButtonGraphical); }},
      {"its pictures", {&ok}, [&] { ok.Picture(u"Up"); }},
      {"pressed", {&ok}, [&] { ok.DownPicture(u"Down"); }},
      {"disabled", {&ok}, [&] { ok.DisabledPicture(u"Off"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Read before the step, so that a change made by the previous case cannot pass for this one's.
    const unsigned long before = f.changes();
    c.act();
    for (Control* changed : c.changed) EXPECT_GT(changed->changes(), before) << changed->label();
    // The form's count may equal the control's but not lag behind it, so a look at the form alone
    // tells whether something has to be drawn.
    EXPECT_GE(f.changes(), c.changed.front()->changes());
  }
}

TEST_F(Changes, MovingShowingHoldingAndRestackingMoveTheLayoutCount) {
  // Added before the table because loading an element needs an existing one with an index to copy
  // from.
  auto& lamp = f.add<Image>(u"IM_Lamp", 0);
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"moved", [&] { box.Move(120, 240); }},
      {"Left", [&] { box.Left(360); }},
      {"Top", [&] { box.Top(480); }},
      {"Width", [&] { box.Width(1200); }},
      {"Height", [&] { box.Height(360); }},
      {"hidden", [&] { label.Visible(false); }},
      {"shown", [&] { label.Visible(true); }},
      {"taken out of its frame", [&] { female.Container(nullptr); }},
      {"brought to the front", [&] { list.ZOrder(0); }},
      {"sent to the back", [&] { list.ZOrder(1); }},
      {"an element loaded", [&] { f.Load(lamp, 1); }},
      {"and unloaded", [&] { f.Unload(*f.control(u"IM_Lamp", 1)); }},
      {"the form's ground", [&] { f.BackColor(0xFF); }},
      {"its width", [&] { f.Width(f.Width() + 15); }},
      {"its size from the user", [&] { d.resize(f, f.Width() + 15, f.Height() + 15); }},
      {"a menu title's caption", [&] { title.Caption(u"修正(&E)"); }},
      {"disabled", [&] { title.Enabled(false); }},
      {"hidden", [&] { title.Visible(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken afresh for each case; the count must rise strictly, even for a step that merely hides
    // or disables a menu title.
    const unsigned long before = f.layout_changes();
    c.act();
    EXPECT_GT(f.layout_changes(), before);
  }
  // The stacking kept between changes is the one they leave.
  auto place = [&](const Control& c) {
    // The two iterators belong together only because z_order hands out the same list on both
    // calls. A version returning a copy would compare iterators of different vectors.
    return std::find(f.z_order().begin(), f.z_order().end(), &c);
  };
  // The table's last restacking sent the list box to the back, so it lies before the button;
  // bringing it forward must turn that round.
  EXPECT_LT(place(list), place(cancel));
  list.ZOrder(0);
  EXPECT_GT(place(list), place(cancel));
}

TEST(PictureStore, NamesMatchWithoutCaseAndALaterAddReplaces) {
  PictureStore store;
  EXPECT_EQ(store.Find(u"Lamp"), nullptr);
  // An empty name finds nothing, just as an unknown one does.
  EXPECT_EQ(store.Find(u""), nullptr);
  store.Add(u"Lamp", "/* XPM */ one");
  const unsigned after_add = store.version();
  ASSERT_NE(store.Find(u"LAMP"), nullptr);
  EXPECT_EQ(store.Find(u"lamp")->data, "/* XPM */ one");
  // The same name in other case replaces the entry whole: the path is set and the earlier data is
  // gone, not kept beside it.
  store.AddFile(u"lamp", "/pictures/lamp.png");
  EXPECT_GT(store.version(), after_add);
  EXPECT_EQ(store.Find(u"Lamp")->data, "");
  EXPECT_EQ(store.Find(u"Lamp")->path, "/pictures/lamp.png");
  const unsigned before_remove = store.version();
  // Removing a name that is not there changes nothing, so the version must stand still; the
  // removal below, which does find its entry, moves it.
  store.Remove(u"Nothing");
  EXPECT_EQ(store.version(), before_remove);
  store.Remove(u"LAMP");
  EXPECT_FALSE(store.Has(u"Lamp"));
  EXPECT_GT(store.version(), before_remove);
}

TEST(PictureStore, EachSessionHasItsOwn) {
  Session one;
  // Goes to the session just made, because constructing it made it current.
  Pictures().Add(u"Lamp", "x");
  EXPECT_TRUE(one.pictures().Has(u"Lamp"));
  {
    // Becomes the current session for this block with an empty store; its destructor makes the
    // first one current again, whose picture is still there.
    Session two;
    EXPECT_FALSE(Pictures().Has(u"Lamp"));
  }
  EXPECT_TRUE(Pictures().Has(u"Lamp"));
}

TEST(Screen, WithoutAHostTheScreenIsTheDefaultSize) {
  Session s;
  // Sizes are in twips, 15 to a pixel: 1024 x 15 = 15360 and 768 x 15 = 11520. The globals must
  // give the same figures as the methods.
  EXPECT_EQ(s.ScreenWidth(), 1024 * 15);
  EXPECT_EQ(s.ScreenHeight(), 768 * 15);
  EXPECT_EQ(ScreenWidthTwips(), 15360);
  EXPECT_EQ(ScreenHeightTwips(), 11520);
}

}  // namespace
}  // namespace qx::forms
