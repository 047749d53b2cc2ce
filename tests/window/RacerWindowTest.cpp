// Runs the game executable as a player would, on the virtual display, with
// the platform's test hooks: fixed frame times, keys and mouse moves from an
// input script, screenshots, and OpenAL Soft's wave-file output in place of a
// sound card. Each screen must show its lines in their colours where its
// layout puts them. Races run on small test levels built like the game's.
#include "LevelBase.h"
#include "LostScreen.h"
#include "MainMenu.h"
#include "WinScreen.h"

#include "GLContext.h"
#include "GameFolder.h"
#include "ScreenPicture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using gameplay::FileSystem;
using gameplay::Font;
using gameplay::Image;

using namespace picture;

namespace
{

// Apple key codes, as the input script takes them.
const int KEY_A = 0;
const int KEY_UP = 126;
const int KEY_ESCAPE = 53;

class RacerWindow : public ::testing::Test
{
protected:
    RacerWindow() : shots(files.path() + "shots")
    {
        files.mkdir("shots");
        // The game's own font measures where each line ends.
        FileSystem::setResourcePath(RACER_RESOURCE_ROOT);
        font = Font::create("res/Font.gpb");
    }

    ~RacerWindow() override
    {
        if (font)
            font->release();
    }

    // Runs the game with the hooks and extra environment settings; its exit status, or -1. With
    // movePointer, the real pointer keeps moving over the window until the game ends, so the
    // event loop translates motion while the frame thread captures the mouse and warps it.
    int runGame(const std::string& settings, const std::string& inputScript = "", bool movePointer = false)
    {
        // A limit on the game's CPU time ends a run that loops however busy the machine is; CTest's timeout ends
        // one that waits forever.
        std::string command = "ulimit -t 600; GAMEPLAY_SCREENSHOT_DIR='" + shots + "' " + settings;
        if (!inputScript.empty())
            command += " GAMEPLAY_INPUT_SCRIPT='" + files.write("input.txt", inputScript) + "'";
        command += " '" RACER_EXECUTABLE "'";
        if (movePointer)
            command += " & game=$!; i=0; while kill -0 $game 2>/dev/null; do i=$((i + 1)); "
                       "xdotool mousemove $((500 + i % 40 * 5)) $((400 + i % 13 * 7)) 2>/dev/null; sleep 0.02; done; "
                       "wait $game";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // A resource folder for the game whose first level is the test level; all else is the game's own.
    std::string levelFolder(const std::string& level) const
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(files.path()) / level;
        fs::create_symlink(fs::path(RACER_RESOURCE_ROOT "test-levels") / level / "L1",
                           gameFolderWithoutFirstLevel(root, RACER_RESOURCE_ROOT));
        fs::create_symlink(RACER_RESOURCE_ROOT "game.config", root / "game.config");
        return root.string() + "/";
    }

    // A race screen: its text in its colours where the layout puts it, and
    // the track line's copy for a player 4.5 units from it (yellow) on screen.
    void expectRace(unsigned int frame, int countdown, bool trackInSight = true) const
    {
        SCOPED_TRACE("race at frame " + std::to_string(frame));
        ImagePtr image = loadImage(shot(frame));
        ASSERT_NE(image, nullptr);
        for (const ScreenText& line : LevelBase::layout(countdown, 0.0, 1280, 720))
        {
            const Box box = boxOf(line);
            const int area = (box.right - box.left) * (box.bottom - box.top);
            // The race time's digits differ from the layout's; its first characters do not.
            const Box head = line.text.rfind("TIME", 0) == 0 ? Box{box.left, box.top, box.left + 100, box.bottom} : box;
            EXPECT_GT(countNear(*image, head, rgbOf(line.colour)), line.text.rfind("TIME", 0) == 0 ? 100 : area / 20)
                << line.text;
        }
        if (trackInSight)
        {
            EXPECT_GT(countNear(*image, Box{0, 0, 1280, 720}, Rgb{255, 255, 0}), 50) << "the track line";
        }
    }

    std::string shot(unsigned int frame) const { return shots + "/screenshot-" + std::to_string(frame) + ".png"; }

    Box boxOf(const ScreenText& line) const { return picture::boxOf(*font, line); }

    // The screenshot shows every line in its colour inside its box, and none of the colours anywhere else.
    void expectScreen(unsigned int frame, const std::vector<ScreenText>& lines) const
    {
        SCOPED_TRACE("screenshot of frame " + std::to_string(frame));
        ImagePtr image = loadImage(shot(frame));
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->getWidth(), 1280u);
        ASSERT_EQ(image->getHeight(), 720u);
        std::vector<Box> boxes;
        for (const ScreenText& line : lines)
        {
            const Box box = boxOf(line);
            boxes.push_back(box);
            const int area = (box.right - box.left) * (box.bottom - box.top);
            EXPECT_GT(countNear(*image, box, rgbOf(line.colour)), area / 20) << line.text;
        }
        int stray = 0;
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 1280; ++x)
            {
                bool inside = false;
                for (const Box& box : boxes)
                    inside = inside || box.contains(x, y);
                for (const ScreenText& line : lines)
                    stray += !inside && isNear(*image, x, y, rgbOf(line.colour)) ? 1 : 0;
            }
        EXPECT_EQ(stray, 0);
    }

    gameplay::test::TempDir files;
    gameplay::test::GLContext gl;
    std::string shots;
    Font* font = nullptr;
};

