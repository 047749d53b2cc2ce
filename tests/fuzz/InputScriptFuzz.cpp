// The test hooks from arbitrary text: the first line is the value given to
// each numeric switch (the fixed frame time, the screenshot frames, the frame
// to end after), the rest is an input script. Every event the script holds
// is taken back out frame by frame, as the platform does before each frame.
#include "FuzzLog.h"

#include "app/InputScript.h"
#include "app/TestHooks.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

using namespace gameplay;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;

    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string value = input.substr(0, newline);
    const TestHooks hooks = TestHooks::read([&value](const char* name) -> const char* {
        const bool numeric = std::strcmp(name, "GAMEPLAY_FIXED_FRAME_MS") == 0 ||
                             std::strcmp(name, "GAMEPLAY_SCREENSHOT_FRAMES") == 0 ||
                             std::strcmp(name, "GAMEPLAY_EXIT_AFTER_FRAMES") == 0;
        return numeric ? value.c_str() : nullptr;
    });
    volatile double sink = hooks.fixedFrameMs + hooks.exitAfterFrames + static_cast<double>(hooks.screenshotFrames.size());

    InputScript script;
    if (!script.parse(newline == std::string::npos ? std::string() : input.substr(newline + 1)))
    {
        if (!script.entries().empty())
            __builtin_trap();
        return 0;
    }
    // Each event comes out at its own frame, and only there.
    std::set<unsigned int> frames;
    for (const InputScript::Entry& entry : script.entries())
        frames.insert(entry.frame);
    size_t events = 0;
    for (unsigned int frame : frames)
        events += script.eventsAt(frame, 720).size();
    if (events != script.entries().size())
        __builtin_trap();
    sink = sink + static_cast<double>(events);
    return 0;
}
