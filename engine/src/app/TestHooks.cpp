// The environment switches that let a test drive a whole game run: resource folder, fixed clock,
// input script and screenshots of chosen frames.
#include "app/TestHooks.h"

#include "core/Logger.h"
#include "app/Platform.h"
#include "graphics/PngWriter.h"
#include "graphics/gl.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace gameplay
{

namespace
{

// Plain atomics: readable from any thread, and nothing to destroy at exit.
std::atomic<double> __fixedNow{TestHooks::FIXED_CLOCK_START};

double readFixedClock()
{
    return __fixedNow.load();
}

// Accepts a whole decimal number from 1 to 4294967295, so that callers can narrow it to unsigned
// int without loss. Leading blanks pass, since strtoll skips them, but anything after the digits
// fails: " 3" gives 3, "3 " is refused. On failure the value is left untouched.
bool parseCount(const char* text, unsigned long* value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an old error would make a good number
    // fail.
    errno = 0;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > 0xFFFFFFFFLL)
        return false;
    *value = static_cast<unsigned long>(parsed);
    return true;
}

}

// Each variable is handled on its own: one that is unset or malformed leaves its default in place,
// and the others still take effect.
TestHooks TestHooks::read(const std::function<const char*(const char*)>& lookup)
{
    TestHooks hooks;
    if (const char* path = lookup("GAMEPLAY_RESOURCE_PATH"))
    {
        hooks.resourcePath = path;
        // An empty path stays empty, because adding the slash would turn it into the filesystem
        // root.
        if (!hooks.resourcePath.empty() && hooks.resourcePath.back() != '/')
            hooks.resourcePath += '/';
    }
    if (const char* step = lookup("GAMEPLAY_FIXED_FRAME_MS"))
    {
        char* end = nullptr;
        const double ms = std::strtod(step, &end);
        if (*step && *end == '\0' && ms > 0.0)
            hooks.fixedFrameMs = ms;
        else
            GP_ERROR("GAMEPLAY_FIXED_FRAME_MS must be a positive number of milliseconds, found '%s'.", step);
    }
    if (const char* script = lookup("GAMEPLAY_INPUT_SCRIPT"))
    {
        // A failed load is replaced by an empty script, so no events read before the failure can
        // be played.
        if (!hooks.inputScript.load(script))
            hooks.inputScript = InputScript();
    }
    if (const char* frames = lookup("GAMEPLAY_SCREENSHOT_FRAMES"))
    {
        std::istringstream in(frames);
        // A bad item is logged and skipped while the rest count: "10,,20" reports one empty item
        // and keeps 10 and 20.
        for (std::string item; std::getline(in, item, ',');)
        {
            unsigned long frame = 0;
            if (parseCount(item.c_str(), &frame))
                hooks.screenshotFrames.insert(static_cast<unsigned int>(frame));
            else
                GP_ERROR("GAMEPLAY_SCREENSHOT_FRAMES takes frame numbers from 1 separated by commas; '%s' is not one.",
                         item.c_str());
        }
    }
    if (const char* dir = lookup("GAMEPLAY_SCREENSHOT_DIR"))
        hooks.screenshotDir = dir;
    if (const char* frames = lookup("GAMEPLAY_EXIT_AFTER_FRAMES"))
    {
        unsigned long count = 0;
        if (parseCount(frames, &count))
            hooks.exitAfterFrames = static_cast<unsigned int>(count);
        else
            GP_ERROR("GAMEPLAY_EXIT_AFTER_FRAMES must be a frame count from 1, found '%s'.", frames);
    }
    return hooks;
}

TestHooks TestHooks::fromEnvironment()
{
    return read([](const char* name) -> const char* { return std::getenv(name); });
}

void TestHooks::installClock() const
{
    if (fixedFrameMs <= 0.0)
        return;
    __fixedNow = FIXED_CLOCK_START;
    Platform::setClockForTesting(&readFixedClock);
}

std::vector<platform::Event> TestHooks::beginFrame(unsigned int frame, int windowHeight) const
{
    // Computed from the frame number rather than added up, so rounding errors do not accumulate:
    // with a step of 20 ms, frame 3 reads 60 ms past the start.
    if (fixedFrameMs > 0.0)
        __fixedNow = FIXED_CLOCK_START + fixedFrameMs * frame;
    return inputScript.eventsAt(frame, windowHeight);
}

// Folder "out" and frame 12 give "out/screenshot-12.png"; an empty folder gives a path relative to
// the working directory.
std::string TestHooks::screenshotPath(unsigned int frame) const
{
    std::string path = screenshotDir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "screenshot-" + std::to_string(frame) + ".png";
}

void TestHooks::endFrame(unsigned int frame, int width, int height) const
{
    if (screenshotFrames.count(frame) == 0 || width <= 0 || height <= 0)
        return;
    if (!writeBackBuffer(screenshotPath(frame), width, height))
        GP_ERROR("Screenshot of frame %u not written.", frame);
}

bool TestHooks::writeBackBuffer(const std::string& path, int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
    // The frame is still in the back buffer: it is presented after this.
    GL_ASSERT(glReadBuffer(GL_BACK));
    // Rows must be packed without padding to match rowBytes. With an alignment of 8, a width of 3
    // would take 16 bytes a row instead of 12 and overrun the buffer.
    GL_ASSERT(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GL_ASSERT(glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data()));
    // OpenGL's rows run bottom-up, PNG's top-down.
    std::vector<unsigned char> flipped(pixels.size());
    for (int y = 0; y < height; ++y)
    {
        // With a height of 720, output row 0 comes from row 719 and row 719 from row 0.
        const unsigned char* from = &pixels[static_cast<size_t>(height - 1 - y) * rowBytes];
        std::copy(from, from + rowBytes, &flipped[static_cast<size_t>(y) * rowBytes]);
    }
    return PngWriter::write(path.c_str(), width, height, flipped.data());
}

}
