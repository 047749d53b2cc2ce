/*
 * Tests window creation, frame delivery, input dispatch and shutdown of the view against a fake
 * application whose window, display link and event queue the test controls. Some tests build a
 * View directly, call prepareOpenGL() to start the game, then push events and run the application
 * by hand; others go through pump(), which creates a Platform and runs its message loop from start
 * to end. What holds only during a frame or a key handler is checked or noted in callbacks on the
 * game. Multisampling, display size and environment variables are process-wide, so tests set a
 * known value first or clear theirs afterwards.
 */
#include "app/View.h"

#include "app/Game.h"
#include "app/Platform.h"
#include "app/ViewInput.h"
#include "app/WindowConfig.h"

#include "FakeApplication.h"
#include "FakeWindow.h"
#include "LockProbe.h"
#include "LogCapture.h"
#include "ManualDisplayLink.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using gameplay::Game;
using gameplay::Keyboard;
using gameplay::Platform;
using gameplay::View;
using gameplay::ViewInput;
using gameplay::WindowConfig;
using gameplay::platform::Event;
using gameplay::platform::FakeApplication;
using gameplay::platform::Frame;
using gameplay::platform::PixelFormat;
using gameplay::test::heldByAnotherThread;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// A test game that lets a test act during start-up and inside key handlers.
class HookGame : public gameplay::test::TestGame
{
public:
    // Runs inside createAnimationController(), while the game is still starting up; left empty, it
    // does nothing.
    std::function<void()> onStartup;
    /** Called on key releases, so no key stays held in the process-wide input state. */
    std::function<void(int)> onKey;

    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        // The base class handles the event first, so its record of the call is there even if onKey
        // ends the run.
        TestGame::keyEvent(evt, key);
        if (onKey && evt == Keyboard::KEY_RELEASE)
            onKey(key);
    }

protected:
    // Serves as a hook into start-up: the game asks for its controllers while it initializes,
    // before the first frame.
    gameplay::AnimationController* createAnimationController() override
    {
        if (onStartup)
            onStartup();
        return TestGame::createAnimationController();
    }
};

// Takes the platform's key code, not a Keyboard value. The view translates it: 126 reaches the
// game as 4178.
Event keyDown(std::uint16_t code)
{
    Event event;
    event.type = Event::KEY_DOWN;
    event.keyCode = code;
    return event;
}

// Built from keyDown(), so that a press and its release differ in nothing but the type.
Event keyUp(std::uint16_t code)
{
    Event event = keyDown(code);
    event.type = Event::KEY_UP;
    return event;
}

// Carries no size or position; whoever handles the event has to ask the window for them.
Event windowEvent(Event::Type type)
{
    Event event;
    event.type = type;
    return event;
}

const std::uint16_t UP_ARROW = 126;
const std::uint16_t ESCAPE = 53;

// Replaces the base fixture's game with a HookGame and adds the fake application. A test uses
// either view or platform; both are given app and the game and must not outlive them.
class ViewTest : public gameplay::test::GameFixture
{
protected:
    ViewTest() : input(nullptr, nullptr)
    {
        // One object under two pointers: game owns it, and hookGame only gives access to the
        // hooks. Resetting game would leave hookGame dangling.
        hookGame = new HookGame();
        game.reset(hookGame);
        // Makes the test's own file directory the resource directory, so the pump reads the
        // game.config a test has written there.
        app.setResourceDirectory(files.path() + "/");
    }

    // Takes the view down before the platform; left to member order it would be the other way
    // round, as platform is declared last. The application and the game are still alive at this
    // point.
    ~ViewTest() override
    {
        view.reset();
        platform.reset();
    }

    // Leaves the other settings at their WindowConfig defaults, so a test names only what it
    // varies.
    WindowConfig config(int width, int height, int samples)
    {
        WindowConfig result;
        result.width = width;
        result.height = height;
        result.samples = samples;
        return result;
    }

    // Pairs of sample buffers and samples, in the order they were asked for. {0, 0} is the request
    // without multisampling.
    std::vector<std::pair<int, int>> formatsTried() const
    {
        std::vector<std::pair<int, int>> tried;
        for (const PixelFormat& format : app.pixelFormatsTried())
            tried.emplace_back(format.sampleBuffers, format.samples);
        return tried;
    }

