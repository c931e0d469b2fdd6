// The demo form in real (offscreen) windows, driven by Qt's own key, input-method and mouse events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCharFormat>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/convert.h"
#include "platform/qt/demo/demo_form.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/view.h"

namespace qx::qt {
namespace {

using namespace forms;

using test::save;
using test::Script;

::testing::AssertionResult in_order(const std::vector<std::string>& log,
                                    const std::vector<std::string>& want) {
  size_t at = 0;
  for (const auto& line : log)
    if (at < want.size() && line == want[at]) ++at;
  if (at == want.size()) return ::testing::AssertionSuccess();
  auto r = ::testing::AssertionFailure() << "missing \"" << want[at] << "\" (in order) in the log:";
  for (const auto& line : log) r << "\n  " << line;
  return r;
}

int count(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<int>(std::count(log.begin(), log.end(), line));
}

class FrontEndTest : public ::testing::Test {
 protected:
  Session s;
  FrontEnd fe{s};
  demo::DemoForm& d = demo::build(s);
  QWidget* w = nullptr;
  std::int64_t now = 0;

  void SetUp() override {
    fe.clock([this] { return now; });  // timers tick only when a test moves this clock
    s.logging(true);
    s.call([&] { d.form->Show(); });
    settle();
    w = fe.window(*d.form);
    ASSERT_NE(w, nullptr);
  }
  void settle() { test::settle(s, fe); }
  // A point of a control in window coordinates.
  QPoint at(const Control& c, QPoint offset = {4, 4}) const {
    return QRect(px(c.Left()), px(c.Top()), 1, 1).topLeft() + QPoint(0, menu_bar_height(*d.form)) +
           offset;
  }
  QRect rect(const Control& c) const {
    return QRect(px(c.Left()), px(c.Top()) + menu_bar_height(*d.form), px(c.Width()),
                 px(c.Height()));
  }
  void type(const QString& keys) {
    QTest::keyClicks(w, keys);
    settle();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(w, k, m);
    settle();
  }
  void click(const Control& c, QPoint offset = {4, 4}) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at(c, offset));
    settle();
  }
  void commit(const QString& text) {
    QInputMethodEvent e;
    e.setCommitString(text);
    QCoreApplication::sendEvent(w, &e);
    settle();
  }
};

TEST_F(FrontEndTest, TypedKeysReachTheModelAsKeyEventsInOrder) {
  EXPECT_EQ(s.ActiveControl(), d.code);
  s.clear_log();
  type("a1");
  EXPECT_EQ(d.code->Text(), u"a1");
  EXPECT_TRUE(in_order(s.log(), {"KeyDown HD_Code 65 0", "KeyPress HD_Code 'a'", "Change HD_Code",
                                 "KeyUp HD_Code 65 0", "KeyDown HD_Code 49 0",
                                 "KeyPress HD_Code '1'", "Change HD_Code", "KeyUp HD_Code 49 0"}));
  key(Qt::Key_Left);
  type("B");
  EXPECT_EQ(d.code->Text(), u"aB1");
  key(Qt::Key_Backspace);
  EXPECT_EQ(d.code->Text(), u"a1");
  EXPECT_EQ(d.code->SelStart(), 1);
}

TEST_F(FrontEndTest, TabMovesFocusOnlyThroughTheModel) {
  s.clear_log();
  key(Qt::Key_Tab);
  EXPECT_EQ(s.ActiveControl(), d.amount);
  key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(s.ActiveControl(), d.code);
  EXPECT_TRUE(in_order(s.log(), {"LostFocus HD_Code", "GotFocus HD_Amount", "LostFocus HD_Amount",
                                 "GotFocus HD_Code"}));
  for (const auto& line : s.log())
    EXPECT_EQ(line.find("KeyDown HD_Code 9"), std::string::npos) << line;
}

TEST_F(FrontEndTest, InputMethodTextIsTypedAndItsCompositionDrawnOnlyAtTheCaret) {
  click(*d.name);
  ASSERT_EQ(s.ActiveControl(), d.name);
  EXPECT_TRUE(w->inputMethodQuery(Qt::ImEnabled).toBool());
  const QImage before = w->grab().toImage();
  s.clear_log();
  QInputMethodEvent compose(QStringLiteral("やまだ"), {{QInputMethodEvent::Cursor, 3, 1, {}}});
  QCoreApplication::sendEvent(w, &compose);
  settle();
  EXPECT_EQ(d.name->Text(), u"");  // the composition is not the model's text ...
  EXPECT_TRUE(s.log().empty());
  const QImage composing = save(w, "demo-composing");
  EXPECT_NE(composing.copy(rect(*d.name)), before.copy(rect(*d.name)));  // ... but it is drawn
  EXPECT_EQ(composing.copy(rect(*d.amount)), before.copy(rect(*d.amount)));
  commit(QStringLiteral("山田"));
  EXPECT_EQ(d.name->Text(), u"山田");
  EXPECT_TRUE(in_order(s.log(), {"KeyDown HD_Name 229 0", "KeyPress HD_Name '山'", "Change HD_Name",
                                 "KeyPress HD_Name '田'", "Change HD_Name"}));
  // A box whose input method is off takes none.
  click(*d.code);
  EXPECT_FALSE(w->inputMethodQuery(Qt::ImEnabled).toBool());
}

void compose(QWidget* w, const QString& text,
             const QList<QInputMethodEvent::Attribute>& formats = {}) {
  QList<QInputMethodEvent::Attribute> attributes = formats;
  attributes.append({QInputMethodEvent::Cursor, static_cast<int>(text.size()), 1, {}});
  QInputMethodEvent e(text, attributes);
  QCoreApplication::sendEvent(w, &e);
}

enum class Move {
  ClickIntoABoxWithTheInputMethodOff,
  ClickIntoAnotherBox,
  Tab,
  TheProgramSetsTheFocus
};

class CompositionOwner : public FrontEndTest, public ::testing::WithParamInterface<Move> {};

// The input method commits late (or not at all) when the focus moves under a composition: the
// text must still go to the box it was composed in, never to the box the focus moved to.
TEST_P(CompositionOwner, ACommitAfterTheFocusMovedGoesToTheBoxItWasComposedIn) {
  click(*d.name);
  d.memo->Text(u"memo");
  compose(w, QStringLiteral("やまだ"));
  settle();
  switch (GetParam()) {
    case Move::ClickIntoABoxWithTheInputMethodOff: click(*d.code); break;
    case Move::ClickIntoAnotherBox: click(*d.memo); break;
    case Move::Tab: key(Qt::Key_Tab); break;
    case Move::TheProgramSetsTheFocus:
      s.call([&] { d.memo->SetFocus(); });
      settle();
      break;
  }
  Control* landed = s.ActiveControl();
  ASSERT_NE(landed, d.name);
  const std::vector<ustring> others_before{d.code->Text(), d.amount->Text(), d.memo->Text()};
  commit(QStringLiteral("山田"));
  EXPECT_EQ(d.name->Text(), u"山田");
  EXPECT_EQ((std::vector<ustring>{d.code->Text(), d.amount->Text(), d.memo->Text()}),
            others_before);
  EXPECT_EQ(s.ActiveControl(), landed);
  // The next composition is the new box's own.
  if (landed == d.memo) {
    compose(w, QStringLiteral("め"));
    commit(QStringLiteral("目"));
    EXPECT_NE(d.memo->Text().find(u"目"), ustring::npos);
    EXPECT_EQ(d.name->Text(), u"山田");
  }
}

const char* name_of(Move m) {
  static const char* const names[] = {"ClickIntoABoxWithTheInputMethodOff", "ClickIntoAnotherBox",
                                      "Tab", "TheProgramSetsTheFocus"};
  return names[static_cast<int>(m)];
}
void PrintTo(Move m, std::ostream* os) { *os << name_of(m); }
std::string move_name(const ::testing::TestParamInfo<Move>& info) { return name_of(info.param); }

