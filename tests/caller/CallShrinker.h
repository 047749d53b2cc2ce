#ifndef GAMEPLAY_CALLER_CALLSHRINKER_H_
#define GAMEPLAY_CALLER_CALLSHRINKER_H_

#include <functional>
#include <string>
#include <vector>

namespace gameplay
{
namespace caller
{

/**
 * Shrinks a failing program by deleting and retrying: runs of lines, halving
 * the run's length down to single lines, then the statements of a function's
 * line (those between "; "), each kept out while the program still fails.
 * fails reruns a candidate (in a subprocess where a failure ends the process)
 * and says whether it fails the same way.
 */
class CallShrinker
{
public:
    using Fails = std::function<bool(const std::vector<std::string>&)>;

    explicit CallShrinker(Fails fails) : _fails(std::move(fails)) {}

    /** The smallest program found that still fails; lines itself when nothing can go. */
    std::vector<std::string> shrink(std::vector<std::string> lines);

    /** How many candidates were run. */
    size_t tries() const { return _tries; }

private:
    bool fails(const std::vector<std::string>& lines);
    bool deleteRuns(std::vector<std::string>& lines);
    bool deleteStatements(std::vector<std::string>& lines);

    Fails _fails;
    size_t _tries = 0;
};

}
}

#endif
