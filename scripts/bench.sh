#!/usr/bin/env bash
# Builds the benchmarks (optimised) and runs them; with --scaling first, the scaling benchmark
# (bench/scaling) instead, with the arguments after it.
set -euo pipefail
cd "$(dirname "$0")/.."

program=gameplay_bench
if [[ "${1:-}" == "--scaling" ]]; then
    program=gameplay_scaling
    shift
fi
bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGAMEPLAY_BUILD_TESTS=OFF -DGAMEPLAY_BUILD_BENCHMARKS=ON
cmake --build build-bench -j"$(nproc)" --target "$program"
./build-bench/bench/"$program" "$@"
