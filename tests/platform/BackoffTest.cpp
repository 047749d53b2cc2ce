/*
 * Drives Backoff::retry on a clock that moves only when the pause function or a try adds to it, so
 * each row's exact pauses are checked without sleeping. The table gives the limits and the cost of
 * a try; the loop compares the result, the recorded pauses and the number of tries.
 */
#include "Backoff.h"

#include <gtest/gtest.h>

#include <vector>

using gameplay::platform::Backoff;
using std::chrono::milliseconds;
using Pauses = std::vector<long long>;

namespace
{

struct Case
{
    const char* name;
    long long patience;
    long long firstPause;
    long long longestPause;
    // How long each try takes on the clock.
    long long tryCost;
    // The try that works, counted from 1; 0 when none does.
    int succeedingTry;
    Pauses pauses;
    bool result;
};

// In the slow row the clock goes 50, 350, 450, 750, 950, 1250: the try after the third pause ends
// past 1000, so no fourth pause follows.
const Case CASES[] = {
    {"works at the first retry", 20000, 50, 1000, 0, 1, {50}, true},
    {"pauses double until a try works", 20000, 50, 1000, 0, 4, {50, 100, 200, 400}, true},
    {"pauses stop growing at the longest", 20000, 50, 300, 0, 6, {50, 100, 200, 300, 300, 300}, true},
    // The last pause is cut short so the last try comes as the time runs out.
    {"gives up when the time is up", 2000, 50, 500, 0, 0, {50, 100, 200, 400, 500, 500, 250}, false},
    {"slow tries use up the time too", 1000, 50, 1000, 300, 0, {50, 100, 200}, false},
    {"no patience, no retry", 0, 50, 1000, 0, 1, {}, false},
    {"a longest pause below the first is the first", 500, 200, 100, 0, 0, {200, 200, 100}, false},
};

}

TEST(Backoff, PausesDoubleAndTheLastTryComesWhenTheTimeIsUp)
{
    for (const Case& c : CASES)
    {
        SCOPED_TRACE(c.name);
        std::chrono::steady_clock::time_point now{};
        Pauses pauses;
        const Backoff backoff(
            milliseconds(c.patience), milliseconds(c.firstPause), milliseconds(c.longestPause), [&] { return now; },
            [&](milliseconds pause) {
                pauses.push_back(pause.count());
                now += pause;
            });
        int tries = 0;
        const bool result = backoff.retry([&] {
            now += milliseconds(c.tryCost);
            // A succeedingTry of 0 never matches, since the count is raised before it is compared.
            return ++tries == c.succeedingTry;
        });
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.pauses, pauses);
        // Holds because retry pauses before its first try too; with no patience both are 0.
        EXPECT_EQ(static_cast<int>(pauses.size()), tries) << "one try after each pause";
    }
}
