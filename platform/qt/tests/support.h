// What the tests of programs in real (offscreen) windows share: pumping the model and the windows
// until both are quiet, scripted answers for the nested loops of menus and boxes, screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/view.h"

namespace qx::qt::test {

// Steps for the nested loops a test starts (an open menu, a message box, a modal form): each runs
// once its condition holds, polled from Qt's event loop. A step that never gets its chance, or a
// box that no step expects, closes what is open, so a broken test fails instead of hanging.
class Script {
 public:
  Script() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  void step(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act)});
  }
  // The next menu list (a new one: not the one the previous step acted on).
  void on_popup(std::function<void(QMenu&)> act) {
    step([this] { return popup() != nullptr; },
         [this, act] {
           QMenu* m = popup();
           acted_ = m;
           act(*m);
         });
  }
  void on_box(std::function<void(QMessageBox&)> act) {
    step([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
         [act] { act(*qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); });
  }
  bool done() const { return steps_.empty() && !gave_up_; }

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
  };
  QMenu* popup() const {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return m && m != acted_.data() ? m : nullptr;
  }
  void poll() {
    if (steps_.empty()) {
      // Nothing is expected: a box or a menu left open would hang the test.
      QWidget* open = QApplication::activePopupWidget();
      if (!open) open = QApplication::activeModalWidget();
      if (!open) {
        waited_ = 0;
      } else if (++waited_ > 2000) {
        const auto* box = qobject_cast<QMessageBox*>(open);
        ADD_FAILURE() << "no step expected the open "
                      << (box ? "box: " + box->text().toStdString()
                              : "window " + open->windowTitle().toStdString());
        gave_up_ = true;
        waited_ = 0;
        open->close();
      }
      return;
    }
    if (!steps_.front().ready()) {
      if (++waited_ > 2000) {  // no chance for ten seconds: unblock the loop
        gave_up_ = true;
        steps_.clear();
        if (QWidget* p = QApplication::activePopupWidget()) p->close();
        if (QWidget* m = QApplication::activeModalWidget()) m->close();
      }
      return;
    }
    waited_ = 0;
    Step s = std::move(steps_.front());
    steps_.pop_front();
    s.act();
  }
  QTimer timer_;
  std::deque<Step> steps_;
  QPointer<QMenu> acted_;
  int waited_ = 0;
  bool gave_up_ = false;
};

// What the loop does until nothing is left: pump the model, let the windows catch up and open
// what the user asked for. Further rounds take what the windows' own catching up caused (a
// window shown is activated, the model's active window is brought back to the front).
inline void settle(forms::Session& s, FrontEnd& fe) {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::processEvents();
    for (;;) {
      s.pump();
      if (s.ended()) break;
      if (fe.idle()) continue;
      if (!s.pump_one()) break;
    }
    fe.refresh();
  }
}

// Saves a window's picture for a person to look at (QX_ARTEFACTS_DIR is the test program's).
inline QImage save(QWidget* w, const QString& name) {
  QDir().mkpath(QStringLiteral(QX_ARTEFACTS_DIR));
  QImage shot = w->grab().toImage();
  shot.save(QStringLiteral(QX_ARTEFACTS_DIR "/") + name + QStringLiteral(".png"));
  return shot;
}

// Saves a picture drawn without a window, as `save` does a window's.
inline void save_image(const QImage& shot, const QString& name) {
  QDir().mkpath(QStringLiteral(QX_ARTEFACTS_DIR));
  shot.save(QStringLiteral(QX_ARTEFACTS_DIR "/") + name + QStringLiteral(".png"));
}

// Pixels of an area far from a colour (drawn ink on a known background).
inline int ink_pixels(const QImage& shot, const QRect& area, QColor back) {
  int n = 0;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y) {
      const QColor c = shot.pixelColor(x, y);
      n += std::abs(c.red() - back.red()) + std::abs(c.green() - back.green()) +
               std::abs(c.blue() - back.blue()) >
           200;
    }
  return n;
}

// Pixels of the wanted colour in an area of a form given in twips, as a window drawn with its
// menu bar shows it.
template <class Wanted>
int colour_pixels(const QImage& shot, const forms::Form& f, int left, int top, int width,
                  int height, Wanted wanted) {
  const int menu = menu_bar_height(f);
  int n = 0;
  for (int x = px(left); x < px(left + width); ++x)
    for (int y = px(top) + menu; y < px(top + height) + menu; ++y)
      n += wanted(shot.pixelColor(x, y));
  return n;
}
// The colours the screens draw captions and headings in.
inline bool dark_red(QColor c) { return c.red() > 100 && c.green() < 60; }
inline bool navy(QColor c) { return c.blue() > 100 && c.red() < 40; }
inline bool white(QColor c) { return c.red() > 200 && c.blue() > 200; }

// Characters drawn in `cells`: each cell holds ink and no two look alike, as they would if the font
// lacked the characters and drew the same empty box for each.
inline ::testing::AssertionResult distinct_glyphs(const QImage& shot,
                                                  const std::vector<QRect>& cells, QColor back) {
  std::vector<QImage> drawn;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (ink_pixels(shot, cells[i], back) < 5)
      return ::testing::AssertionFailure() << "cell " << i << " is empty";
    drawn.push_back(shot.copy(cells[i]).scaled(16, 16));
  }
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j)
      if (drawn[i] == drawn[j])
        return ::testing::AssertionFailure() << "cells " << i << " and " << j << " are drawn alike";
  return ::testing::AssertionSuccess();
}

// The parts of a widget its paints have drawn since it was made or cleared.
class PaintLog : public QObject {
 public:
  explicit PaintLog(QWidget* w) : w_(w) { w->installEventFilter(this); }
  ~PaintLog() override {
    if (w_) w_->removeEventFilter(this);
  }
  std::vector<QRegion> paints;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) paints.push_back(static_cast<QPaintEvent*>(e)->region());
    return false;
  }

 private:
  QPointer<QWidget> w_;
};

// The window as its paints so far left it on the screen, partial ones included, is pixel for
// pixel the window one whole paint draws now.
inline ::testing::AssertionResult drawn_as_whole(QWidget* w) {
  const QImage parts =
      w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage whole = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (parts.size() != whole.size())
    return ::testing::AssertionFailure()
           << "sizes differ: " << parts.width() << "x" << parts.height() << " on the screen, "
           << whole.width() << "x" << whole.height();
  int differ = 0;
  QPoint first;
  for (int y = 0; y < whole.height(); ++y)
    for (int x = 0; x < whole.width(); ++x)
      if (parts.pixel(x, y) != whole.pixel(x, y) && differ++ == 0) first = QPoint(x, y);
  if (differ == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differ << " pixels differ, the first at " << first.x() << "," << first.y();
}

}  // namespace qx::qt::test
