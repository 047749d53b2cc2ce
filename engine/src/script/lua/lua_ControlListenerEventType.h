#ifndef LUA_CONTROLLISTENEREVENTTYPE_H_
#define LUA_CONTROLLISTENEREVENTTYPE_H_

#include "ui/Control.h"

namespace gameplay
{

// Conversions of Control::Listener::EventType to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
Control::Listener::EventType lua_enumFromString_ControlListenerEventType(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_ControlListenerEventType(Control::Listener::EventType e);

}

#endif
