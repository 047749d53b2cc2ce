// Random scene pairs (RandomScenePair) through RandomSceneCheck for as long
// as one wants, each pair in a child process of its own: a sanitizer's
// report ends the process it happens in. A failing pair is shrunk by
// delete-and-retry, each try in a child too, keeping what still fails the
// same way (the same fault kind, or the same sanitizer report at the same
// function); the small pair that is left is printed and saved.
//
//   random_scenes [--from SEED] [--step K] [--count N] [--minutes M] [--out DIR] [--shrink no]
//                 [--limit SECONDS]
//
// Seeds go from SEED (default 1) in steps of K (default 1), so that K runs
// side by side share out the seeds; the run stops after N pairs or M minutes
// (default 10 minutes), whichever comes first. A pair whose check runs longer
// than SECONDS of CPU time (default 10; 0 for no limit) fails as a "timeout", with the
// stack where it was, and is shrunk like any other failure, each try with
// the same limit. Shrunk pairs go to DIR (default: the current folder) as
// random-scene-<seed>.txt. A pair too big for the walked load of the check
// is skipped: said, counted, and neither passed nor failed. Exits 1 when a
// pair failed.
#include "RandomSceneCheck.h"
#include "RandomScenePair.h"
#include "ProcessClock.h"
#include "TimeLimit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using gameplay::test::RandomSceneCheck;
using gameplay::test::RandomScenePair;
using gameplay::test::ChildDeadline;
using gameplay::test::TimeLimit;

