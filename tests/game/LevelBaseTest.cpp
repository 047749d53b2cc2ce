// The race level: building it from its map, the grid, the track copies, the
// countdown, places, the race text, and levels that cannot be run.
#include "LevelBase.h"

#include "Bot.h"
#include "StaticObject.h"
#include "Track.h"

#include "LogCapture.h"
#include "RacerFixture.h"

#include <algorithm>

using namespace gameplay;

namespace
{

// START at (0, 20), a straight track line from (0, 25) to (0, -25) along the y axis.
const std::string TRACK = RacerFixture::mapTrack({{0, 25}, {0, -25}});

// Builds levels from maps written by the test and steps them frame by frame. Entering the level
// screen again builds a new level from the latest map, so tests fetch the level and its cars
// afresh instead of keeping pointers from an earlier one.
class LevelBaseTest : public RacerFixture
{
protected:
    // Starts the game and enters level 1 made of the objects.
    LevelBase* enterLevel(const std::string& objects)
    {
        // The map has to be on disk before the screen is set, because the level reads it on
        // entering.
        writeLevel(0, objects);
        // Only the first level of a test starts the game; later cases reuse the running one.
        if (game->getState() == Game::UNINITIALIZED)
            start();
        game->setScreen(MainGame::SCREEN_LEVEL);
        return game->getLevel();
    }

    // Frames of a second until the race has started (the countdown at 0).
    void startRace(LevelBase* level)
    {
        while (!level->isRaceStarted())
            frame(1000);
    }
};

// Matches part of a report, so a case can name just the telling words and leave out the rest of
// the message.
bool contains(const std::vector<std::string>& reports, const std::string& text)
{
    return std::any_of(reports.begin(), reports.end(),
                       [&](const std::string& report) { return report.find(text) != std::string::npos; });
}

}

TEST(LevelBaseLayout, TheShownTrackFollowsThePlayersDistance)
{
    struct Case
    {
        float distance;
        int index;
    };
    // The table fits 5 - distance / 1.5 with the fraction cut off: 4.6 gives 1.93 and so 1, 20
    // gives -8.33 and so -8. Cutting toward zero makes index 0 cover a double width, up to just
    // below 9.
    const Case cases[] = {
        {-1.0f, 4}, {0.0f, 4}, {1.5f, 4}, {1.6f, 3}, {3.0f, 3}, {3.1f, 2}, {4.5f, 2}, {4.6f, 1},
        {6.0f, 1},  {6.1f, 0}, {8.9f, 0}, {9.0f, -1}, {20.0f, -8},
    };
    // Close to the line the index can exceed 4, the last copy, so it is capped as it would be for
    // choosing a copy.
    for (const Case& c : cases)
        EXPECT_EQ(std::min(LevelBase::trackIndexForDistance(c.distance), 4), c.index) << c.distance;
}

// A positive countdown shows only its number, 0 shows the time together with START, and a negative
// one only the time.
TEST(LevelBaseLayout, CountdownThenTimeAndStart)
{
    struct Case
    {
        int countdown;
        double raceTime;
        std::vector<std::string> texts;
    };
    // The time is written with six significant digits, which is why 12345.6 keeps its fraction
    // while 1234567 turns into 1.23457e+06.
    const Case cases[] = {
        {3, 0.0, {"3"}},
        {1, 0.0, {"1"}},
        {0, 16.0, {"TIME: 16", "START"}},
        {-1, 12345.6, {"TIME: 12345.6"}},
        {-1, 1234567.0, {"TIME: 1.23457e+06"}},
    };
    for (const Case& c : cases)
    {
        const std::vector<ScreenText> lines = LevelBase::layout(c.countdown, c.raceTime, 1280, 720);
        std::vector<std::string> texts;
        for (const ScreenText& line : lines)
            texts.push_back(line.text);
        EXPECT_EQ(texts, c.texts) << c.countdown;
        for (const ScreenText& line : lines)
        {
            SCOPED_TRACE(line.text);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a prefix test.
            if (line.text.rfind("TIME: ", 0) == 0)
            {
                EXPECT_EQ(line.x, 10);
                EXPECT_EQ(line.y, 10);
                EXPECT_EQ(line.size, 40u);
                EXPECT_EQ(line.colour, 0xff00ffffu);
                continue;
            }
            // START is wider than a single digit, so it begins further left; the height is the
            // same for both.
            EXPECT_EQ(line.x, line.text == "START" ? 345 : 581);
            EXPECT_EQ(line.y, 257);
            EXPECT_EQ(line.size, 128u);
            EXPECT_EQ(line.colour, 0xff0000ffu);
        }
    }
}

