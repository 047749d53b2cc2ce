/*
 * Turns what the engine does to a game into lines of text that tests compare. Event and life-cycle
 * overrides, the optional controller wrappers and the script recorder all append to the same list,
 * so their relative order is kept, and take hands the list over. Time comes from a settable clock
 * rather than the real one. The fixture installs the platform hooks before it makes the game, and
 * frame moves the clock before running the game's frame.
 */
#include "TestGame.h"

#include "ai/AIController.h"
#include "animation/AnimationController.h"
#include "audio/AudioController.h"
#include "input/Gamepad.h"
#include "physics/PhysicsController.h"
#include "app/Platform.h"
#include "script/ScriptController.h"

#include <cstdio>
#include <cstring>

namespace gameplay
{
namespace test
{

// Whole values print without a fraction, so 16.0 reads "16". %g keeps six significant digits, so
// 1234567 reads "1.23457e+06".
static std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// line("resizeEvent", {800, 600}) gives "resizeEvent 800 600"; with no arguments the name stands
// alone.
static std::string line(const char* name, std::initializer_list<double> args)
{
    std::string text = name;
    for (double arg : args)
        text += " " + number(arg);
    return text;
}

namespace
{

// A controller that records its life cycle into a game's calls as "<name> <call>".
template <typename Controller>
class RecordingController : public Controller
{
public:
    // Keeps a plain pointer to the game, which must outlive the controller's last call.
    RecordingController(TestGame* game, const char* name) : _game(game), _name(name) {}

    // Here and below the call is recorded before the real controller runs, so anything recorded
    // during that work comes after it.
    void initialize() override { record("initialize"); Controller::initialize(); }
    void finalize() override { record("finalize"); Controller::finalize(); }
    void pause() override { record("pause"); Controller::pause(); }
    void resume() override { record("resume"); Controller::resume(); }
    void update(float elapsedTime) override
    {
        char text[32];
        snprintf(text, sizeof(text), "update %g", elapsedTime);
        record(text);
        Controller::update(elapsedTime);
    }

private:
    void record(const std::string& call) { _game->record(_name + " " + call); }

    TestGame* _game;
    std::string _name;
};

}

AnimationController* TestGame::createAnimationController()
{
    // The flag is read at creation, here and in the three methods below, so it must be set before
    // the game creates its controllers; later changes do not affect an existing one.
    if (!recordControllers)
        return Game::createAnimationController();
    return new RecordingController<AnimationController>(this, "animation");
}

AudioController* TestGame::createAudioController()
{
    if (!recordControllers)
        return Game::createAudioController();
    return new RecordingController<AudioController>(this, "audio");
}

PhysicsController* TestGame::createPhysicsController()
{
    if (!recordControllers)
        return Game::createPhysicsController();
    return new RecordingController<PhysicsController>(this, "physics");
}

AIController* TestGame::createAIController()
{
    if (!recordControllers)
        return Game::createAIController();
    return new RecordingController<AIController>(this, "ai");
}

TestGame::TestGame()
{
}

TestGame::~TestGame()
{
}

std::vector<std::string> TestGame::take()
{
    std::vector<std::string> taken;
    // The swap leaves calls empty, so the next take returns only what was recorded since.
    taken.swap(calls);
    return taken;
}

void TestGame::record(const std::string& text)
{
    calls.push_back(text);
}

void TestGame::recordScripts()
{
    ScriptController* scripts = getScriptController();
    if (!scripts)
        return;
    _scriptCalls.reset(new ScriptCallRecorder(scripts));
    // Runs inside the recorder's record, between storing the call and choosing its result.
    _scriptCalls->onCall([this](const ScriptCallRecorder::Call& call) {
        std::string arguments;
        for (const std::string& argument : call.arguments)
            arguments += (arguments.empty() ? "" : ", ") + argument;
        record("script " + call.function + "(" + arguments + ")");
        // Set on each call, so a test can change claimingScripts between calls: a listed function
        // returns true from its next call on, and one taken off the list returns false again.
        _scriptCalls->setResult(call.function, claimingScripts.count(call.function) != 0);
    });
}

void TestGame::keyEvent(Keyboard::KeyEvent evt, int key)
{
    // Enumeration values are recorded as numbers. The casts are needed because a braced list
    // rejects int to double as narrowing, while a float, as in gesturePinchEvent, widens without
    // one.
    record(line("keyEvent", {static_cast<double>(evt), static_cast<double>(key)}));
}

void TestGame::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    record(line("touchEvent", {static_cast<double>(evt), static_cast<double>(x), static_cast<double>(y),
                               static_cast<double>(contactIndex)}));
}

bool TestGame::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    record(line("mouseEvent", {static_cast<double>(evt), static_cast<double>(x), static_cast<double>(y),
                               static_cast<double>(wheelDelta)}));
    // The event is recorded whether or not it is consumed.
    return consumeMouse;
}

