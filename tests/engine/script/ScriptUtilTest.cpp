/*
 * Checks the helpers that bind native code to a script: class and library tables, constants, and
 * the reading of boolean and string arguments. The tests register small C functions, run script
 * lines that call them, and compare what the script passed to note with one expected string, in
 * which the values of a call are separated by spaces and closed by a semicolon. What a script
 * cannot show travels through two globals, __collected and __text, shared by the C functions and
 * the tests. Logged errors are read from a LogCapture made just before the calls it watches.
 */
#include "script/ScriptUtil.h"

#include "LogCapture.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::ScriptUtil;
using gameplay::test::LogCapture;
using gameplay::test::ScriptFixture;

namespace
{

using Strings = std::vector<std::string>;

class ScriptUtilTest : public ScriptFixture
{
};

// A bound class of the test's own: objects are counters.
int __collected = 0;

int counterNew(lua_State* state)
{
    ScriptUtil::LuaObject* object =
        static_cast<ScriptUtil::LuaObject*>(lua_newuserdata(state, sizeof(ScriptUtil::LuaObject)));
    object->instance = new int(0);
    object->owned = true;
    // registerClass has put this metatable in the registry under the class name. Attaching it is
    // what lets luaL_checkudata accept the object in counterAdd, and what makes the collector call
    // counterGc.
    luaL_getmetatable(state, "Counter");
    lua_setmetatable(state, -2);
    return 1;
}

int counterGc(lua_State* state)
{
    ScriptUtil::LuaObject* object = static_cast<ScriptUtil::LuaObject*>(luaL_checkudata(state, 1, "Counter"));
    if (object->owned)
        delete static_cast<int*>(object->instance);
    ++__collected;
    return 0;
}

int counterAdd(lua_State* state)
{
    ScriptUtil::LuaObject* object = static_cast<ScriptUtil::LuaObject*>(luaL_checkudata(state, 1, "Counter"));
    int* count = static_cast<int*>(object->instance);
    *count += static_cast<int>(luaL_checkinteger(state, 2));
    lua_pushinteger(state, *count);
    return 1;
}

int counterZero(lua_State* state)
{
    lua_pushinteger(state, 0);
    return 1;
}

TEST_F(ScriptUtilTest, RegisterClassMakesTheClassTableAndItsMetatable)
{
    const luaL_Reg members[] = {{"add", counterAdd}, {nullptr, nullptr}};
    const luaL_Reg statics[] = {{"zero", counterZero}, {nullptr, nullptr}};
    ScriptUtil::registerClass("Counter", members, counterNew, counterGc, statics);
    // The class lands in its scope as Counter.Step, without the scope's name in front, so Counter
    // has to be registered first. With no constructor given, Counter.Step.new reads as nil.
    ScriptUtil::registerClass("CounterStep", members, nullptr, nullptr, nullptr, {"Counter"});
    EXPECT_EQ(0, lua_gettop(state));

    // The counter is global to the file, so it starts from zero here; dropping c and collecting
    // must then finalize exactly one object.
    __collected = 0;
    lua("local c = Counter.new() c:add(2) note(c:add(3), Counter.zero()) "
        "note(Counter.__metatable == debug.getregistry().Counter, getmetatable(c) == Counter.__metatable) "
        "note(type(Counter.Step), Counter.Step.new, Counter.Step.__metatable == debug.getregistry().CounterStep) "
        "c = nil collectgarbage()");
    EXPECT_EQ("5 0;true true;table nil true;", notes());
    EXPECT_EQ(1, __collected);
}

int checkBool(lua_State* state)
{
    lua_pushboolean(state, ScriptUtil::luaCheckBool(state, 1));
    return 1;
}

TEST_F(ScriptUtilTest, LuaCheckBoolAcceptsOnlyBooleans)
{
    ScriptUtil::registerFunction("checkBool", checkBool);
    lua("note(checkBool(true), checkBool(false)) note(pcall(checkBool, 1)) note(pcall(checkBool, 'true'))");
    EXPECT_EQ("true false;false boolean expected, got number;false boolean expected, got string;", notes());
}

const char* __text = nullptr;

int readString(lua_State* state)
{
    __text = ScriptUtil::getString(1, lua_toboolean(state, 2) != 0);
    return 0;
}

TEST_F(ScriptUtilTest, GetStringGivesTheTextOfAStringArgument)
{
    ScriptUtil::registerFunction("readString", readString);
    // The text is the script's own; it stays valid while the script holds the string.
    lua("s = 'held text' readString(s, false)");
    EXPECT_STREQ("held text", __text);

    LogCapture log;
    lua("readString(nil, false)");
    EXPECT_EQ(nullptr, __text);
    EXPECT_TRUE(log.errors().empty());

    const char* const rejected[] = {"readString(nil, true)", "readString(5, false)", "readString({}, false)"};
    for (const char* call : rejected)
    {
        // A value getString cannot give, so that the null below shows the call ran and refused its
        // argument. The number 5 is refused too, although Lua would convert it to text.
        __text = "unchanged";
        lua(call);
        EXPECT_EQ(nullptr, __text) << call;
    }
    EXPECT_EQ(Strings(3, "getString -- Invalid string parameter (index = 1)."), log.errors());
}

TEST_F(ScriptUtilTest, LibrariesAndConstantsLandInTheirScopes)
{
    const luaL_Reg library[] = {{"zero", counterZero}, {nullptr, nullptr}};
    ScriptUtil::registerLibrary("tools", library);
    ScriptUtil::registerConstantBool("ready", true, {});
    ScriptUtil::registerConstantNumber("HALF", 0.5, {"tools"});
    ScriptUtil::registerConstantString("BEGIN", "BEGIN", {"AnimationClip", "Listener"});
    lua("note(tools.zero(), ready, tools.HALF, AnimationClip.Listener.BEGIN)");
    EXPECT_EQ("0 true 0.5 BEGIN;", notes());

    // A scope that is no table is reported, and nothing is set.
    LogCapture log;
    // tools.zero is a function and 'nothing' was never set, so neither can hold a member. The
    // stack must be level after these refusals as well.
    ScriptUtil::registerConstantNumber("X", 1, {"tools", "zero"});
    ScriptUtil::registerClass("ToolsNothing", nullptr, nullptr, nullptr, nullptr, {"nothing"});
    EXPECT_EQ((Strings{"registerConstant -- Scope 'zero' is not a table.",
                       "registerClass -- Scope 'nothing' is not a table."}),
              log.errors());
    EXPECT_EQ(0, lua_gettop(state));
}

}
