// Calling engine members from a Lua loop through the generated bindings,
// beside the same loop calling hand-written raw Lua C API functions that do
// the same checks, in the same process and script state.
//
// Vector3:dot takes an object argument (count, type tests, the object
// itself through luaL_checkudata, the argument's metatable against the
// class's, the call, a number pushed); Node:getId takes none (a string
// pushed). Each benchmark iteration runs a compiled Lua loop of 1,000 calls.
//
// Freeing collision objects while a script keeps many collision pairs (of
// other objects), beside freeing them with none kept: what a script keeps
// of an object goes with it, and a free costs only what it clears.
#include "BenchGame.h"
#include "KeptWorld.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionShape.h"
#include "scene/Node.h"
#include "script/ScriptController.h"
#include "script/ScriptUtil.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>
#include <vector>

using namespace gameplay;

namespace
{

constexpr int CALLS = 1000;

void* checkedInstance(lua_State* state, int index, const char* type)
{
    if (!lua_getmetatable(state, index))
        return nullptr;
    luaL_getmetatable(state, type);
    const bool same = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return same ? static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, index))->instance : nullptr;
}

int rawDot(lua_State* state)
{
    if (lua_gettop(state) != 2)
        return luaL_error(state, "Invalid number of parameters (expected 2).");
    if (lua_type(state, 1) != LUA_TUSERDATA ||
        (lua_type(state, 2) != LUA_TUSERDATA && lua_type(state, 2) != LUA_TNIL))
        return luaL_error(state, "rawDot - Failed to match the given parameters to a valid function signature.");
    Vector3* self =
        static_cast<Vector3*>(static_cast<ScriptUtil::LuaObject*>(luaL_checkudata(state, 1, "Vector3"))->instance);
    const Vector3* other = lua_type(state, 2) == LUA_TUSERDATA
                               ? static_cast<const Vector3*>(checkedInstance(state, 2, "Vector3"))
                               : nullptr;
    if (!self || !other)
        return luaL_error(state, "Failed to convert parameter 1 to type 'Vector3'.");
    lua_pushnumber(state, self->dot(*other));
    return 1;
}

int rawGetId(lua_State* state)
{
    if (lua_gettop(state) != 1)
        return luaL_error(state, "Invalid number of parameters (expected 1).");
    if (lua_type(state, 1) != LUA_TUSERDATA)
        return luaL_error(state, "rawGetId - Failed to match the given parameters to a valid function signature.");
    Node* self = static_cast<Node*>(static_cast<ScriptUtil::LuaObject*>(luaL_checkudata(state, 1, "Node"))->instance);
    if (!self)
        return luaL_error(state, "rawGetId - Failed to match the given parameters to a valid function signature.");
    lua_pushstring(state, self->getId());
    return 1;
}

// The script state with the objects and loops, the raw functions beside the generated members.
lua_State* scriptState()
{
    lua_State* state = bench::headlessGame()->getScriptController()->getLuaState();
    lua_getglobal(state, "loopDot");
    const bool ready = lua_isfunction(state, -1);
    lua_pop(state, 1);
    if (!ready)
    {
        luaL_getmetatable(state, "Vector3");
        lua_pushcfunction(state, rawDot);
        lua_setfield(state, -2, "rawDot");
        luaL_getmetatable(state, "Node");
        lua_pushcfunction(state, rawGetId);
        lua_setfield(state, -2, "rawGetId");
        lua_pop(state, 2);
        luaL_dostring(state, "v, w, node = Vector3.new(1, 2, 3), Vector3.new(4, 5, 6), Node.create('bench')\n"
                             "function loopDot(n) local v, w, s = v, w, 0 for i = 1, n do s = s + v:dot(w) end "
                             "return s end\n"
                             "function loopRawDot(n) local v, w, s = v, w, 0 for i = 1, n do s = s + v:rawDot(w) end "
                             "return s end\n"
                             "function loopGetId(n) local node, s = node for i = 1, n do s = node:getId() end "
                             "return s end\n"
                             "function loopRawGetId(n) local node, s = node for i = 1, n do s = node:rawGetId() end "
                             "return s end\n");
    }
    return state;
}

