// The four levels as they ship: each map keeps the rules the race code
// relies on, and each level is harder than the one before.
#include "Geometry.h"
#include "LevelMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using gameplay::Vector2;

namespace
{

const int LEVELS = 4;

// Measures by which levels are compared, with turning in radians. All zeros also stand for a level
// that could not be loaded, which then fails the checks on length and growth.
struct Shape
{
    float length = 0.0f;
    int sharpCorners = 0;
    float turning = 0.0f;
    size_t scenery = 0;
};

Vector2 vec(const LevelMap::Point& p)
{
    return Vector2(p.x, p.y);
}

// Gives -1 for a line of fewer than two points, since it has no segment. Inside the loop a
// negative best means that nothing has been measured yet, so the first distance is taken as it is.
float distanceToLine(const std::vector<LevelMap::Point>& line, const Vector2& p)
{
    float best = -1.0f;
    for (size_t i = 1; i < line.size(); ++i)
    {
        const float d = distanceToSegment(vec(line[i - 1]), vec(line[i]), p);
        best = best < 0.0f ? d : std::min(best, d);
    }
    return best;
}

// When two segments do not cross, their shortest gap always touches an end of one of them, so four
// end-to-segment distances are enough.
float segmentGap(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d)
{
    return std::min({distanceToSegment(a, b, c), distanceToSegment(a, b, d), distanceToSegment(c, d, a),
                     distanceToSegment(c, d, b)});
}

class LevelData : public ::testing::TestWithParam<int>
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can rely on exactly one
    // line with at least two points and index its first and last pairs freely.
    void SetUp() override
    {
        const std::string k = std::to_string(GetParam());
        ASSERT_TRUE(map.load(GAME_TEST_SOURCE_DIR "res/L" + k + "/L" + k + "Map.tmx")) << map.getError();
        ASSERT_EQ(map.getTracks().size(), 1u);
        line = map.getTracks().front();
        ASSERT_GE(line.size(), 2u);
    }

    LevelMap map;
    std::vector<LevelMap::Point> line;
};

// The geometry of a level's line and scenery, for comparing levels.
Shape shapeOf(int level)
{
    const std::string k = std::to_string(level);
    LevelMap map;
    Shape shape;
    if (!map.load(GAME_TEST_SOURCE_DIR "res/L" + k + "/L" + k + "Map.tmx") || map.getTracks().empty())
        return shape;
    const std::vector<LevelMap::Point>& line = map.getTracks().front();
    for (size_t i = 1; i < line.size(); ++i)
    {
        shape.length += vec(line[i]).distance(vec(line[i - 1]));
        // The last point has no segment after it and so no turn.
        if (i + 1 < line.size())
        {
            const float turn = std::fabs(signedAngle(vec(line[i]) - vec(line[i - 1]), vec(line[i + 1]) - vec(line[i])));
            shape.turning += turn;
            // The factor turns degrees into radians: only a bend of more than 40 degrees counts as
            // sharp, while gentler ones still add to turning.
            shape.sharpCorners += turn > 40.0f * 0.017453292f ? 1 : 0;
        }
    }
    // Counts every placed object, the finish gate included.
    shape.scenery = map.getObjects().size();
    return shape;
}

}

TEST_P(LevelData, TheGridStraddlesTheFirstPointFacingUpTheLine)
{
    const LevelMap::Item& start = map.getStart();
    EXPECT_EQ(start.name, LevelMap::START);
    EXPECT_EQ(start.rotation, 0.0f) << "cars face -Y";
    // Three cars, in order of rising x, so front and back are the outer ones, and the line's first
    // point must lie between them.
    const std::vector<LevelMap::Point> grid = LevelMap::startingGrid(start.origin, 3);
    const LevelMap::Point first = line.front();
    EXPECT_LT(grid.front().x, first.x);
    EXPECT_GT(grid.back().x, first.x);
    EXPECT_LE(grid.front().y, first.y);
    EXPECT_GE(grid.back().y, first.y);
    const Vector2 away = vec(line[1]) - vec(line[0]);
    EXPECT_LT(away.y, 0.0f);
    // The first stretch may drift sideways by less than a tenth of its way down y, which is where
    // the unturned cars face.
    EXPECT_LT(std::fabs(away.x), std::fabs(away.y) * 0.1f) << "the line leaves the grid straight ahead";
}

