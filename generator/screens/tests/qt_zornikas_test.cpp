// Zornikas in a real (offscreen) window: the start-up panel with the version line over the body,
// before the first project is chosen; the desktop's log-out.
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <vector>

#include "generator/screens/zornikas.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/testing/tests/support.h"
#include "runtime/runtime.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
using qx::qt::px;

class QtZornikasTest : public ::testing::Test {
 protected:
  QtZornikasTest() {
    // The clock stands still: the start-up tick, which would choose a project, never comes.
    fe.clock([] { return std::int64_t{0}; });
  }
  ~QtZornikasTest() override {
    program.reset();
    qx::runtime::QX_SetMessageModule({});
  }

  qx::testing::TempFolder folder{"qt-zornikas"};
  fm::Session s;
  qx::qt::FrontEnd fe{s};
  std::unique_ptr<Zornikas> program;
  qx::qt::test::Script script;
};

TEST_F(QtZornikasTest, StartsWithTheVersionLineOnTheStartPanel) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  s.call([&] { program->Show(); });
  qx::qt::test::settle(s, fe);
  QWidget* w = fe.window(program->main.form);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("ＺＯＲＮＩＫＡ"));

  const fm::TextBox& panel = *program->main.TX_StartMsg;
  ASSERT_TRUE(panel.Visible());
  EXPECT_EQ(panel.Text(), u"\r\n  ZORNIKA バージョン 5.49");
  const QImage shot = qx::qt::test::save(w, "zornikas-start");
  const int top = qx::qt::menu_bar_height(program->main.form);
  const QRect area(px(panel.Left()), px(panel.Top()) + top, px(panel.Width()), px(panel.Height()));
  const QColor back = qx::qt::color(panel.BackColor());
  // The panel covers the body in its own colour, and its second line carries white text.
  EXPECT_EQ(QColor(shot.pixel(area.right() - 20, area.bottom() - 20)), back);
  // No body row shows through it: the middle of row 5, where the name column's box would be.
  const fm::Control& row5 = *program->main.form.control(u"BD_ObjAbbr", 5);
  EXPECT_EQ(QColor(shot.pixel(px(row5.Left() + row5.Width() / 2), px(row5.Top()) + top + 4)), back);
  const QRect second_line(area.left() + 4, area.top() + 20, area.width() / 2, 24);
  EXPECT_GT(qx::qt::test::ink_pixels(shot, second_line, back), 50);
}

// The desktop logs out: with nothing typed the run is given up without a question; over an
// edited screen the question comes, and Cancel keeps the program and cancels the log-out.
TEST_F(QtZornikasTest, ALogOutReachesTheUnloadQueryAsTheDesktopsEnd) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  bool log_shown = false;
  program->tool.ShowLog = [&](const std::filesystem::path&) { log_shown = true; };
  s.call([&] { program->Show(); });
  qx::qt::test::settle(s, fe);
  program->screen->pp.OperationMode = 4;
  program->screen->pp.CleanMode = 0;
  QString asked;
  script.on_box([&](QMessageBox& box) {
    asked = box.text();
    QTest::keyClick(&box, Qt::Key_Escape);
  });
  EXPECT_FALSE(fe.end_session());
  EXPECT_TRUE(asked.startsWith(QStringLiteral("強制終了します｡こうすると、総括表に"))) << asked.toStdString();
  EXPECT_FALSE(s.ended());
  EXPECT_TRUE(program->main.form.loaded());

  program->screen->pp.CleanMode = 4;
  EXPECT_TRUE(fe.end_session());
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(log_shown);
  EXPECT_TRUE(script.done());
}

}  // namespace
}  // namespace qx::tool_screens
