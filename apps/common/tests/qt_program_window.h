// An entry program in a real (offscreen) window on its sample data, worked by Qt's own key events
// as a clerk at the keyboard would work it: what the programs' window tests share. The clock is
// pinned, and the loop moves it on to each timer that falls due soon, so that no test waits.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/basic/date.h"
#include "platform/forms/forms.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::apps::test {

// `Program` is made from the session and its data folder, shows its `form` with Show() and
// starts with its first timer tick.
template <class Program>
class ProgramWindowTest : public ::testing::Test {
 protected:
  using SampleWriter = std::vector<std::u16string> (*)(const std::filesystem::path&);

  // `temp_name` names the data folder, which `write_sample_data` fills.
  ProgramWindowTest(std::string_view temp_name, SampleWriter write_sample_data) : temp(temp_name) {
    qx::runtime::QX_SetMessageModule({});
    qx::basic::SetClockForTest(*qx::basic::make_date(2026, 12, 14, 10, 0, 0));
    EXPECT_TRUE(write_sample_data(folder).empty());
    fe.clock([this] { return now; });
  }
  ~ProgramWindowTest() override {
    program.reset();
    qx::basic::SetClockForTest(std::nullopt);
    qx::runtime::QX_SetMessageModule({});
  }

  // Shows the window; its first timer tick opens the files.
  void Start() {
    program = std::make_unique<Program>(s, folder);
    s.call([&] { program->Show(); });
    settle();
    for (int i = 0; started && i < 100000 && !started() && !s.ended(); ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
      settle();
    }
    w = fe.window(program->form);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
  }
  // When set, Start() lets the loop run until it answers true: a program whose start goes on
  // aside is ready then.
  std::function<bool()> started;
  // Runs the loop until it is quiet, moving the clock on to each timer that falls due soon (the
  // start-up tick and the steps the screen defers to it).
  void settle() {
    for (int round = 0; round < 50; ++round) {
      qx::qt::test::settle(s, fe);
      const std::int64_t due = s.next_timer_due();
      if (s.ended() || due < 0 || due > now + 1000) return;
      now = std::max(now + 1, due);
    }
  }
  void type(const QString& keys) {
    QTest::keyClicks(w, keys);
    settle();
  }
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(w, k, m);
    settle();
  }

  // Records what the input method is told from now on: each mode, and whether the program's
  // window held the keyboard then (told elsewhere, it reaches another window's state).
  struct ModeTold {
    bool on;
    bool in_window;
  };
  void RecordModes() {
    fe.input_method_switch([this](bool on) {
      QWidget* pw = program ? fe.window(program->form) : nullptr;
      modes_told.push_back(
          {on, pw && pw->windowHandle() && QGuiApplication::focusWindow() == pw->windowHandle()});
    });
  }
  std::vector<ModeTold> modes_told;

  qx::forms::Form& form() { return program->form; }
  // A text box's text without its blanks; `row` for a body cell.
  std::string text(std::u16string_view name, int row = -1) {
    return qx::text::to_utf8(
        qx::text::Trim(form().template get<qx::forms::TextBox>(name, row).Text()));
  }
  // The control with the focus, its row in brackets where it has one.
  std::string focus_name() {
    qx::forms::Control* c = s.ActiveControl();
    if (!c) return "";
    std::string name = qx::text::to_utf8(c->Name());
    if (c->Index() >= 0) name += "(" + std::to_string(c->Index()) + ")";
    return name;
  }

  qx::testing::TempFolder temp;
  std::filesystem::path folder = temp.path();
  std::int64_t now = 0;
  qx::forms::Session s;
  qx::qt::FrontEnd fe{s};
  std::unique_ptr<Program> program;
  QWidget* w = nullptr;
  qx::qt::test::Script script;  // answers the boxes and menus; fails a test that leaves one open
};

}  // namespace qx::apps::test