TEST_F(LevelBaseTest, CarsStandOnTheGridTurnedByTheStartsRotation)
{
    struct Case
    {
        const char* type;
        float rotation;
    };
    // The rotation is read from an R= field, which may follow other fields after a semicolon. R90
    // has no equals sign and counts as no rotation.
    const Case cases[] = {{"R=180", 180.0f}, {"", 0.0f}, {"color=red;R=90", 90.0f}, {"R90", 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        LevelBase* level = enterLevel(TRACK + mapObject("START", 2, 20, c.type));
        ASSERT_FALSE(level->isRefused());
        const Bot* cars[] = {level->getPlayer(), level->getOpponents()[0], level->getOpponents()[1]};
        // START is at (2, 20): the player stands 1.5 to its left, the opponents 1.5 and 4.5 to its
        // right and 3 further up y. The rotation turns the cars where they stand but does not move
        // these places.
        const float places[3][2] = {{0.5f, 20.0f}, {3.5f, 23.0f}, {6.5f, 23.0f}};
        for (int i = 0; i < 3; ++i)
        {
            Bot* car = const_cast<Bot*>(cars[i]);
            EXPECT_EQ(car->getIndex(), i);
            EXPECT_EQ(car->getPosition(), Vector2(places[i][0], places[i][1])) << "car " << i;
            // The car's own position, its node and its physics body have to agree from the
            // beginning, with the latter two at z = 1.
            EXPECT_EQ(car->getNode()->getTranslation(), Vector3(places[i][0], places[i][1], 1.0f)) << "car " << i;
            EXPECT_EQ(car->getBody()->getTranslation(), Vector3(places[i][0], places[i][1], 1.0f)) << "car " << i;
            // An unturned car faces down y; at R=180 the expected heading becomes (0, 1). The
            // tolerance allows for rounding in the rotation.
            Vector2 heading(0.0f, -1.0f);
            heading.rotate(Vector2::zero(), c.rotation * CarMotion::DEGREES);
            EXPECT_NEAR(car->getMotion().direction.x, heading.x, 1e-6f) << "car " << i;
            EXPECT_NEAR(car->getMotion().direction.y, heading.y, 1e-6f) << "car " << i;
        }
        EXPECT_EQ(game->getScene()->getActiveCamera(), level->getPlayer()->getCamera());
    }
}

TEST_F(LevelBaseTest, EveryLineHasFiveCopiesAndOneColourIsShown)
{
    LevelBase* level = enterLevel(TRACK + mapTrack({{10, 0}, {12, 0}}) + mapObject("START", 0, 20));
    for (int i = 0; i < 5; ++i)
    {
        // One track for each of the two lines in the map.
        ASSERT_EQ(level->getTrackCopies(i).size(), 2u);
        for (Track* track : level->getTrackCopies(i))
            EXPECT_TRUE(track->isActive()) << "before the first update, copy " << i;
    }
    // Within a copy the tracks keep the order of the lines in the map.
    EXPECT_EQ(level->getTrackCopies(3)[1]->getPoints(), (std::vector<Vector2>{{10, 0}, {12, 0}}));

    // The player stands 1.5 from the line, then 6.5, then 9.
    struct Case
    {
        float x;
        int shown;
        bool slowed;
    };
    // At 9 the index is -1, which matches none of the copies 0 to 4, so no track is shown at all.
    const Case cases[] = {{-1.5f, 4, false}, {-6.5f, 0, true}, {-9.0f, -1, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        Bot* player = level->getPlayer();
        player->setPosition(Vector2(c.x, 20.0f));
        // Set again for each case, because the frame before may have slowed the car.
        player->getMotion().velocity.set(0.0f, 10.0f);
        // Before the race: the cars stand still, and 50 ms off the track cost three sixtieths.
        frame(50);
        EXPECT_EQ(level->getShownTrack(), c.shown);
        for (int i = 0; i < 5; ++i)
        {
            for (Track* track : level->getTrackCopies(i))
                EXPECT_EQ(track->isActive(), i == c.shown) << "copy " << i;
        }
        // Each sixtieth of a second off the track keeps 0.9 of the speed: 10 * 0.9 * 0.9 * 0.9 =
        // 7.29.
        EXPECT_NEAR(player->getMotion().velocity.y, c.slowed ? 7.29f : 10.0f, 1e-5f);
        // The record names the line's track in copy 0, whichever copy is shown. The line runs
        // along x = 0, so the distance is simply -x.
        const TrackProximity record = level->getTrackProximity(player);
        EXPECT_EQ(record.car, player);
        EXPECT_EQ(record.track, level->getTrackCopies(0)[0]);
        EXPECT_FLOAT_EQ(record.distance, -c.x);
        EXPECT_EQ(record.segmentStart, 0);
        EXPECT_EQ(record.segmentEnd, 1);
    }
}

TEST_F(LevelBaseTest, TheCountdownRunsThreeTwoOneThenStartsTheRaceTimer)
{
    LevelBase* level = enterLevel(TRACK + mapObject("START", 0, 20));
    struct Step
    {
        double ms;
        int countdown;
        double raceTime;
    };
    // Time adds up across frames: 999 ms leave the 3, and one more makes it 2. The race clock
    // starts from 0 in the frame that reaches countdown 0, and START stays for another second
    // before the countdown goes to -1. The 4000 ms frame counts in full on the clock. A race time
    // of -1 means it is not checked.
    const Step steps[] = {{999, 3, -1}, {1, 2, -1}, {1000, 1, -1}, {1000, 0, 0}, {500, 0, 500}, {500, -1, 1000},
                          {4000, -1, 5000}};
    for (const Step& step : steps)
    {
        frame(step.ms);
        EXPECT_EQ(level->getCountdown(), step.countdown);
        EXPECT_EQ(level->isRaceStarted(), step.countdown <= 0);
        if (step.raceTime >= 0)
        {
            EXPECT_EQ(level->getRaceTime(), step.raceTime);
        }
    }
    level->setFinished();
    // The screen changes on the next frame, even one that takes no time. The player never
    // registered a finish, so the race counts as lost.
    frame(0);
    EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_LOST) << "the player has no place";
}

TEST_F(LevelBaseTest, PlacesGoInArrivalOrderAndAreKept)
{
    LevelBase* level = enterLevel(TRACK + mapObject("START", 0, 20));
    Bot* player = level->getPlayer();
    Bot* red = level->getOpponents()[0];
    Bot* blue = level->getOpponents()[1];

    // Before the first frame no distance has been measured, so the record holds only its defaults,
    // with -1 standing for no distance.
    const TrackProximity none = level->getTrackProximity(red);
    EXPECT_EQ(none.car, red);
    EXPECT_EQ(none.track, nullptr);
    EXPECT_EQ(none.distance, -1.0f);
    EXPECT_EQ(none.segmentStart, 0);
    EXPECT_EQ(none.segmentEnd, 0);

    // Asking for the place gives no place: the player's arrival still counts.
    EXPECT_EQ(level->getPlayerPlace(), 0);
    // Red arrives first and the player second; registering either again must not give a new place
    // or move the other one.
    level->registerFinish(red);
    level->registerFinish(player);
    level->registerFinish(red);
    level->registerFinish(player);
    EXPECT_EQ(level->getPlayerPlace(), 2);
    EXPECT_EQ(level->getPlace(red), 1);
    EXPECT_EQ(level->getPlace(blue), 0) << "blue has not arrived";
    // Asking about no car is allowed and gives 0, the same answer as for a car that has not
    // arrived.
    EXPECT_EQ(level->getPlace(nullptr), 0);
}

TEST_F(LevelBaseTest, LevelsThatCannotBeBuiltAreRefused)
{
    struct Case
    {
        const char* what;
        std::string objects;
        // Empty for no damage, the name of the car whose node is left out of the templates, or the
        // path of a file to delete.
        const char* damage;
        std::string message;
    };
    const std::string startObject = mapObject("START", 0, 20);
    // A line of one point has no segment to drive along, so it is refused just like a map without
    // a line.
    const Case cases[] = {
        {"no track line", startObject, "", "has no track line"},
        {"a line of one point", mapTrack({{0, 0}}) + startObject, "", "has no track line"},
        {"no start", TRACK, "", "has no \"START\" object"},
        {"no map", TRACK + startObject, "res/L1/L1Map.tmx", "L1/L1Map.tmx' has no readable map"},
        {"no level scene", TRACK + startObject, "res/L1/L1.scene", "L1/L1.scene' could not be loaded"},
        {"no template scene", TRACK + startObject, "res/StaticObjects.scene",
         "Template scene 'res/StaticObjects.scene' could not be loaded"},
        {"no red car", TRACK + startObject, "BotRed", "Template scene 'res/StaticObjects.scene' has no node 'BotRed'"},
        {"no blue car", TRACK + startObject, "BotBlue", "Template scene 'res/StaticObjects.scene' has no node 'BotBlue'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Written before the damage is done, which then removes or replaces files the level is
        // about to read.
        writeLevel(0, c.objects);
        // A std::string makes the comparisons below compare text rather than pointers.
        const std::string damage = c.damage;
        // The template scene is rewritten with only the other car, so exactly the named node is
        // missing.
        if (damage == "BotRed" || damage == "BotBlue")
            files.write("res/StaticObjects.scene", "scene templates\n{\n    node " +
                                                       std::string(damage == "BotRed" ? "BotBlue" : "BotRed") +
                                                       "\n    {\n    }\n}\n");
        else if (!damage.empty())
            std::remove((files.path() + damage).c_str());
        if (game->getState() == Game::UNINITIALIZED)
            start();
        // Each case must see its own single exit status, not those of the cases before it.
        exitStatuses.clear();
        // Has to be listening before the screen is set, since the errors are reported while the
        // level is being built.
        test::LogCapture log;
        game->setScreen(MainGame::SCREEN_LEVEL);
        LevelBase* level = game->getLevel();
        EXPECT_TRUE(level->isRefused());
        EXPECT_EQ(exitStatuses, std::vector<int>{1});
        EXPECT_TRUE(contains(log.errors(), c.message)) << log.text();
        // The race never runs, so it is never won.
        for (int i = 0; i < 6; ++i)
            frame(1000);
        EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_LEVEL);
        EXPECT_EQ(level->getPlayerPlace(), 0);
    }
}

TEST_F(LevelBaseTest, ObjectsWithoutATemplateAreSkippedWithAWarning)
{
    // START places the grid and Castle has no template, so of the four objects only Rock and WIND
    // become scenery, in map order.
    writeLevel(0, TRACK + mapObject("START", 0, 20) + mapObject("Rock", 5, 5, "R=45") + mapObject("Castle", 7, 7) +
                      mapObject("WIND", -4, 0));
    start();
    test::LogCapture log;
    game->setScreen(MainGame::SCREEN_LEVEL);
    LevelBase* level = game->getLevel();
    ASSERT_FALSE(level->isRefused());
    ASSERT_EQ(level->getScenery().size(), 2u);
    const StaticObject* rock = level->getScenery()[0];
    EXPECT_EQ(rock->getPlacement(), Vector2(5, 5));
    EXPECT_EQ(rock->getRotation(), 45.0f);
    EXPECT_EQ(const_cast<StaticObject*>(rock)->getNode()->getTranslation(), Vector3(5, 5, 0));
    // Rock is solid and can stop a car, while WIND below is a ghost object, which notices an
    // overlap without pushing anything.
    EXPECT_EQ(const_cast<StaticObject*>(rock)->getCollisionObject()->getType(), PhysicsCollisionObject::RIGID_BODY);
    StaticObject* wind = level->getScenery()[1];
    EXPECT_STREQ(wind->getNode()->getId(), "WIND");
    EXPECT_EQ(wind->getCollisionObject()->getType(), PhysicsCollisionObject::GHOST_OBJECT);
    EXPECT_TRUE(contains(log.warnings(), "places 'Castle', which template scene 'res/StaticObjects.scene' does not have"))
        << log.text();
}

TEST_F(LevelBaseTest, CarsMoveOnlyOnceTheRaceHasStarted)
{
    LevelBase* level = enterLevel(TRACK + mapObject("START", 0, 20));
    // Pressed during the countdown and not released, so the throttle is already held when the race
    // starts.
    game->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_UP_ARROW);
    Bot* player = level->getPlayer();
    for (int i = 0; i < 2; ++i)
        frame(1000);
    // Two seconds leave the countdown at 1, so the player is still at its grid place, 1.5 left of
    // START.
    EXPECT_EQ(player->getPosition(), Vector2(-1.5f, 20.0f));
    // The third second brings the countdown to 0, and the cars drive within that same frame.
    frame(1000);
    // Updated twice in that frame, each time by a second.
    EXPECT_LT(player->getPosition().y, 20.0f - 2 * 0.9f * 7.0f * 0.5f);
    EXPECT_GT(level->getOpponents()[0]->getMotion().lastSpeed, 0.0f);
}

