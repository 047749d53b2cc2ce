// The scaling benchmark: every reader fed valid files of each shape a file can
// grow along, at two sizes 8 times apart, and the ratio of their load times.
// A reader linear in a shape reads about 8; a quadratic one 64.
//
// Each size runs in a process of its own, so a load that has not ended when
// the time limit (or the memory limit) is reached is stopped and reported as
// such, and the first load of each size is a first load of the process. The
// times are the process's CPU time (steadier than the clock on a busy
// machine): the best of a few loads, each load including the walks of its
// shape and the freeing of all it made.
//
// Times of loads whose memory outgrows the processor's caches grow faster
// than their work, more so on a machine busy with other work. With
// --instructions each size runs under callgrind instead and the ratio is
// that of the instructions of one load after a first one: the work alone,
// the same on every run and every machine.
//
// Memory is held to the same rule as time: the process's peak above its
// base (its peak once GL and the game are set up, before the files are
// made), at each size, and their ratio.
//
//     gameplay_scaling [--filter text] [--limit seconds] [--memory MB] [--scale factor] [--instructions]
//                      [--size n] [--list]

#include "core/Logger.h"

#include "BenchGame.h"
#include "Shapes.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define GAMEPLAY_SCALING_CALLGRIND 1
#endif

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace gameplay;
using namespace gameplay::scaling;

