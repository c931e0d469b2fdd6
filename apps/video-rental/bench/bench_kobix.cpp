// Kobix as the clerk feels it: the window's start (load, first tick, files opened, first slip
// proposed) and a video code typed into a slip line with everything it derives.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <unistd.h>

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

// A slip file of `count` records, two lines a slip, each carrying its slip's totals, beside the
// sample customers and videos: the start reads it once to find slips cut short. With
// `unbalanced`, every second slip's lines do not add up to its totals.
class SlipFolder {
 public:
  explicit SlipFolder(long count, bool unbalanced = false) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "bench-kobix-slips-XXXXXX").string();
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
  std::string slips() const { return (path / qx::text::to_utf8(qx::video_rental::RentalSlipRecord::kFile)).string(); }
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
  state.counters["balanced_ms"] =
      std::chrono::duration<double, std::milli>(peer).count() / static_cast<double>(state.iterations());
  state.counters["ratio"] = std::chrono::duration<double>(ours).count() / std::chrono::duration<double>(peer).count();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KobixStartUnbalancedBesideBalanced)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KobixStartOverSlips(benchmark::State& state) {
  qx::winapi::ModelApi api;
  qx::winapi::ScopedApi scoped(api);
  const SlipFolder& folder = SlipsOf(state.range(0));
  for (auto _ : state) {
    fm::Session session;
    qx::testing::Driver driver(session);
    session.logging(false);
    Kobix kobix(session, folder.path);
    driver.run([&] { kobix.Show(); });
    driver.tick(1);
    if (!kobix.screen->pp.Ready || !driver.boxes().empty()) state.SkipWithError("the screen did not start cleanly");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KobixStartOverSlips)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a user would run over the same file: grep counting its live records.
void BM_GrepCountSlips(benchmark::State& state) {
  const SlipFolder& folder = SlipsOf(state.range(0));
  for (auto _ : state)
    if (qx::bench::RunProgram({"grep", "-c", "^1", folder.slips()}) != 0) state.SkipWithError("grep failed");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GrepCountSlips)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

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
