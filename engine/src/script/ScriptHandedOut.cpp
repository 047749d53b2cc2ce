// Script objects handed out, kept by object in a weak table so a repeated call reuses them.
#include "script/ScriptHandedOut.h"
#include "script/ScriptObjectAt.h"
#include "script/ScriptUtil.h"

#include <lua.hpp>

namespace gameplay
{

// The registry's key of the table: an address no script can make.
static const char TABLE = 0;

bool ScriptHandedOut::kept(const ScriptObjectHandling& handling, const Ref* reference)
{
    // A copy is the script's own, a tracked object can go under its script
    // object, and a lent one is emptied after the call: only what holds a
    // reference pins its object's address.
    return reference && handling.type && !handling.copy && !handling.tracked && !handling.lent;
}

bool ScriptHandedOut::push(lua_State* state, void* instance, const ScriptObjectHandling& handling, Ref* reference)
{
    lua_rawgetp(state, LUA_REGISTRYINDEX, &TABLE);
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        return false;
    }
    lua_rawgetp(state, -1, instance);
    // In the table's place: the checks take two slots more, and a call has room for three a new object.
    lua_replace(state, -2);
    // None but the program's objects carry the mark.
    const ScriptUtil::LuaObject* object = scriptObjectAt(state, -1);
    const bool live = object && object->mark == ScriptUtil::objectMark() && object->instance == instance &&
                      object->type == handling.type && object->owned && object->reference == reference &&
                      object->references > 0 && !object->owner && !object->lifeline &&
                      ScriptUtil::hasMetatable(state, -1, handling.type);
    if (!live)
    {
        lua_pop(state, 1);
        return false;
    }
    return true;
}

void ScriptHandedOut::remember(lua_State* state, int index)
{
    index = lua_absindex(state, index);
    luaL_checkstack(state, 3, nullptr);
    void* instance = static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, index))->instance;
    lua_rawgetp(state, LUA_REGISTRYINDEX, &TABLE);
    // Made again when a script dropped or replaced it.
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        lua_newtable(state);
        lua_createtable(state, 0, 1);
        lua_pushliteral(state, "v");
        lua_setfield(state, -2, "__mode");
        lua_setmetatable(state, -2);
        lua_pushvalue(state, -1);
        lua_rawsetp(state, LUA_REGISTRYINDEX, &TABLE);
    }
    lua_pushvalue(state, index);
    lua_rawsetp(state, -2, instance);
    lua_pop(state, 1);
}

int ScriptHandedOut::rememberAndCall(lua_State* state)
{
    const lua_Unsigned keep = lua_tounsigned(state, 1);
    lua_remove(state, 1);
    const int argumentCount = lua_gettop(state) - 1;
    for (int i = 0; i < argumentCount && i < 32; ++i)
    {
        if (keep & (lua_Unsigned(1) << i))
            remember(state, 2 + i);
    }
    lua_call(state, argumentCount, LUA_MULTRET);
    return lua_gettop(state);
}

}
