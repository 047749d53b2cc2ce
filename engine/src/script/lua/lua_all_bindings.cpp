/*
 * Runs the registration functions of the script bindings one after another, in a fixed order.
 */
#include "script/lua/lua_all_bindings.h"
#include "script/lua/lua_FileSystem.h"
#include "script/lua/lua_Global.h"
#include "script/lua/lua_ScriptController.h"

namespace gameplay
{

void lua_RegisterAllBindings()
{
    luaRegister_FileSystem();
    luaRegister_ScriptController();
    luaRegister_lua_Global();
}

}
