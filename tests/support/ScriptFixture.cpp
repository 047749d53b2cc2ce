/*
 * Starts a game with its real scripts and checks script text by two traces: the global string that
 * note appends to, and the warnings logged. SetUp has to succeed first, because the other methods
 * use the state and controller it fetches. A call goes from runAsCall through the engine's
 * executeFunction into a pcall, so an error raised by the script becomes a note.
 */
#include "ScriptFixture.h"

#include "app/Platform.h"
#include "script/ScriptController.h"

#include "LogCapture.h"

#include <regex>

namespace gameplay
{
namespace test
{

static char __program[] = "/opt/racer/racer";
static char __option[] = "--level";
static char __value[] = "2";
char* ScriptFixture::ARGV[ScriptFixture::ARGC] = {__program, __option, __value};

ScriptFixture::ScriptFixture()
{
    // Done in the constructor so that the arguments are in place before SetUp runs the game.
    Platform::getArguments(&_previousArgc, &_previousArgv);
    Platform::setArguments(ARGC, ARGV);
}

ScriptFixture::~ScriptFixture()
{
    Platform::setArguments(_previousArgc, _previousArgv);
}

void ScriptFixture::SetUp()
{
    // Calls the game's own run, as GameFixture::run would attach a recorder that answers for
    // undefined globals.
    ASSERT_EQ(game->run(), 0);
    scripts = game->getScriptController();
    state = scripts->getLuaState();
    ASSERT_NE(state, nullptr);
    // select('#') counts nils, so note(nil, 1) adds "nil 1;". The extra parentheses around select
    // and gsub keep just their first result.
    lua("notes = ''\n"
        "function note(...)\n"
        "    local parts = {}\n"
        "    for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end\n"
        "    notes = notes .. table.concat(parts, ' ') .. ';'\n"
        "end\n"
        "function __runAsCall(chunk)\n"
        "    local ok, e = pcall(chunk)\n"
        "    if not ok then note('error', (tostring(e):gsub('^%[string \".-\"%]:%d+: ', ''))) end\n"
        "end\n");
}

std::string ScriptFixture::runAsCall(const std::string& script, std::string* warnings)
{
    // The line break before "end" keeps a trailing script comment from swallowing it.
    lua("function __call() __runAsCall(function()\n" + script + "\nend) end");
    LogCapture log;
    scripts->executeFunction<void>("__call");
    // Runs while log is still alive, so warnings from finalizers are collected with the rest.
    lua("collectgarbage()");
    if (warnings)
    {
        // "name -- [string "..."]:2: text" reads "name -- text".
        static const std::regex position("\\[string \".*?\"\\]:[0-9]+: ");
        warnings->clear();
        for (const std::string& warning : log.warnings())
            *warnings += (warnings->empty() ? "" : "\n") + std::regex_replace(warning, position, "");
    }
    return notes();
}

void ScriptFixture::expectRows(const CallRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        std::string warnings;
        // A mismatch does not stop the later rows. Globals that a row sets remain for the next
        // ones, as they share one state.
        EXPECT_EQ(rows[i].notes, runAsCall(rows[i].script, &warnings)) << rows[i].what;
        EXPECT_EQ(rows[i].warnings, warnings) << rows[i].what;
    }
}

void ScriptFixture::lua(const std::string& chunk)
{
    const int top = lua_gettop(state);
    if (luaL_dostring(state, chunk.c_str()) != LUA_OK)
        ADD_FAILURE() << "script error: " << lua_tostring(state, -1) << "\nin:\n" << chunk;
    // Drops the chunk's results or its error message, leaving the stack as it was.
    lua_settop(state, top);
}

std::string ScriptFixture::notes()
{
    const char* text = scripts->getString("notes");
    // Copied before the global is overwritten, so the result does not depend on the old string
    // staying alive.
    const std::string taken = text ? text : "";
    scripts->setString("notes", "");
    return taken;
}

}
}
