#!/usr/bin/env bash
# Installs every Debian package the engine, the game, the tools and the tests need.
# Safe to run again; it only installs what is missing.
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake ccache pkg-config clang libclang-rt-14-dev
    # OpenGL (compatibility profile through libGL; EGL surfaceless for headless GL tests)
    libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0
    # window and input (SDL2 backend; the window tests run under Xvfb and type with xdotool)
    libsdl2-dev libx11-dev xvfb xauth xdotool
    # images (PNG textures, screenshots of the test hooks)
    libpng-dev zlib1g-dev
    # maps (the TMX reader: XML and compressed layer data)
    libtinyxml-dev
    # font generation (tools/fontgen makes res/Font.gpb from DejaVu Sans)
    libfreetype-dev fonts-dejavu-core
    # audio (OpenAL Soft; Ogg Vorbis through vorbisfile, vorbisenc for the tests' fixtures)
    libopenal-dev libogg-dev libvorbis-dev
    # physics (Bullet, the float build)
    libbullet-dev
    # scripting (Lua 5.2; the engine links its C++ build, liblua5.2-c++); libclang for
    # tools/bindgen, which regenerates the script bindings (the `bindings` target and test)
    liblua5.2-dev libclang-dev
    # tests and benchmarks
    googletest libgtest-dev libgmock-dev libbenchmark-dev libglm-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