    // Runs the whole pump over the pushed events with the given test hook settings.
    int pump(const std::vector<std::pair<std::string, std::string>>& settings = {})
    {
        // Set before the platform is created, so the settings are in place whenever start-up reads
        // them, and removed at the end so that they do not leak into the next test.
        for (const auto& setting : settings)
            setenv(setting.first.c_str(), setting.second.c_str(), 1);
        platform.reset(Platform::create(game.get(), app));
        const int result = platform->enterMessagePump();
        // Destroyed before the caller's checks, which therefore see what is left once the platform
        // is gone.
        platform.reset();
        for (const auto& setting : settings)
            unsetenv(setting.first.c_str());
        return result;
    }

    // Declared before view and platform, so that it is destroyed after them.
    FakeApplication app;
    ViewInput input;
    HookGame* hookGame;
    std::unique_ptr<View> view;
    std::unique_ptr<Platform> platform;
};

TEST_F(ViewTest, MakesTheWindowCentredWithTheEnginePixelFormat)
{
    WindowConfig windowed = config(640, 480, 4);
    windowed.title = "Racer";
    windowed.resizable = true;
    view.reset(View::create(app, windowed, input, game.get()));
    ASSERT_TRUE(view);
    const auto& settings = app.window()->settings();
    // The position fits a screen of 1920 by 1080: (1920 - 640) / 2 = 640 across and (1080 - 480) /
    // 2 = 300 up.
    EXPECT_EQ(settings.frame.x, 640.0f);
    EXPECT_EQ(settings.frame.y, 300.0f);
    EXPECT_EQ(settings.frame.width, 640.0f);
    EXPECT_EQ(settings.frame.height, 480.0f);
    EXPECT_FALSE(settings.fullScreen);
    EXPECT_TRUE(settings.resizable);
    EXPECT_EQ(settings.title, "Racer");
    const PixelFormat& format = settings.pixelFormat;
    EXPECT_EQ(format.colorSize, 32);
    EXPECT_EQ(format.alphaSize, 8);
    EXPECT_EQ(format.depthSize, 24);
    EXPECT_EQ(format.stencilSize, 0);
    EXPECT_TRUE(format.doubleBuffer);
    EXPECT_TRUE(format.accelerated);
    // create() leaves the context current on the calling thread; prepareOpenGL() is the step that
    // gives it up.
    EXPECT_TRUE(app.window()->isCurrentOnCallingThread());
    // Closed before the next view is made, so app.window() below can only mean the full-screen
    // window.
    view.reset();

    WindowConfig fullScreen = config(1920, 1080, 0);
    fullScreen.fullScreen = true;
    view.reset(View::create(app, fullScreen, input, game.get()));
    ASSERT_TRUE(view);
    EXPECT_TRUE(app.window()->settings().fullScreen);
    EXPECT_FALSE(app.window()->settings().resizable);
    // In contrast to the windowed request with 4 samples above, this one with no samples does not
    // ask for acceleration.
    EXPECT_FALSE(app.window()->settings().pixelFormat.accelerated);
}

// A refusal halves the sample count until 1 is refused too; the last try has no sample buffer at
// all. With 8 wanted and at most 3 accepted, 8 and 4 are refused and 2 is taken, which makes three
// tries.
TEST_F(ViewTest, RefusedFormatsAreRetriedWithHalfTheSamples)
{
    struct Row
    {
        int samples;
        // Highest sample count the fake application accepts; with 0 just the format without
        // multisampling passes.
        int maxAccepted;
        std::vector<std::pair<int, int>> tried;
        bool multiSampling;
    };
    const Row rows[] = {
        {8, 8, {{1, 8}}, true},
        {8, 3, {{1, 8}, {1, 4}, {1, 2}}, true},
        {8, 1, {{1, 8}, {1, 4}, {1, 2}, {1, 1}}, true},
        {8, 0, {{1, 8}, {1, 4}, {1, 2}, {1, 1}, {0, 0}}, false},
        {4, 0, {{1, 4}, {1, 2}, {1, 1}, {0, 0}}, false},
        {0, 0, {{0, 0}}, false},
    };
    for (const Row& row : rows)
    {
        // Packs both inputs into one number: 803 is the row with 8 samples and a limit of 3.
        SCOPED_TRACE(row.samples * 100 + row.maxAccepted);
        // A new application for each row, so that its list of tried formats starts empty.
        FakeApplication fresh;
        fresh.setPixelFormatPolicy(FakeApplication::refuseSamplesAbove(row.maxAccepted));
        // Set to the opposite of the expected value, so the check below passes only if create()
        // writes the flag in both directions.
        Platform::setMultiSampling(!row.multiSampling);
        std::unique_ptr<View> made(View::create(fresh, config(640, 480, row.samples), input, game.get()));
        ASSERT_TRUE(made);
        std::vector<std::pair<int, int>> tried;
        for (const PixelFormat& format : fresh.pixelFormatsTried())
            tried.emplace_back(format.sampleBuffers, format.samples);
        EXPECT_EQ(tried, row.tried);
        EXPECT_EQ(Platform::isMultiSampling(), row.multiSampling);
    }
    // The flag outlives the test, so it is put back to off for those that follow.
    Platform::setMultiSampling(false);
}

