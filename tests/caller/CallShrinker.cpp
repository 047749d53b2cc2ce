/*
 * Cuts a failing program down by trial: each candidate goes through fails(), which counts it and
 * asks the caller's callback, and a deletion stays only on a yes. shrink() repeats both passes,
 * whole lines and statements within lines, until a round removes nothing, because one deletion can
 * make another possible. The passes edit the same vector, so each starts from what the other left.
 */
#include "CallShrinker.h"

namespace gameplay
{
namespace caller
{

namespace
{

const std::string SEPARATOR = "; ";

std::vector<std::string> split(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = line.find(SEPARATOR); at != std::string::npos; at = line.find(SEPARATOR, start))
    {
        parts.push_back(line.substr(start, at - start));
        start = at + SEPARATOR.size();
    }
    parts.push_back(line.substr(start));
    return parts;
}

std::string join(const std::vector<std::string>& parts)
{
    std::string line;
    for (size_t i = 0; i < parts.size(); ++i)
        line += (i ? SEPARATOR : "") + parts[i];
    return line;
}

}

// The single | runs both passes in each round, where || would skip the statements whenever a run
// of lines had gone.
std::vector<std::string> CallShrinker::shrink(std::vector<std::string> lines)
{
    // Until neither kind of deletion takes anything away.
    while (deleteRuns(lines) | deleteStatements(lines))
    {
    }
    return lines;
}

bool CallShrinker::fails(const std::vector<std::string>& lines)
{
    ++_tries;
    return _fails(lines);
}

bool CallShrinker::deleteRuns(std::vector<std::string>& lines)
{
    bool shrunk = false;
    // Ten lines are tried in runs of 5, 2 and 1; a program of one line gives length 0 and is left
    // alone.
    for (size_t length = lines.size() / 2; length >= 1; length /= 2)
    {
        for (size_t start = 0; start + length <= lines.size();)
        {
            std::vector<std::string> candidate(lines.begin(), lines.begin() + static_cast<long>(start));
            candidate.insert(candidate.end(), lines.begin() + static_cast<long>(start + length), lines.end());
            if (fails(candidate))
            {
                // start stays where it is, since the lines after the deleted run have moved into
                // its place.
                lines.swap(candidate);
                shrunk = true;
            }
            else
                start += length;
        }
    }
    return shrunk;
}

bool CallShrinker::deleteStatements(std::vector<std::string>& lines)
{
    bool shrunk = false;
    for (std::string& line : lines)
    {
        std::vector<std::string> parts = split(line);
        // The first part opens the function and the last closes it.
        for (size_t i = 1; i + 1 < parts.size();)
        {
            std::vector<std::string> fewer = parts;
            fewer.erase(fewer.begin() + static_cast<long>(i));
            const std::string kept = line;
            // The line is changed in place because fails() needs the whole program; kept puts it
            // back when the statement turns out to be needed.
            line = join(fewer);
            if (fails(lines))
            {
                parts.swap(fewer);
                shrunk = true;
            }
            else
            {
                line = kept;
                ++i;
            }
        }
    }
    return shrunk;
}

}
}
