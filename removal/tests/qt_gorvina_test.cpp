// Gorvina in real (offscreen) windows: the backdrop with its tiles, title and logo, and the
// progress window over it; the pictures are saved for a person to look at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <string>

#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "removal/flow.h"
#include "removal/tests/tree.h"

namespace qx::removal {
namespace {

namespace fm = qx::forms;
using testing::Tree;

void Press(QMessageBox& box, const QString& caption) {
  for (QAbstractButton* b : box.buttons())
    if (b->text() == caption) return b->click();
  ADD_FAILURE() << "no button " << caption.toStdString() << " in " << box.text().toStdString();
  box.close();
}

TEST(QtGorvina, TheBackdropAndTheProgressWindowAreDrawnDuringTheRemoval) {
  Tree tree;
  Tree::Write(tree.install / "ZORNIKA.ini");
  Tree::Write(tree.install / "mefra");
  Tree::Write(tree.install / "my-notes.txt");  // keeps the folder: its box shows over the windows

  fm::Session s;
  qx::qt::FrontEnd fe(s);
  RemovalFlow flow(s, tree.install.string());
  qx::qt::test::Script script;
  for (int i = 0; i < 3; ++i) script.on_box([](QMessageBox& box) { Press(box, "はい(&Y)"); });
  QWidget* backdrop = nullptr;
  QWidget* progress = nullptr;
  script.on_box([&](QMessageBox& box) {
    EXPECT_TRUE(box.text().startsWith("フォルダ "));
    backdrop = fe.window(flow.backdrop());
    progress = fe.window(flow.progress());
    ASSERT_NE(backdrop, nullptr);
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), "ZORNIKA V5 ｱﾌﾟﾘ の ｱﾝｲﾝｽﾄｰﾙ");
    const QImage wall = qx::qt::test::save(backdrop, "gorvina-backdrop");
    // The tiles cover the top of the backdrop with their picture's colours, not the bare cyan.
    EXPECT_NE(wall.pixelColor(wall.width() / 3, 5), QColor(0, 255, 255));
    const QImage window = qx::qt::test::save(progress, "gorvina-progress");
    EXPECT_FALSE(window.isNull());
    Press(box, "OK");
  });
  script.on_box([](QMessageBox& box) {
    EXPECT_TRUE(box.text().endsWith("が完了しました。"));
    Press(box, "OK");
  });
  s.call([&] { flow.Start(); });
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(Tree::There(tree.install / "mefra"));
}

}  // namespace
}  // namespace qx::removal
