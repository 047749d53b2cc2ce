#ifndef LUA_TOUCHTOUCHEVENT_H_
#define LUA_TOUCHTOUCHEVENT_H_

#include "input/Touch.h"

namespace gameplay
{

// Conversions of Touch::TouchEvent to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
Touch::TouchEvent lua_enumFromString_TouchTouchEvent(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_TouchTouchEvent(Touch::TouchEvent e);

}

#endif
