// The whole game, end to end, on the virtual display with the fixed clock:
// the game with an observer (tests/window/observed) plays recorded key
// scripts and reports each screen, what each level built and who finished
// where. The scripts were recorded by the observed game driving the player
// itself (RACER_AUTOPILOT); replaying one gives the very same race.
#include "LevelBase.h"
#include "LevelMap.h"
#include "MainGame.h"
#include "WinScreen.h"

#include "GLContext.h"
#include "GameFolder.h"
#include "ScreenPicture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using gameplay::FileSystem;
using gameplay::Font;
using namespace picture;

namespace
{

const int LEVELS = MainGame::LEVEL_COUNT;
// Race time within which an opponent must reach the finish, in milliseconds.
const long OPPONENT_LIMIT_MS = 100000;
// How far apart the race times of one car may be at the two clocks.
const double SAME_RACE = 0.05;
// The window of the run whose pictures are checked: half the game's own 1280 x 720 in each
// direction, since Mesa's software renderer spends most of a run on pixels (racer_window checks
// the game's own window).
const int PICTURE_WIDTH = 640;
const int PICTURE_HEIGHT = 360;

// A fixed clock the game is played on, and the whole game's driving recorded on it.
struct Clock
{
    const char* frameMs;
    const char* script;

    double ms() const { return std::atof(frameMs); }

    // The frames that make up ms of game time, the last one begun.
    unsigned int frames(double ms) const { return static_cast<unsigned int>(std::ceil(ms / this->ms())); }
};

// 20 frames a second, and the display's 60.
const Clock SLOW = {"50", "game.txt"};
const Clock DISPLAY = {"16.7", "game60.txt"};
// About 7 and 5 frames a second: frames the race takes in three and four steps. No driving is
// recorded on them.
const Clock SEVEN = {"150", ""};
const Clock FIVE = {"200", ""};

struct Screen
{
    unsigned int frame;
    int kind;
    int level;
};

struct Finish
{
    unsigned int frame;
    int level;
    int car;
    int place;
    long timeMs;
};

struct Built
{
    int level;
    int cars;
    int tracks;
    int scenery;
    int collisions;
    bool refused;
};

struct Sample
{
    unsigned int frame;
    int car;
    float x, y;
};

// What one run of the observed game showed.
struct GameRun
{
    int status = -1;
    std::vector<Screen> screens;
    std::vector<Finish> finishes;
    std::vector<Built> levels;
    std::vector<Sample> samples;
    std::vector<std::string> errors;
    unsigned int racingFrame = 0;
    unsigned int exitFrame = 0;

    void read(const std::string& path)
    {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
        {
            std::istringstream words(line);
            std::string head, fact, word;
            unsigned int frame = 0;
            if (!(words >> head >> frame >> fact) || head != "observed")
            {
                // OpenAL and Mesa write their own errors as "(EE)" lines.
                if (line.find("(EE)") != std::string::npos)
                    errors.push_back(line);
                continue;
            }
            if (fact == "screen")
            {
                Screen screen{frame, 0, 0};
                words >> screen.kind >> word >> screen.level;
                screens.push_back(screen);
            }
            else if (fact == "built")
            {
                Built built{};
                words >> word >> built.level >> word >> built.cars >> word >> built.tracks >> word >> built.scenery >>
                    word >> built.collisions;
                built.refused = static_cast<bool>(words >> word) && word == "refused";
                levels.push_back(built);
            }
            else if (fact == "finish")
            {
                Finish finish{frame, 0, 0, 0, 0};
                words >> word >> finish.level >> word >> finish.car >> word >> finish.place >> word >> finish.timeMs;
                finishes.push_back(finish);
            }
            else if (fact == "car")
            {
                Sample sample{frame, 0, 0.0f, 0.0f};
                words >> sample.car >> word >> sample.x >> sample.y;
                samples.push_back(sample);
            }
            else if (fact == "racing")
            {
                racingFrame = racingFrame ? racingFrame : frame;
            }
            else if (fact == "exit")
            {
                exitFrame = frame;
            }
            else if (fact == "error")
            {
                errors.push_back(line);
            }
        }
    }

    const Finish* finishOf(int level, int car) const
    {
        for (const Finish& finish : finishes)
        {
            if (finish.level == level && finish.car == car)
                return &finish;
        }
        return nullptr;
    }
};

std::string levelMapPath(int level)
{
    const std::string k = std::to_string(level + 1);
    return RACER_RESOURCE_ROOT "res/L" + k + "/L" + k + "Map.tmx";
}

class RacerGame : public ::testing::Test
{
protected:
    RacerGame()
    {
        FileSystem::setResourcePath(RACER_RESOURCE_ROOT);
        font = Font::create("res/Font.gpb");
    }

