// Needs a display: ctest runs it under xvfb-run with Mesa's software renderer.
// SdlApplication::create itself waits out an X server too busy to take the connection.
#include "SdlApplication.h"
#include "SdlWindow.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

using namespace gameplay::platform;

extern char** environ;

namespace
{

const char* TITLE = "gameplay-window-test";

// How long a test waits for something that normally takes a fraction of a
// second: a loaded machine may be many times slower, but never this slow.
const std::chrono::seconds PATIENCE(20);

WindowSettings windowSettings(const Frame& screen)
{
    WindowSettings settings;
    settings.frame = {screen.x + screen.width / 2 - 320.0f, screen.y + screen.height / 2 - 240.0f, 640.0f, 480.0f};
    settings.title = TITLE;
    return settings;
}

/**
 * Runs a program with arguments and returns its exit status (-1 when it could
 * not run). It gets PATIENCE: xdotool's --sync waits have no end of their own.
 */
int runProgram(std::vector<std::string> args)
{
    args.insert(args.begin(), {"timeout", std::to_string(PATIENCE.count())});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/** A count that one thread raises and another waits for, with a bound. */
class Counter
{
public:
    void add()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        ++_count;
        _changed.notify_all();
    }

    int value()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _count;
    }

    /** True once the count reaches target; false when the time runs out first. */
    template <typename Duration>
    bool waitFor(int target, Duration bound)
    {
        std::unique_lock<std::mutex> lock(_mutex);
        return _changed.wait_for(lock, bound, [&] { return _count >= target; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    int _count = 0;
};

class Collector : public EventHandler
{
public:
    void handleEvent(const Event& event) override
    {
        if (event.type == Event::KEY_DOWN || event.type == Event::KEY_UP)
            keys.push_back(event);
        if (onEvent)
            onEvent(event);
    }

    std::vector<Event> keys;
    std::function<void(const Event&)> onEvent;
};

}

TEST(SdlWindow, OpensWithACompatibilityContext)
{
    std::unique_ptr<SdlApplication> app = SdlApplication::create();
    ASSERT_TRUE(app);
    const Frame screen = app->getMainScreenFrame();
    EXPECT_GT(screen.width, 0.0f);

    std::unique_ptr<Window> window = app->createWindow(windowSettings(screen));
    ASSERT_TRUE(window);
    int profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(SDL_GL_CONTEXT_PROFILE_COMPATIBILITY, profile);

    // Fixed-function calls work only outside a core profile.
    auto getString = reinterpret_cast<const GLubyte* (*)(GLenum)>(SDL_GL_GetProcAddress("glGetString"));
    auto matrixMode = reinterpret_cast<void (*)(GLenum)>(SDL_GL_GetProcAddress("glMatrixMode"));
    auto getError = reinterpret_cast<GLenum (*)()>(SDL_GL_GetProcAddress("glGetError"));
    ASSERT_TRUE(getString && matrixMode && getError);
    const char* version = reinterpret_cast<const char*>(getString(GL_VERSION));
    ASSERT_TRUE(version);
    EXPECT_EQ(nullptr, std::strstr(version, "Core")) << version;
    while (getError() != GL_NO_ERROR)
    {
    }
    matrixMode(GL_MODELVIEW);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), getError()) << version;

    int width = 0;
    int height = 0;
    window->getDrawableSize(&width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);
    std::printf("%s\n", version);
}

TEST(SdlWindow, SampleRetryEndsWithAWindow)
{
    std::unique_ptr<SdlApplication> app = SdlApplication::create();
    ASSERT_TRUE(app);
    WindowSettings settings = windowSettings(app->getMainScreenFrame());
    settings.pixelFormat.sampleBuffers = 1;
    settings.pixelFormat.samples = 8;
    std::unique_ptr<Window> window;
    while (!(window = app->createWindow(settings)) && settings.pixelFormat.samples > 0)
    {
        settings.pixelFormat.sampleBuffers = settings.pixelFormat.samples >= 2 ? 1 : 0;
        settings.pixelFormat.samples /= 2;
    }
    ASSERT_TRUE(window);
    std::printf("accepted %d samples\n", settings.pixelFormat.samples);
}

