/*
 * Turns the list text and the annotation text into a BindingList, and answers which function
 * results a script owns. Both texts go through forEachLine, which cuts comments, splits a line
 * into words and hands them to a callback that sorts them into the fields of the list. The
 * annotations are read only after the whole list text was accepted. A callback that cannot place a
 * line sets error and returns false, which ends the reading; what earlier lines added stays in the
 * list. isOwned later runs the stored patterns through matchesPattern.
 */
#include "BindingList.h"

#include <sstream>

namespace bindgen
{

namespace
{

// Calls take(lineNumber, words) for each line that has words; stops at the first false.
template <typename Take>
bool forEachLine(const std::string& text, Take take)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line))
    {
        // Counts blank and comment lines too, so the number in an error message is the line's
        // position in the file, starting at 1.
        ++number;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        std::istringstream words(line);
        std::vector<std::string> parts;
        std::string word;
        while (words >> word)
            parts.push_back(word);
        // Lines without words never reach take, so the callbacks may read words[0] without a
        // check.
        if (!parts.empty() && !take(number, parts))
            return false;
    }
    return true;
}

}

bool matchesPattern(const std::string& pattern, const std::string& text)
{
    // Iterative wildcard match: remember the last '*' and retry from there.
    size_t p = 0, t = 0, star = std::string::npos, mark = 0;
    while (t < text.size())
    {
        // Tested before the literal comparison, so a '*' in the pattern is a wildcard even where
        // the text itself has a '*'.
        if (p < pattern.size() && pattern[p] == '*')
        {
            star = p++;
            mark = t;
        }
        else if (p < pattern.size() && pattern[p] == text[t])
        {
            ++p;
            ++t;
        }
        else if (star != std::string::npos)
        {
            // Lets the last '*' swallow one more character and tries again. With "a*bc" on "abbc"
            // the star first matches nothing, 'c' fails against the second 'b', and the retry from
            // mark 2 matches "bc".
            p = star + 1;
            t = ++mark;
        }
        else
            return false;
    }
    // The text is used up: stars left over match the empty run, anything else left over means the
    // text was too short.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool BindingList::isOwned(const std::string& function, bool isStatic) const
{
    for (const auto& pattern : owned)
    {
        if ((!pattern.second || isStatic) && matchesPattern(pattern.first, function))
            return true;
    }
    return false;
}

bool readBindingList(const std::string& listText, const std::string& annotationText, BindingList& list,
                     std::string& error)
{
    const bool listRead = forEachLine(listText, [&](int number, const std::vector<std::string>& words) {
        if (words.size() == 2 && words[0] == "class")
            list.classes.push_back(words[1]);
        else if (words.size() == 2 && words[0] == "enum")
            list.enums.push_back(words[1]);
        else if (words.size() == 2 && words[0] == "function")
            list.functions.push_back(words[1]);
        else
        {
            error = "list line " + std::to_string(number) + ": expected 'class NAME', 'enum NAME' or 'function NAME'";
            return false;
        }
        return true;
    });
    if (!listRead)
        return false;

    return forEachLine(annotationText, [&](int number, const std::vector<std::string>& words) {
        const std::string& verb = words[0];
        const auto rest = [&](size_t from) { return std::vector<std::string>(words.begin() + from, words.end()); };
        if (verb == "pending" && words.size() >= 2)
        {
            for (const std::string& name : rest(1))
                list.pending.insert(name);
        }
        else if (verb == "owned" && words.size() >= 2)
        {
            const bool staticOnly = words[1] == "static";
            for (const std::string& pattern : rest(staticOnly ? 2 : 1))
                list.owned.emplace_back(pattern, staticOnly);
        }
        else if ((verb == "only" || verb == "own" || verb == "hide") && words.size() >= 3)
        {
            // Several lines for one class add up in its set, and a repeated name changes nothing.
            auto& view = verb == "only" ? list.only : verb == "own" ? list.own : list.hide;
            for (const std::string& name : rest(2))
                view[words[1]].insert(name);
        }
        else if (verb == "fixed" && words.size() >= 3 && words[1].find("::") != std::string::npos)
        {
            // Assigns instead of adding: a second "fixed" line for the same method replaces the
            // values of the first.
            list.fixed[words[1]] = rest(2);
        }
        else if ((verb == "keeps" || verb == "gives" || verb == "lent" || verb == "needs" || verb == "tracked") &&
                 words.size() >= 2)
        {
            // needs is the last choice only because the condition above admits just these five
            // verbs; a new verb has to be added in both places.
            auto& names = verb == "keeps"     ? list.keeps
                          : verb == "gives"   ? list.gives
                          : verb == "lent"    ? list.lent
                          : verb == "tracked" ? list.tracked
                                              : list.needs;
            for (const std::string& name : rest(1))
                names.insert(name);
        }
        else if (verb == "readonly" && words.size() >= 2)
        {
            for (const std::string& name : rest(1))
                list.readonly.insert(name);
        }
        else if (verb == "owner" && words.size() == 3)
        {
            list.owners[words[1]] = words[2];
        }
        else if ((verb == "takes" || verb == "requires") && words.size() >= 3 &&
                 words[1].find("::") != std::string::npos)
        {
            auto& parameters = verb == "takes" ? list.takes : list.requires;
            for (const std::string& name : rest(2))
                parameters[words[1]].insert(name);
        }
        else if ((verb == "reads" || verb == "writes" || verb == "index") && words.size() >= 4 &&
                 words[1].find("::") != std::string::npos)
        {
            auto& sized = verb == "reads" ? list.reads : verb == "writes" ? list.writes : list.index;
            // Puts the expression back together with single blanks: "reads A::b data n * 2" stores
            // "n * 2" for parameter data of A::b.
            std::string count;
            for (const std::string& word : rest(3))
                count += (count.empty() ? "" : " ") + word;
            sized[words[1]][words[2]] = count;
        }
        else
        {
            // Known verbs end up here as well when they have too few words or lack the "::" they
            // need; the verb itself is not counted.
            error = "annotation line " + std::to_string(number) + ": cannot read '" + verb + "' with " +
                    std::to_string(words.size() - 1) + " words";
            return false;
        }
        return true;
    });
}

}
