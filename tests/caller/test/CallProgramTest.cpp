#include "CallDescription.h"
#include "CallProgram.h"
#include "CallWorld.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cctype>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

using gameplay::caller::CallDescription;
using gameplay::caller::CallEntry;
using gameplay::caller::CallProgram;
using gameplay::caller::CallWorld;
using gameplay::caller::ScriptType;
using gameplay::caller::SeededChoices;

namespace
{

constexpr size_t STEPS = 100;

class CallProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(description.readFile(SCRIPT_CALLER_DESCRIPTION, error)) << error;
    }

    std::vector<std::string> program(uint64_t seed)
    {
        SeededChoices choices(seed);
        CallProgram writer(description, choices);
        return writer.write(CallWorld::standard(), STEPS);
    }

    CallDescription description;
};

TEST_F(CallProgramTest, ASeedGivesTheSameProgram)
{
    EXPECT_EQ(program(7), program(7));
    EXPECT_NE(program(7), program(8));
    const std::vector<std::string> lines = program(7);
    const std::vector<std::string>& world = CallWorld::standard().lines;
    ASSERT_GT(lines.size(), world.size() + 1);
    EXPECT_EQ(world, std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(world.size())));
    EXPECT_EQ(CallProgram::WORLD_END, lines[world.size()]);
}

// Each line stands alone as the body of a function, as the runner runs it: one the writer got wrong would
// only ever raise a syntax error, and call nothing.
TEST_F(CallProgramTest, EveryLineIsAScriptOfItsOwn)
{
    std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), lua_close);
    for (uint64_t seed = 1; seed <= 100; ++seed)
    {
        for (const std::string& line : program(seed))
        {
            const std::string chunk = "function __line()\n" + line + "\nend";
            EXPECT_EQ(LUA_OK, luaL_loadbuffer(state.get(), chunk.data(), chunk.size(), "line"))
                << "seed " << seed << ": " << line << "\n" << lua_tostring(state.get(), -1);
            lua_settop(state.get(), 0);
        }
    }
}

// The calls a line makes, as "Path.name(" and ":name(" (a member, whatever its object).
void addCalls(const std::string& line, std::set<std::string>& calls)
{
    for (size_t open = line.find('('); open != std::string::npos; open = line.find('(', open + 1))
    {
        size_t start = open;
        while (start > 0 && (std::isalnum(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '_' ||
                             line[start - 1] == '.' || line[start - 1] == ':'))
            --start;
        std::string callee = line.substr(start, open - start);
        const size_t colon = callee.rfind(':');
        if (colon != std::string::npos)
            callee = callee.substr(colon);
        calls.insert(callee + "(");
    }
}

// A sweep calls every constructor, static and global function, and every member of the classes the world
// holds objects of, once.
TEST_F(CallProgramTest, ASweepCallsEveryEntry)
{
    std::set<std::string> held;
    for (const auto& variable : CallWorld::standard().variables)
    {
        held.insert(variable.className);
        const auto& bases = description.findClass(variable.className)->bases;
        held.insert(bases.begin(), bases.end());
    }
    SeededChoices choices(1);
    CallProgram writer(description, choices);
    std::set<std::string> calls;
    for (const std::string& line : writer.sweep(CallWorld::standard(), false))
        addCalls(line, calls);
    std::set<std::string> missing;
    for (const CallEntry& entry : description.entries())
    {
        if (entry.kind == CallEntry::MEMBER && !held.count(entry.className))
            continue;
        const std::string call = CallProgram::callee(description, entry, "") + "(";
        if (!calls.count(call))
            missing.insert(call);
    }
    EXPECT_EQ(std::set<std::string>(), missing);
}

// The statements of a function's line ("function f1(a1, a2, a3, a4); ...; end"), without its first and last.
std::vector<std::string> statements(const std::string& line)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = line.find("; "); at != std::string::npos; at = line.find("; ", start))
    {
        parts.push_back(line.substr(start, at - start));
        start = at + 2;
    }
    if (parts.size() < 1)
        return {};
    return std::vector<std::string>(parts.begin() + 1, parts.end());
}

// The arguments of a call, the text between the brackets split at the commas outside brackets and quotes.
std::vector<std::string> callArguments(const std::string& text)
{
    std::vector<std::string> arguments;
    std::string current;
    int depth = 0;
    bool quoted = false;
    for (char c : text)
    {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && (c == '(' || c == '{'))
            ++depth;
        else if (!quoted && (c == ')' || c == '}'))
            --depth;
        if (!quoted && depth == 0 && c == ',')
        {
            arguments.push_back(current);
            current.clear();
            continue;
        }
        if (!(current.empty() && c == ' '))
            current += c;
    }
    if (!current.empty())
        arguments.push_back(current);
    return arguments;
}

