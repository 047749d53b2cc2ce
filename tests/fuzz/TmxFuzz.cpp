// Feeds arbitrary text to the TMX reader and reads back everything it built.
#include "TmxMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

// The sum only has to depend on every read, so a negative getInt result wrapping to a huge size_t
// is harmless. getInt runs on every value, numeric or not, so the number conversion also meets
// arbitrary text.
size_t walkProperties(const Tmx::TmxProperties& properties)
{
    size_t total = 0;
    for (const auto& entry : properties.getList())
        total += entry.first.size() + entry.second.size() + static_cast<size_t>(properties.getInt(entry.first));
    // Looks up a fixed key, so the not-found path runs too unless the input happens to define that
    // name.
    return total + properties.getText("missing").size();
}

}

// libFuzzer calls this many times in one process; the map is local, so no input sees the state of
// the one before.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tmx::TmxMap map;
    // The bytes carry no terminator, so the length is passed along; zero bytes inside the input
    // survive. Nothing stops on a parse error: the reads below must hold for a half-built map as
    // well.
    map.parseText(std::string(reinterpret_cast<const char*>(data), size));

    size_t total = map.getErrorText().size() + walkProperties(map.getProperties());
    for (int i = 0; i < map.getNumTilesets(); ++i)
    {
        const Tmx::TmxTileset* tileset = map.getTileset(i);
        total += tileset->getName().size() + walkProperties(tileset->getProperties());
        for (const Tmx::TmxTile& tile : tileset->getTiles())
            total += walkProperties(tile.getProperties());
        if (const Tmx::TmxImage* image = tileset->getImage())
            total += image->getSource().size();
    }
    for (int i = 0; i < map.getNumLayers(); ++i)
    {
        const Tmx::TmxLayer* layer = map.getLayer(i);
        // Every cell must exist and name a real tileset or none; a cell no data
        // reached keeps tileset 0 and gid 0 even when the map has no tileset.
        if (layer->getCellCount() != static_cast<size_t>(layer->getWidth()) * static_cast<size_t>(layer->getHeight()))
            __builtin_trap();
        for (size_t c = 0; c < layer->getCellCount(); ++c)
        {
            const Tmx::TmxCell cell = layer->getCell(c);
            const bool untouched = cell.gid == 0 && cell.tilesetIndex == 0;
            // With two tilesets, indexes -1, 0 and 1 pass, while 2 and -2 trap. Trapping makes the
            // fuzzer report a broken invariant as a crash.
            if (!untouched && (cell.tilesetIndex >= map.getNumTilesets() || cell.tilesetIndex < -1))
                __builtin_trap();
            // The lookup runs for untouched cells too, with gid 0; the comparison adds 1 when a
            // tileset is found, else 0.
            total += cell.id + (map.findTileset(static_cast<int>(cell.gid)) != nullptr);
        }
        total += walkProperties(layer->getProperties());
    }
    for (int i = 0; i < map.getNumImageLayers(); ++i)
        total += map.getImageLayer(i)->getImage() != nullptr;
    for (int i = 0; i < map.getNumObjectGroups(); ++i)
    {
        const Tmx::TmxObjectGroup* group = map.getObjectGroup(i);
        for (int j = 0; j < group->getNumObjects(); ++j)
        {
            const Tmx::TmxObject* object = group->getObject(j);
            total += object->getType().size() + walkProperties(object->getProperties());
            // Each shape pointer is tested separately, as an object may have none of them.
            if (const Tmx::TmxEllipse* ellipse = object->getEllipse())
                total += static_cast<size_t>(ellipse->centerX);
            if (const Tmx::TmxPolyline* line = object->getPolyline())
                for (const Tmx::TmxPoint& point : line->getPoints())
                    total += static_cast<size_t>(point.x + point.y);
            if (const Tmx::TmxPolygon* polygon = object->getPolygon())
                total += polygon->getPoints().size();
        }
    }
    // The volatile write keeps the optimiser from discarding the total and the reads behind it.
    volatile size_t sink = total;
    (void)sink;
    return 0;
}
