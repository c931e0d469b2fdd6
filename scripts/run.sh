#!/usr/bin/env bash
# Builds the programs and starts Kobix, the video-rental program, on its sample data; a program
# named as the first argument is started instead (further arguments go to it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh qt6-base-dev fonts-ipafont-gothic
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_QT=ON >/dev/null
cmake --build build -j "$(nproc)"

# Kobix keeps its data files in its own folder: build/kobix holds the program, its help text and
# the sample data. Data files already there are kept as they are, so the slips written in earlier
# runs are never lost.
folder=build/kobix
mkdir -p "$folder"
cp --remove-destination build/apps/video-rental/kobix build/apps/video-rental/AppOprtH-200.txt "$folder/"
build/apps/video-rental/kobix_sample_data "$folder"

program=${1:-kobix}
(($#)) && shift
# Without a desktop Qt can only abort; say plainly what is missing instead.
if [ -z "${DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "$program needs a desktop display, and DISPLAY is not set: the build is done; run this" >&2
  echo "command again from a terminal of a desktop session (or over ssh -X)." >&2
  exit 1
fi
if [ "$program" = kobix ]; then
  exec "$folder/kobix" "$@"
fi
exe=$(find build -path build/kobix -prune -o -name "$program" -type f -perm -u+x -print | head -n 1)
[ -n "$exe" ] || { echo "no program named $program was built" >&2; exit 1; }
exec "$exe" "$@"
