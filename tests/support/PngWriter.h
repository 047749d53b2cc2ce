#ifndef GAMEPLAY_TEST_PNGWRITER_H_
#define GAMEPLAY_TEST_PNGWRITER_H_

#include <string>
#include <vector>

namespace gameplay
{

class Image;

namespace test
{

/**
 * Makes PNG files for tests with libpng, so no binary fixture comes from
 * elsewhere. Fill in the header fields and the rows as libpng lays them out
 * (top row first, rowBytes() each), then encode():
 *
 *     PngWriter png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA);
 *     png.pixels = {255,0,0,255, 255,0,0,255,  0,0,255,255, 0,0,255,255};
 *     std::string bytes = png.encode();
 */
class PngWriter
{
public:
    /** colorType and bitDepth take libpng's PNG_COLOR_TYPE_* values and 1 to 16. */
    PngWriter(unsigned int width, unsigned int height, int colorType, int bitDepth = 8);

    unsigned int width;
    unsigned int height;
    int colorType;
    int bitDepth;
    bool interlaced = false;

    /** Rows top first; 16-bit samples are big-endian, as in the file. */
    std::vector<unsigned char> pixels;

    /** RGB triples of a palette image. */
    std::vector<unsigned char> palette;

    /** A tRNS chunk: one alpha per palette entry. */
    std::vector<unsigned char> paletteAlpha;

    /** Bytes per row as libpng expects them in pixels. */
    size_t rowBytes() const;

    /** The PNG file's bytes; empty when libpng refuses the header. */
    std::string encode() const;
};

/**
 * Writes an RGB or RGBA image (rows bottom first) as "<name>.png" into
 * pictureFolder() and returns a line naming the file, to append to a failing
 * expectation.
 */
std::string savePng(const std::string& name, const Image* image);

/** The folder the tests' pictures go to, test-pictures/ in the build folder, wherever a test runs from; made on first use. */
std::string pictureFolder();

/** Recomputes the CRC of the chunk starting at offset (its length field) in a PNG file's bytes. */
void fixChunkCrc(std::string& png, size_t offset);

}
}

#endif