TEST_P(LevelData, TheFinishGateStandsAcrossTheLineBeforeItsEnd)
{
    const LevelMap::Item* gate = nullptr;
    // If several objects have this name, the last one is taken.
    for (const LevelMap::Item& item : map.getObjects())
        gate = item.name == "WIND" ? &item : gate;
    ASSERT_NE(gate, nullptr);
    const Vector2 at = vec(gate->origin);
    EXPECT_LT(distanceToLine(line, at), 1.0f);
    // On the last stretch, with line left beyond it, so opponents keep a point to aim at.
    const Vector2 from = vec(line[line.size() - 2]);
    const Vector2 to = vec(line.back());
    EXPECT_LT(distanceToSegment(from, to, at), 1.0f);
    EXPECT_GT(at.distance(to), 15.0f);
    // The gate spans X unturned: it is turned by 90 degrees across a line that runs along X.
    const bool alongY = std::fabs(to.y - from.y) > std::fabs(to.x - from.x);
    EXPECT_EQ(gate->rotation, alongY ? 0.0f : 90.0f);
}

// Parts of the line with more than 30 units of line between them; closer ones are one corner.
TEST_P(LevelData, PartsOfTheLineThatDoNotMeetStayApart)
{
    // along[i] is the length of the line from its start to point i.
    std::vector<float> along(1, 0.0f);
    for (size_t i = 1; i < line.size(); ++i)
        along.push_back(along.back() + vec(line[i]).distance(vec(line[i - 1])));
    for (size_t i = 1; i < line.size(); ++i)
    {
        // Segment i ends at point i, where segment i + 1 begins; those two always touch, so the
        // comparison starts one further on.
        for (size_t j = i + 2; j < line.size(); ++j)
        {
            // The line between the end of segment i and the start of segment j. With points 20
            // apart, segments 1 and 3 have 20 between them and are skipped, while 1 and 4 have 40
            // and are checked.
            if (along[j - 1] - along[i] <= 30.0f)
                continue;
            EXPECT_GT(segmentGap(vec(line[i - 1]), vec(line[i]), vec(line[j - 1]), vec(line[j])), 15.0f)
                << "segments " << i << " and " << j;
        }
    }
}

TEST_P(LevelData, SceneryStandsOffTheLineInsideTheMap)
{
    for (const LevelMap::Item& item : map.getObjects())
    {
        const Vector2 at = vec(item.origin);
        EXPECT_GE(at.x, map.getLeft());
        // getTop is the smallest y of the map; adding the height gives the largest.
        EXPECT_GE(at.y, map.getTop());
        EXPECT_LE(at.x, map.getLeft() + map.getWidth());
        EXPECT_LE(at.y, map.getTop() + map.getHeight());
        // The gate is exempt because it has to stand on the line.
        if (item.name != "WIND")
        {
            EXPECT_GE(distanceToLine(line, at), 8.0f) << item.name << " at " << at.x << ", " << at.y;
        }
    }
    for (const LevelMap::Point& p : line)
    {
        EXPECT_GT(p.x, map.getLeft() + 10.0f);
        EXPECT_GT(p.y, map.getTop() + 10.0f);
        EXPECT_LT(p.x, map.getLeft() + map.getWidth() - 10.0f);
        EXPECT_LT(p.y, map.getTop() + map.getHeight() - 10.0f);
    }
}

TEST_P(LevelData, ARaceIsFifteenHundredToThreeThousandUnitsLong)
{
    const Shape shape = shapeOf(GetParam());
    EXPECT_GE(shape.length, 1500.0f);
    EXPECT_LE(shape.length, 3000.0f);
}

// Level numbers start at 1 and the end of Range is not included, hence the + 1.
INSTANTIATE_TEST_SUITE_P(Levels, LevelData, ::testing::Range(1, LEVELS + 1),
                         [](const ::testing::TestParamInfo<int>& info) { return "L" + std::to_string(info.param); });

TEST(LevelData, EachLevelHasMoreCornersTurningMoreAndDenserScenery)
{
    // Starts with zeros, so level 1 must have at least one sharp corner, some turning and some
    // scenery.
    Shape previous;
    for (int level = 1; level <= LEVELS; ++level)
    {
        SCOPED_TRACE("level " + std::to_string(level));
        const Shape shape = shapeOf(level);
        EXPECT_GT(shape.sharpCorners, previous.sharpCorners);
        EXPECT_GT(shape.turning, previous.turning);
        // Density is objects per unit of line, so a longer level needs more of them to count as
        // harder. The condition avoids dividing zero by zero before the first level.
        EXPECT_GT(shape.scenery / shape.length, previous.length > 0.0f ? previous.scenery / previous.length : 0.0f);
        previous = shape;
    }
}
