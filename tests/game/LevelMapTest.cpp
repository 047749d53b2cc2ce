// A level's map in world units: origins snapped to tiles, rotations from the
// type text, track lines, the starting grid, and maps that cannot make a race.
#include "LevelMap.h"

#include "TmxMap.h"

#include <gtest/gtest.h>

namespace
{

// A 20 x 10 map of 16 x 16-pixel tiles holding the given objects.
std::string mapText(const std::string& objects, const std::string& tiles = "tilewidth=\"16\" tileheight=\"16\"")
{
    // The tile attributes are a parameter so that a case can leave one out: with only tileheight
    // passed, the map has no tile width and read() has to refuse it.
    return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"20\" height=\"10\" " +
           tiles + ">" + objects + "</map>";
}

// At 16 pixels a tile the origin is tile (2, 3). The last point, 40,8, lies 2.5 and 0.5 tiles from
// it, so it also shows that fractions are cut off.
const std::string MAP_TRACK = "<object x=\"32\" y=\"48\"><polyline points=\"0,0 32,-16 40,8\"/></object>";
// 70 / 16 and 40 / 16 cut to tile (4, 2), which is (-6, -3) once the half sizes 10 and 5 are taken
// off.
const std::string START = "<object name=\"START\" type=\"R=180\" x=\"70\" y=\"40\"/>";

bool readText(LevelMap& level, const std::string& text)
{
    // The result of parseText() is not looked at: text that does not parse has to surface as a
    // failed read() with its own error. The map dies on return, so what the tests ask of the level
    // afterwards cannot depend on it.
    Tmx::TmxMap map;
    map.parseText(text);
    return level.read(map, "L9Map.tmx");
}

}

