#ifndef GAMEPLAY_TEST_PROCESSCLOCK_H_
#define GAMEPLAY_TEST_PROCESSCLOCK_H_

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace gameplay
{
namespace test
{

/**
 * The CPU seconds (user and system, every thread) a live child process has
 * used, read from /proc; -1 when it cannot be read (the process has ended).
 */
inline double cpuSecondsOf(pid_t pid)
{
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!file)
        return -1.0;
    char line[1024];
    const size_t length = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    line[length] = '\0';
    // The command name, in parentheses, may hold spaces; the fields after it are numbers.
    const std::string stat(line);
    const size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return -1.0;
    unsigned long user = 0, system = 0;
    // After the name: state, ppid, pgrp, session, tty, tpgid, flags, minflt, cminflt, majflt, cmajflt, utime, stime.
    if (std::sscanf(stat.c_str() + end + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return -1.0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

/**
 * How long a child process may run before it counts as hung: a limit on its
 * CPU time, so that a busy machine, which slows the child down, does not
 * end it early. The limit counts from the deadline's making, not the
 * child's start: a wait for a reply to the next input gets its full time
 * however long the child ran before. A child that waits without working (a
 * deadlock, a pipe no one reads) uses no CPU time: the wall clock ends it
 * at WALL_FACTOR times its limit, which a machine at a load of 30 on 8 cores
 * still passes.
 */
class ChildDeadline
{
public:
    static constexpr double WALL_FACTOR = 10.0;

    ChildDeadline() = default;
    ChildDeadline(pid_t pid, double cpuSeconds)
        : _pid(pid), _cpuSeconds(cpuSeconds), _cpuAtStart(cpuSecondsOf(pid)), _start(std::chrono::steady_clock::now())
    {
        if (_cpuAtStart < 0.0)
            _cpuAtStart = 0.0;
    }

    /** Whether the child has used its CPU time since then, or waited ten times as long. */
    bool passed() const
    {
        const double used = cpuSecondsOf(_pid);
        if (used >= 0.0 && used - _cpuAtStart > _cpuSeconds)
            return true;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count() >
               _cpuSeconds * WALL_FACTOR;
    }

private:
    pid_t _pid = -1;
    double _cpuSeconds = 0.0;
    double _cpuAtStart = 0.0;
    std::chrono::steady_clock::time_point _start;
};

}
}

#endif
