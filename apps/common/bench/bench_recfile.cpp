// Key search and full scan over a slip file of 100,000 records (73 bytes each, key 1:6), each
// beside the grep a user would otherwise run over the same file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "apps/common/bench/run_program.h"
#include "apps/common/record_file.h"
#include "platform/text/text.h"

namespace {

namespace fs = std::filesystem;
using qx::apps::RecordFile;

constexpr int kRecords = 100000;
const qx::apps::RecordLayout kSlip{73, {1, 6}};

// One slip file for the whole run, every eighth record deleted as after ordinary use.
class SlipFile {
 public:
  SlipFile() {
    std::string tmpl = (fs::temp_directory_path() / "bench-recfile-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    std::ofstream out(dir_ / "KobixCd.Fil", std::ios::binary);
    std::string rec(73, ' ');
    rec[71] = '\r';
    rec[72] = '\n';
    for (int n = 1; n <= kRecords; ++n) {
      rec[0] = n % 8 ? '1' : '0';
      char key[8];
      std::snprintf(key, sizeof key, "%-6d", n);
      rec.replace(1, 6, key, 6);
      out << rec;
    }
  }
  ~SlipFile() { fs::remove_all(dir_); }
  std::string path_utf8() const { return (dir_ / "KobixCd.Fil").string(); }
  std::u16string path() const { return qx::text::from_utf8(path_utf8()); }

 private:
  fs::path dir_;
};

const SlipFile& slips() {
  static const SlipFile file;
  return file;
}

void BM_FindKeyLastRecord(benchmark::State& state) {
  RecordFile file(kSlip);
  file.OpenFile(slips().path());
  const std::u16string key = qx::text::from_utf8(std::to_string(kRecords - 1));
  for (auto _ : state) benchmark::DoNotOptimize(file.FindKey(key));
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FindKeyLastRecord)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanWholeFile(benchmark::State& state) {
  RecordFile file(kSlip);
  file.OpenFile(slips().path());
  for (auto _ : state) {
    int32_t cursor = 0;
    int32_t listed = 0;
    for (file.ScanRec(cursor); cursor > 0; file.ScanRec(cursor)) ++listed;
    benchmark::DoNotOptimize(listed);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ScanWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a user would run to count the active records: grep -c of the lines starting with "1".
void BM_GrepCountWholeFile(benchmark::State& state) {
  for (auto _ : state)
    if (qx::bench::RunProgram({"grep", "-c", "^1", slips().path_utf8()}) != 0)
      state.SkipWithError("grep failed");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_GrepCountWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The key search of the last active record as a whole process (start, open, search, exit) ...
const std::string kLastKey = std::to_string(kRecords - 1);

void BM_FindKeyLastRecordProcess(benchmark::State& state) {
  for (auto _ : state)
    if (qx::bench::RunProgram({QX_FIND_KEY_PROGRAM, slips().path_utf8(), "73", "1", "6", kLastKey}) != 0)
      state.SkipWithError("the key was not found");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FindKeyLastRecordProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// ... beside the fixed-string grep a user would run for it.
void BM_GrepFixedLastKeyProcess(benchmark::State& state) {
  for (auto _ : state)
    if (qx::bench::RunProgram({"grep", "-F", "-c", kLastKey, slips().path_utf8()}) != 0)
      state.SkipWithError("grep found no line");
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_GrepFixedLastKeyProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
