#ifndef LUA_LOGGERLEVEL_H_
#define LUA_LOGGERLEVEL_H_

#include "core/Logger.h"

namespace gameplay
{

// Conversions of Logger::Level to and from the enumerators' names, which scripts use.

/** The value named s; 0 for a name it does not know. */
Logger::Level lua_enumFromString_LoggerLevel(const char* s);

/** The name of e; "" for a value it does not name. */
const char* lua_stringFromEnum_LoggerLevel(Logger::Level e);

}

#endif
