// The shipped levels raced by a player who ignores the track: straight across the fields at
// the finish gate, around whatever stands in the way, at 60 frames a second (the display's) and
// at 20 (the sanitizer pass at 20 alone: RacerFixture::raceClocks). Off the track a car crawls,
// at any frame rate, so the opponents following the line must always get there first.
#include "Bot.h"
#include "Geometry.h"
#include "LevelBase.h"
#include "StaticObject.h"

#include "GLContext.h"
#include "RacerFixture.h"

#include <cmath>
#include <string>
#include <tuple>

using namespace gameplay;

namespace
{

// Race time by which both opponents have long finished on every level.
const double LIMIT_MS = 150000.0;

bool isFinish(StaticObject* object)
{
    return std::string(object->getNode()->getId()) == "WIND";
}

Vector2 gateOf(LevelBase* level)
{
    for (StaticObject* object : level->getScenery())
    {
        if (isFinish(object))
            return object->getPlacement();
    }
    return Vector2::zero();
}

// Holds the arrow keys of a player driving straight at the gate: it steers past scenery ahead
// on the side the gate is, and backs off for half a second when something holds it.
class FieldDriver
{
public:
    FieldDriver(MainGame* game, double frameMs)
        : _game(game), _holdFrames(static_cast<int>(250.0 / frameMs)), _backFrames(static_cast<int>(500.0 / frameMs))
    {
    }

    ~FieldDriver() { press(false, false, false, false); }

    void drive(LevelBase* level)
    {
        Bot* car = level->getPlayer();
        const CarMotion& motion = car->getMotion();
        const Vector2 at = car->getPosition();
        const Vector2 gate = gateOf(level);
        _held = at.distance(_last) < 0.01f ? _held + 1 : 0;
        _last = at;
        if (_held > _holdFrames)
            _backing = _backFrames;
        if (_backing > 0)
        {
            --_backing;
            press(false, true, false, false);
            return;
        }

        Vector2 aim = gate - at;
        aim.normalize();
        const Vector2 side(-motion.direction.y, motion.direction.x);
        for (StaticObject* object : level->getScenery())
        {
            const Vector2 toObject = object->getPlacement() - at;
            const float ahead = Vector2::dot(toObject, motion.direction);
            const float across = Vector2::dot(toObject, side);
            if (isFinish(object) || ahead < -1.0f || ahead > 10.0f || std::fabs(across) > 4.5f)
                continue;
            aim += side * (across > 0.0f ? -1.0f : 1.0f) * (10.0f - ahead) / 5.0f;
        }
        const float angle = signedAngle(motion.direction, aim);
        press(true, false, angle > 0.05f, angle < -0.05f);
    }

private:
    void press(bool up, bool down, bool left, bool right)
    {
        hold(Keyboard::KEY_UP_ARROW, up, &_keys[0]);
        hold(Keyboard::KEY_DOWN_ARROW, down, &_keys[1]);
        hold(Keyboard::KEY_LEFT_ARROW, left, &_keys[2]);
        hold(Keyboard::KEY_RIGHT_ARROW, right, &_keys[3]);
    }

    void hold(int key, bool down, bool* held)
    {
        if (down != *held)
            _game->keyEvent(down ? Keyboard::KEY_PRESS : Keyboard::KEY_RELEASE, key);
        *held = down;
    }

    MainGame* _game;
    // A quarter of a second without moving holds the car; it then backs for half a second.
    int _holdFrames;
    int _backFrames;
    bool _keys[4] = {false, false, false, false};
    Vector2 _last;
    int _held = 0;
    int _backing = 0;
};

// A level index and a frame time in milliseconds.
class Shortcut : public RacerFixture, public ::testing::WithParamInterface<std::tuple<int, double>>
{
protected:
    gameplay::test::GLContext gl{64, 64};
};

}

TEST_P(Shortcut, CrossingTheFieldsToTheGateNeverWins)
{
    GP_REQUIRE_GL(gl);
    FileSystem::setResourcePath(GAME_TEST_BUILD_DIR);
    start();
    const int levelIndex = std::get<0>(GetParam());
    const double frameMs = std::get<1>(GetParam());
    game->setLevelFactory([levelIndex](MainGame* g, int) { return new LevelBase(g, levelIndex); });
    game->setScreen(MainGame::SCREEN_LEVEL);
    LevelBase* level = game->getLevel();
    ASSERT_FALSE(level->isRefused());
    while (!level->isRaceStarted())
        frame(frameMs);

    // Until an opponent is through, the player arrives, or time is up.
    const Vector2 gate = gateOf(level);
    const float startDistance = level->getPlayer()->getPosition().distance(gate);
    float distance = startDistance;
    FieldDriver driver(game.get(), frameMs);
    bool opponentFirst = false;
    double raceTime = 0.0;
    while (!opponentFirst && game->getScreenKind() == MainGame::SCREEN_LEVEL && raceTime < LIMIT_MS)
    {
        driver.drive(level);
        frame(frameMs);
        if (game->getScreenKind() != MainGame::SCREEN_LEVEL)
            break;
        raceTime = level->getRaceTime();
        distance = level->getPlayer()->getPosition().distance(gate);
        for (Bot* opponent : level->getOpponents())
            opponentFirst = opponentFirst || level->getPlace(opponent) > 0;
    }
    EXPECT_NE(game->getScreenKind(), MainGame::SCREEN_WON_RACE) << "the shortcut won";
    if (game->getScreenKind() == MainGame::SCREEN_LEVEL)
    {
        // Not held up on the way: the player closed in on the gate at two units a second or more.
        EXPECT_LT(distance, startDistance - raceTime / 1000.0 * 2.0) << "from " << startDistance;
    }
    EXPECT_TRUE(opponentFirst || game->getScreenKind() == MainGame::SCREEN_LOST) << "nobody finished in "
                                                                                  << raceTime << " ms";
}

INSTANTIATE_TEST_SUITE_P(Levels, Shortcut,
                         ::testing::Combine(::testing::Range(0, MainGame::LEVEL_COUNT),
                                            ::testing::ValuesIn(
                                                RacerFixture::raceClocks({RacerFixture::DISPLAY_FRAME_MS, 50.0}))),
                         RacerFixture::levelClockName);
