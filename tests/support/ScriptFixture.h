#ifndef GAMEPLAY_TEST_SCRIPTFIXTURE_H_
#define GAMEPLAY_TEST_SCRIPTFIXTURE_H_

#include "TestGame.h"

#include <lua.hpp>

#include <string>

namespace gameplay
{
namespace test
{

/**
 * A running headless game whose scripts are real: no recorder answers for
 * missing functions. Script files go into the resource folder with
 * files.write; lua() runs a chunk of script text directly. The script
 * "note" appends its arguments to the global text "notes", which notes()
 * reads and clears:
 *
 *     lua("function onTick(t) note('tick', t) end");
 *     scripts->registerCallback("update", "onTick");
 *     frame(16);
 *     EXPECT_EQ(notes(), "tick 16;");
 *
 * The process arguments are ARGV while the fixture lives.
 */
class ScriptFixture : public GameFixture
{
protected:
    static constexpr int ARGC = 3;
    static char* ARGV[ARGC];

    ScriptFixture();
    ~ScriptFixture() override;

    void SetUp() override;

    /** Runs script text; a failure fails the test with the script's error. */
    void lua(const std::string& chunk);

    /** The notes written since the last call, each "arg arg ...;". */
    std::string notes();

    /**
     * Runs script lines as a script function the engine calls (through
     * executeFunction), then collects garbage. Gives the notes they wrote,
     * then "error <message>;" when they raised (the message without its
     * script position), and sets warnings, when given, to the warnings
     * logged meanwhile, one a line, their script positions taken out.
     */
    std::string runAsCall(const std::string& script, std::string* warnings = nullptr);

    /** A few script lines, what they note (then "error <message>;"), and the warnings they log (one a line). */
    struct CallRow
    {
        const char* what;
        const char* script;
        const char* notes;
        const char* warnings;
    };

    /** Runs each row through runAsCall and expects its notes and warnings. */
    void expectRows(const CallRow* rows, size_t count);

    template <size_t N>
    void expectRows(const CallRow (&rows)[N])
    {
        expectRows(rows, N);
    }

    ScriptController* scripts = nullptr;
    lua_State* state = nullptr;

private:
    int _previousArgc = 0;
    char** _previousArgv = nullptr;
};

}
}

#endif
