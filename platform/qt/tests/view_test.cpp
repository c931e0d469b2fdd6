#include "platform/qt/view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/qt/convert.h"

namespace qx::qt {
namespace {

using namespace forms;

const QFont kFont = font(Font{});
const QRect kBox(10, 20, 120, 24);

TEST(EditLayout, AlignmentPlacesTheLineAndTheCaretStaysInTheBox) {
  const QRect area = edit_area(kBox);
  const auto right = edit_layout("123", kFont, kBox, vbRightJustify, false, 3);
  EXPECT_EQ(right.x_of(3), area.right());
  const auto left = edit_layout("123", kFont, kBox, vbLeftJustify, false, 0);
  EXPECT_EQ(left.x_of(0), area.left());
  const auto centre = edit_layout("12", kFont, kBox, vbCenter, false, 0);
  EXPECT_NEAR(centre.x_of(1), area.center().x(), 1);
  // A text longer than the box slides so that the caret shows, whichever end it is at.
  const QString long_text(40, u'あ');
  for (int caret : {0, 20, 40}) {
    const auto e = edit_layout(long_text, kFont, kBox, vbLeftJustify, false, caret);
    EXPECT_GE(e.x_of(caret), area.left()) << caret;
    EXPECT_LE(e.x_of(caret), area.right()) << caret;
  }
}

TEST(EditLayout, MultiLineBreaksAtCrLfAndWrapsAtTheEdge) {
  const auto e = edit_layout("ab\r\ncd", kFont, QRect(0, 0, 200, 100), vbLeftJustify, true, 0);
  ASSERT_EQ(e.lines.size(), 2u);
  EXPECT_EQ(e.lines[1].start, 4);
  EXPECT_EQ(e.line_of(4), 1);
  EXPECT_EQ(e.line_of(2), 0);  // the end of the first line, before its CR LF
  EXPECT_EQ(e.caret(4).top(), e.lines[1].y);
  // A break at the end leaves an empty last line for the caret.
  const auto tail = edit_layout("ab\r\n", kFont, QRect(0, 0, 200, 100), vbLeftJustify, true, 4);
  ASSERT_EQ(tail.lines.size(), 2u);
  EXPECT_EQ(tail.line_of(4), 1);

  const QString text(30, u'字');
  const QRect box(0, 0, 100, 400);
  const auto w = edit_layout(text, kFont, box, vbLeftJustify, true, 0);
  EXPECT_GT(w.lines.size(), 3u);
  const QFontMetrics fm(kFont);
  for (const auto& l : w.lines)
    EXPECT_LE(fm.horizontalAdvance(text.mid(l.start, l.length)), edit_area(box).width());
  // Every character boundary is found again where its caret is drawn.
  for (int i = 0; i <= text.size(); ++i)
    EXPECT_EQ(w.index_at(w.caret(i).topLeft() + QPoint(0, 2)), i) << i;
}

TEST(EditLayout, ManyLinesScrollToTheCaretLine) {
  QString text;
  for (int i = 0; i < 10; ++i) text += QStringLiteral("行%1\r\n").arg(i);
  const auto e = edit_layout(text, kFont, QRect(0, 0, 200, 60), vbLeftJustify, true, text.size());
  const QRect caret = e.caret(static_cast<int>(text.size()));
  EXPECT_GE(caret.top(), e.area.top());
  EXPECT_LE(caret.bottom(), e.area.bottom() + 1);
}

TEST(ScrollGeometry, ThumbFollowsTheValueEitherWayRound) {
  const QRect bar(0, 0, 16, 200);
  struct Case {
    int min, max, value;
    bool at_top;
  } cases[] = {
      {0, 20, 0, true}, {0, 20, 20, false}, {20, 0, 20, true}, {20, 0, 0, false}, {5, 5, 5, true}};
  for (const auto& c : cases) {
    const auto g = scroll_geometry(bar, c.min, c.max, c.value);
    if (c.at_top) {
      EXPECT_EQ(g.thumb.top(), g.track.top()) << c.min << " " << c.max;
    } else
      EXPECT_EQ(g.thumb.bottom(), g.track.bottom()) << c.min << " " << c.max;
  }
  for (int v = 0; v <= 20; ++v) {
    const auto g = scroll_geometry(bar, 20, 0, v);
    EXPECT_EQ(scroll_value_at(g, 20, 0, g.thumb.top()), v);
    EXPECT_EQ(g.part_at(g.up.center()), ScrollPart::UpArrow);
    EXPECT_EQ(g.part_at(g.down.center()), ScrollPart::DownArrow);
  }
}

class Layout : public ::testing::Test {
 protected:
  Session s;
  Form& f = s.create_form(u"F");
};

TEST_F(Layout, StaticControlsLieUnderWindowedOnesAndFramesHoldTheirContents) {
  auto& label = f.add<Label>(u"L");
  label.Move(0, 0, 1500, 1500);
  auto& frame = f.add<Frame>(u"FR");
  frame.Move(1500, 1500, 1500, 1500);
  auto& inside = f.add<TextBox>(u"T");
  inside.Container(&frame);
  inside.Move(150, 150, 600, 300);
  auto& sticking_out = f.add<CommandButton>(u"B");
  sticking_out.Container(&frame);
  sticking_out.Move(1200, 150, 1500, 300);
  auto& box = f.add<TextBox>(u"Over");  // made after the label, drawn over it either way
  box.Move(0, 0, 300, 300);
  auto& hidden = f.add<TextBox>(u"H");
  hidden.Move(0, 0, 1500, 1500);
  hidden.Visible(false);
  f.add<Timer>(u"TM");

  const auto placed = stacking(f);
  std::vector<Control*> order;
  for (const auto& p : placed) order.push_back(p.control);
  EXPECT_EQ(order, (std::vector<Control*>{&label, &frame, &inside, &sticking_out, &box}));
  EXPECT_EQ(placed[2].rect, QRect(110, 110, 40, 20));  // inside the frame, in its coordinates

  EXPECT_EQ(control_at(placed, {5, 5})->control, &box);
  EXPECT_EQ(control_at(placed, {50, 50})->control, &label);
  EXPECT_EQ(control_at(placed, {115, 115})->control, &inside);
  EXPECT_EQ(control_at(placed, {185, 115})->control, &sticking_out);
  EXPECT_EQ(control_at(placed, {210, 115}), nullptr);  // the part the frame cuts off
  EXPECT_EQ(control_at(placed, {300, 300}), nullptr);
}

TEST_F(Layout, ListViewFollowsTheSelectionOnlyWhenItChanges) {
  auto& list = f.add<ListBox>(u"SL");
  for (int i = 0; i < 20; ++i) list.AddItem(u"項目");
  const QRect box(0, 0, 100, 4 + 4 * list_row_height(list));
  EXPECT_EQ(list_rows(list, box), 4);
  ListView view;
  list.ListIndex(9);
  EXPECT_EQ(list_top(list, box, view), 6);
  view.top = 0;  // the user scrolls the view away with the list's own bar
  EXPECT_EQ(list_top(list, box, view), 0);
  list.ListIndex(12);
  EXPECT_EQ(list_top(list, box, view), 9);
  view.top = 100;
  EXPECT_EQ(list_top(list, box, view), 16);  // never past the last row
}

// The underscore of an entry such as "FR_Shukko" stands above the last line of its
// row, which the focus rectangle and the next row's highlight take.
TEST_F(Layout, AListRowKeepsItsLowestStrokeAboveItsLastLine) {
  for (const double size : {9.0, 9.75, 12.0, 14.25}) {
    SCOPED_TRACE(size);
    Form& g = s.create_form(u"G" + text::from_utf8(std::to_string(static_cast<int>(size * 100))));
    auto& list = g.add<ListBox>(u"SL");
    list.font() = Font{u"ＭＳ ゴシック", size};
    list.Move(0, 0, 3000, 1500);
    list.AddItem(u"FR_Shukko ___");
    g.Move(0, 0, 3000, 1500);
    QImage shot(px(3000), px(1500), QImage::Format_RGB32);
    QPainter p(&shot);
    paint_form(p, g, shot.width(), PaintState{});
    p.end();
    const QRect area = list_area(list, QRect(0, 0, px(3000), px(1500)), false);
    const QColor ground = color(list.BackColor());
    int lowest = -1;
    for (int y = area.top(); y < area.top() + 2 * list_row_height(list); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (shot.pixelColor(x, y) != ground) lowest = y;
    ASSERT_GE(lowest, area.top()) << "nothing drawn";
    EXPECT_LT(lowest, area.top() + list_row_height(list) - 1);
  }
}

// Every mark of a code shows in a list at each size the programs use: a line with the mark paints
// other pixels than the same line with a blank in its place, selected or not ("FR_Shukko" never
// reads as "FR Shukko").
TEST_F(Layout, EveryMarkOfALineIsDrawnInAListAtEverySize) {
  const auto shot_of = [&](const Font& font, const std::u16string& line, bool selected) {
    Session own;
    Form& g = own.create_form(u"G");
    auto& list = g.add<ListBox>(u"SL");
    list.font() = font;
    list.Move(0, 0, 3000, 1500);
    list.AddItem(line);
    list.AddItem(line);
    if (selected) list.ListIndex(0);
    g.Move(0, 0, 3000, 1500);
    QImage shot(px(3000), px(1500), QImage::Format_RGB32);
    QPainter p(&shot);
    paint_form(p, g, shot.width(), PaintState{});
    p.end();
    return shot;
  };
  // The faces and sizes the programs' forms use; a list takes its form's or its own.
  std::vector<Font> fonts;
  for (const char16_t* face : {u"ＭＳ ゴシック", u"ＭＳ Ｐゴシック", u"System", u""})
    for (const double size : {8.25, 9.0, 9.75, 12.0, 13.5, 14.25})
      for (const bool bold : {false, true}) fonts.push_back(Font{face, size, bold});
  for (const Font& font : fonts)
    for (const char16_t mark : std::u16string_view(u"_-.,'`"))
      for (const std::u16string& around : {std::u16string(u"FR?Shukko"), std::u16string(u"?"),
                                           std::u16string(u"A??1"), std::u16string(u"ｶﾅ?12")})
        for (const bool selected : {false, true}) {
          std::u16string with = around, without = around;
          std::replace(with.begin(), with.end(), u'?', mark);
          std::replace(without.begin(), without.end(), u'?', u' ');
          EXPECT_TRUE(shot_of(font, with, selected) != shot_of(font, without, selected))
              << text::to_utf8(font.name) << " " << font.size << " pt" << (font.bold ? " bold" : "")
              << ", " << text::to_utf8(with) << (selected ? ", selected" : "");
        }
  // For a person to look at.
  QDir().mkpath(QStringLiteral(QX_ARTEFACTS_DIR));
  for (const double size : {9.0, 9.75, 12.0, 14.25})
    shot_of(Font{u"ＭＳ ゴシック", size}, u"FR_Shukko -.,'` A__1", true)
        .save(QStringLiteral(QX_ARTEFACTS_DIR "/list-marks-%1.png").arg(size * 100));
}

// A window draws again only what changed its look: an entry selected or deselected in view is
// such a change even when ListIndex stays.
TEST_F(Layout, AListsLookChangesWithTheSelectionOfAnEntryInView) {
  auto& list = f.add<ListBox>(u"SL");
  list.Move(0, 0, 1500, 1500);
  for (int i = 0; i < 4; ++i) list.AddItem(u"項目");
  list.MultiSelect(vbMultiSelectSimple);
  const Placed pl = stacking(f).at(0);
  ASSERT_EQ(pl.control, &list);
  const PaintState st;
  Look before, after;
  look_of(pl, st, nullptr, before);
  list.Selected(2, true);
  look_of(pl, st, nullptr, after);
  EXPECT_FALSE(before == after);
  list.Selected(2, false);
  look_of(pl, st, nullptr, after);
  EXPECT_TRUE(before == after);
}

TEST_F(Layout, ButtonCaptionTooWideForTwoLinesStaysOnOne) {
  // "選択完了(Enter)" in 12 points, a hair wider than the button's inside.
  auto& b = f.add<CommandButton>(u"CM_SelectCm");
  b.Move(0, 0, 1812, 372);
  b.Caption(u"選択完了(Enter)");
  b.font() = Font{u"ＭＳ ゴシック", 12};
  f.Move(0, 0, 1812, 372);
  QImage shot(px(1812), px(372), QImage::Format_RGB32);
  QPainter p(&shot);
  paint_form(p, f, shot.width(), PaintState{});
  p.end();
  // Rows holding the caption's ink: one line's worth, around the middle.
  const QColor face = color(0x8000000F);
  int top = -1, bottom = -1;
  for (int y = 3; y < shot.height() - 3; ++y)
    for (int x = 3; x < shot.width() - 3; ++x)
      if (shot.pixelColor(x, y) != face) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  ASSERT_GE(top, 0);
  EXPECT_LE(bottom - top + 1, QFontMetrics(font(b.font())).height());
  EXPECT_NEAR((top + bottom) / 2, shot.height() / 2, 3);
}

// The bar in the fore colour over white; the text in the fore colour beside the bar and white on
// it, so a percentage across the bar's edge reads in both halves.
TEST_F(Layout, AProgressBarCoversItsPartOfThePictureBoxAndInvertsItsText) {
  auto& box = f.add<PictureBox>(u"picStatus");
  box.Move(0, 0, 5592, 384);
  box.BackColor(0x00C0C0C0);
  box.ForeColor(0x808000);
  box.font() = Font{u"ＭＳ ゴシック", 9};
  f.Move(0, 0, 5592, 384);
  const auto shoot = [&] {
    QImage shot(px(5592), px(384), QImage::Format_RGB32);
    QPainter p(&shot);
    paint_form(p, f, shot.width(), PaintState{});
    p.end();
    return shot;
  };
  const QColor bar = color(0x808000), white(Qt::white);
  const int mid = px(384) / 2, w = px(5592);

  EXPECT_EQ(shoot().pixelColor(w / 4, mid), color(0x00C0C0C0)) << "no bar: the plain box";

  box.Progress(ProgressBar{0.5, u"50%"});
  const QImage shot = shoot();
  EXPECT_EQ(shot.pixelColor(5, mid), bar);
  EXPECT_EQ(shot.pixelColor(w / 2 - 40, 4), bar);
  EXPECT_EQ(shot.pixelColor(w - 6, mid), white);
  EXPECT_EQ(shot.pixelColor(w / 2 + 40, 4), white);
  int white_on_bar = 0, ink_beside = 0;
  for (int y = 3; y < shot.height() - 3; ++y)
    for (int x = w / 2 - 30; x < w / 2 + 30; ++x) {
      if (x < w / 2 - 1 && shot.pixelColor(x, y) == white) ++white_on_bar;
      if (x > w / 2 + 1 && shot.pixelColor(x, y) != white) ++ink_beside;
    }
  EXPECT_GT(white_on_bar, 0) << "the text shows white on the bar";
  EXPECT_GT(ink_beside, 0) << "and in the fore colour beside it";

  box.Progress(ProgressBar{0, u"0%"});
  EXPECT_EQ(shoot().pixelColor(5, mid), white) << "an empty bar";

  // Each step of the bar is a change of the box's look, so the window draws it again.
  const Placed pl = stacking(f).at(0);
  Look before, after;
  look_of(pl, PaintState{}, nullptr, before);
  box.Progress(ProgressBar{0.01, u"1%"});
  look_of(pl, PaintState{}, nullptr, after);
  EXPECT_FALSE(before == after);
}

TEST_F(Layout, MenuBarShowsOnlyWithVisibleTitles) {
  EXPECT_EQ(menu_bar_height(f), 0);
  auto& t = f.add_menu(u"MN_A", u"終了(&F&ｼ)");
  f.add_menu(u"MN_B", u"編集(&E&ﾍ)");
  EXPECT_GT(menu_bar_height(f), 12);
  const auto titles = menu_titles(f, 400);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[1].rect.left(), titles[0].rect.right() + 1);
  t.Visible(false);
  EXPECT_EQ(menu_titles(f, 400).size(), 1u);
}

}  // namespace
}  // namespace qx::qt
