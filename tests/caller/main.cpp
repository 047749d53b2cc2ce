// script_caller: runs random, well-typed script programs written from the
// binding description against the engine, to be run in the sanitizer build.
//
//   script_caller [--seeds A-B | --seed S] [--steps N] [--print] [--verbose] [--limit SECONDS]
//       the programs of those seeds (default 1-20), in this process; a
//       sanitizer report ends the process, after the line "seed S" naming
//       the program it came from, and so does a program that runs longer
//       than SECONDS of CPU time (default 10; "timeout" and where it was); --print
//       writes the programs instead
//   script_caller --program FILE [--verbose] [--limit SECONDS]
//       the program in FILE, one line a line
//   script_caller --long MINUTES [--jobs J] [--from SEED] [--batch N] [--out DIR] [--limit SECONDS]
//       seeds from SEED (default 1) on, N (default 20) to a subprocess and J
//       (default 2) at a time, until MINUTES have passed; a failing batch's
//       seeds are run alone, and each program that fails in a way not seen
//       before (a timeout is one way) is shrunk (delete-and-retry, each try
//       a subprocess with the same limit) and written to DIR (default
//       script-caller-failures) with its report. The subprocesses are forks
//       of this one, which made the GL context.
//   script_caller --sweep nil|every [--print] [--out DIR]
//       every entry called once with fitting arguments (every), or with nil
//       for each parameter that takes nil (nil), after the world, with a
//       frame after each call; each failing call is printed with its report,
//       and the calls after it go on
#include "CallDescription.h"
#include "CallProgram.h"
#include "CallRunner.h"
#include "CallShrinker.h"
#include "CallWorld.h"
#include "ProcessClock.h"
#include "TimeLimit.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace gameplay::caller;

namespace
{

struct Options
{
    unsigned long long first = 1;
    unsigned long long last = 20;
    size_t steps = 100;
    bool print = false;
    bool verbose = false;
    // "nil" or "every" for a sweep.
    std::string sweep;
    std::string program;
    double minutes = 0.0;
    int jobs = 2;
    unsigned long long batch = 20;
    std::string out = "script-caller-failures";
    // A program takes a few seconds of CPU time at most under the sanitizers.
    unsigned int limit = 10;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        const char* value = hasValue ? argv[i + 1] : "";
        if (option == "--print")
            options.print = true;
        else if (option == "--verbose")
            options.verbose = true;
        else if (!hasValue)
            return false;
        else if (option == "--seeds")
        {
            if (std::sscanf(value, "%llu-%llu", &options.first, &options.last) != 2 || options.last < options.first)
                return false;
            ++i;
        }
        else if (option == "--seed" || option == "--from")
        {
            options.first = options.last = std::strtoull(value, nullptr, 10);
            ++i;
        }
        else if (option == "--sweep")
        {
            options.sweep = value;
            if (options.sweep != "nil" && options.sweep != "every")
                return false;
            ++i;
        }
        else if (option == "--steps")
            options.steps = std::strtoul(argv[++i], nullptr, 10);
        else if (option == "--program")
            options.program = argv[++i];
        else if (option == "--long")
            options.minutes = std::atof(argv[++i]);
        else if (option == "--jobs")
            options.jobs = std::max(1, std::atoi(argv[++i]));
        else if (option == "--batch")
            options.batch = std::max(1ull, std::strtoull(argv[++i], nullptr, 10));
        else if (option == "--out")
            options.out = argv[++i];
        else if (option == "--limit")
            options.limit = static_cast<unsigned int>(std::strtoul(argv[++i], nullptr, 10));
        else
            return false;
    }
    return true;
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

void writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    std::ofstream file(path, std::ios::trunc);
    for (const std::string& line : lines)
        file << line << "\n";
}

std::vector<std::string> programOf(const CallDescription& description, unsigned long long seed, size_t steps)
{
    SeededChoices choices(seed);
    CallProgram program(description, choices);
    return program.write(CallWorld::standard(), steps);
}