TEST_F(ViewTest, WithoutAnyFormatTheRetriesStopAndThePumpFails)
{
    // Refuses even the format without samples, so the halving has to end by itself after {0, 0}.
    app.setPixelFormatPolicy([](const PixelFormat&) { return false; });
    files.write("game.config", "window\n{\n    samples = 8\n}\n");
    LogCapture log;
    EXPECT_EQ(pump(), 1);
    EXPECT_EQ(formatsTried(), (std::vector<std::pair<int, int>>{{1, 8}, {1, 4}, {1, 2}, {1, 1}, {0, 0}}));
    // Only the last warning is compared, while the errors below are compared in full: the cause
    // from create() first, then the pump's own.
    EXPECT_EQ(log.warnings().back(), "create -- OpenGL pixel format not supported.");
    EXPECT_EQ(log.errors(), (Strings{"create -- Failed to create a valid OpenGL pixel format.",
                                     "enterMessagePump -- Failed to create view: exiting."}));
    // The game is started through the view, so without a view it stays untouched.
    EXPECT_EQ(game->getState(), Game::UNINITIALIZED);
}

TEST_F(ViewTest, FramesRunOnlyAfterStartUpUnderTheGameLockAndTheContextLock)
{
    view.reset(View::create(app, config(640, 480, 0), input, game.get()));
    ASSERT_TRUE(view);
    // Starts as true, so the check below also fails if the start-up hook is never called.
    bool clockDuringStartUp = true;
    hookGame->onStartup = [&]() { clockDuringStartUp = app.displayLink() != nullptr; };
    // Runs the whole start-up before it makes the display link; a tick any earlier would run a
    // frame on a half-initialized game.
    view->prepareOpenGL();
    EXPECT_FALSE(clockDuringStartUp);
    EXPECT_EQ(game->getState(), Game::RUNNING);
    ASSERT_TRUE(app.displayLink());
    EXPECT_TRUE(app.displayLink()->isRunning());
    EXPECT_EQ(app.window()->swapInterval(), 1);
    EXPECT_EQ(app.window()->raiseCount(), 1);
    // The frame thread takes the context from here on.
    EXPECT_FALSE(app.window()->isCurrentOnCallingThread());

    int framesSeen = 0;
    // These conditions hold only while a frame runs, so they are checked from inside it; after the
    // ticks the opposite is expected.
    game->onUpdate = [&](float) {
        ++framesSeen;
        EXPECT_TRUE(heldByAnotherThread(View::gameLock()));
        EXPECT_EQ(app.window()->contextLockDepth(), 1);
        EXPECT_TRUE(app.window()->isCurrentOnCallingThread());
    };
    LogCapture log;
    // tick() returns after its frame has run, so the plain counter can be read straight
    // afterwards.
    ASSERT_TRUE(app.displayLink()->tick());
    ASSERT_TRUE(app.displayLink()->tick());
    EXPECT_EQ(framesSeen, 2);
    EXPECT_EQ(app.window()->flushCount(), 2);
    EXPECT_EQ(app.window()->contextLockDepth(), 0);
    EXPECT_FALSE(app.window()->isCurrentOnCallingThread());
    EXPECT_FALSE(heldByAnotherThread(View::gameLock()));
    EXPECT_TRUE(log.errors().empty());

    // The link object is still there after the halt, but its ticks no longer run a frame and
    // report false.
    view->haltDisplayRenderer();
    EXPECT_FALSE(app.displayLink()->tick());
}

