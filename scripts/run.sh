#!/usr/bin/env bash
# Builds the programs and starts the main one (or the program named as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh qt6-base-dev fonts-ipafont-gothic
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQX_TESTS=OFF -DQX_QT=ON >/dev/null
cmake --build build -j "$(nproc)"
echo "No program is built yet: the libraries are built in ./build."
