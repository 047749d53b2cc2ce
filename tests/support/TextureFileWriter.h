#ifndef GAMEPLAY_TEST_TEXTUREFILEWRITER_H_
#define GAMEPLAY_TEST_TEXTUREFILEWRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace gameplay
{
namespace test
{

/**
 * Makes PVR and DDS texture files for tests, so no binary fixture comes from
 * elsewhere. Each function writes a header with the fields given (all
 * little-endian) and appends the level data as it is; tests that want a
 * hostile header change a field afterwards with setField.
 *
 *     std::string dds = ddsFile(4, 4, 1, "DXT1", std::string(8, '\0'));
 *     setField(dds, DDS_WIDTH, 0);
 */
std::string pvr3File(uint32_t pixelFormat, uint32_t width, uint32_t height, uint32_t mipmapCount,
                     const std::string& data, uint32_t metadataSize = 0);

/** A legacy PVR file; dataSize is the header's field, data what follows the header. */
std::string pvrLegacyFile(uint32_t bitsPerPixel, bool alpha, uint32_t width, uint32_t height, uint32_t mipmapCount,
                          uint32_t dataSize, const std::string& data);

/** A compressed DDS file with that FourCC; mipmapCount 0 leaves the mipmap-count flag unset. */
std::string ddsFile(uint32_t width, uint32_t height, uint32_t mipmapCount, const char* fourCC,
                    const std::string& data);

/** An uncompressed DDS file with those channel masks (red, green, blue, alpha). */
std::string ddsRgbFile(uint32_t width, uint32_t height, uint32_t mipmapCount, uint32_t bitCount,
                       const uint32_t masks[4], const std::string& data);

/** Replaces the 32-bit little-endian field at offset. */
void setField(std::string& file, size_t offset, uint32_t value);

// Field offsets from the start of the file.
const size_t PVR3_PIXEL_FORMAT = 8;
const size_t PVR3_PIXEL_FORMAT_HIGH = 12;
const size_t PVR3_HEIGHT = 24;
const size_t PVR3_WIDTH = 28;
const size_t PVR3_MIPMAP_COUNT = 44;
const size_t PVR3_METADATA_SIZE = 48;
const size_t PVR_LEGACY_HEIGHT = 4;
const size_t PVR_LEGACY_WIDTH = 8;
const size_t PVR_LEGACY_MIPMAP_COUNT = 12;
const size_t PVR_LEGACY_DATA_SIZE = 20;
const size_t PVR_LEGACY_BITS_PER_PIXEL = 24;
const size_t PVR_LEGACY_TAG = 44;
const size_t DDS_FLAGS = 8;
const size_t DDS_HEIGHT = 12;
const size_t DDS_WIDTH = 16;
const size_t DDS_MIPMAP_COUNT = 28;
const size_t DDS_PIXEL_FLAGS = 80;
const size_t DDS_FOURCC = 84;
const size_t DDS_BIT_COUNT = 88;
const size_t DDS_RED_MASK = 92;

/** One DXT1 block of a single colour, given as RGB 5:6:5. */
std::string dxt1Block(uint16_t rgb565);

}
}

#endif
