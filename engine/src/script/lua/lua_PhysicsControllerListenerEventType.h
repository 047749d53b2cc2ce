#ifndef LUA_PHYSICSCONTROLLERLISTENEREVENTTYPE_H_
#define LUA_PHYSICSCONTROLLERLISTENEREVENTTYPE_H_

#include "physics/PhysicsController.h"

namespace gameplay
{

// Conversions of PhysicsController::Listener::EventType to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
PhysicsController::Listener::EventType lua_enumFromString_PhysicsControllerListenerEventType(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_PhysicsControllerListenerEventType(PhysicsController::Listener::EventType e);

}

#endif
