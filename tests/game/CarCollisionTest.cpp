// Cars in a built level, moved one update at a time: what their collision
// objects meet decides the response. No window: contacts are tested at once.
#include "LevelBase.h"

#include "Bot.h"
#include "Geometry.h"
#include "StaticObject.h"

#include "RacerFixture.h"

#include <cmath>

using namespace gameplay;

namespace
{

// The grid at (0, 20): the player at (-1.5, 20), red at (1.5, 23), blue at (4.5, 23), all facing -y.
// A rock (a 2 x 2 x 2 box) at (-1, 14) and the finish (8 x 4 x 4) at (-4, 5), both across the player's lane.
class CarCollisionTest : public RacerFixture
{
protected:
    void SetUp() override
    {
        writeLevel(0, mapTrack({{0, 25}, {0, -25}}) + mapObject("START", 0, 20) + mapObject("Rock", -1, 14) +
                          mapObject("WIND", -4, 5));
        start();
        game->setScreen(MainGame::SCREEN_LEVEL);
        level = game->getLevel();
        ASSERT_FALSE(level->isRefused());
        while (!level->isRaceStarted())
            frame(1000);
        player = level->getPlayer();
        red = level->getOpponents()[0];
        blue = level->getOpponents()[1];
    }

    // Puts the car at (x, y) at rest, then gives it a velocity.
    static void place(Bot* car, float x, float y, const Vector2& velocity)
    {
        car->stop();
        car->setPosition(Vector2(x, y));
        car->getMotion().velocity = velocity;
    }

    // The velocity one coasting update of 16 ms gives before any contact.
    static Vector2 coasted(const Vector2& velocity) { return velocity * (1.0f - 0.2f * 0.016f); }

    LevelBase* level = nullptr;
    Bot* player = nullptr;
    Bot* red = nullptr;
    Bot* blue = nullptr;
};

}

TEST_F(CarCollisionTest, ACarBouncesOffScenery)
{
    // The rock's near side is at y = 15, the player's nose 1.3 ahead of its centre.
    place(player, -1.5f, 16.4f, Vector2(0, -20));
    player->update(16);
    EXPECT_EQ(player->getPosition(), Vector2(-1.5f, 16.4f)) << "back where it was";
    const Vector2 back = coasted(Vector2(0, -20)) * -0.1f;
    EXPECT_FLOAT_EQ(player->getMotion().velocity.x, back.x);
    EXPECT_FLOAT_EQ(player->getMotion().velocity.y, back.y);
    EXPECT_EQ(player->getMotion().acceleration, Vector2::zero());
    EXPECT_EQ(player->getMotion().lastSpeed, 0.0f);

    // Short of the rock it just drives on.
    place(player, -1.5f, 16.8f, Vector2(0, -20));
    player->update(16);
    EXPECT_FLOAT_EQ(player->getPosition().y, 16.8f + coasted(Vector2(0, -20)).y * 0.016f);
}

TEST_F(CarCollisionTest, TwoCarsExchangeSeventyPercentOfTheirVelocityDifference)
{
    place(red, 5.0f, 10.0f, Vector2(0, -2));
    place(player, 5.0f, 12.7f, Vector2(0, -10));
    player->update(16);
    EXPECT_EQ(player->getPosition(), Vector2(5.0f, 12.7f)) << "back where it was";
    const Vector2 moving = coasted(Vector2(0, -10));
    const Vector2 diff = moving - Vector2(0, -2);
    EXPECT_FLOAT_EQ(player->getMotion().velocity.y, (moving - diff * 0.7f).y);
    EXPECT_FLOAT_EQ(red->getMotion().velocity.y, (Vector2(0, -2) + diff * 0.7f).y);
    EXPECT_EQ(red->getPosition(), Vector2(5.0f, 10.0f)) << "the other car is not moved";
}

TEST_F(CarCollisionTest, OpponentsDoNotTestAgainstThePlayer)
{
    place(player, 5.0f, 10.0f, Vector2(0, 0));
    place(red, 5.0f, 12.7f, Vector2(0, -10));
    // Blue drove off the grid in the frame that started the race: out of red's way.
    place(blue, -15.0f, -25.0f, Vector2(0, 0));
    red->update(16);
    EXPECT_LT(red->getPosition().y, 12.7f) << "drove into the player";
    EXPECT_EQ(player->getMotion().velocity, Vector2::zero());
}