INSTANTIATE_TEST_SUITE_P(Qt, CompositionOwner,
                         ::testing::Values(Move::ClickIntoABoxWithTheInputMethodOff,
                                           Move::ClickIntoAnotherBox, Move::Tab,
                                           Move::TheProgramSetsTheFocus),
                         move_name);

// An input method asked to commit may send the text twice at once (ibus); the same text later,
// after the clerk typed on (keys it took and committed with nothing composed), is the clerk's.
TEST_F(FrontEndTest, TheSameTextCommittedAgainOnceTheClerkTypedOnIsKept) {
  click(*d.name);
  QString composing;
  fe.input_method_commit([&] {
    if (composing.isEmpty()) return;
    commit(std::exchange(composing, QString()));
  });
  composing = QStringLiteral("やまだ");
  compose(w, composing);
  settle();
  click(*d.name);  // asks the input method to commit
  ASSERT_EQ(d.name->Text(), u"やまだ");
  commit(QStringLiteral("やまだ"));  // the echo, at once
  EXPECT_EQ(d.name->Text(), u"やまだ");
  now += 1000;
  commit(QStringLiteral("やまだ"));
  EXPECT_EQ(d.name->Text(), u"やまだやまだ");
}

// Composed text may come decomposed (a kana and a combining voicing mark): one character each.
TEST_F(FrontEndTest, ADecomposedCommitIsStoredComposed) {
  click(*d.name);
  compose(w, QStringLiteral("か\u3099"));
  settle();
  commit(QStringLiteral("か\u3099"));
  EXPECT_EQ(d.name->Text(), u"が");
  // Text that reaches the window as a key no key code stands for (a compose key, a typing tool).
  QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("は\u309a"));
  QCoreApplication::sendEvent(w, &typed);
  settle();
  EXPECT_EQ(d.name->Text(), u"がぱ");
  // A typing tool that sends the kana and its mark as two keys, or an input method that commits
  // them apart.
  for (const QString& kana : {QStringLiteral("か"), QStringLiteral("ハ")}) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, kana);
    QCoreApplication::sendEvent(w, &key);
    settle();
    QKeyEvent mark(
        QEvent::KeyPress, 0, Qt::NoModifier,
        kana == QStringLiteral("か") ? QStringLiteral("\u3099") : QStringLiteral("\u309a"));
    QCoreApplication::sendEvent(w, &mark);
    settle();
  }
  EXPECT_EQ(d.name->Text(), u"がぱがパ");
  commit(QStringLiteral("さ"));
  commit(QStringLiteral("\u3099"));
  EXPECT_EQ(d.name->Text(), u"がぱがパざ");
}

TEST_F(FrontEndTest, ABoxWithTheInputMethodOffNeverTakesItsText) {
  ASSERT_EQ(s.ActiveControl(), d.code);
  ASSERT_EQ(d.code->IMEMode(), 3);
  commit(QStringLiteral("山田"));
  EXPECT_EQ(d.code->Text(), u"");
  type("12");
  EXPECT_EQ(d.code->Text(), u"12");
}

TEST_F(FrontEndTest, BoxesWithIMEMode4And3TurnTheInputMethodOnAndOff) {
  std::vector<bool> turned;
  fe.input_method_switch([&](bool on) { turned.push_back(on); });
  click(*d.name);
  click(*d.memo);  // IMEMode 0 leaves it as it is
  click(*d.code);
  click(*d.code);
  key(Qt::Key_Tab);
  EXPECT_EQ(turned, (std::vector<bool>{true, false, false}));
}

// The input method keeps a state per window: when the box's window gets the keyboard back from a
// list or dialog shown over it, the box's mode is told again (IMEMode 6 turns it on as 4 does).
TEST_F(FrontEndTest, ABoxsModeIsToldAgainWhenItsWindowGetsTheKeyboardBack) {
  std::vector<bool> turned;
  fe.input_method_switch([&](bool on) { turned.push_back(on); });
  d.name->IMEMode(6);
  click(*d.name);
  EXPECT_EQ(turned, (std::vector<bool>{true}));
  // Told only while the window holds the keyboard, every time it gets it back.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    Script script;
    script.on_box([&](QMessageBox& box) {
      turned.clear();
      QTest::keyClick(&box, Qt::Key_Return);
    });
    s.call([&] { MsgBox(u"確認", vbOKOnly); });
    settle();
    EXPECT_TRUE(script.done());
    EXPECT_EQ(s.ActiveControl(), d.name);
    w->activateWindow();  // the window system gives the window the keyboard back
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    settle();
    EXPECT_EQ(turned, (std::vector<bool>{true}));
  }
}

TEST_F(FrontEndTest, TheSegmentBeingConvertedIsDrawnAsTheInputMethodAsks) {
  click(*d.name);
  QTextCharFormat converting;
  converting.setBackground(QColor(0, 0, 160));
  converting.setForeground(Qt::white);
  QTextCharFormat rest;
  rest.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  compose(w, QStringLiteral("山田たろう"),
          {{QInputMethodEvent::TextFormat, 0, 2, converting},
           {QInputMethodEvent::TextFormat, 2, 3, rest}});
  settle();
  const QImage shot = save(w, "demo-composing-segment");
  const QRect box = rect(*d.name);
  int highlighted_columns = 0, right_of_highlight = -1;
  for (int x = box.left(); x <= box.right(); ++x)
    for (int y = box.top(); y <= box.bottom(); ++y)
      if (shot.pixelColor(x, y) == QColor(0, 0, 160)) {
        ++highlighted_columns;
        right_of_highlight = x;
        break;
      }
  // Two characters wide, from the start of the text, and not the whole composition.
  EXPECT_GT(highlighted_columns, 10);
  EXPECT_LT(right_of_highlight, box.left() + box.width() / 2);
  commit(QStringLiteral("山田太郎"));
  EXPECT_EQ(d.name->Text(), u"山田太郎");
}

// Columns of an area that hold drawn text (pixels far from the box's back colour).
std::pair<int, int> ink(const QImage& shot, const QRect& inner, QColor back) {
  int first = -1, last = -1;
  for (int x = inner.left(); x <= inner.right(); ++x)
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
      const QColor c = shot.pixelColor(x, y);
      if (std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
              std::abs(c.blue() - back.blue()) >
          200) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  return {first, last};
}

TEST_F(FrontEndTest, TextIsAlignedInItsBoxAndColoursAreConvertedFromBgr) {
  type("A123");
  key(Qt::Key_Tab);
  type("98765");
  key(Qt::Key_Tab);
  commit(QStringLiteral("山田太郎"));
  key(Qt::Key_Tab);  // leaves the boxes: no caret in the way
  const QImage shot = save(w, "demo-typed");
  const auto [cf, cl] = ink(shot, edit_area(rect(*d.code)), color(d.code->BackColor()));
  EXPECT_LT(cf, rect(*d.code).left() + 8);  // left-aligned
  const auto [af, al] = ink(shot, edit_area(rect(*d.amount)), color(d.amount->BackColor()));
  EXPECT_GT(al, rect(*d.amount).right() - 8);  // right-aligned
  EXPECT_GT(af, rect(*d.amount).center().x());
  // The column heading's back colour &H00800000& is navy.
  const QRect h = rect(d.form->get<Label>(u"Label4"));
  EXPECT_EQ(shot.pixelColor(h.left() + 4, h.center().y()), QColor(0, 0, 128));
  EXPECT_EQ(shot.pixelColor(rect(*d.code).left() + 3, rect(*d.code).bottom() - 2),
            QColor(192, 192, 192));
}

