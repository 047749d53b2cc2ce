#ifndef GAMEPLAY_TEST_TIMELIMIT_H_
#define GAMEPLAY_TEST_TIMELIMIT_H_

#include <ctime>

namespace gameplay
{
namespace test
{

/**
 * A limit on the CPU time of the work done while it lives, for a child
 * process that runs random work (a script program, a scene pair): work that
 * runs past it (a loop, a walk that never ends) ends the process by SIGALRM,
 * however busy the machine is, after a line that begins with "timeout" and,
 * in the sanitizer build, the stack where the work was, on standard error.
 * The process that started the child reads such an end with timedOut().
 */
class TimeLimit
{
public:
    /** Starts the limit of seconds of CPU time; with 0 there is none. what is the line written at the timeout. */
    TimeLimit(unsigned int seconds, const char* what);
    /** The work finished in time: the timer is deleted. */
    ~TimeLimit();

    /** Whether a child's wait status is that of the end at a time limit. */
    static bool timedOut(int status);

private:
    TimeLimit(const TimeLimit&) = delete;
    TimeLimit& operator=(const TimeLimit&) = delete;

    bool _set;
    timer_t _timer;
};

}
}

#endif
