// The switch of the desktop's input method: the window's input context takes the focus later
// than the window, so a mode told at once may reach no context yet; the switch looks again and
// tells again until the input method first shows the mode, and from then on (or from the clerk's
// first key) the mode is the clerk's.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/demo/demo_form.h"
#include "platform/qt/input_method.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"

namespace qx::qt {
namespace {

using namespace forms;

// Longer than every look a switch makes after it was told.
constexpr int kEveryLookMs = 4200;

// An input method whose context of the window takes the focus `late` ms after it is made; before
// that no context is focused: a mode told then reaches none, and its state cannot be said. Kept
// alive by the switch's checks, which may outlast a test's step.
struct Context : std::enable_shared_from_this<Context> {
  explicit Context(int late) : late(late) { since.start(); }
  bool focused() const { return since.elapsed() >= late; }
  InputMethodControl control() {
    auto self = shared_from_this();
    return {[self](bool v) {
              ++self->tells;
              self->looks_since_told = 0;
              if (self->focused()) self->on = v;
            },
            [self](std::function<void(int)> answer) {
              ++self->looks;
              ++self->looks_since_told;
              answer(self->focused() ? self->on : -1);
            }};
  }
  int late;
  QElapsedTimer since;
  bool on = false;
  int tells = 0, looks = 0, looks_since_told = 0;
};

void activate(QWidget& w) {
  w.show();
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

// The window gets the keyboard, and its context the focus `late` ms after: the mode still
// reaches it.
TEST(InputMethodSwitch, TheWindowsOwnContextGetsTheModeHoweverLateItTakesTheFocus) {
  QWidget window;  // a window of the program gets the keyboard
  activate(window);
  for (const int late : {0, 30, 150, 400, 900}) {
    SCOPED_TRACE(late);
    for (const bool on : {true, false}) {
      auto c = std::make_shared<Context>(late);
      c->on = !on;
      input_method_switch(c->control())(on);
      EXPECT_TRUE(QTest::qWaitFor([&] { return c->on == on; }, 5000));
    }
  }
}

// Once the input method shows the mode, the clerk's own change (mozc off to type Latin in a box
// that asked for it on, or on in one that asked for it off) is never undone, whenever it comes.
TEST(InputMethodSwitch, AModeTheClerkSetsAfterTheInputMethodShowedTheModeStays) {
  QWidget window;
  activate(window);
  struct Case {
    int clerk_after;  // ms after the switch's first look
    bool on;
    std::shared_ptr<Context> c;
  };
  std::vector<Case> cases;
  for (const int clerk_after : {0, 100, 150, 400, 900, 2000})
    for (const bool on : {true, false})
      cases.push_back({clerk_after, on, std::make_shared<Context>(0)});
  for (Case& k : cases) {
    k.c->on = !k.on;
    InputMethodControl control = k.c->control();
    control.state = [&k, look = control.state](std::function<void(int)> answer) {
      look(answer);
      // The clerk's switch, some time after the first look.
      if (k.c->looks == 1) QTimer::singleShot(k.clerk_after, [&k] { k.c->on = !k.on; });
    };
    input_method_switch(control)(k.on);
    ASSERT_EQ(k.c->on, k.on);
  }
  QTest::qWait(kEveryLookMs);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.clerk_after << (k.on ? " on" : " off"));
    EXPECT_EQ(k.c->on, !k.on);
    EXPECT_EQ(k.c->tells, 1);
  }
}

// A mode the input method shows that the program did not tell is the clerk's, whichever key made
// it and however soon after the switch: a key the input method keeps for itself (半角/全角 under
// fcitx5), which never reaches the program, within 0.1 s of a window switch too.
TEST(InputMethodSwitch, AModeTheClerkSetsSoonAfterTheSwitchStays) {
  QWidget window;
  activate(window);
  struct Case {
    int clerk_after;  // ms after the switch
    bool on;
    std::shared_ptr<Context> c;
  };
  std::vector<Case> cases;
  for (const int clerk_after : {1, 30, 60, 90})
    for (const bool on : {true, false})
      cases.push_back({clerk_after, on, std::make_shared<Context>(0)});
  for (Case& k : cases) {
    k.c->on = !k.on;
    input_method_switch(k.c->control())(k.on);
    QTimer::singleShot(k.clerk_after, [&k] { k.c->on = !k.on; });
  }
  QTest::qWait(kEveryLookMs);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.clerk_after << (k.on ? " on" : " off"));
    EXPECT_EQ(k.c->on, !k.on);
    EXPECT_EQ(k.c->tells, 1);
  }
}

