// Walnu's name typed through an input method in a real (offscreen) window: a fake input method
// sends what fcitx5 and ibus with mozc send (compositions, modifiers let through while composing,
// commits on request, a commit twice, Latin, kana the code page has only in katakana), and the
// name and its reading must hold what was typed. The desktop's clipboard and the input method's
// mode after a pick from the list are tried here too.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "apps/common/tests/qt_program_window.h"
#include "apps/customer/sample_data.h"
#include "apps/customer/walnu.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/convert.h"
#include "platform/qt/view.h"
#include "platform/text/text.h"

namespace qx::customer {
namespace {

namespace fm = qx::forms;

// One thing the input method sends or lets through.
struct Step {
  enum Kind { Compose, Commit, Press, Release, Key, ClickName } kind;
  const char16_t* text = u"";
  Qt::Key key = Qt::Key_unknown;
};
Step Compose(const char16_t* t) { return {Step::Compose, t}; }
Step Commit(const char16_t* t) { return {Step::Commit, t}; }
Step Press(Qt::Key k) { return {Step::Press, u"", k}; }
Step Release(Qt::Key k) { return {Step::Release, u"", k}; }
Step Key(Qt::Key k) { return {Step::Key, u"", k}; }  // a key the input method passes on whole
Step ClickName() { return {Step::ClickName}; }       // a click into the name box itself

// How the input method answers the front end's request to commit: fcitx5 commits once, ibus's
// module commits and its engine commits the same text again a moment later.
enum class Commits { Once, Twice };

class QtWalnuInputMethod : public qx::apps::test::ProgramWindowTest<Walnu> {
 protected:
  QtWalnuInputMethod() : ProgramWindowTest("qt-walnu-ime", WriteSampleData) {}

  // Starts Walnu with the cursor in the name box of a new customer.
  void StartInName(Commits commits = Commits::Once) {
    fe.input_method_commit([this, commits] {
      ++commit_requests;
      if (preedit.isEmpty()) return;
      send_commit(preedit);
      if (commits == Commits::Twice) {
        auto* again = new QInputMethodEvent;
        again->setCommitString(last_commit);
        QCoreApplication::postEvent(w, again);
      }
    });
    Start();
    type("9001");  // four characters fill the code and move on
    ASSERT_EQ(focus_name(), "HD_WalnuNm");
  }
  void send_commit(QString t) {
    preedit.clear();
    last_commit = t;
    QInputMethodEvent e;
    e.setCommitString(t);
    QCoreApplication::sendEvent(w, &e);
  }
  void Send(const Step& step) {
    const QString t = QString::fromUtf16(step.text);
    switch (step.kind) {
      case Step::Compose: {
        preedit = t;
        QInputMethodEvent e(t, {{QInputMethodEvent::Cursor, static_cast<int>(t.size()), 1, {}}});
        QCoreApplication::sendEvent(w, &e);
        break;
      }
      case Step::Commit: send_commit(t); break;
      case Step::Press: QTest::keyPress(w, step.key); break;
      case Step::Release: QTest::keyRelease(w, step.key); break;
      case Step::Key: QTest::keyClick(w, step.key); break;
      case Step::ClickName: {
        const fm::TextBox& b = form().get<fm::TextBox>(u"HD_WalnuNm");
        const QPoint at(qx::qt::px(b.Left()) + 4,
                        qx::qt::px(b.Top()) + qx::qt::menu_bar_height(form()) + 4);
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        break;
      }
    }
    settle();
  }
  std::string name() { return text(u"HD_WalnuNm"); }
  std::string reading() { return text(u"HD_WalnuKn"); }

