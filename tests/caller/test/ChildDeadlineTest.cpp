#include "ProcessClock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

using gameplay::test::ChildDeadline;
using gameplay::test::cpuSecondsOf;

namespace
{

// A wait that starts after the child has worked longer than the wait's limit (a window test's wait for a key,
// after seconds of frames) still gets its whole limit: the CPU time counts from the deadline's making.
TEST(ChildDeadlineTest, CountsTheCpuTimeUsedFromItsMaking)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // A quarter of a second of CPU time, then it waits without working until it is killed.
        while (std::clock() < CLOCKS_PER_SEC / 4)
        {
        }
        const char done = 1;
        if (write(ready[1], &done, 1) != 1)
            _exit(1);
        for (;;)
            pause();
    }
    close(ready[1]);
    char done = 0;
    const bool worked = read(ready[0], &done, 1) == 1;
    close(ready[0]);

    const double before = cpuSecondsOf(child);
    const ChildDeadline deadline(child, 0.1);
    const bool passed = deadline.passed();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    ASSERT_TRUE(worked);
    EXPECT_GE(before, 0.2);
    EXPECT_FALSE(passed);
}

}
