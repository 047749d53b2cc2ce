#include "TimeLimit.h"

#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

// The sanitizer runtime's, where it is linked.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace gameplay
{
namespace test
{

namespace
{

// The line the handler writes: set before the alarm, read only in the handler.
const char* timeoutLine = "timeout\n";

// Says so, and where the work was (the stack trace is not safe in a signal handler, but the process ends here
// anyway), then ends by the signal, which the one who started it reads as a timeout.
void onTimeout(int)
{
    if (write(2, timeoutLine, std::strlen(timeoutLine)) < 0)
    {
    }
    if (&__sanitizer_print_stack_trace)
        __sanitizer_print_stack_trace();
    signal(SIGALRM, SIG_DFL);
    raise(SIGALRM);
}

}

TimeLimit::TimeLimit(unsigned int seconds, const char* what) : _set(seconds > 0)
{
    if (!_set)
        return;
    timeoutLine = what;
    signal(SIGALRM, &onTimeout);
    alarm(seconds);
}

TimeLimit::~TimeLimit()
{
    if (_set)
        alarm(0);
}

bool TimeLimit::timedOut(int status)
{
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
}

}
}