// A frame longer than a step is raced as equal steps, each as a frame of its own: the cars end
// where as many frames of a step take them, bit for bit. A frame longer than a second (a stall)
// is raced as a second, also one too long for a float.
TEST_F(LevelBaseTest, ALongFrameIsRacedAsFramesOfAStep)
{
    // A bend, so that the opponents steer; the player holds the throttle.
    const std::string bend = RacerFixture::mapTrack({{0, 25}, {0, 10}, {-15, -20}}) + mapObject("START", 0, 20);
    // The part of a car's state that both ways of racing have to agree on.
    struct Car
    {
        Vector2 position;
        Vector2 velocity;
        Vector2 direction;
    };
    // Enters a new level for each run, so no state is carried over from the run it is compared
    // with. The cars come back in a fixed order, which lets the results be matched by index.
    auto raceFrom = [&](const std::vector<double>& frames) {
        LevelBase* level = enterLevel(bend);
        // Both runs count down in the same 50 ms frames and differ only once the race is on.
        while (!level->isRaceStarted())
            frame(50);
        for (double ms : frames)
            frame(ms);
        std::vector<Car> cars;
        for (Bot* car : {level->getPlayer(), level->getOpponents()[0], level->getOpponents()[1]})
            cars.push_back({car->getPosition(), car->getMotion().velocity, car->getMotion().direction});
        return cars;
    };
    // One frame of frameMs must equal the given number of frames of stepMs. A step is at most 50
    // ms, so 75 ms become two steps of 37.5, and 5000 ms are cut to 1000 and become twenty of 50.
    struct Case
    {
        double frameMs;
        int frames;
        double stepMs;
    };
    // The last row leaves the clock too far on for another.
    const Case cases[] = {{75, 2, 37.5}, {100, 2, 50}, {150, 3, 50}, {200, 4, 50}, {1000, 20, 50}, {5000, 20, 50},
                          {1e39, 20, 50}};
    game->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_UP_ARROW);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.frameMs);
        const std::vector<Car> stepped = raceFrom(std::vector<double>(static_cast<size_t>(c.frames), c.stepMs));
        const std::vector<Car> whole = raceFrom({c.frameMs});
        for (size_t i = 0; i < stepped.size(); ++i)
        {
            SCOPED_TRACE("car " + std::to_string(i));
            // Compared without a tolerance: a step inside a long frame must do the same float
            // arithmetic as a frame of its own.
            EXPECT_EQ(whole[i].position, stepped[i].position);
            EXPECT_EQ(whole[i].velocity, stepped[i].velocity);
            EXPECT_EQ(whole[i].direction, stepped[i].direction);
            // Without this, cars that stood still in both runs would pass as equal.
            EXPECT_GT(stepped[i].velocity.length(), 1.0f) << "the car drove";
        }
    }
}
