/*
 * Exposes three static FileSystem functions to Lua. Registration hands ScriptUtil a table that
 * pairs script names with the wrappers below. Each wrapper checks the argument count, and the
 * types where it takes an argument, then calls the engine and returns the number of Lua results it
 * pushed. Bad calls end in a Lua error.
 */
#include "script/lua/lua_FileSystem.h"
#include "core/FileSystem.h"
#include "script/ScriptUtil.h"

namespace gameplay
{

void luaRegister_FileSystem()
{
    const luaL_Reg lua_members[] = {
        {NULL, NULL}
    };
    // New functions must go above the NULL pair, which marks the end of a luaL_Reg array.
    const luaL_Reg lua_statics[] = {
        {"createFileFromAsset", lua_FileSystem_static_createFileFromAsset},
        {"getResourcePath", lua_FileSystem_static_getResourcePath},
        {"isAbsolutePath", lua_FileSystem_static_isAbsolutePath},
        {NULL, NULL}
    };
    std::vector<std::string> scopePath;

    ScriptUtil::registerClass("FileSystem", lua_members, NULL, NULL, lua_statics, scopePath);
}

int lua_FileSystem_static_createFileFromAsset(lua_State* state)
{
    int paramCount = lua_gettop(state);
    switch (paramCount)
    {
    case 1:
    {
        // A number is refused although Lua could convert it, because lua_type reports LUA_TNUMBER.
        // An explicit nil counts as an argument and passes.
        if (lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNIL)
        {
            const char* param1 = ScriptUtil::getString(1, false);
            FileSystem::createFileFromAsset(param1);
            return 0;
        }

        lua_pushstring(state, "lua_FileSystem_static_createFileFromAsset - Failed to match the given parameters to a valid function signature.");
        lua_error(state);
        break;
    }
    default:
    {
        lua_pushstring(state, "Invalid number of parameters (expected 1).");
        lua_error(state);
        break;
    }
    }
    return 0;
}

int lua_FileSystem_static_getResourcePath(lua_State* state)
{
    int paramCount = lua_gettop(state);
    switch (paramCount)
    {
    case 0:
    {
        const char* result = FileSystem::getResourcePath();
        // Lua keeps its own copy of the text; a null pointer would be pushed as nil.
        lua_pushstring(state, result);
        return 1;
    }
    default:
    {
        lua_pushstring(state, "Invalid number of parameters (expected 0).");
        lua_error(state);
        break;
    }
    }
    return 0;
}

int lua_FileSystem_static_isAbsolutePath(lua_State* state)
{
    int paramCount = lua_gettop(state);
    // A colon call such as FileSystem:isAbsolutePath("a") passes the table too, so the count is 2
    // and the default case raises the error.
    switch (paramCount)
    {
    case 1:
    {
        if (lua_type(state, 1) == LUA_TSTRING || lua_type(state, 1) == LUA_TNIL)
        {
            const char* param1 = ScriptUtil::getString(1, false);
            bool result = FileSystem::isAbsolutePath(param1);
            lua_pushboolean(state, result);
            return 1;
        }

        lua_pushstring(state, "lua_FileSystem_static_isAbsolutePath - Failed to match the given parameters to a valid function signature.");
        lua_error(state);
        break;
    }
    default:
    {
        lua_pushstring(state, "Invalid number of parameters (expected 1).");
        lua_error(state);
        break;
    }
    }
    return 0;
}

}
