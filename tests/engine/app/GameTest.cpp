#include "app/Game.h"

#include "animation/AnimationController.h"
#include "input/Gamepad.h"
#include "app/Platform.h"
#include "script/ScriptController.h"

#include "TestGame.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using gameplay::AnimationController;
using gameplay::Game;
using gameplay::Gamepad;
using gameplay::Platform;
using gameplay::Rectangle;
using gameplay::test::GameFixture;
using gameplay::test::TestGame;
using Strings = std::vector<std::string>;

namespace
{

// Records a time event among the game's hooks.
class Marker : public gameplay::TimeListener
{
public:
    explicit Marker(TestGame* game) : _game(game) {}
    void timeEvent(long timeDiff, void*) override { _game->record("timeEvent " + std::to_string(timeDiff)); }

private:
    TestGame* _game;
};

class GameTest : public GameFixture
{
protected:
    // Runs the game with a script function on each per-frame event, so the
    // record shows where the scripts fall among the game's hooks.
    void runWithFrameScripts()
    {
        ASSERT_EQ(run(), 0);
        for (const char* event : {"initialize", "update", "render", "resizeEvent", "finalize"})
            game->getScriptController()->registerCallback(event, (std::string("on_") + event).c_str());
    }
};

TEST_F(GameTest, RunStartsWithTheDisplaySizeAndOnlyOnce)
{
    ASSERT_EQ(game->getState(), Game::UNINITIALIZED);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(game->getState(), Game::RUNNING);
    EXPECT_EQ(game->getWidth(), 800u);
    EXPECT_EQ(game->getHeight(), 600u);
    EXPECT_EQ(game->getViewport(), Rectangle(0, 0, 800, 600));
    ASSERT_NE(game->getAnimationController(), nullptr);
    EXPECT_NE(game->getAudioController(), nullptr);
    EXPECT_NE(game->getPhysicsController(), nullptr);
    EXPECT_NE(game->getAIController(), nullptr);
    EXPECT_NE(game->getScriptController(), nullptr);
    EXPECT_EQ(game->getAnimationController()->getState(), AnimationController::IDLE);

    // A second run changes nothing, not even the size.
    Platform::setDisplaySize(320, 200);
    EXPECT_EQ(game->run(), -1);
    EXPECT_EQ(game->getState(), Game::RUNNING);
    EXPECT_EQ(game->getWidth(), 800u);
    EXPECT_TRUE(game->take().empty());
}

TEST_F(GameTest, RunningFramesOrderTimeEventsHooksAndScripts)
{
    runWithFrameScripts();
    Marker marker(game.get());
    game->schedule(0, &marker, nullptr);

    // The first frame initializes; its resize reaches neither the game nor the
    // scripts, and its elapsed time is 0.
    frame();
    EXPECT_EQ(game->take(), (Strings{"initialize", "script on_initialize()", "timeEvent 0", "update 0",
                                     "script on_update(0)", "render 0", "script on_render(0)"}));
    EXPECT_TRUE(game->isInitialized());

    frame(16.5);
    EXPECT_EQ(game->take(),
              (Strings{"update 16.5", "script on_update(16.5)", "render 16.5", "script on_render(16.5)"}));
}

TEST_F(GameTest, PausedFramesPassZeroAndResumeContinuesWithoutThePausedSpan)
{
    runWithFrameScripts();
    frame();
    game->take();

    clock.advance(10);
    game->pause();
    EXPECT_EQ(game->getAnimationController()->getState(), AnimationController::PAUSED);
    frame(16);
    frame(16);
    EXPECT_EQ(game->take(), (Strings{"update 0", "script on_update(0)", "render 0", "script on_render(0)",
                                     "update 0", "script on_update(0)", "render 0", "script on_render(0)"}));

    // 10 ms ran before the pause and 42 after it; the 82 paused ms are not elapsed time.
    clock.advance(50);
    game->resume();
    EXPECT_EQ(game->getAnimationController()->getState(), AnimationController::IDLE);
    frame(42);
    EXPECT_EQ(game->take(), (Strings{"update 52", "script on_update(52)", "render 52", "script on_render(52)"}));
}

TEST_F(GameTest, ControllersAreDrivenInTheEngineOrder)
{
    game->recordControllers = true;
    runWithFrameScripts();
    EXPECT_EQ(game->take(),
              (Strings{"animation initialize", "audio initialize", "physics initialize", "ai initialize"}));

    frame();
    game->take();
    frame(16);
    EXPECT_EQ(game->take(), (Strings{"animation update 16", "physics update 16", "ai update 16", "update 16",
                                     "script on_update(16)", "audio update 16", "render 16",
                                     "script on_render(16)"}));

    // A paused frame leaves the controllers alone.
    game->pause();
    frame(16);
    EXPECT_EQ(game->take(), (Strings{"animation pause", "audio pause", "physics pause", "ai pause", "update 0",
                                     "script on_update(0)", "render 0", "script on_render(0)"}));
    game->resume();
    EXPECT_EQ(game->take(), (Strings{"animation resume", "audio resume", "physics resume", "ai resume"}));

    // updateOnce: the controllers and scripts only, audio after AI.
    game->updateOnce();
    EXPECT_EQ(game->take(), (Strings{"animation update 0", "physics update 0", "ai update 0", "audio update 0",
                                     "script on_update(0)"}));

    Platform::shutdownInternal();
    EXPECT_EQ(game->take(), (Strings{"finalize", "script on_finalize()", "animation finalize", "audio finalize",
                                     "physics finalize", "ai finalize"}));
}

TEST_F(GameTest, GameTimeRunsDuringAPauseAndFallsBackAtResume)
{
    ASSERT_EQ(run(), 0);
    const double start = Game::getGameTime();
    clock.advance(100);
    game->pause();
    clock.advance(250);
    EXPECT_DOUBLE_EQ(Game::getGameTime(), start + 350);
    game->resume();
    EXPECT_DOUBLE_EQ(Game::getGameTime(), start + 100);
    clock.advance(5);
    EXPECT_DOUBLE_EQ(Game::getGameTime(), start + 105);
    EXPECT_DOUBLE_EQ(Game::getAbsoluteTime(), clock.now());
}

// Each step is 'p' (pause), 'r' (resume) or 'R' (run); the state after the last is checked.
struct PauseCase
{
    const char* steps;
    Game::State expected;
};

// Named by its steps: the default printer shows the pointer's bytes, which change from run to run.
void PrintTo(const PauseCase& c, std::ostream* out)
{
    *out << c.steps;
}

class PauseNesting : public GameFixture, public ::testing::WithParamInterface<PauseCase>
{
};

TEST_P(PauseNesting, StateFollowsTheCount)
{
    for (const char* step = GetParam().steps; *step; ++step)
    {
        if (*step == 'p')
            game->pause();
        else if (*step == 'r')
            game->resume();
        else
            ASSERT_EQ(run(), 0);
    }
    EXPECT_EQ(game->getState(), GetParam().expected) << GetParam().steps;
}

INSTANTIATE_TEST_SUITE_P(Steps, PauseNesting,
                         ::testing::Values(PauseCase{"Rp", Game::PAUSED}, PauseCase{"Rpr", Game::RUNNING},
                                           PauseCase{"Rppr", Game::PAUSED}, PauseCase{"Rpprr", Game::RUNNING},
                                           // A resume while running changes nothing, not even the count.
                                           PauseCase{"Rrpr", Game::RUNNING}, PauseCase{"Rrrpr", Game::RUNNING},
                                           // A pause before run counts: one more resume is needed.
                                           PauseCase{"pR", Game::RUNNING}, PauseCase{"pRpr", Game::PAUSED},
                                           PauseCase{"pRprr", Game::RUNNING},
                                           // Before run there is nothing to resume.
                                           PauseCase{"prR", Game::RUNNING}, PauseCase{"prRpr", Game::PAUSED}));

TEST_F(GameTest, FrameRateReadsOneInTheFirstSecondThenCountsRunningFrames)
{
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(game->getFrameRate(), 0u);
    frame();
    EXPECT_EQ(game->getFrameRate(), 1u);

    for (int i = 1; i < 10; ++i)
        frame(100);
    EXPECT_EQ(game->getFrameRate(), 1u);  // 900 ms into the second

    // Paused frames are not counted; the paused time is not game time.
    game->pause();
    frame(100);
    game->resume();

    frame(100);  // the second completes with 10 running frames
    EXPECT_EQ(game->getFrameRate(), 10u);
}

TEST_F(GameTest, FramesBeforeRunOnlyInitializeAndFireTimeEvents)
{
    Marker marker(game.get());
    game->schedule(0, &marker, nullptr);
    frame(5);
    EXPECT_EQ(game->take(), (Strings{"initialize", "timeEvent 5"}));
}

TEST_F(GameTest, UpdateOnceKeepsItsOwnTimeAndSkipsGameHooksAndTimeEvents)
{
    runWithFrameScripts();
    Marker marker(game.get());
    game->schedule(0, &marker, nullptr);
    game->updateOnce();
    clock.advance(30);
    game->updateOnce();
    EXPECT_EQ(game->take(), (Strings{"script on_update(0)", "script on_update(30)"}));
}

TEST_F(GameTest, RenderOnceCallsTheScriptFunctionWithoutArguments)
{
    ASSERT_EQ(run(), 0);
    game->renderOnce("splash");
    EXPECT_EQ(game->take(), (Strings{"script splash()"}));
}

TEST_F(GameTest, ShutdownFinalizesWhileEverythingIsThereThenReleasesIt)
{
    // The hook checks that the game's finalize runs before anything is taken down.
    class Probe : public TestGame
    {
        void finalize() override
        {
            TestGame::finalize();
            record(getAnimationController() && getScriptController() && getConfig() ? "all there" : "gone");
        }
    };
    game.reset(new Probe());
    runWithFrameScripts();
    frame();
    Platform::gamepadEventConnectedInternal(7, 4, 2, 0, 1, 2, "Maker", "Pad");
    game->getAudioListener();
    game->take();

    Platform::shutdownInternal();
    // No disconnection is announced for the pads shutdown deletes.
    EXPECT_EQ(game->take(), (Strings{"finalize", "all there", "script on_finalize()"}));
    EXPECT_EQ(game->getState(), Game::UNINITIALIZED);
    EXPECT_EQ(game->getAnimationController(), nullptr);
    EXPECT_EQ(game->getAudioController(), nullptr);
    EXPECT_EQ(game->getPhysicsController(), nullptr);
    EXPECT_EQ(game->getAIController(), nullptr);
    EXPECT_EQ(Gamepad::getGamepadCount(), 0u);
    // The script controller stays until the game goes.
    EXPECT_NE(game->getScriptController(), nullptr);

    // A second shutdown does nothing.
    Platform::shutdownInternal();
    EXPECT_TRUE(game->take().empty());
}

TEST_F(GameTest, AShutdownBegunInsideAFrameEndsItThere)
{
    runWithFrameScripts();
    frame();
    game->take();
    // What follows the game's update in the frame (forms, scripts, the audio controller, render) is not run:
    // the controllers are gone.
    game->onUpdate = [](float) { Platform::shutdownInternal(); };
    frame(16);
    EXPECT_EQ(game->take(), (Strings{"update 16", "finalize", "script on_finalize()"}));
    EXPECT_EQ(game->getState(), Game::UNINITIALIZED);
}

TEST_F(GameTest, ExitEndsTheProcessWithoutShutdown)
{
    ASSERT_EQ(run(), 0);
    game->exit();
    EXPECT_EQ(exitStatuses, (std::vector<int>{0}));
    EXPECT_TRUE(game->take().empty());
    EXPECT_EQ(game->getState(), Game::RUNNING);
}

TEST_F(GameTest, DrawingCallsNeedNoContextWhenHeadless)
{
    ASSERT_EQ(run(), 0);
    game->setViewport(Rectangle(1.9f, 2.5f, 10.7f, 20.2f));
    game->clear(Game::CLEAR_COLOR_DEPTH_STENCIL, 0.1f, 0.2f, 0.3f, 1.0f, 0.5f, 1);
    EXPECT_EQ(game->getViewport(), Rectangle(1.9f, 2.5f, 10.7f, 20.2f));
}

TEST_F(GameTest, ForwardedPlatformServices)
{
    using gameplay::Gesture;
    // Only pinch is supported, yet any gesture can be registered, by its bits.
    EXPECT_TRUE(game->isGestureSupported(Gesture::GESTURE_PINCH));
    EXPECT_FALSE(game->isGestureSupported(Gesture::GESTURE_SWIPE));
    game->registerGesture(Gesture::GESTURE_SWIPE);
    EXPECT_TRUE(game->isGestureRegistered(Gesture::GESTURE_SWIPE));
    EXPECT_FALSE(game->isGestureRegistered(Gesture::GESTURE_PINCH));
    game->unregisterGesture(Gesture::GESTURE_SWIPE);
    EXPECT_FALSE(game->isGestureRegistered(Gesture::GESTURE_SWIPE));

    float values[6] = {1, 1, 1, 1, 1, 1};
    game->getSensorValues(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    game->getSensorValues(&values[0], nullptr, &values[2], nullptr, nullptr, &values[5]);
    EXPECT_EQ(std::vector<float>(values, values + 6), (std::vector<float>{0, 1, 0, 1, 1, 0}));

    EXPECT_FALSE(game->launchURL(""));
    EXPECT_TRUE(game->canExit());
    EXPECT_TRUE(game->isCursorVisible());
    EXPECT_TRUE(Game::isVsync());

    char program[] = "racer";
    char* argv[] = {program, nullptr};
    Platform::setArguments(1, argv);
    int argc = 0;
    char** gotArgv = nullptr;
    game->getArguments(&argc, &gotArgv);
    game->getArguments(nullptr, nullptr);
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(gotArgv, argv);
    Platform::setArguments(0, nullptr);
}

}