TEST_F(FrontEndTest, CaretIsThinWhileInsertingAndABlockOverTheOneCharacterTypedOver) {
  type("abc");
  key(Qt::Key_Home);
  const QColor fore = color(d.code->ForeColor()), back = color(d.code->BackColor());
  const QColor highlight = color(0x8000000D);
  const BoxText bt = box_text(*d.code, rect(*d.code), true, {}, 0);
  const QRect first(bt.layout.x_of(0), bt.layout.lines[0].y, bt.layout.x_of(1) - bt.layout.x_of(0),
                    bt.layout.line_height);
  auto share = [&](const QImage& shot, QColor c) {
    int n = 0;
    for (int x = first.left(); x <= first.right(); ++x)
      for (int y = first.top(); y <= first.bottom(); ++y) n += shot.pixelColor(x, y) == c;
    return n * 100 / (first.width() * first.height());
  };
  // Inserting: a column of the text's colour before the "a", its cell otherwise as it was.
  const QImage inserting = w->grab().toImage();
  EXPECT_EQ(inserting.pixelColor(first.left(), first.center().y()), fore);
  // One character selected, as typing over it keeps it: its cell turns into a block of the text's
  // colour with the character cut out in the box's.
  key(Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(d.code->SelLength(), 1);
  const QImage block = save(w, "demo-block-caret");
  EXPECT_GT(share(block, fore), 2 * share(inserting, fore));
  EXPECT_LT(share(block, back), share(inserting, back) / 2);
  EXPECT_GT(share(block, back), 0);
  EXPECT_EQ(share(block, highlight), 0);
  // A longer selection is highlighted.
  key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_GT(share(w->grab().toImage(), highlight), 40);
}

TEST_F(FrontEndTest, ClickMovesFocusAndPlacesTheCaretWhereTheTextIsDrawn) {
  s.clear_log();
  click(*d.name);
  EXPECT_EQ(s.ActiveControl(), d.name);
  EXPECT_TRUE(in_order(s.log(), {"MouseDown HD_Name 1 0", "LostFocus HD_Code", "GotFocus HD_Name",
                                 "MouseUp HD_Name 1 0", "Click HD_Name"}));
  // The right-aligned amount: a click between the drawn "12" and "345".
  click(*d.amount);
  type("12345");
  const BoxText bt =
      box_text(*d.amount, rect(*d.amount).translated(0, -menu_bar_height(*d.form)), false, {}, 0);
  const int between = bt.layout.x_of(2);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                    QPoint(between, rect(*d.amount).center().y()));
  settle();
  EXPECT_EQ(d.amount->SelStart(), 2);
  type("0");
  EXPECT_EQ(d.amount->Text(), u"120345");
}

TEST_F(FrontEndTest, RightClickGoesToTheModelAndOpensNoMenuOfItsOwn) {
  s.clear_log();
  QTest::mouseClick(w, Qt::RightButton, Qt::NoModifier, at(*d.name));
  settle();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(in_order(s.log(), {"MouseDown HD_Name 2 0", "MouseUp HD_Name 2 0"}));
  EXPECT_FALSE(w->acceptDrops());  // nor do dropped texts bypass the model
}

TEST_F(FrontEndTest, ClickOnALaterLineOfAMultiLineBoxPlacesTheCaretThere) {
  d.memo->Text(u"abc\r\ndefgh");
  const QRect r = rect(*d.memo);
  const BoxText bt = box_text(*d.memo, r, false, {}, 0);
  const QRect between_e_and_f = bt.layout.caret(7);
  click(*d.memo, between_e_and_f.center() - r.topLeft());
  EXPECT_EQ(s.ActiveControl(), d.memo);
  EXPECT_EQ(d.memo->SelStart(), 7);
}

TEST_F(FrontEndTest, ABoxWithoutBorderIsDrawnWithoutItsEdgeAndItsTextCloserToIt) {
  d.name->Text(u"山田");
  const QRect r = rect(*d.name);
  const QColor back = color(d.name->BackColor());
  const QRect inside = r.adjusted(2, 2, -2, -2);
  fe.refresh();
  const QImage framed = w->grab().toImage();
  d.name->BorderStyle(0);
  fe.refresh();
  const QImage bare = save(w, "demo-borderless-box");
  EXPECT_NE(framed.pixelColor(r.topLeft()), back);
  EXPECT_EQ(bare.pixelColor(r.topLeft()), back);
  EXPECT_EQ(bare.pixelColor(r.bottomRight()), back);
  EXPECT_EQ(ink(framed, inside, back).first - ink(bare, inside, back).first, 2);
  // The caret still lands where the text is drawn.
  click(*d.name, QPoint(box_text(*d.name, r, false, {}, 0).layout.x_of(1) - r.left(), 4));
  EXPECT_EQ(d.name->SelStart(), 1);
}

TEST_F(FrontEndTest, ButtonsCheckBoxesOptionsListsAndScrollBarTakeClicks) {
  type("77");
  s.clear_log();
  click(*d.execute);
  EXPECT_EQ(d.message->Text(), u"登録しました。伝票番号 77");
  EXPECT_TRUE(in_order(s.log(), {"MouseDown CM_Execute 1 0", "GotFocus CM_Execute",
                                 "MouseUp CM_Execute 1 0", "Click CM_Execute"}));
  // Let go outside the button: no click.
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at(*d.cancel));
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at(*d.cancel, {-20, -20}));
  settle();
  EXPECT_EQ(d.message->Text(), u"登録しました。伝票番号 77");

  click(*d.member);
  EXPECT_EQ(d.member->Value(), 1);
  click(*d.female, {4 + px(d.sex->Left()), 4 + px(d.sex->Top())});
  EXPECT_TRUE(d.female->Value());
  EXPECT_EQ(s.ActiveControl(), d.female);

  // The third row of the list.
  const int row = list_row_height(*d.list);
  click(*d.list, {10, 2 + 2 * row + row / 2});
  EXPECT_EQ(d.list->ListIndex(), 2);
  EXPECT_EQ(d.list->Text(), u"3  羅生門");

  // Down arrow, then the track below the thumb.
  const QRect bar = rect(*d.scroll).translated(0, -menu_bar_height(*d.form));
  const ScrollGeometry g =
      scroll_geometry(bar, d.scroll->Min(), d.scroll->Max(), d.scroll->Value());
  click(*d.scroll, g.down.center() - bar.topLeft());
  EXPECT_EQ(d.scroll->Value(), 1);
  click(*d.scroll, QPoint(bar.width() / 2, g.track.bottom() - 2 - bar.top()));
  EXPECT_EQ(d.scroll->Value(), 6);
  EXPECT_EQ(d.position->Caption(), u"位置 6");
  EXPECT_NE(s.ActiveControl(), d.scroll);  // a scroll bar click moves no focus
  save(w, "demo-clicked");
}

// F10 is the screens' end key: it reaches the form's key step like any function key, and no menu
// title takes the keyboard as a desktop's F10 would have it.
TEST_F(FrontEndTest, FTenReachesTheFormAsAKeyAndOpensNoMenu) {
  s.clear_log();
  key(Qt::Key_F10);
  EXPECT_TRUE(in_order(s.log(), {"KeyDown HD_Code 121 0", "KeyUp HD_Code 121 0"}));
  // The next key still goes to the box, not to a menu bar waiting for a title's key.
  type("e");
  EXPECT_EQ(d.code->Text(), u"e");
}

// A long list is walked by holding an arrow: it steps on, after a pause, until let go; held on
// the track, the bar pages until its thumb reaches the pointer and stops there.
TEST_F(FrontEndTest, AHeldScrollArrowOrTrackStepsOnUntilLetGo) {
  const QRect bar = rect(*d.scroll);
  auto geometry = [&] {
    return scroll_geometry(bar, d.scroll->Min(), d.scroll->Max(), d.scroll->Value());
  };
  // Holds for `rounds` short waits, the model taking every step as the program's loop would.
  auto hold = [&](int rounds) {
    for (int i = 0; i < rounds; ++i) {
      QTest::qWait(25);
      settle();
    }
  };
  const QPoint arrow = geometry().down.center();
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, arrow);
  settle();
  EXPECT_EQ(d.scroll->Value(), 1);
  hold(60);
  EXPECT_GE(d.scroll->Value(), 4);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, arrow);
  settle();
  const int let_go = d.scroll->Value();
  hold(30);
  EXPECT_EQ(d.scroll->Value(), let_go);

  s.call([&] { d.scroll->Value(0); });
  settle();
  const ScrollGeometry at_top = geometry();
  const QPoint track(bar.center().x(), at_top.track.top() + at_top.track.height() * 55 / 100);
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, track);
  hold(60);
  QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, track);
  settle();
  const ScrollGeometry g = geometry();
  EXPECT_GT(d.scroll->Value(), 5);  // more than the one page of the press
  EXPECT_LT(d.scroll->Value(), d.scroll->Max());
  EXPECT_LE(g.thumb.top(), track.y());                // not past the pointer ...
  EXPECT_NE(g.part_at(track), ScrollPart::PageDown);  // ... and no page short of it
}

