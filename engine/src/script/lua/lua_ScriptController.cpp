/*
 * Lets Lua scripts call ScriptController. The registration function hands two name-to-function
 * tables to ScriptUtil::registerClass, one for calls on an object and one for calls without. Each
 * bound function then works the same way: it counts the arguments on the Lua stack, picks the
 * overload by that count, checks the argument types, reads them, makes the C++ call and returns
 * the number of results it pushed. Arguments that fit no overload end in a Lua error before
 * ScriptController is called.
 */
#include "script/lua/lua_ScriptController.h"
#include "script/ScriptController.h"
#include "script/ScriptUtil.h"

namespace gameplay
{

void luaRegister_ScriptController()
{
    // Functions that expect the object at stack index 1. The {NULL, NULL} pair marks the end of
    // the array, as is the custom for luaL_Reg lists, so new entries go before it.
    const luaL_Reg lua_members[] = {
        {"loadScript", lua_ScriptController_loadScript},
        {"loadUrl", lua_ScriptController_loadUrl},
        {"registerCallback", lua_ScriptController_registerCallback},
        {"unregisterCallback", lua_ScriptController_unregisterCallback},
        {NULL, NULL}
    };
    // Kept apart from the members because print reads its first argument at index 1, where the
    // members expect the object.
    const luaL_Reg lua_statics[] = {
        {"print", lua_ScriptController_static_print},
        {NULL, NULL}
    };
    std::vector<std::string> scopePath;

    ScriptUtil::registerClass("ScriptController", lua_members, NULL, NULL, lua_statics, scopePath);
}

// Turns the userdata at stack index 1 into the C++ object. luaL_checkudata compares its metatable
// with the one registered as "ScriptController" and raises a Lua error on a mismatch, so userdata
// of another class does not reach the casts. The userdata holds a ScriptUtil::LuaObject, whose
// instance pointer is what the bindings call.
static ScriptController* getInstance(lua_State* state)
{
    void* userdata = luaL_checkudata(state, 1, "ScriptController");
    luaL_argcheck(state, userdata != NULL, 1, "'ScriptController' expected.");
    return static_cast<ScriptController*>(static_cast<ScriptUtil::LuaObject*>(userdata)->instance);
}

// Binds both forms of loadScript. The object counts as an argument: controller:loadScript("a.lua")
// arrives with a count of 2, and controller:loadScript("a.lua", true) with 3.
int lua_ScriptController_loadScript(lua_State* state)
{
    int paramCount = lua_gettop(state);
    switch (paramCount)
    {
    case 2:
    {
        // lua_type reports the actual type without conversion, so a number is refused here
        // although Lua could turn it into a string. An explicit nil is accepted as the string
        // argument.
        if (lua_type(state, 1) == LUA_TUSERDATA &&
            (lua_type(state, 2) == LUA_TSTRING || lua_type(state, 2) == LUA_TNIL))
        {
            const char* param1 = ScriptUtil::getString(2, false);
            ScriptController* instance = getInstance(state);
            instance->loadScript(param1);
            return 0;
        }

        lua_pushstring(state, "lua_ScriptController_loadScript - Failed to match the given parameters to a valid function signature.");
        // lua_error does not return: it takes the message from the top of the stack and unwinds to
        // the nearest protected call. The break after it and the return at the end of the function
        // are not reached this way.
        lua_error(state);
        break;
    }
    case 3:
    {
        // The third argument must be a real boolean. An explicit nil still counts towards the
        // stack size, so loadScript("a.lua", nil) comes here and fails instead of falling back to
        // the two-argument form.
        if (lua_type(state, 1) == LUA_TUSERDATA &&
            (lua_type(state, 2) == LUA_TSTRING || lua_type(state, 2) == LUA_TNIL) &&
            lua_type(state, 3) == LUA_TBOOLEAN)
        {
            const char* param1 = ScriptUtil::getString(2, false);
            bool param2 = ScriptUtil::luaCheckBool(state, 3);
            ScriptController* instance = getInstance(state);
            instance->loadScript(param1, param2);
            return 0;
        }

        lua_pushstring(state, "lua_ScriptController_loadScript - Failed to match the given parameters to a valid function signature.");
        lua_error(state);
        break;
    }
    default:
    {
        lua_pushstring(state, "Invalid number of parameters (expected 2 or 3).");
        lua_error(state);
        break;
    }
    }
    return 0;
}

// The one binding here that gives the script a value: the string returned by
// ScriptController::loadUrl.
int lua_ScriptController_loadUrl(lua_State* state)
{
    int paramCount = lua_gettop(state);
    switch (paramCount)
    {
    case 2:
    {
        if (lua_type(state, 1) == LUA_TUSERDATA &&
            (lua_type(state, 2) == LUA_TSTRING || lua_type(state, 2) == LUA_TNIL))
        {
            const char* param1 = ScriptUtil::getString(2, false);
            ScriptController* instance = getInstance(state);
            std::string result = instance->loadUrl(param1);
            // Lua makes its own copy of the characters, so the local string may go out of scope
            // afterwards. The length comes from the terminating zero, so a result holding a zero
            // byte is cut there.
            lua_pushstring(state, result.c_str());
            // Tells Lua that one value on top of the stack is the result; the bindings that return
            // 0 give the script nothing.
            return 1;
        }

        lua_pushstring(state, "lua_ScriptController_loadUrl - Failed to match the given parameters to a valid function signature.");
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

// Takes exactly the object and two strings, a count of 3. Either string may be nil, but it must be
// written out: leaving it off lowers the count to 2, which is an error.
int lua_ScriptController_registerCallback(lua_State* state)
{
    int paramCount = lua_gettop(state);
    switch (paramCount)
    {
    case 3:
    {
        if (lua_type(state, 1) == LUA_TUSERDATA &&
            (lua_type(state, 2) == LUA_TSTRING || lua_type(state, 2) == LUA_TNIL) &&
            (lua_type(state, 3) == LUA_TSTRING || lua_type(state, 3) == LUA_TNIL))
        {
            const char* param1 = ScriptUtil::getString(2, false);
            const char* param2 = ScriptUtil::getString(3, false);
            ScriptController* instance = getInstance(state);
            instance->registerCallback(param1, param2);
            return 0;
        }

        lua_pushstring(state, "lua_ScriptController_registerCallback - Failed to match the given parameters to a valid function signature.");
        lua_error(state);
        break;
    }
    default:
    {
        lua_pushstring(state, "Invalid number of parameters (expected 3).");
        lua_error(state);
        break;
    }
    }
    return 0;
}

// Called without an object, so the strings start at index 1 and the count is that of the strings
// alone. Calling it with a colon would put the receiver at index 1, where a table or userdata
// fails the type check.
int lua_ScriptController_static_print(lua_State* state)
{
    int paramCount = lua_gettop(state);
    switch (paramCount)
    {
    case 1:
    {
        if (lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNIL)
        {
            const char* param1 = ScriptUtil::getString(1, false);
            ScriptController::print(param1);
            return 0;
        }

        lua_pushstring(state, "lua_ScriptController_static_print - Failed to match the given parameters to a valid function signature.");
        lua_error(state);
        break;
    }
    // Both strings go to the two-argument overload of print; nothing is joined here.
    case 2:
    {
        if ((lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNIL) &&
            (lua_type(state, 2) == LUA_TSTRING || lua_type(state, 2) == LUA_TNIL))
        {
            const char* param1 = ScriptUtil::getString(1, false);
            const char* param2 = ScriptUtil::getString(2, false);
            ScriptController::print(param1, param2);
            return 0;
        }

        lua_pushstring(state, "lua_ScriptController_static_print - Failed to match the given parameters to a valid function signature.");
        lua_error(state);
        break;
    }
    default:
    {
        lua_pushstring(state, "Invalid number of parameters (expected 1 or 2).");
        lua_error(state);
        break;
    }
    }
    return 0;
}

// Mirrors lua_ScriptController_registerCallback in its count, type checks and argument order, so a
// script can pass the same pair to both.
int lua_ScriptController_unregisterCallback(lua_State* state)
{
    int paramCount = lua_gettop(state);
    switch (paramCount)
    {
    case 3:
    {
        if (lua_type(state, 1) == LUA_TUSERDATA &&
            (lua_type(state, 2) == LUA_TSTRING || lua_type(state, 2) == LUA_TNIL) &&
            (lua_type(state, 3) == LUA_TSTRING || lua_type(state, 3) == LUA_TNIL))
        {
            const char* param1 = ScriptUtil::getString(2, false);
            const char* param2 = ScriptUtil::getString(3, false);
            ScriptController* instance = getInstance(state);
            instance->unregisterCallback(param1, param2);
            return 0;
        }

        lua_pushstring(state, "lua_ScriptController_unregisterCallback - Failed to match the given parameters to a valid function signature.");
        lua_error(state);
        break;
    }
    default:
    {
        lua_pushstring(state, "Invalid number of parameters (expected 3).");
        lua_error(state);
        break;
    }
    }
    return 0;
}

}
