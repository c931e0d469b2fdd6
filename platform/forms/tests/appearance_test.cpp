// What the model keeps for the front end to draw: stacking order, tips, pictures, the screen.
#include <gtest/gtest.h>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"

namespace qx::forms {
namespace {

using qx::testing::Driver;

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

TEST_F(Appearance, LaterControlsLieInFrontAndGraphicalOnesUnderTheRest) {
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &first, &box, &last}));
}

TEST_F(Appearance, ZOrderMovesAControlToTheFrontOrBackOfItsLayer) {
  first.ZOrder(0);
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &box, &last, &first}));
  last.ZOrder(1);
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &last, &box, &first}));
  box.ZOrder();  // the front when not told
  EXPECT_EQ(order(), (std::vector<Control*>{&caption, &lamp, &last, &first, &box}));
  // A label brought forward still lies under every windowed control.
  caption.ZOrder(0);
  EXPECT_EQ(order(), (std::vector<Control*>{&lamp, &caption, &last, &first, &box}));
  lamp.ZOrder(0);
  caption.ZOrder(0);
  lamp.ZOrder(1);
  EXPECT_EQ(order(), (std::vector<Control*>{&lamp, &caption, &last, &first, &box}));
}

TEST_F(Appearance, MovingOneControlAgainAndAgainKeepsTheOthersInTheirOrder) {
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
  lamp.Picture(u"");
  EXPECT_EQ(lamp.Picture(), u"");
}

TEST_F(Appearance, AFormIsInTheTaskBarUnlessTheProgramKeepsItOut) {
  EXPECT_TRUE(f.ShowInTaskbar());
  f.ShowInTaskbar(false);
  EXPECT_FALSE(f.ShowInTaskbar());
}

TEST(PictureStore, NamesMatchWithoutCaseAndALaterAddReplaces) {
  PictureStore store;
  EXPECT_EQ(store.Find(u"Lamp"), nullptr);
  EXPECT_EQ(store.Find(u""), nullptr);
  store.Add(u"Lamp", "/* XPM */ one");
  const unsigned after_add = store.version();
  ASSERT_NE(store.Find(u"LAMP"), nullptr);
  EXPECT_EQ(store.Find(u"lamp")->data, "/* XPM */ one");
  store.AddFile(u"lamp", "/pictures/lamp.png");
  EXPECT_GT(store.version(), after_add);
  EXPECT_EQ(store.Find(u"Lamp")->data, "");
  EXPECT_EQ(store.Find(u"Lamp")->path, "/pictures/lamp.png");
  const unsigned before_remove = store.version();
  store.Remove(u"Nothing");
  EXPECT_EQ(store.version(), before_remove);
  store.Remove(u"LAMP");
  EXPECT_FALSE(store.Has(u"Lamp"));
  EXPECT_GT(store.version(), before_remove);
}

TEST(PictureStore, EachSessionHasItsOwn) {
  Session one;
  Pictures().Add(u"Lamp", "x");
  EXPECT_TRUE(one.pictures().Has(u"Lamp"));
  {
    Session two;
    EXPECT_FALSE(Pictures().Has(u"Lamp"));
  }
  EXPECT_TRUE(Pictures().Has(u"Lamp"));
}

TEST(Screen, WithoutAHostTheScreenIsTheDefaultSize) {
  Session s;
  EXPECT_EQ(s.ScreenWidth(), 1024 * 15);
  EXPECT_EQ(s.ScreenHeight(), 768 * 15);
  EXPECT_EQ(ScreenWidthTwips(), 15360);
  EXPECT_EQ(ScreenHeightTwips(), 11520);
}

}  // namespace
}  // namespace qx::forms
