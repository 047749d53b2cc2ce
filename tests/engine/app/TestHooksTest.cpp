/*
 * Checks how TestHooks turns environment variables into settings and how its fixed clock advances.
 * The reading tests pass read() a map through readFrom(), so the process's own environment plays
 * no part, then compare the resulting fields and, for malformed values, the logged error. The
 * clock test installs the hooks' clock into Platform, which is shared state, and steps it with
 * beginFrame().
 */
#include "app/TestHooks.h"

#include "app/Platform.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using gameplay::Platform;
using gameplay::TestHooks;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;

namespace
{

TestHooks readFrom(const std::map<std::string, std::string>& environment)
{
    // A name missing from the map yields null, which stands for an unset variable, while an empty
    // value yields an empty string; one malformed row relies on that difference. The returned
    // pointers belong to the map's strings, so they stay valid throughout the read.
    return TestHooks::read([&](const char* name) -> const char* {
        auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
    });
}

TEST(TestHooksTest, EverythingIsOffWithoutItsVariable)
{
    const TestHooks hooks = readFrom({});
    EXPECT_EQ(hooks.resourcePath, "");
    EXPECT_EQ(hooks.fixedFrameMs, 0.0);
    EXPECT_TRUE(hooks.inputScript.entries().empty());
    EXPECT_TRUE(hooks.screenshotFrames.empty());
    EXPECT_EQ(hooks.exitAfterFrames, 0u);
    // An exitAfterFrames of 0 means no limit, so even a very high frame number is not the last.
    EXPECT_FALSE(hooks.isLastFrame(1000000));
}

TEST(TestHooksTest, ReadsEachVariable)
{
    TempDir files;
    const std::string script = files.write("input.txt", "2 keydown 126\n");
    const TestHooks hooks = readFrom({{"GAMEPLAY_RESOURCE_PATH", "/games/racer"},
                                      {"GAMEPLAY_FIXED_FRAME_MS", "16.5"},
                                      {"GAMEPLAY_INPUT_SCRIPT", script},
                                      {"GAMEPLAY_SCREENSHOT_FRAMES", "10,3"},
                                      {"GAMEPLAY_SCREENSHOT_DIR", "/tmp/shots"},
                                      {"GAMEPLAY_EXIT_AFTER_FRAMES", "12"}});
    // The value was given without a trailing slash; reading it adds one.
    EXPECT_EQ(hooks.resourcePath, "/games/racer/");
    EXPECT_EQ(hooks.fixedFrameMs, 16.5);
    EXPECT_EQ(hooks.inputScript.entries().size(), 1u);
    EXPECT_EQ(hooks.screenshotFrames, (std::set<unsigned int>{3, 10}));
    EXPECT_EQ(hooks.screenshotPath(10), "/tmp/shots/screenshot-10.png");
    // The limit is inclusive: with 12, frame 11 is not the last and frame 12 is.
    EXPECT_FALSE(hooks.isLastFrame(11));
    EXPECT_TRUE(hooks.isLastFrame(12));
}

TEST(TestHooksTest, MalformedValuesLogAndStayOff)
{
    struct Row
    {
        const char* name;
        const char* value;
        const char* error;
    };
    const Row rows[] = {
        {"GAMEPLAY_FIXED_FRAME_MS", "0", "read -- GAMEPLAY_FIXED_FRAME_MS must be a positive number of milliseconds, found '0'."},
        {"GAMEPLAY_FIXED_FRAME_MS", "16ms", "read -- GAMEPLAY_FIXED_FRAME_MS must be a positive number of milliseconds, found '16ms'."},
        {"GAMEPLAY_EXIT_AFTER_FRAMES", "-1", "read -- GAMEPLAY_EXIT_AFTER_FRAMES must be a frame count from 1, found '-1'."},
        {"GAMEPLAY_EXIT_AFTER_FRAMES", "", "read -- GAMEPLAY_EXIT_AFTER_FRAMES must be a frame count from 1, found ''."},
        {"GAMEPLAY_SCREENSHOT_FRAMES", "0", "read -- GAMEPLAY_SCREENSHOT_FRAMES takes frame numbers from 1 separated by commas; '0' is not one."},
        {"GAMEPLAY_INPUT_SCRIPT", "/no/such/script", "load -- Cannot read the input script '/no/such/script'."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name + std::string("=") + row.value);
        LogCapture log;
        const TestHooks hooks = readFrom({{row.name, row.value}});
        // Exactly one error per row: the variables left unset must log nothing.
        EXPECT_EQ(log.errors(), std::vector<std::string>{row.error});
        EXPECT_EQ(hooks.fixedFrameMs, 0.0);
        EXPECT_EQ(hooks.exitAfterFrames, 0u);
        EXPECT_TRUE(hooks.screenshotFrames.empty());
    }
}

TEST(TestHooksTest, TheFixedClockMovesExactlyOneStepPerFrame)
{
    const TestHooks hooks = readFrom({{"GAMEPLAY_FIXED_FRAME_MS", "16"}});
    hooks.installClock();
    const double start = Platform::getAbsoluteTime();
    EXPECT_EQ(start, TestHooks::FIXED_CLOCK_START);
    // A second read gives the same time: reading does not move the clock, while each beginFrame()
    // below adds 16.
    EXPECT_EQ(Platform::getAbsoluteTime(), start);
    hooks.beginFrame(1, 480);
    EXPECT_EQ(Platform::getAbsoluteTime(), start + 16);
    hooks.beginFrame(2, 480);
    EXPECT_EQ(Platform::getAbsoluteTime(), start + 32);
    // Removes the fixed clock so that later tests do not inherit it.
    Platform::setClockForTesting(nullptr);
}

}
