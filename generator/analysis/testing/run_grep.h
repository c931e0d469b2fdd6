// What the benchmarks measure the tool against: grep, run as a shell user runs it.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace qx::analysis::testing {

// Runs grep with `args`, its output thrown away; its exit status, -1 when it could not run.
int RunGrep(std::vector<std::string> args);

inline double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace qx::analysis::testing