std::string key(unsigned int frame, int code)
{
    return std::to_string(frame) + " keydown " + std::to_string(code) + "\n" + std::to_string(frame + 1) + " keyup " +
           std::to_string(code) + "\n";
}

}

TEST_F(RacerWindow, TheTitleShowsItsFourLines)
{
    GP_REQUIRE_GL(gl);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(0, runGame("GAMEPLAY_FIXED_FRAME_MS=16 GAMEPLAY_SCREENSHOT_FRAMES=5 GAMEPLAY_EXIT_AFTER_FRAMES=8"));
    expectScreen(5, MainMenu::layout(1280, 720));
}

// A race on a test level, from the title: the countdown on the grid, the
// race, and what follows it. 50 ms a frame: the title takes a key from its
// tenth frame, and the key at frame 12 enters the race, whose countdown
// then shows each number for 20 frames.
TEST_F(RacerWindow, HoldingUpOnAStraightWinsTheRace)
{
    GP_REQUIRE_GL(gl);
    ASSERT_NE(font, nullptr);
    std::string script = key(12, KEY_A);
    script += "14 keydown " + std::to_string(KEY_UP) + "\n";
    ASSERT_EQ(0, runGame("GAMEPLAY_RESOURCE_PATH='" + levelFolder("straight-win") +
                         "' GAMEPLAY_FIXED_FRAME_MS=50 GAMEPLAY_EXIT_AFTER_FRAMES=140 "
                         "GAMEPLAY_SCREENSHOT_FRAMES=20,42,62,80,130",
                         script));

    expectRace(20, 3);
    expectRace(42, 2);
    expectRace(62, 1);
    expectRace(80, 0);
    expectScreen(130, WinScreen::layout(false, 1280, 720));
}

// The real pointer moves over the window all along, so the event loop
// translates motion while the race captures the mouse; Escape ends the game.
TEST_F(RacerWindow, WaitingOnAStraightLosesAndTheLevelStartsAgain)
{
    GP_REQUIRE_GL(gl);
    ASSERT_NE(font, nullptr);
    // The opponents cross the finish while the player waits; then the player drives there, third.
    std::string script = key(12, KEY_A);
    script += "130 keydown " + std::to_string(KEY_UP) + "\n";
    script += "200 keyup " + std::to_string(KEY_UP) + "\n";
    script += key(205, KEY_A);
    script += "225 keydown " + std::to_string(KEY_ESCAPE) + "\n";
    ASSERT_EQ(0, runGame("GAMEPLAY_RESOURCE_PATH='" + levelFolder("straight-lose") +
                         "' GAMEPLAY_FIXED_FRAME_MS=50 GAMEPLAY_EXIT_AFTER_FRAMES=300 "
                         "GAMEPLAY_SCREENSHOT_FRAMES=20,190,215,250",
                         script, true));

    // Mouse moves tilt the player's camera, so the track line may be out of sight.
    expectRace(20, 3, false);
    expectScreen(190, LostScreen::layout(1280, 720));
    expectRace(215, 3, false);
    EXPECT_EQ(loadImage(shot(250)), nullptr) << "Escape ended the game before frame 250";
}

TEST_F(RacerWindow, TheTitleMusicIsHeardInBothChannels)
{
    const std::string wave = files.path() + "title.wav";
    const std::string config = files.write("alsoft.conf", "[general]\nchannels = stereo\nsample-type = int16\n"
                                                          "frequency = 44100\n[wave]\nfile = " +
                                                              wave + "\n");
    // The wave writer mixes in real time, so the frames keep the display's pace (no fixed clock, whose
    // frames follow each other at once): 90 of them are about a second and a half.
    ASSERT_EQ(0, runGame("ALSOFT_DRIVERS=wave ALSOFT_CONF='" + config + "' GAMEPLAY_EXIT_AFTER_FRAMES=90"));

    std::ifstream in(wave, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process ends without closing the device, so the sizes in the header are never filled in:
    // the samples run from the data chunk to the end of the file.
    const std::string text(bytes.begin(), bytes.end());
    const size_t data = text.find("data");
    ASSERT_NE(data, std::string::npos) << "no wave file from OpenAL Soft";
    double energy[2] = {0.0, 0.0};
    size_t frames = 0;
    for (size_t at = data + 8; at + 4 <= bytes.size(); at += 4, ++frames)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const size_t i = at + 2 * static_cast<size_t>(channel);
            const std::int16_t sample =
                static_cast<std::int16_t>((bytes[i] & 0xff) | ((bytes[i + 1] & 0xff) << 8));
            energy[channel] += (sample / 32768.0) * (sample / 32768.0);
        }
    }
    ASSERT_GT(frames, 22050u) << "less than half a second was mixed";
    EXPECT_GT(energy[0] / frames, 1e-4) << "left";
    EXPECT_GT(energy[1] / frames, 1e-4) << "right";
}
