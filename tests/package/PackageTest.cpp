// The engine as a new user meets it: this build installed into a temporary
// prefix, the game template (templates/game) copied as a user copies it, with a
// file of the user's own added, configured with nothing but that prefix, built,
// and played for a few frames on a fixed clock; and beside it a game that finds
// a Lua of its own before the engine. So the install rules, the package file
// and the template cannot drift apart unnoticed.
#include "GameProcess.h"
#include "ScreenPicture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace picture;

namespace
{

// game.lua's clear colour and its square's colour.
const Rgb BACKGROUND{26, 31, 51};
const Rgb SQUARE{230, 128, 26};
// The form's ground on the engine's theme, near white.
const Rgb FORM{243, 245, 250};

// The template's game files: the folder its build copies whole into the resource folder.
const char* const GAME_FILES = "assets/";
// What a user adds after copying the template: a form in a folder of its own,
// loaded and drawn by lines added to game.lua.
const char* const NOTE_FORM =
    "form note\n"
    "{\n"
    "    theme = res/ui/default.theme\n"
    "    position = 420, 380\n"
    "    size = 200, 80\n"
    "}\n";
const char* const NOTE_LINES =
    "\n"
    "local note = nil\n"
    "local initializeTemplate, renderTemplate = initialize, render\n"
    "function initialize()\n"
    "    initializeTemplate()\n"
    "    note = Form.create(\"forms/note.form\")\n"
    "end\n"
    "function render(elapsedTime)\n"
    "    renderTemplate(elapsedTime)\n"
    "    note:draw()\n"
    "end\n";
// A pixel inside the note form and clear of everything else.
const int NOTE_X = 520;
const int NOTE_Y = 420;

// Window pixels (640 by 480, an orthographic view 8 units wide, so 80 pixels a
// unit): the square covers 240..400 across at first and moves 80 to the right
// per click of the button, which sits at 14..114, 44..80 in the form.
const int MIDDLE_ROW = 240;
const int LEFT_OF_MIDDLE = 280;
const int RIGHT_OF_MIDDLE = 440;

const char* const SCRIPT =
    "4 mousedown 60 62\n"  // the button
    "5 mouseup 60 62\n"
    "8 keydown 53\n";      // Escape
const unsigned int BEFORE = 3;
const unsigned int AFTER = 7;
// Past Escape: never drawn when Escape ends the game.
const unsigned int PAST_ESCAPE = 12;
const unsigned int LAST_FRAME = 30;

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string quoted(const std::string& text)
{
    return "'" + text + "'";
}

// One installed engine and the two games built on it, for the whole suite.
class Package : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        files = new gameplay::test::TempDir();
        const std::string root = files->path();
        const std::string cmake = quoted(CMAKE_COMMAND_PATH);
        const std::string prefix = " -DCMAKE_PREFIX_PATH=" + quoted(root + "prefix");
        if (!run({cmake + " --install " + quoted(PACKAGE_BUILD_DIR) + " --prefix " + quoted(root + "prefix")}))
            return;
        // What a user types: the template copied, a file of their own added, built with only the prefix.
        std::filesystem::copy(GAME_TEMPLATE_DIR, root + "mygame", std::filesystem::copy_options::recursive);
        const std::string gameFiles = std::string("mygame/") + GAME_FILES;
        files->write(gameFiles + "forms/note.form", NOTE_FORM);
        std::ofstream(root + gameFiles + "game.lua", std::ios::app) << NOTE_LINES;
        templateBuilt = run({cmake + " -S " + quoted(root + "mygame") + " -B " + quoted(root + "mygame/build") + prefix,
                             cmake + " --build " + quoted(root + "mygame/build") + " --parallel 2"});
        ownLuaBuilt = run({cmake + " -S " + quoted(OWN_LUA_GAME_DIR) + " -B " + quoted(root + "own-lua") + prefix,
                           cmake + " --build " + quoted(root + "own-lua") + " --parallel 2"});
    }

    static void TearDownTestSuite()
    {
        delete files;
        files = nullptr;
    }

    // Runs the commands in turn, their output into buildLog, until one fails; true when none did.
    static bool run(const std::vector<std::string>& steps)
    {
        const std::string log = files->path() + "build.log";
        for (const std::string& step : steps)
        {
            buildLog += "$ " + step + "\n";
            const int status = std::system((step + " >" + quoted(log) + " 2>&1").c_str());
            buildLog += readFile(log);
            if (status != 0)
                return false;
        }
        return true;
    }

    static std::string game() { return files->path() + "mygame/build/mygame"; }

    static gameplay::test::TempDir* files;
    static bool templateBuilt;
    static bool ownLuaBuilt;
    static std::string buildLog;
};

