#ifndef GAMEPLAY_TESTHOOKS_H_
#define GAMEPLAY_TESTHOOKS_H_

#include "app/InputScript.h"

#include <functional>
#include <set>
#include <string>

namespace gameplay
{

/**
 * Switches that let a test drive and watch a whole game run from outside,
 * read from the environment; each is off unless its variable is set. The
 * game knows nothing of them: the platform applies them around each frame.
 *
 *     GAMEPLAY_RESOURCE_PATH=dir      resources (and game.config) come from dir
 *     GAMEPLAY_FIXED_FRAME_MS=n       the clock stands still and advances exactly n ms before each frame;
 *                                     frames follow each other without waiting for the display
 *     GAMEPLAY_INPUT_SCRIPT=file      input events injected before given frames (see InputScript)
 *     GAMEPLAY_SCREENSHOT_FRAMES=a,b  after rendering frames a and b, the back buffer is written as PNG
 *     GAMEPLAY_SCREENSHOT_DIR=dir     where screenshots go as screenshot-<frame>.png (default: working folder)
 *     GAMEPLAY_EXIT_AFTER_FRAMES=n    after frame n the game stops and the process ends with status 0
 */
class TestHooks
{
public:
    /** Reads the variables through lookup (getenv by default); a malformed value logs an error and stays off. */
    static TestHooks read(const std::function<const char*(const char*)>& lookup);
    static TestHooks fromEnvironment();

    /** Where the fixed clock starts: far from 0, like a real monotonic clock. */
    static constexpr double FIXED_CLOCK_START = 1000000.0;

    /** Makes Platform's clock the fixed one when a frame step is set. */
    void installClock() const;

    /** Before frame number frame (from 1): advances the fixed clock and returns the script's events for it. */
    std::vector<platform::Event> beginFrame(unsigned int frame, int windowHeight) const;

    /**
     * After frame number frame is drawn, before it is presented: writes the
     * screenshot if one is due. The context must be current; width and height
     * are the drawable's size in pixels.
     */
    void endFrame(unsigned int frame, int width, int height) const;

    /** Writes the back buffer's width x height pixels as a PNG file; false, logged, when it cannot. */
    static bool writeBackBuffer(const std::string& path, int width, int height);

    /** Whether the run ends after frame number frame. */
    bool isLastFrame(unsigned int frame) const { return exitAfterFrames != 0 && frame >= exitAfterFrames; }

    std::string screenshotPath(unsigned int frame) const;

    std::string resourcePath;
    double fixedFrameMs = 0.0;
    InputScript inputScript;
    std::set<unsigned int> screenshotFrames;
    std::string screenshotDir;
    unsigned int exitAfterFrames = 0;
};

}

#endif