void runLoop(benchmark::State& state, const char* loop)
{
    lua_State* lua = scriptState();
    for (auto _ : state)
    {
        lua_getglobal(lua, loop);
        lua_pushinteger(lua, CALLS);
        if (lua_pcall(lua, 1, 1, 0) != LUA_OK)
        {
            state.SkipWithError(lua_tostring(lua, -1));
            lua_pop(lua, 1);
            return;
        }
        lua_pop(lua, 1);
    }
    state.SetItemsProcessed(state.iterations() * CALLS);
}

void BM_ScriptVector3Dot_Generated(benchmark::State& state)
{
    runLoop(state, "loopDot");
}
BENCHMARK(BM_ScriptVector3Dot_Generated);

void BM_ScriptVector3Dot_LuaApi(benchmark::State& state)
{
    runLoop(state, "loopRawDot");
}
BENCHMARK(BM_ScriptVector3Dot_LuaApi);

void BM_ScriptNodeGetId_Generated(benchmark::State& state)
{
    runLoop(state, "loopGetId");
}
BENCHMARK(BM_ScriptNodeGetId_Generated);

void BM_ScriptNodeGetId_LuaApi(benchmark::State& state)
{
    runLoop(state, "loopRawGetId");
}
BENCHMARK(BM_ScriptNodeGetId_LuaApi);

constexpr int FREED_OBJECTS = 1000;
constexpr int KEPT_PAIRS = 100000;

// KEPT collision pairs of two objects, kept by the script of the headless
// game (in its globals keptNodes and keptPairs) while the world lives.
template <int KEPT>
struct KeptPairs
{
    KeptPairs()
    {
        if (!bench::instanceGame())
        {
            error = "the headless game is not the game instance";
            return;
        }
        lua_State* lua = bench::headlessGame()->getScriptController()->getLuaState();
        const std::string keep =
            "local a, b = Node.create('a'), Node.create('b') a:setTranslation(0, 100, 0) b:setTranslation(0, 200, 0) "
            "keptNodes = {a, b} keptPairs = {} "
            "for _, n in ipairs(keptNodes) do n:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(1)) "
            "end local objectA, objectB = a:getCollisionObject(), b:getCollisionObject() "
            "for i = 1, " +
            std::to_string(KEPT) + " do keptPairs[i] = PhysicsCollisionObject.CollisionPair.new(objectA, objectB) end";
        if (luaL_dostring(lua, keep.c_str()) != LUA_OK)
        {
            error = lua_tostring(lua, -1);
            lua_pop(lua, 1);
        }
    }

    ~KeptPairs()
    {
        luaL_dostring(bench::headlessGame()->getScriptController()->getLuaState(),
                      "keptNodes = nil keptPairs = nil collectgarbage()");
    }

    bool ready() const { return true; }

    std::string error;
};

// Each iteration frees FREED_OBJECTS nodes with a ghost object each (made outside the timing) while the
// script keeps KEPT collision pairs of two other objects.
template <int KEPT>
void freeCollisionObjects(benchmark::State& state)
{
    KeptPairs<KEPT>* kept = bench::keptWorld<KeptPairs<KEPT>>(state, "");
    if (!kept->error.empty())
    {
        state.SkipWithError(kept->error.c_str());
        return;
    }
    std::vector<Node*> nodes(FREED_OBJECTS);
    const PhysicsCollisionShape::Definition sphere = PhysicsCollisionShape::sphere(1.0f);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Apart from each other, so the world has no overlapping pairs to clean up.
        bool made = true;
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            Node*& node = nodes[i];
            node = Node::create("freed");
            node->setTranslation(static_cast<float>(i % 32) * 4.0f, 0.0f, static_cast<float>(i / 32) * 4.0f);
            made = node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, sphere) && made;
        }
        if (!made)
        {
            for (Node* node : nodes)
                node->release();
            state.SkipWithError("a ghost object was not made");
            return;
        }
        state.ResumeTiming();
        for (Node* node : nodes)
            node->release();
    }
    state.SetItemsProcessed(state.iterations() * FREED_OBJECTS);
}

void BM_FreeCollisionObjectsWithKeptPairs(benchmark::State& state)
{
    freeCollisionObjects<KEPT_PAIRS>(state);
}
BENCHMARK(BM_FreeCollisionObjectsWithKeptPairs)->Unit(benchmark::kMicrosecond);

void BM_FreeCollisionObjects(benchmark::State& state)
{
    freeCollisionObjects<0>(state);
}
BENCHMARK(BM_FreeCollisionObjects)->Unit(benchmark::kMicrosecond);

}
