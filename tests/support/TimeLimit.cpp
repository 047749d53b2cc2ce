#include "TimeLimit.h"

#include <csignal>
#include <cstring>
#include <ctime>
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

// The limit counts the process's CPU time, not the wall clock's: on a busy machine the work takes longer by the
// clock but not in CPU time, and a limit by the clock would end it for the machine's load.
TimeLimit::TimeLimit(unsigned int seconds, const char* what) : _set(false), _timer()
{
    if (seconds == 0)
        return;
    timeoutLine = what;
    signal(SIGALRM, &onTimeout);
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    if (timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &_timer) != 0)
        return;
    itimerspec after{};
    after.it_value.tv_sec = static_cast<time_t>(seconds);
    _set = timer_settime(_timer, 0, &after, nullptr) == 0;
    if (!_set)
        timer_delete(_timer);
}

TimeLimit::~TimeLimit()
{
    if (_set)
        timer_delete(_timer);
}

bool TimeLimit::timedOut(int status)
{
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
}

}
}
