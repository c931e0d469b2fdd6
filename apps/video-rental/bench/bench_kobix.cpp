// Kobix as the clerk feels it: the start in the real window (offscreen), from the program made
// until the window is drawn ready for the first slip, its number proposed, beside a plain Qt
// window of the same widgets, and over a million slips beside a thousand; the start on a file of
// slips that do not add up, its box answered, beside one whose slips all do (headless); and a video
// code typed into a slip line with everything it derives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <unistd.h>

#include "apps/common/bench/beside.h"
#include "apps/common/bench/run_program.h"
#include "apps/common/record_file.h"
#include "apps/video-rental/bench/sample_folder.h"
#include "apps/video-rental/data_files.h"
#include "apps/video-rental/kobix.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"

#ifdef QX_KOBIX_WINDOW
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <optional>

#include "apps/common/bench/pairs.h"
#include "apps/common/bench/plain_start.h"
#include "apps/common/bench/qt_window.h"
#include "platform/qt/qt.h"
#endif

namespace {

namespace fm = qx::forms;
using qx::video_rental::Kobix;

const std::filesystem::path& Folder() {
  static const qx::video_rental::bench::SampleFolder folder("bench-kobix-");
  return folder.path;
}

// A slip file of `count` records, two lines a slip, each carrying its slip's totals, beside the
// sample customers and videos: the start reads it once to find slips cut short. With
// `unbalanced`, every second slip's lines do not add up to its totals.
class SlipFolder {
 public:
  explicit SlipFolder(long count, bool unbalanced = false) {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / "bench-kobix-slips-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    path = tmpl;
    qx::video_rental::WriteSampleData(path);
    using S = qx::video_rental::RentalSlipRecord;
    qx::apps::RecordFile record(S::kLayout);
    std::ofstream out(slips(), std::ios::binary | std::ios::trunc);
    for (long n = 0; n < count; ++n) {
      const auto put = [&record](qx::video_rental::Field f, const std::string& text) {
        record.set_field(f.offset, f.width, qx::text::from_utf8(text), true);
      };
      put(S::kSlipNumber, std::to_string(1 + n / 2));
      put(S::kLineNumber, std::to_string(1 + n % 2));
      put(S::kDeposit, "500");
      put(S::kDepositTotal, unbalanced && n / 2 % 2 == 1 ? "900" : "1000");
      std::string bytes(record.record());
      bytes[0] = '1';
      out << bytes;
    }
  }
  ~SlipFolder() { std::filesystem::remove_all(path); }
  std::string slips() const {
    return (path / qx::text::to_utf8(qx::video_rental::RentalSlipRecord::kFile)).string();
  }
  std::filesystem::path path;
};

const SlipFolder& SlipsOf(long count, bool unbalanced = false) {
  static std::map<std::pair<long, bool>, std::unique_ptr<SlipFolder>> made;
  auto& folder = made[{count, unbalanced}];
  if (!folder) folder = std::make_unique<SlipFolder>(count, unbalanced);
  return *folder;
}

// The start as the clerk waits for it, until the screen is ready for the first slip, the start's
// boxes answered; false when it did not get there or showed another number of boxes.
bool StartOver(const std::filesystem::path& folder, size_t boxes) {
  fm::Session session;
  qx::testing::Driver driver(session);
  session.logging(false);
  for (size_t i = 0; i < boxes; ++i) driver.answer_box(fm::vbOK);
  Kobix kobix(session, folder);
  driver.run([&] { kobix.Show(); });
  driver.tick(1);
  // A large file's check goes on a part a tick after the window is up; its box comes at its end.
  for (int tick = 0; tick < 1000 && kobix.slip_check; ++tick) driver.tick(1);
  return kobix.screen->pp.Ready && driver.boxes().size() == boxes && driver.boxes_pending() == 0;
}

// The start over a file where every second slip does not add up (one box names their count and
// the first of them), beside the start over a file of as many slips that all add up, in the same
// iteration: `ratio` is the first over the second.
void BM_KobixStartUnbalancedBesideBalanced(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const SlipFolder& unbalanced = SlipsOf(state.range(0), true);
  const SlipFolder& balanced = SlipsOf(state.range(0));
  std::chrono::steady_clock::duration ours{}, peer{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!StartOver(unbalanced.path, 1)) state.SkipWithError("the start did not show one box");
    const auto t1 = std::chrono::steady_clock::now();
    if (!StartOver(balanced.path, 0)) state.SkipWithError("the balanced start showed a box");
    const auto t2 = std::chrono::steady_clock::now();
    ours += t1 - t0;
    peer += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  if (state.iterations() == 0) return;
  state.counters["balanced_ms"] = std::chrono::duration<double, std::milli>(peer).count() /
                                  static_cast<double>(state.iterations());
  state.counters["ratio"] =
      std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(peer).count();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KobixStartUnbalancedBesideBalanced)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#ifdef QX_KOBIX_WINDOW
// The start in the real window as the clerk waits for it: from the program made until its window
// is drawn ready for the first slip (the screen ready, the slip number proposed, the window painted
// after that). False when it did not get there within a minute.
bool StartInWindow(const std::filesystem::path& folder) {
  qx::bench::QtApp();
  fm::Session s;
  qx::qt::FrontEnd fe(s);
  auto kobix = std::make_unique<Kobix>(s, folder);
  s.call([&] { kobix->Show(); });
  std::optional<qx::bench::PaintCounter> paints;
  long paints_when_ready = -1;
  QElapsedTimer since;
  since.start();
  bool drawn = false;
  while (!drawn && !s.ended() && since.elapsed() < 60000) {
    if (s.pump_one()) continue;
    if (QWidget* w = fe.window(kobix->form); w && !paints) paints.emplace(w);
    const bool ready =
        kobix->screen->pp.Ready &&
        !qx::text::Trim(kobix->form.get<fm::TextBox>(u"HD_ビデオ貸出コード").Text()).empty();
    if (ready && paints && paints_when_ready < 0) paints_when_ready = paints->paints;
    fe.idle();
    QCoreApplication::processEvents();
    drawn = paints_when_ready >= 0 && paints->paints > paints_when_ready;
    if (!ready) fe.wait_for_input(nullptr);
  }
  kobix.reset();
  return drawn;
}

// That start's time; nothing when the window was not drawn ready.
auto TimedStart(const SlipFolder& folder) {
  return [&folder]() -> std::optional<qx::bench::Steady::duration> {
    const auto t0 = qx::bench::Steady::now();
    if (!StartInWindow(folder.path)) return {};
    return qx::bench::Steady::now() - t0;
  };
}

// The start over slip files of 1,000 to 1,000,000 records beside a plain Qt window of the same
// widgets, in turn in each iteration (`ms`, `theirs_ms`, `ratio`: medians of the pairs after the
// first; `first_ms` the process's first start, with Qt's first window). The start reads only the
// files' ends before the window is up, so a peer that reads the whole file would flatter it.
void BM_KobixStartBesidePlainWindow(benchmark::State& state) {
  const SlipFolder& folder = SlipsOf(state.range(0));
  qx::bench::QtApp();
  const qx::bench::PlainScreen plain = [&] {
    fm::Session s;
    return qx::bench::PlainScreen(Kobix(s, folder.path).form);
  }();
  qx::bench::DrawnBeside(state, TimedStart(folder), [&] { return plain.Start(); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KobixStartBesidePlainWindow)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The start over 1,000,000 slips beside the start over 1,000, in turn in each iteration (`ms`,
// `theirs_ms`, `ratio`: medians of the pairs after the first).
void BM_KobixStartMillionBesideThousand(benchmark::State& state) {
  const SlipFolder& million = SlipsOf(1000000);
  const SlipFolder& thousand = SlipsOf(1000);
  qx::bench::DrawnBeside(state, TimedStart(million), TimedStart(thousand));
}
BENCHMARK(BM_KobixStartMillionBesideThousand)
    ->Iterations(11)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
#endif

void BM_KobixVideoCode(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  fm::Session session;
  qx::testing::Driver driver(session);
  session.logging(false);
  Kobix kobix(session, Folder());
  driver.run([&] { kobix.Show(); });
  driver.tick(1);
  driver.type(u"100001");
  driver.key(fm::VK_RETURN);
  auto& box = kobix.form.get<fm::TextBox>(u"BD_ビデオコード", 0);
  // Two titles in turn, so every code typed is a change that derives the line and the totals.
  const char16_t* codes[] = {u"AC-00001", u"DR-00003"};
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    driver.click_text(box, 0);
    state.ResumeTiming();
    driver.type(codes[n++ % 2]);
  }
  if (kobix.screen->pp.UsedLines1 != 1) state.SkipWithError("the line was not taken");
}
BENCHMARK(BM_KobixVideoCode)->Unit(benchmark::kMicrosecond);

}  // namespace
