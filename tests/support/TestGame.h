#ifndef GAMEPLAY_TEST_TESTGAME_H_
#define GAMEPLAY_TEST_TESTGAME_H_

#include "gameplay.h"
#include "ScriptCallRecorder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A game that records, in order, every hook the engine calls on it, and
 * (after recordScripts) every call of a script function that its scripts do
 * not define, as one line of text each:
 *
 *     "initialize", "finalize", "update 16", "render 0",
 *     "keyEvent 0 97", "mouseEvent 0 10 20 0", "touchEvent 0 1 2 3",
 *     "resizeEvent 800 600", "gestureSwipeEvent 1 2 4", "gesturePinchEvent 1 2 1.5",
 *     "gestureLongTapEvent 1 2 500", "gestureTapEvent 1 2", "gestureDragEvent 1 2",
 *     "gestureDropEvent 1 2", "gamepadEvent 0 7" (the pad's handle, or "null"),
 *     "script onKey(KEY_PRESS, KEY_A)" (the arguments as the script sees them,
 *     ScriptCallRecorder::valueText).
 *
 * The hooks' numbers print with %g, enumerations as their values.
 *
 * With recordControllers set before run(), start-up installs controllers
 * that record their life cycle too: "animation initialize", "audio pause",
 * "physics update 16", "ai finalize" (animation, audio, physics, ai).
 */
class TestGame : public Game
{
public:
    TestGame();
    ~TestGame() override;

    /** The recorded lines since the last take(). */
    std::vector<std::string> calls;

    /** Returns the recorded lines and forgets them. */
    std::vector<std::string> take();

    /** Appends a line; for listeners a test makes itself, so their calls fall in order with the hooks. */
    void record(const std::string& line);

    /** Record the controllers' life cycle calls; set it before run(). */
    bool recordControllers = false;

    /** What mouseEvent answers. */
    bool consumeMouse = false;

    /** Script functions that answer true when called (a claimed "mouseEvent", for instance). */
    std::set<std::string> claimingScripts;

    /** Called by update after it is recorded, so a test can act inside a frame. */
    std::function<void(float)> onUpdate;

    /**
     * Records the calls of script functions that the scripts do not define
     * (a ScriptCallRecorder); those in claimingScripts return true. Needs
     * the script controller, so call it after run().
     */
    void recordScripts();

    void keyEvent(Keyboard::KeyEvent evt, int key) override;
    void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;
    void resizeEvent(unsigned int width, unsigned int height) override;
    void gestureSwipeEvent(int x, int y, int direction) override;
    void gesturePinchEvent(int x, int y, float scale) override;
    void gestureLongTapEvent(int x, int y, float duration) override;
    void gestureTapEvent(int x, int y) override;
    void gestureDragEvent(int x, int y) override;
    void gestureDropEvent(int x, int y) override;
    void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad) override;

protected:
    AnimationController* createAnimationController() override;
    AudioController* createAudioController() override;
    PhysicsController* createPhysicsController() override;
    AIController* createAIController() override;

    void initialize() override;
    void finalize() override;
    void update(float elapsedTime) override;
    void render(float elapsedTime) override;

private:
    std::unique_ptr<ScriptCallRecorder> _scriptCalls;
};

/**
 * A clock the platform reads instead of the system's while the object lives.
 * It starts far from 0, as a real monotonic clock does (the frame-rate count
 * relies on that), and moves only when told.
 */
class TestClock
{
public:
    static constexpr double START = 1000000.0;

    TestClock();
    ~TestClock();

    double now() const;
    void set(double ms);
    void advance(double ms);

private:
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;
};

/**
 * A headless game for tests: a test clock, an 800 by 600 display, an empty
 * resource folder (files.write("game.config", ...) configures the game) and
 * a TestGame that has not run yet. Nothing needs a window or a GL context:
 * with no context current, the GL calls of run() and frame() do nothing
 * (libglvnd sends them to no-op entry points). Tests that look at GL state
 * make a GLContext first.
 *
 *     class MyTest : public test::GameFixture {};
 *
 *     TEST_F(MyTest, UpdatesWithElapsedTime)
 *     {
 *         ASSERT_EQ(run(), 0);            // start-up, then scripts are recorded
 *         frame();                        // first frame: initialize, update 0, render 0
 *         game->take();
 *         frame(16);                      // the clock moves 16 ms, then a frame runs
 *         EXPECT_EQ(game->take(), (std::vector<std::string>{"update 16", "render 16"}));
 *     }
 *
 * The fixture ends a running game with the orderly shutdown, so the engine's
 * process-wide state (gamepads, default state block, frame buffer) is left
 * clean for the next test. Game::exit is routed away from the real exit.
 */
class GameFixture : public ::testing::Test
{
protected:
    GameFixture();
    ~GameFixture() override;

    /** game->run(), then records the scripts when start-up made the script controller. */
    int run();

    /** Moves the clock by ms, then runs one frame. */
    void frame(double ms = 0.0);

    /** The statuses Game::exit asked for, instead of ending the process. */
    static std::vector<int> exitStatuses;

    TestClock clock;
    TempDir files;
    std::unique_ptr<TestGame> game;

private:
    static void recordExit(int status);
};

}
}

#endif
