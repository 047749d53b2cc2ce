// Needs a display: ctest runs it under xvfb-run with Mesa's software renderer.
#include "SdlApplication.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

WindowSettings windowSettings(const Frame& screen)
{
    WindowSettings settings;
    settings.frame = {screen.x + screen.width / 2 - 320.0f, screen.y + screen.height / 2 - 240.0f, 640.0f, 480.0f};
    settings.title = TITLE;
    return settings;
}

/**
 * Runs a program with arguments and returns its exit status (-1 when it could
 * not run). It gets 10 seconds: xdotool's --sync waits have no end of their own.
 */
int runProgram(std::vector<std::string> args)
{
    args.insert(args.begin(), {"timeout", "10"});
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

// Runs the event loop for 300 ms; the pointer moves it reports to any of the points (window, bottom-left origin).
int runCountingMovesTo(SdlApplication& app, const std::vector<std::pair<float, float>>& points)
{
    int moves = 0;
    Collector collector;
    collector.onEvent = [&](const Event& event) {
        for (const std::pair<float, float>& point : points)
        {
            if (event.type == Event::MOUSE_MOVED && event.locationX == point.first &&
                event.locationY == point.second)
                ++moves;
        }
    };
    std::thread timeout([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        app.terminate();
    });
    app.run(collector);
    timeout.join();
    return moves;
}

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

TEST(SdlWindow, DisplayLinkDrawsFramesOnItsOwnThreadAtAbout60Hz)
{
    std::unique_ptr<SdlApplication> app = SdlApplication::create();
    ASSERT_TRUE(app);
    std::unique_ptr<Window> window = app->createWindow(windowSettings(app->getMainScreenFrame()));
    ASSERT_TRUE(window);
    // The frame thread needs the context; the main thread lets it go.
    window->releaseCurrent();

    std::atomic<int> frames{0};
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
            ++frames;
        }
        else
        {
            ++failures;
        }
        window->unlockContext();
    });
    ASSERT_TRUE(link);
    const double rate = app->getDisplayRefreshRate() > 0 ? app->getDisplayRefreshRate() : 60.0;

    const auto start = std::chrono::steady_clock::now();
    link->start();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    link->stop();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    link.reset();

    EXPECT_FALSE(onMainThread);
    EXPECT_EQ(0, failures.load());
    const double measured = frames / seconds;
    std::printf("display rate %.1f Hz, measured %.1f frames a second\n", rate, measured);
    // A busy machine may drop frames, but a late link must never catch up in bursts.
    EXPECT_GT(measured, rate * 0.5);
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
    // Let the window appear before typing.
    SDL_PumpEvents();
    SDL_Delay(200);

    Collector collector;
    std::atomic<bool> done{false};
    collector.onEvent = [&](const Event& event) {
        if (event.type == Event::KEY_UP)
        {
            done = true;
            app->terminate();
        }
    };
    // On a loaded machine the window may take a while to map and take the
    // focus, so the key is typed again every second until one arrives.
    std::thread typist([&] {
        runProgram({"xdotool", "search", "--sync", "--name", TITLE, "windowfocus"});
        for (int attempt = 0; attempt < 15 && !done; ++attempt)
        {
            runProgram({"xdotool", "search", "--name", TITLE, "windowfocus", "key", "Up"});
            for (int i = 0; i < 20 && !done; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        app->terminate();
    });
    app->run(collector);
    done = true;
    typist.join();

    ASSERT_GE(collector.keys.size(), 2u) << "no key arrived from xdotool";
    EXPECT_EQ(Event::KEY_DOWN, collector.keys[0].type);
    EXPECT_EQ(126, collector.keys[0].keyCode);
    EXPECT_EQ("\xef\x9c\x80", collector.keys[0].characters);
    EXPECT_EQ(Event::KEY_UP, collector.keys[1].type);
    EXPECT_EQ(126, collector.keys[1].keyCode);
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

    // Mapping the window may report where the pointer already was; only the jumps count.
    EXPECT_EQ(0, runCountingMovesTo(*app, {{100, 380}, {300, 280}}));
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

    EXPECT_EQ(0, runCountingMovesTo(*app, {{200, frame.height - 100}}))
        << "the warp was expected on the loop's thread, so its motion is dropped";
    EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
    SDL_GetGlobalMouseState(&x, &y);
    EXPECT_EQ(targetX, x);
    EXPECT_EQ(targetY, y);
    SDL_ShowCursor(SDL_ENABLE);
}
