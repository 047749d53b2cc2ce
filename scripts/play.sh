#!/usr/bin/env bash
# Installs the dependencies, builds the game and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)" --target racer
# Without a desktop (a server, a container), the game runs on a virtual display.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" ./build/game/racer "$@"
fi
exec ./build/game/racer "$@"
