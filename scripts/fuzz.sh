#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while (default 60 s).
#   scripts/fuzz.sh [seconds] [target...]    e.g. scripts/fuzz.sh 60 shader url
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-60}"
shift || true
bash scripts/install-deps.sh
# A build in another folder of the same machine reuses the cache.
export CCACHE_BASEDIR="$PWD"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DGAMEPLAY_FUZZ=ON -DGAMEPLAY_BUILD_TESTS=OFF "-DCMAKE_CXX_FLAGS=-fdebug-prefix-map=$PWD=." \
    "-DCMAKE_C_FLAGS=-fdebug-prefix-map=$PWD=."
cmake --build build-fuzz -j"$(nproc)"

# Targets that write each input to a file go as fast as the folder takes it:
# they get a scratch folder in memory (under /dev/shm) where the machine has
# one, else one in the usual temporary folder, removed at the end.
scratch_parent="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch_parent=/dev/shm
fi
scratch="$(mktemp -d "$scratch_parent/gameplay-fuzz-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"
echo "fuzz: temporary files in $TMPDIR"

# A target reads the words of its input's format from its dictionary; the race's map is TMX.
dictionary_of() {
    case "$1" in
        level_map) echo tmx ;;
        *) echo "$1" ;;
    esac
}

if [ $# -gt 0 ]; then
    targets=()
    for name in "$@"; do
        targets+=("build-fuzz/tests/fuzz/${name}_fuzz")
    done
else
    targets=(build-fuzz/tests/fuzz/*_fuzz)
fi

for target in "${targets[@]}"; do
    name="$(basename "$target" _fuzz)"
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    options=(-max_total_time="$SECONDS_EACH" -max_len=65536 -timeout=10)
    dictionary="tests/fuzz/$(dictionary_of "$name").dict"
    if [ -f "$dictionary" ]; then
        options+=(-dict="$dictionary")
    fi
    # Leaks inside a library that are not ours to mend.
    suppressions=""
    if [ -f "tests/fuzz/$name.supp" ]; then
        suppressions="suppressions=$PWD/tests/fuzz/$name.supp:print_suppressions=0"
    fi
    seeds=()
    if [ -d "tests/fuzz/corpus/$name" ]; then
        seeds=("tests/fuzz/corpus/$name")
    fi
    echo "fuzz: $name for ${SECONDS_EACH}s"
    LSAN_OPTIONS="$suppressions" "$target" "$corpus" "${seeds[@]}" "${options[@]}"
done