    ~RacerGame() override
    {
        if (font)
            font->release();
    }

    // Runs the observed game with the fixed clock, the script and the extra settings; every frame
    // count is bounded, so a run that goes wrong still ends. A limit on its CPU time ends a frame
    // that loops, however busy the machine is.
    GameRun play(const std::string& settings, const std::string& script, unsigned int maxFrames,
                 const Clock& clock = SLOW)
    {
        const std::string output = files.path() + "output.txt";
        const std::string command = "ulimit -t 3600; " + settings + " GAMEPLAY_FIXED_FRAME_MS=" + clock.frameMs +
                                    " GAMEPLAY_INPUT_SCRIPT='" + script +
                                    "' GAMEPLAY_EXIT_AFTER_FRAMES=" + std::to_string(maxFrames) +
                                    " '" RACER_OBSERVED "' > '" + output + "' 2>&1";
        GameRun run;
        const int status = std::system(command.c_str());
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.read(output);
        return run;
    }

    // A window of the given size without multisampling: Mesa's software renderer takes far longer
    // over a multisampled frame, and these runs' checks look at flat regions and text only (the
    // game's own multisampled window is checked by racer_window).
    static void writeConfig(const std::filesystem::path& root, int width, int height)
    {
        std::ofstream(root / "game.config") << "window\n{\n    width = " << width << "\n    height = " << height
                                            << "\n}\n";
    }

    // The game's resources in a window of the given size.
    std::string gameFolder(int width, int height)
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(files.path()) / "game";
        fs::create_directories(root);
        fs::create_directory_symlink(RACER_RESOURCE_ROOT "res", root / "res");
        writeConfig(root, width, height);
        return root.string() + "/";
    }

    // A resource folder whose first level is the game's level (0 to 3), in a small window, since
    // nobody looks at these runs' pictures; all else is the game's own.
    std::string levelFolder(int level)
    {
        namespace fs = std::filesystem;
        const fs::path root = fs::path(files.path()) / ("level" + std::to_string(level));
        if (fs::exists(root))
            return root.string() + "/";
        const fs::path firstLevel = gameFolderWithoutFirstLevel(root, RACER_RESOURCE_ROOT);
        fs::create_directories(firstLevel);
        const std::string k = std::to_string(level + 1);
        const fs::path from = fs::path(RACER_RESOURCE_ROOT "res") / ("L" + k);
        fs::create_symlink(from / ("L" + k + ".scene"), firstLevel / "L1.scene");
        fs::create_symlink(from / ("L" + k + "Map.tmx"), firstLevel / "L1Map.tmx");
        writeConfig(root, 320, 180);
        return root.string() + "/";
    }

    GameRun playWholeGame(const Clock& clock, const std::string& settings);

    // A picture of a level's first racing frame: "START" and the race time where the
    // layout puts them, and the track line's copy for a player 2.5 units from it.
    void expectFirstRacingFrame(const std::string& path) const
    {
        SCOPED_TRACE(path);
        ImagePtr image = loadImage(path);
        ASSERT_NE(image, nullptr);
        std::string missing;
        const std::vector<ScreenText> lines = LevelBase::layout(0, 0.0, PICTURE_WIDTH, PICTURE_HEIGHT);
        EXPECT_TRUE(showsLines(*image, *font, lines, &missing)) << missing;
        EXPECT_GT(countNear(*image, Box{0, 0, PICTURE_WIDTH, PICTURE_HEIGHT}, Rgb{128, 255, 0}), 50)
            << "the track line";
    }

    gameplay::test::TempDir files;
    gameplay::test::GLContext gl;
    Font* font = nullptr;
};

}

