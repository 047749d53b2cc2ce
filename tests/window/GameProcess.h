#ifndef GAMEPLAY_TEST_GAMEPROCESS_H_
#define GAMEPLAY_TEST_GAMEPROCESS_H_

#include "ProcessClock.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace window
{

using Clock = std::chrono::steady_clock;

inline Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

/**
 * A game executable run as a child process for the window tests: its
 * standard output read line by line, its standard error (the engine's log)
 * written to a file when one is given, and the process killed when the
 * object goes if it has not ended by then.
 *
 *     GameProcess game(UI_DEMO, {"GAMEPLAY_RESOURCE_PATH=" + folder});
 *     std::string line = game.waitFor("form ", 30);
 *     int status = game.waitExit(60);
 */
class GameProcess
{
public:
    /** Starts executable with the settings ("NAME=value") added to the environment. */
    GameProcess(const std::string& executable, const std::vector<std::string>& environment,
                const std::string& errorPath = "")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        _pid = fork();
        if (_pid == 0)
        {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            if (!errorPath.empty())
            {
                const int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (err >= 0)
                    dup2(err, STDERR_FILENO);
            }
            for (const std::string& setting : environment)
                putenv(const_cast<char*>(setting.c_str()));
            execl(executable.c_str(), executable.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        _out = fds[0];
    }

    ~GameProcess()
    {
        if (_pid > 0 && !_exited)
        {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if (_out >= 0)
            close(_out);
    }

    /**
     * Waits for a line starting with prefix while the game uses up to seconds of CPU time (a busy machine slows
     * it down without ending the wait); every line read is kept. Returns "" on timeout or end.
     */
    std::string waitFor(const std::string& prefix, double seconds)
    {
        for (size_t i = _seen; i < _lines.size(); ++i)
        {
            if (_lines[i].compare(0, prefix.size(), prefix) == 0)
            {
                _seen = i + 1;
                return _lines[i];
            }
        }
        _seen = _lines.size();
        const gameplay::test::ChildDeadline deadline(_pid, seconds);
        while (!deadline.passed())
        {
            if (!readSome(after(0.1)))
                return "";
            for (; _seen < _lines.size(); ++_seen)
            {
                if (_lines[_seen].compare(0, prefix.size(), prefix) == 0)
                    return _lines[_seen++];
            }
        }
        return "";
    }

    /** Reads whatever arrives within seconds. */
    void drain(double seconds)
    {
        const auto deadline = after(seconds);
        while (Clock::now() < deadline && readSome(deadline))
        {
        }
    }

    /**
     * Waits for the process to end while it uses up to seconds of CPU time; its exit status, or -1 (killed,
     * signalled or still running).
     */
    int waitExit(double seconds)
    {
        const gameplay::test::ChildDeadline deadline(_pid, seconds);
        while (!deadline.passed())
        {
            readSome(Clock::now() + std::chrono::milliseconds(50));
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid)
            {
                _exited = true;
                drain(0.2);
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return -1;
    }

    /** Lines read so far that start with prefix. */
    std::vector<std::string> linesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& line : _lines)
        {
            if (line.compare(0, prefix.size(), prefix) == 0)
                found.push_back(line);
        }
        return found;
    }

    /** Every line read so far, in order. */
    const std::vector<std::string>& lines() const { return _lines; }

    bool started() const { return _pid > 0 && _out >= 0; }

    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

private:
    // False at the end of the output.
    bool readSome(Clock::time_point deadline)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd{_out, POLLIN, 0};
        if (poll(&pfd, 1, left > 0 ? static_cast<int>(left) : 0) <= 0)
            return true;
        char buffer[4096];
        const ssize_t count = read(_out, buffer, sizeof(buffer));
        if (count <= 0)
            return false;
        _partial.append(buffer, static_cast<size_t>(count));
        for (size_t end; (end = _partial.find('\n')) != std::string::npos;)
        {
            _lines.push_back(_partial.substr(0, end));
            _partial.erase(0, end + 1);
        }
        return true;
    }

    pid_t _pid = -1;
    int _out = -1;
    bool _exited = false;
    std::string _partial;
    std::vector<std::string> _lines;
    size_t _seen = 0;
};

}

#endif
