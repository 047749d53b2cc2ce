#ifndef LUA_KEYBOARDKEY_H_
#define LUA_KEYBOARDKEY_H_

#include "input/Keyboard.h"

namespace gameplay
{

// Conversions of Keyboard::Key to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
Keyboard::Key lua_enumFromString_KeyboardKey(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_KeyboardKey(Keyboard::Key e);

}

#endif
