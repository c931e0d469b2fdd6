// The pointer in real (offscreen) windows: a mouse drag of an automatically dragged box with Qt's
// own events, the drag pointer, MouseMove with no button held, and where windows stand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <string>
#include <vector>

#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/view.h"

namespace qx::qt {
namespace {

using namespace forms;

// Two name boxes of one array (the second loaded at run time) with the form's bare area above
// (y < 1500) and below (y > 2100) them, and a box elsewhere holding the focus.
class QtDrag : public ::testing::Test {
 protected:
  Session s;
  FrontEnd fe{s};
  Form& f = s.create_form(u"F");
  TextBox& other = f.add<TextBox>(u"Other");
  TextBox& row0 = f.add<TextBox>(u"Row", 0);
  TextBox* row1 = nullptr;
  QWidget* w = nullptr;
  std::vector<std::string> seen;  // what the drag handlers were given

  void SetUp() override {
    fe.clock([] { return 0; });
    f.Move(3000, 3000, 6000, 4500);
    other.Move(4000, 150, 900, 300);
    row0.Move(150, 1500, 1500, 300);
    row0.DragMode(vbAutomatic);
    row0.on_drag_drop = [this](int i, Control& src, int x, int y) {
      seen.push_back("Drop Row(" + std::to_string(i) + ") from " + src.label() + " at " +
                     point(x, y));
    };
    f.on_drag_drop = [this](Control& src, int x, int y) {
      seen.push_back("Drop F from " + src.label() + " at " + point(x, y));
    };
    s.call([&] {
      f.Show();
      row1 = &f.Load(row0, 1);
      row1->Move(150, 1800);
      row1->Visible(true);
      other.SetFocus();
    });
    settle();
    w = fe.window(f);
    ASSERT_NE(w, nullptr);
    s.logging(true);
  }
  void settle() { test::settle(s, fe); }
  static std::string point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  // A point of the window's client area given in the form's twips.
  QPoint at(int x, int y) const { return QPoint(px(x), px(y) + menu_bar_height(f)); }
  void send(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held,
                  Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(w, &e);
    settle();
  }
  void press(QPoint p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
  void move(QPoint p, Qt::MouseButtons held = Qt::LeftButton) {
    send(QEvent::MouseMove, p, Qt::NoButton, held);
  }
  void release(QPoint p) { send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
  std::vector<std::string> pointer_log() const {
    std::vector<std::string> out;
    for (const auto& line : s.log())
      for (const char* e :
           {"DragOver ", "DragDrop ", "MouseMove ", "MouseDown ", "MouseUp ", "Click "})
        if (line.rfind(e, 0) == 0) out.push_back(line);
    return out;
  }
  static bool drag_pointer_shown() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::DragMoveCursor;
  }
};

TEST_F(QtDrag, AMouseDragGivesTheModelsSequenceUnderTheDragPointer) {
  const int far = QApplication::startDragDistance() + 2;
  press(at(300, 1900));  // in the second box
  EXPECT_FALSE(drag_pointer_shown());
  move(at(300, 1900) + QPoint(far, 0));
  EXPECT_TRUE(drag_pointer_shown());
  move(at(300, 1650));  // the first box
  move(at(330, 1650));
  move(at(450, 600));   // the form above the boxes
  move(at(450, 3000));  // and below them
  release(at(450, 3000));
  EXPECT_EQ(pointer_log(),
            (std::vector<std::string>{"DragOver Row(1) Row(1) 0", "DragOver Row(1) Row(1) 1",
                                      "DragOver Row(0) Row(1) 0", "DragOver Row(0) Row(1) 2",
                                      "DragOver Row(0) Row(1) 1", "DragOver F Row(1) 0",
                                      "DragOver F Row(1) 2", "DragDrop F Row(1)"}));
  EXPECT_EQ(seen, (std::vector<std::string>{"Drop F from Row(1) at 450,3000"}));
  EXPECT_FALSE(drag_pointer_shown());
  EXPECT_EQ(s.ActiveControl(), &other);
}

TEST_F(QtDrag, AReleaseOutsideEveryWindowDropsNothing) {
  press(at(300, 1600));
  move(at(300, 1900));
  move(QPoint(-40, -40));
  release(QPoint(-40, -40));
  EXPECT_EQ(pointer_log(),
            (std::vector<std::string>{"DragOver Row(1) Row(0) 0", "DragOver Row(1) Row(0) 1"}));
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(drag_pointer_shown());
}

TEST_F(QtDrag, APressAndReleaseInPlaceClicksTheBox) {
  press(at(300, 1600));
  release(at(300, 1600));
  EXPECT_EQ(pointer_log(), (std::vector<std::string>{"MouseDown Row(0) 1 0", "MouseUp Row(0) 1 0",
                                                     "Click Row(0)"}));
  EXPECT_EQ(s.ActiveControl(), &row0);
}

TEST_F(QtDrag, ThePointerWithNoButtonHeldRaisesMouseMoveWhereItIs) {
  std::vector<int> got;
  f.on_mouse_move = [&](int buttons, int, int x, int y) { got = {buttons, x, y}; };
  move(at(450, 600), Qt::NoButton);
  move(at(300, 1600), Qt::NoButton);
  EXPECT_EQ(pointer_log(), (std::vector<std::string>{"MouseMove F 0 0", "MouseMove Row(0) 0 0"}));
  EXPECT_EQ(got, (std::vector<int>{0, 450, 600}));
}

// A list window the program places anew before each show stands there, and where the user puts
// it is where the program finds it.
TEST_F(QtDrag, AWindowStandsWhereTheProgramPlacedItBeforeEachShow) {
  Form& list = s.create_form(u"List");
  list.Move(1500, 1200, 3000, 2000);
  s.call([&] { list.Show(); });
  settle();
  QWidget* lw = fe.window(list);
  ASSERT_NE(lw, nullptr);
  EXPECT_EQ(lw->pos(), QPoint(100, 80));
  s.call([&] { list.Hide(); });
  settle();
  s.call([&] {
    list.Move(4500, 3000);
    list.Show();
  });
  settle();
  EXPECT_EQ(lw->pos(), QPoint(300, 200));
  EXPECT_EQ(list.Left(), 4500);  // the program's own twips stay as written
  lw->move(QPoint(120, 90));
  settle();
  EXPECT_EQ(list.Left(), 1800);
  EXPECT_EQ(list.Top(), 1350);
  s.call([&] { list.Hide(); });
  settle();
  s.call([&] { list.Show(); });
  settle();
  EXPECT_EQ(lw->pos(), QPoint(120, 90));
}

}  // namespace
}  // namespace qx::qt