TEST(SdlWindow, DisplayLinkDrawsFramesOnItsOwnThreadNoFasterThanTheDisplay)
{
    std::unique_ptr<SdlApplication> app = SdlApplication::create();
    ASSERT_TRUE(app);
    std::unique_ptr<Window> window = app->createWindow(windowSettings(app->getMainScreenFrame()));
    ASSERT_TRUE(window);
    // The frame thread needs the context; the main thread lets it go.
    window->releaseCurrent();

    Counter frames;
    std::atomic<int> failures{0};
    std::atomic<bool> onMainThread{false};
    const std::thread::id mainThread = std::this_thread::get_id();
    std::unique_ptr<DisplayLink> link = app->createDisplayLink([&] {
        if (std::this_thread::get_id() == mainThread)
            onMainThread = true;
        window->lockContext();
        if (window->makeCurrent())
        {
            window->flush();
            window->releaseCurrent();
            frames.add();
        }
        else
        {
            ++failures;
        }
        window->unlockContext();
    });
    ASSERT_TRUE(link);
    const double rate = app->getDisplayRefreshRate() > 0 ? app->getDisplayRefreshRate() : 60.0;

    // Half a second of frames on an idle machine; a busy one drops frames and takes longer.
    const int wanted = 30;
    const auto start = std::chrono::steady_clock::now();
    link->start();
    const bool drawn = frames.waitFor(wanted, PATIENCE);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    link->stop();
    link.reset();

    ASSERT_TRUE(drawn) << "only " << frames.value() << " frames in " << seconds << " s";
    EXPECT_FALSE(onMainThread);
    EXPECT_EQ(0, failures.load());
    const double measured = wanted / seconds;
    std::printf("display rate %.1f Hz, measured %.1f frames a second\n", rate, measured);
    // A late link skips the frames it missed; it never catches up in bursts.
    EXPECT_LT(measured, rate * 1.05);
    EXPECT_TRUE(window->makeCurrent()) << "the context comes back to the main thread";
}

TEST(SdlWindow, TypedUpArrowArrivesAsAppleKeyCode126)
{
    std::unique_ptr<SdlApplication> app = SdlApplication::create();
    ASSERT_TRUE(app);
    std::unique_ptr<Window> window = app->createWindow(windowSettings(app->getMainScreenFrame()));
    ASSERT_TRUE(window);
    window->raise();
    const Frame frame = window->getFrame();
    // Without a window manager the keyboard follows the pointer.
    app->warpCursor(frame.x + frame.width / 2, frame.y + frame.height / 2);

    // The first key that goes down, and the first to come up after it.
    Collector collector;
    Counter pressed;
    size_t down = 0;
    collector.onEvent = [&](const Event& event) {
        const std::vector<Event>& keys = collector.keys;
        while (down < keys.size() && keys[down].type != Event::KEY_DOWN)
            ++down;
        if (event.type == Event::KEY_UP && down + 1 < keys.size() && pressed.value() == 0)
        {
            pressed.add();
            app->terminate();
        }
    };
    // On a loaded machine the window may take a while to show and to take the
    // focus, so the key is typed again until a press arrives.
    std::thread typist([&] {
        const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        runProgram({"xdotool", "search", "--sync", "--onlyvisible", "--name", TITLE, "windowfocus"});
        while (pressed.value() == 0 && std::chrono::steady_clock::now() < deadline)
        {
            runProgram({"xdotool", "search", "--name", TITLE, "windowfocus", "key", "Up"});
            pressed.waitFor(1, std::chrono::seconds(2));
        }
        app->terminate();
    });
    app->run(collector);
    typist.join();

    ASSERT_EQ(1, pressed.value()) << "no key press arrived from xdotool";
    const Event& keyDown = collector.keys[down];
    EXPECT_EQ(126, keyDown.keyCode);
    EXPECT_EQ("\xef\x9c\x80", keyDown.characters);
    EXPECT_EQ(Event::KEY_UP, collector.keys[down + 1].type);
    EXPECT_EQ(126, collector.keys[down + 1].keyCode);
}

