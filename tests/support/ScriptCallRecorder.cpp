#include "ScriptCallRecorder.h"

#include "script/ScriptController.h"

#include <lua.hpp>

namespace gameplay
{
namespace test
{

// LUA_REFNIL stands for "no metatable before": the destructor then reads nil from the registry,
// and setting nil removes the metatable.
ScriptCallRecorder::ScriptCallRecorder(ScriptController* controller)
    : _controller(controller), _state(controller->getLuaState()), _previousMetatable(LUA_REFNIL)
{
    if (!_state)
        return;
    lua_rawgeti(_state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    // luaL_ref pops the metatable, so the globals table is on top again in either case.
    if (lua_getmetatable(_state, -1))
        _previousMetatable = luaL_ref(_state, LUA_REGISTRYINDEX);
    lua_newtable(_state);
    lua_pushlightuserdata(_state, this);
    // There is only one upvalue here, so lookUp finds no parent name and a global's name stays
    // unprefixed.
    lua_pushcclosure(_state, &ScriptCallRecorder::lookUp, 1);
    lua_setfield(_state, -2, "__index");
    lua_setmetatable(_state, -2);
    lua_pop(_state, 1);
}

ScriptCallRecorder::~ScriptCallRecorder()
{
    // The controller must outlive the recorder, because it is asked here whether the saved state
    // is still its own.
    if (!_state || _controller->getLuaState() != _state)
        return;
    lua_rawgeti(_state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_rawgeti(_state, LUA_REGISTRYINDEX, _previousMetatable);
    lua_setmetatable(_state, -2);
    lua_pop(_state, 1);
    // Released only after the metatable is back on the globals, since until then this reference
    // may be all that keeps it from being collected.
    luaL_unref(_state, LUA_REGISTRYINDEX, _previousMetatable);
}

// __index of the globals, and of the tables it makes: an unknown name reads as
// a callable table that records its calls under the name and answers its own
// unknown fields the same way, so "ui.onClick" records too.
int ScriptCallRecorder::lookUp(lua_State* state)
{
    if (lua_type(state, 2) != LUA_TSTRING)
        return 0;
    std::string name = lua_tostring(state, 2);
    // The second upvalue is the parent's name: reading onClick from the table made for "ui" gives
    // "ui.onClick".
    if (lua_type(state, lua_upvalueindex(2)) == LUA_TSTRING)
        name = std::string(lua_tostring(state, lua_upvalueindex(2))) + "." + name;

    // The table is not stored under its name, so a later read makes another one, and a function
    // the script defines afterwards is found without coming here.
    lua_newtable(state);
    lua_createtable(state, 0, 2);
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushstring(state, name.c_str());
    lua_pushcclosure(state, &ScriptCallRecorder::record, 2);
    lua_setfield(state, -2, "__call");
    lua_pushvalue(state, lua_upvalueindex(1));
    lua_pushstring(state, name.c_str());
    lua_pushcclosure(state, &ScriptCallRecorder::lookUp, 2);
    lua_setfield(state, -2, "__index");
    lua_setmetatable(state, -2);
    return 1;
}

int ScriptCallRecorder::record(lua_State* state)
{
    ScriptCallRecorder* recorder = static_cast<ScriptCallRecorder*>(lua_touserdata(state, lua_upvalueindex(1)));
    Call call;
    call.function = lua_tostring(state, lua_upvalueindex(2));
    // Argument 1 is the called table itself.
    for (int i = 2; i <= lua_gettop(state); ++i)
        call.arguments.push_back(valueText(state, i));
    // The call is stored before the action runs, and the result is looked up after it, so an
    // action can inspect calls() and still choose this call's result with setResult.
    recorder->_calls.push_back(call);
    if (recorder->_action)
        recorder->_action(call);
    std::map<std::string, bool>::const_iterator result = recorder->_results.find(call.function);
    lua_pushboolean(state, result != recorder->_results.end() && result->second);
    return 1;
}

std::vector<std::string> ScriptCallRecorder::texts() const
{
    std::vector<std::string> texts;
    for (const Call& call : _calls)
    {
        std::string text = call.function + "(";
        for (size_t i = 0; i < call.arguments.size(); ++i)
            text += (i ? "," : "") + call.arguments[i];
        texts.push_back(text + ")");
    }
    return texts;
}

std::string ScriptCallRecorder::valueText(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    switch (lua_type(state, index))
    {
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(state, index) ? "true" : "false";
    case LUA_TNUMBER:
    {
        char text[64];
        // Integers are formatted as lua_Number too, so 97 and 97.0 read the same.
        snprintf(text, sizeof(text), LUA_NUMBER_FMT, lua_tonumber(state, index));
        return text;
    }
    case LUA_TSTRING:
        return lua_tostring(state, index);
    case LUA_TUSERDATA:
    {
        // The class name is the registry key of the metatable.
        std::string text = "userdata";
        if (!lua_getmetatable(state, index))
            return text;
        lua_pushnil(state);
        while (lua_next(state, LUA_REGISTRYINDEX))
        {
            // The stack holds the metatable, the key and the value. The key's type is tested first
            // because lua_tostring would turn a number key into a string in place and confuse
            // lua_next.
            if (lua_type(state, -2) == LUA_TSTRING && lua_rawequal(state, -1, -3))
            {
                text = lua_tostring(state, -2);
                lua_pop(state, 2);
                break;
            }
            // Drops only the value, as lua_next needs the key to go on.
            lua_pop(state, 1);
        }
        lua_pop(state, 1);
        return text;
    }
    default:
        return luaL_typename(state, index);
    }
}

}
}
