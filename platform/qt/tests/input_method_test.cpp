// The switch of the desktop's input method: the window's input context takes the focus later
// than the window, so a mode told at once may reach the context that had it before; the switch
// looks again and tells again until the window's own context holds the mode.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/qt/input_method.h"

namespace qx::qt {
namespace {

// Two contexts: the one focused before, and the window's own, which takes the focus `late` ms
// after the switch is asked. Kept alive by the switch's checks, which may outlast a test's step.
struct Contexts : std::enable_shared_from_this<Contexts> {
  explicit Contexts(int late) : late(late) { since.start(); }
  bool& focused() { return since.elapsed() >= late ? own : before; }
  InputMethodControl control() {
    auto self = shared_from_this();
    return {[self](bool on) { self->focused() = on; },
            [self](std::function<void(int)> answer) { answer(self->focused() ? 1 : 0); }};
  }
  int late;
  QElapsedTimer since;
  bool before = false, own = false;
};

TEST(InputMethodSwitch, TheWindowsOwnContextGetsTheModeHoweverLateItTakesTheFocus) {
  QWidget window;  // the program holds the keyboard
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  for (const int late : {0, 30, 150, 400, 900}) {
    SCOPED_TRACE(late);
    auto on = std::make_shared<Contexts>(late);
    input_method_switch(on->control())(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return on->own; }, 5000));
    // And off again, the context holding the focus by now.
    auto off = std::make_shared<Contexts>(late);
    off->own = off->before = true;
    input_method_switch(off->control())(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !off->own; }, 5000));
  }
}

// A newer switch wins: the checks of an older one give up and tell nothing more.
TEST(InputMethodSwitch, ANewerModeIsNotUndoneByTheChecksOfAnOlderOne) {
  QWidget window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto c = std::make_shared<Contexts>(200);
  auto turn = input_method_switch(c->control());
  turn(true);
  turn(false);
  QTest::qWait(2500);  // every check of both has run
  EXPECT_FALSE(c->own);
}

}  // namespace
}  // namespace qx::qt
