#ifndef GAMEPLAY_TEST_TERRAINFILES_H_
#define GAMEPLAY_TEST_TERRAINFILES_H_

#include <string>

namespace gameplay
{
namespace test
{

/**
 * The terrain fixture: files a test writes into its own folder.
 *
 * - "heights.png", "heights.raw" (8-bit) and "heights.r16": the same 65 by 65
 *   height map, height8(x, z) of 255 at grid column x and row z (the PNG
 *   holds it packed as height8 * 257 of 65536, so every reader gives nearly
 *   height8 / 255);
 * - "red.png" and "blue.png": solid layer textures;
 * - "halves.png": a blend map whose red channel is 0 on its left half and 255
 *   on its right half;
 * - "two-layers.terrain": heights.png cut into patches of 16 cells, layer 0
 *   red.png everywhere, layer 1 blue.png through the red channel of
 *   halves.png, both repeated 4 times.
 *
 * Paths inside the definition are relative to it, so it loads by its full path.
 */
class TerrainFiles
{
public:
    static constexpr unsigned int SIDE = 65;

    /**
     * Rises along x (3 per column) up to the middle column, then stays level;
     * past the middle row it also rises along z (2 per row). The quarter of
     * x >= 32, z <= 32 is flat at 96.
     */
    static unsigned int height8(unsigned int x, unsigned int z);

    /** Writes every file into folder (ending with '/'); returns the definition's full path. */
    static std::string write(const std::string& folder);
};

}
}

#endif