// A subprocess of this program with its standard error in a file.
struct Child
{
    pid_t pid = -1;
    std::string report;
    gameplay::test::ChildDeadline deadline;
    unsigned long long first = 0;
    unsigned long long last = 0;
};

// Runs work in a child process (which shares the runner's context and files) with its output in a file, for
// seconds of its CPU time at most (a busy machine does not end it early). The leak checker's scan at the end
// takes longer than a program: checkLeaks says whether it is wanted.
Child spawn(const std::function<void()>& work, const std::string& report, double seconds, bool checkLeaks = true)
{
    fflush(stdout);
    fflush(stderr);
    Child child;
    child.report = report;
    child.pid = fork();
    if (child.pid == 0)
    {
        const int file = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0)
        {
            dup2(file, 2);
            dup2(file, 1);
            close(file);
        }
        work();
        // The leak checker runs at exit.
        if (checkLeaks)
            std::exit(0);
        _exit(0);
    }
    child.deadline = gameplay::test::ChildDeadline(child.pid, seconds);
    return child;
}

// Waits for the child (killing it at its deadline); its status, or -1 for a timeout.
int finish(Child& child, bool wait)
{
    for (;;)
    {
        int status = 0;
        const pid_t done = waitpid(child.pid, &status, wait ? 0 : WNOHANG);
        if (done == child.pid)
            return status;
        if (child.deadline.passed())
        {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            return -1;
        }
        if (!wait)
            return -2;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// What a failed run reported, as one line that stays the same while its program shrinks: the kind of report and
// the first frame of the engine or its bindings.
std::string signature(int status, const std::string& report)
{
    if (status == -1 || gameplay::test::TimeLimit::timedOut(status))
        return "timeout";
    std::ifstream file(report);
    std::string kind, frame, line;
    bool inStack = false;
    while (std::getline(file, line))
    {
        size_t at;
        if (kind.empty() && (at = line.find("ERROR: AddressSanitizer: ")) != std::string::npos)
            kind = line.substr(at + 25, line.find(' ', at + 25) - at - 25);
        else if (kind.empty() && line.find("ERROR: LeakSanitizer") != std::string::npos)
            kind = "leak";
        else if (kind.empty() && (at = line.find(": runtime error: ")) != std::string::npos)
        {
            // file:line:column of the undefined behaviour.
            kind = "undefined " + line.substr(0, at);
            break;
        }
        if (!kind.empty() && line.find("    #") == 0)
        {
            inStack = true;
            const size_t in = line.find(" in ");
            if (in == std::string::npos)
                continue;
            const std::string function = line.substr(in + 4, line.find('(', in + 4) - in - 4);
            if (function.find("gameplay::") != std::string::npos || function.compare(0, 4, "lua_") == 0)
            {
                frame = function;
                break;
            }
        }
        else if (inStack && line.empty())
            inStack = false;
    }
    if (kind.empty())
        return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                   : "status " + std::to_string(WEXITSTATUS(status));
    return kind + (frame.empty() ? "" : " in " + frame);
}

bool failed(int status)
{
    return status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

// Seconds a subprocess may take for one program that has no limit of its own (the sweep's).
constexpr double SECONDS_PER_PROGRAM = 60.0;
// What a subprocess may take beyond its programs' own limits: its start and the leak checker's scan at exit.
constexpr double SECONDS_TO_SPARE = 60.0;

int runLong(const Options& options, const CallDescription& description, CallRunner& runner)
{
    namespace fs = std::filesystem;
    fs::create_directories(options.out);
    const std::string scratch = options.out + "/.scratch";
    fs::create_directories(scratch);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(static_cast<long>(options.minutes * 60000));
    std::set<std::string> seen;
    std::vector<Child> running;
    unsigned long long next = options.first;
    unsigned long long programs = 0;
    int found = 0;
    int reportNumber = 0;

    // The parent's own deadlines, past the children's limit (or in its place).
    const double perProgram = options.limit ? double(options.limit) : SECONDS_PER_PROGRAM;
    // Runs one program in a child; what it reported, or "" when it ran clean.
    const auto runAlone = [&](const std::vector<std::string>& lines, bool checkLeaks) {
        Child child =
            spawn([&] { runner.run(lines); }, scratch + "/alone.txt", perProgram + SECONDS_TO_SPARE, checkLeaks);
        const int status = finish(child, true);
        return failed(status) ? signature(status, child.report) : std::string();
    };

    while (std::chrono::steady_clock::now() < deadline || !running.empty())
    {
        while (static_cast<int>(running.size()) < options.jobs && std::chrono::steady_clock::now() < deadline)
        {
            const unsigned long long first = next;
            const unsigned long long last = next + options.batch - 1;
            Child child = spawn(
                [&] {
                    for (unsigned long long seed = first; seed <= last; ++seed)
                    {
                        fprintf(stderr, "seed %llu\n", seed);
                        runner.run(programOf(description, seed, options.steps));
                    }
                },
                scratch + "/batch" + std::to_string(reportNumber++ % 64) + ".txt",
                perProgram * double(options.batch) + SECONDS_TO_SPARE);
            child.first = first;
            child.last = last;
            running.push_back(child);
            next = last + 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (size_t i = 0; i < running.size();)
        {
            Child& child = running[i];
            const int status = finish(child, false);
            if (status == -2)
            {
                ++i;
                continue;
            }
            programs += child.last - child.first + 1;
            const Child done = child;
            running.erase(running.begin() + static_cast<long>(i));
            if (!failed(status))
                continue;
            printf("batch %llu-%llu failed (%s); running its seeds alone\n", done.first, done.last,
                   signature(status, done.report).c_str());
            for (unsigned long long seed = done.first; seed <= done.last; ++seed)
            {
                const std::vector<std::string> lines = programOf(description, seed, options.steps);
                const std::string what = runAlone(lines, true);
                if (what.empty())
                    continue;
                if (!seen.insert(what).second)
                {
                    printf("seed %llu: %s (seen before)\n", seed, what.c_str());
                    continue;
                }
                ++found;
                const std::string base = options.out + "/seed-" + std::to_string(seed);
                fs::copy_file(scratch + "/alone.txt", base + ".txt", fs::copy_options::overwrite_existing);
                writeLines(base + ".lua", lines);
                printf("seed %llu: %s; shrinking %zu lines\n", seed, what.c_str(), lines.size());
                fflush(stdout);
                const bool leak = what.compare(0, 4, "leak") == 0;
                CallShrinker shrinker(
                    [&](const std::vector<std::string>& tried) { return runAlone(tried, leak) == what; });
                const std::vector<std::string> shrunk = shrinker.shrink(lines);
                writeLines(base + "-shrunk.lua", shrunk);
                printf("seed %llu: shrunk to %zu lines in %zu tries: %s-shrunk.lua\n", seed, shrunk.size(),
                       shrinker.tries(), base.c_str());
                for (const std::string& line : shrunk)
                    printf("    %s\n", line.c_str());
                fflush(stdout);
            }
        }
    }
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
    printf("%llu programs (seeds %llu-%llu) in %.1f minutes; %d new failures\n", programs, options.first,
           options.first + programs - 1, minutes, found);
    return found ? 1 : 0;
}

}

// Calls every entry (with nil for each parameter that takes nil, or fitting arguments), after the world, in
// children that go on after the line that failed; each failure is printed with its line.
int runSweep(const Options& options, const CallDescription& description, CallRunner& runner)
{
    namespace fs = std::filesystem;
    fs::create_directories(options.out);
    const std::string report = options.out + "/sweep.txt";
    SeededChoices choices(options.first);
    CallProgram program(description, choices);
    const CallWorld world = CallWorld::standard();
    // A frame after each call: what a call stored for later (a listener) is used there.
    std::vector<std::string> calls;
    for (const std::string& call : program.sweep(world, options.sweep == "nil"))
    {
        calls.push_back(call);
        calls.push_back(std::string(CallProgram::FRAME) + " 16");
    }
    if (options.print)
    {
        for (const std::string& call : calls)
            printf("%s\n", call.c_str());
        return 0;
    }
    printf("%zu calls and frames\n", calls.size());
    runner.setTrace(true);
    int found = 0;
    for (size_t start = 0; start < calls.size();)
    {
        std::vector<std::string> lines = world.lines;
        lines.push_back(CallProgram::WORLD_END);
        lines.insert(lines.end(), calls.begin() + static_cast<long>(start), calls.end());
        Child child = spawn([&] { runner.run(lines); }, report, SECONDS_PER_PROGRAM * 20);
        const int status = finish(child, true);
        if (!failed(status))
            break;
        // The last line the child began.
        std::ifstream file(report);
        long last = -1;
        for (std::string line; std::getline(file, line);)
        {
            long index = 0;
            if (std::sscanf(line.c_str(), "line %ld:", &index) == 1)
                last = index;
        }
        const size_t offset = world.lines.size() + 1;
        const long at = last - static_cast<long>(offset) + static_cast<long>(start);
        if (at < static_cast<long>(start) || at > static_cast<long>(calls.size()))
        {
            printf("%s\n    (in the world's lines)\n", signature(status, report).c_str());
            break;
        }
        // A failure in a frame is the call's before it.
        const bool end = at == static_cast<long>(calls.size());
        const bool inFrame = !end && calls[static_cast<size_t>(at)].compare(0, 2, "--") == 0;
        const std::string culprit = end ? "(the last frames and the shutdown)"
                                    : inFrame ? calls[static_cast<size_t>(at - 1)] + " (in the frame after it)"
                                              : calls[static_cast<size_t>(at)];
        printf("%s\n    %s\n", signature(status, report).c_str(), culprit.c_str());
        fflush(stdout);
        ++found;
        if (end)
            break;
        start = static_cast<size_t>(at) + 1;
    }
    printf("%d failures\n", found);
    return found ? 1 : 0;
}

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        fprintf(stderr, "usage: script_caller [--seeds A-B | --seed S] [--steps N] [--print] [--verbose] [--limit S]\n"
                        "       script_caller --program FILE [--verbose] [--limit S]\n"
                        "       script_caller --long MINUTES [--jobs J] [--from SEED] [--batch N] [--out DIR] "
                        "[--limit S]\n"
                        "       script_caller --sweep nil|every [--print] [--out DIR]\n");
        return 2;
    }
    CallDescription description;
    std::string error;
    if (!description.readFile(SCRIPT_CALLER_DESCRIPTION, error))
    {
        fprintf(stderr, "script_caller: %s\n", error.c_str());
        return 2;
    }
    if (options.print && options.sweep.empty())
    {
        for (unsigned long long seed = options.first; seed <= options.last; ++seed)
        {
            printf("-- seed %llu\n", seed);
            for (const std::string& line : programOf(description, seed, options.steps))
                printf("%s\n", line.c_str());
        }
        return 0;
    }

    CallRunner runner(SCRIPT_CALLER_RESOURCES);
    if (!runner.error().empty())
    {
        fprintf(stderr, "script_caller: %s\n", runner.error().c_str());
        return 2;
    }
    runner.setVerbose(options.verbose);
    // The sweep's one program calls every entry: it keeps its subprocess's time.
    if (!options.sweep.empty())
        return runSweep(options, description, runner);
    runner.setTimeLimit(options.limit);
    if (options.minutes > 0.0)
        return runLong(options, description, runner);
    if (!options.program.empty())
    {
        runner.run(readLines(options.program));
        return 0;
    }
    for (unsigned long long seed = options.first; seed <= options.last; ++seed)
    {
        fprintf(stderr, "seed %llu\n", seed);
        runner.run(programOf(description, seed, options.steps));
    }
    return 0;
}
