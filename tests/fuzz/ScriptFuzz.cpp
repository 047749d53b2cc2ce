// Runs its input as a Lua chunk in a running headless game with every
// generated binding, then a few frames, so that what the chunk registered
// (engine callbacks, script events, timed events, AI agents) is called back;
// the game then shuts down in order, which runs the "finalize" functions and
// closes the state. Each input starts a game of its own, so a report
// reproduces from its input alone.
//
// A count hook ends the chunk, and every script function the engine calls
// after it, once the input's instruction budget is spent; the state's
// allocator refuses memory past a limit. What would end the process, wait on
// standard input, reach outside the target's folder or lift the budget is
// taken away first: the os functions that touch the machine, io, loading
// native libraries, most of the debug library (confine); the game's exit
// does nothing.
#include "FuzzGame.h"
#include "FuzzLog.h"
#include "TempDir.h"

#include "app/Platform.h"
#include "core/FileSystem.h"
#include "script/ScriptController.h"

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

// Instructions a whole input may run (the chunk and everything the frames call), counted in steps.
constexpr int HOOK_STEP = 100;
constexpr long INSTRUCTION_BUDGET = 300000;
// Bytes the script state may grow by while an input runs.
constexpr long long MEMORY_LIMIT = 64ll << 20;
constexpr int FRAMES = 3;

struct Budget
{
    long instructions = 0;
    long long bytes = 0;
    lua_Alloc allocate = nullptr;
    void* allocateData = nullptr;
};

Budget budget;

void countInstructions(lua_State* state, lua_Debug*)
{
    budget.instructions += HOOK_STEP;
    if (budget.instructions > INSTRUCTION_BUDGET)
        luaL_error(state, "instruction budget spent");
}

// Lua passes a type tag as the old size of a new block.
void* limitedAllocate(void*, void* block, size_t oldSize, size_t newSize)
{
    const long long before = block ? static_cast<long long>(oldSize) : 0;
    const long long grows = static_cast<long long>(newSize) - before;
    if (newSize > 0 && grows > 0 && budget.bytes + grows > MEMORY_LIMIT)
        return nullptr;
    void* result = budget.allocate(budget.allocateData, block, oldSize, newSize);
    if (result || newSize == 0)
        budget.bytes += grows;
    return result;
}

// Sets table.field ("os", "exit") to nil, or the global table when field is null.
void removeGlobal(lua_State* state, const char* table, const char* field)
{
    if (!field)
    {
        lua_pushnil(state);
        lua_setglobal(state, table);
        return;
    }
    lua_getglobal(state, table);
    if (lua_istable(state, -1))
    {
        lua_pushnil(state);
        lua_setfield(state, -2, field);
    }
    lua_pop(state, 1);
}

// A script can take an engine object's collector away (strip its metatable,
// or a class's __gc): a leak, not a fault, but one that would stop the run.
// So the class metatables are out of reach (getmetatable gives false, the
// class tables lose __metatable), and of the debug library what stays is
// what cannot do that: debug.setmetatable gives an engine object another
// class (by its table, Node, or metatable), and the user values (which keep
// an owner alive) can be read and cut.
const char* const CONFINE_DEBUG =
    "do\n"
    "    local metatables, classes, seen = {}, {}, {}\n"
    "    local function walk(scope)\n"
    "        for _, value in pairs(scope) do\n"
    "            if type(value) == 'table' and not seen[value] and rawget(value, '__metatable') ~= nil then\n"
    "                seen[value] = true\n"
    "                local metatable = rawget(value, '__metatable')\n"
    "                metatables[metatable], classes[value] = true, metatable\n"
    "                rawset(value, '__metatable', nil)\n"
    "                walk(value)\n"
    "            end\n"
    "        end\n"
    "    end\n"
    "    walk(_G)\n"
    "    for metatable in pairs(metatables) do rawset(metatable, '__metatable', false) end\n"
    "    local set = debug.setmetatable\n"
    "    debug = {traceback = debug.traceback, getuservalue = debug.getuservalue,\n"
    "             setuservalue = debug.setuservalue}\n"
    "    function debug.setmetatable(value, metatable)\n"
    "        if type(value) == 'userdata' then\n"
    "            metatable = classes[metatable] or metatable\n"
    "            if not metatables[metatable] then error('an engine object takes a class') end\n"
    "        end\n"
    "        return set(value, metatable)\n"
    "    end\n"
    "end\n";

void confine(lua_State* state)
{
    static const char* const OS[] = {"exit", "execute", "remove", "rename", "tmpname", "getenv", "setlocale"};
    for (const char* name : OS)
        removeGlobal(state, "os", name);
    removeGlobal(state, "io", nullptr);
    removeGlobal(state, "package", "loadlib");
    // Only the Lua searchers stay: the preload table and the module path.
    lua_getglobal(state, "package");
    lua_getfield(state, -1, "searchers");
    if (lua_istable(state, -1))
    {
        for (int i = 3; i <= 4; ++i)
        {
            lua_pushnil(state);
            lua_rawseti(state, -2, i);
        }
    }
    lua_pop(state, 2);
    luaL_dostring(state, CONFINE_DEBUG);
    lua_settop(state, 0);
}

void ignoreExit(int)
{
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    gameplay::Platform::setExitFunctionForTesting(&ignoreExit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Every input: a script may have routed a log level to a script function (Logger.set).
    gameplay::fuzz::silenceLog();
    // Relative paths (dofile, loadScript, files the engine writes) stay in the target's folder.
    static gameplay::test::TempDir dir;
    (void)dir;

    gameplay::fuzz::FuzzGame game;
    game.run();
    gameplay::ScriptController* scripts = game.getScriptController();
    lua_State* state = scripts ? scripts->getLuaState() : nullptr;
    if (state)
    {
        budget = Budget();
        budget.allocate = lua_getallocf(state, &budget.allocateData);
        lua_setallocf(state, &limitedAllocate, nullptr);
        lua_sethook(state, &countInstructions, LUA_MASKCOUNT, HOOK_STEP);
        confine(state);

        if (luaL_loadbuffer(state, reinterpret_cast<const char*>(data), size, "=fuzz") == LUA_OK)
            lua_pcall(state, 0, 0, 0);
        lua_settop(state, 0);
        for (int i = 0; i < FRAMES; ++i)
            game.frame();
    }
    gameplay::Platform::shutdownInternal();
    gameplay::fuzz::silenceLog();
    return 0;
}
