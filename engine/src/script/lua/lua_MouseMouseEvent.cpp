/*
 * Gives mouse events a two-way mapping between value and name: one constant table, scanned by both
 * conversion functions.
 */
#include "script/lua/lua_MouseMouseEvent.h"

#include <cstring>

namespace gameplay
{

// The names are distinct, so row order does not affect the lookup by name. If two rows shared a
// value, the lookup by value would return the earlier name.
static const struct
{
    Mouse::MouseEvent value;
    const char* name;
} ENUMERATORS[] = {
    {Mouse::MOUSE_PRESS_LEFT_BUTTON, "MOUSE_PRESS_LEFT_BUTTON"},
    {Mouse::MOUSE_RELEASE_LEFT_BUTTON, "MOUSE_RELEASE_LEFT_BUTTON"},
    {Mouse::MOUSE_PRESS_MIDDLE_BUTTON, "MOUSE_PRESS_MIDDLE_BUTTON"},
    {Mouse::MOUSE_RELEASE_MIDDLE_BUTTON, "MOUSE_RELEASE_MIDDLE_BUTTON"},
    {Mouse::MOUSE_PRESS_RIGHT_BUTTON, "MOUSE_PRESS_RIGHT_BUTTON"},
    {Mouse::MOUSE_RELEASE_RIGHT_BUTTON, "MOUSE_RELEASE_RIGHT_BUTTON"},
    {Mouse::MOUSE_MOVE, "MOUSE_MOVE"},
    {Mouse::MOUSE_WHEEL, "MOUSE_WHEEL"},
};

Mouse::MouseEvent lua_enumFromString_MouseMouseEvent(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    return static_cast<Mouse::MouseEvent>(0);
}

const char* lua_stringFromEnum_MouseMouseEvent(Mouse::MouseEvent e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    // Callers get an empty string here, not a null pointer.
    return "";
}

}
