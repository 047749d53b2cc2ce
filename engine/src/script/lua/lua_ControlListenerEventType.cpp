/*
 * Maps control events to their script names and back through a single constant table that both
 * functions search from the top.
 */
#include "script/lua/lua_ControlListenerEventType.h"

#include <cstring>

namespace gameplay
{

static const struct
{
    Control::Listener::EventType value;
    const char* name;
} ENUMERATORS[] = {
    {Control::Listener::PRESS, "PRESS"},
    {Control::Listener::RELEASE, "RELEASE"},
    {Control::Listener::CLICK, "CLICK"},
    {Control::Listener::VALUE_CHANGED, "VALUE_CHANGED"},
    {Control::Listener::TEXT_CHANGED, "TEXT_CHANGED"},
    {Control::Listener::MIDDLE_CLICK, "MIDDLE_CLICK"},
    {Control::Listener::RIGHT_CLICK, "RIGHT_CLICK"},
    {Control::Listener::FOCUS_GAINED, "FOCUS_GAINED"},
    {Control::Listener::FOCUS_LOST, "FOCUS_LOST"},
};

Control::Listener::EventType lua_enumFromString_ControlListenerEventType(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        // The match is exact and case-sensitive: "CLICK" stops at the third row, while "click"
        // passes every row and gives the 0 after the loop.
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    return static_cast<Control::Listener::EventType>(0);
}

const char* lua_stringFromEnum_ControlListenerEventType(Control::Listener::EventType e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    return "";
}

}