TEST_F(CarCollisionTest, ReachingTheFinishGivesPlacesAndThePlayersEndsTheRace)
{
    // The finish's near side is at y = 7.
    place(red, -3.0f, 8.2f, Vector2(0, -10));
    red->update(16);
    EXPECT_LT(red->getPosition().y, 8.2f) << "a car keeps its new position";
    EXPECT_FALSE(red->isSteeringEnabled());
    EXPECT_FALSE(level->isFinished());

    // A finished opponent drives on with its last controls.
    const float throttle = red->getMotion().throttle;
    red->update(16);
    EXPECT_EQ(red->getMotion().throttle, throttle);

    place(player, -1.5f, 8.2f, Vector2(0, -10));
    player->update(16);
    EXPECT_TRUE(level->isFinished());
    EXPECT_EQ(level->getPlayerPlace(), 2);
    frame(16);
    EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_LOST);
}

TEST_F(CarCollisionTest, ThePlayerFirstAtTheFinishWins)
{
    place(player, -1.5f, 8.2f, Vector2(0, -10));
    frame(16);
    EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_WON_RACE);
}

TEST_F(CarCollisionTest, LeavingTheMapStopsTheCarWhereItIs)
{
    place(blue, 19.9f, 0.0f, Vector2(20, 0));
    blue->update(16);
    EXPECT_EQ(blue->getPosition(), Vector2(19.9f, 0.0f));
    EXPECT_EQ(blue->getMotion().velocity, Vector2::zero());
    EXPECT_EQ(blue->getMotion().lastSpeed, 0.0f);
}

TEST_F(CarCollisionTest, MouseMovesTiltOnlyThePlayersCamera)
{
    EXPECT_TRUE(game->isMouseCaptured()) << "the cars capture the mouse for the race";
    Node* pitch = player->getCameraPitch();
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ(red->getCameraPitch(), nullptr);
    const Quaternion before = pitch->getRotation();
    struct Case
    {
        Mouse::MouseEvent evt;
        bool tilts;
    };
    const Case cases[] = {{Mouse::MOUSE_PRESS_LEFT_BUTTON, false}, {Mouse::MOUSE_WHEEL, false},
                          {Mouse::MOUSE_MOVE, true}};
    for (const Case& c : cases)
    {
        pitch->setRotation(before);
        EXPECT_TRUE(game->mouseEvent(c.evt, 0, 100, 0));
        EXPECT_EQ(pitch->getRotation() != before, c.tilts) << c.evt;
    }
    // 100 units of y tilt by -100 * pi / 1280 * 0.6 radians about X.
    Quaternion tilt;
    Quaternion::createFromAxisAngle(Vector3::unitX(), static_cast<float>(100 * -0.002454369328916073 * 0.6), &tilt);
    const Quaternion expected = before * tilt;
    EXPECT_NEAR(pitch->getRotation().x, expected.x, 1e-6f);
    EXPECT_NEAR(pitch->getRotation().w, expected.w, 1e-6f);
}

TEST_F(CarCollisionTest, ObjectsWithoutACollisionObjectAreNotTested)
{
    // The rock loses its collision object: the player drives through its place.
    Node* rock = level->getScenery()[0]->getNode();
    ASSERT_STREQ(rock->getId(), "Rock");
    rock->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    place(player, -1.5f, 16.4f, Vector2(0, -20));
    player->update(16);
    EXPECT_LT(player->getPosition().y, 16.4f);

    // A car without one moves and meets nothing, not even the finish.
    player->getBody()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    place(player, -1.5f, 8.2f, Vector2(0, -10));
    player->update(16);
    EXPECT_LT(player->getPosition().y, 8.2f);
    EXPECT_FALSE(level->isFinished());
}

