// Benchmarks only: our step and what a user would otherwise run (grep, sort), timed one after the
// other in each iteration, so the two figures share the machine's state. The iteration's time is
// ours; `ratio` is our time over theirs, `median_ratio` the median of the iterations' ratios,
// `ms` and `theirs_ms` the medians of ours and theirs.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "apps/common/bench/run_program.h"

namespace qx::bench {

// The part of an iteration that counts as ours: all of it unless the step starts and stops the
// clock around what it measures (a program started outside the time, say).
struct Clock {
  std::chrono::steady_clock::time_point from{};
  std::chrono::steady_clock::duration counted{};
  bool whole = true;
  void start() {
    whole = false;
    from = std::chrono::steady_clock::now();
  }
  void stop() { counted += std::chrono::steady_clock::now() - from; }
};

inline double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The median of the pairs' ratios: one slow pair on a shared machine does not move it.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The processor time, user and system, of the waited-for child processes so far.
inline double ChildrenCpuSeconds() {
  struct rusage use {};
  ::getrusage(RUSAGE_CHILDREN, &use);
  const auto seconds = [](const struct timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(use.ru_utime) + seconds(use.ru_stime);
}

// Runs `ours(clock)` (false: the step did not complete) and then `theirs` in each iteration.
// When ours runs a program, `cpu_ratio` is the median of the pairs' ratios of its processor time
// over theirs: a 5 ms search's first pair can cost it a third more than the others.
template <typename Ours>
void BesideProgram(benchmark::State& state, const std::vector<std::string>& theirs, Ours ours) {
  std::chrono::steady_clock::duration our_time{}, their_time{};
  std::vector<double> ratios, mine_ms, theirs_ms, cpu_ratios;
  for (auto _ : state) {
    Clock clock;
    const double c0 = ChildrenCpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (!ours(clock)) state.SkipWithError("the run did not complete");
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = ChildrenCpuSeconds();
    if (RunProgram(theirs) < 0) state.SkipWithError("the other program failed");
    const auto t2 = std::chrono::steady_clock::now();
    const double our_cpu = c1 - c0, their_cpu = ChildrenCpuSeconds() - c1;
    if (our_cpu > 0 && their_cpu > 0) cpu_ratios.push_back(our_cpu / their_cpu);
    const auto mine = clock.whole ? t1 - t0 : clock.counted;
    our_time += mine;
    their_time += t2 - t1;
    ratios.push_back(Seconds(mine) / Seconds(t2 - t1));
    mine_ms.push_back(Seconds(mine) * 1000);
    theirs_ms.push_back(Seconds(t2 - t1) * 1000);
    state.SetIterationTime(Seconds(mine));
  }
  if (state.iterations() == 0) return;
  state.counters["ms"] = Median(mine_ms);
  state.counters["theirs_ms"] = Median(theirs_ms);
  state.counters["ratio"] = Seconds(our_time) / Seconds(their_time);
  state.counters["median_ratio"] = Median(ratios);
  if (!cpu_ratios.empty()) state.counters["cpu_ratio"] = Median(cpu_ratios);
}

}  // namespace qx::bench
