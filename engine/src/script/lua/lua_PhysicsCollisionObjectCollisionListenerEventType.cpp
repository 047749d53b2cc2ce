/*
 * Translates collision listener events, of which two are listed, between value and text; both
 * directions use the same table.
 */
#include "script/lua/lua_PhysicsCollisionObjectCollisionListenerEventType.h"

#include <cstring>

namespace gameplay
{

static const struct
{
    PhysicsCollisionObject::CollisionListener::EventType value;
    const char* name;
} ENUMERATORS[] = {
    {PhysicsCollisionObject::CollisionListener::COLLIDING, "COLLIDING"},
    {PhysicsCollisionObject::CollisionListener::NOT_COLLIDING, "NOT_COLLIDING"},
};

PhysicsCollisionObject::CollisionListener::EventType lua_enumFromString_PhysicsCollisionObjectCollisionListenerEventType(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        // strcmp compares whole strings, so "NOT_COLLIDING" does not stop at the "COLLIDING" row
        // although it contains that word.
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    return static_cast<PhysicsCollisionObject::CollisionListener::EventType>(0);
}

const char* lua_stringFromEnum_PhysicsCollisionObjectCollisionListenerEventType(PhysicsCollisionObject::CollisionListener::EventType e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    // An unmatched value still gives a valid C string, so the result can be read without a null
    // check.
    return "";
}

}
