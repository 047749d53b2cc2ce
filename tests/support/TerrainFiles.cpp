/*
 * Computes one height function over a square grid and stores it in three encodings, then adds the
 * textures and the definition that refer to them by name. The content is the same on each run.
 * File names are appended directly to the folder, which must already exist because nothing here
 * creates it.
 */
#include "TerrainFiles.h"

#include "graphics/PngWriter.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace gameplay
{
namespace test
{

namespace
{

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("TerrainFiles: cannot write " + path);
}

// rgba must hold width * height * 4 bytes, as the writer gets only a pointer.
void writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba)
{
    if (!PngWriter::write(path.c_str(), width, height, rgba.data()))
        throw std::runtime_error("TerrainFiles: cannot write " + path);
}

std::vector<unsigned char> solid(int side, unsigned char r, unsigned char g, unsigned char b)
{
    std::vector<unsigned char> pixels;
    for (int i = 0; i < side * side; ++i)
        pixels.insert(pixels.end(), {r, g, b, 255});
    return pixels;
}

// A side of 65 samples has 64 cells, so a patch size of 16 gives 4 by 4 patches.
const char* const DEFINITION = R"(terrain
{
    heightmap = heights.png
    patchSize = 16

    layer
    {
        texture
        {
            path = red.png
            repeat = 4, 4
        }
    }

    layer
    {
        texture
        {
            path = blue.png
            repeat = 4, 4
        }
        blend
        {
            path = halves.png
            channel = red
        }
    }
}
)";

}

unsigned int TerrainFiles::height8(unsigned int x, unsigned int z)
{
    // The test on z keeps the unsigned subtraction from wrapping. For example, x = 10 and z = 40
    // give 30 + 16 = 46; the largest value is 96 + 64 = 160, which fits a byte.
    return 3 * std::min(x, 32u) + 2 * (z > 32 ? z - 32 : 0);
}

std::string TerrainFiles::write(const std::string& folder)
{
    // Grid row 0 is the PNG's bottom row and the RAW files' first row.
    std::vector<unsigned char> png;
    std::string raw;
    std::string r16;
    for (unsigned int row = 0; row < SIDE; ++row)
    {
        for (unsigned int x = 0; x < SIDE; ++x)
        {
            // The first PNG row written is z = 64, the top of the image. A height of 46 packs to
            // 46 * 257 = 11822, with 46 in both the high byte (red) and the low byte (green).
            const unsigned int packed = height8(x, SIDE - 1 - row) * 257;
            png.insert(png.end(), {static_cast<unsigned char>(packed >> 8), static_cast<unsigned char>(packed), 0, 255});
        }
    }
    for (unsigned int z = 0; z < SIDE; ++z)
    {
        for (unsigned int x = 0; x < SIDE; ++x)
        {
            const unsigned int h = height8(x, z);
            raw.push_back(static_cast<char>(h));
            // The same byte twice is h * 257 in either byte order, so the file has no endianness
            // to agree on.
            r16.push_back(static_cast<char>(h));
            r16.push_back(static_cast<char>(h));
        }
    }
    writePng(folder + "heights.png", SIDE, SIDE, png);
    writeFile(folder + "heights.raw", raw);
    writeFile(folder + "heights.r16", r16);

    writePng(folder + "red.png", 4, 4, solid(4, 255, 0, 0));
    writePng(folder + "blue.png", 4, 4, solid(4, 0, 0, 255));
    std::vector<unsigned char> halves;
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 16; ++x)
        {
            // Columns 0 to 7 are black and 8 to 15 white.
            const unsigned char on = x < 8 ? 0 : 255;
            halves.insert(halves.end(), {on, on, on, 255});
        }
    }
    writePng(folder + "halves.png", 16, 16, halves);

    const std::string definition = folder + "two-layers.terrain";
    writeFile(definition, DEFINITION);
    return definition;
}

}
}
