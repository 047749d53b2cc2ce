// The level builder: a level's bundle, material and scene from its TMX map
// (LevelBuilder). folder is where the level lives inside the resource folder
// ("res/L1"); its last part is the name.
//
//     levelgen <map.tmx> <output folder> <folder>

#include "LevelBuilder.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <map.tmx> <output folder> <folder>\n", argv[0]);
        return 2;
    }
    LevelBuilder builder;
    if (!builder.build(argv[1], argv[2], argv[3]))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], builder.getError().c_str());
        return 1;
    }
    return 0;
}
