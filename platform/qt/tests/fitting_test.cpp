// Texts wider than their control at its twip size: narrowed so that they show whole, as the
// narrower Japanese faces the forms were laid out for show them; texts that fit keep their face.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <functional>
#include <string>

#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/view.h"

namespace qx::qt {
namespace {

using namespace forms;

// The face every case starts from. It is 16 pixels tall, so a full-width character takes 16 pixels
// and a half-width one 8.
const QFont kGothic12 = font(Font{u"ＭＳ ゴシック", 12});

struct FitCase {
  const char* name;
  QString text;
  int width;  // pixels
};

// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class Fitted : public ::testing::TestWithParam<FitCase> {};

// Measures the text in the full face first and lets that decide which rule applies: an unchanged
// font when it fits, otherwise a narrower one within bounds on both sides.
TEST_P(Fitted, ALineWiderThanItsPlaceIsNarrowedToFitAndOneThatFitsIsLeftAlone) {
  const FitCase& c = GetParam();
  const int full = QFontMetrics(kGothic12).horizontalAdvance(c.text);
  const QFont f = fitted(kGothic12, c.text, c.width);
  const int now = QFontMetrics(f).horizontalAdvance(c.text);
  if (full <= c.width) {
    // The whole font is compared, not just the width of the text, so a fitting line may not pick
    // up even a harmless change. An empty text has width 0 and ends here too.
    EXPECT_EQ(f, kGothic12);
    return;
  }
  // The upper bound keeps the text inside its place and the lower one forbids squeezing too far:
  // コード is 48 pixels wide, has 40, and must come out between 32 and 40.
  EXPECT_LE(now, c.width);
  // Narrowed no more than it needs: the line still fills most of its place.
  EXPECT_GE(now, c.width * 8 / 10);
  // Only the width may shrink; choosing a smaller size would also fit the line but make it lower
  // than its neighbours.
  EXPECT_EQ(f.pixelSize(), kGothic12.pixelSize());  // as tall as before
}

// The first three texts need narrowing: 64 pixels into 57, 128 into 108 and 48 into 40. The last
// two fit as they are and take the early return.
INSTANTIATE_TEST_SUITE_P(
    Lines, Fitted,
    ::testing::Values(FitCase{"HalfWidthKanaAndKanji", QStringLiteral("ｱﾌﾟﾘの型"), 57},
                      FitCase{"KanjiWithParentheses", QStringLiteral("項目長(文字数)計"), 108},
                      FitCase{"ThreeFullWidthInABodyCell", QStringLiteral("コード"), 40},
                      FitCase{"LatinThatFits", QStringLiteral("Rules"), 60},
                      FitCase{"EmptyText", QString(), 10}),
    [](const ::testing::TestParamInfo<FitCase>& i) { return std::string(i.param.name); });

// ---- controls drawn -----------------------------------------------------------------------------

// A control showing `text` in 12-point Gothic where about half of it has room.
struct ControlCase {
  const char* name;
  // Adds one control to the form and gives it the text. It must take its font from the form, since
  // the widths are chosen for that face.
  std::function<void(Form&, const std::u16string&)> make;
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class NarrowControl : public ::testing::TestWithParam<ControlCase> {
 protected:
  // The form drawn with the control's text ending in `last`.
  QImage draw(char16_t last) {
    // Each call builds its own session and form, so two pictures can differ only through the last
    // character.
    Session s;
    Form& f = s.create_form(u"F");
    f.Move(0, 0, 2400, 600);
    f.BackColor(0x00C0C0C0);
    // Has to come before the maker runs, because the makers copy this font into their controls.
    f.font() = Font{u"ＭＳ ゴシック", 12};
    // Five full-width characters, 80 pixels in the plain face.
    GetParam().make(f, std::u16string(u"明細行数") + last);
    QImage shot(px(2400), px(600), QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    // Paints straight into the image with a default state, so no window and no front end are
    // needed.
    paint_form(p, f, shot.width(), PaintState{});
    return shot;
  }
};

// Without narrowing the last character lies wholly past the control's edge, and the two pictures
// would be the same.
TEST_P(NarrowControl, ShowsTheLastCharacterOfATextTwiceItsWidth) {
  // The two texts share their first four characters and their length, so a difference in the
  // pictures can come only from the fifth one being visible.
  const QImage a = draw(u'型');
  const QImage b = draw(u'数');
  test::save_image(a, QStringLiteral("fitted-") + QString::fromLatin1(GetParam().name));
  EXPECT_NE(a, b);
}

// The controls are 50 to 72 pixels wide for a text of 80. The combo box (72) and the check box
// (67) get more than the label (50) because their arrow and tick box take part of the width.
INSTANTIATE_TEST_SUITE_P(Kinds, NarrowControl,
                         ::testing::Values(ControlCase{"Label",
                                                       [](Form& f, const std::u16string& t) {
                                                         auto& l = f.add<Label>(u"L");
                                                         l.font() = f.font();
                                                         l.Move(60, 60, 750, 240);
                                                         l.Caption(t);
                                                       }},
                                           ControlCase{"TextBox",
                                                       [](Form& f, const std::u16string& t) {
                                                         auto& b = f.add<TextBox>(u"T");
                                                         b.font() = f.font();
                                                         b.Move(60, 60, 840, 285);
                                                         b.Text(t);
                                                       }},
                                           ControlCase{"ListOnlyCombo",
                                                       [](Form& f, const std::u16string& t) {
                                                         auto& c = f.add<ComboBox>(u"C");
                                                         c.font() = f.font();
                                                         c.Style(vbComboDropdownList);
                                                         c.Move(60, 60, 1080, 315);
                                                         c.AddItem(t);
                                                         // The closed box shows the chosen entry, so one must
                                                         // be chosen, and index 0 exists only once the entry
                                                         // has been added.
                                                         c.ListIndex(0);
                                                       }},
                                           ControlCase{"ListEntry",
                                                       [](Form& f, const std::u16string& t) {
                                                         auto& l = f.add<ListBox>(u"SL");
                                                         l.font() = f.font();
                                                         l.Move(60, 60, 840, 450);
                                                         l.AddItem(t);
                                                       }},
                                           ControlCase{"ButtonCaption",
                                                       [](Form& f, const std::u16string& t) {
                                                         auto& b = f.add<CommandButton>(u"CM");
                                                         b.font() = f.font();
                                                         b.Move(60, 60, 750, 285);
                                                         b.Caption(t);
                                                       }},
                                           ControlCase{"CheckBoxCaption",
                                                       [](Form& f, const std::u16string& t) {
                                                         auto& c = f.add<CheckBox>(u"CK");
                                                         c.font() = f.font();
                                                         c.Move(60, 60, 1005, 240);
                                                         c.Caption(t);
                                                       }}),
                         [](const ::testing::TestParamInfo<ControlCase>& i) {
                           return std::string(i.param.name);
                         });

// A text box narrowed while it is not being edited: a click finds the characters where they are
// drawn.
TEST(NarrowTextBox, AClickFindsTheCharacterWhereItIsDrawn) {
  Session s;
  Form& f = s.create_form(u"F");
  auto& b = f.add<TextBox>(u"T");
  b.font() = Font{u"ＭＳ ゴシック", 12};
  // 840 twips are 56 pixels, while the five characters need 80 in the plain face, so the unedited
  // box has to narrow them.
  b.Move(0, 0, 840, 285);
  b.Text(u"明細行数型");
  const QRect box(0, 0, px(840), px(285));
  const BoxText bt = box_text(b, box, false, QString(), 0);
  // Checked first, because the clicks below would prove nothing about narrowed text if the line
  // had kept its full width.
  EXPECT_LE(QFontMetrics(bt.layout.font).horizontalAdvance(bt.text), edit_area(box).width());
  // Five characters have six caret places, 0 to 5, the last one behind the text. Each caret's top
  // left corner, moved 2 pixels down into the line, must lead back to the same index, so drawing
  // and hit testing have to measure with the same narrowed font.
  for (int i = 0; i <= 5; ++i)
    EXPECT_EQ(bt.layout.index_at(bt.layout.caret(i).topLeft() + QPoint(0, 2)), i) << i;
  // Being edited, the box keeps the face and slides the line under the caret instead.
  const BoxText edited = box_text(b, box, true, QString(), 5);
  EXPECT_EQ(edited.layout.font, font(b.font()));
}

}  // namespace
}  // namespace qx::qt
