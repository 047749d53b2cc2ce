#!/usr/bin/env bash
# Random scene files over random bundles, checked in the sanitizer build for as long as one wants:
#   scripts/random-scenes.sh [minutes] [jobs] [first seed]
# runs `jobs` runners side by side (default 2) for `minutes` (default 10), sharing out the seeds from
# `first seed` (default: the clock's seconds, so each run tries new ones; the CI test takes 1 upward).
# Each pair is checked in a process of its own; a failing one is shrunk and saved to
# build-asan/random-scenes/random-scene-<seed>.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

MINUTES="${1:-10}"
JOBS="${2:-2}"
FIRST="${3:-$(date +%s)}"

# The sanitizer build, as scripts/test.sh --sanitize makes it, but only the runner.
export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime${CCACHE_SLOPPINESS:+,$CCACHE_SLOPPINESS}"
PREFIX_MAP="-fdebug-prefix-map=$PWD=."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DGAMEPLAY_SANITIZE=address,undefined \
    "-DCMAKE_CXX_FLAGS=$PREFIX_MAP" "-DCMAKE_C_FLAGS=$PREFIX_MAP" > /dev/null
cmake --build build-asan -j"$JOBS" --target random_scenes
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp intercept_tls_get_addr=0 ${LSAN_OPTIONS:-}"

# Each pair writes its files: in memory where the machine has a folder there.
scratch_parent="${TMPDIR:-/tmp}"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch_parent=/dev/shm
fi
scratch="$(mktemp -d "$scratch_parent/gameplay-random-scenes-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

out="build-asan/random-scenes"
mkdir -p "$out"
echo "random-scenes: $JOBS runners for $MINUTES min from seed $FIRST; shrunk pairs go to $out"
pids=()
for ((job = 0; job < JOBS; ++job)); do
    build-asan/tests/random_scenes --from $((FIRST + job)) --step "$JOBS" --minutes "$MINUTES" --out "$out" &
    pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
