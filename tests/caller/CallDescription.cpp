/*
 * Turns the line-based description of what scripts can call into classes, enumerations and
 * entries, and answers lookups on them. readFile() loads the text and read() splits it line by
 * line into words, with parseType() turning each type word into a ScriptType. Names are checked
 * across lines once the last line is in, so an entry may name a class that a later line describes.
 * The lookups use what read() filled in and mean something only after it returned true, as a
 * failed read leaves part of the data in place.
 */
#include "CallDescription.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace gameplay
{
namespace caller
{

namespace
{

// Splits at runs of white space, so no word is empty and a blank line gives no words; read()
// relies on both when it looks at word[0][0].
std::vector<std::string> words(const std::string& line)
{
    std::vector<std::string> result;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        result.push_back(word);
    return result;
}

// "unsigned_int" is the description's one word for "unsigned int".
std::string spaced(std::string name)
{
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// Tries the prefixes first, then the plain words, and takes what is left as a C number type. One
// word can differ by side: "object:Node" is OBJECT for a parameter and BORROWED for a result. type
// is written only when the word is accepted.
bool parseType(const std::string& word, bool result, ScriptType& type)
{
    static const struct
    {
        const char* prefix;
        ScriptType::Kind kind;
        bool parameter;
        bool result;
    } KINDS[] = {
        {"enum:", ScriptType::ENUM, true, true},         {"object:", ScriptType::OBJECT, true, false},
        {"object!:", ScriptType::REQUIRED, true, false}, {"taken:", ScriptType::TAKEN, true, false},
        {"numbers:", ScriptType::NUMBERS, true, true},   {"reads:", ScriptType::READS, true, false},
        {"writes:", ScriptType::WRITES, true, false},    {"index:", ScriptType::INDEX, true, false},
        {"owned:", ScriptType::OWNED, false, true},      {"copy:", ScriptType::COPY, false, true},
    };
    // A result "object:" is borrowed.
    if (result && word.compare(0, 7, "object:") == 0 && word.size() > 7)
    {
        type.kind = ScriptType::BORROWED;
        type.name = word.substr(7);
        return true;
    }
    for (const auto& kind : KINDS)
    {
        const std::string prefix = kind.prefix;
        if (word.compare(0, prefix.size(), prefix) != 0)
            continue;
        // A known prefix with no name, or on the wrong side of the arrow, is refused here:
        // "owned:Node" as a parameter gives false at once.
        if (word.size() == prefix.size() || !(result ? kind.result : kind.parameter))
            return false;
        type.kind = kind.kind;
        type.name = word.substr(prefix.size());
        // Number types are one word in the description; class names have no '_'.
        if (type.kind == ScriptType::NUMBERS || type.kind == ScriptType::INDEX || type.kind == ScriptType::READS ||
            type.kind == ScriptType::WRITES)
            type.name = spaced(type.name);
        return true;
    }
    if (word == "bool")
        type.kind = ScriptType::BOOL;
    else if (word == "text")
        type.kind = ScriptType::TEXT;
    else if (word == "text?" && !result)
        type.kind = ScriptType::NULLABLE_TEXT;
    else if (word == "void" && result)
        type.kind = ScriptType::VOID;
    else if (word.find_first_of(":?=") == std::string::npos)
    {
        // A word without ':', '?' or '=' is taken as a number type, so "unsigned_int" gives the
        // name "unsigned int", while a misspelt prefix such as "enums:Key" fails below.
        type.kind = ScriptType::NUMBER;
        type.name = spaced(word);
    }
    else
        return false;
    return true;
}

}

// A READS type gives false even when its elements are objects of a class; that is told by looking
// its name up among the classes.
bool ScriptType::isObject() const
{
    switch (kind)
    {
    case OBJECT:
    case REQUIRED:
    case TAKEN:
    case OWNED:
    case COPY:
    case BORROWED:
        return true;
    default:
        return false;
    }
}

bool ScriptType::isInteger() const
{
    return (kind == NUMBER || kind == INDEX || kind == NUMBERS || kind == READS || kind == WRITES) &&
           name != "float" && name != "double";
}

bool CallDescription::read(const std::string& text, std::string& error)
{
    _classes.clear();
    _enums.clear();
    _entries.clear();
    std::istringstream in(text);
    std::string line;
    // The count goes up in the loop header, so blank lines and '#' lines, which are skipped, still
    // count and an error names the right line of the text.
    for (int number = 1; std::getline(in, line); ++number)
    {
        const std::vector<std::string> word = words(line);
        if (word.empty() || word[0][0] == '#')
            continue;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why + ": " + line;
            return false;
        };
        if (word[0] == "class")
        {
            if (word.size() < 3)
                return fail("a class needs a name and a path");
            CallClass described;
            described.name = word[1];
            described.path = word[2];
            size_t i = 3;
            // Flags run up to a lone ":" and the words after it are the bases. In "class Joint
            // Joint ref : Node Transform" the loop stops at i = 4 and the bases are words 5 and 6.
            // Without a ":" i ends at the word count and bases stay empty.
            for (; i < word.size() && word[i] != ":"; ++i)
            {
                if (word[i] == "ref")
                    described.ref = true;
                else if (word[i] == "value")
                    described.value = true;
                else if (word[i] == "tracked")
                    described.tracked = true;
                else if (word[i] == "lent")
                    described.lent = true;
                else if (word[i] == "abstract")
                    described.abstract = true;
                else
                    return fail("unknown class flag '" + word[i] + "'");
            }
            if (i < word.size())
                described.bases.assign(word.begin() + static_cast<long>(i) + 1, word.end());
            _classes[described.name] = described;
            continue;
        }
        if (word[0] == "enum")
        {
            if (word.size() < 3)
                return fail("an enumeration needs a name and enumerators");
            _enums[word[1]].assign(word.begin() + 2, word.end());
            continue;
        }
        CallEntry entry;
        size_t next = 1;
        if (word[0] == "new" && word.size() >= 2)
        {
            entry.kind = CallEntry::CONSTRUCTOR;
            entry.className = word[1];
            next = 2;
        }
        else if ((word[0] == "static" || word[0] == "member") && word.size() >= 3)
        {
            entry.kind = word[0] == "static" ? CallEntry::STATIC : CallEntry::MEMBER;
            entry.className = word[1];
            entry.name = word[2];
            next = 3;
        }
        else if (word[0] == "function" && word.size() >= 2)
        {
            entry.name = word[1];
            next = 2;
        }
        else
            return fail("not a class, enumeration or entry");
        for (; next < word.size() && word[next] != "->"; ++next)
        {
            // Only the first '=' splits: "key=enum:Keyboard::Key" gives the name "key" and the
            // type word "enum:Keyboard::Key". An empty name is refused.
            const size_t equals = word[next].find('=');
            CallParameter parameter;
            if (equals == std::string::npos || equals == 0 ||
                !parseType(word[next].substr(equals + 1), false, parameter.type))
                return fail("bad parameter '" + word[next] + "'");
            parameter.name = word[next].substr(0, equals);
            entry.parameters.push_back(parameter);
        }
        // Exactly one word must follow the arrow. With no arrow next equals the word count, so the
        // first test fails the line before word[next + 1] could reach past the end.
        if (next + 2 != word.size() || !parseType(word[next + 1], true, entry.result))
            return fail("an entry ends with '-> RESULT'");
        _entries.push_back(entry);
    }
    // Every class an entry or a base names must be described.
    const auto known = [this](const ScriptType& type) { return !type.isObject() || _classes.count(type.name); };
    for (const auto& described : _classes)
    {
        for (const std::string& base : described.second.bases)
        {
            if (!_classes.count(base))
            {
                error = "class " + described.first + " passes as " + base + ", which is not described";
                return false;
            }
        }
    }
    for (const CallEntry& entry : _entries)
    {
        // A FUNCTION belongs to no class, so its className is not looked up.
        bool ok = known(entry.result) && (entry.kind == CallEntry::FUNCTION || _classes.count(entry.className));
        for (const CallParameter& parameter : entry.parameters)
        {
            ok = ok && known(parameter.type) &&
                 (parameter.type.kind != ScriptType::ENUM || _enums.count(parameter.type.name));
        }
        if (!ok)
        {
            error = "an entry of " + entry.className + "." + entry.name + " names a class or enumeration not described";
            return false;
        }
    }
    return true;
}

bool CallDescription::readFile(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        error = "cannot read '" + path + "'";
        return false;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    return read(contents.str(), error);
}

// The pointer leads into the map and holds until the next read(), which clears it; the same goes
// for findClass().
const std::vector<std::string>* CallDescription::enumerators(const std::string& name) const
{
    const auto found = _enums.find(name);
    return found == _enums.end() ? nullptr : &found->second;
}

const CallClass* CallDescription::findClass(const std::string& name) const
{
    const auto found = _classes.find(name);
    return found == _classes.end() ? nullptr : &found->second;
}

// Looks at one level only: bases must list every class an object passes as, ancestors of ancestors
// included. A class that is not described passes only as itself.
bool CallDescription::passesAs(const std::string& derived, const std::string& base) const
{
    if (derived == base)
        return true;
    const CallClass* described = findClass(derived);
    return described && std::find(described->bases.begin(), described->bases.end(), base) != described->bases.end();
}

}
}
