/*
 * Plays and stops an audio source from Lua, checking both the sound and the states the script
 * sees. The script collects these in one global string, which a single comparison checks at the
 * end, order included.
 */
#include "AudioFixture.h"
#include "script/ScriptController.h"

#include <gtest/gtest.h>

#include <lua.hpp>

namespace gameplay
{
namespace test
{
namespace
{

class AudioScriptTest : public AudioFixture
{
};

// A script plays a source through its bindings; its state crosses as the state's name.
TEST_F(AudioScriptTest, AScriptPlaysAndStopsASource)
{
    // 44100 frames give a full second, so the unlooped tone is not used up early.
    files.write("tone.wav", toneWav(44100, 1));
    ScriptController* scripts = game->getScriptController();
    lua_State* state = scripts->getLuaState();
    ASSERT_EQ(LUA_OK, luaL_dostring(state, "source = AudioSource.create('tone.wav') states = source:getState() "
                                           "source:setGain(0.5) source:play() states = states .. ' ' .. source:getState()"))
        << lua_tostring(state, -1);
    EXPECT_GT(listen().both(), AUDIBLE);
    // Clearing the global and forcing a collection lets Lua drop its source while the context is
    // still alive.
    ASSERT_EQ(LUA_OK, luaL_dostring(state, "source:stop() states = states .. ' ' .. source:getState() .. ' ' .. "
                                           "source:getGain() source = nil collectgarbage()"))
        << lua_tostring(state, -1);
    EXPECT_STREQ("INITIAL PLAYING STOPPED 0.5", scripts->getString("states"));
    skip(256);
    EXPECT_LT(listen().both(), SILENT);
}

}
}
}
