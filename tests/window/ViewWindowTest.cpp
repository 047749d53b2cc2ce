// The engine's window on a virtual display: runs the window test game as a
// child process and drives it with xdotool and X client messages, as a user
// and the window manager would.
#include "GameProcess.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <png.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using window::GameProcess;

// Puts a command inside single quotes for sh -c.
std::string escapeQuotes(const std::string& command)
{
    std::string quoted;
    for (char c : command)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted;
}

// The gap between consecutive "frame N milliseconds" lines that the given share of gaps stays below (0.5: the
// median), or 0 with fewer than two.
double frameGapAt(const std::vector<std::string>& frames, double share)
{
    std::vector<double> times;
    for (const std::string& line : frames)
    {
        unsigned int frame = 0;
        double milliseconds = 0.0;
        if (std::sscanf(line.c_str(), "frame %u %lf", &frame, &milliseconds) == 2)
            times.push_back(milliseconds);
    }
    if (times.size() < 2)
        return 0.0;
    std::vector<double> gaps;
    for (size_t i = 1; i < times.size(); ++i)
        gaps.push_back(times[i] - times[i - 1]);
    const auto at = gaps.begin() + static_cast<long>(static_cast<double>(gaps.size() - 1) * share);
    std::nth_element(gaps.begin(), at, gaps.end());
    return *at;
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
    GameProcess game(WINDOW_TEST_GAME, {RESOURCES});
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

    // About 60 frames a second, by the times the frames carry. A busy machine only delays frames, so the typical
    // gap must not be shorter than a 75 Hz link's; and even there some frames run on time, so a tenth of the gaps
    // must be shorter than a 40 Hz link's (a link ticking at 30 Hz has none).
    game.drain(2.5);
    const std::vector<std::string> frames = game.linesStartingWith("frame ");
    EXPECT_GT(frameGapAt(frames, 0.5), 1000.0 / 75.0);
    EXPECT_LT(frameGapAt(frames, 0.1), 1000.0 / 40.0);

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
    GameProcess game(WINDOW_TEST_GAME, {RESOURCES, "GAMEPLAY_FIXED_FRAME_MS=20", "GAMEPLAY_SCREENSHOT_FRAMES=10",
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
