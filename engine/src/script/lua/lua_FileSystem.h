/*
 * Declares the Lua wrappers for FileSystem and the function that registers them with the script
 * system.
 */
#ifndef LUA_FILESYSTEM_H_
#define LUA_FILESYSTEM_H_

#include <lua.hpp>

namespace gameplay
{

// Lua bindings for FileSystem.
int lua_FileSystem_static_createFileFromAsset(lua_State* state);
int lua_FileSystem_static_getResourcePath(lua_State* state);
int lua_FileSystem_static_isAbsolutePath(lua_State* state);

void luaRegister_FileSystem();

}

#endif
