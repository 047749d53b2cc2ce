// Opponents knocked behind scenery on the shipped levels: each is put behind one of the six
// pieces nearest its line, the piece between it and the line, facing the line. Pressed into
// the piece, it must back away by itself, come back to its line and finish.
//
// Each run is a small world cut from the level, so that finishing takes seconds: the level's
// map, its scenery within 50 units of the piece, its line up to the point past the piece's
// stretch with the finish gate there, no ground and no road; the player waits on the grid, the
// other opponent outside the map. At 60, 20, 5 and 1 frames a second; the sanitizer pass
// leaves out 60 (RacerFixture::raceClocks).
#include "Bot.h"
#include "Geometry.h"
#include "LevelBase.h"
#include "LevelMap.h"

#include "GLContext.h"
#include "GameFolder.h"
#include "RacerFixture.h"
#include "TestControls.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

using namespace gameplay;

namespace
{

// Race time within which a car put behind a piece reaches the gate a point on.
const double ESCAPE_LIMIT_MS = 30000.0;
const int NEAREST_PIECES = 6;
// From the piece's centre to the car's: pieces stand within 2.5 of their origin, a car is 2.6 long.
const float BEHIND_PIECE = 4.5f;
const int TILE_PIXELS = 16;
// How far from the piece the small world keeps the level's scenery.
const float NEAR_PIECE = 50.0f;

// The point of the line nearest p.
Vector2 nearestPoint(const std::vector<Vector2>& line, const Vector2& p)
{
    int start = 0;
    int end = 0;
    nearestSegment(line, p, &start, &end);
    const Vector2 a = line[start];
    const Vector2 along = line[end] - a;
    const float length = along.lengthSquared();
    const float t = length > 0.0f ? clampValue(Vector2::dot(p - a, along) / length, 0.0f, 1.0f) : 0.0f;
    return a + along * t;
}

std::vector<Vector2> toVectors(const std::vector<LevelMap::Point>& points)
{
    std::vector<Vector2> vectors;
    for (const LevelMap::Point& p : points)
        vectors.emplace_back(p.x, p.y);
    return vectors;
}

// A level's map rewritten around one piece: the same size and start, the scenery near the piece,
// the line cut one point past the piece's stretch and the finish gate across its last stretch.
class SmallWorld
{
public:
    explicit SmallWorld(const LevelMap& map)
        : _map(map), _line(toVectors(map.getTracks()[0])), _halfWidth(static_cast<int>(-map.getLeft())),
          _halfHeight(static_cast<int>(-map.getTop()))
    {
    }

    const std::vector<Vector2>& line() const { return _line; }

    // The pieces of scenery nearest the line, nearest first; the gate left out.
    std::vector<LevelMap::Item> nearestPieces(int count) const
    {
        std::vector<LevelMap::Item> pieces;
        for (const LevelMap::Item& item : _map.getObjects())
        {
            if (item.name != "WIND")
                pieces.push_back(item);
        }
        std::sort(pieces.begin(), pieces.end(), [this](const LevelMap::Item& a, const LevelMap::Item& b) {
            return distance(a) < distance(b);
        });
        pieces.resize(std::min(pieces.size(), static_cast<size_t>(count)));
        return pieces;
    }

    // The map of the world whose line ends one point past the piece's nearest stretch.
    std::string mapText(const LevelMap::Item& piece) const
    {
        int start = 0;
        int end = 0;
        nearestSegment(_line, at(piece), &start, &end);
        const size_t last = std::min(static_cast<size_t>(end) + 1, _line.size() - 1);
        std::string points;
        for (size_t i = 0; i <= last; ++i)
            points += (i ? " " : "") + std::to_string(pixelX(_line[i].x)) + "," + std::to_string(pixelY(_line[i].y));
        std::string text = "<?xml version=\"1.0\"?>\n<map version=\"1.0\" orientation=\"orthogonal\" width=\"" +
                           std::to_string(static_cast<int>(_map.getWidth())) + "\" height=\"" +
                           std::to_string(static_cast<int>(_map.getHeight())) +
                           "\" tilewidth=\"16\" tileheight=\"16\">\n<objectgroup name=\"objects\">\n"
                           "<object x=\"0\" y=\"0\"><polyline points=\"" +
                           points + "\"/></object>\n";
        text += object(_map.getStart());
        // Only the scenery the car can reach in the time it has: every step tests each piece.
        for (const LevelMap::Item& item : _map.getObjects())
        {
            if (item.name != "WIND" && at(item).distance(at(piece)) < NEAR_PIECE)
                text += object(item);
        }
        // The gate spans x unturned: turned across the last stretch.
        const Vector2 stretch = _line[last] - _line[last - 1];
        const float across = std::atan2(stretch.y, stretch.x) / CarMotion::DEGREES - 90.0f;
        text += object({"WIND", {_line[last].x, _line[last].y}, across});
        return text + "</objectgroup>\n</map>\n";
    }

