// Benchmarks only: a program in its real Qt window (offscreen), timed until what the user waits
// for is drawn.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/bench/pairs.h"
#include "apps/common/bench/qt_window.h"
#include "platform/forms/forms.h"
#include "platform/qt/qt.h"
#include "runtime/runtime.h"

namespace qx::bench {

// Answers every box with its default button once the box has been painted. The time a box stood
// drawn until answered is the user's, not the program's: `waited` adds it up.
class BoxAnswerer : public QObject {
 public:
  BoxAnswerer() { QtApp().installEventFilter(this); }
  ~BoxAnswerer() override { QtApp().removeEventFilter(this); }
  int boxes = 0;
  Steady::duration waited{};

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
    auto* box = qobject_cast<QMessageBox*>(static_cast<QWidget*>(o)->window());
    if (!box || box->property("qx_bench_answered").toBool()) return false;
    box->setProperty("qx_bench_answered", true);
    ++boxes;
    const Steady::time_point drawn = Steady::now();
    QTimer::singleShot(0, box, [this, box, drawn] {
      waited += Steady::now() - drawn;
      if (QAbstractButton* b =
              box->defaultButton() ? box->defaultButton() : box->buttons().value(0))
        b->click();
    });
    return false;
  }
};

// Notes the time of the first paint of the window `showing()` answers (null while it does not yet
// show what is wanted): a window opened inside one of the program's handlers, such as a modal
// list, which the loop outside does not see. Then runs `then` from the loop (the user's next key).
class DrawnWatch : public QObject {
 public:
  DrawnWatch(std::function<QWidget*()> showing, std::function<void()> then)
      : showing_(std::move(showing)), then_(std::move(then)) {
    QtApp().installEventFilter(this);
  }
  ~DrawnWatch() override { QtApp().removeEventFilter(this); }
  std::optional<Steady::time_point> drawn;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (seen_ || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
    QWidget* w = showing_();
    if (!w || static_cast<QWidget*>(o)->window() != w) return false;
    seen_ = true;
    // The paint under way is the one that shows it: the time once it is done.
    QTimer::singleShot(0, this, [this] {
      drawn = Steady::now();
      if (then_) then_();
    });
    return false;
  }

 private:
  std::function<QWidget*()> showing_;
  std::function<void()> then_;
  bool seen_ = false;
};

// A key as the window system hands it to `to`.
inline void SendKey(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text), release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(to, &press);
  QApplication::sendEvent(to, &release);
}

// What Session::run does, for `ms` of real time: the program idle as the clerk leaves it.
inline void RunLoopFor(forms::Session& s, qt::FrontEnd& fe, int ms) {
  QElapsedTimer t;
  t.start();
  QTimer wake;  // wakes the waiting loop once, on time: a coarse timer may come before the end
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(ms);
  while (t.elapsed() < ms && !s.ended()) {
    if (s.pump_one()) continue;
    fe.wait_for_input(nullptr);
  }
}

// Runs the session's loop in its windows, as the program's own loop does, until `done()` holds;
// then lets the windows catch up with the model and paint. The time from `from` until then, less
// the time boxes stood answered; nothing when the program ended, stopped waiting for input, or
// did not get there within `limit_ms`, or when no window was ever painted.
template <typename Done>
std::optional<Steady::duration> UntilDrawn(forms::Session& s, qt::FrontEnd& fe,
                                           Steady::time_point from, const BoxAnswerer& boxes,
                                           const PaintCounter& paints, Done done,
                                           int limit_ms = 60000) {
  const Steady::duration waited_before = boxes.waited;
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (s.ended() || t.elapsed() > limit_ms) return {};
    if (s.pump_one()) continue;
    if (!fe.wait_for_input(nullptr)) return {};
  }
  fe.refresh();
  QCoreApplication::processEvents();  // the windows' update requests: their paints
  if (paints.paints == 0) return {};
  return Steady::now() - from - (boxes.waited - waited_before);
}

