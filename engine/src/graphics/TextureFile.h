#ifndef GAMEPLAY_TEXTUREFILE_H_
#define GAMEPLAY_TEXTUREFILE_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace gameplay
{

class Stream;

/**
 * The mipmap levels of a PVR or DDS texture file, read and checked, ready to
 * upload; only the first surface's chain of levels is read.
 *
 * Headers are not trusted: sides must be 1 to MAX_SIDE pixels, the level
 * count at most 1 + log2 of the larger side (a count of 0 means one level),
 * and the file must hold every level's bytes; else a reader logs why and
 * returns null before it allocates. Uncompressed DDS pixels come out as
 * R, G, B (and A) bytes whatever their order in the file. Reading needs no GL.
 */
class TextureFile
{
public:
    /** The OpenGL internal format of the data (the values are GL's). */
    enum Format
    {
        RGB = 0x1907,
        RGBA = 0x1908,
        PVRTC_RGB_4BPP = 0x8C00,
        PVRTC_RGB_2BPP = 0x8C01,
        PVRTC_RGBA_4BPP = 0x8C02,
        PVRTC_RGBA_2BPP = 0x8C03,
        DXT1 = 0x83F1,
        DXT3 = 0x83F2,
        DXT5 = 0x83F3,
        ATC_RGB = 0x8C92,
        ATC_RGBA_EXPLICIT_ALPHA = 0x8C93,
        ATC_RGBA_INTERPOLATED_ALPHA = 0x87EE,
        ETC1 = 0x8D64
    };

    /** One level: its size in pixels and its bytes. */
    struct Level
    {
        unsigned int width;
        unsigned int height;
        const unsigned char* data;
        size_t size;
    };

    static const unsigned int MAX_SIDE = 16384;

    /**
     * Reads a PVR file (version 3, or the legacy header for any other first
     * four bytes) from the start of the stream. Null after logging.
     */
    static std::unique_ptr<TextureFile> createCompressedPVRTC(Stream* stream, const char* path);

    /** Reads a DDS file (compressed, or 24- and 32-bit RGB(A)) from the stream. Null after logging. */
    static std::unique_ptr<TextureFile> createCompressedDDS(Stream* stream, const char* path);

    Format getFormat() const;
    bool isCompressed() const;
    unsigned int getWidth() const;
    unsigned int getHeight() const;
    unsigned int getLevelCount() const;

    /** Level 0 is the largest; index must be below getLevelCount(). */
    Level getLevel(unsigned int index) const;

    /** Bytes of one level of a format at that size. */
    static unsigned long long levelSize(Format format, unsigned int width, unsigned int height);

private:
    TextureFile(Format format, unsigned int width, unsigned int height);

    TextureFile(const TextureFile&) = delete;
    TextureFile& operator=(const TextureFile&) = delete;

    // Why a texture of that size and level count cannot be read; "" when it can.
    static std::string checkShape(unsigned int width, unsigned int height, unsigned long long levelCount,
                                  const char* kind, const char* path);

    // Lays out levelCount levels from the size down, halving; returns the sum of their sizes.
    unsigned long long planLevels(unsigned int levelCount);

    // Allocates size bytes (at least the levels' sum) and reads them; false when the stream has fewer.
    bool readData(Stream* stream, unsigned long long size);

    static std::unique_ptr<TextureFile> readCompressedPVRTC(Stream* stream, const char* path);
    static std::unique_ptr<TextureFile> readCompressedPVRTCLegacy(Stream* stream, const char* path);

    struct Span
    {
        unsigned int width;
        unsigned int height;
        size_t offset;
        size_t size;
    };

    Format _format;
    unsigned int _width;
    unsigned int _height;
    std::vector<Span> _levels;
    std::unique_ptr<unsigned char[]> _data;
    size_t _dataSize;
};

}

#endif
