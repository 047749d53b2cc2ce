#ifndef GAMEPLAY_LOGGER_H_
#define GAMEPLAY_LOGGER_H_

/*
 * Error policy of the engine.
 *
 * The engine never throws across its API. A function that fails logs one
 * report through Logger in three calls at the same level -- "%s -- " with its
 * own name, then the message, then "\n" -- and returns its failure value
 * (null, false, 0 or an empty result). The caller decides what to do next.
 * GP_ERROR and GP_WARN make those three calls; the message is a printf format.
 */
#define GP_LOG_REPORT(level, ...) GP_LOG_REPORT_AS(level, __func__, __VA_ARGS__)

// The same report under another function's name: for a helper whose
// problems belong to the public operation that called it.
#define GP_LOG_REPORT_AS(level, function, ...)                              \
    do                                                                      \
    {                                                                       \
        gameplay::Logger::log(level, "%s -- ", function);                   \
        gameplay::Logger::log(level, __VA_ARGS__);                          \
        gameplay::Logger::log(level, "\n");                                 \
    } while (0)

#define GP_ERROR(...) GP_LOG_REPORT(gameplay::Logger::LEVEL_ERROR, __VA_ARGS__)
#define GP_WARN(...) GP_LOG_REPORT(gameplay::Logger::LEVEL_WARN, __VA_ARGS__)
#define GP_WARN_AS(function, ...) GP_LOG_REPORT_AS(gameplay::Logger::LEVEL_WARN, function, __VA_ARGS__)

namespace gameplay
{

/**
 * The engine's reporting channel: three levels, each of which can be switched
 * off or routed to a host function, to a named script function, or (by
 * default) to the standard error stream.
 */
class Logger
{
public:
    enum Level
    {
        LEVEL_INFO = 0,
        LEVEL_WARN = 1,
        LEVEL_ERROR = 2
    };

    /** A host function that receives every message of a level. */
    typedef void (*LogFunction)(Level level, const char* message);

    /**
     * Formats one message printf-style and delivers it to the level's handler.
     * Does nothing when the level is disabled (the format is not evaluated).
     */
    static void log(Level level, const char* message, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    static bool isEnabled(Level level);

    static void setEnabled(Level level, bool enabled);

    /** Routes a level to a host function (null restores the default); forgets any script function. */
    static void set(Level level, LogFunction logFunction);

    /** Routes a level to a global script function; forgets any host function. */
    static void set(Level level, const char* logFunction);

    /**
     * The largest buffer tried for a format the formatter keeps rejecting; past it
     * the format text is delivered as is. A message whose length the formatter
     * reports gets a buffer of that length, however large (the format text too
     * when that much memory cannot be had).
     */
    static const unsigned int MAX_MESSAGE_BUFFER = 1024 * 1024;

private:
    Logger() = delete;

    static void deliver(Level level, const char* message);
};

}

#endif
