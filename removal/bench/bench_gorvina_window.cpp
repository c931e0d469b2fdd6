// Gorvina's backdrop in its Qt window against a plain Qt window of the same widgets, offscreen, in
// the same run: from the show (the plain window: from its making) until the first paint, each
// window made afresh. The ratio is the
// figure that counts: the machine's noise cancels in it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "apps/common/bench/qt_window.h"
#include "platform/forms/forms.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/view.h"
#include "removal/flow.h"

namespace {

namespace fm = qx::forms;
using qx::qt::qstr;
using qx::removal::RemovalFlow;
using Clock = std::chrono::steady_clock;

using qx::bench::PaintCounter;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The backdrop shown (its removal run left out) until its window has been painted once: the time
// from the show, or nothing when no paint came.
std::optional<Clock::duration> GorvinaFirstPaint() {
  fm::Session s;
  qx::qt::FrontEnd fe(s);
  RemovalFlow flow(s, "");
  flow.backdrop().on_load = {};
  const auto t0 = Clock::now();
  s.call([&] { flow.backdrop().Show(); });
  QElapsedTimer t;
  t.start();
  std::unique_ptr<PaintCounter> paints;
  while (t.elapsed() < 5000) {
    s.pump();
    fe.idle();
    if (!paints)
      if (QWidget* w = fe.window(flow.backdrop())) paints = std::make_unique<PaintCounter>(w);
    QCoreApplication::processEvents();
    if (paints && paints->paints > 0) return Clock::now() - t0;
  }
  return {};
}

// A plain Qt window with a label for each of the backdrop's controls, the pictures already
// decoded, until painted once.
bool PlainFirstPaint(const fm::Form& f, const std::map<const fm::Control*, QPixmap>& pixmaps) {
  QWidget window;
  window.resize(qx::qt::px(f.Width()), qx::qt::px(f.Height()));
  window.setStyleSheet(QStringLiteral("background: cyan"));
  for (const qx::qt::Placed& pl : qx::qt::stacking(f)) {
    auto* label = new QLabel(qstr(pl.control->Caption()), &window);
    if (auto it = pixmaps.find(pl.control); it != pixmaps.end()) label->setPixmap(it->second);
    label->setFont(qx::qt::font(pl.control->font()));
    label->setGeometry(pl.rect);
  }
  PaintCounter paints(&window);
  window.show();
  QElapsedTimer t;
  t.start();
  while (paints.paints == 0 && t.elapsed() < 5000) QCoreApplication::processEvents();
  return paints.paints > 0;
}

void BM_GorvinaFirstPaintBesidePlain(benchmark::State& state) {
  qx::bench::QtApp();
  fm::Session s;
  RemovalFlow model(s, "");
  std::map<const fm::Control*, QPixmap> pixmaps;
  for (const fm::Control* c : model.backdrop().controls())
    if (c->kind() == fm::Kind::Image)
      pixmaps[c] = QPixmap::fromImage(
          qx::qt::picture(&s.pictures(), static_cast<const fm::PictureControl&>(*c).Picture()));
  Clock::duration gorvina{}, plain{};
  for (auto _ : state) {
    const std::optional<Clock::duration> g = GorvinaFirstPaint();
    const auto t1 = Clock::now();
    const bool p = PlainFirstPaint(model.backdrop(), pixmaps);
    const auto t2 = Clock::now();
    if (!g || !p) return state.SkipWithError("a window was not painted");
    gorvina += *g;
    plain += t2 - t1;
    state.SetIterationTime(Seconds(*g));
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["gorvina_ms"] = Seconds(gorvina) * 1e3 / n;
  state.counters["plain_ms"] = Seconds(plain) * 1e3 / n;
  state.counters["ratio"] = Seconds(gorvina) / Seconds(plain);
}
BENCHMARK(BM_GorvinaFirstPaintBesidePlain)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

