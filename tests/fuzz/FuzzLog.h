#ifndef GAMEPLAY_FUZZ_FUZZLOG_H_
#define GAMEPLAY_FUZZ_FUZZLOG_H_

// Fuzz targets feed mostly broken input: every report would go to standard
// error and slow the run to a crawl, so they are dropped.
#include "core/Logger.h"

#include <initializer_list>

namespace gameplay
{
namespace fuzz
{

inline void discardLog(Logger::Level, const char*)
{
}

inline void silenceLog()
{
    for (Logger::Level level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
        Logger::set(level, &discardLog);
}

}
}

#endif
