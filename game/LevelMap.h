#ifndef LEVELMAP_H_
#define LEVELMAP_H_

#include <string>
#include <vector>

namespace Tmx
{
class TmxMap;
}

/**
 * A level's TMX map read into world units: the track lines, the start, the
 * scenery objects and the map's area. The race level and the level builder
 * both place things through it, so the road the builder lays follows the
 * track line the cars see.
 *
 * The world is the X-Y plane, one unit per tile, the map's centre at the
 * origin, the map's axes the world's. Objects snap to whole tiles.
 */
class LevelMap
{
public:
    struct Point
    {
        float x;
        float y;
    };

    /** A placed object: its name, where it stands, its turn in degrees ("R=" in its type). */
    struct Item
    {
        std::string name;
        Point origin;
        float rotation;
    };

    /** The name of the object the cars start at. */
    static const char* const START;

    /**
     * Reads the map at path (as given). False with a message naming the file
     * and what is missing when the map cannot be read or has no object
     * group, no track line of two points or more, or no "START" object.
     */
    bool load(const std::string& path);

    /** The same from a map already read; fileName names it in messages. */
    bool read(const Tmx::TmxMap& map, const std::string& fileName);

    /** Why the last load failed; empty after a success. */
    const std::string& getError() const { return _error; }

    /** The map's area: left, top (the lowest y), width and height in world units. */
    float getLeft() const { return _left; }
    float getTop() const { return _top; }
    float getWidth() const { return _width; }
    float getHeight() const { return _height; }

    /** Each polyline of two points or more, in map order. */
    const std::vector<std::vector<Point>>& getTracks() const { return _tracks; }

    const Item& getStart() const { return _start; }

    /** Every other object of the first object group, in map order. */
    const std::vector<Item>& getObjects() const { return _objects; }

    /**
     * The pieces of text between delimiters, without empty ones; an empty text
     * gives one empty piece.
     */
    static std::vector<std::string> splitString(const std::string& text, const std::string& delimiters);

    /** The value of the key "R" in an object's type text ("R=90;color=red"); 0 without one. */
    static float parseRotation(const std::string& type);

    /**
     * An object's origin in world units from its pixel position: whole tiles
     * (integer division) less half the map (hw, hh, also whole tiles).
     */
    static Point objectOrigin(int x, int y, int tileWidth, int tileHeight, int hw, int hh);

    /**
     * Where count cars stand on a grid at origin: two lanes 3 apart, each
     * second car 3 further back (+y), the first at origin.x - 1.5 * (count / 2).
     */
    static std::vector<Point> startingGrid(const Point& origin, int count);

private:
    bool fail(const std::string& fileName, const std::string& what);

    std::string _error;
    float _left = 0.0f;
    float _top = 0.0f;
    float _width = 0.0f;
    float _height = 0.0f;
    std::vector<std::vector<Point>> _tracks;
    Item _start{"", {0.0f, 0.0f}, 0.0f};
    std::vector<Item> _objects;
};

#endif