TEST_F(ViewTest, InputIsDispatchedUnderTheGameLockWithTheContextCurrent)
{
    view.reset(View::create(app, config(640, 480, 0), input, game.get()));
    view->prepareOpenGL();
    // Drops what start-up recorded, so the list below holds the key events alone.
    game->take();
    bool locked = false;
    bool current = false;
    // Only noted here and checked after the run. Both flags start as false, so a handler that is
    // never called fails the test.
    hookGame->onKey = [&](int) {
        locked = heldByAnotherThread(View::gameLock());
        current = app.window()->isCurrentOnCallingThread();
    };
    app.pushEvent(keyDown(UP_ARROW));
    app.pushEvent(keyUp(UP_ARROW));
    // Delivers the pushed events and returns once the queue is empty, since the application was
    // not told to wait for more.
    app.run(*view);
    // The first number is the event, 0 for the press and 1 for the release; the second is the
    // translated key.
    EXPECT_EQ(game->take(), (Strings{"keyEvent 0 4178", "keyEvent 1 4178"}));
    EXPECT_TRUE(locked);
    EXPECT_TRUE(current);
    // Released again, so the next frame can take it.
    EXPECT_FALSE(app.window()->isCurrentOnCallingThread());
    EXPECT_TRUE(app.displayLink()->tick());
}

TEST_F(ViewTest, AResizeReportsTheDrawableSize)
{
    view.reset(View::create(app, config(640, 480, 0), input, game.get()));
    // A known size that differs from the new one, so that the first resize event counts as a
    // change.
    Platform::setDisplaySize(640, 480);
    view->prepareOpenGL();
    game->take();
    // The window must have its new size before the events are delivered, because they carry none
    // themselves.
    app.window()->setFrame(Frame{0, 0, 800, 600});
    app.pushEvent(windowEvent(Event::WINDOW_DID_RESIZE));
    app.pushEvent(windowEvent(Event::WINDOW_DID_RESIZE));
    app.run(*view);
    EXPECT_EQ(Platform::getDisplayWidth(), 800u);
    EXPECT_EQ(Platform::getDisplayHeight(), 600u);
    // The same size again reaches the forms only.
    EXPECT_EQ(game->take(), Strings{"resizeEvent 800 600"});
}

TEST_F(ViewTest, ClosingTheWindowExitsWithStatusZeroWithoutFinalize)
{
    view.reset(View::create(app, config(640, 480, 0), input, game.get()));
    view->prepareOpenGL();
    app.pushEvent(windowEvent(Event::WINDOW_WILL_CLOSE));
    app.run(*view);
    // The fixture collects exit statuses instead of letting the process end, so exactly one exit
    // with status 0 can be checked.
    EXPECT_EQ(exitStatuses, std::vector<int>{0});
    const Strings calls = game->take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "finalize"), 0);
}

TEST_F(ViewTest, ThePumpOpensTheConfiguredWindowAndEndsOnTheShutdownSignal)
{
    files.write("game.config", "window\n{\n    width = 640\n    height = 480\n}\n");
    // Filled in by the key handler, because the window and the display link no longer exist when
    // pump() returns.
    Frame frame;
    bool linkRunning = false;
    // Called on releases only, so the shutdown is asked for at the second pushed event and the
    // third stays in the queue. That is the one pending event counted below.
    hookGame->onKey = [&](int key) {
        if (key != Keyboard::KEY_UP_ARROW)
            return;
        frame = app.window()->getFrame();
        linkRunning = app.displayLink()->isRunning();
        Platform::signalShutdown();
    };
    app.pushEvent(keyDown(UP_ARROW));
    app.pushEvent(keyUp(UP_ARROW));
    // Not delivered: the loop ends after the event that asked.
    app.pushEvent(keyDown(ESCAPE));
    EXPECT_EQ(pump(), 0);

    EXPECT_EQ(frame.width, 640.0f);
    EXPECT_EQ(frame.height, 480.0f);
    EXPECT_EQ(Platform::getDisplayWidth(), 640u);
    EXPECT_EQ(game->getWidth(), 640u);
    EXPECT_TRUE(linkRunning);
    EXPECT_TRUE(app.isTerminated());
    EXPECT_EQ(app.pendingEventCount(), 1u);
    // The frame clock and the window are gone: the frame thread was joined first.
    EXPECT_EQ(app.displayLink(), nullptr);
    EXPECT_EQ(app.window(), nullptr);
    // Ending the loop by signal does not finalize the game, so its state is still RUNNING.
    EXPECT_EQ(game->getState(), Game::RUNNING);
}

