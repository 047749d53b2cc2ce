// Prints whether a script error raised inside a native function unwinds that
// function's frame, running its destructors: the C++ build of Lua throws, the
// C build jumps over the frame (and whatever it should have freed leaks).
#include "gameplay.h"

#include <lua.hpp>

#include <cstdio>

namespace
{

bool unwound = false;

struct Sentinel
{
    ~Sentinel() { unwound = true; }
};

int raiseError(lua_State* state)
{
    Sentinel sentinel;
    return luaL_error(state, "raised inside a native frame");
}

}

class OwnLuaGame : public gameplay::Game
{
protected:
    void initialize() override
    {
        lua_State* state = getScriptController()->getLuaState();
        lua_pushcfunction(state, raiseError);
        const int status = lua_pcall(state, 0, 0, 0);
        if (status != LUA_OK)
            lua_pop(state, 1);
        const bool caught = status == LUA_ERRRUN;
        std::printf("script error %s, native frame %s\n", caught ? "caught" : "not caught",
                    unwound ? "unwound" : "skipped");
        std::fflush(stdout);
    }
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

static OwnLuaGame game;
