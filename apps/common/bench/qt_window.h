// What the Qt window benchmarks share: the one offscreen QApplication and a count of paints.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>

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

}  // namespace qx::bench
