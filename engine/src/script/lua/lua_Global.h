#ifndef LUA_GLOBAL_H_
#define LUA_GLOBAL_H_

#include <lua.hpp>

#include <string>

namespace gameplay
{

/** Registers the global functions and the enum-to-string function. */
void luaRegister_lua_Global();

// Lua bindings for global functions.
int lua__strcmpnocase(lua_State* state);

/**
 * The name of an enumeration value, dispatched on the enumeration's type
 * name; "" (an unknown type also logs an error) when there is none.
 */
const char* lua_stringFromEnumGlobal(const std::string& enumname, unsigned int value);

}

#endif
