// Prints which Lua libraries the process loaded, and whether a script error
// raised inside a native function unwinds that function's frame, running its
// destructors: the C++ build of Lua throws, the C build jumps over the frame
// (and whatever it should have freed leaks). A controller that refused its
// state prints that instead.
#include "gameplay.h"

#include <lua.hpp>

#include <link.h>

#include <cstdio>
#include <cstring>
#include <string>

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

int noteLua(dl_phdr_info* info, size_t, void* data)
{
    std::string& loaded = *static_cast<std::string*>(data);
    for (const char* name : {"liblua5.2.so", "liblua5.2-c++.so"})
    {
        const char* base = std::strrchr(info->dlpi_name, '/');
        if (base && std::strncmp(base + 1, name, std::strlen(name)) == 0)
            loaded += std::string(" ") + name;
    }
    return 0;
}

}

class OwnLuaGame : public gameplay::Game
{
protected:
    void initialize() override
    {
        std::string loaded;
        dl_iterate_phdr(noteLua, &loaded);
        std::printf("loaded:%s\n", loaded.c_str());
        lua_State* state = getScriptController()->getLuaState();
        if (!state)
        {
            std::printf("script error refused, no script state\n");
            std::fflush(stdout);
            return;
        }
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