// A program made by `make(session)` (null: it did not start) and shown in its real Qt window, its
// loop run until `ready(program)` holds and the window is drawn: the time from the start, less the
// time boxes stood answered. Then `then`, outside that time, may answer a time of its own instead.
// Nothing when a step failed, or when the start showed another number of boxes than `boxes`.
template <typename Program>
std::optional<Steady::duration> InWindow(
    const std::function<std::unique_ptr<Program>(forms::Session&)>& make,
    const std::function<bool(Program&)>& ready,
    const std::function<std::optional<Steady::duration>(Program&, qt::FrontEnd&, BoxAnswerer&,
                                                        PaintCounter&)>& then = {},
    int boxes = 0) {
  QtApp();
  std::optional<Steady::duration> waited;
  {
    BoxAnswerer answerer;
    PaintCounter paints(QCoreApplication::instance());
    const Steady::time_point t0 = Steady::now();
    forms::Session session;
    qt::FrontEnd fe(session);
    session.logging(false);
    if (std::unique_ptr<Program> program = make(session)) {
      session.call([&] { program->Show(); });
      waited = UntilDrawn(session, fe, t0, answerer, paints, [&] { return ready(*program); });
      if (answerer.boxes != boxes) waited.reset();
      if (waited && then) waited = then(*program, fe, answerer, paints);
    }
  }
  runtime::QX_SetMessageModule({});  // the screen module's messages went with the program
  return waited;
}

// Types `code` into `box` of the window `w`, the box clicked first unless it has the cursor: all
// but the last character at once, then after `idle_ms` of the idle loop the last one, which fills
// the box and runs its check. The time from that key until `shown()` holds and is drawn; nothing
// when it held already or did not come.
inline std::optional<Steady::duration> CompletingKey(
    forms::Session& s, qt::FrontEnd& fe, QWidget* w, forms::TextBox& box, const std::string& code,
    const std::function<bool()>& shown, BoxAnswerer& boxes, PaintCounter& paints, int idle_ms) {
  if (shown()) return {};
  const auto key = [w](char d) { SendKey(w, d, Qt::NoModifier, QString(QChar(d))); };
  const Steady::time_point t0 = Steady::now();
  if (s.ActiveControl() != &box) {
    s.post_click(box, forms::LeftButton, 0, -1, -1, false, 0);
    if (!UntilDrawn(s, fe, t0, boxes, paints, [&] { return s.ActiveControl() == &box; })) return {};
  }
  const std::string head = code.substr(0, code.size() - 1);
  for (char d : head) key(d);
  // Typed over the code that stands there: the box's head holds them.
  const std::u16string typed(head.begin(), head.end());
  if (!UntilDrawn(s, fe, t0, boxes, paints, [&] { return box.Text().starts_with(typed); }))
    return {};
  if (idle_ms > 0) RunLoopFor(s, fe, idle_ms);
  const Steady::time_point from = Steady::now();
  key(code.back());
  return UntilDrawn(s, fe, from, boxes, paints, shown);
}

// A first step beside later ones of the same start: the first's time, the median of `count`
// later steps (`later(i)`) in `later_median`; nothing when any of them did not come.
inline std::optional<Steady::duration> FirstBesideLater(
    const std::function<std::optional<Steady::duration>()>& first,
    const std::function<std::optional<Steady::duration>(int)>& later, int count,
    std::optional<Steady::duration>& later_median) {
  const std::optional<Steady::duration> once = first();
  std::vector<Steady::duration> laters;
  for (int i = 0; once && i < count; ++i) {
    const std::optional<Steady::duration> one = later(i);
    if (!one) return {};
    laters.push_back(*one);
  }
  if (laters.empty()) return {};
  std::sort(laters.begin(), laters.end());
  later_median = laters[laters.size() / 2];
  return once;
}

}  // namespace qx::bench
