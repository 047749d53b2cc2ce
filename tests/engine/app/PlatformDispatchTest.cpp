/*
 * Checks how the static event functions of Platform pass input to the game and then to its
 * scripts. The test game and the scripts write their calls as text into one list, which take()
 * hands over and empties, so a single comparison covers arguments, order and the absence of extra
 * calls. For mouse events the game's answer decides whether the scripts are asked at all. Resizes
 * travel on only when the size changes, and pads that come or go are announced to the game alone.
 */
#include "app/Platform.h"

#include "app/Game.h"
#include "input/Gamepad.h"
#include "script/ScriptController.h"

#include "TestGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using gameplay::Game;
using gameplay::Gamepad;
using gameplay::Gesture;
using gameplay::Keyboard;
using gameplay::Mouse;
using gameplay::Platform;
using gameplay::Touch;
using gameplay::test::GameFixture;
using Strings = std::vector<std::string>;

namespace
{

// A running game with one script function on every script event, named after it.
class PlatformDispatchTest : public GameFixture
{
protected:
    void SetUp() override
    {
        // Start-up has to come first, since there are no scripts before it. A failed assertion
        // here also keeps the test body from running.
        ASSERT_EQ(run(), 0);
        // For example, keyEvent gets the function on_keyEvent, the name the expected lines use.
        // The joined string is a temporary that lives until the call returns, so its pointer is
        // valid for just that long.
        for (const char* event : {"resizeEvent", "keyEvent", "mouseEvent", "touchEvent", "gestureSwipeEvent",
                                  "gesturePinchEvent", "gestureTapEvent", "gamepadEvent"})
            game->getScriptController()->registerCallback(event, (std::string("on_") + event).c_str());
    }
};

// One event and the calls it should cause. The dispatch is kept as a function so that it runs
// inside the loop, one row at a time.
struct DispatchCase
{
    const char* name;
    std::function<void()> dispatch;
    Strings expected;
};

TEST_F(PlatformDispatchTest, EachEventReachesTheGameThenTheScripts)
{
    // The game's line shows enum values as numbers, while the script's line shows names for most
    // of them: KEY_PRESS and KEY_A are 0 and 97 to the game. The swipe direction reaches the
    // script as the plain number 4. Whether a touch came from a mouse leaves no trace in either
    // line.
    const DispatchCase cases[] = {
        {"key", [] { Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_A); },
         {"keyEvent 0 97", "script on_keyEvent(KEY_PRESS, KEY_A)"}},
        {"touch", [] { Platform::touchEventInternal(Touch::TOUCH_MOVE, 3, 4, 1, false); },
         {"touchEvent 2 3 4 1", "script on_touchEvent(TOUCH_MOVE, 3, 4, 1)"}},
        {"touch from a mouse", [] { Platform::touchEventInternal(Touch::TOUCH_PRESS, 3, 4, 0, true); },
         {"touchEvent 0 3 4 0", "script on_touchEvent(TOUCH_PRESS, 3, 4, 0)"}},
        {"swipe", [] { Platform::gestureSwipeEventInternal(1, 2, Gesture::SWIPE_DIRECTION_LEFT); },
         {"gestureSwipeEvent 1 2 4", "script on_gestureSwipeEvent(1, 2, 4)"}},
        {"pinch", [] { Platform::gesturePinchEventInternal(1, 2, 1.5f); },
         {"gesturePinchEvent 1 2 1.5", "script on_gesturePinchEvent(1, 2, 1.5)"}},
        {"tap", [] { Platform::gestureTapEventInternal(5, 6); },
         {"gestureTapEvent 5 6", "script on_gestureTapEvent(5, 6)"}},
        // Scripts have no callbacks for these three.
        {"long tap", [] { Platform::gestureLongTapEventInternal(5, 6, 700.0f); }, {"gestureLongTapEvent 5 6 700"}},
        {"drag", [] { Platform::gestureDragEventInternal(5, 6); }, {"gestureDragEvent 5 6"}},
        {"drop", [] { Platform::gestureDropEventInternal(5, 6); }, {"gestureDropEvent 5 6"}},
        {"gamepad button", [] { Platform::gamepadEventInternal(Gamepad::BUTTON_EVENT, nullptr, 0); },
         {"gamepadEvent 2 null", "script on_gamepadEvent(BUTTON_EVENT, nil)"}},
    };
    for (const DispatchCase& c : cases)
    {
        c.dispatch();
        // Emptying the list here keeps the calls of one row out of the comparison for the next.
        EXPECT_EQ(game->take(), c.expected) << c.name;
    }
}

// One combination of answers from the game and the script, with the result and the calls it should
// lead to.
struct MouseCase
{
    const char* name;
    bool gameConsumes;
    bool scriptClaims;
    // True when either side took the event, so it equals gameConsumes || scriptClaims.
    bool expected;
    Strings calls;
};

TEST_F(PlatformDispatchTest, MouseResultSaysWhetherAnyoneTookTheEvent)
{
    const MouseCase cases[] = {
        {"nobody", false, false, false, {"mouseEvent 0 10 20 0", "script on_mouseEvent(MOUSE_PRESS_LEFT_BUTTON, 10, 20, 0)"}},
        {"a script claims it", false, true, true, {"mouseEvent 0 10 20 0", "script on_mouseEvent(MOUSE_PRESS_LEFT_BUTTON, 10, 20, 0)"}},
        // The scripts are not asked once the game has it.
        {"the game consumes it", true, false, true, {"mouseEvent 0 10 20 0"}},
        {"both would", true, true, true, {"mouseEvent 0 10 20 0"}},
    };
    for (const MouseCase& c : cases)
    {
        // All rows use the same game, so both answers are set afresh and no row depends on the one
        // before.
        game->consumeMouse = c.gameConsumes;
        game->claimingScripts.clear();
        if (c.scriptClaims)
            game->claimingScripts.insert("on_mouseEvent");
        EXPECT_EQ(Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, 10, 20, 0), c.expected) << c.name;
        EXPECT_EQ(game->take(), c.calls) << c.name;
    }
}

