// Feeds arbitrary bytes to the PNG decoder and reads every pixel it gives back.
#include "graphics/Image.h"
#include "FuzzLog.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace
{

// Mutations nearly always break a chunk's CRC, and libpng stops at the first
// bad one; giving every whole chunk a matching CRC lets the fuzzer reach the
// header checks and the pixel data behind it.
void fixCrcs(std::vector<unsigned char>& png)
{
    size_t at = 8;
    while (at + 12 <= png.size())
    {
        const uint64_t length = (uint64_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (length > png.size() - at - 12)
            return;
        const uLong crc = crc32(0L, png.data() + at + 4, static_cast<uInt>(length + 4));
        unsigned char* out = png.data() + at + 8 + length;
        out[0] = static_cast<unsigned char>(crc >> 24);
        out[1] = static_cast<unsigned char>(crc >> 16);
        out[2] = static_cast<unsigned char>(crc >> 8);
        out[3] = static_cast<unsigned char>(crc);
        at += 12 + length;
    }
}

void decode(const unsigned char* data, size_t size)
{
    gameplay::Image* image = gameplay::Image::createFromMemory(data, size, "fuzz");
    if (!image)
        return;
    if (image->getWidth() > gameplay::Image::MAX_SIZE || image->getHeight() > gameplay::Image::MAX_SIZE)
        __builtin_trap();
    const size_t bytesPerPixel = image->getFormat() == gameplay::Image::RGBA ? 4 : 3;
    const size_t count = static_cast<size_t>(image->getWidth()) * image->getHeight() * bytesPerPixel;
    // Reading every byte lets the sanitizer catch an array shorter than the image says.
    unsigned int sum = 0;
    const unsigned char* pixels = image->getPixels();
    for (size_t i = 0; i < count; ++i)
        sum += pixels[i];
    volatile unsigned int sink = sum;
    (void)sink;
    image->release();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (gameplay::fuzz::silenceLog(), true);
    (void)quiet;

    // The bytes as they are, then again with every CRC mended when that changes them.
    decode(data, size);
    std::vector<unsigned char> png(data, data + size);
    fixCrcs(png);
    if (size > 0 && !std::equal(png.begin(), png.end(), data))
        decode(png.data(), png.size());
    return 0;
}
