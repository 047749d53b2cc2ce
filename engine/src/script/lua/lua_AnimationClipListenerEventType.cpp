/*
 * Translates animation clip listener events between enum values and text by scanning one small
 * table in both directions, so a pair added there serves both functions.
 */
#include "script/lua/lua_AnimationClipListenerEventType.h"

#include <cstring>

namespace gameplay
{

static const struct
{
    AnimationClip::Listener::EventType value;
    const char* name;
} ENUMERATORS[] = {
    {AnimationClip::Listener::BEGIN, "BEGIN"},
    {AnimationClip::Listener::END, "END"},
    {AnimationClip::Listener::TIME, "TIME"},
};

AnimationClip::Listener::EventType lua_enumFromString_AnimationClipListenerEventType(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        // A null s matches no row and ends at the same fallback as an unknown name.
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    return static_cast<AnimationClip::Listener::EventType>(0);
}

const char* lua_stringFromEnum_AnimationClipListenerEventType(AnimationClip::Listener::EventType e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    return "";
}

}
