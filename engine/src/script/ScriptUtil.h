#ifndef GAMEPLAY_SCRIPTUTIL_H_
#define GAMEPLAY_SCRIPTUTIL_H_

#include "script/ScriptController.h"

#include <lua.hpp>

#include <string>
#include <vector>

namespace gameplay
{

/**
 * What the script bindings (script/lua) build on: registering classes and
 * functions in the game's script state, the enum-to-string functions, and
 * argument checks. Every member works on the state of the game's script
 * controller.
 */
class ScriptUtil
{
public:
    /**
     * An engine object as a script holds it (a full userdata). owned is true
     * when the script holds the object's own reference, so that collecting
     * the userdata releases or deletes it; borrowed objects are left alone.
     */
    struct LuaObject
    {
        void* instance;
        bool owned;
    };

    /**
     * Makes the class table (a global, or a field of the innermost table of
     * scopePath under the name's remainder: "AIAgentListener" in scope
     * "AIAgent" becomes AIAgent.Listener) and the metatable registered under
     * name, which holds the members and indexes itself. newFunction becomes
     * the table's "new", deleteFunction the metatable's "__gc"; any of the
     * lists and functions may be null.
     */
    static void registerClass(const char* name, const luaL_Reg* members, lua_CFunction newFunction,
                              lua_CFunction deleteFunction, const luaL_Reg* statics,
                              const std::vector<std::string>& scopePath = std::vector<std::string>());

    /** Sets the global luaFunction to a native function. */
    static void registerFunction(const char* luaFunction, lua_CFunction cppFunction);

    /** Appends a function that names enumeration values; the controller asks them in order. */
    static void addStringFromEnumConversionFunction(luaStringEnumConversionFunction stringFromEnum);

    /** The boolean at index n; any other value raises the script error "boolean expected, got <type>". */
    static bool luaCheckBool(lua_State* state, int n);

    /**
     * The text of the string argument at index; null for nil when
     * isStdString is false. Anything else logs an error and gives null.
     */
    static const char* getString(int index, bool isStdString);

private:
    ScriptUtil() = delete;
};

}

#endif