TEST_F(FrontEndTest, AMultiSelectListTakesModifiedClicksAndDrawsEverySelectedEntry) {
  ListBox& l = *d.list;
  l.MultiSelect(vbMultiSelectExtended);
  const int rh = list_row_height(l);
  const QRect box = rect(l);
  const QColor highlight = color(0x8000000D);
  auto row_point = [&](int i) { return QPoint(10, 2 + i * rh + rh / 2); };
  auto click_row = [&](int i, Qt::KeyboardModifiers m) {
    QTest::mouseClick(w, Qt::LeftButton, m, at(l, row_point(i)));
    settle();
  };
  // Whether row i is drawn selected: the blank right part of the row (the text lies left).
  auto marked = [&](const QImage& shot, int i) {
    const QRect part(box.left() + box.width() / 2, box.top() + 2 + i * rh + 2, box.width() / 4,
                     rh - 4);
    int n = 0;
    for (int x = part.left(); x <= part.right(); ++x)
      for (int y = part.top(); y <= part.bottom(); ++y) n += shot.pixelColor(x, y) == highlight;
    return n * 2 > part.width() * part.height();
  };
  auto marks = [&] {
    const QImage shot = w->grab().toImage();
    std::vector<int> out;
    for (int i = 0; i < 5; ++i)
      if (marked(shot, i)) out.push_back(i);
    return out;
  };
  click_row(0, Qt::NoModifier);
  click_row(2, Qt::ControlModifier);
  EXPECT_TRUE(l.Selected(0) && l.Selected(2) && l.SelCount() == 2);
  EXPECT_EQ(marks(), (std::vector<int>{0, 2}));
  click_row(4, Qt::ShiftModifier);  // from the anchor the Ctrl+click moved
  EXPECT_EQ(l.SelCount(), 3);
  EXPECT_EQ(marks(), (std::vector<int>{2, 3, 4}));
  // The program's writes show as the user's do.
  s.call([&] {
    l.Selected(0, true);
    l.Selected(3, false);
  });
  settle();
  EXPECT_EQ(marks(), (std::vector<int>{0, 2, 4}));
  key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(l.ListIndex(), 3);
  EXPECT_EQ(marks(), (std::vector<int>{2, 3}));
  save(w, "demo-multi-select-list");
}

TEST_F(FrontEndTest, ComboBoxListDropsAndPicks) {
  Script script;
  script.on_popup([](QMenu& list) {
    ASSERT_EQ(list.actions().size(), 3);
    EXPECT_EQ(list.actions()[2]->text(), "シニア");
    save(&list, "demo-combo-list");
    list.setActiveAction(list.actions()[2]);
    QTest::keyClick(&list, Qt::Key_Return);
  });
  s.clear_log();
  click(*d.kind);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(d.kind->ListIndex(), 2);
  EXPECT_FALSE(d.kind->dropped());
  EXPECT_TRUE(in_order(s.log(), {"GotFocus CB_Kind", "Click CB_Kind"}));
}

TEST_F(FrontEndTest, MenuShortcutsTakeTheirKeysBeforeTheControl) {
  type("abc");
  s.clear_log();
  key(Qt::Key_I, Qt::ControlModifier);
  EXPECT_EQ(d.code->Text(), u"");
  EXPECT_TRUE(in_order(s.log(), {"Click MN_ClearItm"}));
  for (const auto& line : s.log()) EXPECT_NE(line, "KeyDown HD_Code 73 2");
  // A disabled entry's shortcut goes on to the control.
  s.clear_log();
  key(Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(in_order(s.log(), {"KeyDown HD_Code 68 2"}));
}

TEST_F(FrontEndTest, AltWithEitherAccessKeyOpensTheMenuAndTheEntryKeyChoosesFromIt) {
  type("xyz");
  Script script;
  script.on_popup([](QMenu& m) {
    QStringList texts;
    for (QAction* a : m.actions()) texts << a->text();
    EXPECT_EQ(texts, QStringList({"項目初期化(&I&ｱ)\tCtrl+I", "", "貼り付け(&P&ﾊ)\tCtrl+V"}));
    EXPECT_FALSE(m.actions()[2]->isEnabled());  // the title's Click ran before the list showed
    save(&m, "demo-edit-menu");
    QKeyEvent kana(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("ｱ"));
    QCoreApplication::sendEvent(&m, &kana);
  });
  s.clear_log();
  key(Qt::Key_E, Qt::AltModifier);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(d.code->Text(), u"");
  EXPECT_TRUE(in_order(s.log(), {"Click MN_EditMn", "Click MN_ClearItm"}));
  EXPECT_EQ(count(s.log(), "Click MN_EditMn"), 1);
  for (const auto& line : s.log())
    EXPECT_EQ(line.find("KeyDown HD_Code 69"), std::string::npos) << line;

  // The title's half-width kana key works as well as its letter; the end entry ends the program.
  script.on_popup([](QMenu& m) { QTest::keyClick(&m, Qt::Key_Return); });
  QKeyEvent alt_kana(QEvent::KeyPress, Qt::Key_unknown, Qt::AltModifier, QStringLiteral("ｼ"));
  QCoreApplication::sendEvent(w, &alt_kana);
  settle();
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(w->isVisible());
}

TEST_F(FrontEndTest, ChoosingWithTheMouseRaisesTheTitlesClickOnce) {
  Script script;
  script.on_popup([](QMenu& m) {
    QAction* run = m.actions()[0];
    QTest::mouseClick(&m, Qt::LeftButton, Qt::NoModifier, m.actionGeometry(run).center());
  });
  s.clear_log();
  const auto titles = menu_titles(*d.form, w->width());
  ASSERT_EQ(titles[2].title, d.operate_title);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, titles[2].rect.center());
  settle();
  EXPECT_TRUE(script.done());
  EXPECT_EQ(count(s.log(), "Click MN_Oprt"), 1);
  EXPECT_EQ(count(s.log(), "Click MN_Execute"), 1);
  EXPECT_TRUE(in_order(s.log(), {"Click MN_Oprt", "Click MN_Execute"}));
}

// A caption with both access keys and a shortcut shows whole: drawn as it is in a list as wide as
// anyone could want.
TEST_F(FrontEndTest, AMenuIsAsWideAsItsLongestCaptionAndShortcut) {
  MenuItem& help = d.form->add_menu(u"MN_HelpTitle", u"ヘルプ(&H&ﾍ)");
  d.form->add_menu(u"MN_Help", u"操作法(&H&ｿ)...", &help, {VK_F1, CtrlMask});
  fe.refresh();
  QImage as_shown, wide;
  Script script;
  script.on_popup([&](QMenu& m) {
    QCoreApplication::processEvents();
    // The caption's part of the entry: left of where the shortcut is drawn.
    const QRect entry = m.actionGeometry(m.actions()[0]);
    const int caption =
        entry.width() - m.fontMetrics().horizontalAdvance(QStringLiteral("Ctrl+F1")) - 16;
    as_shown = m.grab(QRect(entry.left(), entry.top(), caption, entry.height())).toImage();
    m.setFixedWidth(m.width() + 300);
    QCoreApplication::processEvents();
    wide = m.grab(QRect(entry.left(), entry.top(), caption, entry.height())).toImage();
    QTest::keyClick(&m, Qt::Key_Escape);
  });
  key(Qt::Key_H, Qt::AltModifier);
  EXPECT_TRUE(script.done());
  ASSERT_FALSE(as_shown.isNull());
  EXPECT_EQ(as_shown, wide);
}

