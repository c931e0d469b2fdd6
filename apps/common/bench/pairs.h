// Benchmarks only: our step beside the plainest peer, pair by pair in the same run, reported as
// medians, the first pair on its own.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/bench/run_program.h"

namespace qx::bench {

using Steady = std::chrono::steady_clock;

inline double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Our step and the plainest peer (a program a user would otherwise run, a plain Qt window), one
// after the other in each iteration; each answers the time the user waited, or nothing when it
// failed. Counters: `first_ms` the first step of the run (the process's first window loads the
// fonts and the style), `ms` the median of the later ones, `theirs_ms` the median of the peer's,
// and `ratio` the median of the later pairs' ratios (`first_ratio` the first pair's). The
// iteration's time is ours.
template <typename Ours, typename Theirs>
void DrawnBeside(benchmark::State& state, Ours ours, Theirs theirs) {
  std::vector<double> mine, other, ratios;
  for (auto _ : state) {
    const std::optional<Steady::duration> m = ours();
    if (!m) {
      state.SkipWithError("our step did not complete in the window");
      break;
    }
    const std::optional<Steady::duration> o = theirs();
    if (!o) {
      state.SkipWithError("the peer failed");
      break;
    }
    mine.push_back(Ms(*m));
    other.push_back(Ms(*o));
    ratios.push_back(Ms(*m) / Ms(*o));
    state.SetIterationTime(Ms(*m) / 1000);
  }
  if (mine.empty()) return;
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  state.counters["first_ms"] = mine.front();
  state.counters["first_ratio"] = ratios.front();
  state.counters["pairs"] = static_cast<double>(mine.size());
  if (mine.size() > 1) {
    mine.erase(mine.begin());
    other.erase(other.begin());
    ratios.erase(ratios.begin());
  }
  state.counters["ms"] = median(mine);
  state.counters["theirs_ms"] = median(other);
  state.counters["ratio"] = median(ratios);
}

// The same beside a program run to its end.
template <typename Ours>
void DrawnBesideProgram(benchmark::State& state, const std::vector<std::string>& theirs,
                        Ours ours) {
  DrawnBeside(state, ours, [&]() -> std::optional<Steady::duration> {
    const Steady::time_point t0 = Steady::now();
    if (RunProgram(theirs) < 0) return {};
    return Steady::now() - t0;
  });
}

}  // namespace qx::bench