TEST(LevelMap, SplitString)
{
    struct Case
    {
        const char* text;
        const char* delimiters;
        std::vector<std::string> pieces;
    };
    // Every character of the delimiters splits, and runs of them, also at the ends, leave no empty
    // pieces. The empty text is the exception: it gives one empty piece, while a text of
    // delimiters alone gives none.
    const Case cases[] = {
        {"R=90;color=red", ";", {"R=90", "color=red"}},
        {";;a;;b;", ";", {"a", "b"}},
        {"", ";", {""}},
        {";;;", ";", {}},
        {"abc", ";", {"abc"}},
        {"a b;c", " ;", {"a", "b", "c"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelMap::splitString(c.text, c.delimiters), c.pieces) << "'" << c.text << "'";
}

TEST(LevelMap, RotationFromTheTypeText)
{
    struct Case
    {
        const char* type;
        float rotation;
    };
    // The key must be exactly R, so "RR=4" and "x=R=5" count as no rotation, and neither does a
    // missing value. Of several rotations the last wins, and "R=7=8" stops at the second equals
    // sign. The values are exact in a float, so plain equality is enough.
    const Case cases[] = {
        {"R=90;color=red", 90.0f}, {"R=180", 180.0f},  {"R180", 0.0f},       {"", 0.0f},
        {"color=red;R=-45.5", -45.5f}, {"RR=4", 0.0f}, {"R=", 0.0f},         {";;R=30;;", 30.0f},
        {"R=10;R=20", 20.0f},      {"x=R=5", 0.0f},     {"R=7=8", 7.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelMap::parseRotation(c.type), c.rotation) << "'" << c.type << "'";
}

TEST(LevelMap, ObjectOriginsSnapToWholeTiles)
{
    struct Case
    {
        int x, y, tileWidth, tileHeight, hw, hh;
        float worldX, worldY;
    };
    // Whole-number division comes first, then the half size is taken off: 319 / 16 is 19, less 10
    // is 9. For x = -20 the division gives -1 and so -11, where rounding down would give -12. The
    // last case has tiles of unequal sides, so swapping width and height would show: 64 / 32 is 2,
    // 64 / 16 is 4.
    const Case cases[] = {
        {70, 40, 16, 16, 10, 5, -6.0f, -3.0f},
        {0, 0, 16, 16, 10, 5, -10.0f, -5.0f},
        {319, 159, 16, 16, 10, 5, 9.0f, 4.0f},
        {-20, -5, 16, 16, 10, 5, -11.0f, -5.0f}, // truncated toward zero
        {64, 64, 32, 16, 0, 0, 2.0f, 4.0f},
    };
    for (const Case& c : cases)
    {
        const LevelMap::Point p = LevelMap::objectOrigin(c.x, c.y, c.tileWidth, c.tileHeight, c.hw, c.hh);
        EXPECT_EQ(p.x, c.worldX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.worldY) << c.x << "," << c.y;
    }
}

TEST(LevelMap, StartingGrid)
{
    struct Case
    {
        int count;
        std::vector<std::pair<float, float>> places;
    };
    // Neighbouring cars stand 3 apart in x. The first is moved left by 1.5 for three cars and by 3
    // for four, so the grid is not centred on the start. In y the first car stands on the start,
    // the next two share a row 3 further on, and a fourth is 6 on.
    const Case cases[] = {
        {3, {{8.5f, 20.0f}, {11.5f, 23.0f}, {14.5f, 23.0f}}},
        {1, {{10.0f, 20.0f}}},
        {4, {{7.0f, 20.0f}, {10.0f, 23.0f}, {13.0f, 23.0f}, {16.0f, 26.0f}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<LevelMap::Point> grid = LevelMap::startingGrid({10.0f, 20.0f}, c.count);
        // Fatal on purpose: the loop below indexes the expected places by the size of the grid.
        ASSERT_EQ(grid.size(), c.places.size());
        for (size_t i = 0; i < grid.size(); ++i)
        {
            EXPECT_EQ(grid[i].x, c.places[i].first) << c.count << " cars, car " << i;
            EXPECT_EQ(grid[i].y, c.places[i].second) << c.count << " cars, car " << i;
        }
    }
}

TEST(LevelMap, ReadsTracksStartAndObjectsInWorldUnits)
{
    LevelMap level;
    // The second group repeats the track, so reading past the first group would give two tracks
    // instead of one.
    ASSERT_TRUE(readText(level, mapText("<objectgroup name=\"o\">" + MAP_TRACK + START +
                                        "<object name=\"Tree\" type=\"R=90;color=red\" x=\"160\" y=\"80\"/>"
                                        "<object name=\"WIND\" x=\"16\" y=\"150\"/>"
                                        "<object x=\"1\" y=\"1\"><polyline points=\"5,5\"/></object>"
                                        "</objectgroup><objectgroup name=\"later\">" +
                                        MAP_TRACK + "</objectgroup>")))
        << level.getError();
    // The map's centre is the world's origin and a tile is one unit, so 20 x 10 tiles run from
    // (-10, -5).
    EXPECT_EQ(level.getLeft(), -10.0f);
    EXPECT_EQ(level.getTop(), -5.0f);
    EXPECT_EQ(level.getWidth(), 20.0f);
    EXPECT_EQ(level.getHeight(), 10.0f);

    // Origin (2 - 10, 3 - 5); points in whole tiles from it. The line of one point and the second group are not read.
    ASSERT_EQ(level.getTracks().size(), 1u);
    const std::vector<LevelMap::Point>& track = level.getTracks()[0];
    ASSERT_EQ(track.size(), 3u);
    // The third point is 2.5 tiles right and half a tile down from the origin. Cut to whole tiles
    // that is (2, 0), hence (-6, -2).
    const float expected[3][2] = {{-8, -2}, {-6, -3}, {-6, -2}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(track[i].x, expected[i][0]) << i;
        EXPECT_EQ(track[i].y, expected[i][1]) << i;
    }

    EXPECT_EQ(level.getStart().origin.x, -6.0f);
    EXPECT_EQ(level.getStart().origin.y, -3.0f);
    EXPECT_EQ(level.getStart().rotation, 180.0f);

    // The start and the polyline objects are kept out of this list, which otherwise follows the
    // order of the map.
    ASSERT_EQ(level.getObjects().size(), 2u);
    EXPECT_EQ(level.getObjects()[0].name, "Tree");
    EXPECT_EQ(level.getObjects()[0].origin.x, 0.0f);
    EXPECT_EQ(level.getObjects()[0].origin.y, 0.0f);
    EXPECT_EQ(level.getObjects()[0].rotation, 90.0f);
    EXPECT_EQ(level.getObjects()[1].name, "WIND");
    // 16 / 16 - 10 is -9, and 150 / 16 cuts to 9, less 5 is 4.
    EXPECT_EQ(level.getObjects()[1].origin.x, -9.0f);
    EXPECT_EQ(level.getObjects()[1].origin.y, 4.0f);
}

TEST(LevelMap, MapsThatCannotMakeARaceNameTheFileAndWhatIsMissing)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string error;
    };
    // The later cases each lack one thing and hold the rest, so the message can only come from the
    // check meant. A line of one point counts as no line at all and gives the same message.
    const Case cases[] = {
        {"broken XML", "<map", "Map 'L9Map.tmx' has no readable map ("},
        {"no object group", mapText(""), "Map 'L9Map.tmx' has no object group."},
        {"no track line", mapText("<objectgroup>" + START + "</objectgroup>"),
         "Map 'L9Map.tmx' has no track line of two points or more in its first object group."},
        {"a line of one point", mapText("<objectgroup>" + START +
                                        "<object x=\"1\" y=\"1\"><polyline points=\"5,5\"/></object></objectgroup>"),
         "Map 'L9Map.tmx' has no track line of two points or more in its first object group."},
        {"no start", mapText("<objectgroup>" + MAP_TRACK + "</objectgroup>"),
         "Map 'L9Map.tmx' has no \"START\" object in its first object group."},
        {"tiles of no width", mapText("<objectgroup>" + MAP_TRACK + START + "</objectgroup>", "tileheight=\"16\""),
         "Map 'L9Map.tmx' has no tile size."},
    };
    for (const Case& c : cases)
    {
        LevelMap level;
        EXPECT_FALSE(readText(level, c.text)) << c.what;
        // Found at position 0 means that the error starts with the expected text. Comparing the
        // whole would not do for broken XML, where a detail follows the opening bracket.
        EXPECT_EQ(level.getError().rfind(c.error, 0), 0u) << c.what << ": " << level.getError();
    }

    LevelMap missing;
    // load() names the map by the path it was given, where read() uses the name handed to it.
    EXPECT_FALSE(missing.load("/nonexistent/L1Map.tmx"));
    EXPECT_EQ(missing.getError().rfind("Map '/nonexistent/L1Map.tmx' has no readable map (", 0), 0u)
        << missing.getError();
}
