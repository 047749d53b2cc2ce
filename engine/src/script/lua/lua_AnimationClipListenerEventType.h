#ifndef LUA_ANIMATIONCLIPLISTENEREVENTTYPE_H_
#define LUA_ANIMATIONCLIPLISTENEREVENTTYPE_H_

#include "animation/AnimationClip.h"

namespace gameplay
{

// Conversions of AnimationClip::Listener::EventType to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
AnimationClip::Listener::EventType lua_enumFromString_AnimationClipListenerEventType(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_AnimationClipListenerEventType(AnimationClip::Listener::EventType e);

}

#endif
