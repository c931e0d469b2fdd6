/*
 * Checks the helpers that carry values between the forms model and Qt: lengths, colours, fonts,
 * pictures, key events, menu shortcuts, file-dialog settings and file names. Most tests feed fixed
 * inputs, often as a table of cases, and compare the results with literal values; the system
 * colours are compared with the running application's palette and the voicing marks with Qt's own
 * Unicode normalization. The key tests share one event builder, and a typed character is worked
 * out from the key code found first. Pictures and odd file names need real files, which are
 * written to temporary folders.
 */
#include "platform/qt/convert.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/odd_names.h"
#include "platform/testing/tests/support.h"

namespace qx::qt {
namespace {

using namespace forms;

// Fifteen twips make one pixel, and the quotient is rounded, not cut off: 7 / 15 is 0.47 and gives
// 0, while 8 / 15 is 0.53 and gives 1. The way back is a plain product, 594 * 15 = 8910.
TEST(Convert, TwipsRoundToPixelsAtFifteenATwip) {
  EXPECT_EQ(px(8910), 594);
  EXPECT_EQ(px(7), 0);
  EXPECT_EQ(px(8), 1);
  EXPECT_EQ(px(30120), 2008);
  EXPECT_EQ(twips(594), 8910);
}

// Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB reading. So
// 0x000080FF has red 0xFF, green 0x80 and blue 0, which is drawn as (255, 128, 0).
TEST(Convert, StoredColoursAreBlueGreenRed) {
  struct Case {
    Color stored;
    QColor drawn;
  } cases[] = {
      {0x000000FF, QColor(255, 0, 0)},     {0x00FF0000, QColor(0, 0, 255)},
      {0x00800000, QColor(0, 0, 128)},     {0x00000080, QColor(128, 0, 0)},
      {0x0080FF80, QColor(128, 255, 128)}, {0x00E0FFFF, QColor(255, 255, 224)},
      {0x000080FF, QColor(255, 128, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(color(c.stored), c.drawn) << std::hex << c.stored;
}

// With the top bit set the low byte is an index into the system colours, not a red value. The
// expected colours are read from the palette in use, so the test does not depend on a particular
// theme.
TEST(Convert, SystemColoursComeFromThePalette) {
  const QPalette pal = QGuiApplication::palette();
  EXPECT_EQ(color(0x8000000F), pal.color(QPalette::Button));      // button face
  EXPECT_EQ(color(0x80000012), pal.color(QPalette::ButtonText));  // button text
  EXPECT_EQ(color(0x80000005), pal.color(QPalette::Base));        // window
  EXPECT_EQ(color(0x80000008), pal.color(QPalette::Text));        // window text
  EXPECT_EQ(color(0x8000000D), pal.color(QPalette::Highlight));
}

TEST(Convert, FontsMapToInstalledJapaneseFaces) {
  Font gothic;  // "ＭＳ ゴシック" 12 point
  gothic.bold = true;
  gothic.underline = true;
  // The sizes follow from 96 pixels and 72 points to the inch: 12 * 96 / 72 = 16, and below 13.5
  // gives 18 and 9.75 gives 13.
  const QFont q = font(gothic);
  // QFontInfo reports the face Qt really found, where QFont would only repeat the one asked for,
  // so this check needs IPAGothic installed.
  EXPECT_EQ(QFontInfo(q).family(), "IPAGothic");
  EXPECT_EQ(q.pixelSize(), 16);
  EXPECT_TRUE(q.bold());
  EXPECT_TRUE(q.underline());
  EXPECT_TRUE(QFontMetrics(q).inFont(QChar(u'伝')));
  EXPECT_TRUE(QFontMetrics(q).inFont(QChar(u'ｼ')));

  // The message line's "System": full-width digits and stops two cells wide.
  Font system{u"System", 13.5};
  const QFont s = font(system);
  EXPECT_EQ(s.pixelSize(), 18);
  EXPECT_EQ(QFontInfo(s).family(), "IPAGothic");
  const QFontMetrics sm(s);
  for (const auto& [wide, narrow] : {std::pair{"１９９４", "1994"}, std::pair{"．", "."}}) {
    const int as_ascii = sm.horizontalAdvance(QString::fromUtf8(narrow));
    EXPECT_EQ(sm.horizontalAdvance(QString::fromUtf8(wide)), 2 * as_ascii) << wide;
  }
  Font western{u"MS Sans Serif", 9.75};
  EXPECT_NE(QFontInfo(font(western)).family(), "IPAGothic");    // a plain sans ...
  EXPECT_TRUE(font(western).families().contains("IPAGothic"));  // ... with Japanese to fall back on
  Font small{u"ＭＳ ゴシック", 9.75};
  EXPECT_EQ(font(small).pixelSize(), 13);
}

TEST(Convert, PicturesComeFromTheProgramsResourcesOrAFile) {
  // An empty name and a name that matches nothing both give a null icon, which callers can test
  // for.
  EXPECT_TRUE(picture_icon(u"").isNull());
  EXPECT_TRUE(picture_icon(u"no-such-picture.xpm").isNull());
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("two.xpm"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "/* XPM */\nstatic const char *two[] = {\n"
      "\"2 2 1 1\",\n\". c #FF8000\",\n\"..\",\n\"..\"};\n");
  // Closing flushes what was written; the picture is read back through its path, so it must be
  // complete on disk by then.
  file.close();
  const QIcon icon = picture_icon(ustr(path));
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(2, 2)});
}

// A CR LF pair becomes one line break, not two, and a CR or LF standing alone becomes one as well.
TEST(Convert, MessageLinesBreakAtCrLf) {
  EXPECT_EQ(plain_lines(u"一行目\r\n二行目\r三行目\n四"),
            QStringLiteral("一行目\n二行目\n三行目\n四"));
}

// Builds a key press from Qt key, modifiers and text alone. It carries no native scan code, so the
// conversions under test have nothing else to go by.
QKeyEvent key(int k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
  return QKeyEvent(QEvent::KeyPress, k, m, text);
}

// The code names the key, not the character: "a" and "A" both give 65, and "!" typed with Shift
// gives the code of the 1 key. The keypad modifier tells the two fives apart, and a key that Qt
// does not know gives 0 even when it brings text.
TEST(Convert, KeyCodesAreTheModelsOnes) {
  struct Case {
    int qt;
    Qt::KeyboardModifiers mods;
    QString text;
    int code;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", 'A'},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
      {Qt::Key_5, Qt::NoModifier, "5", '5'},
      {Qt::Key_5, Qt::KeypadModifier, "5", 101},
      {Qt::Key_F1, Qt::NoModifier, "", VK_F1},
      {Qt::Key_F12, Qt::NoModifier, "", VK_F12},
      {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", VK_TAB},
      {Qt::Key_Delete, Qt::NoModifier, "", VK_DELETE},
      {Qt::Key_PageDown, Qt::NoModifier, "", VK_NEXT},
      {Qt::Key_Home, Qt::NoModifier, "", VK_HOME},
      {Qt::Key_Alt, Qt::AltModifier, "", VK_MENU},
      {Qt::Key_Select, Qt::NoModifier, "", VK_SELECT},
      {Qt::Key_Minus, Qt::NoModifier, "-", 189},
      {Qt::Key_Exclam, Qt::ShiftModifier, "!", '1'},
      {Qt::Key_yen, Qt::NoModifier, "¥", 220},
      {Qt::Key_unknown, Qt::NoModifier, "ｼ", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(key_code(key(c.qt, c.mods, c.text)), c.code) << c.qt;
}

TEST(Convert, TypedCharactersFollowTheKeyboardDriver) {
  struct Case {
    int qt;
    Qt::KeyboardModifiers mods;
    QString text;
    char16_t ch;
  } cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", u'a'},
      {Qt::Key_I, Qt::ControlModifier, "", 9},  // Ctrl+I is a tab character
      {Qt::Key_V, Qt::ControlModifier, "\x16", 22},
      {Qt::Key_F, Qt::AltModifier, "f", 0},  // Alt types nothing
      {Qt::Key_Return, Qt::NoModifier, "\r", 13},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
      {Qt::Key_F5, Qt::NoModifier, "", 0},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", 0},
      {Qt::Key_yen, Qt::NoModifier, "¥", u'\\'},  // the yen key types the code page's backslash
      {Qt::Key_A, Qt::NoModifier, "ア", u'ア'},
  };
  for (const auto& c : cases) {
    const QKeyEvent e = key(c.qt, c.mods, c.text);
    EXPECT_EQ(typed_char(e, key_code(e), shift_state(c.mods)), c.ch) << c.qt;
  }
}

// Every kana and a voicing mark sent after it make what Unicode's composition makes of them, when
// the code page holds it; a half-width kana takes the half-width mark where its full-width twin
// composes with the mark.
TEST(Convert, AVoicingMarkComposesWithEveryKanaAsUnicodeComposesThem) {
  std::vector<char16_t> kana;
  for (char16_t c = u'\u3041'; c <= u'\u30FF'; ++c) kana.push_back(c);
  for (char16_t c = u'\uFF66'; c <= u'\uFF9D'; ++c) kana.push_back(c);
  int composed = 0;
  for (const char16_t c : kana) {
    for (const char16_t mark : {u'\u3099', u'\u309A'}) {
      const bool half = c >= u'\uFF61';
      // Unicode composes only full-width kana with the combining marks, so a half-width one is
      // widened first: ｶ becomes カ, and with U+3099 that makes ガ. The result serves only to learn
      // whether the pair composes; the mark expected for ｶ is then U+FF9E.
      const QString base =
          half ? QString(QChar(c)).normalized(QString::NormalizationForm_KC) : QString(QChar(c));
      const QString made = (base + QChar(mark)).normalized(QString::NormalizationForm_C);
      // Two characters left after normalization mean that the pair has no composed form. A
      // composed form outside the code page is refused too, as with ワ and U+3099.
      const bool one = made.size() == 1 && text::has_cp932(made.at(0).unicode());
      char16_t want = 0;
      if (one) want = half ? (mark == u'\u3099' ? u'\uFF9E' : u'\uFF9F') : made.at(0).unicode();
      EXPECT_EQ(text::compose_mark(c, mark), want)
          << "U+" << std::hex << int(c) << " U+" << int(mark);
      composed += want != 0;
    }
  }
  // Each full-width set has 20 voiced kana in four rows, the vowel u and the iteration mark, then
  // 5 with the second mark. Half-width kana have no iteration mark, hence 21. The total of 80
  // keeps the loop from passing on zeros alone.
  EXPECT_EQ(composed, 2 * (22 + 5) + 21 + 5);          // hiragana, katakana, half-width
  EXPECT_EQ(text::compose_mark(u'か', u'\u309B'), 0);  // the spacing mark composes with nothing
}

// A shortcut with no key gives an empty text, so an entry without one shows nothing.
TEST(Convert, ShortcutsReadAsTheMenusShowThem) {
  EXPECT_EQ(shortcut_text({'I', CtrlMask}), "Ctrl+I");
  EXPECT_EQ(shortcut_text({VK_F11, 0}), "F11");
  EXPECT_EQ(shortcut_text({VK_F1, CtrlMask}), "Ctrl+F1");
  EXPECT_EQ(shortcut_text({VK_F2, ShiftMask}), "Shift+F2");
  EXPECT_EQ(shortcut_text({VK_DELETE, 0}), "Del");
  EXPECT_EQ(shortcut_text({}), "");
}

// Descriptions and patterns alternate between bars, and the pairs are joined again with ";;" as Qt
// wants them. Each pattern is listed in lower and upper case, since file names may be matched by
// case; "*.*" has no letters and stays single.
TEST(Convert, FileFiltersMatchWithoutRegardToCase) {
  EXPECT_EQ(file_filters(u"プロジェクト (*.vbp)|*.vbp|すべて|*.*"),
            "プロジェクト (*.vbp) (*.vbp *.VBP);;すべて (*.*)");
  EXPECT_EQ(file_filters(u"Forms|*.FRM;*.DOB"), "Forms (*.frm *.FRM *.dob *.DOB)");
  EXPECT_EQ(file_filters(u""), "");
}

// A slash is put between folder and name only where the folder lacks one, and a folder without a
// name still ends in a slash. A name that begins with its own folder wins over InitDir.
TEST(Convert, FileDialogOpensInInitDirUnlessTheNameCarriesItsOwnFolder) {
  auto start = [](std::u16string init_dir, std::u16string name) {
    FileDialogRequest r;
    r.InitDir = std::move(init_dir);
    r.file_name = std::move(name);
    return dialog_start(r);
  };
  EXPECT_EQ(start(u"/srv/p", u""), "/srv/p/");
  EXPECT_EQ(start(u"/srv/p/", u"売上.VBP"), "/srv/p/売上.VBP");
  EXPECT_EQ(start(u"/srv/p", u"/home/u/A.VBP"), "/home/u/A.VBP");
  EXPECT_EQ(start(u"", u"A.VBP"), "A.VBP");  // where the front end opens by itself
}

}  // namespace
}  // namespace qx::qt

namespace qx::qt {
namespace {

// What a window draws of a name's bytes that are no character, and which file a dialog's answer
// names when Qt read such a name as U+FFFD.
class OddNameInQt : public ::testing::TestWithParam<qx::testing::OddName> {};

TEST_P(OddNameInQt, IsDrawnByItsEscapeAndADialogsAnswerNamesItOrNothing) {
  const qx::testing::OddName& n = GetParam();
  EXPECT_EQ(qstr(text::from_host(n.bytes) + u".vbp"), qstr(n.shown + u".vbp"));
  qx::testing::TempFolder dir("qx-qt-names");
  const std::string named = (dir / (n.bytes + ".vbp")).native();
  qx::testing::WriteBytes(named, "named");
  // As Qt hands the name back from its dialog.
  const QString answered = QFile::decodeName(QByteArray::fromStdString(named));
  // Decoding has lost the odd bytes, yet the answer must be the path with its original bytes.
  EXPECT_EQ(host_path_of(answered), std::optional<std::string>(named));
  // Its twin beside it, the name Qt writes back for what it read: Qt shows both alike, so the
  // answer names neither.
  const std::string twin = QFile::encodeName(answered).toStdString();
  // A name that survives the round trip through Qt has no twin to be confused with, so the case
  // ends here.
  if (twin == named) return;
  qx::testing::WriteBytes(twin, "twin");
  // The same answer gave a path a moment ago; the second file alone makes it ambiguous, and no
  // file is better than the wrong one.
  EXPECT_EQ(host_path_of(answered), std::nullopt);
}
INSTANTIATE_TEST_SUITE_P(Names, OddNameInQt, ::testing::ValuesIn(qx::testing::OddNames()),
                         qx::testing::OddNameCase());

}  // namespace
}  // namespace qx::qt
