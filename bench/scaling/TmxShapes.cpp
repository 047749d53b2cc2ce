// TMX maps, read with TmxMap::parseFile (and every cell of their layers read).

#include "TmxMap.h"
#include "TmxTestSupport.h"
#include "TmxUtil.h"

#include "Shapes.h"

#include <cmath>
#include <string>

namespace gameplay
{
namespace scaling
{

namespace
{

// Parses the map; check sees it when it has no error.
Load mapLoad(const Folder& folder, const std::string& text, std::function<bool(const Tmx::TmxMap&)> check)
{
    // Written once, before the clock starts; each run parses it again from the disk.
    const std::string path = folder.write("shape.tmx", text);
    Load load;
    load.bytes = text.size();
    // path and check are captured by value because the load outlives this call. The map is local
    // to the run, so freeing it falls inside the measured time.
    load.run = [path, check] {
        Tmx::TmxMap map;
        map.parseFile(path);
        // The order matters: check is skipped for a map with an error, so the checks below can
        // assume a parsed one.
        return !map.hasError() && check(map);
    };
    return load;
}

// The sum of the tileset indexes of every cell of every layer, so that no cell is left unread.
bool readCells(const Tmx::TmxMap& map, size_t cells)
{
    // The count proves that the layers have the size that was written. The sum goes into the
    // result so that the compiler cannot drop the reads as unused.
    size_t count = 0;
    long sum = 0;
    for (int l = 0; l < map.getNumLayers(); ++l)
    {
        const Tmx::TmxLayer* layer = map.getLayer(l);
        for (size_t i = 0; i < layer->getCellCount(); ++i)
            sum += layer->getCell(i).tilesetIndex;
        count += layer->getCellCount();
    }
    return count == cells && sum >= 0;
}

// The side of the square map nearest to that many cells. The square is seldom exact, so the checks
// compare with side * side and not with n: 500000 gives 707, which is 499,849 cells, and 8 times
// it gives 2000, which is 4,000,000. The ratio of the cells stays close to 8 (8.002 here).
int sideOf(unsigned int cells)
{
    return static_cast<int>(std::lround(std::sqrt(static_cast<double>(cells))));
}

// The ids go round 1 to 4 and leave out 0, which marks an empty cell in TMX, so each cell names a
// tile. between goes ahead of all but the first: 5 cells with a comma give "1,2,3,4,1", with no
// comma at the end.
std::string gids(int cells, const std::string& between)
{
    std::string text;
    for (int i = 0; i < cells; ++i)
        text += (i ? between : std::string()) + std::to_string(1 + i % 4);
    return text;
}

// The id counts from 1 and the name from 0. Positions fill rows of 500, one unit apart: i = 1203
// gives id 1204, name "o1203", x 203 and y 2. inside must be empty or whole lines, since the
// closing tag follows it.
std::string object(unsigned int i, const std::string& inside = "")
{
    return "  <object id=\"" + std::to_string(i + 1) + "\" name=\"" + id("o", i) + "\" x=\"" + std::to_string(i % 500) +
           "\" y=\"" + std::to_string(i / 500) + "\" width=\"32\" height=\"32\">\n" + inside + "  </object>\n";
}

}

void addTmxShapes(std::vector<Shape>& shapes)
{
    const char* reader = "TMX";
    // The 250,000 cells stay the same while the tilesets go from 100 to 800, so what grows is the
    // cost of the tilesets themselves and of finding the one a cell belongs to.
    shapes.push_back({reader, "tilesets under one 500 x 500 layer, every cell read", "tilesets", 100, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          return mapLoad(folder, tmxtest::manyTilesetsMap(static_cast<int>(n), 500, 500),
                                         [](const Tmx::TmxMap& map) { return readCells(map, 500 * 500); });
                      }});
    shapes.push_back({reader, "cells of a base64 zlib layer, every cell read", "cells", 500000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          const int side = sideOf(n);
                          // One tileset here, so the cells alone grow. The product is made in
                          // size_t, the type readCells compares with.
                          return mapLoad(folder, tmxtest::manyTilesetsMap(1, side, side),
                                         [side](const Tmx::TmxMap& map) { return readCells(map, size_t(side) * side); });
                      }});
    shapes.push_back({reader, "cells of a CSV layer, every cell read", "cells", 100000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          const int side = sideOf(n);
                          // The layer and the map get the same side, so the layer fills the map
                          // exactly. A cell takes two bytes of text, a digit and a comma.
                          const std::string text = tmxtest::tiledMap(
                              tmxtest::tileset(1) + tmxtest::layer(" encoding=\"csv\"", gids(side * side, ","), side, side),
                              side, side);
                          return mapLoad(folder, text,
                                         [side](const Tmx::TmxMap& map) { return readCells(map, size_t(side) * side); });
                      }});
    // Starts at fewer cells than the CSV shape because a cell is an element of 16 bytes here,
    // against 2 there.
    shapes.push_back({reader, "cells of an XML layer, every cell read", "cells", 20000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          const int side = sideOf(n);
                          std::string tiles;
                          // The same round of ids 1 to 4 as gids(), each in a tag of its own.
                          for (int i = 0; i < side * side; ++i)
                              tiles += "<tile gid=\"" + std::to_string(1 + i % 4) + "\"/>\n";
                          const std::string text =
                              tmxtest::tiledMap(tmxtest::tileset(1) + tmxtest::layer("", tiles, side, side), side, side);
                          return mapLoad(folder, text,
                                         [side](const Tmx::TmxMap& map) { return readCells(map, size_t(side) * side); });
                      }});
    // The layers stay small so that the cost of a layer shows beside that of its cells: 1000
    // layers hold 64,000 cells and 8000 hold 512,000.
    shapes.push_back({reader, "layers of 8 x 8 cells", "layers", 1000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string children = tmxtest::tileset(1);
                          for (unsigned int i = 0; i < n; ++i)
                              children += tmxtest::layer(" encoding=\"csv\"", gids(64, ","), 8, 8);
                          // The number of layers is checked apart from the cells, as the total of
                          // cells alone would not tell how they are divided.
                          return mapLoad(folder, tmxtest::tiledMap(children, 8, 8), [n](const Tmx::TmxMap& map) {
                              return map.getNumLayers() == static_cast<int>(n) && readCells(map, size_t(n) * 64);
                          });
                      }});
    shapes.push_back({reader, "objects of one group, with two properties each", "objects", 3000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string children = " <objectgroup id=\"2\" name=\"Objects\">\n";
                          // All objects carry the same two properties, one a plain string and one
                          // typed as int, so the work for an object does not depend on its index.
                          for (unsigned int i = 0; i < n; ++i)
                              children += object(i, "   <properties>\n    <property name=\"kind\" value=\"oak\"/>\n"
                                                    "    <property name=\"height\" type=\"int\" value=\"3\"/>\n"
                                                    "   </properties>\n");
                          children += " </objectgroup>\n";
                          return mapLoad(folder, tmxtest::tiledMap(children), [n](const Tmx::TmxMap& map) {
                              // The group is counted first, so that getObjectGroup(0) is asked for
                              // when there is one.
                              return map.getNumObjectGroups() == 1 &&
                                     map.getObjectGroup(0)->getNumObjects() == static_cast<int>(n);
                          });
                      }});
    shapes.push_back({reader, "object groups of one object", "groups", 2000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string children;
                          // Group ids start at 2 and object ids at 1; object(i) takes the group's
                          // own index, so no two objects share an id or a name.
                          for (unsigned int i = 0; i < n; ++i)
                              children += " <objectgroup id=\"" + std::to_string(i + 2) + "\" name=\"" + id("g", i) +
                                          "\">\n" + object(i) + " </objectgroup>\n";
                          return mapLoad(folder, tmxtest::tiledMap(children), [n](const Tmx::TmxMap& map) {
                              return map.getNumObjectGroups() == static_cast<int>(n);
                          });
                      }});
    shapes.push_back({reader, "properties of one object, the last read by name", "properties", 5000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string properties = "   <properties>\n";
                          for (unsigned int i = 0; i < n; ++i)
                              properties += "    <property name=\"" + id("p", i) + "\" value=\"" + id("v", i) + "\"/>\n";
                          properties += "   </properties>\n";
                          const std::string children =
                              " <objectgroup id=\"2\" name=\"Objects\">\n" + object(0, properties) + " </objectgroup>\n";
                          // The last name is the one a search from the front finds last. A single
                          // lookup is made, so the time is mostly that of parsing; has() tells
                          // that the property is there, and its value is not compared. n must be
                          // at least 1.
                          return mapLoad(folder, tmxtest::tiledMap(children), [n](const Tmx::TmxMap& map) {
                              return map.getNumObjectGroups() == 1 &&
                                     map.getObjectGroup(0)->getObject(0)->getProperties().has(id("p", n - 1));
                          });
                      }});
    shapes.push_back({reader, "points of one polyline", "points", 20000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string points;
                          // Points run along rows of 1000, so i = 1234 gives "234,1". The space
                          // goes before all but the first, which leaves none at either end of the
                          // attribute.
                          for (unsigned int i = 0; i < n; ++i)
                              points += (i ? " " : "") + std::to_string(i % 1000) + "," + std::to_string(i / 1000);
                          const std::string children = " <objectgroup id=\"2\" name=\"Track\">\n" +
                                                       object(0, "   <polyline points=\"" + points + "\"/>\n") +
                                                       " </objectgroup>\n";
                          // The check asks for a polyline and does not count its points.
                          return mapLoad(folder, tmxtest::tiledMap(children), [](const Tmx::TmxMap& map) {
                              return map.getNumObjectGroups() == 1 && map.getObjectGroup(0)->getObject(0)->getPolyline();
                          });
                      }});
    shapes.push_back({reader, "tiles with properties in one tileset", "tiles", 2000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          std::string tiles;
                          for (unsigned int i = 0; i < n; ++i)
                              tiles += "  <tile id=\"" + std::to_string(i) + "\">\n   <properties>\n"
                                       "    <property name=\"solid\" value=\"1\"/>\n   </properties>\n  </tile>\n";
                          // The image is 100 columns of 32 pixels wide, and its height rounds up
                          // to whole rows: 2000 tiles make 20 rows, 640 pixels, and 2001 would
                          // make 21, 672 pixels. The maker writes the map alone, so big.png is a
                          // name without a file in the folder.
                          const std::string children =
                              " <tileset firstgid=\"1\" name=\"big\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"" +
                              std::to_string(n) + "\" columns=\"100\">\n  <image source=\"big.png\" width=\"3200\" height=\"" +
                              std::to_string((n + 99) / 100 * 32) + "\"/>\n" + tiles + " </tileset>\n";
                          return mapLoad(folder, tmxtest::tiledMap(children),
                                         [](const Tmx::TmxMap& map) { return map.getNumTilesets() == 1; });
                      }});
    shapes.push_back({reader, "image layers", "layers", 2000, Needs::NOTHING, [](unsigned int n, const Folder& folder) {
                          std::string children;
                          // The layers share one image name, and no such file is written, so what
                          // grows is the elements to parse and not pictures to load.
                          for (unsigned int i = 0; i < n; ++i)
                              children += " <imagelayer id=\"" + std::to_string(i + 2) + "\" name=\"" + id("i", i) +
                                          "\">\n  <image source=\"sky.png\" width=\"64\" height=\"64\"/>\n </imagelayer>\n";
                          return mapLoad(folder, tmxtest::tiledMap(children), [n](const Tmx::TmxMap& map) {
                              return map.getNumImageLayers() == static_cast<int>(n);
                          });
                      }});
}

}
}
