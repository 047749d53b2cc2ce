/*
 * Translates touch events between their values and their names with a linear search of one shared
 * table, so both directions agree on the same pairs.
 */
#include "script/lua/lua_TouchTouchEvent.h"

#include <cstring>

namespace gameplay
{

static const struct
{
    Touch::TouchEvent value;
    const char* name;
} ENUMERATORS[] = {
    {Touch::TOUCH_PRESS, "TOUCH_PRESS"},
    {Touch::TOUCH_RELEASE, "TOUCH_RELEASE"},
    {Touch::TOUCH_MOVE, "TOUCH_MOVE"},
};

Touch::TouchEvent lua_enumFromString_TouchTouchEvent(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        // Names must match in full and in case. A null s matches no entry and ends at the fallback
        // below.
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    return static_cast<Touch::TouchEvent>(0);
}

const char* lua_stringFromEnum_TouchTouchEvent(Touch::TouchEvent e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    return "";
}

}
