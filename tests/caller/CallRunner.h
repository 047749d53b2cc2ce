#ifndef GAMEPLAY_CALLER_CALLRUNNER_H_
#define GAMEPLAY_CALLER_CALLRUNNER_H_

#include "GLContext.h"
#include "TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace caller
{

/**
 * Runs programs a CallProgram writes in a headless game on an off-screen GL
 * context (Mesa's software renderer), each in a game of its own: every line
 * a script function the engine calls, "--frame MS" a frame after the clock
 * moved, "--restart" the orderly shutdown and a new run that makes the world
 * again (the lines before "--world end"), "--pad" a pad connected or
 * disconnected; a game a line shut down (Game:exit) runs again too. The
 * program ends with a few frames and the orderly shutdown.
 *
 * What it looks for is what the sanitizers report: the runner itself only
 * keeps each program within an instruction budget and, when asked, a time
 * limit. Game:exit shuts the game down instead of ending the process, and
 * sleeps (Platform.sleep, the wait of ScreenDisplayer) return at once.
 */
class CallRunner
{
public:
    /** Makes the context and a folder with the files programs read; resources is the build's res folder. */
    explicit CallRunner(const std::string& resources);
    ~CallRunner();

    /** Why the runner cannot run programs (no GL context, files not written); empty when it can. */
    const std::string& error() const { return _error; }

    /** Runs one program. */
    void run(const std::vector<std::string>& lines);

    /** Log lines go to standard error (by default they are dropped: most calls a program makes are refused). */
    void setVerbose(bool verbose) { _verbose = verbose; }

    /**
     * A program may run seconds at most (0, the default: no limit). One that runs longer (a loop inside a frame)
     * ends the process by SIGALRM, after "timeout" and, in the sanitizer build, where it was, on standard error.
     */
    void setTimeLimit(unsigned int seconds) { _timeLimit = seconds; }

    /**
     * Each line of the program (after the world's, which a restart runs again) is written to standard error
     * before it runs ("line 12: ..."), so a report names the last.
     */
    void setTrace(bool trace) { _trace = trace; }

private:
    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;

    std::unique_ptr<test::GLContext> _gl;
    std::unique_ptr<test::TempDir> _files;
    std::string _error;
    bool _verbose = false;
    bool _trace = false;
    unsigned int _timeLimit = 0;
};

}
}

#endif
