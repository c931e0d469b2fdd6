// Key search and full scan over a slip file of 100,000 records (73 bytes each, key 1:6), each
// beside the grep a user would otherwise run over the same file; a code check through the key
// index beside the scan of the key field it replaces, at 100,000 and 1,000,000 records; the first
// check after the open and a one-off search as a process beside `grep -F -c`; and the first check
// once the program has been up a second beside the later ones, also with a modification time
// ahead of the clock; and the one-off search beside `grep -F -c` over a file of a million records
// of each data file the programs keep, for a key found near the end and for a key no record holds;
// and a slip of two lines written as a unit beside a plain write and flush of its bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

#include "apps/common/bench/beside.h"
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
  explicit SlipFile(int records) {
    std::string tmpl = (fs::temp_directory_path() / "bench-recfile-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    std::ofstream out(dir_ / "KobixCd.Fil", std::ios::binary);
    std::string rec(73, ' ');
    rec[71] = '\r';
    rec[72] = '\n';
    for (int n = 1; n <= records; ++n) {
      rec[0] = n % 8 ? '1' : '0';
      char key[16];  // the 1,000,000th record (deleted) keeps 6 of its 7 digits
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

const SlipFile& slips(int records = kRecords) {
  static std::map<int, std::unique_ptr<SlipFile>> files;
  std::unique_ptr<SlipFile>& file = files[records];
  if (!file) file = std::make_unique<SlipFile>(records);
  return *file;
}

double Micros(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// A code check (FindKey) through the key index beside today's scan of the key field for the same
// codes, in the same iteration: kChecks codes spread over the file through the index, the last
// code by a scan. The iteration's time is one check's; `ratio` is a check's time over the scan's,
// `first_check_ms` the first check right after the open, which scans while the index is made.
void BM_CodeCheckBesideScan(benchmark::State& state) {
  constexpr int kChecks = 1000;
  const int records = static_cast<int>(state.range(0));
  RecordFile file(kSlip);
  file.OpenFile(slips(records).path());
  std::mt19937 rng(1);
  std::vector<std::u16string> codes;
  for (int i = 0; i < kChecks; ++i)
    codes.push_back(qx::text::from_utf8(
        std::to_string(std::uniform_int_distribution<int>(1, records - 1)(rng))));
  const std::u16string last = qx::text::from_utf8(std::to_string(records - 1));
  const auto t_open = std::chrono::steady_clock::now();
  if (file.FindKey(last) != qx::apps::rfDone) state.SkipWithError("the last code was not found");
  const double first_us = Micros(std::chrono::steady_clock::now() - t_open);
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the index made meanwhile
  double index_us = 0, scan_us = 0;
  int found = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::u16string& code : codes) found += file.FindKey(code) == qx::apps::rfDone;
    const auto t1 = std::chrono::steady_clock::now();
    found += file.FindField(kSlip.key, last) > 0;
    const auto t2 = std::chrono::steady_clock::now();
    index_us += Micros(t1 - t0) / kChecks;
    scan_us += Micros(t2 - t1);
    state.SetIterationTime(Micros(t1 - t0) / kChecks / 1e6);
  }
  benchmark::DoNotOptimize(found);
  const double n = static_cast<double>(state.iterations());
  state.counters["scan_us"] = scan_us / n;
  state.counters["ratio"] = index_us / scan_us;
  state.counters["first_check_ms"] = first_us / 1000;
}
BENCHMARK(BM_CodeCheckBesideScan)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A slip of two lines written as one unit (its journal, its records, their flushes and the
// journal's removal), as the clerk waits for it after the last key, beside the plainest durable
// write of the same bytes in the same iteration: an append and an fsync (`ratio`).
void BM_SlipUnitBesideAppendAndFsync(benchmark::State& state) {
  std::string tmpl = (fs::temp_directory_path() / "bench-unit-XXXXXX").string();
  if (!::mkdtemp(tmpl.data())) std::abort();
  const fs::path dir = tmpl;
  RecordFile file(kSlip);
  file.OpenFile(qx::text::from_utf8((dir / "KobixCd.Fil").string()));
  const int plain =
      ::open((dir / "plain").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  double unit_us = 0, plain_us = 0;
  int n = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    file.BeginUnit();
    for (int line = 0; line < 2; ++line) {
      file.set_field(1, 6, qx::text::from_utf8(std::to_string(++n)));
      file.AppendRec();
    }
    if (file.CommitUnit() != qx::apps::rfDone) state.SkipWithError("the unit was not written");
    const auto t1 = std::chrono::steady_clock::now();
    const std::string bytes(2 * static_cast<size_t>(kSlip.length), '1');
    if (::write(plain, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(plain) != 0)
      state.SkipWithError("the plain write failed");
    const auto t2 = std::chrono::steady_clock::now();
    unit_us += Micros(t1 - t0);
    plain_us += Micros(t2 - t1);
    state.SetIterationTime(Micros(t1 - t0) / 1e6);
  }
  ::close(plain);
  file.CloseFile();
  fs::remove_all(dir);
  state.counters["plain_us"] = plain_us / static_cast<double>(state.iterations());
  state.counters["ratio"] = unit_us / plain_us;
}
BENCHMARK(BM_SlipUnitBesideAppendAndFsync)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
    if (qx::bench::RunProgram(
            {QX_FIND_KEY_PROGRAM, slips().path_utf8(), "73", "1", "6", kLastKey}) != 0)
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

// The first code check after a start, as the clerk waits for it: the file opened and the last
// live code searched at once (before the index is made, so the search scans), beside `grep -F -c`
// of that code over the same file in the same iteration (`ratio`).
void BM_FirstCheckAfterOpenBesideGrep(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string code = std::to_string(records - 1);
  const std::u16string ucode = qx::text::from_utf8(code);
  qx::bench::BesideProgram(state, {"grep", "-F", "-c", code, slips(records).path_utf8()},
                           [&](qx::bench::Clock&) {
                             RecordFile file(kSlip);
                             return file.OpenFile(slips(records).path()) == qx::apps::rfDone &&
                                    file.FindKey(ucode) == qx::apps::rfDone;
                           });
}
BENCHMARK(BM_FirstCheckAfterOpenBesideGrep)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A code check once the program has been up a second: the first one then (`first_us`) beside the
// later ones (`later_us`, 1,000 codes spread over the file), in each iteration; `ratio` first over
// later. With `future` the file's modification time lies a day ahead of the clock.
void CheckAfterASecond(benchmark::State& state, bool future) {
  const int records = static_cast<int>(state.range(0));
  const std::string path = slips(records).path_utf8();
  struct timespec times[2]{};
  ::clock_gettime(CLOCK_REALTIME, &times[0]);
  times[1] = times[0];
  if (future) times[1].tv_sec += 86400;
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) state.SkipWithError("the file's times");
  std::mt19937 rng(1);
  std::vector<std::u16string> codes;
  for (int i = 0; i < 1000; ++i)
    codes.push_back(qx::text::from_utf8(
        std::to_string(std::uniform_int_distribution<int>(1, records - 1)(rng))));
  double first_us = 0, later_us = 0;
  int found = 0;
  for (auto _ : state) {
    RecordFile file(kSlip);
    file.OpenFile(slips(records).path());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto t0 = std::chrono::steady_clock::now();
    found += file.FindKey(codes[0]) == qx::apps::rfDone;
    const auto t1 = std::chrono::steady_clock::now();
    for (size_t i = 1; i < codes.size(); ++i) found += file.FindKey(codes[i]) == qx::apps::rfDone;
    const auto t2 = std::chrono::steady_clock::now();
    first_us += Micros(t1 - t0);
    later_us += Micros(t2 - t1) / static_cast<double>(codes.size() - 1);
    state.SetIterationTime(Micros(t1 - t0) / 1e6);
  }
  benchmark::DoNotOptimize(found);
  times[1] = times[0];
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  const double n = static_cast<double>(state.iterations());
  state.counters["first_us"] = first_us / n;
  state.counters["later_us"] = later_us / n;
  state.counters["ratio"] = first_us / later_us;
}
void BM_CheckOneSecondAfterOpen(benchmark::State& state) { CheckAfterASecond(state, false); }
void BM_CheckWithFutureTimeAfterASecond(benchmark::State& state) { CheckAfterASecond(state, true); }
BENCHMARK(BM_CheckOneSecondAfterOpen)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckWithFutureTimeAfterASecond)
    ->Arg(1000000)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A one-off key search as a whole process (start, open, search, exit) beside `grep -F -c` of the
// same key over the same file, in the same iteration (`ratio`).
void BM_FindKeyProcessBesideGrep(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  const std::string code = std::to_string(records - 1);
  const std::string path = slips(records).path_utf8();
  qx::bench::BesideProgram(state, {"grep", "-F", "-c", code, path}, [&](qx::bench::Clock&) {
    return qx::bench::RunProgram({QX_FIND_KEY_PROGRAM, path, "73", "1", "6", code}) == 0;
  });
}
BENCHMARK(BM_FindKeyProcessBesideGrep)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The programs' data files: record length and key field, as their layouts have them.
struct DataFile {
  const char* name;
  int length, offset, width;
  bool ignore_case;
};
constexpr DataFile kDataFiles[] = {
    {"Kobix customers", 24, 1, 6, false},    {"Kobix videos", 32, 1, 8, false},
    {"Kobix slips", 73, 1, 6, false},        {"Mefra orderers", 34, 1, 6, true},
    {"Mefra products", 37, 1, 8, false},     {"Mefra slips", 106, 1, 6, false},
    {"Walnu customers", 165, 1, 4, false},   {"Dervalt changes", 237, 37, 7, false},
    {"Dervalt branches", 12, 1, 3, false},   {"Dervalt qualifications", 13, 1, 2, false},
    {"Dervalt grades", 9, 1, 2, false},      {"Dervalt posts", 12, 1, 3, false},
    {"Hovak2 dictionary", 133, 1, 40, true}, {"Hovak2 reserved words", 23, 1, 19, true},
};

// A million records of one data file: each keyed by the digits of its number (narrow keys
// repeat, as in a file of a million three-digit codes), the next to last by a code of its own
// spelt in capitals, which the search looks for (in small letters where case is ignored). Where
// the codes share their first letter, as real codes do ("V0...", "00..."), every record's code
// begins with the sought code's first letter and the sought one differs in its second.
class MillionOf {
 public:
  static constexpr int kCount = 1000000;
  MillionOf(const DataFile& f, bool shared_first)
      : file(f),
        shared_first(shared_first),
        stored(shared_first
                   ? Digits(987654, std::min(f.width, 7) - 2).insert(0, "KX").substr(0, f.width)
                   : Digits(987654, std::min(f.width, 7) - 1).insert(0, "K").substr(0, f.width)) {
    std::string tmpl = (fs::temp_directory_path() / "bench-recfile-every-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    std::ofstream out(path(), std::ios::binary);
    std::string rec(f.length, ' ');
    rec[0] = '1';
    rec[f.length - 2] = '\r';
    rec[f.length - 1] = '\n';
    const int digits = std::min(f.width, 7) - (shared_first ? 1 : 0);
    int modulus = 1;
    for (int i = 0; i < digits; ++i) modulus *= 10;
    for (int n = 1; n <= kCount; ++n) {
      const std::string code = n == kCount - 1 ? stored
                               : shared_first  ? "K" + Digits(n % modulus, digits)
                                               : Digits(n % modulus, digits);
      rec.replace(f.offset, f.width, code + std::string(f.width - code.size(), ' '));
      out << rec;
    }
  }
  ~MillionOf() { fs::remove_all(dir_); }
  std::string path() const { return (dir_ / "data.fil").string(); }

  const DataFile& file;
  const bool shared_first;
  // The next to last record's code as stored, and as the clerk types it.
  const std::string stored;
  std::string typed() const {
    std::string t = stored;
    if (file.ignore_case) t[0] = 'k';
    return t;
  }
  // A code no record holds; where the codes share their first letter, it has it too.
  std::string missing() const {
    return shared_first ? std::string(stored).replace(1, 1, "Y")
                        : std::string(stored).replace(0, 1, "M");
  }

 private:
  static std::string Digits(int n, int width) {
    std::string d = std::to_string(n);
    return std::string(width > static_cast<int>(d.size()) ? width - d.size() : 0, '0') + d;
  }
  fs::path dir_;
};

// The one-off search as a whole process over a million records of each data file beside
// `grep -F -c` of the same code as stored, in the same iteration: arg 0 the file, arg 1 whether
// every record's code shares its first letter with the key, arg 2 whether the key is one a record
// holds (near the end) or none does.
void BM_FindKeyEveryDataFile(benchmark::State& state) {
  static std::unique_ptr<MillionOf> made;
  const DataFile& f = kDataFiles[state.range(0)];
  const bool shared_first = state.range(1) != 0;
  if (!made || &made->file != &f || made->shared_first != shared_first) {
    made.reset();
    made = std::make_unique<MillionOf>(f, shared_first);
  }
  const bool found = state.range(2) != 0;
  const std::string path = made->path();
  const std::string ours = found ? made->typed() : made->missing();
  const std::string theirs = found ? made->stored : made->missing();
  std::vector<std::string> search = {QX_FIND_KEY_PROGRAM,      path,
                                     std::to_string(f.length), std::to_string(f.offset),
                                     std::to_string(f.width),  ours};
  if (f.ignore_case) search.push_back("i");
  state.SetLabel(std::string(f.name) + (found ? ", found" : ", missing") +
                 (shared_first ? ", codes sharing its first letter" : ""));
  qx::bench::BesideProgram(state, {"grep", "-F", "-c", theirs, path}, [&](qx::bench::Clock&) {
    return qx::bench::RunProgram(search) == (found ? 0 : 1);
  });
}
BENCHMARK(BM_FindKeyEveryDataFile)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kDataFiles) - 1, 1), {0, 1}, {1, 0}})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
