#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test.
#   scripts/test.sh             plain optimised build in build/
#   scripts/test.sh --sanitize  AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan      ThreadSanitizer build in build-tsan/, the window tests only: the
#                               frame thread, the event loop and whole game runs under the race detector
# JOBS=N limits the build and the tests to N jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# ccache, where installed, serves a build in any folder of this machine: paths are taken relative
# to the source root, and the debug information's too. Precompiled headers need the sloppiness.
export CCACHE_BASEDIR="$PWD"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime${CCACHE_SLOPPINESS:+,$CCACHE_SLOPPINESS}"
PREFIX_MAP="-fdebug-prefix-map=$PWD=."

BUILD_DIR=build
CONFIGURE=(-DCMAKE_BUILD_TYPE=Release)
TESTS=()
if [ "${1:-}" = "--sanitize" ]; then
    BUILD_DIR=build-asan
    # Compiled at -O1 -g (CMakeLists.txt).
    CONFIGURE=(-DCMAKE_BUILD_TYPE=Debug -DGAMEPLAY_SANITIZE=address,undefined
        "-DCMAKE_CXX_FLAGS=$PREFIX_MAP" "-DCMAKE_C_FLAGS=$PREFIX_MAP")
    # The runtime's guess at the bounds of a dynamically allocated TLS block can read garbage
    # (depending on where the block lands), and its thread tracer then crashes at exit; the
    # leak checker sees those blocks as heap blocks anyway.
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp intercept_tls_get_addr=0 ${LSAN_OPTIONS:-}"
    # LeakSanitizer's scan at exit can crash in its own thread tracer while Mesa's llvmpipe
    # worker threads are alive; drawing on the calling thread alone avoids it.
    export LP_NUM_THREADS=0
elif [ "${1:-}" = "--tsan" ]; then
    BUILD_DIR=build-tsan
    CONFIGURE=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DGAMEPLAY_SANITIZE=thread
        "-DCMAKE_CXX_FLAGS=$PREFIX_MAP" "-DCMAKE_C_FLAGS=$PREFIX_MAP")
    TESTS=(-L window)
    # Any report ends the process with a failure, so the test that ran it fails. The system's
    # libraries (Mesa, LLVM, Xlib, SDL) are not built for the race detector: it would take
    # their own locking for faults, so it watches our code only.
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 ${TSAN_OPTIONS:-}"
fi

# GL tests skip without a usable EGL context on a developer's machine; here they must run.
export GAMEPLAY_REQUIRE_GL=1

JOBS="${JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" "${CONFIGURE[@]}"
cmake --build "$BUILD_DIR" -j"$JOBS"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$JOBS" "${TESTS[@]}"
