#include "CallDescription.h"
#include "CallProgram.h"
#include "CallWorld.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

using gameplay::caller::CallDescription;
using gameplay::caller::CallEntry;
using gameplay::caller::CallProgram;
using gameplay::caller::CallWorld;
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

}
