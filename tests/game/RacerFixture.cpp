/*
 * Runs a MainGame on a clock that moves only when a test says so, and writes the small levels it
 * races on. The constructor diverts the game's exit and sets the display before the game is made;
 * start() then initialises it, and each frame() moves the clock before running one frame.
 * mapObject() and mapTrack() turn world tiles into map pixels with the same half sizes
 * writeLevel() gives the map, so their text can be passed straight to it. Probe turns the calls it
 * gets into lines of a log that the tests compare.
 */
#include "RacerFixture.h"

#include <cmath>
#include <cstdio>

using namespace gameplay;

// Static because the exit hook is a plain function without a fixture to write to.
std::vector<int> RacerFixture::exitStatuses;

void RacerFixture::recordExit(int status)
{
    exitStatuses.push_back(status);
}

RacerFixture::RacerFixture()
{
    // The list outlives each fixture, so statuses from an earlier test would otherwise still be in
    // it.
    exitStatuses.clear();
    Platform::setExitFunctionForTesting(&recordExit);
    Platform::setDisplaySize(1280, 720);
    game.reset(new MainGame());
}

RacerFixture::~RacerFixture()
{
    // A test that never called start() has nothing to shut down. The game is deleted next, while
    // its exit is still diverted.
    if (game->getState() != Game::UNINITIALIZED)
        Platform::shutdownInternal();
    game.reset();
    Platform::setExitFunctionForTesting(nullptr);
}

void RacerFixture::start()
{
    // A failed assertion returns from start() only; the test that called it carries on.
    ASSERT_EQ(game->run(), 0);
    game->frame();
}

void RacerFixture::frame(double ms)
{
    // The clock moves first, so the frame sees ms as the time gone by. With the default of 0 it
    // runs without any time passing.
    clock.advance(ms);
    game->frame();
}

namespace
{
// World (0, 0) is tile (20, 30) of the map. The two half sizes give both the map's size and the
// shift of its objects, so they must change together.
const int TILE = 16;
const int HALF_WIDTH = 20;
const int HALF_HEIGHT = 30;
}

void RacerFixture::writeLevel(int levelIndex, const std::string& objects)
{
    // The shared files are written again with each level, always the same, so levels can be
    // written in any number and order.
    files.write("res/StaticObjects.scene", "scene templates\n{\n"
                                           "    node BotRed\n    {\n    }\n"
                                           "    node BotBlue\n    {\n    }\n"
                                           "    node Sky\n    {\n    }\n"
                                           "    node Rock\n    {\n    }\n"
                                           "    node WIND\n    {\n    }\n}\n");
    files.write("res/Collisions.physics", "collisionObject Bot\n{\n    type = GHOST_OBJECT\n    shape = BOX\n"
                                          "    extents = 1.6, 2.6, 1.0\n}\n"
                                          "collisionObject Mesh\n{\n    type = RIGID_BODY\n    shape = BOX\n"
                                          "    extents = 2, 2, 2\n    mass = 0\n}\n"
                                          "collisionObject WIND\n{\n    type = GHOST_OBJECT\n    shape = BOX\n"
                                          "    extents = 8, 4, 4\n}\n");
    // Folders count from 1: level index 0 goes to res/L1/L1Map.tmx.
    const std::string k = std::to_string(levelIndex + 1);
    files.write("res/L" + k + "/L" + k + ".scene", "scene level" + k + "\n{\n}\n");
    files.write("res/L" + k + "/L" + k + "Map.tmx",
                "<?xml version=\"1.0\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"" +
                    std::to_string(2 * HALF_WIDTH) + "\" height=\"" + std::to_string(2 * HALF_HEIGHT) +
                    "\" tilewidth=\"16\" tileheight=\"16\">\n<objectgroup name=\"objects\">\n" + objects +
                    "</objectgroup>\n</map>\n");
}

std::string RacerFixture::mapObject(const std::string& name, int x, int y, const std::string& type)
{
    // (0, 20) becomes pixel (20 * 16, 50 * 16) = (320, 800). Names and types go in unescaped, so
    // they must not hold quotes or other XML markup.
    return "<object name=\"" + name + "\" type=\"" + type + "\" x=\"" + std::to_string((x + HALF_WIDTH) * TILE) +
           "\" y=\"" + std::to_string((y + HALF_HEIGHT) * TILE) + "\"/>\n";
}

std::string RacerFixture::mapTrack(const std::vector<std::pair<int, int>>& points)
{
    std::string text;
    for (const auto& p : points)
        text += (text.empty() ? "" : " ") + std::to_string((p.first + HALF_WIDTH) * TILE) + "," +
                std::to_string((p.second + HALF_HEIGHT) * TILE);
    // The object sits at pixel (0, 0), so its points, which count from the object, are plain map
    // pixels: (0, 25) is written as 320,880.
    return "<object x=\"0\" y=\"0\"><polyline points=\"" + text + "\"/></object>\n";
}

std::vector<double> RacerFixture::raceClocks(const std::vector<double>& frameMs)
{
#if defined(__SANITIZE_ADDRESS__)
    std::vector<double> kept;
    for (double ms : frameMs)
    {
        // An exact comparison: the caller must pass the constant itself, as a rounded 16.67 would
        // be kept.
        if (ms != DISPLAY_FRAME_MS)
            kept.push_back(ms);
    }
    return kept;
#else
    return frameMs;
#endif
}

std::string RacerFixture::levelClockName(const ::testing::TestParamInfo<std::tuple<int, double>>& info)
{
    // The rate is rounded, not cut, because 1000 / (1000 / 60) may come out just under 60. A whole
    // number also keeps the dot out, which test names may not contain.
    return "L" + std::to_string(std::get<0>(info.param) + 1) + "_" +
           std::to_string(static_cast<int>(std::lround(1000.0 / std::get<1>(info.param)))) + "fps";
}

// The log is borrowed and must outlive the probe, whose destructor still writes to it.
Probe::Probe(MainGame* game, const std::string& name, std::vector<std::string>* log)
    : GameComponent(game), _name(name), _log(log)
{
}

Probe::~Probe()
{
    record("deleted");
}

// Each number brings its own leading space, so the result can be added straight to the call's
// name. %g writes 16.0 as "16" but keeps only six significant digits, so 1234567 would read
// 1.23457e+06.
static std::string numbers(std::initializer_list<double> values)
{
    std::string text;
    for (double value : values)
    {
        char number[32];
        std::snprintf(number, sizeof(number), " %g", value);
        text += number;
    }
    return text;
}

void Probe::enter()
{
    record("enter");
}

void Probe::update(float elapsedTime)
{
    record("update" + numbers({elapsedTime}));
}

void Probe::render(float elapsedTime)
{
    record("render" + numbers({elapsedTime}));
}

void Probe::keyEvent(Keyboard::KeyEvent evt, int key)
{
    record("keyEvent" + numbers({static_cast<double>(evt), static_cast<double>(key)}));
}

void Probe::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    record("touchEvent" + numbers({static_cast<double>(evt), static_cast<double>(x), static_cast<double>(y),
                                   static_cast<double>(contactIndex)}));
}

bool Probe::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    record("mouseEvent" + numbers({static_cast<double>(evt), static_cast<double>(x), static_cast<double>(y),
                                   static_cast<double>(wheelDelta)}));
    // False even though the event was logged, so a test can tell the game's own answer from the
    // screen's.
    return false;
}

void Probe::activeChanged(bool active)
{
    record("activeChanged" + numbers({active ? 1.0 : 0.0}));
}

void Probe::record(const std::string& call)
{
    _log->push_back(_name + " " + call);
}