TEST_F(FrontEndTest, AltAloneGivesTheMenuBarTheKeyboard) {
  Script script;
  script.on_popup([](QMenu& m) { QTest::keyClick(&m, Qt::Key_Right); });  // on to the next title
  script.on_popup([](QMenu& m) {
    EXPECT_EQ(m.actions()[0]->text(), "登録／実行(&E&ﾄ)\tF12");
    QTest::keyClick(&m, Qt::Key_Escape);
  });
  s.clear_log();
  key(Qt::Key_Alt);
  key(Qt::Key_Right);
  key(Qt::Key_Return);
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(in_order(s.log(), {"Click MN_EditMn", "Click MN_Oprt"}));
  EXPECT_EQ(s.ActiveControl(), d.code);  // menus raise no focus events
  type("k");
  EXPECT_EQ(d.code->Text(), u"k");  // and the keyboard is back with the form
}

TEST_F(FrontEndTest, MessageBoxShowsStandardIconButtonsAndLines) {
  type("42");
  Script script;
  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), "確認");
    EXPECT_EQ(box.text(), "この内容で登録しますか？\n伝票番号: 42");
    EXPECT_EQ(box.icon(), QMessageBox::Question);
    QStringList buttons;
    for (QAbstractButton* b : box.buttons()) buttons << b->text();
    EXPECT_TRUE(buttons.contains("はい(&Y)"));
    EXPECT_TRUE(buttons.contains("いいえ(&N)"));
    EXPECT_EQ(buttons.size(), 2);
    save(&box, "demo-message-box");
    QTest::keyClick(&box, Qt::Key_N);  // the access letter alone answers
  });
  s.clear_log();
  key(Qt::Key_F5);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(d.answer, vbNo);
  EXPECT_EQ(d.message->Text(), u"いいえ が選ばれました。");
  EXPECT_TRUE(in_order(s.log(), {"Click MN_Confirm",
                                 "MsgBox 36 確認: この内容で登録しますか？\\n伝票番号: 42 = 7"}));
}

