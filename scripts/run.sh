#!/usr/bin/env bash
# Builds the programs and starts the main one (or the program named as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh qt6-base-dev fonts-ipafont-gothic
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_QT=ON >/dev/null
cmake --build build -j "$(nproc)"
# Until the first application lands, the front end's demo form is what there is to start.
program=${1:-qx_demo}
exe=$(find build -name "$program" -type f -perm -u+x | head -n 1)
[ -n "$exe" ] || { echo "no program named $program was built" >&2; exit 1; }
exec "$exe"
