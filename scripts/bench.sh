#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGAMEPLAY_BUILD_TESTS=OFF -DGAMEPLAY_BUILD_BENCHMARKS=ON
cmake --build build-bench -j"$(nproc)" --target gameplay_bench
./build-bench/bench/gameplay_bench "$@"
