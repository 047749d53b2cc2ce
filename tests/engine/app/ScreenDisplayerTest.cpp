/*
 * Checks how long ScreenDisplayer::finish() waits, without really sleeping: the fixture swaps the
 * platform's sleep for a function that records the requested milliseconds. Tests advance the
 * fixture's clock between start() and finish(), then compare the record; an empty one means no
 * wait was asked for.
 */
#include "app/ScreenDisplayer.h"

#include "app/Platform.h"

#include "TestGame.h"

#include <gtest/gtest.h>

#include <vector>

using gameplay::Platform;
using gameplay::ScreenDisplayer;

namespace
{

std::vector<long> __sleeps;

void recordSleep(long ms)
{
    __sleeps.push_back(ms);
}

class ScreenDisplayerTest : public gameplay::test::GameFixture
{
protected:
    ScreenDisplayerTest()
    {
        __sleeps.clear();
        Platform::setSleepFunctionForTesting(&recordSleep);
    }

    ~ScreenDisplayerTest() override
    {
        // Ends a screen that a test left started while the recorder is still installed, so a
        // leftover wait is recorded, not slept.
        ScreenDisplayer::finish();
        Platform::setSleepFunctionForTesting(nullptr);
    }
};

TEST_F(ScreenDisplayerTest, FinishWaitsOutOnlyWhatIsLeftOfTheMinimumTime)
{
    struct Row
    {
        unsigned long minimum;
        // Fractional to pin the rounding: 2000 - 1999.6 leaves 0.4 ms, expected as a sleep of 1.
        double finishAfter;
        std::vector<long> sleeps;
    };
    const Row rows[] = {
        {2000, 500, {1500}},
        {2000, 1999.6, {1}},
        {2000, 2000, {}},
        // Past the minimum: no wait, and certainly not a wrapped-round one of days.
        {2000, 2500, {}},
        {0, 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.finishAfter);
        __sleeps.clear();
        ScreenDisplayer::start("drawSplash", row.minimum);
        clock.advance(row.finishAfter);
        ScreenDisplayer::finish();
        EXPECT_EQ(__sleeps, row.sleeps);
    }
}

TEST_F(ScreenDisplayerTest, FinishWithoutStartDoesNothing)
{
    ScreenDisplayer::finish();
    ScreenDisplayer::finish();
    EXPECT_TRUE(__sleeps.empty());
}

TEST_F(ScreenDisplayerTest, ASecondStartRestartsTheSameScreen)
{
    ScreenDisplayer::start("first", 1000);
    clock.advance(300);
    ScreenDisplayer::start("second", 2000);
    clock.advance(500);
    ScreenDisplayer::finish();
    // Time counts from the second start, against its own minimum: 2000 - 500 = 1500. Counting from
    // the first would give 2000 - 800 = 1200.
    EXPECT_EQ(__sleeps, std::vector<long>{1500});
}

}