TEST_F(ViewTest, TheExitHookStopsTheFramesAfterTheCount)
{
    int frames = 0;
    hookGame->onKey = [&](int) {
        // The exit count ends this loop: with a count of 2 the third tick() reports false, which
        // leaves frames at 2.
        while (app.displayLink()->tick())
            ++frames;
    };
    app.pushEvent(keyDown(UP_ARROW));
    app.pushEvent(keyUp(UP_ARROW));
    EXPECT_EQ(pump({{"GAMEPLAY_EXIT_AFTER_FRAMES", "2"}}), 0);
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(app.isTerminated());
}

// Without the fixed clock a frame runs for each tick of the application's display link and at no other time.
TEST_F(ViewTest, WithoutTheFixedClockFramesFollowTheDisplayLink)
{
    int framesSeen = 0;
    game->onUpdate = [&](float) { ++framesSeen; };
    std::vector<int> framesAtTicks;
    hookGame->onKey = [&](int) {
        // Taken before the first tick: a 0 here shows that no frame has run on its own since
        // start-up.
        framesAtTicks.push_back(framesSeen);
        for (int tick = 0; tick < 3; ++tick)
        {
            // A failure leaves only this lambda, not the test; the list is then too short and the
            // comparison after the pump fails too.
            ASSERT_TRUE(app.displayLink()->tick());
            framesAtTicks.push_back(framesSeen);
        }
    };
    app.pushEvent(keyDown(UP_ARROW));
    app.pushEvent(keyUp(UP_ARROW));
    EXPECT_EQ(pump({{"GAMEPLAY_EXIT_AFTER_FRAMES", "3"}}), 0);
    EXPECT_EQ(framesAtTicks, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(framesSeen, 3);
}

// On the fixed clock the frames follow each other on the frame thread without the application's display link
// (which in the fake ticks only when told), and the clock still stands at the fixed step times the frame number.
TEST_F(ViewTest, OnTheFixedClockFramesRunBackToBackWithoutTheDisplayLink)
{
    // No event is ever pushed here, so the loop has to wait on an empty queue and not end there;
    // the frame count ends it.
    app.setWaitsForEvents(true);
    std::vector<double> times;
    bool displayLinkMade = false;
    // Runs on the frame thread. The test reads these variables only after pump() has returned and
    // that thread has been joined, so they need no lock.
    game->onUpdate = [&](float) {
        times.push_back(Platform::getAbsoluteTime() - gameplay::TestHooks::FIXED_CLOCK_START);
        displayLinkMade = displayLinkMade || app.displayLink() != nullptr;
    };
    EXPECT_EQ(pump({{"GAMEPLAY_FIXED_FRAME_MS", "16"}, {"GAMEPLAY_EXIT_AFTER_FRAMES", "5"}}), 0);
    // The first frame already stands one step past the start, and frame n at n * 16 ms, so the
    // fifth gives 80. Whole numbers of this size are exact in a double.
    EXPECT_EQ(times, (std::vector<double>{16, 32, 48, 64, 80}));
    EXPECT_FALSE(displayLinkMade);
    EXPECT_TRUE(app.isTerminated());
}

// Frames that follow each other at once still let input in: the frame thread pushes two key events
// and runs on until the main thread has delivered them under the game lock.
TEST_F(ViewTest, InputReachesTheGameBetweenBackToBackFrames)
{
    app.setWaitsForEvents(true);
    int frames = 0;
    game->onUpdate = [&](float) {
        // Equal to 3, not at least 3: the keys are pushed once, however many frames run before
        // they are delivered.
        if (++frames == 3)
        {
            app.pushEvent(keyDown(UP_ARROW));
            app.pushEvent(keyUp(UP_ARROW));
        }
    };
    hookGame->onKey = [&](int key) {
        if (key == Keyboard::KEY_UP_ARROW)
            Platform::signalShutdown();
    };
    game->take();
    // No frame count is set, so only the key release can end the pump. If the frames kept the main
    // thread from the game lock, this call would not return.
    EXPECT_EQ(pump({{"GAMEPLAY_FIXED_FRAME_MS", "16"}}), 0);
    const Strings calls = game->take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "keyEvent 1 4178"), calls.end());
    // A lower bound only, as further frames may run between the push and the delivery.
    EXPECT_GE(frames, 3);
}

}
