#ifndef GAMEPLAY_TEST_GAMEPADFIXTURE_H_
#define GAMEPLAY_TEST_GAMEPADFIXTURE_H_

#include "TestGame.h"

#include "FakeApplication.h"
#include "FakeHidManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/** A test game that also lets a test act inside gamepad events. */
class PadGame : public TestGame
{
public:
    std::function<void(Gamepad::GamepadEvent)> onGamepadEvent;

    void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad) override
    {
        TestGame::gamepadEvent(evt, gamepad);
        if (onGamepadEvent)
            onGamepadEvent(evt);
    }
};

/**
 * A started headless game with a platform over a fake application, so its
 * physical game pads come from the fake HID manager. Header only: a test
 * that uses it links the fake platform.
 *
 *     manager->connect(device);
 *     tick();                    // "gamepadEvent 0 <location>"
 */
class GamepadFixture : public GameFixture
{
protected:
    GamepadFixture()
    {
        padGame = new PadGame();
        game.reset(padGame);
        EXPECT_EQ(run(), 0);
        frame();
        platform.reset(Platform::create(game.get(), app));
        manager = app.hidManager();
        game->take();
    }

    ~GamepadFixture() override
    {
        platform.reset();
    }

    /** One frame as the view runs it: changes of devices announced, then the game's frame. */
    void tick()
    {
        Platform::detectGamepads();
        frame(16);
    }

    /** The gamepad events the game heard since last asked. */
    std::vector<std::string> padEvents()
    {
        std::vector<std::string> events;
        for (const std::string& line : game->take())
        {
            if (line.compare(0, 12, "gamepadEvent") == 0)
                events.push_back(line);
        }
        return events;
    }

    platform::FakeApplication app;
    PadGame* padGame;
    std::unique_ptr<Platform> platform;
    platform::FakeHidManager* manager = nullptr;
};

}
}

#endif
