/*
 * Pairs the listed log levels with their script names and searches that table in either direction.
 */
#include "script/lua/lua_LoggerLevel.h"

#include <cstring>

namespace gameplay
{

static const struct
{
    Logger::Level value;
    const char* name;
} ENUMERATORS[] = {
    {Logger::LEVEL_INFO, "LEVEL_INFO"},
    {Logger::LEVEL_WARN, "LEVEL_WARN"},
    {Logger::LEVEL_ERROR, "LEVEL_ERROR"},
};

Logger::Level lua_enumFromString_LoggerLevel(const char* s)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        // Names need their full spelling: "LEVEL_WARN" matches the second row, while "WARN"
        // matches none and yields 0.
        if (s && std::strcmp(s, enumerator.name) == 0)
            return enumerator.value;
    }
    return static_cast<Logger::Level>(0);
}

const char* lua_stringFromEnum_LoggerLevel(Logger::Level e)
{
    for (const auto& enumerator : ENUMERATORS)
    {
        if (enumerator.value == e)
            return enumerator.name;
    }
    return "";
}

}
