#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while (default 60 s).
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-60}"
bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGAMEPLAY_FUZZ=ON -DGAMEPLAY_BUILD_TESTS=OFF
cmake --build build-fuzz -j"$(nproc)"

for target in build-fuzz/tests/fuzz/*_fuzz; do
    name="$(basename "$target" _fuzz)"
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    options=(-max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10)
    if [ -f "tests/fuzz/$name.dict" ]; then
        options+=(-dict="tests/fuzz/$name.dict")
    fi
    # Leaks inside a library that are not ours to mend.
    suppressions=""
    if [ -f "tests/fuzz/$name.supp" ]; then
        suppressions="suppressions=$PWD/tests/fuzz/$name.supp:print_suppressions=0"
    fi
    echo "fuzz: $name for ${SECONDS_EACH}s"
    LSAN_OPTIONS="$suppressions" "$target" "$corpus" "tests/fuzz/corpus/$name" "${options[@]}"
done
