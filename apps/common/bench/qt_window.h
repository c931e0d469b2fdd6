// What the Qt window benchmarks share: the one offscreen QApplication and a count of paints.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace qx::bench {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// Counts the paints `watched` sees: a widget's own, or every widget's when it is the application.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QObject* watched) : watched_(watched) { watched->installEventFilter(this); }
  ~PaintCounter() override {
    if (watched_) watched_->removeEventFilter(this);
  }
  long paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  QPointer<QObject> watched_;
};

// The longest the window's loop goes without taking the window system's events, from its making:
// a timer that asks every millisecond fires whenever the loop, or a step that keeps the windows
// drawn, takes them.
class EventGaps {
 public:
  EventGaps() {
    clock_.start();
    beat_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat_, &QTimer::timeout, [this] { longest_ms(); });
    beat_.start(1);
  }
  // So far, the gap until now included.
  double longest_ms() {
    const qint64 now = clock_.nsecsElapsed();
    longest_ = std::max(longest_, now - last_);
    last_ = now;
    return static_cast<double>(longest_) / 1e6;
  }

 private:
  QElapsedTimer clock_;
  QTimer beat_;
  qint64 last_ = 0, longest_ = 0;
};

// The peer of a window's longest wait: a plain Qt window shown, its own loop doing nothing but
// taking events for `ms`, on the machine as it is. The longest that loop went without them, the
// share of a wait the machine's load makes whatever the program does.
inline double PlainWindowLongestEventMs(int ms) {
  QWidget w;
  w.resize(320, 240);
  w.show();
  QEventLoop loop;
  EventGaps gaps;
  QTimer::singleShot(std::max(ms, 50), &loop, &QEventLoop::quit);
  loop.exec();
  return gaps.longest_ms();
}

}  // namespace qx::bench
