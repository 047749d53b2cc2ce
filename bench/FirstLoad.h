#ifndef GAMEPLAY_BENCH_FIRSTLOAD_H_
#define GAMEPLAY_BENCH_FIRSTLOAD_H_

// First-load rows: the benchmarks' warm figures come from a process that has
// loaded the same thing before (its heap grown, its pages mapped, its code
// paged in), while a game loads a level once, in a process that has not. The
// helper program (firstload/FirstLoadMain.cpp) does one load in a fresh
// process and prints the CPU time it took, which these rows report as
// their iteration time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace gameplay
{
namespace bench
{

// The CPU seconds of one load in a fresh process ("scene <path>" or "tree"); negative when it failed.
inline double firstLoadSeconds(const std::string& what)
{
    const std::string command = std::string(GAMEPLAY_BENCH_FIRST_LOAD) + " " + what + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1.0;
    double seconds = -1.0;
    if (std::fscanf(pipe, "%lf", &seconds) != 1)
        seconds = -1.0;
    return pclose(pipe) == 0 ? seconds : -1.0;
}

// Runs state's iterations as first loads of what.
inline void runFirstLoads(benchmark::State& state, const std::string& what)
{
    for (auto _ : state)
    {
        const double seconds = firstLoadSeconds(what);
        if (seconds < 0.0)
        {
            state.SkipWithError("the first-load helper failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}
}

#endif
