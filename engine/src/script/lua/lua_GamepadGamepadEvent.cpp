/*
 * Looks up gamepad events by name or by value in one shared table, with a linear scan that stops
 * at the first matching row.
 */
#include "script/lua/lua_GamepadGamepadEvent.h"

#include <cstring>

namespace gameplay
{

static const struct
{
    Gamepad::GamepadEvent value;
    const char* name;
} ENUMERATORS[] = {
    {Gamepad::CONNECTED_EVENT, "CONNECTED_EVENT"},
    {Gamepad::DISCONNECTED_EVENT, "DISCONNECTED_EVENT"},
    {Gamepad::BUTTON_EVENT, "BUTTON_EVENT"},
    {Gamepad::JOYSTICK_EVENT, "JOYSTICK_EVENT"},
    {Gamepad::TRIGGER_EVENT, "TRIGGER_EVENT"},
};

Gamepad::GamepadEvent lua_enumFromString_GamepadGamepadEvent(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    // The result alone does not report a failed lookup: if an enumerator has the value 0, an
    // unknown name looks just like it.
    return static_cast<Gamepad::GamepadEvent>(0);
}

const char* lua_stringFromEnum_GamepadGamepadEvent(Gamepad::GamepadEvent e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    return "";
}

}