// The clerk's first key in the program ends the checks, though the input method never showed the
// mode: what the clerk then chooses stands.
TEST(InputMethodSwitch, AfterTheClerksFirstKeyTheSwitchTellsNothingMore) {
  QWidget window;
  activate(window);
  struct Key {
    const char* name;
    std::function<void()> press;
  };
  const std::vector<Key> keys = {
      {"a key the input method lets through", [&] { QTest::keyClick(&window, Qt::Key_A); }},
      {"a key it composes",
       [&] {
         QInputMethodEvent e(QStringLiteral("か"), {});
         QCoreApplication::sendEvent(&window, &e);
       }},
  };
  for (const Key& key : keys) {
    SCOPED_TRACE(key.name);
    auto c = std::make_shared<Context>(0);
    InputMethodControl control = c->control();
    control.state = [](std::function<void(int)> answer) { answer(-1); };  // it never says
    input_method_switch(control)(true);
    QTest::qWait(150);
    key.press();
    const int told = c->tells;
    QTest::qWait(150);
    c->on = false;  // the clerk turns it off
    QTest::qWait(kEveryLookMs);
    EXPECT_FALSE(c->on);
    EXPECT_EQ(c->tells, told);
  }
}

// A newer switch wins: the checks of an older one give up and tell nothing more.
TEST(InputMethodSwitch, ANewerModeIsNotUndoneByTheChecksOfAnOlderOne) {
  QWidget window;
  activate(window);
  auto c = std::make_shared<Context>(200);
  auto turn = input_method_switch(c->control());
  turn(true);
  turn(false);
  QTest::qWait(2500);  // every check of both has run
  EXPECT_FALSE(c->on);
}

// The program's windows with the switch over an input method that shows the mode as soon as it is
// told: every way a box gets the keyboard tells its mode, and the clerk's own change 0.2 s later
// stands.
class ClerksSwitch : public ::testing::Test {
 protected:
  Session s;
  FrontEnd fe{s};
  demo::DemoForm& d = demo::build(s);
  std::shared_ptr<Context> im = std::make_shared<Context>(0);
  QWidget* w = nullptr;

  void SetUp() override { fe.input_method_switch(input_method_switch(im->control())); }
  void start() {
    s.call([&] { d.form->Show(); });
    settle();
    w = fe.window(*d.form);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    settle();
  }
  void settle() { test::settle(s, fe); }
  // The clerk turns the input method over 0.2 s after its mode was told (and shown); it stays so.
  void clerk_switches_and_it_stands(bool told) {
    QElapsedTimer since;
    since.start();
    ASSERT_EQ(im->on, told);
    const int tells = im->tells;
    ASSERT_TRUE(QTest::qWaitFor([&] { return im->looks_since_told > 0; }, 5000));
    QTest::qWait(std::max<int>(0, 200 - static_cast<int>(since.elapsed())));
    im->on = !told;
    QTest::qWait(kEveryLookMs);
    EXPECT_EQ(im->on, !told);
    EXPECT_EQ(im->tells, tells);
  }
};

TEST_F(ClerksSwitch, AtTheStart) {
  im->on = true;
  start();  // the code box (IMEMode 3) has the focus
  EXPECT_EQ(im->tells, 1);
  clerk_switches_and_it_stands(false);
}

TEST_F(ClerksSwitch, AfterAPickFromAList) {
  start();
  // A list without caption or control box, shown modally: a popup that takes the keyboard.
  Form& list = s.create_form(u"FR_List");
  list.Move(900, 1500, 3000, 2000);
  list.control_box = false;
  list.min_button = list.max_button = list.sizable = false;
  auto& entries = list.add<ListBox>(u"SL_List");
  entries.Move(60, 60, 2800, 1400);
  for (const char16_t* e : {u"一般", u"学生"}) entries.AddItem(e);
  auto& ok = list.add<CommandButton>(u"CM_Select");
  ok.Move(60, 1500, 1800, 372);
  ok.Default(true);
  ok.on_click = [&] {
    d.name->Text(entries.Text());
    list.Hide();
    d.name->SetFocus();
  };
  im->on = false;  // the code box had it off
  test::Script script;
  script.step([&] { return fe.window(list) && fe.window(list)->isVisible(); },
              [&] {
                QTest::keyClick(fe.window(list), Qt::Key_Down);
                QTest::keyClick(fe.window(list), Qt::Key_Return);
              });
  s.call([&] { list.Show(vbModal); });
  settle();
  EXPECT_TRUE(script.done());
  ASSERT_EQ(d.name->Text(), u"一般");
  ASSERT_EQ(s.ActiveControl(), d.name);
  clerk_switches_and_it_stands(true);
}

TEST_F(ClerksSwitch, AfterABoxCloses) {
  start();
  s.call([&] { d.name->SetFocus(); });
  settle();
  test::Script script;
  script.on_box([&](QMessageBox& box) {
    im->on = false;  // the box's own context has it off
    QTest::keyClick(&box, Qt::Key_Return);
  });
  s.call([&] { MsgBox(u"確認", vbOKOnly); });
  settle();
  EXPECT_TRUE(script.done());
  w->activateWindow();  // the window system gives the window the keyboard back
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  settle();
  clerk_switches_and_it_stands(true);
}

TEST_F(ClerksSwitch, AfterTheClerkComesBackFromAnotherWindow) {
  start();
  s.call([&] { d.name->SetFocus(); });
  settle();
  QWidget other;  // another program's window
  activate(other);
  im->on = false;  // where the clerk had it off
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  settle();
  clerk_switches_and_it_stands(true);
}

}  // namespace
}  // namespace qx::qt
