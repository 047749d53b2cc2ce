/*
 * Turns the first object group of a parsed TMX map into track lines, one start and a list of
 * scenery, all in tile units around the map's centre. load parses and hands over to read, which
 * clears the object, checks the map's basics, sorts the objects and lastly checks that a track
 * line and a start were found. The static helpers hold the text and coordinate rules and need no
 * loaded map.
 */
#include "LevelMap.h"

#include "TmxMap.h"

#include <cstdint>
#include <cstdlib>

using Tmx::TmxMap;

const char* const LevelMap::START = "START";

bool LevelMap::load(const std::string& path)
{
    // A failed parse is not tested here: read finds it through hasError and turns it into the
    // message.
    TmxMap map;
    map.parseFile(path);
    return read(map, path);
}

bool LevelMap::fail(const std::string& fileName, const std::string& what)
{
    _error = "Map '" + fileName + "' has no " + what + ".";
    return false;
}

// After a false result the fields may hold part of the map, for instance the tracks when only the
// start is missing, so use them only after true.
bool LevelMap::read(const TmxMap& map, const std::string& fileName)
{
    *this = LevelMap();
    if (map.hasError())
        return fail(fileName, "readable map (" + map.getErrorText() + ")");
    const int tileWidth = map.getTileWidth();
    const int tileHeight = map.getTileHeight();
    if (tileWidth <= 0 || tileHeight <= 0)
        return fail(fileName, "tile size");
    const Tmx::TmxObjectGroup* group = map.getObjectGroup(0);
    if (!group)
        return fail(fileName, "object group");

    // Integer halves keep the origin on a tile edge: a width of 5 gives hw = 2, and the area runs
    // from -2 to 3.
    const int hw = map.getWidth() / 2;
    const int hh = map.getHeight() / 2;
    _left = static_cast<float>(-hw);
    _top = static_cast<float>(-hh);
    _width = static_cast<float>(map.getWidth());
    _height = static_cast<float>(map.getHeight());

    bool hasStart = false;
    for (int i = 0; i < group->getNumObjects(); ++i)
    {
        const Tmx::TmxObject* object = group->getObject(i);
        const Point origin = objectOrigin(object->getX(), object->getY(), tileWidth, tileHeight, hw, hh);
        // An object with a polyline is taken as a track line whatever its name, so it can be
        // neither the start nor scenery.
        if (const Tmx::TmxPolyline* polyline = object->getPolyline())
        {
            // A line of one point has no segment to follow.
            if (polyline->getNumPoints() < 2)
                continue;
            std::vector<Point> points;
            // In 64 bits: a map's numbers may be anywhere in int's range.
            const int64_t ox = int64_t(object->getX()) / tileWidth - hw;
            const int64_t oy = int64_t(object->getY()) / tileHeight - hh;
            // Polyline points are relative to their object, so its tile position is added to each.
            for (const Tmx::TmxPoint& p : polyline->getPoints())
                points.push_back({static_cast<float>(p.x / tileWidth + ox), static_cast<float>(p.y / tileHeight + oy)});
            _tracks.push_back(points);
            continue;
        }
        const Item item{object->getName(), origin, parseRotation(object->getType())};
        if (item.name == START)
        {
            // The first start counts.
            if (!hasStart)
                _start = item;
            hasStart = true;
            continue;
        }
        _objects.push_back(item);
    }
    if (_tracks.empty())
        return fail(fileName, "track line of two points or more in its first object group");
    if (!hasStart)
        return fail(fileName, std::string("\"") + START + "\" object in its first object group");
    return true;
}

// "a;;b" split at ";" gives "a" and "b", and ";;" gives no pieces at all.
std::vector<std::string> LevelMap::splitString(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> pieces;
    size_t at = text.find_first_not_of(delimiters);
    while (at != std::string::npos)
    {
        const size_t end = text.find_first_of(delimiters, at);
        pieces.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
    if (text.empty())
        pieces.push_back("");
    return pieces;
}

// The key must be exactly "R", and the last one wins: "R=90;R=45" gives 45. strtof makes a value
// that is no number 0.
float LevelMap::parseRotation(const std::string& type)
{
    float rotation = 0.0f;
    for (const std::string& piece : splitString(type, ";"))
    {
        const size_t equals = piece.find('=');
        if (equals == std::string::npos)
            continue;
        if (piece.compare(0, equals, "R") == 0)
            rotation = std::strtof(piece.c_str() + equals + 1, nullptr);
    }
    return rotation;
}

// With 32-pixel tiles and hw = 10, x = 100 falls in tile 3 and becomes -7.
LevelMap::Point LevelMap::objectOrigin(int x, int y, int tileWidth, int tileHeight, int hw, int hh)
{
    return {static_cast<float>(int64_t(x) / tileWidth - hw), static_cast<float>(int64_t(y) / tileHeight - hh)};
}

// Three cars from (0, 0) stand at (-1.5, 0), (1.5, 3) and (4.5, 3).
std::vector<LevelMap::Point> LevelMap::startingGrid(const Point& origin, int count)
{
    std::vector<Point> grid;
    float x = origin.x - 1.5f * static_cast<float>(count / 2);
    float y = origin.y;
    for (int i = 0; i < count; ++i)
    {
        grid.push_back({x, y});
        if (i % 2 == 0)
            y += 3.0f;
        x += 3.0f;
    }
    return grid;
}
