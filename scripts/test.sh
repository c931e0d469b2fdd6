#!/usr/bin/env bash
# Builds every library and test twice and runs the whole suite in each: in the release tree the
# run command builds (build/, optimised, where timing faults show that the sanitizers hide) and
# under AddressSanitizer + UBSan; then builds the fuzz targets with clang and fuzzes each for a
# minute. Run as root, the release suite runs a second time as a user without root's rights, as a
# newcomer runs it: the tests that root passes by ignoring permissions run there, and those that
# need root must skip there.
set -euo pipefail
cd "$(dirname "$0")/.."
# Every package both halves need is asked for here, before the long sanitizer run, so that a
# missing one is named at once and not an hour later.
bash scripts/deps.sh qt6-base-dev libxcb1-dev fonts-ipafont-gothic clang ccache
# libFuzzer and the sanitizers' runtime are only recommended by clang's packages.
bash scripts/deps.sh "libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
jobs=$(nproc)
# Each test has its own time limit; one that somehow has none is stopped after five minutes.
limit=300
# How long the fuzz targets run, all of them at once: long enough to find what a few minutes of
# fuzzing finds, short enough that a run from a cold cache stays within 20 minutes.
fuzz_seconds=${QX_FUZZ_SECONDS:-60}
# A run after the first compiles only what changed, in every tree, and so does a run in another
# clone: the paths ccache keys on are taken relative to the tree.
launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR=$PWD

# The benchmarks are built here, where the README's command runs them, so that a change that breaks
# one fails the suite.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=ON -DQX_QT=ON -DQX_BENCHMARKS=ON \
  "${launcher[@]}" >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout "$limit"

# The release suite as user nobody, from a folder of its own that holds ctest's log (with the
# root run's test times, so the longest start first) and the tests' temporary files; the trees
# are only read.
if ((EUID == 0)); then
  user=65534
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
  scratch=$(mktemp -d /tmp/qx-user-suite-XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$scratch/ctest/Testing/Temporary" "$scratch/tmp"
  echo "subdirs(\"$PWD/build\")" >"$scratch/ctest/CTestTestfile.cmake"
  cp build/Testing/Temporary/CTestCostData.txt "$scratch/ctest/Testing/Temporary/" 2>/dev/null ||
    true
  chown -R "$user:$user" "$scratch"
  suite=("${as_user[@]}" env -i PATH="$PATH" LANG="${LANG:-C.UTF-8}" HOME="$scratch/tmp"
    TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=offscreen
    ctest --test-dir "$scratch/ctest" --output-on-failure -j "$jobs" --timeout "$limit")
  tree=$PWD
  # The topmost folder above the tree that the user may not pass through (a clone in /root).
  closed=
  dir=$tree
  while [[ $dir != / ]]; do
    dir=$(dirname "$dir")
    "${as_user[@]}" test -x "$dir" || closed=$dir
  done
  if [[ -z $closed ]]; then
    "${suite[@]}"
  elif unshare --mount true 2>/dev/null; then
    # In a mount namespace of its own, that folder is covered by an open one holding the tree.
    mkdir "$scratch/stash"
    unshare --mount --propagation private bash -euc '
      umask 022
      mount --bind "$1" "$2"
      mount -t tmpfs -o mode=0755 qx-open "$3"
      mkdir -p "$1"
      mount --bind "$2" "$1"
      shift 3
      exec "$@"' _ "$tree" "$scratch/stash" "$closed" "${suite[@]}"
  else
    echo "user nobody cannot reach $tree ($closed is closed to other users), and this machine" >&2
    echo "gives no mount namespace to open it: clone the project where every user may read it" >&2
    exit 1
  fi
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_TESTS=ON -DQX_QT=ON \
  -DQX_BENCHMARKS=OFF "${launcher[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout "$limit"

# The README's fuzz build with clang and libFuzzer: every fuzz target from its corpus. What they
# find is kept in build-fuzz/found/NAME, which later runs start from too; the README says how to
# merge it into the corpus. A fault's input is kept there as NAME-crash-... (or -leak-, -timeout-).
targets=()
for f in fuzz/*_fuzz.cpp; do
  name=$(basename "$f" _fuzz.cpp)
  targets+=("$name")
done
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQX_FUZZ=ON -DQX_TESTS=OFF "${launcher[@]}" \
  >/dev/null
cmake --build build-fuzz -j "$jobs" -t "${targets[@]/#/fuzz_}"
found=build-fuzz/found
fuzz() {
  mkdir -p "$found/$1"
  if ! build-fuzz/fuzz/fuzz_"$1" -max_total_time="$fuzz_seconds" -artifact_prefix="$found/$1-" \
    "$found/$1" "fuzz/corpus/$1" >"$found/$1.log" 2>&1; then
    tail -n 60 "$found/$1.log" >&2
    echo "fuzz_$1 found a fault (its input and whole log are in $found)" >&2
    return 1
  fi
  echo "fuzz_$1: no fault in ${fuzz_seconds} s"
}
failed=0
for name in "${targets[@]}"; do
  fuzz "$name" &
done
for _ in "${targets[@]}"; do
  wait -n || failed=1
done
exit "$failed"