gameplay::test::TempDir* Package::files = nullptr;
bool Package::templateBuilt = false;
bool Package::ownLuaBuilt = false;
std::string Package::buildLog;

// The engine's reports in a run's log other than those of the machine (no
// game pads to watch, a swap interval the virtual display refuses).
std::vector<std::string> gameReports(const std::string& log)
{
    std::vector<std::string> reports;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find(" -- ") == std::string::npos || line.find("Gamepad detection is unavailable") != std::string::npos ||
            line.find("Swap interval") != std::string::npos)
            continue;
        reports.push_back(line);
    }
    return reports;
}

}

TEST_F(Package, TheTemplateGameDrawsItsSquareItsFormsAndTheUsersMovesTheSquareOnAClickAndQuitsOnEscape)
{
    ASSERT_TRUE(templateBuilt) << buildLog;
    // Found from the executable's folder, like a user's run.
    unsetenv("GAMEPLAY_RESOURCE_PATH");
    const std::string shots = files->path() + "shots/";
    std::filesystem::create_directories(shots);
    const std::string script = files->write("input.txt", SCRIPT);
    const std::string log = files->path() + "game.log";
    window::GameProcess run(game(),
                            {"GAMEPLAY_FIXED_FRAME_MS=16", "GAMEPLAY_INPUT_SCRIPT=" + script,
                             "GAMEPLAY_SCREENSHOT_DIR=" + shots,
                             "GAMEPLAY_SCREENSHOT_FRAMES=" + std::to_string(BEFORE) + "," + std::to_string(AFTER) +
                                 "," + std::to_string(PAST_ESCAPE),
                             "GAMEPLAY_EXIT_AFTER_FRAMES=" + std::to_string(LAST_FRAME)},
                            log);
    ASSERT_TRUE(run.started());
    ASSERT_EQ(run.waitExit(120), 0) << readFile(log);
    EXPECT_EQ(gameReports(readFile(log)), std::vector<std::string>());

    ImagePtr before = loadImage(shots + "screenshot-" + std::to_string(BEFORE) + ".png");
    ImagePtr after = loadImage(shots + "screenshot-" + std::to_string(AFTER) + ".png");
    ASSERT_TRUE(before && after) << readFile(log);
    ASSERT_EQ(before->getWidth(), 640u);
    ASSERT_EQ(before->getHeight(), 480u);
    EXPECT_TRUE(isNear(*before, LEFT_OF_MIDDLE, MIDDLE_ROW, SQUARE));
    EXPECT_TRUE(isNear(*before, RIGHT_OF_MIDDLE, MIDDLE_ROW, BACKGROUND));
    EXPECT_TRUE(isNear(*before, 200, 10, FORM));
    EXPECT_TRUE(isNear(*before, 320, 10, BACKGROUND));
    EXPECT_TRUE(isNear(*before, NOTE_X, NOTE_Y, FORM));
    // One click: a unit to the right.
    EXPECT_TRUE(isNear(*after, LEFT_OF_MIDDLE, MIDDLE_ROW, BACKGROUND));
    EXPECT_TRUE(isNear(*after, RIGHT_OF_MIDDLE, MIDDLE_ROW, SQUARE));
    EXPECT_FALSE(std::filesystem::exists(shots + "screenshot-" + std::to_string(PAST_ESCAPE) + ".png"));
}

