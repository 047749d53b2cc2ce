#ifndef LUA_KEYBOARDKEYEVENT_H_
#define LUA_KEYBOARDKEYEVENT_H_

#include "input/Keyboard.h"

namespace gameplay
{

// Conversions of Keyboard::KeyEvent to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
Keyboard::KeyEvent lua_enumFromString_KeyboardKeyEvent(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_KeyboardKeyEvent(Keyboard::KeyEvent e);

}

#endif
