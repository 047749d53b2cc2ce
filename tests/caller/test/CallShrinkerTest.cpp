/*
 * Runs CallShrinker on small programs, each with its own failure condition, and compares what is
 * left with the expected lines. The conditions look only at the text, so no script runs.
 */
#include "CallShrinker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using gameplay::caller::CallShrinker;

namespace
{

bool has(const std::vector<std::string>& lines, const std::string& wanted)
{
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// What stays of a program that fails only while the lines (or the statements in a line) that matter are in it.
TEST(CallShrinkerTest, KeepsOnlyWhatTheFailureNeeds)
{
    const struct
    {
        const char* what;
        std::vector<std::string> lines;
        // True means the given lines still fail, so what was taken out was not needed.
        std::function<bool(const std::vector<std::string>&)> fails;
        std::vector<std::string> shrunk;
    } rows[] = {
        {"two lines far apart",
         {"a", "b", "c", "d", "e", "f", "g", "h", "i"},
         [](const std::vector<std::string>& lines) { return has(lines, "b") && has(lines, "h"); },
         {"b", "h"}},
        {"lines in order only",
         {"make", "x", "use", "y", "make"},
         [](const std::vector<std::string>& lines) {
             // The search for "use" starts at the first "make", so a "make" after it does not
             // count: of the two in this row, only the first can stay.
             const auto make = std::find(lines.begin(), lines.end(), "make");
             return make != lines.end() && std::find(make, lines.end(), "use") != lines.end();
         },
         {"make", "use"}},
        {"one statement of a function",
         {"a", "function f1(a1); v1 = a1; keep(); other(); return true; end", "b"},
         [](const std::vector<std::string>& lines) {
             // Looks inside the lines, so statements around keep() can go. The function's opening
             // and its end are expected to stay, though the condition does not ask for them.
             return std::any_of(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.find("keep()") != std::string::npos; });
         },
         {"function f1(a1); keep(); end"}},
        {"nothing can go", {"a", "b"},
         [](const std::vector<std::string>& lines) { return lines.size() == 2; }, {"a", "b"}},
    };
    for (const auto& row : rows)
    {
        CallShrinker shrinker(row.fails);
        EXPECT_EQ(row.shrunk, shrinker.shrink(row.lines)) << row.what;
        EXPECT_GT(shrinker.tries(), 0u) << row.what;
    }
}

}