// Where the turned car does not fit, the step goes straight on without the turn. A step that a
// collision or the map's edge undoes keeps that update's turn only where the car fits; otherwise
// heading, velocity, node and body stand as before the update.
TEST_F(CarCollisionTest, AnUndoneStepKeepsItsTurnOnlyWhereTheCarFits)
{
    enum Outcome
    {
        UNDONE_TURN_KEPT,
        UNDONE_TURN_UNDONE,
        STRAIGHT_ON
    };
    struct Case
    {
        const char* what;
        int key;
        Vector2 at;
        Vector2 velocity;
        Outcome outcome;
    };
    // The rock's right face is at x = 0; the car is 1.6 wide, and turns 0.8 degrees in 16 ms.
    const Case cases[] = {
        {"nose to the rock, the turn fits", Keyboard::KEY_LEFT_ARROW, {-1.5f, 16.4f}, {0, -20}, UNDONE_TURN_KEPT},
        {"beside the rock, turning into it", Keyboard::KEY_RIGHT_ARROW, {0.81f, 15.5f}, {0, -20}, STRAIGHT_ON},
        {"beside the rock, sliding and turning into it", Keyboard::KEY_RIGHT_ARROW, {0.81f, 15.5f}, {-5, -20},
         UNDONE_TURN_UNDONE},
        {"over the map's edge, the turn fits", Keyboard::KEY_LEFT_ARROW, {10.0f, -29.9f}, {0, -20}, UNDONE_TURN_KEPT},
    };
    const Vector2 direction = player->getMotion().direction;
    const Quaternion node = player->getNode()->getRotation();
    const Quaternion body = player->getBody()->getRotation();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        place(player, c.at.x, c.at.y, c.velocity);
        player->getMotion().direction = direction;
        player->getNode()->setRotation(node);
        player->getBody()->setRotation(body);
        game->keyEvent(Keyboard::KEY_PRESS, c.key);
        player->update(16);
        game->keyEvent(Keyboard::KEY_RELEASE, c.key);
        const bool turnKept = c.outcome == UNDONE_TURN_KEPT;
        if (c.outcome == STRAIGHT_ON)
        {
            const Vector2 to = c.at + coasted(c.velocity) * 0.016f;
            EXPECT_FLOAT_EQ(player->getPosition().x, to.x);
            EXPECT_FLOAT_EQ(player->getPosition().y, to.y);
        }
        else
        {
            EXPECT_EQ(player->getPosition(), c.at) << "the step is undone";
        }
        Vector2 expected = direction;
        if (turnKept)
            expected.rotate(Vector2::zero(), (c.key == Keyboard::KEY_LEFT_ARROW ? 0.8f : -0.8f) * CarMotion::DEGREES);
        EXPECT_NEAR(player->getMotion().direction.x, expected.x, 1e-6f);
        EXPECT_NEAR(player->getMotion().direction.y, expected.y, 1e-6f);
        EXPECT_EQ(player->getNode()->getRotation() == node, !turnKept);
        EXPECT_EQ(player->getBody()->getRotation() == body, !turnKept);
        EXPECT_FALSE(player->getCollisionObject()->collidesWith(level->getScenery()[0]->getCollisionObject()));
        if (!turnKept)
        {
            // Straight on at the velocity of before the turn, or bounced straight back.
            const Vector2 velocity = coasted(c.velocity) * (c.outcome == STRAIGHT_ON ? 1.0f : -0.1f);
            EXPECT_NEAR(player->getMotion().velocity.x, velocity.x, 1e-5f);
            EXPECT_NEAR(player->getMotion().velocity.y, velocity.y, 1e-5f);
        }
    }
}

namespace
{

// The player alone with one rock (a 2 x 2 x 2 box at (-1, 14)) beside the track line, on a
// 60 frames a second clock.
class CarEscapeTest : public RacerFixture
{
protected:
    void SetUp() override
    {
        writeLevel(0, mapTrack({{0, 25}, {0, -25}}) + mapObject("START", 0, 20) + mapObject("Rock", -1, 14));
        start();
    }

    // A new race, started; its player's car at from.
    Bot* startRace(const Vector2& from)
    {
        game->setScreen(MainGame::SCREEN_LEVEL);
        LevelBase* level = game->getLevel();
        while (!level->isRaceStarted())
            frame(1000);
        Bot* player = level->getPlayer();
        player->setPosition(from);
        return player;
    }

    // Whether the player's car overlaps the rock where it stands.
    bool overlapsRock() const
    {
        LevelBase* level = game->getLevel();
        return level->getPlayer()->getCollisionObject()->collidesWith(level->getScenery()[0]->getCollisionObject());
    }

    void frame60() { frame(1000.0 / 60.0); }
};

}

