// Kobix as the clerk feels it: the window's start (load, first tick, files opened, first slip
// proposed) and a video code typed into a slip line with everything it derives.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "apps/video-rental/bench/sample_folder.h"
#include "apps/video-rental/data_files.h"
#include "apps/video-rental/kobix.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"

namespace {

namespace fm = qx::forms;
using qx::video_rental::Kobix;


const std::filesystem::path& Folder() {
  static const qx::video_rental::bench::SampleFolder folder("bench-kobix-");
  return folder.path;
}

void BM_KobixStart(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  for (auto _ : state) {
    fm::Session session;
    qx::testing::Driver driver(session);
    session.logging(false);
    Kobix kobix(session, Folder());
    driver.run([&] { kobix.Show(); });
    driver.tick(1);
    if (!kobix.screen->pp.Ready) state.SkipWithError("the screen did not start");
  }
}
BENCHMARK(BM_KobixStart)->Unit(benchmark::kMillisecond);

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