TEST_F(FrontEndTest, AltAccessKeyOfAButtonPressesIt) {
  type("5");
  key(Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(d.message->Text(), u"登録しました。伝票番号 5");
  key(Qt::Key_Escape);  // the cancel button
  EXPECT_EQ(d.message->Text(), u"取り消しました。");
  EXPECT_EQ(d.code->Text(), u"");
}

TEST_F(FrontEndTest, TimersTickFromQtsLoopUntilTheProgramEnds) {
  fe.clock(nullptr);  // real time
  int ticks = 0;
  d.timer->Interval(10);
  d.timer->on_timer = [&] {
    if (++ticks == 3) End();
  };
  fe.run();
  EXPECT_EQ(ticks, 3);
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(w->isVisible());
}

TEST_F(FrontEndTest, TimerTicksComeWithTheClock) {
  now = 999;
  settle();
  EXPECT_EQ(d.ticks, 0);
  now = 1000;
  settle();
  now = 2000;
  settle();
  EXPECT_EQ(d.ticks, 2);
  EXPECT_EQ(d.clock->Caption(), u"経過 2 秒");
}

TEST_F(FrontEndTest, ModalFormRunsItsOwnLoopAndBlocksTheMainWindow) {
  Form& pick = s.create_form(u"FR_Pick");
  pick.Caption(u"候補の一覧");
  pick.Move(900, 1500, 3000, 2400);
  pick.control_box = false;
  pick.min_button = pick.max_button = pick.sizable = false;
  auto& list = pick.add<ListBox>(u"SL_List");
  list.Move(120, 120, 2700, 1500);
  for (const char16_t* e : {u"一般", u"学生", u"シニア"}) list.AddItem(e);
  auto& ok = pick.add<CommandButton>(u"CM_SelectCm");
  ok.Move(120, 1740, 1812, 372);
  ok.Caption(u"選択完了(Enter)");
  ok.font().size = 9.75;
  ok.Default(true);
  ustring picked;
  ok.on_click = [&] {
    picked = list.Text();
    pick.Hide();
  };
  Script script;
  script.step([&] { return fe.window(pick) && fe.window(pick)->isVisible(); },
              [&] {
                QWidget* pw = fe.window(pick);
                EXPECT_EQ(pw->windowModality(), Qt::ApplicationModal);
                EXPECT_FALSE(pw->windowFlags() & Qt::WindowCloseButtonHint);
                EXPECT_EQ(pw->size(), QSize(200, 160));
                QTest::keyClick(w, Qt::Key_A);  // the main window is behind the modal form
                QTest::keyClick(pw, Qt::Key_Down);
                QTest::keyClick(pw, Qt::Key_Down);
                save(pw, "demo-modal");
                QTest::keyClick(pw, Qt::Key_Return);
              });
  s.clear_log();
  s.call([&] { pick.Show(vbModal); });
  settle();
  EXPECT_TRUE(script.done());
  EXPECT_EQ(picked, u"学生");
  EXPECT_EQ(d.code->Text(), u"");
  EXPECT_FALSE(fe.window(pick)->isVisible());
  EXPECT_EQ(s.ActiveControl(), d.code);
  EXPECT_TRUE(in_order(s.log(), {"LostFocus HD_Code", "GotFocus SL_List", "Click SL_List",
                                 "Click CM_SelectCm", "GotFocus HD_Code"}));
}

TEST_F(FrontEndTest, ModelessListHandsItsPickBackOnDoubleClick) {
  Form& videos = s.create_form(u"FR_Videos");
  videos.Caption(u"ビデオの一覧");
  videos.Move(4410, 4230, 5040, 2490);
  videos.control_box = false;
  auto& list = videos.add<ListBox>(u"SL_List");
  list.Move(180, 420, 4695, 1470);
  for (const char16_t* e : {u"七人の侍      00000001", u"東京物語      00000002"}) list.AddItem(e);
  list.on_dbl_click = [&] {
    d.code->Text(text::Right(list.Text(), 8));
    d.code->SetFocus();
  };
  s.call([&] { videos.Show(); });
  settle();
  QWidget* vw = fe.window(videos);
  ASSERT_NE(vw, nullptr);
  EXPECT_EQ(vw->windowModality(), Qt::NonModal);
  EXPECT_EQ(s.ActiveForm(), &videos);
  s.clear_log();
  const QPoint second(px(180) + 10, px(420) + 2 + list_row_height(list) + 3);
  // As the window system delivers a double click: press, release, double press, release.
  QTest::mouseClick(vw, Qt::LeftButton, Qt::NoModifier, second);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, second, vw->mapToGlobal(second), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(vw, &dbl);
  QTest::mouseRelease(vw, Qt::LeftButton, Qt::NoModifier, second);
  settle();
  EXPECT_EQ(d.code->Text(), u"00000002");
  EXPECT_EQ(s.ActiveControl(), d.code);
  EXPECT_TRUE(vw->isVisible());  // stays open beside the form
  EXPECT_TRUE(in_order(
      s.log(), {"Click SL_List", "DblClick SL_List", "LostFocus SL_List", "GotFocus HD_Code"}));
}

// A list without caption or control box shown modally: a popup of the window it opened over,
// which takes the mouse (a click picks, a double click chooses) and is gone with the keyboard back
// in that window once hidden.
TEST_F(FrontEndTest, AFramelessModalListIsAPopupOfItsOwnerThatTakesTheMouse) {
  Form& types = s.create_form(u"frmTypeNm");
  types.Caption(u"");
  types.control_box = types.min_button = types.max_button = types.sizable = false;
  types.Move(1500, 1500, 810, 1635);
  auto& list = types.add<ListBox>(u"SL_List");
  list.Move(0, 0, 810, 1005);
  for (const char16_t* e : {u"数値", u"コード", u"日付"}) list.AddItem(e);
  auto& cancel = types.add<CommandButton>(u"CM_NoSelect");
  cancel.Move(0, 1320, 810, 315);
  cancel.Cancel(true);
  cancel.on_click = [&] { types.Hide(); };
  ustring chosen;
  list.on_dbl_click = [&] {
    chosen = list.Text();
    types.Hide();
  };
  const auto row = [&](int i) { return QPoint(20, 2 + i * list_row_height(list) + 3); };
  Script script;
  script.step([&] { return fe.window(types) && fe.window(types)->isVisible(); },
              [&] {
                QWidget* tw = fe.window(types);
                EXPECT_EQ(tw->windowType(), Qt::Popup);
                EXPECT_EQ(QApplication::activePopupWidget(), tw);
                QTest::mouseClick(tw, Qt::LeftButton, Qt::NoModifier, row(2));
                QCoreApplication::processEvents();
                save(tw, "demo-type-list");
                QTest::mouseClick(tw, Qt::LeftButton, Qt::NoModifier, row(1));
                QMouseEvent dbl(QEvent::MouseButtonDblClick, row(1), tw->mapToGlobal(row(1)),
                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(tw, &dbl);
                QTest::mouseRelease(tw, Qt::LeftButton, Qt::NoModifier, row(1));
              });
  s.clear_log();
  s.call([&] { types.Show(vbModal); });
  settle();
  EXPECT_TRUE(script.done());
  EXPECT_EQ(chosen, u"コード");
  EXPECT_TRUE(in_order(s.log(), {"Click SL_List", "Click SL_List", "DblClick SL_List"}));
  EXPECT_FALSE(fe.window(types)->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(s.ActiveControl(), d.code);
  type("7");
  EXPECT_EQ(d.code->Text(), u"7");
}

// A modal form with a caption stands over the window it was shown from, as its transient.
TEST_F(FrontEndTest, AModalFormIsTransientForTheWindowItWasShownOver) {
  Form& dialog = s.create_form(u"FR_Dialog");
  dialog.Caption(u"設定");
  dialog.control_box = false;
  auto& close = dialog.add<CommandButton>(u"CM_Close");
  close.Cancel(true);
  close.on_click = [&] { dialog.Hide(); };
  Script script;
  script.step([&] { return fe.window(dialog) && fe.window(dialog)->isVisible(); },
              [&] {
                QWidget* dw = fe.window(dialog);
                ASSERT_NE(dw->windowHandle(), nullptr);
                EXPECT_EQ(dw->windowHandle()->transientParent(), w->windowHandle());
                QTest::keyClick(dw, Qt::Key_Escape);
              });
  s.call([&] { dialog.Show(vbModal); });
  settle();
  EXPECT_TRUE(script.done());
  EXPECT_FALSE(fe.window(dialog)->isVisible());
  EXPECT_EQ(s.ActiveForm(), d.form);
}

TEST_F(FrontEndTest, DoEventsLetsTheWindowsAndTimersRun) {
  d.execute->on_click = [&] {
    d.message->Text(u"待っています");
    while (d.ticks == 0) DoEvents();
    d.message->Text(u"届きました");
  };
  now = 5000;
  click(*d.execute);
  EXPECT_EQ(d.ticks, 1);
  EXPECT_EQ(d.message->Text(), u"届きました");
}

TEST_F(FrontEndTest, AHelpFileItCannotShowIsNamedWithoutItsFolder) {
  Script script;
  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "ヘルプ ファイル AppOprtH.hlp (項目 200) はこの環境では表示できません。");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  fe.show_help(u"/home/clerk/kobix\\AppOprtH.hlp", 200);
  EXPECT_TRUE(script.done());
}

TEST_F(FrontEndTest, FileDialogAnswersThePathChosen) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("売上.VBP"));
  QFile(path).open(QIODevice::WriteOnly);
  auto& dialog = d.form->add<CommonDialog>(u"CD_Open");
  dialog.DialogTitle = u"プロジェクトを開く";
  dialog.Filter = u"プロジェクト (*.vbp)|*.vbp";
  dialog.FileName = ustr(dir.path()) + u"/";
  Script script;
  script.step(
      [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
      [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        EXPECT_EQ(dlg->windowTitle(), "プロジェクトを開く");
        EXPECT_EQ(dlg->nameFilters(), QStringList({"プロジェクト (*.vbp) (*.vbp *.VBP)"}));
        dlg->selectFile(path);
        static_cast<QDialog*>(dlg)->accept();  // as the Open button does
      });
  s.call([&] { dialog.ShowOpen(); });
  settle();
  EXPECT_TRUE(script.done());
  EXPECT_EQ(dialog.FileName, ustr(path));
}

TEST_F(FrontEndTest, FileDialogOpensInItsInitDir) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto& dialog = d.form->add<CommonDialog>(u"CD_Open");
  dialog.DialogTitle = u"プロジェクトを開く";
  dialog.InitDir = ustr(dir.path());
  Script script;
  script.step(
      [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
      [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        EXPECT_EQ(dlg->directory().absolutePath(), QDir(dir.path()).absolutePath());
        static_cast<QDialog*>(dlg)->reject();
      });
  s.call([&] { dialog.ShowOpen(); });
  settle();
  EXPECT_TRUE(script.done());
}

TEST_F(FrontEndTest, WindowKeepsTheFormsDecorationsAndSize) {
  EXPECT_EQ(w->windowTitle(), "見本画面");
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_EQ(w->size(), QSize(440, 331 + menu_bar_height(*d.form)));
  // The user resizes the window: the model learns the new client size.
  s.clear_log();
  w->resize(600, 400 + menu_bar_height(*d.form));
  settle();
  EXPECT_EQ(d.form->Width(), 9000);
  EXPECT_EQ(d.form->Height(), 6000);
  EXPECT_TRUE(in_order(s.log(), {"Resize FR_Demo"}));
  // The program moves a caption and a size: the window follows.
  d.form->Caption(u"別の題");
  d.form->Width(6000);
  fe.refresh();
  EXPECT_EQ(w->windowTitle(), "別の題");
  EXPECT_EQ(w->width(), 400);
}

// A point of the client area that no control covers.
QPoint bare_point(const Form& f) {
  const auto placed = stacking(f);
  for (int y = px(f.Height()) - 2; y > 0; y -= 4)
    for (int x = px(f.Width()) - 2; x > 0; x -= 4)
      if (!control_at(placed, QPoint(x, y))) return QPoint(x, y + menu_bar_height(f));
  return {};
}

TEST_F(FrontEndTest, ClickOnTheBareFormRaisesItsClickAndActivatesIt) {
  Form& other = s.create_form(u"FR_Other");
  other.add<TextBox>(u"TX_Other");
  s.call([&] { other.Show(); });
  settle();
  ASSERT_EQ(s.ActiveForm(), &other);
  s.clear_log();
  const QPoint bare = bare_point(*d.form);
  ASSERT_FALSE(bare.isNull());
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, bare);
  settle();
  EXPECT_EQ(s.ActiveControl(), d.code);
  EXPECT_TRUE(in_order(s.log(), {"Deactivate FR_Other", "Activate FR_Demo", "LostFocus TX_Other",
                                 "GotFocus HD_Code", "Click FR_Demo"}));
  EXPECT_EQ(QApplication::activeWindow(), w);
}

TEST_F(FrontEndTest, TheUserActivatingAWindowMovesTheFocusButTheFrontEndsOwnShowingDoesNot) {
  Form& other = s.create_form(u"FR_Other");
  other.add<TextBox>(u"TX_Other");
  // The program shows a form beside it and keeps the focus where it was.
  s.clear_log();
  s.call([&] {
    other.Show();
    d.code->SetFocus();
  });
  settle();
  QWidget* ow = fe.window(other);
  ASSERT_NE(ow, nullptr);
  EXPECT_TRUE(ow->isVisible());
  EXPECT_EQ(s.ActiveForm(), d.form);
  EXPECT_EQ(count(s.log(), "Activate FR_Other"), 0);
  EXPECT_EQ(QApplication::activeWindow(), w);
  // The user switches to it and back.
  s.clear_log();
  ow->activateWindow();
  settle();
  EXPECT_EQ(s.ActiveForm(), &other);
  EXPECT_EQ(s.ActiveControl(), other.control(u"TX_Other"));
  w->activateWindow();
  settle();
  EXPECT_EQ(s.ActiveControl(), d.code);
  EXPECT_EQ(s.log(), (std::vector<std::string>{"Deactivate FR_Demo", "Activate FR_Other",
                                               "LostFocus HD_Code", "GotFocus TX_Other",
                                               "Deactivate FR_Other", "Activate FR_Demo",
                                               "LostFocus TX_Other", "GotFocus HD_Code"}));
}

