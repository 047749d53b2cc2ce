#ifndef LUA_PHYSICSCOLLISIONOBJECTCOLLISIONLISTENEREVENTTYPE_H_
#define LUA_PHYSICSCOLLISIONOBJECTCOLLISIONLISTENEREVENTTYPE_H_

#include "physics/PhysicsCollisionObject.h"

namespace gameplay
{

// Conversions of PhysicsCollisionObject::CollisionListener::EventType to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
PhysicsCollisionObject::CollisionListener::EventType lua_enumFromString_PhysicsCollisionObjectCollisionListenerEventType(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_PhysicsCollisionObjectCollisionListenerEventType(PhysicsCollisionObject::CollisionListener::EventType e);

}

#endif
