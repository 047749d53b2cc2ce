#include "core/Logger.h"
#include "app/Platform.h"

#include "LogCapture.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using gameplay::Logger;

namespace
{

std::vector<std::string> delivered;

void record(Logger::Level, const char* message)
{
    delivered.push_back(message);
}

// Restores the default routing and flags whatever a test changed.
class LoggerTest : public ::testing::Test
{
protected:
    void SetUp() override { delivered.clear(); }
    void TearDown() override
    {
        for (Logger::Level level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
        {
            Logger::set(level, static_cast<Logger::LogFunction>(nullptr));
            Logger::setEnabled(level, true);
        }
    }
};

TEST_F(LoggerTest, DefaultOutputIsStandardErrorWithoutAddedNewline)
{
    testing::internal::CaptureStderr();
    Logger::log(Logger::LEVEL_INFO, "x=%d", 5);
    EXPECT_EQ("x=5", testing::internal::GetCapturedStderr());
}

TEST_F(LoggerTest, MessagesOfEveryLengthAreDeliveredWhole)
{
    Logger::set(Logger::LEVEL_INFO, &record);
    // 1023 fits the stack buffer; longer ones are formatted again on the heap
    // from the same arguments, so the argument must survive the first attempt.
    // The cap on retries is for formats the formatter rejects, not for long messages.
    for (size_t length : {size_t(0), size_t(1023), size_t(1024), size_t(5000), size_t(300000), size_t(1) << 20,
                          size_t(3) << 20})
    {
        SCOPED_TRACE(length);
        delivered.clear();
        const std::string body(length > 2 ? length - 2 : 0, 'a');
        Logger::log(Logger::LEVEL_INFO, "<%s>", body.c_str());
        ASSERT_EQ(1u, delivered.size());
        // Sizes first: a failing comparison of megabytes would print them all.
        ASSERT_EQ(length > 2 ? length : 2, delivered[0].size()) << delivered[0].substr(0, 40);
        EXPECT_EQ(length > 2 ? "<" + body + ">" : "<>", delivered[0]);
    }
}

TEST_F(LoggerTest, FormatTheFormatterRejectsDeliversTheFormatText)
{
    Logger::set(Logger::LEVEL_INFO, &record);
    // A wide character the C locale cannot encode makes the formatter fail every time.
    Logger::log(Logger::LEVEL_INFO, "%ls", L"\u00e9\u00e9");
    ASSERT_EQ(1u, delivered.size());
    EXPECT_EQ("%ls", delivered[0]);
}

TEST_F(LoggerTest, DisabledLevelDropsOnlyItsOwnMessages)
{
    Logger::set(Logger::LEVEL_WARN, &record);
    Logger::set(Logger::LEVEL_ERROR, &record);
    Logger::setEnabled(Logger::LEVEL_WARN, false);
    EXPECT_FALSE(Logger::isEnabled(Logger::LEVEL_WARN));
    EXPECT_TRUE(Logger::isEnabled(Logger::LEVEL_ERROR));

    Logger::log(Logger::LEVEL_WARN, "warn");
    Logger::log(Logger::LEVEL_ERROR, "error");
    EXPECT_EQ(std::vector<std::string>{"error"}, delivered);
}

// A running game whose scripts are recorded; routing is reset before the game shuts down.
class LoggerScriptTest : public gameplay::test::GameFixture
{
protected:
    void SetUp() override { delivered.clear(); }
    void TearDown() override
    {
        for (Logger::Level level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
            Logger::set(level, static_cast<Logger::LogFunction>(nullptr));
    }
};

TEST_F(LoggerScriptTest, HostFunctionAndScriptFunctionReplaceEachOther)
{
    ASSERT_EQ(run(), 0);
    Logger::set(Logger::LEVEL_ERROR, "onError");
    Logger::set(Logger::LEVEL_ERROR, &record);
    Logger::log(Logger::LEVEL_ERROR, "boom");
    EXPECT_EQ(std::vector<std::string>{"boom"}, delivered);
    EXPECT_TRUE(game->take().empty());

    Logger::set(Logger::LEVEL_ERROR, "onError");
    delivered.clear();
    Logger::log(Logger::LEVEL_ERROR, "again");
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(std::vector<std::string>{"script onError(LEVEL_ERROR, again)"}, game->take());
}

// The level's script function is missing, so calling it reports a warning: at
// the level being handled, which must not call the function again.
TEST_F(LoggerScriptTest, AReportMadeWhileTheLevelsScriptFunctionRunsGoesToStandardError)
{
    ASSERT_EQ(game->run(), 0); // no recorder: unknown functions stay missing
    Logger::set(Logger::LEVEL_WARN, "missingHandler");
    testing::internal::CaptureStderr();
    Logger::log(Logger::LEVEL_WARN, "lost");
    EXPECT_EQ("executeFunctionHelper -- Failed to call function 'missingHandler' with error 'attempt to call a "
              "nil value (function 'missingHandler' for event 'log')'.\n",
              testing::internal::GetCapturedStderr());
}

TEST_F(LoggerTest, ScriptFunctionWithoutGameFallsBackToStandardError)
{
    Logger::set(Logger::LEVEL_WARN, "onWarn");
    testing::internal::CaptureStderr();
    Logger::log(Logger::LEVEL_WARN, "lost %s", "nothing");
    EXPECT_EQ("lost nothing", testing::internal::GetCapturedStderr());
}

void reportingFunction()
{
    GP_ERROR("Bad value %d.", 7);
}

TEST_F(LoggerTest, ErrorReportArrivesAsThreeMessages)
{
    Logger::set(Logger::LEVEL_ERROR, &record);
    reportingFunction();
    EXPECT_EQ((std::vector<std::string>{"reportingFunction -- ", "Bad value 7.", "\n"}), delivered);
}

TEST_F(LoggerTest, LogCaptureJoinsReportsPerLevel)
{
    gameplay::test::LogCapture log;
    reportingFunction();
    GP_WARN("careful");
    EXPECT_EQ(std::vector<std::string>{"reportingFunction -- Bad value 7."}, log.errors());
    EXPECT_EQ(std::vector<std::string>{"TestBody -- careful"}, log.warnings());
}

TEST(PlatformTest, StrcmpNoCase)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"Hello", "hELLO", 0}, {"", "", 0}, {"abc", "ABD", -1}, {"b", "A", 1}, {"ab", "AB c", -1},
    };
    for (const Case& c : cases)
    {
        const int result = gameplay::strcmpnocase(c.a, c.b);
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.a << " vs " << c.b;
    }
}

}
