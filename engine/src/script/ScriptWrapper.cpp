// The bindings' error raising: messages with the calling line's position, argument counts and ranges.
#include "script/ScriptWrapper.h"
#include "app/Game.h"
#include "core/Logger.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace gameplay
{

// Raises message after the position of the script line that called the wrapper ("file:12: ").
[[noreturn]] static void raise(lua_State* state, const std::string& message)
{
    luaL_where(state, 1);
    lua_pushlstring(state, message.data(), message.size());
    lua_concat(state, 2);
    lua_error(state);
    // lua_error unwinds to the protected call and never returns.
    std::abort();
}

ScriptController* ScriptWrapper::gameController()
{
    Game* game = Game::getInstance();
    return game ? game->getScriptController() : nullptr;
}

void ScriptWrapper::raiseCallError(lua_State* state, ScriptController::CallErrors& errors)
{
    // The error as the failed function raised it: it names its own position, a recursion that unwinds
    // through many calls passes it on unchanged, and a table or any other value stays that value.
    errors.pushError(state);
    lua_error(state);
    std::abort();
}

void ScriptWrapper::fail(lua_State* state, const char* name, const Attempt& attempt, std::initializer_list<int> counts)
{
    std::string message;
    if (attempt.emptySelf && !attempt.failedType)
    {
        message = std::string("The '") + attempt.emptySelf + "' object is empty: it was released or handed over.";
    }
    else if (attempt.failedType)
    {
        message = "Failed to convert parameter " + std::to_string(attempt.failedParameter) + " to type '" +
                  attempt.failedType + "'" + (attempt.failedReason.empty() ? "" : ": " + attempt.failedReason) + ".";
    }
    else if (attempt.countMatched)
    {
        message = std::string(name) + " - Failed to match the given parameters to a valid function signature.";
    }
    else
    {
        // Every accepted count: "2", "2 or 3", "1, 2 or 3".
        std::vector<int> accepted(counts);
        std::sort(accepted.begin(), accepted.end());
        accepted.erase(std::unique(accepted.begin(), accepted.end()), accepted.end());
        message = "Invalid number of parameters (expected ";
        for (size_t i = 0; i < accepted.size(); ++i)
        {
            if (i > 0)
                message += i + 1 == accepted.size() ? " or " : ", ";
            message += std::to_string(accepted[i]);
        }
        message += ").";
    }
    raise(state, message);
}

// A number as Lua writes it.
static std::string numberText(lua_Number number)
{
    char text[64];
    std::snprintf(text, sizeof(text), LUA_NUMBER_FMT, number);
    return text;
}

std::string ScriptWrapper::outOfRange(lua_State* state, int index)
{
    return numberText(lua_tonumber(state, index)) + " is out of range";
}

void ScriptWrapper::raiseTooFew(lua_State* state, int position, size_t size, uint64_t count)
{
    raise(state, "Parameter " + std::to_string(position) + " has " + std::to_string(size) +
                     (size == 1 ? " element" : " elements") + ", fewer than the " + std::to_string(count) +
                     " the call reads.");
}

void ScriptWrapper::raiseTooMany(lua_State* state, int position, uint64_t count)
{
    raise(state, "Parameter " + std::to_string(position) + " would take " + std::to_string(count) +
                     " elements, more than the " + std::to_string(MAX_WRITTEN) + " a call may write.");
}

void ScriptWrapper::raiseOutOfRange(lua_State* state, int position, uint64_t index, uint64_t count)
{
    raise(state, "Index " + std::to_string(index) + " (parameter " + std::to_string(position) +
                     ") is out of range: there " + (count == 1 ? "is " : "are ") + std::to_string(count) + ".");
}

void ScriptWrapper::warnUnknownName(lua_State* state, int index, int position, const char* type, const char* taken,
                                    const char* wrapper)
{
    luaL_where(state, 1);
    const char* where = lua_tostring(state, -1);
    const std::string value =
        lua_isnil(state, index) ? std::string("nil") : "'" + std::string(lua_tostring(state, index)) + "'";
    const std::string substitute = taken && *taken ? "'" + std::string(taken) + "'" : std::string("0");
    GP_WARN_AS(wrapper, "%sParameter %d (%s): %s is no name of it; %s is taken.", where ? where : "", position, type,
               value.c_str(), substitute.c_str());
    lua_pop(state, 1);
}

ScriptUtil::LuaObject* ScriptWrapper::selfObject(lua_State* state, ScriptUtil::ClassTag name, const char* type)
{
    ScriptUtil::LuaObject* object = ScriptUtil::toObject(state, 1);
    if (object && object->type == name)
        return object;
    // What has no metatable of the class gets the usual "<Class> expected, got <type>".
    luaL_checkudata(state, 1, *name);
    raise(state, std::string("The object is not a '") + type + "': " +
                     (object ? "its metatable was replaced." : "it was not made by the engine."));
}

}