// The text between the bracket at open and the one that closes it.
std::string bracketed(const std::string& text, size_t open)
{
    int depth = 0;
    bool quoted = false;
    for (size_t i = open; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && c == '(')
            ++depth;
        else if (!quoted && c == ')' && --depth == 0)
            return text.substr(open + 1, i - open - 1);
    }
    return "";
}

// What the re-entering functions of the CI's seeds do, read back from their text.
struct Reentering
{
    std::vector<std::string> illTyped;
    size_t onHanded = 0;  // members called on what the function was handed
    size_t onReached = 0; // members called on what it reached from that
    size_t handedOn = 0;  // what it was handed or reached, passed to a member of another object
};

// A re-entering function knows the class of what it was handed once it converts it, and of what it reaches;
// each member it calls on them is one of that class's, at that argument count, and each of them it passes is
// of a class the parameter takes.
void readFunction(const CallDescription& description, const std::map<std::string, std::string>& globals,
                  const std::string& line, Reentering& read)
{
    static const std::regex CONVERT(R"(^pcall\(convert, (a[1-4]), '(\w+)'\)$)");
    static const std::regex CALL(R"(^(?:local (r\d+) = (?:\w+ and )?|if \w+ then )?(\w+):(\w+)\()");
    static const std::regex HANDED(R"(^a[1-4]$)");
    std::map<std::string, std::string> kin;
    const auto classOf = [&](const std::string& name) {
        const auto found = kin.find(name);
        if (found != kin.end())
            return found->second;
        const auto global = globals.find(name);
        return global != globals.end() ? global->second : std::string();
    };
    for (const std::string& statement : statements(line))
    {
        std::smatch match;
        if (std::regex_match(statement, match, CONVERT))
        {
            kin[match[1]] = match[2];
            continue;
        }
        if (!std::regex_search(statement, match, CALL))
            continue;
        const std::string local = match[1], receiver = match[2], member = match[3];
        const std::string className = classOf(receiver);
        const bool isKin = kin.count(receiver) > 0;
        if (className.empty())
            continue;
        const std::vector<std::string> arguments =
            callArguments(bracketed(statement, static_cast<size_t>(match.position(0) + match.length(0) - 1)));
        const CallEntry* called = nullptr;
        for (const CallEntry& entry : description.entries())
        {
            if (entry.kind == CallEntry::MEMBER && entry.className == className && entry.name == member &&
                entry.parameters.size() == arguments.size())
            {
                bool fits = true;
                for (size_t i = 0; i < arguments.size(); ++i)
                {
                    const std::string passed = kin.count(arguments[i]) ? kin.at(arguments[i]) : "";
                    fits = fits && (passed.empty() || (entry.parameters[i].type.isObject() &&
                                                       description.passesAs(passed, entry.parameters[i].type.name)));
                }
                if (fits)
                    called = &entry;
            }
        }
        if (!called)
        {
            read.illTyped.push_back(className + " " + statement);
            continue;
        }
        if (!local.empty())
            kin[local] = called->result.name;
        if (isKin)
            ++(std::regex_match(receiver, HANDED) ? read.onHanded : read.onReached);
        for (const std::string& argument : arguments)
        {
            if (argument != receiver && kin.count(argument))
                ++read.handedOn;
        }
    }
}

// The functions the CI's seeds define re-enter what runs them: they call members of what they were handed and
// of what they reach from it, and pass those to other objects' members, each call one the class has.
TEST_F(CallProgramTest, ReenteringFunctionsCallMembersOfWhatTheyReach)
{
    std::map<std::string, std::string> globals;
    for (const auto& variable : CallWorld::standard().variables)
        globals[variable.name] = variable.className;
    Reentering read;
    for (uint64_t seed = 1; seed <= 50; ++seed)
    {
        for (const std::string& line : program(seed))
        {
            if (line.compare(0, 9, "function ") == 0)
                readFunction(description, globals, line, read);
        }
    }
    EXPECT_EQ(std::vector<std::string>(), read.illTyped);
    EXPECT_GT(read.onHanded, 0u);
    EXPECT_GT(read.onReached, 0u);
    EXPECT_GT(read.handedOn, 0u);
}

}