namespace gameplay
{
namespace scaling
{

std::string Folder::write(const std::string& name, const std::string& bytes) const
{
    const std::string full = _path + name;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

}
}

namespace
{

struct Options
{
    std::string filter;
    double limitSeconds = 60;
    long memoryMB = 4000;
    // Multiplies every shape's sizes.
    double scale = 1;
    // When not 0, the first shape chosen runs at this size in this process alone.
    unsigned long size = 0;
    // Each size under callgrind, counting the instructions of one load after a first.
    bool instructions = false;
    // With size: where the reports go (a size's process under callgrind), and whether one load
    // after a first is all that runs, its instructions counted.
    int reportFd = -1;
    bool countOneLoad = false;
    bool list = false;
};

// What a size's process reports after its files are made and after every load.
struct Report
{
    int runs = 0;
    int failed = 0;
    int errors = 0;
    double firstMs = 0;
    double bestMs = 0;
    uint64_t bytes = 0;
    // The process's peak before the files are made (GL and the game set up), and after the last load.
    long baseKB = 0;
    long peakKB = 0;
    char note[200] = {};
};

// What the parent saw of one size.
struct Outcome
{
    Report report;
    bool received = false;
    bool timedOut = false;
    bool memoryOut = false;
    bool crashed = false;
    double seconds = 0;
    long rssMB = 0;
};

double cpuMs()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long peakKB()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

int loggedErrors = 0;
Report* childReport = nullptr;
bool noteComplete = false;

// The engine's warnings and errors: errors counted, the first report kept for the table's notes. A
// report comes in three calls, the last "\n".
void countMessage(Logger::Level level, const char* message)
{
    const bool end = std::strcmp(message, "\n") == 0;
    if (level == Logger::LEVEL_ERROR && end)
        ++loggedErrors;
    if (!childReport || noteComplete)
        return;
    if (end)
    {
        noteComplete = true;
        return;
    }
    const size_t used = std::strlen(childReport->note);
    std::snprintf(childReport->note + used, sizeof(childReport->note) - used, "%s", message);
}

// Sets up what the shape needs, makes its files of size n, then loads them until the time taken says
// enough, handing send the report once the files are made and after each load. Once the process has
// set up GL or a game, it is left for the process's end to take down.
Report timeLoads(const Shape& shape, unsigned int n, const std::string& folder, bool countOneLoad,
                 const std::function<void(const Report&)>& send)
{
    // Freed memory stays with the process, so a load after the first takes no page faults: the warm times
    // are the reader's, the first load's include the faults.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    Report report;
    childReport = &report;
    Logger::set(Logger::LEVEL_WARN, countMessage);
    Logger::set(Logger::LEVEL_ERROR, countMessage);
    Logger::setEnabled(Logger::LEVEL_INFO, false);

    std::unique_ptr<bench::HeadlessGame> game;
    if (shape.needs != Needs::NOTHING && !bench::startGL())
    {
        report.failed = 1;
        std::snprintf(report.note, sizeof(report.note), "no GL context");
        send(report);
        return report;
    }
    if (shape.needs == Needs::GAME)
    {
        game.reset(new bench::HeadlessGame());
        game->run();
    }
    report.baseKB = peakKB();

    Load load = shape.make(n, Folder(folder));
    report.bytes = load.bytes;
    report.note[0] = '\0';
    noteComplete = false;
    loggedErrors = 0;
    send(report);

    // Under callgrind, which counts only between the two toggles, the first load makes what a process
    // makes once (shaders, caches) and the second is counted.
    const auto prepare = [&load] {
        if (load.prepare)
            load.prepare();
    };
    const bool warm = !countOneLoad || (prepare(), load.run());
    if (countOneLoad)
        send(report);
    double total = 0;
    for (;;)
    {
        prepare();
#ifdef GAMEPLAY_SCALING_CALLGRIND
        if (countOneLoad)
            CALLGRIND_TOGGLE_COLLECT;
#endif
        const double start = cpuMs();
        const bool ok = warm && load.run();
        const double ms = cpuMs() - start;
        total += ms;
        if (report.runs == 0)
            report.firstMs = report.bestMs = ms;
        report.bestMs = std::min(report.bestMs, ms);
        ++report.runs;
        report.errors = loggedErrors;
        report.peakKB = peakKB();
        if (!ok)
            report.failed = 1;
#ifdef GAMEPLAY_SCALING_CALLGRIND
        if (countOneLoad)
            CALLGRIND_TOGGLE_COLLECT;
#endif
        send(report);
        if (!ok || countOneLoad || report.runs >= 30 || (report.runs >= 3 && total >= 300) || total >= 2000)
            break;
    }
    if (load.release)
        load.release();
    // The process ends without taking the game down.
    game.release();
    return report;
}

void sendTo(int fd, const Report& report)
{
    if (::write(fd, &report, sizeof(report)) != static_cast<ssize_t>(sizeof(report)))
        _exit(3);
}

// The process of one size, reporting through fd.
[[noreturn]] void runSize(const Shape& shape, unsigned int n, const std::string& folder, int fd)
{
    timeLoads(shape, n, folder, false, [fd](const Report& report) { sendTo(fd, report); });
    _exit(0);
}

// The process of one size under callgrind: this program again, at that size alone, reporting
// through fd (which exec keeps open), its counts in the folder.
[[noreturn]] void runSizeCounted(const Shape& shape, unsigned int n, const std::string& folder, int fd)
{
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    // Mesa's interpreting renderer: llvmpipe compiling its shaders under callgrind takes minutes, and
    // what is counted is a load after the first, which compiled them.
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        _exit(4);
    self[length] = '\0';
    const std::string out = "--callgrind-out-file=" + folder + "callgrind.out";
    const std::string name = shape.reader + ": " + shape.name;
    const std::string size = std::to_string(n);
    const std::string fdText = std::to_string(fd);
    const char* args[] = {"valgrind", "--tool=callgrind", "--collect-atstart=no", out.c_str(), self, "--filter",
                          name.c_str(), "--size", size.c_str(), "--report-fd", fdText.c_str(), "--count-one-load",
                          nullptr};
    execvp("valgrind", const_cast<char* const*>(args));
    _exit(5);
}

// The instructions callgrind counted, from its "totals:" (or "summary:") line; -1 without one.
double countedInstructions(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("totals:", 0) == 0 || line.rfind("summary:", 0) == 0)
            return std::atof(line.c_str() + line.find(':') + 1);
    }
    return -1;
}

