// What the windows show of the model beyond its state: stacking order, tips, pictures, the
// screen and the task bar.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <string>

#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/view.h"

namespace qx::qt {
namespace {

using namespace forms;
using test::save;

// A lamp as the programs' pictures come: XPM text with a transparent surround.
const char* const kLamp = R"(/* XPM */
static const char *lamp[] = {
"12 12 3 1",
"  c None",
"o c #FF8000",
"# c #000000",
"    ####    ",
"  ##oooo##  ",
" #oooooooo# ",
" #oooooooo# ",
"#oooooooooo#",
"#oooooooooo#",
"#oooooooooo#",
"#oooooooooo#",
" #oooooooo# ",
" #oooooooo# ",
"  ##oooo##  ",
"    ####    "};
)";

// A square of one colour ("#RRGGBB"), to tell by a pixel which picture was drawn.
std::string solid(int size, const char* colour) {
  std::string x = "/* XPM */\nstatic const char *p[] = {\n\"" + std::to_string(size) + " " +
                  std::to_string(size) + " 1 1\",\n\"x c " + colour + "\",\n";
  for (int i = 0; i < size; ++i)
    x += "\"" + std::string(size, 'x') + (i + 1 < size ? "\",\n" : "\"};\n");
  return x;
}

bool orange(QColor c) {
  return c.red() > 200 && c.green() > 100 && c.green() < 160 && c.blue() < 60;
}
bool red(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool green(QColor c) { return c.green() > 200 && c.red() < 60 && c.blue() < 60; }
bool blue(QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }
bool grey(QColor c) {
  return std::abs(c.red() - c.green()) < 8 && std::abs(c.green() - c.blue()) < 8 && c.red() > 60;
}

class Appearance : public ::testing::Test {
 protected:
  Session s;
  FrontEnd fe{s};
  Form& f = s.create_form(u"FR_Look");
  TextBox& reds = f.add<TextBox>(u"TX_Red");
  TextBox& blues = f.add<TextBox>(u"TX_Blue");
  Label& heading = f.add<Label>(u"LB_Heading");
  Image& lamp = f.add<Image>(u"IM_Lamp");
  PictureBox& frame = f.add<PictureBox>(u"PI_Frame");
  CommandButton& tool = f.add<CommandButton>(u"CM_Tool");
  QWidget* w = nullptr;

  void SetUp() override {
    f.Move(0, 0, 6000, 4500);
    reds.Move(300, 300, 1500, 900);
    reds.BackColor(0x0000FF);
    blues.Move(900, 600, 1500, 900);  // over the lower right of the red one
    blues.BackColor(0xFF0000);
    heading.Move(3000, 300, 1500, 300);
    heading.Caption(u"見出し");
    lamp.Move(300, 2400, 180, 180);
    frame.Move(1200, 2400, 600, 600);
    tool.Move(3000, 2400, 480, 480);
    s.logging(true);
    s.call([&] { f.Show(); });
    settle();
    w = fe.window(f);
    ASSERT_NE(w, nullptr);
  }
  void settle() { test::settle(s, fe); }
  // A point of the form (twips) in window pixels.
  QPoint at(int x, int y) const { return QPoint(px(x), px(y) + menu_bar_height(f)); }
  QPoint centre(const Control& c) const {
    return at(c.Left() + c.Width() / 2, c.Top() + c.Height() / 2);
  }
  QColor pixel(QPoint p) const { return w->grab().toImage().pixelColor(p); }
  void click(QPoint p) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
    settle();
  }
  void hover(QPoint p) {
    QHelpEvent e(QEvent::ToolTip, p, w->mapToGlobal(p));
    QApplication::sendEvent(w, &e);
  }
};

TEST_F(Appearance, TheControlInFrontIsDrawnOverTheOtherAndTakesTheClick) {
  const QPoint overlap = at(1500, 1000);
  EXPECT_PRED1(blue, pixel(overlap));
  click(overlap);
  EXPECT_EQ(s.ActiveControl(), &blues);

  reds.ZOrder(0);
  settle();
  EXPECT_TRUE(test::drawn_as_whole(w));  // the window on the screen shows the new order too
  save(w, "appearance-red-in-front");
  EXPECT_PRED1(red, pixel(overlap));
  EXPECT_PRED1(blue, pixel(at(2200, 1400)));  // the rest of the blue box still shows
  click(overlap);
  EXPECT_EQ(s.ActiveControl(), &reds);

  reds.ZOrder(1);
  fe.refresh();
  EXPECT_PRED1(blue, pixel(overlap));
  click(overlap);
  EXPECT_EQ(s.ActiveControl(), &blues);
}

TEST_F(Appearance, AGraphicalControlBroughtForwardStaysUnderTheWindowedOnes) {
  heading.Move(300, 300, 3000, 900);  // under both boxes and beside them
  heading.ZOrder(0);
  fe.refresh();
  const auto placed = stacking(f);
  EXPECT_EQ(control_at(placed, QPoint(px(1000), px(500)))->control, &reds);
  EXPECT_EQ(control_at(placed, QPoint(px(3000), px(500)))->control, &heading);
}

TEST_F(Appearance, HoveringAControlShowsItsTipAndOneWithoutATipShowsNone) {
  reds.ToolTipText(u"赤い箱");
  heading.ToolTipText(u"見出しです");
  hover(at(600, 500));
  ASSERT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(QToolTip::text(), QStringLiteral("赤い箱"));
  hover(at(3300, 400));  // a label's tip too
  EXPECT_EQ(QToolTip::text(), QStringLiteral("見出しです"));
  hover(centre(blues));
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
  // A disabled control takes no pointer: no tip.
  reds.Enabled(false);
  fe.refresh();
  hover(at(600, 500));
  EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(Appearance, PicturesOfTheStoreAreDrawnAndASwappedOneIsDrawnInstead) {
  s.pictures().Add(u"LampOn", kLamp);
  s.pictures().Add(u"LampOff", solid(12, "#0000FF"));
  s.pictures().Add(u"Frame", solid(8, "#00FF00"));
  lamp.Picture(u"lampon");  // names match without case
  frame.Picture(u"Frame");
  fe.refresh();
  save(w, "appearance-lamp-on");
  const QPoint lamp_middle = at(300, 2400) + QPoint(6, 6);
  EXPECT_PRED1(orange, pixel(lamp_middle));
  EXPECT_NE(pixel(at(300, 2400)), QColor(255, 128, 0));  // the transparent corner shows the form
  EXPECT_PRED1(green, pixel(at(1200, 2400) + QPoint(5, 5)));  // inside the picture box's edge

  lamp.Picture(u"LampOff");
  settle();
  EXPECT_TRUE(test::drawn_as_whole(w));
  save(w, "appearance-lamp-off");
  EXPECT_PRED1(blue, pixel(lamp_middle));

  // The program draws the picture anew under the same name.
  s.pictures().Add(u"LampOff", solid(12, "#FF0000"));
  settle();
  EXPECT_TRUE(test::drawn_as_whole(w));
  EXPECT_PRED1(red, pixel(lamp_middle));

  lamp.Picture(u"");
  fe.refresh();
  EXPECT_EQ(pixel(lamp_middle), pixel(at(5000, 4000)));  // the bare form
}

TEST_F(Appearance, AGraphicalButtonShowsItsPictureForEachState) {
  s.pictures().Add(u"Up", solid(16, "#00FF00"));
  s.pictures().Add(u"Down", solid(16, "#FF0000"));
  s.pictures().Add(u"Off", solid(16, "#0000FF"));
  tool.Picture(u"Up");
  tool.DownPicture(u"Down");
  tool.DisabledPicture(u"Off");
  fe.refresh();
  const QPoint middle = centre(tool);
  EXPECT_FALSE(green(pixel(middle)));  // a standard button shows no picture

  tool.Style(vbButtonGraphical);
  fe.refresh();
  save(w, "appearance-tool-up");
  EXPECT_PRED1(green, pixel(middle));

  int clicks = 0;
  tool.on_click = [&] { ++clicks; };
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, middle);
  settle();
  EXPECT_TRUE(test::drawn_as_whole(w));
  save(w, "appearance-tool-down");
  EXPECT_PRED1(red, pixel(middle));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, middle);
  settle();
  EXPECT_EQ(clicks, 1);
  EXPECT_PRED1(green, pixel(middle));

