/*
 * Checks how the frame pacer keeps deadlines on a fixed grid of periods counted from the time
 * given to reset. Times are plain nanosecond integers passed in by the case, so nothing sleeps or
 * reads a clock. A tick returns how many frames were skipped and moves the deadline past the given
 * time.
 */
#include "FramePacer.h"

#include <gtest/gtest.h>

#include <random>

using gameplay::platform::FramePacer;

TEST(FramePacer, UnknownRateMeans60Hz)
{
    // 1e9 / 60 is 16666666.67 and rounds up, while 1e9 / 144 is 6944444.44 and rounds down.
    EXPECT_EQ(16666667, FramePacer(0.0).period());
    EXPECT_EQ(16666667, FramePacer(-1.0).period());
    EXPECT_EQ(6944444, FramePacer(144.0).period());
}

TEST(FramePacer, OnTimeTicksFollowTheGrid)
{
    FramePacer pacer(100.0); // 10 ms
    const std::int64_t p = pacer.period();
    pacer.reset(5);
    EXPECT_EQ(5 + p, pacer.nextDeadline());
    EXPECT_EQ(0, pacer.tick(5 + p));
    EXPECT_EQ(5 + 2 * p, pacer.nextDeadline());
    // Waking a little late keeps the grid rather than drifting.
    EXPECT_EQ(0, pacer.tick(5 + 2 * p + p / 3));
    EXPECT_EQ(5 + 3 * p, pacer.nextDeadline());
}

TEST(FramePacer, LateTickSkipsMissedFramesInsteadOfBursting)
{
    FramePacer pacer(100.0);
    const std::int64_t p = pacer.period();
    pacer.reset(0);
    // Woken 3.5 periods in: the frames due at p, 2p and 3p collapse into one.
    EXPECT_EQ(2, pacer.tick(3 * p + p / 2));
    EXPECT_EQ(4 * p, pacer.nextDeadline());
}

TEST(FramePacer, EarlyWakeDoesNotMoveTheDeadline)
{
    FramePacer pacer(100.0);
    pacer.reset(0);
    EXPECT_EQ(0, pacer.tick(pacer.period() - 1));
    EXPECT_EQ(pacer.period(), pacer.nextDeadline());
}

TEST(FramePacer, AfterAnyTickTheNextDeadlineIsTheFirstGridPointAhead)
{
    FramePacer pacer(60.0);
    const std::int64_t p = pacer.period();
    const std::int64_t start = 123456789;
    pacer.reset(start);
    std::mt19937 random(7);
    // Up to five periods late covers both on-time and skipping ticks, and the fixed seed repeats
    // the same run. With a lateness of 0 the next deadline is exactly p away, hence the inclusive
    // upper bound below.
    std::uniform_int_distribution<std::int64_t> lateness(0, 5 * p);
    for (int i = 0; i < 1000; ++i)
    {
        const std::int64_t now = pacer.nextDeadline() + lateness(random);
        pacer.tick(now);
        const std::int64_t next = pacer.nextDeadline();
        ASSERT_GT(next, now);
        ASSERT_LE(next - now, p);
        ASSERT_EQ(0, (next - start) % p);
    }
}
