// The switch of the desktop's input method: the window's input context takes the focus later
// than the window, so a mode told at once may reach the context that had it before; the switch
// looks again and tells again until the window's own context holds the mode.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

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

// The window gets the keyboard, and its context the focus `late` ms after: the mode still reaches it.
TEST(InputMethodSwitch, TheWindowsOwnContextGetsTheModeHoweverLateItTakesTheFocus) {
  for (const int late : {0, 30, 150, 400, 900}) {
    SCOPED_TRACE(late);
    for (const bool on : {true, false}) {
      QWidget window;  // a window of the program gets the keyboard
      window.show();
      window.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
      auto c = std::make_shared<Contexts>(late);
      c->own = c->before = !on;
      input_method_switch(c->control())(on);
      EXPECT_TRUE(QTest::qWaitFor([&] { return c->own == on; }, 5000));
    }
  }
}

// Once the window's context shows the mode, the clerk's own change (mozc off to type Latin in a
// box that asked for it on, or on in one that asked for it off) is never undone.
TEST(InputMethodSwitch, AModeTheClerkSetsAfterTheSwitchTookStays) {
  QWidget window;
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::qWait(1100);  // the window's context has long had the focus
  struct Case {
    int clerk_after;  // ms after the switch's first look
    bool on;
    std::shared_ptr<Contexts> c;
    int tells = 0, looks = 0;
  };
  std::vector<Case> cases;
  for (const int clerk_after : {0, 150, 900, 2000})
    for (const bool on : {true, false}) cases.push_back({clerk_after, on, std::make_shared<Contexts>(0)});
  for (Case& k : cases) {
    k.c->own = !k.on;
    InputMethodControl counted = k.c->control();
    counted.tell = [&k](bool v) {
      ++k.tells;
      k.c->focused() = v;
    };
    counted.state = [&k, look = counted.state](std::function<void(int)> answer) {
      look(answer);
      if (++k.looks == 1) QTimer::singleShot(k.clerk_after, [&k] { k.c->own = !k.on; });  // the clerk's key
    };
    input_method_switch(counted)(k.on);
    ASSERT_EQ(k.c->own, k.on);
  }
  QTest::qWait(4500);  // longer than every check
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.clerk_after << (k.on ? " on" : " off"));
    EXPECT_EQ(k.c->own, !k.on);
    EXPECT_EQ(k.tells, 1);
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