namespace
{

// Seconds a pair's check may take when it has no limit of its own: the runner's deadline.
constexpr unsigned int SECONDS_PER_PAIR = 120;
// What a child may take beyond its pairs' own limits: its start and the leak checker's scan at its exit.
constexpr unsigned int SECONDS_TO_SPARE = 60;

struct Outcome
{
    bool passed = true;
    // What a smaller pair must show to count as the same failure.
    std::string signature;
    // The faults, or the sanitizer's report.
    std::string report;
    // The outline of the pair as checked, when asked for.
    std::string outline;
    // The pairs, by their place in the batch, too big to check.
    std::vector<size_t> skipped;
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The kind of a sanitizer's report and the first function of ours on its stack.
std::string sanitizerSignature(const std::string& report)
{
    std::string kind = "crash";
    const char* const kinds[] = {"ERROR: AddressSanitizer: ", "ERROR: LeakSanitizer: ", "runtime error: "};
    for (const char* k : kinds)
    {
        const size_t at = report.find(k);
        if (at == std::string::npos)
            continue;
        const size_t begin = at + std::strlen(k);
        kind = report.substr(begin, report.find_first_of(" \n", begin) - begin);
        break;
    }
    // Which allocation a leak report lists first changes as a pair shrinks.
    if (kind == "detected")
        return "leak";
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t in = line.find(" in gameplay::");
        if (line.find("    #") != 0 || in == std::string::npos || line.find("gameplay::test::") != std::string::npos)
            continue;
        const size_t begin = in + 4;
        return kind + " in " + line.substr(begin, line.find('(', begin) - begin);
    }
    return kind;
}

// Checks the loadable forms of count pairs in a child process, one after the other, up to the first that
// fails: failedAt tells which. With describe, the child also writes the outline of the pair and its trees.
// Without leaks, the child skips the leak check at its exit (a scan of all its memory, the most of a short try).
// Each pair may take limit seconds (0: no limit).
Outcome tryPairs(const std::function<RandomScenePair(size_t)>& pairAt, size_t count, bool describe, bool leaks,
                 unsigned int limit, size_t& failedAt)
{
    std::string folder = (std::filesystem::temp_directory_path() / "random-scenes-XXXXXX").string();
    if (!mkdtemp(folder.data()))
    {
        std::perror("random_scenes: mkdtemp");
        std::exit(2);
    }
    const std::string faultsPath = folder + "/faults";
    const std::string stderrPath = folder + "/stderr";
    const std::string outlinePath = folder + "/outline";
    const std::string progressPath = folder + "/progress";
    const std::string skippedPath = folder + "/skipped";
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
    {
        std::perror("random_scenes: fork");
        std::exit(2);
    }
    if (child == 0)
    {
        if (!std::freopen(stderrPath.c_str(), "w", stderr))
            _exit(2);
        for (size_t i = 0; i < count; ++i)
        {
            // Before the check, which a sanitizer may end.
            std::ofstream(progressPath) << i;
            std::vector<RandomSceneCheck::Fault> faults;
            {
                // Not over the leak scan at the exit.
                const TimeLimit timeLimit(limit, "timeout: the pair's check ran past its time limit\n");
                bool tooBig = false;
                const RandomScenePair loadable = RandomSceneCheck::loadable(pairAt(i), &tooBig);
                if (describe)
                    std::ofstream(outlinePath) << loadable.outline();
                std::string trees;
                if (!tooBig)
                    faults = RandomSceneCheck::check(loadable, &trees);
                if (describe)
                    std::ofstream(outlinePath, std::ios::app) << trees;
                if (tooBig || RandomSceneCheck::tooBig(faults))
                {
                    std::ofstream(skippedPath, std::ios::app) << i << "\n";
                    continue;
                }
            }
            if (faults.empty())
                continue;
            std::ofstream out(faultsPath);
            for (const RandomSceneCheck::Fault& fault : faults)
                out << fault.kind << "\n" << fault.text << "\n";
            out.close();
            if (!leaks)
                _exit(3);
            std::exit(3);
        }
        if (!leaks)
            _exit(0);
        std::exit(0);
    }

    // Most tries take some milliseconds: the waits grow from one. The child's own limits end a pair that runs
    // over; this deadline, past them all, ends a child that hangs anyway (in its leak scan, or without a limit).
    int status = 0;
    bool hung = true;
    const long perPair = limit ? limit : SECONDS_PER_PAIR;
    const ChildDeadline deadline(child, double(perPair * static_cast<long>(count) + SECONDS_TO_SPARE));
    for (int pause = 1; !deadline.passed(); pause = std::min(pause * 2, 50))
    {
        if (waitpid(child, &status, WNOHANG) == child)
        {
            hung = false;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    if (hung)
    {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }

    Outcome outcome;
    const std::string faults = readFile(faultsPath);
    const std::string errors = readFile(stderrPath);
    if (hung || TimeLimit::timedOut(status))
    {
        outcome.passed = false;
        outcome.signature = "timeout";
        outcome.report = "the check ran over " + std::to_string(perPair) + " s a pair\n" + errors;
    }
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
    {
        outcome.passed = false;
        outcome.signature = faults.substr(0, faults.find('\n'));
        outcome.report = faults;
    }
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        // A leak found at exit comes after the last pair, which passed: the batch is tried again pair by pair.
        outcome.passed = false;
        outcome.signature = sanitizerSignature(errors);
        outcome.report = errors + faults;
    }
    failedAt = static_cast<size_t>(std::strtoull(readFile(progressPath).c_str(), nullptr, 10));
    outcome.outline = readFile(outlinePath);
    std::istringstream skipped(readFile(skippedPath));
    for (size_t i = 0; skipped >> i;)
        outcome.skipped.push_back(i);
    for (const std::string& path : {outlinePath, faultsPath, stderrPath, progressPath, skippedPath})
        std::remove(path.c_str());
    rmdir(folder.c_str());
    return outcome;
}

Outcome tryPair(const RandomScenePair& pair, bool describe, bool leaks, unsigned int limit)
{
    size_t failedAt = 0;
    return tryPairs([&pair](size_t) { return pair; }, 1, describe, leaks, limit, failedAt);
}

bool isLeak(const std::string& signature)
{
    return signature == "leak";
}

// Delete-and-retry: each smaller pair that fails the same way replaces the pair, until none does.
RandomScenePair shrink(RandomScenePair pair, const std::string& signature, unsigned int limit, unsigned int& tries)
{
    size_t from = 0;
    for (bool smaller = true; smaller;)
    {
        smaller = false;
        const std::vector<RandomScenePair> candidates = pair.smaller();
        for (size_t k = 0; k < candidates.size(); ++k)
        {
            // Where the last step left off first: the parts before it were tried already.
            const RandomScenePair& candidate = candidates[(from + k) % candidates.size()];
            ++tries;
            const Outcome outcome = tryPair(candidate, false, isLeak(signature), limit);
            if (!outcome.passed && outcome.signature == signature)
            {
                pair = candidate;
                from = (from + k) % candidates.size();
                smaller = true;
                break;
            }
        }
    }
    return pair;
}

}

int main(int argc, char** argv)
{
    uint32_t from = 1;
    uint32_t step = 1;
    uint64_t count = UINT64_MAX;
    double minutes = 10;
    std::string out = ".";
    bool shrinking = true;
    // A pair's check takes some 0.1 s under the sanitizers.
    unsigned int limit = 10;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        if (option == "--from")
            from = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        else if (option == "--step")
            step = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
        else if (option == "--count")
            count = std::strtoull(value, nullptr, 10);
        else if (option == "--minutes")
            minutes = std::strtod(value, nullptr);
        else if (option == "--out")
            out = value;
        else if (option == "--shrink")
            shrinking = std::strcmp(value, "no") != 0;
        else if (option == "--limit")
            limit = static_cast<unsigned int>(std::strtoul(value, nullptr, 10));
        else
        {
            std::fprintf(stderr, "random_scenes: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (argc % 2 == 0 || step == 0)
    {
        std::fprintf(stderr,
                     "usage: random_scenes [--from SEED] [--step K] [--count N] [--minutes M] [--out DIR] "
                     "[--shrink no] [--limit SECONDS]\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto elapsedMinutes = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 60.0;
    };
    uint64_t ran = 0;
    unsigned int failed = 0;
    unsigned int skipped = 0;
    // Pairs go to a child in batches: a process for each would cost more than most pairs.
    const uint64_t BATCH = 50;
    while (ran < count && elapsedMinutes() < minutes)
    {
        const uint64_t base = ran;
        const auto seedAt = [&](size_t i) { return static_cast<uint32_t>(from + (base + i) * step); };
        const auto pairAt = [&](size_t i) { return RandomScenePair::generate(seedAt(i)); };
        const size_t batch = static_cast<size_t>(std::min(BATCH, count - ran));
        size_t failedAt = 0;
        Outcome outcome = tryPairs(pairAt, batch, false, true, limit, failedAt);
        // The pairs skipped before the one the batch ends at; those after it run again.
        const auto noteSkipped = [&](size_t end) {
            for (size_t i : outcome.skipped)
            {
                if (i >= end)
                    continue;
                ++skipped;
                std::printf("random_scenes: seed %u %s\n", seedAt(i), RandomSceneCheck::TOO_BIG);
            }
        };
        if (outcome.passed)
        {
            noteSkipped(batch);
            ran += batch;
            if (ran / 1000 != base / 1000)
                std::printf("random_scenes: %llu pairs, %u failed, %u skipped, %.1f min\n",
                            static_cast<unsigned long long>(ran), failed, skipped, elapsedMinutes());
            continue;
        }
        // The pair the batch stopped at, alone; a fault it does not show alone (a leak the check at exit
        // found) belongs to the first of the batch that shows it alone.
        size_t at = failedAt;
        Outcome alone = tryPair(pairAt(at), false, true, limit);
        for (size_t i = 0; alone.passed && i < batch; ++i)
        {
            at = i;
            alone = tryPair(pairAt(i), false, true, limit);
        }
        ++failed;
        noteSkipped(alone.passed ? batch : at);
        if (alone.passed)
        {
            std::printf("random_scenes: seeds %u to %u fail only together: %s\n%s\n", seedAt(0), seedAt(batch - 1),
                        outcome.signature.c_str(), outcome.report.c_str());
            ran += batch;
            continue;
        }
        ran = base + at + 1;
        const uint32_t seed = seedAt(at);
        if (!shrinking)
        {
            std::printf("random_scenes: seed %u fails: %s\n", seed, alone.signature.c_str());
            continue;
        }
        std::printf("random_scenes: seed %u fails: %s\n%s\n", seed, alone.signature.c_str(), alone.report.c_str());
        unsigned int tries = 0;
        const RandomScenePair pair = pairAt(at);
        const RandomScenePair small = shrink(pair, alone.signature, limit, tries);
        const Outcome shrunk = tryPair(small, true, true, limit);
        const std::string text = "seed " + std::to_string(seed) + ": " + alone.signature + " (shrunk from " +
                                 std::to_string(pair.partCount()) + " parts to " +
                                 std::to_string(small.partCount()) + " in " + std::to_string(tries) + " tries)\n" +
                                 shrunk.report + "\n" + shrunk.outline;
        std::printf("random_scenes: %s\n", text.c_str());
        std::fflush(stdout);
        std::ofstream(out + "/random-scene-" + std::to_string(seed) + ".txt") << text;
    }
    std::printf("random_scenes: %llu pairs from seed %u in steps of %u, %u failed, %u %s, %.1f min\n",
                static_cast<unsigned long long>(ran), from, step, failed, skipped, RandomSceneCheck::TOO_BIG,
                elapsedMinutes());
    return failed ? 1 : 0;
}