TEST(SdlWindow, WarpingTheCursorReportsNoMove)
{
    std::unique_ptr<SdlApplication> app = SdlApplication::create();
    ASSERT_TRUE(app);
    std::unique_ptr<Window> window = app->createWindow(windowSettings(app->getMainScreenFrame()));
    ASSERT_TRUE(window);
    const Frame frame = window->getFrame();
    app->warpCursor(frame.x + 100, frame.y + 100);
    app->warpCursor(frame.x + 300, frame.y + 200);
    // A jump behind the application's back is reported; it comes after the two
    // warps' motions, so once it is here they are in too.
    SDL_WarpMouseInWindow(static_cast<SdlWindow*>(window.get())->sdlWindow(), 500, 400);

    int moves = 0;
    Counter marker;
    Collector collector;
    collector.onEvent = [&](const Event& event) {
        if (event.type != Event::MOUSE_MOVED)
            return;
        // Mapping the window may report where the pointer already was; only the jumps count.
        if ((event.locationX == 100 && event.locationY == 380) || (event.locationX == 300 && event.locationY == 280))
            ++moves;
        if (event.locationX == 500 && event.locationY == 80)
        {
            marker.add();
            app->terminate();
        }
    };
    std::thread watchdog([&] {
        marker.waitFor(1, PATIENCE);
        app->terminate();
    });
    app->run(collector);
    watchdog.join();
    ASSERT_EQ(1, marker.value()) << "the unannounced jump never arrived";
    EXPECT_EQ(0, moves);
}

TEST(SdlWindow, CursorRequestsFromAnotherThreadWaitForTheEventLoop)
{
    std::unique_ptr<SdlApplication> app = SdlApplication::create();
    ASSERT_TRUE(app);
    std::unique_ptr<Window> window = app->createWindow(windowSettings(app->getMainScreenFrame()));
    ASSERT_TRUE(window);
    const Frame frame = window->getFrame();
    const int targetX = static_cast<int>(frame.x) + 200;
    const int targetY = static_cast<int>(frame.y) + 100;

    // As the frame thread asks when the game captures the mouse.
    std::thread frameThread([&] {
        app->setCursorVisible(false);
        app->warpCursor(frame.x + 200, frame.y + 100);
    });
    frameThread.join();
    EXPECT_EQ(SDL_ENABLE, SDL_ShowCursor(SDL_QUERY)) << "not applied off the main thread";
    int x = 0;
    int y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    EXPECT_FALSE(x == targetX && y == targetY);

    // The loop applies the requests before it first waits; a source run after
    // that sees them applied, then jumps the pointer behind the application's
    // back as a marker that arrives after the warp's own motion.
    struct MarkerSource : RunLoopSource
    {
        SdlWindow* window = nullptr;
        bool fired = false;
        int cursor = -1;
        int x = 0;
        int y = 0;
        void perform() override
        {
            if (fired)
                return;
            fired = true;
            cursor = SDL_ShowCursor(SDL_QUERY);
            SDL_GetGlobalMouseState(&x, &y);
            SDL_WarpMouseInWindow(window->sdlWindow(), 500, 400);
        }
    } source;
    source.window = static_cast<SdlWindow*>(window.get());
    app->addRunLoopSource(&source);

    int warpMoves = 0;
    Counter marker;
    Collector collector;
    collector.onEvent = [&](const Event& event) {
        if (event.type != Event::MOUSE_MOVED)
            return;
        if (event.locationX == 200 && event.locationY == frame.height - 100)
            ++warpMoves;
        if (event.locationX == 500 && event.locationY == 80)
        {
            marker.add();
            app->terminate();
        }
    };
    std::thread watchdog([&] {
        marker.waitFor(1, PATIENCE);
        app->terminate();
    });
    app->run(collector);
    watchdog.join();
    app->removeRunLoopSource(&source);
    ASSERT_EQ(1, marker.value()) << "the unannounced jump never arrived";
    EXPECT_EQ(0, warpMoves) << "the warp was expected on the loop's thread, so its motion is dropped";
    EXPECT_EQ(SDL_DISABLE, source.cursor);
    EXPECT_EQ(targetX, source.x);
    EXPECT_EQ(targetY, source.y);
    SDL_ShowCursor(SDL_ENABLE);
}
