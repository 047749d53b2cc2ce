/*
 * Builds texture files in memory as byte strings: each builder starts from a zero-filled header,
 * stores its fields at fixed byte offsets through setField, then appends the caller's level data.
 * Sizes, counts and data are not checked against each other, so a test can make a header that
 * disagrees with its contents.
 */
#include "TextureFileWriter.h"

#include <cstring>

namespace gameplay
{
namespace test
{

namespace
{

std::string header(size_t size)
{
    return std::string(size, '\0');
}

}

// Overwrites four bytes in place, lowest byte first, so 0x1007 is stored as 07 10 00 00. The
// string never grows: offset + 4 must not exceed its size.
void setField(std::string& file, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string pvr3File(uint32_t pixelFormat, uint32_t width, uint32_t height, uint32_t mipmapCount,
                     const std::string& data, uint32_t metadataSize)
{
    std::string file = header(52);
    setField(file, 0, 0x03525650);
    setField(file, PVR3_PIXEL_FORMAT, pixelFormat);
    setField(file, PVR3_HEIGHT, height);
    setField(file, PVR3_WIDTH, width);
    setField(file, 32, 1); // depth
    setField(file, 36, 1); // surfaces
    setField(file, 40, 1); // faces
    setField(file, PVR3_MIPMAP_COUNT, mipmapCount);
    setField(file, PVR3_METADATA_SIZE, metadataSize);
    // The filler sits between header and data, so the level data begins at byte 52 + metadataSize.
    return file + std::string(metadataSize, 'm') + data;
}

std::string pvrLegacyFile(uint32_t bitsPerPixel, bool alpha, uint32_t width, uint32_t height, uint32_t mipmapCount,
                          uint32_t dataSize, const std::string& data)
{
    std::string file = header(52);
    setField(file, 0, 52);
    setField(file, PVR_LEGACY_HEIGHT, height);
    setField(file, PVR_LEGACY_WIDTH, width);
    setField(file, PVR_LEGACY_MIPMAP_COUNT, mipmapCount);
    setField(file, PVR_LEGACY_DATA_SIZE, dataSize);
    setField(file, PVR_LEGACY_BITS_PER_PIXEL, bitsPerPixel);
    setField(file, 40, alpha ? 0xFF000000 : 0);
    setField(file, PVR_LEGACY_TAG, 0x21525650);
    setField(file, 48, 1);
    return file + data;
}

namespace
{

std::string ddsHeader(uint32_t width, uint32_t height, uint32_t mipmapCount)
{
    // The header is 128 bytes with the four-character tag, and the field offsets count that tag.
    std::string file = "DDS " + header(124);
    setField(file, 4, 124);
    setField(file, DDS_FLAGS, 0x1007 | (mipmapCount ? 0x20000 : 0));
    setField(file, DDS_HEIGHT, height);
    setField(file, DDS_WIDTH, width);
    setField(file, DDS_MIPMAP_COUNT, mipmapCount);
    setField(file, 76, 32);
    return file;
}

}

std::string ddsFile(uint32_t width, uint32_t height, uint32_t mipmapCount, const char* fourCC,
                    const std::string& data)
{
    std::string file = ddsHeader(width, height, mipmapCount);
    setField(file, DDS_PIXEL_FLAGS, 0x4);
    // Copies exactly four characters without a terminator, so fourCC must point to at least four.
    std::memcpy(&file[DDS_FOURCC], fourCC, 4);
    return file + data;
}

std::string ddsRgbFile(uint32_t width, uint32_t height, uint32_t mipmapCount, uint32_t bitCount,
                       const uint32_t masks[4], const std::string& data)
{
    std::string file = ddsHeader(width, height, mipmapCount);
    // A nonzero alpha mask selects 0x41; a zero one leaves 0x40.
    setField(file, DDS_PIXEL_FLAGS, masks[3] ? 0x41 : 0x40);
    setField(file, DDS_BIT_COUNT, bitCount);
    for (int i = 0; i < 4; ++i)
        setField(file, DDS_RED_MASK + 4 * i, masks[i]);
    return file + data;
}

// The colour goes in low byte first, twice: 0xF800 gives 00 F8 00 F8, then four zero index bytes.
std::string dxt1Block(uint16_t rgb565)
{
    // Both end colours the same and every pixel index 0.
    std::string block(8, '\0');
    block[0] = static_cast<char>(rgb565 & 0xFF);
    block[1] = static_cast<char>(rgb565 >> 8);
    block[2] = block[0];
    block[3] = block[1];
    return block;
}

}
}
