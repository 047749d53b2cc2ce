#ifndef LUA_ALL_BINDINGS_H_
#define LUA_ALL_BINDINGS_H_

namespace gameplay
{

/**
 * Registers every bound class, in ASCII order of the registered names so
 * that outer classes exist before their nested ones, then the globals.
 */
void lua_RegisterAllBindings();

}

#endif
