#ifndef GAMEPLAY_TEST_LOGCAPTURE_H_
#define GAMEPLAY_TEST_LOGCAPTURE_H_

#include "core/Logger.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * Collects every message Logger delivers while it lives, per level, and
 * restores the default routing when it goes.
 *
 * Engine reports arrive as three messages ("name -- ", text, "\n"); reports()
 * joins them back into one line each, so a test can compare whole reports:
 *
 *     LogCapture log;
 *     Properties::create("");
 *     EXPECT_EQ(log.errors(), std::vector<std::string>{"create -- Attempting ...!"});
 */
class LogCapture
{
public:
    struct Message
    {
        Logger::Level level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();

    /** Every delivered message, in order, as delivered. */
    const std::vector<Message>& messages() const;

    /** Whole reports of one level: messages joined up to each "\n", which is dropped. */
    std::vector<std::string> reports(Logger::Level level) const;

    std::vector<std::string> errors() const { return reports(Logger::LEVEL_ERROR); }
    std::vector<std::string> warnings() const { return reports(Logger::LEVEL_WARN); }
    std::vector<std::string> infos() const { return reports(Logger::LEVEL_INFO); }

    /** All messages of every level joined into one text. */
    std::string text() const;

    void clear();

private:
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    static void handler(Logger::Level level, const char* message);
};

}
}

#endif
