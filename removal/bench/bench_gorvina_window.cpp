// Gorvina's backdrop in its Qt window against a plain Qt window of the same widgets, offscreen, in
// the same run: from the start (the flow and its forms made; the plain window: from its making)
// until the first paint, each window made afresh, the first of the process counted on its own.
// The ratio is the figure that counts: the machine's noise cancels in it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPixmap>
#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include "apps/common/bench/drawn.h"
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

// The backdrop made and shown (its removal run left out) until its window has been painted once:
// the time from the start, or nothing when no paint came.
std::optional<Clock::duration> GorvinaFirstPaint() {
  const auto t0 = Clock::now();
  fm::Session s;
  qx::qt::FrontEnd fe(s);
  RemovalFlow flow(s, "");
  flow.backdrop().on_load = {};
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
  qx::bench::DrawnBeside(state, GorvinaFirstPaint, [&]() -> std::optional<Clock::duration> {
    const auto t0 = Clock::now();
    if (!PlainFirstPaint(model.backdrop(), pixmaps)) return {};
    return Clock::now() - t0;
  });
}
BENCHMARK(BM_GorvinaFirstPaintBesidePlain)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
