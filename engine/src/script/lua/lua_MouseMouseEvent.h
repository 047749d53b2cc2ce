#ifndef LUA_MOUSEMOUSEEVENT_H_
#define LUA_MOUSEMOUSEEVENT_H_

#include "input/Mouse.h"

namespace gameplay
{

// Conversions of Mouse::MouseEvent to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
Mouse::MouseEvent lua_enumFromString_MouseMouseEvent(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_MouseMouseEvent(Mouse::MouseEvent e);

}

#endif