TEST_F(PlatformDispatchTest, MouseScriptsStopAtTheFirstClaim)
{
    // SetUp has already registered on_mouseEvent, so "second" stands behind it. Because the first
    // function claims the event, "second" must not appear in the list.
    game->getScriptController()->registerCallback("mouseEvent", "second");
    game->claimingScripts.insert("on_mouseEvent");
    EXPECT_TRUE(Platform::mouseEventInternal(Mouse::MOUSE_WHEEL, 1, 2, -3));
    EXPECT_EQ(game->take(), (Strings{"mouseEvent 8 1 2 -3", "script on_mouseEvent(MOUSE_WHEEL, 1, 2, -3)"}));
}

TEST_F(PlatformDispatchTest, ResizeReachesGameAndScriptsOnlyWhenTheSizeChanges)
{
    Platform::resizeEventInternal(800, 600);  // the size the game started with
    EXPECT_TRUE(game->take().empty());

    // Two equal calls leave one line for the game and one for the script: the second finds the
    // size already stored.
    Platform::resizeEventInternal(1024, 768);
    Platform::resizeEventInternal(1024, 768);
    EXPECT_EQ(game->take(), (Strings{"resizeEvent 1024 768", "script on_resizeEvent(1024, 768)"}));
    EXPECT_EQ(game->getWidth(), 1024u);
    EXPECT_EQ(game->getHeight(), 768u);

    Platform::resizeEventInternal(1024, 500);  // one side is enough
    EXPECT_EQ(game->take(), (Strings{"resizeEvent 1024 500", "script on_resizeEvent(1024, 500)"}));
}

TEST_F(PlatformDispatchTest, ConnectionsReachOnlyTheGame)
{
    // The first argument is the handle, the last two are the maker and product names, which may be
    // null. The third call repeats handle 7: pads with equal handles are not merged, so the count
    // becomes 3.
    Platform::gamepadEventConnectedInternal(7, 12, 2, 2, 0x45e, 0x28e, "Maker", "Pad");
    Platform::gamepadEventConnectedInternal(9, 12, 2, 2, 0x45e, 0x28e, nullptr, nullptr);
    Platform::gamepadEventConnectedInternal(7, 4, 1, 0, 1, 2, "Maker", "Twin");
    // No script line appears, although SetUp registered a function for gamepadEvent.
    EXPECT_EQ(game->take(), (Strings{"gamepadEvent 0 7", "gamepadEvent 0 9", "gamepadEvent 0 7"}));
    ASSERT_EQ(game->getGamepadCount(), 3u);
    EXPECT_STREQ(game->getGamepad(0)->getProductString(), "Pad");

    // No pad has this handle, so nothing is removed or announced.
    Platform::gamepadEventDisconnectedInternal(12345);
    EXPECT_TRUE(game->take().empty());

    // Both pads with handle 7 go, each announced.
    Platform::gamepadEventDisconnectedInternal(7);
    EXPECT_EQ(game->take(), (Strings{"gamepadEvent 1 7", "gamepadEvent 1 7"}));
    ASSERT_EQ(game->getGamepadCount(), 1u);
    // The pad with handle 9 has moved from index 1 to index 0, so an index must not be kept across
    // a removal.
    EXPECT_EQ(game->getGamepad(0)->getHandle(), 9u);
}

TEST_F(PlatformDispatchTest, PadValueChangesArriveAsGamepadEvents)
{
    Gamepad* pad = Gamepad::add(7, 12, 2, 2, 1, 2, "Maker", "Pad");
    // Throws away what adding the pad recorded, so that the comparison below starts with the value
    // changes.
    game->take();
    pad->setButtons(1u << Gamepad::BUTTON_B);
    // Setting the same buttons again changes nothing and so sends no second event.
    pad->setButtons(1u << Gamepad::BUTTON_B);
    pad->setJoystickValue(1, 0.0f, 0.5f);
    EXPECT_EQ(game->take(), (Strings{"gamepadEvent 2 7", "script on_gamepadEvent(BUTTON_EVENT, Gamepad)", "gamepadEvent 3 7",
                                     "script on_gamepadEvent(JOYSTICK_EVENT, Gamepad)"}));
}

// Before start-up there are no scripts; the game still hears its events.
class DispatchBeforeRun : public GameFixture
{
};

TEST_F(DispatchBeforeRun, ReachesTheGameAlone)
{
    Platform::keyEventInternal(Keyboard::KEY_RELEASE, Keyboard::KEY_ESCAPE);
    // The game does not consume the event and there is no script to claim it, so the answer is
    // false.
    EXPECT_FALSE(Platform::mouseEventInternal(Mouse::MOUSE_MOVE, 1, 2, 0));
    Platform::resizeEventInternal(640, 480);
    EXPECT_EQ(game->take(), (Strings{"keyEvent 1 27", "mouseEvent 7 1 2 0", "resizeEvent 640 480"}));
}

}
