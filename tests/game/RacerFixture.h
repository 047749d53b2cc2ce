#ifndef RACER_TEST_RACERFIXTURE_H_
#define RACER_TEST_RACERFIXTURE_H_

#include "GameComponent.h"
#include "MainGame.h"

#include "TempDir.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

/**
 * The racing game, headless, on a test clock: a 1280 by 720 display and an
 * empty resource folder, so there is no font and no music unless a test
 * points the resource path elsewhere. Game::exit is routed to exitStatuses.
 *
 *     TEST_F(MyTest, TitleFirst)
 *     {
 *         start();                  // start-up and the first frame: the title screen
 *         frame(16);                // the clock moves 16 ms, then a frame runs
 *     }
 */
class RacerFixture : public ::testing::Test
{
public:
    /** A map object at world position (x, y) (whole tiles), with a name and a type text. */
    static std::string mapObject(const std::string& name, int x, int y, const std::string& type = "");

    /** A polyline object through the world points. */
    static std::string mapTrack(const std::vector<std::pair<int, int>>& points);

    /** "L2_60fps" for a test run on level index 1 with frames of 1000 / 60 ms. */
    static std::string levelClockName(const ::testing::TestParamInfo<std::tuple<int, double>>& info);

    /** The display's frame, 1000 / 60 ms. */
    static constexpr double DISPLAY_FRAME_MS = 1000.0 / 60.0;

    /**
     * The frame lengths (ms) a race test runs at: all of frameMs, but in a sanitizer build
     * without DISPLAY_FRAME_MS. The race runs the same code at every clock, and one at 60 frames
     * a second takes three times the frames of one at 20; the optimised pass races it.
     */
    static std::vector<double> raceClocks(const std::vector<double>& frameMs);

protected:
    RacerFixture();
    ~RacerFixture() override;

    /** Starts the game and runs its first frame, which shows the title screen. */
    void start();

    /** Moves the clock by ms, then runs one frame. */
    void frame(double ms = 0.0);

    /**
     * Writes a level for levelIndex into the resource folder: the map (40 by
     * 60 tiles of 16 pixels, so world x runs -20 to 20 and y -30 to 30) with
     * the given object elements, an empty level scene, and the shared files
     * beside it: templates "BotRed", "BotBlue", "Sky", "Rock" and "WIND" as
     * empty nodes, and collision objects for them ("Mesh" a static 2 x 2 x 2
     * box, "WIND" an 8 x 4 x 4 ghost, "Bot" a 1.6 x 2.6 x 1 ghost).
     */
    void writeLevel(int levelIndex, const std::string& objects);

    /** The statuses Game::exit asked for, instead of ending the process. */
    static std::vector<int> exitStatuses;

    gameplay::test::TestClock clock;
    gameplay::test::TempDir files;
    /** Where probes write; it outlives the game, whose screen may still hold probes. */
    std::vector<std::string> log;
    std::unique_ptr<MainGame> game;

private:
    static void recordExit(int status);
};

/**
 * A component that writes each call it gets as a line into a shared log:
 * "<name> update 16", "<name> keyEvent 0 97", "<name> activeChanged 0",
 * "<name> deleted". Its mouseEvent answers false.
 */
class Probe : public GameComponent
{
public:
    Probe(MainGame* game, const std::string& name, std::vector<std::string>* log);
    ~Probe() override;

    void enter() override;
    void update(float elapsedTime) override;
    void render(float elapsedTime) override;
    void keyEvent(gameplay::Keyboard::KeyEvent evt, int key) override;
    void touchEvent(gameplay::Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    bool mouseEvent(gameplay::Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;
    void activeChanged(bool active) override;

private:
    void record(const std::string& call);

    std::string _name;
    std::vector<std::string>* _log;
};

#endif
