// The reporting channel: per-level switches and routing to stderr, a host function or a script function.
#include "core/Logger.h"
#include "app/Game.h"
#include "script/ScriptController.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace gameplay
{

namespace
{

struct LevelState
{
    Logger::LogFunction handler = nullptr;
    std::string scriptFunction;
    bool enabled = true;
    // Set while the script function runs: a report it causes at this level goes to stderr.
    bool inScriptFunction = false;
};

LevelState& levelState(Logger::Level level)
{
    static LevelState states[3];
    return states[level];
}

}

void Logger::log(Level level, const char* message, ...)
{
    if (!levelState(level).enabled)
        return;

    va_list args;
    va_start(args, message);

    // Most messages fit on the stack; only longer ones take a heap buffer.
    char stackBuffer[1024];
    std::unique_ptr<char[]> heapBuffer;
    const char* text = stackBuffer;
    size_t size = sizeof(stackBuffer);

    va_list attempt;
    va_copy(attempt, args);
    int length = vsnprintf(stackBuffer, size, message, attempt);
    va_end(attempt);

    while (length < 0 || static_cast<size_t>(length) >= size)
    {
        // A reported length is the size the message needs, however large; only a
        // format the formatter keeps rejecting would grow without end.
        const size_t next = length >= 0 ? static_cast<size_t>(length) + 1 : size * 2;
        if (length < 0 && next > MAX_MESSAGE_BUFFER)
        {
            text = message;
            break;
        }
        heapBuffer.reset(new (std::nothrow) char[next]);
        if (!heapBuffer)
        {
            text = message;
            break;
        }
        size = next;
        va_copy(attempt, args);
        length = vsnprintf(heapBuffer.get(), size, message, attempt);
        va_end(attempt);
        text = heapBuffer.get();
    }
    va_end(args);

    deliver(level, text);
}

void Logger::deliver(Level level, const char* message)
{
    LevelState& state = levelState(level);
    if (state.handler)
    {
        state.handler(level, message);
        return;
    }
    if (!state.scriptFunction.empty() && !state.inScriptFunction)
    {
        // Before start-up and after shutdown there is no script controller to run it.
        Game* game = Game::getInstance();
        ScriptController* scripts = game ? game->getScriptController() : nullptr;
        if (scripts && scripts->getLuaState())
        {
            // A copy: the script may route the level elsewhere while it runs.
            const std::string function = state.scriptFunction;
            state.inScriptFunction = true;
            const ScriptController::Event event(scripts, "log");
            scripts->executeFunction<void>(function.c_str(), "[Logger::Level]s", level, message);
            state.inScriptFunction = false;
            return;
        }
    }
    std::fputs(message, stderr);
}

bool Logger::isEnabled(Level level)
{
    return levelState(level).enabled;
}

void Logger::setEnabled(Level level, bool enabled)
{
    levelState(level).enabled = enabled;
}

void Logger::set(Level level, LogFunction logFunction)
{
    LevelState& state = levelState(level);
    state.handler = logFunction;
    state.scriptFunction.clear();
}

void Logger::set(Level level, const char* logFunction)
{
    LevelState& state = levelState(level);
    state.scriptFunction = logFunction ? logFunction : "";
    state.handler = nullptr;
}

}