    static Vector2 at(const LevelMap::Item& item) { return Vector2(item.origin.x, item.origin.y); }

private:
    float distance(const LevelMap::Item& item) const { return nearestPoint(_line, at(item)).distance(at(item)); }

    int pixelX(float x) const { return (static_cast<int>(x) + _halfWidth) * TILE_PIXELS; }
    int pixelY(float y) const { return (static_cast<int>(y) + _halfHeight) * TILE_PIXELS; }

    std::string object(const LevelMap::Item& item) const
    {
        return "<object name=\"" + item.name + "\" type=\"R=" + std::to_string(item.rotation) + "\" x=\"" +
               std::to_string(pixelX(item.origin.x)) + "\" y=\"" + std::to_string(pixelY(item.origin.y)) + "\"/>\n";
    }

    const LevelMap& _map;
    std::vector<Vector2> _line;
    int _halfWidth;
    int _halfHeight;
};

// A level index and a frame time in milliseconds.
class OpponentEscape : public RacerFixture, public ::testing::WithParamInterface<std::tuple<int, double>>
{
protected:
    gameplay::test::GLContext gl{64, 64};
};

}

TEST_P(OpponentEscape, AnOpponentBehindScenerySteersBackToItsLineAndFinishes)
{
    GP_REQUIRE_GL(gl);
    const int levelIndex = std::get<0>(GetParam());
    const double frameMs = std::get<1>(GetParam());
    const std::string k = std::to_string(levelIndex + 1);
    LevelMap map;
    ASSERT_TRUE(map.load(GAME_TEST_BUILD_DIR "res/L" + k + "/L" + k + "Map.tmx")) << map.getError();
    const SmallWorld world(map);
    // The game's resources, with the small world as its first level.
    gameFolderWithoutFirstLevel(files.path(), GAME_TEST_BUILD_DIR);
    files.write("res/L1/L1.scene", "scene small\n{\n}\n");
    start();
    // Held across the runs, the race's song stays decoded in the audio buffer cache.
    gameplay::test::Released<AudioSource> music(AudioSource::create("res/LevelSong.ogg"));

    const std::vector<LevelMap::Item> pieces = world.nearestPieces(NEAREST_PIECES);
    ASSERT_EQ(pieces.size(), static_cast<size_t>(NEAREST_PIECES));
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        // Red and blue by turns: blue also steers toward the map's centre in corners.
        const int which = static_cast<int>(i % 2);
        const LevelMap::Item& piece = pieces[i];
        SCOPED_TRACE(std::string(which ? "blue" : "red") + " behind the " + piece.name + " at " +
                     std::to_string(piece.origin.x) + ", " + std::to_string(piece.origin.y));
        files.write("res/L1/L1Map.tmx", world.mapText(piece));
        game->setScreen(MainGame::SCREEN_LEVEL);
        LevelBase* level = game->getLevel();
        ASSERT_FALSE(level->isRefused());
        while (!level->isRaceStarted())
            frame(1000.0);

        Bot* car = level->getOpponents()[which];
        const Vector2 pieceAt = SmallWorld::at(piece);
        Vector2 away = pieceAt - nearestPoint(world.line(), pieceAt);
        away.normalize();
        car->stop();
        car->setPosition(pieceAt + away * BEHIND_PIECE);
        car->rotateHeading(signedAngle(car->getMotion().direction, -away) / CarMotion::DEGREES);
        Bot* other = level->getOpponents()[1 - which];
        other->setPosition(Vector2(level->getMapBounds().x - 10.0f, level->getMapBounds().y - 10.0f));

        bool backOnLine = false;
        while (level->getPlace(car) == 0 && level->getRaceTime() < ESCAPE_LIMIT_MS)
        {
            frame(frameMs);
            backOnLine = backOnLine || level->getTrackProximity(car).distance <= level->getMaxTrackDistance();
        }
        EXPECT_TRUE(backOnLine) << "still at " << car->getPosition().x << ", " << car->getPosition().y;
        EXPECT_GT(level->getPlace(car), 0) << "not at the gate in " << ESCAPE_LIMIT_MS << " ms";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, OpponentEscape,
                         ::testing::Combine(::testing::Range(0, MainGame::LEVEL_COUNT),
                                            ::testing::ValuesIn(RacerFixture::raceClocks(
                                                {RacerFixture::DISPLAY_FRAME_MS, 50.0, 200.0, 1000.0}))),
                         RacerFixture::levelClockName);