// Title, four won races (each followed by "YOU WON THIS RACE."), "YOU WON THIS GAME.", the
// title again, then Escape: the driving recorded on the clock, replayed in the resource folder.
// Each level builds all its pieces and the player wins it first in 30 to 60 s.
GameRun RacerGame::playWholeGame(const Clock& clock, const std::string& settings)
{
    const GameRun run = play(settings, std::string(RACER_SCRIPTS) + clock.script, clock.frames(400000), clock);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, std::vector<std::string>());

    std::vector<std::pair<int, int>> expected{{MainGame::SCREEN_MENU, 0}};
    for (int level = 0; level < LEVELS; ++level)
    {
        expected.push_back({MainGame::SCREEN_LEVEL, level});
        expected.push_back({MainGame::SCREEN_WON_RACE, -1});
    }
    expected.push_back({MainGame::SCREEN_WON_GAME, -1});
    expected.push_back({MainGame::SCREEN_MENU, 0});
    std::vector<std::pair<int, int>> shown;
    for (const Screen& screen : run.screens)
        shown.push_back({screen.kind, screen.kind == MainGame::SCREEN_LEVEL || screen.kind == MainGame::SCREEN_MENU
                                          ? screen.level
                                          : -1});
    EXPECT_EQ(shown, expected);
    // Escape on the title ended it, within a second: the frame limit was not reached.
    EXPECT_FALSE(run.screens.empty());
    if (!run.screens.empty())
    {
        EXPECT_GT(run.exitFrame, run.screens.back().frame);
        EXPECT_LT(run.exitFrame, run.screens.back().frame + clock.frames(1000.0));
    }

    EXPECT_EQ(run.levels.size(), static_cast<size_t>(LEVELS));
    for (int level = 0; level < LEVELS && level < static_cast<int>(run.levels.size()); ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level + 1));
        LevelMap map;
        EXPECT_TRUE(map.load(levelMapPath(level))) << map.getError();
        const Built& built = run.levels[static_cast<size_t>(level)];
        EXPECT_EQ(built.level, level);
        EXPECT_FALSE(built.refused);
        EXPECT_EQ(built.cars, 3);
        EXPECT_EQ(built.tracks, 5);
        EXPECT_EQ(built.scenery, static_cast<int>(map.getObjects().size()));
        EXPECT_EQ(built.collisions, built.scenery);

        const Finish* player = run.finishOf(level, 0);
        EXPECT_NE(player, nullptr);
        if (!player)
            continue;
        EXPECT_EQ(player->place, 1);
        EXPECT_GT(player->timeMs, 30000);
        EXPECT_LT(player->timeMs, 60000);
    }
    return run;
}

// At 20 frames a second in a 640 x 360 window, with pictures of each level's first racing
// frame and of the won-game screen.
TEST_F(RacerGame, TheWholeGameIsWonWithTheRecordedDriving)
{
    GP_REQUIRE_GL(gl);
    ASSERT_NE(font, nullptr);
    namespace fs = std::filesystem;
    const std::string shots = RACER_BUILD_DIR "race-shots/";
    fs::create_directories(shots);
    for (int level = 1; level <= LEVELS; ++level)
        fs::remove(shots + "level-" + std::to_string(level) + ".png");
    const std::string wonGame = shots + "screen-" + std::to_string(MainGame::SCREEN_WON_GAME) + ".png";
    fs::remove(wonGame);

    playWholeGame(SLOW, "RACER_OBSERVED_SHOTS='" + shots + "' GAMEPLAY_RESOURCE_PATH='" +
                                 gameFolder(PICTURE_WIDTH, PICTURE_HEIGHT) + "'");
    ImagePtr image = loadImage(wonGame);
    ASSERT_NE(image, nullptr);
    std::string missing;
    EXPECT_TRUE(showsLines(*image, *font, WinScreen::layout(true, PICTURE_WIDTH, PICTURE_HEIGHT), &missing))
        << missing;
    for (int level = 1; level <= LEVELS; ++level)
        expectFirstRacingFrame(shots + "level-" + std::to_string(level) + ".png");
}

// At the display's 60 frames a second, on the driving recorded there, in a small window: nobody
// looks at its pictures.
TEST_F(RacerGame, TheWholeGameIsWonAtSixtyFramesASecond)
{
    GP_REQUIRE_GL(gl);
    playWholeGame(DISPLAY, "GAMEPLAY_RESOURCE_PATH='" + gameFolder(320, 180) + "'");
}