long residentMB(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// Runs one size in a process of its own and watches it.
Outcome measure(const Shape& shape, unsigned int n, const Options& options)
{
    Outcome outcome;
    std::string folder = (std::filesystem::temp_directory_path() / "gameplay-scaling-XXXXXX").string();
    if (!mkdtemp(folder.data()))
    {
        outcome.crashed = true;
        return outcome;
    }
    folder += "/";
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
    {
        outcome.crashed = true;
        return outcome;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(pipeFds[0]);
        if (options.instructions)
            runSizeCounted(shape, n, folder, pipeFds[1]);
        runSize(shape, n, folder, pipeFds[1]);
    }
    close(pipeFds[1]);

    auto started = std::chrono::steady_clock::now();
    for (;;)
    {
        pollfd p = {pipeFds[0], POLLIN, 0};
        const int polled = poll(&p, 1, 100);
        if (polled > 0)
        {
            Report report;
            const ssize_t got = read(pipeFds[0], &report, sizeof(report));
            if (got == 0)
                break;
            if (got == static_cast<ssize_t>(sizeof(report)))
            {
                // The limit counts again from each report: the files made, then each load (a first,
                // uncounted one under callgrind included).
                started = std::chrono::steady_clock::now();
                outcome.report = report;
                outcome.received = report.runs > 0;
            }
            continue;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        outcome.rssMB = std::max(outcome.rssMB, residentMB(pid));
        // Making the files counts too: a maker may load (a walk's scene).
        if (seconds > options.limitSeconds)
            outcome.timedOut = true;
        if (outcome.rssMB > options.memoryMB)
            outcome.memoryOut = true;
        if (outcome.timedOut || outcome.memoryOut)
        {
            outcome.seconds = seconds;
            kill(pid, SIGKILL);
            break;
        }
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!outcome.timedOut && !outcome.memoryOut && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        outcome.crashed = true;
    if (options.instructions && outcome.received && !outcome.crashed && !outcome.timedOut && !outcome.memoryOut)
    {
        // The "time" of an instruction count is the count; the first stays the counted load's CPU time
        // under callgrind.
        outcome.report.bestMs = countedInstructions(folder + "callgrind.out");
        outcome.crashed = outcome.report.bestMs < 0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return outcome;
}

std::string thousands(uint64_t value)
{
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

std::string bytesText(uint64_t bytes)
{
    char text[32];
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof(text), "%.1f MB", bytes / (1024.0 * 1024.0));
    else if (bytes >= 1024)
        std::snprintf(text, sizeof(text), "%.0f KB", bytes / 1024.0);
    else
        std::snprintf(text, sizeof(text), "%llu B", static_cast<unsigned long long>(bytes));
    return text;
}

std::string msText(double ms)
{
    char text[32];
    if (ms >= 100)
        std::snprintf(text, sizeof(text), "%.0f", ms);
    else if (ms >= 1)
        std::snprintf(text, sizeof(text), "%.1f", ms);
    else
        std::snprintf(text, sizeof(text), "%.3f", ms);
    return text;
}

// Why a size has no time: empty when it has one.
std::string failure(const Outcome& outcome)
{
    if (outcome.report.failed)
        return std::string("load failed") + (outcome.report.note[0] ? std::string(": ") + outcome.report.note : "");
    if (outcome.crashed)
        return "the process died";
    return "";
}

// Memory above the base is counted as at least this much: below it, the
// allocator's and the page's granularity would make a ratio of their own.
const long MEMORY_FLOOR_KB = 1024;

long aboveBaseKB(const Outcome& outcome)
{
    return std::max(outcome.report.peakKB - outcome.report.baseKB, MEMORY_FLOOR_KB);
}

struct Row
{
    std::string text;
    double ratio;
    // 0 when not measured (a size stopped, or counted under callgrind).
    double memoryRatio;
    bool stopped;
};

Row measureShape(Shape shape, const Options& options)
{
    shape.small = std::max(1u, static_cast<unsigned int>(std::lround(shape.small * options.scale)));
    const unsigned int large = shape.small * 8;
    std::fprintf(stderr, "%s: %s ...\n", shape.reader.c_str(), shape.name.c_str());
    const Outcome small = measure(shape, shape.small, options);
    Outcome big;
    std::string ratio;
    double value = 0;
    bool stopped = false;
    if (!failure(small).empty() || !small.received)
    {
        ratio = !failure(small).empty() ? failure(small) : "small size stopped";
        stopped = true;
    }
    else
    {
        big = measure(shape, large, options);
        const double floorMs = std::max(small.report.bestMs, 1e-3);
        if (!failure(big).empty() && big.received)
        {
            ratio = failure(big);
        }
        else if (big.timedOut || big.memoryOut)
        {
            // A load the limit cut short took at least what the watch saw; counted, at the rate callgrind
            // ran the small one.
            const double atLeast = big.received ? std::max(big.report.bestMs, big.seconds * 1e3) : big.seconds * 1e3;
            value = options.instructions ? big.seconds * 1e3 / std::max(small.report.firstMs, 1e-3) : atLeast / floorMs;
            char text[96];
            if (big.memoryOut)
                std::snprintf(text, sizeof(text), ">%.0f (stopped at %ld MB after %.0f s)", value, big.rssMB,
                              big.seconds);
            else
                std::snprintf(text, sizeof(text), ">%.0f (stopped after %.0f s)", value, big.seconds);
            ratio = text;
            stopped = true;
        }
        else if (!failure(big).empty())
        {
            ratio = failure(big);
        }
        else
        {
            value = big.report.bestMs / floorMs;
            char text[32];
            std::snprintf(text, sizeof(text), "%.1f", value);
            ratio = text;
        }
    }

    const bool counted = options.instructions;
    auto timeOf = [counted](const Outcome& o) {
        if (!o.received || o.timedOut || o.memoryOut)
            return std::string("-");
        return counted ? msText(o.report.bestMs / 1e6) : msText(o.report.bestMs);
    };
    const bool firstAndPeak = big.received && !counted;
    // Memory of loads that ran to their end, under no valgrind: its own memory would be most of it.
    const bool memory = firstAndPeak && !stopped && failure(big).empty() && small.received;
    double memoryRatio = 0;
    std::string above = "-";
    std::string memoryText = "-";
    if (memory)
    {
        memoryRatio = static_cast<double>(aboveBaseKB(big)) / static_cast<double>(aboveBaseKB(small));
        char text[64];
        std::snprintf(text, sizeof(text), "%.1f / %.1f", aboveBaseKB(small) / 1024.0, aboveBaseKB(big) / 1024.0);
        above = text;
        std::snprintf(text, sizeof(text), "%.1f", memoryRatio);
        memoryText = text;
    }
    std::string row = "| " + shape.reader + " | " + shape.name + " | " + thousands(shape.small) + " / " +
                      thousands(large) + " " + shape.unit + " | " + bytesText(small.report.bytes) + " / " +
                      bytesText(big.report.bytes) + " | " + timeOf(small) + " / " + timeOf(big) + " | " + ratio +
                      " | " + (firstAndPeak ? msText(big.report.firstMs) : std::string("-")) + " | " +
                      (firstAndPeak ? std::to_string(big.report.peakKB / 1024) : std::string("-")) + " | " + above +
                      " | " + memoryText + " |";
    // A valid file logs nothing: say what was logged.
    const Outcome& logged = big.report.errors > 0 ? big : small;
    if (logged.report.errors > 0)
        row += " " + std::to_string(logged.report.errors) + " errors logged, the first: " + logged.report.note;
    std::printf("%s\n", row.c_str());
    std::fflush(stdout);
    return {row, value, memoryRatio, stopped};
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--filter" && hasValue)
            options.filter = argv[++i];
        else if (arg == "--limit" && hasValue)
            options.limitSeconds = std::atof(argv[++i]);
        else if (arg == "--memory" && hasValue)
            options.memoryMB = std::atol(argv[++i]);
        else if (arg == "--scale" && hasValue)
            options.scale = std::atof(argv[++i]);
        else if (arg == "--size" && hasValue)
            options.size = std::strtoul(argv[++i], nullptr, 10);
        else if (arg == "--instructions")
            options.instructions = true;
        else if (arg == "--report-fd" && hasValue)
            options.reportFd = std::atoi(argv[++i]);
        else if (arg == "--count-one-load")
            options.countOneLoad = true;
        else if (arg == "--list")
            options.list = true;
        else
        {
            std::fprintf(stderr,
                         "usage: %s [--filter text] [--limit seconds (60)] [--memory MB (4000)] [--scale factor (1)]\n"
                         "          [--instructions] [--size n] [--list]\n"
                         "  --filter runs the shapes whose \"reader: shape\" contains the text (or is it)\n"
                         "  --scale multiplies every shape's two sizes\n"
                         "  --instructions runs each size under valgrind's callgrind and compares the\n"
                         "         instructions of one load after a first (the limit then counts callgrind's time)\n"
                         "  --size runs the first shape the filter picks at that size in this process, without\n"
                         "         limits (for a profiler or a debugger)\n",
                         argv[0]);
            return false;
        }
    }
#ifndef GAMEPLAY_SCALING_CALLGRIND
    if (options.instructions || options.countOneLoad)
    {
        std::fprintf(stderr, "%s: built without valgrind/callgrind.h, so it cannot count instructions\n", argv[0]);
        return false;
    }
#endif
    return options.limitSeconds > 0 && options.memoryMB > 0 && options.scale > 0;
}

}

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return 2;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("ALSOFT_DRIVERS", "null", 1);

    std::vector<Shape> shapes;
    addPropertyShapes(shapes);
    addMaterialShapes(shapes);
    addAnimationShapes(shapes);
    addParticleShapes(shapes);
    addPhysicsShapes(shapes);
    addBundleShapes(shapes);
    addSceneFileShapes(shapes);
    addTmxShapes(shapes);
    addThemeShapes(shapes);
    addFormShapes(shapes);
    addFontShapes(shapes);
    addAgentShapes(shapes);
    addSkinShapes(shapes);
    addWalkShapes(shapes);

    // A filter that is a shape's whole name picks that shape alone.
    std::vector<const Shape*> chosen;
    for (const Shape& shape : shapes)
    {
        const std::string name = shape.reader + ": " + shape.name;
        if (name == options.filter)
        {
            chosen.assign(1, &shape);
            break;
        }
        if (name.find(options.filter) != std::string::npos)
            chosen.push_back(&shape);
    }
    if (options.list)
    {
        for (const Shape* shape : chosen)
            std::printf("%s: %s (%s %s)\n", shape->reader.c_str(), shape->name.c_str(),
                        thousands(shape->small).c_str(), shape->unit.c_str());
        return 0;
    }

    if (options.size > 0)
    {
        if (chosen.empty())
            return 2;
        const Shape& shape = *chosen.front();
        std::string folder = (std::filesystem::temp_directory_path() / "gameplay-scaling-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return 2;
        const int fd = options.reportFd;
        const Report report = timeLoads(shape, static_cast<unsigned int>(options.size), folder + "/",
                                        options.countOneLoad, [fd](const Report& sent) {
                                            if (fd >= 0)
                                                sendTo(fd, sent);
                                        });
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::printf("%s: %s: %lu %s, %s: first %s ms, best %s ms of %d loads, peak %.1f MB above a base of %.1f "
                    "MB%s%s\n",
                    shape.reader.c_str(), shape.name.c_str(), options.size, shape.unit.c_str(),
                    bytesText(report.bytes).c_str(), msText(report.firstMs).c_str(), msText(report.bestMs).c_str(),
                    report.runs, (report.peakKB - report.baseKB) / 1024.0, report.baseKB / 1024.0,
                    report.failed ? ", failed: " : "", report.failed ? report.note : "");
        return report.failed ? 1 : 0;
    }

    std::printf("| reader | shape | sizes | bytes | %s | ratio | first load of the large (ms) | peak of the "
                "large (MB) | memory above the base (MB) | memory ratio |\n|---|---|---|---|---|---|---|---|---|---|\n",
                options.instructions ? "instructions of a load (millions)" : "CPU ms");
    std::vector<Row> rows;
    for (const Shape* shape : chosen)
        rows.push_back(measureShape(*shape, options));

    std::vector<const Row*> over;
    for (const Row& row : rows)
    {
        if (row.stopped || row.ratio > 12 || row.memoryRatio > 12)
            over.push_back(&row);
    }
    std::printf("\n%zu of %zu shapes over a ratio of 12 (time or memory) or not measured:\n", over.size(),
                rows.size());
    for (const Row* row : over)
        std::printf("%s\n", row->text.c_str());
    return over.empty() ? 0 : 1;
}
