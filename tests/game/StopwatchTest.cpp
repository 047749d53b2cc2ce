/*
 * Moves a hand-driven clock by exact amounts and compares a stopwatch's reading with them, in
 * milliseconds. Every test makes its own clock and watch, so no time carries over from one to the
 * next.
 */
#include "Stopwatch.h"

#include "TestGame.h"

#include <gtest/gtest.h>

using gameplay::test::TestClock;

TEST(Stopwatch, RunsOnTheGameClockFromStart)
{
    TestClock clock;
    Stopwatch watch;
    watch.start();
    clock.advance(499);
    EXPECT_EQ(watch.elapsed(), 499.0);
    EXPECT_FALSE(watch.hasElapsed(500));
    clock.advance(1);
    EXPECT_TRUE(watch.hasElapsed(500));
    clock.advance(250);
    watch.start();
    EXPECT_EQ(watch.elapsed(), 0.0) << "start again restarts";
}

TEST(Stopwatch, NeverStartedCountsFromGameTimeMinusOne)
{
    TestClock clock;
    Stopwatch watch;
    // The reading is the clock's start time plus one: an unstarted watch counts as if it had been
    // started at -1.
    EXPECT_EQ(watch.elapsed(), TestClock::START + 1.0);
}

TEST(Stopwatch, StopFreezesUntilTheNextStart)
{
    // Stopped after 0 ms (the same frame it started in) and after 300 ms: both stay frozen.
    for (double ran : {0.0, 300.0})
    {
        SCOPED_TRACE(ran);
        TestClock clock;
        Stopwatch watch;
        watch.start();
        clock.advance(ran);
        watch.stop();
        clock.advance(700);
        EXPECT_EQ(watch.elapsed(), ran);
        // False for both 0 and 300, although the clock has by now gone past 500: the frozen value
        // decides, not the time since the start.
        EXPECT_EQ(watch.hasElapsed(500), ran >= 500);
        watch.stop();
        EXPECT_EQ(watch.elapsed(), ran) << "a second stop keeps the first value";
        watch.start();
        clock.advance(40);
        EXPECT_EQ(watch.elapsed(), 40.0);
    }
}
