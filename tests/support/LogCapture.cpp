/*
 * Routes Logger's three levels into one heap-allocated list for as long as a capture lives, then
 * unsets the handlers. The static handler appends to that list in delivery order, and reports()
 * and text() rebuild their results from it on each call. messages() instead returns a reference to
 * the list itself, which clear() empties and the destructor frees.
 */
#include "LogCapture.h"

#include <cassert>

namespace gameplay
{
namespace test
{

namespace
{
// Logger takes plain function pointers, so the active capture is global.
std::vector<LogCapture::Message>* active = nullptr;
}

LogCapture::LogCapture()
{
    assert(active == nullptr && "one LogCapture at a time");
    active = new std::vector<Message>();
    for (Logger::Level level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
    {
        Logger::set(level, &LogCapture::handler);
        Logger::setEnabled(level, true);
    }
}

LogCapture::~LogCapture()
{
    for (Logger::Level level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
        Logger::set(level, static_cast<Logger::LogFunction>(nullptr));
    // Freed only after the handlers are unset, so no later message is pushed into a dead list.
    delete active;
    active = nullptr;
}

void LogCapture::handler(Logger::Level level, const char* message)
{
    if (active)
        active->push_back({level, message ? message : ""});
}

const std::vector<LogCapture::Message>& LogCapture::messages() const
{
    return *active;
}

std::vector<std::string> LogCapture::reports(Logger::Level level) const
{
    std::vector<std::string> result;
    std::string current;
    for (const Message& message : *active)
    {
        if (message.level != level)
            continue;
        current += message.text;
        size_t newline;
        // One message may end several reports: "x\ny\n" gives "x" and "y".
        while ((newline = current.find('\n')) != std::string::npos)
        {
            result.push_back(current.substr(0, newline));
            current.erase(0, newline + 1);
        }
    }
    // Text still waiting for its newline counts as a report too.
    if (!current.empty())
        result.push_back(current);
    return result;
}

std::string LogCapture::text() const
{
    std::string result;
    for (const Message& message : *active)
        result += message.text;
    return result;
}

void LogCapture::clear()
{
    active->clear();
}

}
}