// A car driven into scenery while turning, and held against it, gets away from it within
// two seconds with the other pedal: backing off when it came forwards, driving off when
// it came reversing. It never stands inside the rock.
TEST_F(CarEscapeTest, ACarThatTouchesSceneryWhileTurningDrivesOut)
{
    struct Case
    {
        const char* what;
        Vector2 from;
        int drive;
        int turn;
        int turnFromFrame;
        int out;
    };
    const int up = Keyboard::KEY_UP_ARROW;
    const int down = Keyboard::KEY_DOWN_ARROW;
    const int left = Keyboard::KEY_LEFT_ARROW;
    const int right = Keyboard::KEY_RIGHT_ARROW;
    const Case cases[] = {
        {"forwards, turning right into it, then backing", {0.9f, 22.0f}, up, right, 20, down},
        {"forwards, turning left into it, then backing", {-2.7f, 22.0f}, up, left, 20, down},
        {"reversing, turning left into it, then forwards", {-2.7f, 6.0f}, down, left, 20, up},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bot* player = startRace(c.from);

        // Until the rock throws the car back.
        const float drivingSense = c.drive == up ? 1.0f : -1.0f;
        game->keyEvent(Keyboard::KEY_PRESS, c.drive);
        bool met = false;
        for (int i = 0; i < 180 && !met; ++i)
        {
            if (i == c.turnFromFrame)
                game->keyEvent(Keyboard::KEY_PRESS, c.turn);
            frame60();
            ASSERT_FALSE(overlapsRock()) << "frame " << i;
            const CarMotion& motion = player->getMotion();
            met = Vector2::dot(motion.velocity, motion.direction) * drivingSense < 0.0f;
        }
        ASSERT_TRUE(met) << "never met the rock";
        // Half a second more against it, turning.
        for (int i = 0; i < 30; ++i)
        {
            frame60();
            ASSERT_FALSE(overlapsRock()) << "pushing, frame " << i;
        }
        game->keyEvent(Keyboard::KEY_RELEASE, c.drive);
        game->keyEvent(Keyboard::KEY_RELEASE, c.turn);

        const Vector2 stopped = player->getPosition();
        game->keyEvent(Keyboard::KEY_PRESS, c.out);
        for (int i = 0; i < 120; ++i)
        {
            frame60();
            ASSERT_FALSE(overlapsRock()) << "frame " << i << " out";
        }
        game->keyEvent(Keyboard::KEY_RELEASE, c.out);
        EXPECT_GT(player->getPosition().distance(stopped), 5.0f);
    }
}

// A car whose side touches the rock turns into it at one end or the other, whichever way the
// wheel is turned: it drives on straight, pedal and wheel held, and turns once it is past.
TEST_F(CarEscapeTest, ACarWhoseSideTouchesSceneryDrivesOffWithTheWheelHeld)
{
    struct Case
    {
        const char* what;
        int pedal;
        int wheel;
    };
    const Case cases[] = {
        {"forwards, turning left", Keyboard::KEY_UP_ARROW, Keyboard::KEY_LEFT_ARROW},
        {"forwards, turning right", Keyboard::KEY_UP_ARROW, Keyboard::KEY_RIGHT_ARROW},
        {"reversing, turning left", Keyboard::KEY_DOWN_ARROW, Keyboard::KEY_LEFT_ARROW},
        {"reversing, turning right", Keyboard::KEY_DOWN_ARROW, Keyboard::KEY_RIGHT_ARROW},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Facing -y beside the rock's right face (x = 0), 0.01 from it.
        const Vector2 from(0.81f, 14.0f);
        Bot* player = startRace(from);
        const Vector2 heading = player->getMotion().direction;
        ASSERT_FALSE(overlapsRock());

        game->keyEvent(Keyboard::KEY_PRESS, c.pedal);
        game->keyEvent(Keyboard::KEY_PRESS, c.wheel);
        for (int i = 0; i < 90; ++i)
        {
            frame60();
            ASSERT_FALSE(overlapsRock()) << "frame " << i;
        }
        game->keyEvent(Keyboard::KEY_RELEASE, c.pedal);
        game->keyEvent(Keyboard::KEY_RELEASE, c.wheel);
        EXPECT_GT(player->getPosition().distance(from), 5.0f);
        EXPECT_GT(std::fabs(signedAngle(heading, player->getMotion().direction)), 20.0f * CarMotion::DEGREES)
            << "it turned once past the rock";
    }
}
