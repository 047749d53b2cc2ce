// A game's configuration from arbitrary text: the bytes are "game.config" in
// the target's folder, and a game starts on it each time, so the window
// settings, the resource aliases, the virtual gamepads' forms and the script
// callbacks are all read as a game reads them at start-up; then the game
// shuts down in order.
//
// Input with '/' is passed over, so no alias, form or script names a file
// outside the target's folder.
#include "FuzzGame.h"
#include "FuzzLog.h"
#include "TempDir.h"

#include "app/Platform.h"
#include "app/WindowConfig.h"
#include "core/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace gameplay;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    static test::TempDir dir;
    static bool inFolder = (FileSystem::setResourcePath(dir.path().c_str()), true);
    (void)inFolder;

    if (std::memchr(data, '/', size))
        return 0;
    dir.write("game.config", std::string(reinterpret_cast<const char*>(data), size));

    fuzz::FuzzGame game;
    game.run();
    const WindowConfig window = WindowConfig::read(game.getConfig(), 1920.0f, 1080.0f);
    volatile int sink = window.width + window.height + window.samples + static_cast<int>(window.title.size());
    (void)sink;
    Platform::shutdownInternal();
    return 0;
}
