#include "CallRunner.h"

#include "CallProgram.h"
#include "CallWorld.h"
#include "TestGame.h"
#include "TimeLimit.h"

#include "app/Game.h"
#include "app/Platform.h"
#include "core/Logger.h"
#include "input/Gamepad.h"
#include "script/ScriptController.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

// A message a script makes is the script's to free (AIMessage.destroy, or sendMessage takes it over): the class
// has no collector, so a program that drops one leaks it, and the texts its parameters hold. (The leak checker
// reads this from whichever program links the runner.)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:lua_AIMessage_static_create\nleak:lua_AIMessage_setString\n";
}

namespace gameplay
{
namespace caller
{

namespace
{

// Instructions a whole program may run, counted in steps of the hook.
constexpr int HOOK_STEP = 1000;
constexpr long INSTRUCTION_BUDGET = 20000000;
constexpr unsigned int PAD_HANDLE = 7;
constexpr int FINAL_FRAMES = 3;

long __instructions = 0;

void countInstructions(lua_State* state, lua_Debug*)
{
    __instructions += HOOK_STEP;
    if (__instructions > INSTRUCTION_BUDGET)
        luaL_error(state, "instruction budget spent");
}

void dropLog(Logger::Level, const char*)
{
}

void printLog(Logger::Level, const char* message)
{
    fputs(message, stderr);
}

// Folders of their own with each file linked: a shader a program fails to
// compile gets its ".err" file beside the link, not in the source tree.
bool mirrorFolder(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    fs::create_directory(to, failed);
    for (fs::recursive_directory_iterator entry(from, failed), end; !failed && entry != end; entry.increment(failed))
    {
        const fs::path target = fs::path(to) / fs::relative(entry->path(), from, failed);
        if (failed)
            break;
        if (entry->is_directory(failed))
            fs::create_directory(target, failed);
        else
            fs::create_symlink(fs::absolute(entry->path(), failed), target, failed);
    }
    return !failed;
}

// Game:exit from a program: the shutdown a platform would begin, without ending the process.
void exitToShutdown(int)
{
    Platform::shutdownInternal();
}

// A program may ask for a sleep of days: the call is what is tried, not the wait.
void noSleep(long)
{
}

class CallerGame : public Game
{
protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

// A program's run: its game, its clock and where its lines have got to.
class Run
{
public:
    Run(const std::vector<std::string>& lines, bool verbose, bool trace)
        : _lines(lines), _verbose(verbose), _trace(trace)
    {
    }

    void play()
    {
        if (!start())
            return;
        for (size_t i = 0; i < _lines.size(); ++i)
        {
            if (_trace)
                fprintf(stderr, "line %zu: %s\n", i, _lines[i].c_str());
            if (!step(_lines[i]))
                return;
        }
        if (_trace)
            fprintf(stderr, "line %zu: (the last frames and the shutdown)\n", _lines.size());
        for (int i = 0; i < FINAL_FRAMES; ++i)
            frame(16.0);
        Platform::shutdownInternal();
    }

private:
    bool start()
    {
        if (_game.run() != 0)
            return false;
        __instructions = 0;
        lua_State* state = scripts();
        if (!state)
            return false;
        lua_sethook(state, &countInstructions, LUA_MASKCOUNT, HOOK_STEP);
        for (const std::string& line : _lines)
        {
            if (line == CallProgram::WORLD_END)
                break;
            if (!step(line))
                return false;
        }
        return true;
    }

    lua_State* scripts()
    {
        ScriptController* controller = _game.getScriptController();
        return controller ? controller->getLuaState() : nullptr;
    }

    // Runs a line; false when the game cannot go on.
    bool step(const std::string& line)
    {
        quiet();
        if (line.compare(0, 2, "--") == 0)
            return act(line);
        lua_State* state = scripts();
        if (!state)
            return restart();
        const std::string chunk = "function __line()\n" + line + "\nend";
        if (luaL_loadbuffer(state, chunk.data(), chunk.size(), "=line") != LUA_OK || lua_pcall(state, 0, 0, 0) != LUA_OK)
        {
            lua_settop(state, 0);
            return true;
        }
        _game.getScriptController()->executeFunction<void>("__line");
        // A line that shut the game down (Game:exit) leaves it to run again.
        if (_game.getState() == Game::UNINITIALIZED)
            return restart();
        return true;
    }

    bool act(const std::string& line)
    {
        const std::string frameMark = CallProgram::FRAME;
        if (line.compare(0, frameMark.size(), frameMark) == 0)
            frame(std::atof(line.c_str() + frameMark.size()));
        else if (line == CallProgram::RESTART)
        {
            Platform::shutdownInternal();
            return restart();
        }
        else if (line == CallProgram::PAD)
        {
            if (_padConnected)
                Platform::gamepadEventDisconnectedInternal(PAD_HANDLE);
            else
                Platform::gamepadEventConnectedInternal(PAD_HANDLE, 4, 2, 0, 1, 2, "Maker", "Pad");
            _padConnected = !_padConnected;
        }
        if (_game.getState() == Game::UNINITIALIZED)
            return restart();
        return true;
    }

    void frame(double ms)
    {
        // A clock that does not move forwards stands still.
        if (ms > 0.0 && ms < 1000.0)
            _clock.advance(ms);
        _game.frame();
    }

    // Each run again makes the world; a program that shuts down over and over ends.
    bool restart()
    {
        if (++_restarts > 8)
            return false;
        if (_game.getState() != Game::UNINITIALIZED)
            Platform::shutdownInternal();
        return start();
    }

    // A program may route the log to its own functions (Logger.set): it goes back to the runner's.
    void quiet()
    {
        for (Logger::Level level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
            Logger::set(level, _verbose ? &printLog : &dropLog);
    }

    const std::vector<std::string>& _lines;
    bool _verbose;
    bool _trace;
    test::TestClock _clock;
    CallerGame _game;
    bool _padConnected = false;
    int _restarts = 0;
};

}

CallRunner::CallRunner(const std::string& resources)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    _gl.reset(new test::GLContext(64, 64));
    if (!_gl->isValid())
    {
        _error = "no GL context: " + _gl->error();
        return;
    }
    _files.reset(new test::TempDir());
    if (!mirrorFolder(resources, _files->path() + "res") || !CallWorld::writeFiles(_files->path(), resources))
    {
        _error = "cannot write the programs' files into " + _files->path();
        return;
    }
    Platform::setExitFunctionForTesting(&exitToShutdown);
    Platform::setSleepFunctionForTesting(&noSleep);
    Platform::setDisplaySize(64, 64);
}

CallRunner::~CallRunner()
{
    Platform::setExitFunctionForTesting(nullptr);
    Platform::setSleepFunctionForTesting(nullptr);
}

void CallRunner::run(const std::vector<std::string>& lines)
{
    if (!_error.empty())
        return;
    {
        const test::TimeLimit limit(_timeLimit, "timeout: the program ran past its time limit\n");
        Run run(lines, _verbose, _trace);
        run.play();
        Gamepad::clear();
    }
    for (Logger::Level level : {Logger::LEVEL_INFO, Logger::LEVEL_WARN, Logger::LEVEL_ERROR})
        Logger::set(level, static_cast<Logger::LogFunction>(nullptr));
}

}
}
