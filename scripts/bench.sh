#!/usr/bin/env bash
# Reproduces the README's performance table: builds the benchmark programs in the release tree
# (build/, beside the tests, as scripts/test.sh builds it) and runs each row of the table, printing
# the rows in the README's form. Every figure is the median of pairs run in turn (the program, then
# its peer, then the program ...), both times and their ratio, with the load average, the build
# type and the UTC time of the row.
#
#   scripts/bench.sh                  every row, on the machine as it is
#   scripts/bench.sh --beside-load    the same beside a busy process per core (the peer too)
#   scripts/bench.sh --row REGEX      only the rows whose benchmark matches (BM_WalnuStart,
#                                     bench_kobix, BM_KobixStartBesidePlainWindow/1000000)
#   scripts/bench.sh --readme         also writes the table into README.md
#   scripts/bench.sh --list           the rows, without building or running anything
#   scripts/bench.sh --no-build       runs what build/ holds
#
# A whole run takes about ten minutes on an eight-core machine, most of it the pick
# lists and Hovak2 at a million records; the figures are only worth as much as the machine is
# quiet (compare the load column), so run it with nothing else building.
set -euo pipefail
cd "$(dirname "$0")/.."
build=1
for arg in "$@"; do
  case $arg in
    --list) exec python3 scripts/bench_rows.py --list ;;
    --no-build) build=0 ;;
  esac
done
if ((build)); then
  bash scripts/deps.sh qt6-base-dev libxcb1-dev fonts-ipafont-gothic ccache python3
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$PWD
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=ON -DQX_QT=ON -DQX_BENCHMARKS=ON \
    "${launcher[@]}" >/dev/null
  mapfile -t targets < <(python3 scripts/bench_rows.py --targets "$@")
  cmake --build build -j "$(nproc)" -t "${targets[@]}"
fi
exec python3 scripts/bench_rows.py "$@"
