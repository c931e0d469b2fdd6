// Benchmarks only: a program's pick lists as the clerk waits for them, in the program's Qt window
// (offscreen): from the key that opens a list to the list form drawn, beside `sort` of the same
// lines in the same iteration.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "apps/common/bench/drawn.h"
#include "apps/common/bench/qt_window.h"
#include "apps/common/bench/run_program.h"
#include "platform/forms/forms.h"
#include "platform/qt/qt.h"

namespace qx::bench {

class ListWindow : public QObject {
 public:
  // The program's session and its front end, its first form shown.
  ListWindow(forms::Session& s, qt::FrontEnd& fe) : s_(s), fe_(fe) {
    QtApp().installEventFilter(this);
  }
  ~ListWindow() override { QtApp().removeEventFilter(this); }
  ListWindow(const ListWindow&) = delete;
  ListWindow& operator=(const ListWindow&) = delete;

  // What Session::run does, for `ms` of real time.
  void RunFor(int ms) { RunLoopFor(s_, fe_, ms); }

  // Clicks `box` so that its item takes the cursor, as a clerk would; again while it has not
  // (a start still under way puts the cursor on its own first item, and the key would then
  // open another list), for up to a few seconds.
  void Click(forms::Control& box) {
    for (int tries = 0; tries < 100; ++tries) {
      s_.post_click(box, forms::LeftButton, 0, -1, -1, false, 0);
      RunFor(30);
      if (s_.ActiveControl() == &box) return;
    }
  }

  // Sends the Qt key `key` to the window of `form` and runs the program's loop until the form
  // `list` names (null until made) has been drawn with its lines, then Esc closes it. The seconds
  // from the key to the end of that paint; -1 when none came within a minute. With `escape_early`
  // Esc goes at the form's first paint, lines or none, and the seconds are those from the key until
  // the form is gone again. `longest_event_ms` is the longest the loop meanwhile went without
  // taking the window system's events: the windows could neither repaint nor take a key.
  double Open(const forms::Form& form, int key, std::function<forms::Form*()> list,
              bool escape_early = false) {
    list_ = std::move(list);
    drawn_ = closed_ = false;
    escape_early_ = escape_early;
    const auto from = std::chrono::steady_clock::now();
    EventGaps gaps;
    Key(fe_.window(form), key);
    QElapsedTimer t;
    t.start();
    QTimer wake;  // a waiting loop looks again at least this often
    wake.start(20);
    while (!closed_ && t.elapsed() < 60000) {
      if (s_.pump_one()) continue;
      fe_.wait_for_input(nullptr);
      if (drawn_ && !closed_ && list_() && !list_()->Visible()) {
        closed_ = true;
        closed_at_ = std::chrono::steady_clock::now();
      }
    }
    longest_event_ms = gaps.longest_ms();
    list_ = nullptr;
    if (!drawn_) return -1;
    return std::chrono::duration<double>((escape_early ? closed_at_ : drawn_at_) - from).count();
  }
  double longest_event_ms = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Paint || paint_seen_ || drawn_ || !list_ || !o->isWidgetType())
      return false;
    forms::Form* f = list_();
    QWidget* w = f ? fe_.window(*f) : nullptr;
    if (!w || static_cast<QWidget*>(o)->window() != w) return false;
    if (!escape_early_ && f->get<forms::ListBox>(u"SL_List").ListCount() == 0) return false;
    paint_seen_ = true;
    // Taken once the paint is done, in the loop's next turn; then the list's Esc.
    QTimer::singleShot(0, this, [this, w] {
      drawn_at_ = std::chrono::steady_clock::now();
      drawn_ = true;
      paint_seen_ = false;
      Key(w, Qt::Key_Escape);
    });
    return false;
  }

 private:
  static void Key(QWidget* to, int key) {
    if (!to) return;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, key, Qt::NoModifier);
      QApplication::sendEvent(to, &e);
    }
  }

  forms::Session& s_;
  qt::FrontEnd& fe_;
  std::function<forms::Form*()> list_;
  bool paint_seen_ = false, drawn_ = false, closed_ = false, escape_early_ = false;
  std::chrono::steady_clock::time_point drawn_at_{}, closed_at_{};
};

