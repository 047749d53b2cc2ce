// Feeds arbitrary text to the race's level map reader: whatever the map
// says, reading it ends with a level or a message, never a crash.
#include "LevelMap.h"

#include "TmxMap.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tmx::TmxMap map;
    map.parseText(std::string(reinterpret_cast<const char*>(data), size));
    LevelMap level;
    if (!level.read(map, "fuzz.tmx"))
    {
        if (level.getError().empty())
            __builtin_trap();
        return 0;
    }
    if (level.getTracks().empty())
        __builtin_trap();
    float total = level.getLeft() + level.getTop() + level.getWidth() + level.getHeight();
    for (const auto& track : level.getTracks())
    {
        if (track.size() < 2)
            __builtin_trap();
        for (const LevelMap::Point& p : track)
            total += p.x + p.y;
    }
    for (const LevelMap::Point& p : LevelMap::startingGrid(level.getStart().origin, 3))
        total += p.x + p.y;
    for (const LevelMap::Item& item : level.getObjects())
        total += item.origin.x + item.rotation + static_cast<float>(item.name.size());
    // Keeps the reads from being optimised away.
    volatile float sink = total;
    (void)sink;
    return 0;
}