  QString preedit, last_commit;
  int commit_requests = 0;
};

struct TypingCase {
  const char* name;
  Commits commits;
  std::vector<Step> steps;
  const char* name_holds;
  const char* reading;
  int commit_requests;  // the front end asked the input method to commit
};
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class NameTyped : public QtWalnuInputMethod, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(NameTyped, TheNameAndItsReadingHoldWhatWasTyped) {
  const TypingCase& c = GetParam();
  StartInName(c.commits);
  for (const Step& step : c.steps) Send(step);
  EXPECT_EQ(name(), c.name_holds);
  EXPECT_EQ(reading(), c.reading);
  EXPECT_EQ(commit_requests, c.commit_requests);
}

INSTANTIATE_TEST_SUITE_P(
    Walnu, NameTyped,
    ::testing::Values(
        // Modifiers let through while composing belong to the composition.
        TypingCase{"ShiftWhileComposingConvertsLater",
                   Commits::Once,
                   {Compose(u"かんじ"), Press(Qt::Key_Shift), Release(Qt::Key_Shift),
                    Compose(u"漢字"), Commit(u"漢字")},
                   "漢字",
                   "ｶﾝｼﾞ",
                   0},
        TypingCase{
            "ShiftForABracketKeepsTheBracket",
            Commits::Once,
            {Compose(u"（かぶ"), Press(Qt::Key_Shift), Compose(u"（かぶ）"), Release(Qt::Key_Shift),
             Compose(u"（かぶ）やまだ"), Compose(u"（株）山田"), Commit(u"（株）山田")},
            "（株）山田",
            "(ｶﾌﾞ)ﾔﾏﾀﾞ",
            0},
        TypingCase{"ShiftForAnExclamationMarkKeepsIt",
                   Commits::Once,
                   {Compose(u"やまだ"), Press(Qt::Key_Shift), Compose(u"やまだ！"),
                    Release(Qt::Key_Shift), Compose(u"山田！"), Commit(u"山田！")},
                   "山田！",
                   "ﾔﾏﾀﾞ!",
                   0},
        TypingCase{"ShiftHeldToReCutASegment",
                   Commits::Once,
                   {Compose(u"きょうと"), Compose(u"今日と"), Press(Qt::Key_Shift),
                    Compose(u"京と"), Compose(u"京都"), Release(Qt::Key_Shift), Commit(u"京都")},
                   "京都",
                   "ｷｮｳﾄ",
                   0},
        TypingCase{"CtrlHeldWhileComposingMovesNothing",
                   Commits::Once,
                   {Compose(u"かんじ"), Press(Qt::Key_Control), Compose(u"漢字"),
                    Release(Qt::Key_Control), Commit(u"漢字")},
                   "漢字",
                   "ｶﾝｼﾞ",
                   0},
        TypingCase{"LatinAndKanaInOneComposition",
                   Commits::Once,
                   {Press(Qt::Key_Shift), Compose(u"A"), Compose(u"AB"), Compose(u"ABC"),
                    Release(Qt::Key_Shift), Compose(u"ABCしょうじ"), Compose(u"ABC商事"),
                    Commit(u"ABC商事")},
                   "ABC商事",
                   "ABCｼｮｳｼﾞ",
                   0},
        // A key that reaches the program settles the composition, once.
        TypingCase{"AKeyThatMovesOnCommitsTheCompositionOnce",
                   Commits::Once,
                   {Compose(u"かんじ"), Key(Qt::Key_Return)},
                   "かんじ",
                   "ｶﾝｼﾞ",
                   1},
        TypingCase{"AnInputMethodThatCommitsTwiceGivesTheTextOnce",
                   Commits::Twice,
                   {Compose(u"かんじ"), Key(Qt::Key_Return)},
                   "かんじ",
                   "ｶﾝｼﾞ",
                   1},
        TypingCase{"AClickInTheBoxCommitsItsCompositionOnce",
                   Commits::Twice,
                   {Compose(u"かんじ"), ClickName(), Compose(u"き"), Commit(u"木")},
                   "木んじ",
                   "ｶﾝｼﾞｷ",
                   1},  // the caret stands where it was clicked, typing over
        // The reading takes each commit once.
        TypingCase{"LatinCommittedIsItsOwnReadingOnce",
                   Commits::Once,
                   {Compose(u"A"), Compose(u"AB"), Compose(u"ABC"), Commit(u"ABC")},
                   "ABC",
                   "ABC",
                   0},
        TypingCase{"KanaTurnedIntoLatinKeepTheKanasReading",
                   Commits::Once,
                   {Compose(u"とよた"), Compose(u"toyota"), Commit(u"toyota")},
                   "toyota",
                   "ﾄﾖﾀ",
                   0},
        TypingCase{"KanaTurnedIntoFullWidthLatinKeepTheKanasReading",
                   Commits::Once,
                   {Compose(u"とよた"), Compose(u"ｔｏｙｏｔａ"), Commit(u"ｔｏｙｏｔａ")},
                   "ｔｏｙｏｔａ",
                   "ﾄﾖﾀ",
                   0},
        TypingCase{"TwoCommitsReadInOrder",
                   Commits::Once,
                   {Compose(u"やまだ"), Compose(u"山田"), Commit(u"山田"), Compose(u"ABC"),
                    Commit(u"ABC")},
                   "山田ABC",
                   "ﾔﾏﾀﾞABC",
                   0},
        // Kana the code page holds only in katakana come in as their twins, never dropped.
        TypingCase{"AVuCommittedIsTakenAsItsKatakanaTwin",
                   Commits::Once,
                   {Compose(u"ゔぁいおりん"), Commit(u"ゔぁいおりん")},
                   "ヴぁいおりん",
                   "ｳﾞｧｲｵﾘﾝ",
                   0},
        TypingCase{"SmallKaAndKeCommittedAreTakenAsTheirTwins",
                   Commits::Once,
                   {Compose(u"ゕゖ"), Commit(u"ゕゖ")},
                   "ヵヶ",
                   "ｶｹ",
                   0}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

// ---- the desktop's clipboard --------------------------------------------------------------------

TEST_F(QtWalnuInputMethod, ANameCopiedInAnotherProgramIsPastedAndACopyReachesOthers) {
  StartInName();
  QClipboard* desktop = QGuiApplication::clipboard();
  // A cell copied from a spreadsheet ends in a line break.
  desktop->setText(QStringLiteral("山田商事\n"));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(name(), "山田商事");
  auto& name_box = form().get<fm::TextBox>(u"HD_WalnuNm");
  s.call([&] {
    name_box.SelStart(0);
    name_box.SelLength(2);
  });
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(desktop->text(), QStringLiteral("山田"));
  desktop->setText(QStringLiteral("商会"));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(name(), "商会");  // a paste takes the item's whole text
}

// ---- the input method's mode
// ---------------------------------------------------------------------

// The name box (IMEMode 4) turns the input method on for its window, once that window holds the
// keyboard again: a pick from the list, then typing at once, many times over.
TEST_F(QtWalnuInputMethod, AfterEveryPickFromTheListTheNameBoxTurnsTheInputMethodOnInItsWindow) {
  RecordModes();
  Start();
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE(round);
    modes_told.clear();
    script.step(
        [&] {
          return program->list && fe.window(program->list->form()) &&
                 fe.window(program->list->form())->isVisible();
        },
        [&] { QTest::keyClick(fe.window(program->list->form()), Qt::Key_Return); });
    key(Qt::Key_F2);
    ASSERT_TRUE(script.done());
    ASSERT_EQ(focus_name(), "HD_WalnuNm");
    ASSERT_FALSE(modes_told.empty());
    EXPECT_TRUE(modes_told.back().on);
    EXPECT_TRUE(modes_told.back().in_window);
  }
}

}  // namespace
}  // namespace qx::customer