TEST_F(FrontEndTest, MinimiseMaximiseAndRestoreReachTheModel) {
  Form& other = s.create_form(u"FR_Other");
  other.Move(300, 300, 4500, 3000);
  other.on_resize = [&] { s.note("state " + std::to_string(other.WindowState())); };
  s.call([&] { other.Show(); });
  settle();
  QWidget* ow = fe.window(other);
  ASSERT_NE(ow, nullptr);
  s.clear_log();
  ow->showMaximized();
  settle();
  EXPECT_EQ(other.WindowState(), vbMaximized);
  EXPECT_EQ(other.Width(), 4500);  // the form keeps its own size for its restoring
  ow->showNormal();
  settle();
  EXPECT_EQ(other.WindowState(), vbNormal);
  EXPECT_EQ(ow->size(), QSize(300, 200));
  ow->showMinimized();
  settle();
  // The program restores it: the window follows and no command of the user's comes back.
  s.call([&] { other.WindowState(vbNormal); });
  settle();
  EXPECT_FALSE(ow->isMinimized());
  EXPECT_EQ(s.log(),
            (std::vector<std::string>{"Resize FR_Other", "state 2", "Resize FR_Other", "state 0",
                                      "Resize FR_Other", "state 1", "Resize FR_Other", "state 0"}));
}

// With a control box the desktop's close is the system menu's; without one the window manager's
// close (which some draw anyway) is the form's end command, whose question may keep it.
TEST_F(FrontEndTest, TheDesktopsCloseIsTheSystemMenusCloseOrTheFormsEndCommand) {
  for (const bool control_box : {true, false}) {
    SCOPED_TRACE(control_box ? "with a control box" : "without a control box");
    Form& other = s.create_form(control_box ? u"FR_Boxed" : u"FR_Bare");
    other.control_box = control_box;
    std::vector<std::string> heard;
    other.on_query_unload = [&](int& cancel, int mode) {
      heard.push_back("QueryUnload " + std::to_string(mode));
      cancel = heard.size() == 1;  // refuses once
    };
    other.on_close_command = [&] {
      heard.push_back("end command");
      if (heard.size() == 2) other.Unload();  // goes the second time
    };
    s.call([&] { other.Show(); });
    settle();
    QWidget* ow = fe.window(other);
    ASSERT_NE(ow, nullptr);
    EXPECT_EQ(static_cast<bool>(ow->windowFlags() & Qt::WindowCloseButtonHint), control_box);
    ow->close();
    settle();
    EXPECT_TRUE(other.loaded());
    EXPECT_TRUE(ow->isVisible());
    ow->close();
    settle();
    const std::vector<std::string> want =
        control_box ? std::vector<std::string>{"QueryUnload 0", "QueryUnload 0"}
                    : std::vector<std::string>{"end command", "end command", "QueryUnload 1"};
    EXPECT_EQ(heard, want);
    EXPECT_FALSE(other.loaded());
    EXPECT_FALSE(ow->isVisible());
  }
}

// ---- the termination signals ----

struct Termination {
  int signal;
  const char* name;
};
void PrintTo(const Termination& t, std::ostream* os) { *os << t.name; }
std::string termination_name(const ::testing::TestParamInfo<Termination>& info) {
  return info.param.name;
}

class TerminationSignal : public FrontEndTest, public ::testing::WithParamInterface<Termination> {};

// The task manager's close: every form is asked with vbAppTaskManager, one without a control box
// too, then all unload and the program ends.
TEST_P(TerminationSignal, EndsTheProgramThroughEveryFormsQueryUnloadWithTheTaskManagersMode) {
  Form& bare = s.create_form(u"FR_Bare");
  bare.control_box = false;
  std::vector<std::string> asked;
  d.form->on_query_unload = [&](int&, int mode) {
    asked.push_back("main " + std::to_string(mode));
  };
  bare.on_query_unload = [&](int&, int mode) { asked.push_back("bare " + std::to_string(mode)); };
  s.call([&] { bare.Show(); });
  settle();
  QWidget* bw = fe.window(bare);
  ASSERT_NE(bw, nullptr);
  ASSERT_EQ(raise(GetParam().signal), 0);
  EXPECT_FALSE(s.ended());  // nothing of the model runs inside the handler
  settle();
  EXPECT_EQ(asked, (std::vector<std::string>{"main 3", "bare 3"}));
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(bare.loaded());
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(bw->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Qt, TerminationSignal,
                         ::testing::Values(Termination{SIGTERM, "Terminate"},
                                           Termination{SIGHUP, "HangUp"}),
                         termination_name);

TEST_F(FrontEndTest, AFormThatRefusesATerminationSignalKeepsTheProgramRunning) {
  int asked = 0;
  d.form->on_query_unload = [&](int& cancel, int) {
    ++asked;
    cancel = 1;
  };
  ASSERT_EQ(raise(SIGTERM), 0);
  settle();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(s.ended());
  EXPECT_TRUE(d.form->loaded());
  EXPECT_TRUE(w->isVisible());
  type("7");
  EXPECT_EQ(d.code->Text(), u"7");  // and it still takes the keyboard
}

// A second signal while the forms are being asked (a QueryUnload that lets events run) is the
// same request: no form is asked twice.
TEST_F(FrontEndTest, ASignalWhileTheFormsAreBeingAskedAsksNoFormAgain) {
  int asked = 0;
  d.form->on_query_unload = [&](int&, int) {
    if (++asked > 1) return;
    ASSERT_EQ(raise(SIGTERM), 0);
    s.DoEvents();
  };
  ASSERT_EQ(raise(SIGTERM), 0);
  settle();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(s.ended());
}

// What waits for the user's answer: the program's box or file dialog, or a note of the front
// end's own (a help file it cannot show).
enum class Waiting { MessageBox, FileDialog, HelpNote };
const char* name_of(Waiting what) {
  static const char* const names[] = {"MessageBox", "FileDialog", "HelpNote"};
  return names[static_cast<int>(what)];
}
void PrintTo(Waiting what, std::ostream* os) { *os << name_of(what); }
std::string waiting_name(const ::testing::TestParamInfo<Waiting>& info) {
  return name_of(info.param);
}

class SignalWhileWaiting : public FrontEndTest, public ::testing::WithParamInterface<Waiting> {};

// The question cannot be asked while a box or a dialog waits for its answer: the request is
// dropped and the program goes on; a later one ends it.
TEST_P(SignalWhileWaiting, TheProgramGoesOnAndALaterSignalEndsIt) {
  int asked = 0;
  d.form->on_query_unload = [&](int&, int) { ++asked; };
  auto& dialog = d.form->add<CommonDialog>(u"CD_Open");
  Script script;
  script.step([] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; },
              [&] {
                ASSERT_EQ(raise(SIGTERM), 0);
                QCoreApplication::processEvents();
                EXPECT_EQ(asked, 0);
                EXPECT_FALSE(s.ended());
                qobject_cast<QDialog*>(QApplication::activeModalWidget())->reject();
              });
  s.call([&] {
    switch (GetParam()) {
      case Waiting::MessageBox: s.MsgBox(u"お待ちください。"); break;
      case Waiting::FileDialog: dialog.ShowOpen(); break;
      case Waiting::HelpNote: s.host()->show_help(u"AppOprtH.hlp", 200); break;
    }
  });
  settle();
  EXPECT_TRUE(script.done());
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(s.ended());
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(raise(SIGTERM), 0);
  settle();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(s.ended());
}

INSTANTIATE_TEST_SUITE_P(Qt, SignalWhileWaiting,
                         ::testing::Values(Waiting::MessageBox, Waiting::FileDialog,
                                           Waiting::HelpNote),
                         waiting_name);

