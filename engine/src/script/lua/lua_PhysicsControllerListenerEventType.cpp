/*
 * Maps the PhysicsController listener event values to their names and back through one static
 * table, which both functions search from the top, so a value added there becomes known in both
 * directions.
 */
#include "script/lua/lua_PhysicsControllerListenerEventType.h"

#include <cstring>

namespace gameplay
{

static const struct
{
    PhysicsController::Listener::EventType value;
    const char* name;
} ENUMERATORS[] = {
    {PhysicsController::Listener::ACTIVATED, "ACTIVATED"},
    {PhysicsController::Listener::DEACTIVATED, "DEACTIVATED"},
};

PhysicsController::Listener::EventType lua_enumFromString_PhysicsControllerListenerEventType(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        // The match is exact and case-sensitive: "activated" finds nothing. A null s fails the
        // first test, so strcmp never sees it and the loop runs out to the fallback.
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    return static_cast<PhysicsController::Listener::EventType>(0);
}

const char* lua_stringFromEnum_PhysicsControllerListenerEventType(PhysicsController::Listener::EventType e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    return "";
}

}