  tool.Enabled(false);
  settle();
  EXPECT_TRUE(test::drawn_as_whole(w));
  EXPECT_PRED1(blue, pixel(middle));
  // Without a picture of its own for that, a disabled button shows its picture greyed.
  tool.DisabledPicture(u"");
  fe.refresh();
  save(w, "appearance-tool-greyed");
  EXPECT_PRED1(grey, pixel(middle));
}

TEST_F(Appearance, AProgressBarWrittenAgainIsDrawnAgain) {
  for (double filled : {0.25, 0.75}) {
    SCOPED_TRACE(filled);
    frame.Progress(ProgressBar{filled, u"処理中"});
    settle();
    EXPECT_TRUE(test::drawn_as_whole(w));
  }
  frame.Progress(std::nullopt);
  settle();
  EXPECT_TRUE(test::drawn_as_whole(w));
}

TEST_F(Appearance, AFormKeptOutOfTheTaskBarIsAToolWindow) {
  EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Window);
  f.ShowInTaskbar(false);
  fe.refresh();
  EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(w->isVisible());
}

// A pick list without caption and control box stands as a bare bordered box, with no title bar
// for the window manager to draw over its few twips.
TEST_F(Appearance, AFormWithoutCaptionOrControlBoxHasNoTitleBar) {
  auto frameless = [&] { return (w->windowFlags() & Qt::FramelessWindowHint) != 0; };
  f.Caption(u"");
  fe.refresh();
  EXPECT_FALSE(frameless());  // the control box still wants a caption to sit on
  f.control_box = false;
  fe.refresh();
  EXPECT_TRUE(frameless());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(pixel(QPoint(0, w->height() / 2)).rgb(),
            color(0x80000006).rgb());  // its own single border
  f.Caption(u"一覧");
  fe.refresh();
  EXPECT_FALSE(frameless());
}

TEST_F(Appearance, TheScreenIsThePrimaryScreenInTwips) {
  const QSize size = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(s.ScreenWidth(), size.width() * 15);
  EXPECT_EQ(s.ScreenHeight(), size.height() * 15);
  EXPECT_EQ(ScreenWidthTwips(), size.width() * 15);
}

}  // namespace
}  // namespace qx::qt