// An open menu runs a loop of its own: it closes, so no menu stands over the ended program.
TEST_F(FrontEndTest, ATerminationSignalClosesAnOpenMenuAndEndsTheProgram) {
  Script script;
  script.on_popup([](QMenu&) { ASSERT_EQ(raise(SIGTERM), 0); });
  const auto titles = menu_titles(*d.form, w->width());
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, titles[2].rect.center());
  settle();
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_FALSE(w->isVisible());
}

volatile std::sig_atomic_t signals_seen = 0;
void count_signal(int) { signals_seen = signals_seen + 1; }

// The front end takes the signals only while it stands, and leaves one the process was told to
// ignore (nohup) ignored.
TEST(FrontEndSignals, EarlierHandlersComeBackAtItsEndAndAnIgnoredSignalStaysIgnored) {
  struct sigaction counting {
  }, ignoring{}, term_before{}, hup_before{}, seen{};
  counting.sa_handler = count_signal;
  sigemptyset(&counting.sa_mask);
  ignoring.sa_handler = SIG_IGN;
  sigemptyset(&ignoring.sa_mask);
  ASSERT_EQ(sigaction(SIGTERM, &counting, &term_before), 0);
  ASSERT_EQ(sigaction(SIGHUP, &ignoring, &hup_before), 0);
  {
    Session s;
    FrontEnd fe(s);
    sigaction(SIGTERM, nullptr, &seen);
    EXPECT_NE(seen.sa_handler, count_signal);
    sigaction(SIGHUP, nullptr, &seen);
    EXPECT_EQ(seen.sa_handler, SIG_IGN);
  }
  sigaction(SIGTERM, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, count_signal);
  signals_seen = 0;
  raise(SIGTERM);
  EXPECT_EQ(signals_seen, 1);
  sigaction(SIGHUP, nullptr, &seen);
  EXPECT_EQ(seen.sa_handler, SIG_IGN);
  sigaction(SIGTERM, &term_before, nullptr);
  sigaction(SIGHUP, &hup_before, nullptr);
}

TEST_F(FrontEndTest, AChangeIsDrawnAgainWhereItShowsAndNothingIsDrawnWithoutOne) {
  test::PaintLog log(w);
  settle();
  log.paints.clear();
  // The window left alone: the loop's turns draw nothing.
  for (int i = 0; i < 5; ++i) {
    fe.refresh();
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(log.paints.empty()) << log.paints.size() << " paints without a change";
  const struct {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"typing", [&] { type("a1b"); }},
      {"the caret", [&] { key(Qt::Key_Left); }},
      {"a selection", [&] { key(Qt::Key_Home, Qt::ShiftModifier); }},
      {"a character typed over it", [&] { type("Z"); }},
      {"the focus moving on", [&] { key(Qt::Key_Tab); }},
      {"the focus moving back", [&] { key(Qt::Key_Backtab, Qt::ShiftModifier); }},
      {"a caption written",
       [&] {
         s.call([&] { d.clock->Caption(u"12:34"); });
         settle();
       }},
      {"a colour written",
       [&] {
         s.call([&] { d.memo->BackColor(0x00C0FFFF); });
         settle();
       }},
      {"a box disabled",
       [&] {
         s.call([&] { d.amount->Enabled(false); });
         settle();
       }},
      {"a box hidden",
       [&] {
         s.call([&] { d.name->Visible(false); });
         settle();
       }},
      {"a box moved",
       [&] {
         s.call([&] { d.memo->Left(d.memo->Left() + 300); });
         settle();
       }},
      {"a list entry chosen",
       [&] {
         s.call([&] { d.list->ListIndex(1); });
         settle();
       }},
      {"the scroll bar moved",
       [&] {
         s.call([&] { d.scroll->Value(d.scroll->Value() + 5); });
         settle();
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    log.paints.clear();
    step.act();
    ASSERT_FALSE(log.paints.empty());
    for (const QRegion& r : log.paints)
      EXPECT_FALSE(QRegion(w->rect()).subtracted(r).isEmpty()) << "the whole window";
    EXPECT_TRUE(test::drawn_as_whole(w));
    log.paints.clear();
    fe.refresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.paints.empty());
  }
}

// The window draws again only what the model marked changed: every kind of write must still reach
// the screen, which then shows what a whole paint draws, and nothing is drawn again after it.
TEST_F(FrontEndTest, EveryKindOfWriteReachesTheScreen) {
  test::PaintLog log(w);
  auto& ruler = d.form->get<Line>(u"Line1");
  ASSERT_EQ(s.ActiveControl(), d.code);  // its selection shows
  const struct {
    const char* what;
    std::function<void()> write;
  } writes[] = {
      {"a font written in place", [&] { d.name->font().size = 15; }},
      {"a box's text", [&] { d.name->Text(u"山田太郎"); }},
      {"its alignment", [&] { d.name->Alignment(vbRightJustify); }},
      {"its border", [&] { d.name->BorderStyle(0); }},
      {"multi-line", [&] { d.amount->MultiLine(true); }},
      {"the program's text in the focused box", [&] { d.code->Text(u"12345"); }},
      {"its selection",
       [&] {
         d.code->SelStart(1);
         d.code->SelLength(3);
       }},
      {"text put over it", [&] { d.code->SelText(u"x"); }},
      {"a label's alignment", [&] { d.position->Alignment(vbRightJustify); }},
      {"its colour", [&] { d.position->ForeColor(0x00C000); }},
      {"made opaque", [&] { d.position->transparent(false); }},
      {"a check box ticked", [&] { d.member->Value(1); }},
      {"its box put on the right", [&] { d.member->Alignment(vbRightJustify); }},
      {"an option chosen", [&] { d.male->Value(true); }},
      {"the other chosen, the first cleared", [&] { d.female->Value(true); }},
      {"an option taken out of its frame", [&] { d.female->Container(nullptr); }},
      {"an entry added in view", [&] { d.list->AddItem(u"0  蜘蛛巣城", 0); }},
      {"an entry removed", [&] { d.list->RemoveItem(1); }},
      {"entries selected",
       [&] {
         d.list->MultiSelect(vbMultiSelectSimple);
         d.list->Selected(2, true);
       }},
      {"the list cleared", [&] { d.list->Clear(); }},
      {"a combo box's choice", [&] { d.kind->ListIndex(2); }},
      {"the scroll bar's range", [&] { d.scroll->Min(-20); }},
      {"the default button moved", [&] { d.cancel->Default(true); }},
      {"a menu title disabled", [&] { d.operate_title->Enabled(false); }},
      {"a menu title's caption", [&] { d.edit_title->Caption(u"修正(&E&ﾍ)"); }},
      {"the form's ground", [&] { d.form->BackColor(0xE0E0E0); }},
      {"a line's end", [&] { ruler.X2 = 3000; }},
      {"a line's colour", [&] { ruler.BorderColor = 0x0000FF; }},
      {"a box moved over the list",
       [&] { d.memo->Move(d.list->Left() + 600, d.list->Top() + 300); }},
      {"the list brought over it", [&] { d.list->ZOrder(0); }},
      {"the box brought back", [&] { d.memo->ZOrder(0); }},
  };
  for (const auto& step : writes) {
    SCOPED_TRACE(step.what);
    log.paints.clear();
    s.call(step.write);
    settle();
    ASSERT_FALSE(log.paints.empty());
    EXPECT_TRUE(test::drawn_as_whole(w));
    log.paints.clear();
    fe.refresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(log.paints.empty());
  }
}

TEST_F(FrontEndTest, StartUpScreenshotShowsTheCaptionsInTheirColours) {
  const QImage shot = save(w, "demo-start");
  // The caption "伝票番号" is drawn in dark red on the grey form: glyphs, not empty boxes.
  EXPECT_GT(test::colour_pixels(shot, *d.form, 240, 180, 1092, 252, test::dark_red), 60);
}

}  // namespace
}  // namespace qx::qt