void TestGame::resizeEvent(unsigned int width, unsigned int height)
{
    record(line("resizeEvent", {static_cast<double>(width), static_cast<double>(height)}));
}

void TestGame::gestureSwipeEvent(int x, int y, int direction)
{
    record(line("gestureSwipeEvent", {static_cast<double>(x), static_cast<double>(y), static_cast<double>(direction)}));
}

void TestGame::gesturePinchEvent(int x, int y, float scale)
{
    record(line("gesturePinchEvent", {static_cast<double>(x), static_cast<double>(y), scale}));
}

void TestGame::gestureLongTapEvent(int x, int y, float duration)
{
    record(line("gestureLongTapEvent", {static_cast<double>(x), static_cast<double>(y), duration}));
}

void TestGame::gestureTapEvent(int x, int y)
{
    record(line("gestureTapEvent", {static_cast<double>(x), static_cast<double>(y)}));
}

void TestGame::gestureDragEvent(int x, int y)
{
    record(line("gestureDragEvent", {static_cast<double>(x), static_cast<double>(y)}));
}

void TestGame::gestureDropEvent(int x, int y)
{
    record(line("gestureDropEvent", {static_cast<double>(x), static_cast<double>(y)}));
}

void TestGame::gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad)
{
    // Built without line because a null gamepad is written as the word "null" instead of a number.
    record("gamepadEvent " + number(evt) + " " + (gamepad ? number(gamepad->getHandle()) : "null"));
}

void TestGame::initialize()
{
    record("initialize");
}

void TestGame::finalize()
{
    record("finalize");
}

void TestGame::update(float elapsedTime)
{
    record(line("update", {elapsedTime}));
    // Recorded first, so whatever onUpdate causes appears after the update line.
    if (onUpdate)
        onUpdate(elapsedTime);
}

void TestGame::render(float elapsedTime)
{
    record(line("render", {elapsedTime}));
}

// readTestClock has no object to ask, so the time is static: TestClock objects share it, and
// making another sets it back to START.
static double __testNow = TestClock::START;

static double readTestClock()
{
    return __testNow;
}

TestClock::TestClock()
{
    // Reset before the hook is installed, so the first reading is START and not a time left by an
    // earlier test.
    __testNow = START;
    Platform::setClockForTesting(&readTestClock);
}

TestClock::~TestClock()
{
    Platform::setClockForTesting(nullptr);
}

double TestClock::now() const
{
    return __testNow;
}

void TestClock::set(double ms)
{
    __testNow = ms;
}

void TestClock::advance(double ms)
{
    __testNow += ms;
}

// Static because recordExit is a plain callback without a fixture; the constructor clears it so
// that statuses do not carry over between tests.
std::vector<int> GameFixture::exitStatuses;

void GameFixture::recordExit(int status)
{
    GameFixture::exitStatuses.push_back(status);
}

GameFixture::GameFixture()
{
    exitStatuses.clear();
    Platform::setExitFunctionForTesting(&recordExit);
    Platform::setDisplaySize(800, 600);
    game.reset(new TestGame());
}

GameFixture::~GameFixture()
{
    // Skipped for a game that never started or is already back in this state. It comes before
    // game.reset(), so virtual calls made during shutdown still reach TestGame's overrides.
    if (game->getState() != Game::UNINITIALIZED)
        Platform::shutdownInternal();
    // Pads a test connected without starting the game.
    Gamepad::clear();
    game.reset();
    Platform::setDisplaySize(1280, 720);
    Platform::setExitFunctionForTesting(nullptr);
}

int GameFixture::run()
{
    const int result = game->run();
    // The recorder is attached after the game's run returns, so this method does not record script
    // calls made during the start.
    if (game->getScriptController())
        game->recordScripts();
    return result;
}

void GameFixture::frame(double ms)
{
    // The clock moves first, so this frame already reads the new time; the other way round, the
    // step would show only in the next frame.
    clock.advance(ms);
    game->frame();
}

}
}