// One list per iteration: `before()` (the list dropped, so that the key makes and fills it anew,
// and the cursor put on its item), the key and Esc at once when the form shows, until it is gone
// (`escape_ms`); again `before()`, the key until the list is drawn (`first`); again `before()` and
// the first open beside as many busy processes as the machine has cores (`loaded_first_ms`), then
// `sort` beside that same load (`loaded_theirs_ms`); the key again on the list kept (`later`), then
// `sort` of the same lines; in every other iteration each `sort` goes before ours. `ratio` is the
// median over the iterations of first over sort; `later_ratio` likewise, `loaded_ratio` of the
// loaded open over the loaded sort;
// `longest_event_ms` the longest the loop went without taking the window system's events in any
// first open without that load, `loaded_longest_event_ms` in any with it. The peer of each: a plain
// Qt window's loop as long as the open took, right after it on the machine in the same state
// (`peer_longest_event_ms`, `loaded_peer_longest_event_ms`); `over_peer` and `loaded_over_peer` are
// ours over theirs.
template <class Before>
void ListBesideSort(benchmark::State& state, ListWindow& window, const forms::Form& form, int key,
                    std::function<forms::Form*()> list, Before before,
                    const std::vector<std::string>& sort) {
  std::vector<double> firsts, laters, theirs, longest, escapes, loaded, loaded_longest, peer,
      loaded_peer, loaded_theirs;
  const auto sorted = [&] {
    const auto t0 = std::chrono::steady_clock::now();
    if (RunProgram(sort) != 0) state.SkipWithError("sort failed");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  };
  // `sort` goes first in every other pair: a step right after the other finds the processors
  // (and, beside the load, its processes) as the other left them.
  bool ours_first = true;
  for (auto _ : state) {
    double their = ours_first ? 0 : sorted();
    before();
    const double escaped = window.Open(form, key, list, true);
    before();
    const double first = window.Open(form, key, list);
    longest.push_back(window.longest_event_ms);
    peer.push_back(PlainWindowLongestEventMs(static_cast<int>(first * 1000)));
    before();
    {
      const BusyLoad load;
      if (!ours_first) loaded_theirs.push_back(sorted());
      loaded.push_back(window.Open(form, key, list));
      loaded_longest.push_back(window.longest_event_ms);
      loaded_peer.push_back(PlainWindowLongestEventMs(static_cast<int>(loaded.back() * 1000)));
      if (ours_first) loaded_theirs.push_back(sorted());
    }
    const double later = window.Open(form, key, list);
    if (ours_first) their = sorted();
    ours_first = !ours_first;
    if (first < 0 || later < 0 || escaped < 0) return state.SkipWithError("the list was not drawn");
    escapes.push_back(escaped);
    firsts.push_back(first);
    laters.push_back(later);
    theirs.push_back(their);
    state.SetIterationTime(first);
  }
  if (firsts.empty()) return;
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  std::vector<double> ratios, later_ratios, loaded_ratios;
  for (size_t i = 0; i < firsts.size(); ++i) {
    ratios.push_back(firsts[i] / theirs[i]);
    later_ratios.push_back(laters[i] / theirs[i]);
    loaded_ratios.push_back(loaded[i] / loaded_theirs[i]);
  }
  state.counters["first_ms"] = median(firsts) * 1000;
  state.counters["later_ms"] = median(laters) * 1000;
  state.counters["theirs_ms"] = median(theirs) * 1000;
  state.counters["ratio"] = median(ratios);
  state.counters["later_ratio"] = median(later_ratios);
  const auto most = [](const std::vector<double>& v) {
    return *std::max_element(v.begin(), v.end());
  };
  state.counters["longest_event_ms"] = most(longest);
  state.counters["peer_longest_event_ms"] = most(peer);
  state.counters["over_peer"] = most(longest) / most(peer);
  state.counters["escape_ms"] = median(escapes) * 1000;
  state.counters["loaded_first_ms"] = median(loaded) * 1000;
  state.counters["loaded_theirs_ms"] = median(loaded_theirs) * 1000;
  state.counters["loaded_ratio"] = median(loaded_ratios);
  state.counters["loaded_longest_event_ms"] = most(loaded_longest);
  state.counters["loaded_peer_longest_event_ms"] = most(loaded_peer);
  state.counters["loaded_over_peer"] = most(loaded_longest) / most(loaded_peer);
}

}  // namespace qx::bench
