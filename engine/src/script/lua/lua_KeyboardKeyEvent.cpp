/*
 * Converts key events to and from their names with a single table, searched from the top by both
 * functions.
 */
#include "script/lua/lua_KeyboardKeyEvent.h"

#include <cstring>

namespace gameplay
{

static const struct
{
    Keyboard::KeyEvent value;
    const char* name;
} ENUMERATORS[] = {
    {Keyboard::KEY_PRESS, "KEY_PRESS"},
    {Keyboard::KEY_RELEASE, "KEY_RELEASE"},
    {Keyboard::KEY_CHAR, "KEY_CHAR"},
};

Keyboard::KeyEvent lua_enumFromString_KeyboardKeyEvent(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        // Testing s first keeps a null pointer away from strcmp, whose behaviour with null is
        // undefined.
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    return static_cast<Keyboard::KeyEvent>(0);
}

const char* lua_stringFromEnum_KeyboardKeyEvent(Keyboard::KeyEvent e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    return "";
}

}
