#!/usr/bin/env bash
# Builds every library and test twice and runs the whole suite in each: in the release tree the
# run command builds (build/, optimised, where timing faults show that the sanitizers hide) and
# under AddressSanitizer + UBSan; then builds the fuzz targets with clang and runs each briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every package both halves need is asked for here, before the long sanitizer run, so that a
# missing one is named at once and not an hour later.
bash scripts/deps.sh qt6-base-dev libxcb1-dev fonts-ipafont-gothic clang
# libFuzzer and the sanitizers' runtime are only recommended by clang's packages.
bash scripts/deps.sh "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
jobs=$(nproc)
# Each test has its own time limit; one that somehow has none is stopped after five minutes.
limit=300

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=ON -DQX_QT=ON >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout "$limit"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_TESTS=ON -DQX_QT=ON -DQX_BENCHMARKS=ON >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout "$limit"

# The README's fuzz build with clang and libFuzzer, so it keeps building: every fuzz target, each
# run for a few seconds from its corpus. New inputs go to a scratch folder, never into the corpus.
targets=()
for f in fuzz/*_fuzz.cpp; do
  name=$(basename "$f" _fuzz.cpp)
  targets+=("$name")
done
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQX_FUZZ=ON -DQX_TESTS=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" -t "${targets[@]/#/fuzz_}"
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
for name in "${targets[@]}"; do
  mkdir -p "$found/$name"
  if ! build-fuzz/fuzz/fuzz_"$name" -max_total_time=4 -artifact_prefix="$found/" "$found/$name" \
    "fuzz/corpus/$name" >"$found/$name.log" 2>&1; then
    cat "$found/$name.log" >&2
    echo "fuzz_$name found a fault" >&2
    exit 1
  fi
  echo "fuzz_$name: no fault"
done
