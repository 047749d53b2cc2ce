/*
 * Joins two pieces of script support that belong to no single class: the strcmpnocase comparison,
 * callable from Lua, and a dispatcher that turns an enumeration's type name plus a raw number into
 * the enumerator's name. Registration hands both to ScriptUtil. The dispatcher does no lookup of
 * its own but passes each request to the conversion function of the matching enumeration.
 */
#include "script/lua/lua_Global.h"
#include "app/Platform.h"
#include "core/Logger.h"
#include "script/ScriptUtil.h"
#include "script/lua/lua_AnimationClipListenerEventType.h"
#include "script/lua/lua_ControlListenerEventType.h"
#include "script/lua/lua_GamepadGamepadEvent.h"
#include "script/lua/lua_KeyboardKey.h"
#include "script/lua/lua_KeyboardKeyEvent.h"
#include "script/lua/lua_LoggerLevel.h"
#include "script/lua/lua_MouseMouseEvent.h"
#include "script/lua/lua_PhysicsCollisionObjectCollisionListenerEventType.h"
#include "script/lua/lua_PhysicsControllerListenerEventType.h"
#include "script/lua/lua_TouchTouchEvent.h"

namespace gameplay
{

void luaRegister_lua_Global()
{
    ScriptUtil::registerFunction("strcmpnocase", lua__strcmpnocase);
    ScriptUtil::addStringFromEnumConversionFunction(&lua_stringFromEnumGlobal);
}

int lua__strcmpnocase(lua_State* state)
{
    int paramCount = lua_gettop(state);
    switch (paramCount)
    {
    case 2:
    {
        // Strings and nil pass this test; strcmpnocase("1", 1) fails it, since lua_type reports
        // the second argument as a number.
        if ((lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNIL) &&
            (lua_type(state, 2) == LUA_TSTRING || lua_type(state, 2) == LUA_TNIL))
        {
            const char* param1 = ScriptUtil::getString(1, false);
            const char* param2 = ScriptUtil::getString(2, false);
            // A nil text has nothing to compare.
            if (param1 && param2)
            {
                int result = strcmpnocase(param1, param2);
                lua_pushinteger(state, result);
                return 1;
            }
        }

        // Reached after a wrong type and also when a pointer was null after the type test, so both
        // cases raise the same message.
        lua_pushstring(state, "lua__strcmpnocase - Failed to match the given parameters to a valid function signature.");
        // lua_error does not return, so neither the break nor the return 0 at the end is reached
        // from here.
        lua_error(state);
        break;
    }
    default:
    {
        lua_pushstring(state, "Invalid number of parameters (expected 2).");
        lua_error(state);
        break;
    }
    }
    return 0;
}

// Compares enumname with qualified C++ type names, exactly and with case, so "KeyEvent" does not
// match "Keyboard::KeyEvent". An enumeration added to the bindings needs its own branch here as
// well as its conversion function.
const char* lua_stringFromEnumGlobal(const std::string& enumname, unsigned int value)
{
    // The cast does not check the number. One that fits no table row comes back as "" with nothing
    // logged here, unlike an unknown type name.
    if (enumname == "AnimationClip::Listener::EventType")
        return lua_stringFromEnum_AnimationClipListenerEventType(static_cast<AnimationClip::Listener::EventType>(value));
    if (enumname == "Control::Listener::EventType")
        return lua_stringFromEnum_ControlListenerEventType(static_cast<Control::Listener::EventType>(value));
    if (enumname == "Gamepad::GamepadEvent")
        return lua_stringFromEnum_GamepadGamepadEvent(static_cast<Gamepad::GamepadEvent>(value));
    if (enumname == "Keyboard::Key")
        return lua_stringFromEnum_KeyboardKey(static_cast<Keyboard::Key>(value));
    if (enumname == "Keyboard::KeyEvent")
        return lua_stringFromEnum_KeyboardKeyEvent(static_cast<Keyboard::KeyEvent>(value));
    if (enumname == "Logger::Level")
        return lua_stringFromEnum_LoggerLevel(static_cast<Logger::Level>(value));
    if (enumname == "Mouse::MouseEvent")
        return lua_stringFromEnum_MouseMouseEvent(static_cast<Mouse::MouseEvent>(value));
    if (enumname == "PhysicsCollisionObject::CollisionListener::EventType")
        return lua_stringFromEnum_PhysicsCollisionObjectCollisionListenerEventType(
            static_cast<PhysicsCollisionObject::CollisionListener::EventType>(value));
    if (enumname == "PhysicsController::Listener::EventType")
        return lua_stringFromEnum_PhysicsControllerListenerEventType(
            static_cast<PhysicsController::Listener::EventType>(value));
    if (enumname == "Touch::TouchEvent")
        return lua_stringFromEnum_TouchTouchEvent(static_cast<Touch::TouchEvent>(value));

    GP_ERROR("Unrecognized enumeration type '%s'.", enumname.c_str());
    return "";
}

}
