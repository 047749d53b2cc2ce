#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
#   scripts/test.sh             plain optimised build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=build
CONFIGURE=(-DCMAKE_BUILD_TYPE=Release)
if [ "${1:-}" = "--sanitize" ]; then
    BUILD_DIR=build-asan
    CONFIGURE=(-DCMAKE_BUILD_TYPE=Debug -DGAMEPLAY_SANITIZE=address,undefined)
fi

# GL tests skip without a usable EGL context on a developer's machine; here they must run.
export GAMEPLAY_REQUIRE_GL=1

JOBS="$(nproc)"
cmake -S . -B "$BUILD_DIR" "${CONFIGURE[@]}"
cmake --build "$BUILD_DIR" -j"$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS"
