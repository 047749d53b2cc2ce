// The engine's window on a virtual display: runs the window test game as a
// child process and drives it with xdotool and X client messages, as a user
// and the window manager would.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <png.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The window test game, with its standard output read line by line and its
// standard error (the engine's log) written to errorPath when one is given.
class GameProcess
{
public:
    explicit GameProcess(const std::vector<std::string>& environment, const std::string& errorPath = "")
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
            execl(WINDOW_TEST_GAME, WINDOW_TEST_GAME, static_cast<char*>(nullptr));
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

    /** Waits up to seconds for a line starting with prefix; every line read is kept. Returns "" on timeout or end. */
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
        const auto deadline = after(seconds);
        while (Clock::now() < deadline)
        {
            if (!readSome(deadline))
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

    /** Waits up to seconds for the process to end; its exit status, or -1 (killed, signalled or still running). */
    int waitExit(double seconds)
    {
        const auto deadline = after(seconds);
        while (Clock::now() < deadline)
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

    bool started() const { return _pid > 0 && _out >= 0; }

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

// Puts a command inside single quotes for sh -c.
std::string escapeQuotes(const std::string& command)
{
    std::string quoted;
    for (char c : command)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted;
}

// Each command gets 10 seconds: xdotool's --sync waits have no end of their own.
std::string run(const std::string& command)
{
    std::string output;
    const std::string bounded = "timeout 10 sh -c '" + escapeQuotes(command) + "'";
    FILE* pipe = popen(bounded.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[256];
    while (fgets(buffer, sizeof(buffer), pipe))
        output += buffer;
    pclose(pipe);
    return output;
}

// What a window manager sends when the user clicks the close button.
bool sendDeleteWindow(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XEvent event;
    std::memset(&event, 0, sizeof(event));
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

bool readPixel(const std::string& path, int x, int y, unsigned char rgb[3], int* width, int* height)
{
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return false;
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    const size_t at = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 3;
    std::memcpy(rgb, &pixels[at], 3);
    return true;
}

const std::string RESOURCES = std::string("GAMEPLAY_RESOURCE_PATH=") + WINDOW_TEST_FIXTURE;

TEST(ViewWindowTest, WindowFramesInputAndClose)
{
    GameProcess game({RESOURCES});
    ASSERT_TRUE(game.started());

    const std::string first = game.waitFor("first-frame", 30);
    ASSERT_NE(first, "") << "no first frame";
    // Frames run off the main thread, after start-up finished.
    EXPECT_NE(first.find("offmain=1 running=1 size=640x480"), std::string::npos) << first;
    // Eight samples asked for; the flag says what the server gave.
    int multisampling = -1;
    int samples = -1;
    ASSERT_EQ(std::sscanf(first.c_str() + first.find("multisampling="), "multisampling=%d samples=%d",
                          &multisampling, &samples), 2);
    EXPECT_LE(samples, 8);
    EXPECT_EQ(multisampling, samples > 0 ? 1 : 0) << first;

    EXPECT_EQ(game.waitFor("pixel", 10), "pixel 51 102 153");

    const std::string id = run("xdotool search --sync --name '^window-test$' | head -n 1");
    ASSERT_NE(id, "");
    const unsigned long window = std::strtoul(id.c_str(), nullptr, 10);
    EXPECT_NE(run("xdotool getwindowgeometry " + std::to_string(window)).find("640x480"), std::string::npos);

    // About 60 frames a second.
    game.drain(0.5);
    const size_t before = game.linesStartingWith("frame ").size();
    const auto start = Clock::now();
    game.drain(2.0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double rate = (game.linesStartingWith("frame ").size() - before) / seconds;
    EXPECT_GT(rate, 40.0);
    EXPECT_LT(rate, 75.0);

    run("xdotool windowfocus --sync " + std::to_string(window));
    run("xdotool keydown Up; sleep 0.1; xdotool keyup Up");
    EXPECT_EQ(game.waitFor("key 0", 5), "key 0 4178");
    EXPECT_EQ(game.waitFor("key 1", 5), "key 1 4178");
    // No character for an arrow.
    EXPECT_TRUE(game.linesStartingWith("key 2").empty());

    run("xdotool mousemove --window " + std::to_string(window) + " 10 20 click 1");
    EXPECT_EQ(game.waitFor("mouse 0", 5), "mouse 0 10 20 0");
    EXPECT_EQ(game.waitFor("touch 0", 5), "touch 0 10 20 0");

    ASSERT_TRUE(sendDeleteWindow(window));
    EXPECT_EQ(game.waitExit(10), 0);
    EXPECT_TRUE(game.linesStartingWith("finalize").empty());
}

TEST(ViewWindowTest, HooksMakeARunDeterministicAndObservable)
{
    char folder[] = "/tmp/gameplay-hooks-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    {
        std::ofstream script(dir + "/input.txt");
        script << "5 keydown 126\n6 keyup 126\n7 mousedown 10 20\n8 mouseup 10 20\n";
    }
    GameProcess game({RESOURCES, "GAMEPLAY_FIXED_FRAME_MS=20", "GAMEPLAY_SCREENSHOT_FRAMES=10",
                      "GAMEPLAY_SCREENSHOT_DIR=" + dir, "GAMEPLAY_EXIT_AFTER_FRAMES=15",
                      "GAMEPLAY_INPUT_SCRIPT=" + dir + "/input.txt"},
                     dir + "/log.txt");
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.waitExit(60), 0);

    const std::vector<std::string> frames = game.linesStartingWith("frame ");
    ASSERT_EQ(frames.size(), 15u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        unsigned int number = 0;
        double time = 0;
        ASSERT_EQ(std::sscanf(frames[i].c_str(), "frame %u %lf", &number, &time), 2);
        EXPECT_EQ(time, 1000000.0 + 20.0 * (i + 1)) << frames[i];
    }
    EXPECT_EQ(game.linesStartingWith("key "), (std::vector<std::string>{"key 0 4178", "key 1 4178"}));
    EXPECT_EQ(game.linesStartingWith("mouse 0"), std::vector<std::string>{"mouse 0 10 20 0"});
    EXPECT_EQ(game.linesStartingWith("touch 0"), std::vector<std::string>{"touch 0 10 20 0"});

    unsigned char rgb[3] = {0, 0, 0};
    int width = 0;
    int height = 0;
    ASSERT_TRUE(readPixel(dir + "/screenshot-10.png", 320, 240, rgb, &width, &height));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{51, 102, 153}));

    // Without event devices the game still runs, and says once that it finds no game pads.
    std::ifstream log(dir + "/log.txt");
    int unavailable = 0;
    for (std::string line; std::getline(log, line);)
    {
        if (line.find("Gamepad detection is unavailable") != std::string::npos)
            ++unavailable;
    }
    struct stat info;
    if (stat("/dev/input", &info) != 0)
        EXPECT_EQ(unavailable, 1);
    else
        EXPECT_LE(unavailable, 1);
    run("rm -rf '" + dir + "'");
}

}
