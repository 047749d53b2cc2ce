// Calling a script function from native code beside the raw Lua C API in the
// same process and script state.
//
// The function is a global of two arguments that returns their sum: ours is
// executeFunction<int> with the signature "ii"; the reference is
// lua_getglobal, two pushes, lua_pcall, reading the result and popping it.
//
// With an object argument, a node handed to a global that reads nothing of
// it: ours is executeFunction<void> with "<Node>" (a script object holding a
// reference on the node, handed again at the next call while it lives);
// the reference pushes a userdata of the pointer with the node's metatable,
// found by name, and calls it. The "NewNode" pair hands a new node each call.
#include "BenchGame.h"
#include "scene/Node.h"
#include "script/ScriptController.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

using namespace gameplay;

namespace
{

ScriptController* scripts()
{
    ScriptController* controller = bench::headlessGame()->getScriptController();
    lua_State* state = controller->getLuaState();
    lua_getglobal(state, "add");
    const bool defined = lua_isfunction(state, -1);
    lua_pop(state, 1);
    if (!defined)
        luaL_dostring(state, "function add(a, b) return a + b end function take(node) end");
    return controller;
}

void BM_ExecuteFunction_Ours(benchmark::State& state)
{
    ScriptController* controller = scripts();
    int i = 0;
    long sum = 0;
    for (auto _ : state)
    {
        sum += controller->executeFunction<int>("add", "ii", i, 2);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ExecuteFunction_Ours);

void BM_ExecuteFunction_LuaApi(benchmark::State& state)
{
    lua_State* lua = scripts()->getLuaState();
    int i = 0;
    long sum = 0;
    for (auto _ : state)
    {
        lua_getglobal(lua, "add");
        lua_pushinteger(lua, i);
        lua_pushinteger(lua, 2);
        if (lua_pcall(lua, 2, 1, 0) == LUA_OK)
            sum += static_cast<long>(lua_tointeger(lua, -1));
        lua_pop(lua, 1);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ExecuteFunction_LuaApi);

void BM_ExecuteFunctionNode_Ours(benchmark::State& state)
{
    ScriptController* controller = scripts();
    Node* node = Node::create("bench");
    for (auto _ : state)
        controller->executeFunction<void>("take", "<Node>", node);
    node->release();
}
BENCHMARK(BM_ExecuteFunctionNode_Ours);

void BM_ExecuteFunctionNode_LuaApi(benchmark::State& state)
{
    lua_State* lua = scripts()->getLuaState();
    Node* node = Node::create("bench");
    for (auto _ : state)
    {
        lua_getglobal(lua, "take");
        *static_cast<Node**>(lua_newuserdata(lua, sizeof(Node*))) = node;
        luaL_setmetatable(lua, "Node");
        if (lua_pcall(lua, 1, 0, 0) != LUA_OK)
            lua_pop(lua, 1);
    }
    node->release();
}
BENCHMARK(BM_ExecuteFunctionNode_LuaApi);

// A node the script has no object of yet, a new one at each call: ours makes
// and keeps a script object holding a reference (the collector gives it
// back, which frees the node); the reference frees the node after the call.
void BM_ExecuteFunctionNewNode_Ours(benchmark::State& state)
{
    ScriptController* controller = scripts();
    for (auto _ : state)
    {
        Node* node = Node::create("bench");
        controller->executeFunction<void>("take", "<Node>", node);
        node->release();
    }
}
BENCHMARK(BM_ExecuteFunctionNewNode_Ours);

void BM_ExecuteFunctionNewNode_LuaApi(benchmark::State& state)
{
    lua_State* lua = scripts()->getLuaState();
    for (auto _ : state)
    {
        Node* node = Node::create("bench");
        lua_getglobal(lua, "take");
        *static_cast<Node**>(lua_newuserdata(lua, sizeof(Node*))) = node;
        luaL_setmetatable(lua, "Node");
        if (lua_pcall(lua, 1, 0, 0) != LUA_OK)
            lua_pop(lua, 1);
        node->release();
    }
}
BENCHMARK(BM_ExecuteFunctionNewNode_LuaApi);

}
