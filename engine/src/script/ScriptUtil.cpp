#include "script/ScriptUtil.h"
#include "app/Game.h"
#include "core/Logger.h"

namespace gameplay
{

// The bindings register into, and read arguments from, the game's script state.
static ScriptController* gameScriptController()
{
    Game* game = Game::getInstance();
    return game ? game->getScriptController() : nullptr;
}

static lua_State* gameScriptState()
{
    ScriptController* controller = gameScriptController();
    return controller ? controller->getLuaState() : nullptr;
}

void ScriptUtil::registerClass(const char* name, const luaL_Reg* members, lua_CFunction newFunction,
                               lua_CFunction deleteFunction, const luaL_Reg* statics,
                               const std::vector<std::string>& scopePath)
{
    lua_State* state = gameScriptState();
    if (!state || !name)
        return;

    // The class table, and for a nested class its name within the scope.
    std::string shortName = name;
    if (scopePath.empty())
    {
        lua_newtable(state);
        lua_pushvalue(state, -1);
        lua_setglobal(state, name);
    }
    else
    {
        lua_getglobal(state, scopePath[0].c_str());
        for (size_t i = 1; i < scopePath.size(); ++i)
            lua_getfield(state, -1, scopePath[i].c_str());
        for (const std::string& scope : scopePath)
        {
            const size_t at = shortName.find(scope);
            if (at != std::string::npos)
                shortName = shortName.substr(at + scope.size());
        }
        lua_newtable(state);
    }

    // Members live in the registered metatable, which indexes itself.
    luaL_newmetatable(state, name);
    if (members)
        luaL_setfuncs(state, members, 0);
    lua_pushvalue(state, -1);
    lua_setfield(state, -2, "__index");
    if (deleteFunction)
    {
        lua_pushcfunction(state, deleteFunction);
        lua_setfield(state, -2, "__gc");
    }
    lua_setfield(state, -2, "__metatable");

    if (statics)
        luaL_setfuncs(state, statics, 0);
    if (newFunction)
    {
        lua_pushcfunction(state, newFunction);
        lua_setfield(state, -2, "new");
    }

    if (scopePath.empty())
    {
        lua_pop(state, 1);
    }
    else
    {
        lua_setfield(state, -2, shortName.c_str());
        lua_pop(state, static_cast<int>(scopePath.size()));
    }
}

void ScriptUtil::registerFunction(const char* luaFunction, lua_CFunction cppFunction)
{
    lua_State* state = gameScriptState();
    if (!state || !luaFunction)
        return;
    lua_pushcfunction(state, cppFunction);
    lua_setglobal(state, luaFunction);
}

void ScriptUtil::addStringFromEnumConversionFunction(luaStringEnumConversionFunction stringFromEnum)
{
    if (ScriptController* controller = gameScriptController())
        controller->_stringFromEnum.push_back(stringFromEnum);
}

bool ScriptUtil::luaCheckBool(lua_State* state, int n)
{
    if (!lua_isboolean(state, n))
        luaL_error(state, "%s expected, got %s", lua_typename(state, LUA_TBOOLEAN), luaL_typename(state, n));
    return lua_toboolean(state, n) != 0;
}

const char* ScriptUtil::getString(int index, bool isStdString)
{
    lua_State* state = gameScriptState();
    if (state && lua_type(state, index) == LUA_TSTRING)
        return lua_tostring(state, index);
    if (state && lua_isnil(state, index) && !isStdString)
        return nullptr;
    GP_ERROR("Invalid string parameter (index = %d).", index);
    return nullptr;
}

}