TEST_F(Package, TheTemplateGameAwayFromItsResourcesSaysWhereItLooked)
{
    ASSERT_TRUE(templateBuilt) << buildLog;
    unsetenv("GAMEPLAY_RESOURCE_PATH");
    const std::string lost = files->path() + "lost/bin/";
    std::filesystem::create_directories(lost);
    std::filesystem::copy_file(game(), lost + "mygame");
    const std::string log = files->path() + "lost.log";
    window::GameProcess run(lost + "mygame", {"GAMEPLAY_FIXED_FRAME_MS=16", "GAMEPLAY_EXIT_AFTER_FRAMES=2"}, log);
    ASSERT_TRUE(run.started());
    ASSERT_EQ(run.waitExit(60), 0) << readFile(log);
    const std::string text = readFile(log);
    EXPECT_NE(text.find("locateResources -- No resource folder: none of '" + lost + "', '" + files->path() +
                        "lost/', "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("locateResources -- No 'game.config' in the resource folder '" + lost +
                        "': the game starts with an empty configuration.\n"),
              std::string::npos)
        << text;
}

// A game that links the C build of Lua runs the engine on the C++ build all the same; one that
// carries the C build inside its own executable, where it serves the engine's calls, gets no
// script state and an error naming the cause.
TEST_F(Package, AGameThatLinksTheCBuildOfLuaNeverRunsTheEnginesScriptsOnIt)
{
    ASSERT_TRUE(ownLuaBuilt) << buildLog;
    const std::string refusal =
        "initialize -- Lua runs as its C build, which skips the engine's destructors on every script error, so "
        "scripts are not run. Link the C++ build (liblua5.2-c++, which gameplay::gameplay brings) rather than "
        "the C build (liblua5.2) into the game.";
    const struct
    {
        const char* game;
        const char* loaded;
        const char* outcome;
        bool refused;
    } cases[] = {
        {"ownlua", "loaded: liblua5.2-c++.so liblua5.2.so", "script error caught, native frame unwound", false},
        {"clua", "loaded: liblua5.2-c++.so", "script error refused, no script state", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.game);
        const std::string log = files->path() + c.game + ".log";
        window::GameProcess run(files->path() + "own-lua/" + c.game,
                                {"GAMEPLAY_RESOURCE_PATH=" + files->path() + "prefix/share/gameplay/",
                                 "GAMEPLAY_FIXED_FRAME_MS=16", "GAMEPLAY_EXIT_AFTER_FRAMES=2"},
                                log);
        ASSERT_TRUE(run.started());
        EXPECT_EQ(run.waitFor("loaded:", 60), c.loaded) << readFile(log);
        EXPECT_EQ(run.waitFor("script error ", 60), c.outcome) << readFile(log);
        EXPECT_EQ(run.waitExit(60), 0) << readFile(log);
        EXPECT_EQ(readFile(log).find(refusal) != std::string::npos, c.refused) << readFile(log);
    }
}

TEST_F(Package, ThePackageMakesAndTheEngineLinksOnlyTargetsOfThePackagesOwn)
{
    ASSERT_TRUE(ownLuaBuilt) << buildLog;
    for (const char* list : {"package-targets.txt", "engine-links.txt"})
    {
        const std::string targets = readFile(files->path() + "own-lua/" + list);
        ASSERT_NE(targets.find("gameplay::gameplay\n"), std::string::npos) << list << ":\n" << targets;
        std::vector<std::string> others;
        std::istringstream lines(targets);
        for (std::string target; std::getline(lines, target);)
        {
            if (target.rfind("gameplay::", 0) != 0)
                others.push_back(target);
        }
        EXPECT_EQ(others, std::vector<std::string>()) << list;
    }
}
