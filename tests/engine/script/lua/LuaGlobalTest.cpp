/*
 * Checks the global script helpers: turning an enumeration's type name and number into an
 * enumerator name, turning names back into values, and comparing strings without regard to case.
 * The enumeration tests call the C++ functions directly and need no script state. The comparison
 * test runs Lua chunks through the fixture, whose note() output is read back with notes().
 */
#include "script/lua/lua_Global.h"
#include "script/lua/lua_KeyboardKey.h"
#include "script/lua/lua_ControlListenerEventType.h"

#include "LogCapture.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::Control;
using gameplay::Keyboard;
using gameplay::test::LogCapture;
using gameplay::test::ScriptFixture;

namespace
{

class LuaGlobalTest : public ScriptFixture
{
};

// Every enumeration that an engine event hands to scripts is named through the one global function.
TEST(LuaEnumTest, EveryEnumOfTheEnginesEventsIsNamed)
{
    const struct
    {
        const char* type;
        unsigned int value;
        // Empty when no single enumerator has the value: 3 sets two bits of the control event mask
        // and is not split into two names.
        const char* name;
    } cases[] = {
        {"AnimationClip::Listener::EventType", 2, "TIME"},
        {"Control::Listener::EventType", 0x200, "FOCUS_GAINED"},
        {"Control::Listener::EventType", 3, ""}, // a mask, not one event
        {"Gamepad::GamepadEvent", 4, "TRIGGER_EVENT"},
        {"Keyboard::Key", 27, "KEY_ESCAPE"},
        {"Keyboard::Key", 'a', "KEY_A"},
        {"Keyboard::Key", 0xFFAA, "KEY_SEARCH"},
        {"Keyboard::Key", 12345, ""},
        {"Keyboard::KeyEvent", 2, "KEY_CHAR"},
        {"Logger::Level", 1, "LEVEL_WARN"},
        {"Mouse::MouseEvent", 2, ""}, // the gap in the values
        {"Mouse::MouseEvent", 8, "MOUSE_WHEEL"},
        {"PhysicsCollisionObject::CollisionListener::EventType", 1, "NOT_COLLIDING"},
        {"PhysicsController::Listener::EventType", 0, "ACTIVATED"},
        {"Touch::TouchEvent", 2, "TOUCH_MOVE"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, gameplay::lua_stringFromEnumGlobal(c.type, c.value)) << c.type << " " << c.value;
}

TEST(LuaEnumTest, NamesConvertBackAndUnknownNamesGiveZero)
{
    EXPECT_EQ(Keyboard::KEY_ESCAPE, gameplay::lua_enumFromString_KeyboardKey("KEY_ESCAPE"));
    EXPECT_EQ(Keyboard::KEY_NONE, gameplay::lua_enumFromString_KeyboardKey("KEY_NOTHING"));
    EXPECT_EQ(Control::Listener::TEXT_CHANGED, gameplay::lua_enumFromString_ControlListenerEventType("TEXT_CHANGED"));
    // Names match by exact case, so the lower-case spelling counts as unknown and gives 0.
    EXPECT_EQ(0, gameplay::lua_enumFromString_ControlListenerEventType("click"));
}

TEST(LuaEnumTest, AnUnknownTypeIsReported)
{
    LogCapture log;
    // 27 is KEY_ESCAPE under "Keyboard::Key", so only the extra letter in the type makes the
    // result empty.
    EXPECT_STREQ("", gameplay::lua_stringFromEnumGlobal("Keyboard::Keys", 27));
    EXPECT_EQ(std::vector<std::string>{"lua_stringFromEnumGlobal -- Unrecognized enumeration type 'Keyboard::Keys'."},
              log.errors());
}

TEST_F(LuaGlobalTest, StrcmpnocaseComparesIgnoringCase)
{
    // By character code 'a' (97) sorts after 'B' (66), so the second result is negative only if
    // case is folded first.
    lua("note(strcmpnocase('Racer', 'rACER'), strcmpnocase('a', 'B') < 0, strcmpnocase('b', 'A') > 0)");
    EXPECT_EQ("0 true true;", notes());
    // select(2, ...) drops pcall's status and keeps the message. Lua can convert the number 1 to a
    // string itself, but the binding refuses it.
    lua("note(select(2, pcall(strcmpnocase, 'a'))) note(select(2, pcall(strcmpnocase, 'a', 1)))");
    EXPECT_EQ("Invalid number of parameters (expected 2).;"
              "lua__strcmpnocase - Failed to match the given parameters to a valid function signature.;",
              notes());
}

}
