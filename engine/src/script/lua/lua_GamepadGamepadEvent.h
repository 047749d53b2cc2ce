#ifndef LUA_GAMEPADGAMEPADEVENT_H_
#define LUA_GAMEPADGAMEPADEVENT_H_

#include "input/Gamepad.h"

namespace gameplay
{

// Conversions of Gamepad::GamepadEvent to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
Gamepad::GamepadEvent lua_enumFromString_GamepadGamepadEvent(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_GamepadGamepadEvent(Gamepad::GamepadEvent e);

}

#endif