// Each level raced by the opponents alone: the player waits on the grid.
class RacerGameOpponents : public RacerGame, public ::testing::WithParamInterface<int>
{
protected:
    // Both opponents reach the finish within the limit and never stand five seconds in one
    // place; returns their race times (red, then blue; 0 for one that did not finish). The run
    // ends once both are through: what follows is the player waiting on the grid, which the
    // checks do not look at.
    std::vector<long> race(const Clock& clock)
    {
        SCOPED_TRACE(std::string(clock.frameMs) + " ms frames");
        const int level = GetParam();
        // A key once the title takes keys (after half a second).
        const unsigned int key = clock.frames(600.0);
        const std::string script = files.write("start.txt", std::to_string(key) + " keydown 0\n" +
                                                                 std::to_string(key + 1) + " keyup 0\n");
        const unsigned int second = clock.frames(1000.0);
        const unsigned int frames = key + clock.frames(3000.0 + OPPONENT_LIMIT_MS) + 2;
        const GameRun run = play("RACER_OBSERVED_UNTIL_OPPONENTS=1 RACER_OBSERVED_TRACE=" + std::to_string(second) +
                                     " GAMEPLAY_RESOURCE_PATH='" + levelFolder(level) + "'",
                                 script, frames, clock);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, std::vector<std::string>());
        EXPECT_GT(run.racingFrame, 0u);
        std::vector<long> times;
        for (int car = 1; car <= 2; ++car)
        {
            SCOPED_TRACE("car " + std::to_string(car));
            const Finish* finish = run.finishOf(0, car);
            times.push_back(finish ? finish->timeMs : 0);
            EXPECT_NE(finish, nullptr) << "not at the finish within " << OPPONENT_LIMIT_MS << " ms";
            if (!finish)
                continue;
            EXPECT_LT(finish->timeMs, OPPONENT_LIMIT_MS);
            // Until it finishes, the car moves on: never five seconds (five samples) in one place.
            std::vector<Sample> path;
            for (const Sample& sample : run.samples)
            {
                if (sample.car == car && sample.frame > run.racingFrame + second && sample.frame < finish->frame)
                    path.push_back(sample);
            }
            for (size_t i = 5; i < path.size(); ++i)
            {
                EXPECT_GT(std::hypot(path[i].x - path[i - 5].x, path[i].y - path[i - 5].y), 1.0f)
                    << "stuck at " << path[i].x << ", " << path[i].y << " by frame " << path[i].frame;
            }
        }
        return times;
    }

    // Races at 20 frames a second, then at each clock: each car's race time within a few percent
    // of its time at 20.
    void expectSameRace(const std::vector<Clock>& clocks)
    {
        const std::vector<long> slow = race(SLOW);
        for (const Clock& clock : clocks)
        {
            const std::vector<long> times = race(clock);
            for (size_t car = 0; car < slow.size(); ++car)
            {
                EXPECT_NEAR(static_cast<double>(times[car]), static_cast<double>(slow[car]), slow[car] * SAME_RACE)
                    << (car == 0 ? "red" : "blue") << " with " << clock.frameMs << " ms frames against 50";
            }
        }
    }
};

// At 20 frames a second alone: the sanitizer pass plays this one, since the race runs the same
// code at either clock.
TEST_P(RacerGameOpponents, BothReachTheFinishAtTwentyFramesASecond)
{
    GP_REQUIRE_GL(gl);
    race(SLOW);
}

// At 7 and 5 frames a second alone, for the sanitizer pass: a long frame is raced in steps.
TEST_P(RacerGameOpponents, BothReachTheFinishAtSevenAndFiveFramesASecond)
{
    GP_REQUIRE_GL(gl);
    race(SEVEN);
    race(FIVE);
}

// At 20, 60, 7 and 5 frames a second, with the same bounds; the same race at each, within a few
// percent of each car's race time at 20.
TEST_P(RacerGameOpponents, BothReachTheFinishInTheSameTimeAtEveryClock)
{
    GP_REQUIRE_GL(gl);
    expectSameRace({DISPLAY, SEVEN, FIVE});
}

// The same at 20, 7 and 5 frames a second: a race at 60 takes three times the frames of one at
// 20 and most of a level's time, so the optimised pass races 60 on one level only.
TEST_P(RacerGameOpponents, BothReachTheFinishInTheSameTimeAtTwentySevenAndFive)
{
    GP_REQUIRE_GL(gl);
    expectSameRace({SEVEN, FIVE});
}

INSTANTIATE_TEST_SUITE_P(Levels, RacerGameOpponents, ::testing::Range(0, LEVELS),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param + 1); });

// The first race lost on purpose: the player waits until both opponents are through, drives
// to the finish third, and the level starts again; Escape during its countdown ends the game.
TEST_F(RacerGame, ALostRaceStartsAgainAndEscapeEndsTheGame)
{
    GP_REQUIRE_GL(gl);
    const GameRun run = play("GAMEPLAY_RESOURCE_PATH='" + levelFolder(0) + "'", RACER_SCRIPTS "lose.txt", 4000);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, std::vector<std::string>());
    std::vector<int> kinds;
    for (const Screen& screen : run.screens)
        kinds.push_back(screen.kind);
    EXPECT_EQ(kinds, (std::vector<int>{MainGame::SCREEN_MENU, MainGame::SCREEN_LEVEL, MainGame::SCREEN_LOST,
                                       MainGame::SCREEN_LEVEL}));
    const Finish* player = run.finishOf(0, 0);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->place, 3);
    // Escape during the retry's countdown (60 frames) ended it.
    EXPECT_GT(run.exitFrame, run.screens.back().frame);
    EXPECT_LT(run.exitFrame, run.screens.back().frame + 60);
}
