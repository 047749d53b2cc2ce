// The PVR and DDS readers: headers checked against the bytes left before anything is allocated.
#include "graphics/TextureFile.h"

#include "core/Logger.h"
#include "core/Stream.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace gameplay
{

namespace
{

// "PVR" and the byte 3, read as one little-endian value.
const uint32_t PVR3_VERSION = 0x03525650;
// "PVR!" at the end of a legacy header.
const uint32_t PVR_LEGACY_TAG = 0x21525650;
const size_t PVR_HEADER_SIZE = 52;

const size_t DDS_HEADER_SIZE = 124;
const uint32_t DDS_MIPMAP_COUNT_VALID = 0x20000;
const uint32_t DDS_FOURCC = 0x4;
const uint32_t DDS_RGB = 0x40;

struct FourCC
{
    uint32_t code;
    TextureFile::Format format;
};

const FourCC DDS_FORMATS[] = {
    {0x31545844, TextureFile::DXT1},                        // "DXT1"
    {0x33545844, TextureFile::DXT3},                        // "DXT3"
    {0x35545844, TextureFile::DXT5},                        // "DXT5"
    {0x20435441, TextureFile::ATC_RGB},                     // "ATC "
    {0x41435441, TextureFile::ATC_RGBA_EXPLICIT_ALPHA},     // "ATCA"
    {0x49435441, TextureFile::ATC_RGBA_INTERPOLATED_ALPHA}, // "ATCI"
    {0x31435445, TextureFile::ETC1},                        // "ETC1"
};

uint32_t le32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

unsigned long long bytesLeft(Stream* stream)
{
    const long position = stream->position();
    const unsigned long long length = stream->length();
    if (position < 0 || static_cast<unsigned long long>(position) >= length)
        return 0;
    return length - static_cast<unsigned long long>(position);
}

// The byte of a pixel that a channel mask selects, or -1.
int maskByteIndex(uint32_t mask)
{
    switch (mask)
    {
    case 0x000000FF:
        return 0;
    case 0x0000FF00:
        return 1;
    case 0x00FF0000:
        return 2;
    case 0xFF000000:
        return 3;
    default:
        return -1;
    }
}

}

TextureFile::TextureFile(Format format, unsigned int width, unsigned int height)
    : _format(format), _width(width), _height(height), _dataSize(0)
{
}

unsigned long long TextureFile::levelSize(Format format, unsigned int width, unsigned int height)
{
    const unsigned long long w = width;
    const unsigned long long h = height;
    switch (format)
    {
    case RGB:
        return w * h * 3;
    case RGBA:
        return w * h * 4;
    // PVRTC blocks are 4 x 4 or 8 x 4 pixels of 8 bytes, at least 2 x 2 of them.
    case PVRTC_RGB_4BPP:
    case PVRTC_RGBA_4BPP:
        return std::max(w / 4, 2ULL) * std::max(h / 4, 2ULL) * 8;
    case PVRTC_RGB_2BPP:
    case PVRTC_RGBA_2BPP:
        return std::max(w / 8, 2ULL) * std::max(h / 4, 2ULL) * 8;
    case DXT1:
    case ATC_RGB:
    case ETC1:
        return std::max((w + 3) / 4, 1ULL) * std::max((h + 3) / 4, 1ULL) * 8;
    case DXT3:
    case DXT5:
    case ATC_RGBA_EXPLICIT_ALPHA:
    case ATC_RGBA_INTERPOLATED_ALPHA:
        return std::max((w + 3) / 4, 1ULL) * std::max((h + 3) / 4, 1ULL) * 16;
    }
    return 0;
}

std::string TextureFile::checkShape(unsigned int width, unsigned int height, unsigned long long levelCount,
                                    const char* kind, const char* path)
{
    char message[256];
    if (width < 1 || width > MAX_SIDE || height < 1 || height > MAX_SIDE)
    {
        std::snprintf(message, sizeof(message), "Texture size %ux%u in %s file '%s' is not 1 to %u pixels a side.",
                      width, height, kind, path, MAX_SIDE);
        return message;
    }
    unsigned int most = 1;
    for (unsigned int side = std::max(width, height); side > 1; side /= 2)
        ++most;
    if (levelCount > most)
    {
        std::snprintf(message, sizeof(message), "%s file '%s' has %llu mipmap levels; a %ux%u texture has at most %u.",
                      kind, path, levelCount, width, height, most);
        return message;
    }
    return std::string();
}

unsigned long long TextureFile::planLevels(unsigned int levelCount)
{
    unsigned long long total = 0;
    unsigned int width = _width;
    unsigned int height = _height;
    for (unsigned int i = 0; i < levelCount; ++i)
    {
        const unsigned long long size = levelSize(_format, width, height);
        _levels.push_back(Span{width, height, static_cast<size_t>(total), static_cast<size_t>(size)});
        total += size;
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
    }
    return total;
}

bool TextureFile::readData(Stream* stream, unsigned long long size)
{
    _data.reset(new unsigned char[static_cast<size_t>(size)]);
    _dataSize = static_cast<size_t>(size);
    return stream->read(_data.get(), 1, _dataSize) == _dataSize;
}

std::unique_ptr<TextureFile> TextureFile::createCompressedPVRTC(Stream* stream, const char* path)
{
    unsigned char version[4];
    if (stream->read(version, 4, 1) != 1)
    {
        GP_ERROR("Failed to read PVR version.");
        return nullptr;
    }
    if (!stream->seek(0, SEEK_SET))
    {
        GP_ERROR("Failed to seek backwards to beginning of file after reading PVR version.");
        return nullptr;
    }
    std::unique_ptr<TextureFile> file = le32(version) == PVR3_VERSION ? readCompressedPVRTC(stream, path)
                                                                      : readCompressedPVRTCLegacy(stream, path);
    if (!file)
        GP_ERROR("Failed to read texture data from PVR file '%s'.", path);
    return file;
}

std::unique_ptr<TextureFile> TextureFile::readCompressedPVRTC(Stream* stream, const char* path)
{
    unsigned char header[PVR_HEADER_SIZE];
    if (stream->read(header, PVR_HEADER_SIZE, 1) != 1)
    {
        GP_ERROR("Failed to read PVR header data for file '%s'.", path);
        return nullptr;
    }
    // Channel-described formats set the high word; only the four PVRTC formats are read.
    const uint32_t formatHigh = le32(header + 12);
    if (formatHigh != 0)
    {
        GP_ERROR("Unsupported pixel format in PVR file '%s'. (MSB == %u != 0)", path, formatHigh);
        return nullptr;
    }
    const uint32_t formatLow = le32(header + 8);
    if (formatLow > 3)
    {
        GP_ERROR("Unsupported pixel format value (%u) in PVR file '%s'.", formatLow, path);
        return nullptr;
    }
    static const Format FORMATS[] = {PVRTC_RGB_2BPP, PVRTC_RGBA_2BPP, PVRTC_RGB_4BPP, PVRTC_RGBA_4BPP};
    const unsigned int height = le32(header + 24);
    const unsigned int width = le32(header + 28);
    const unsigned int levelCount = std::max(le32(header + 44), 1u);
    const uint32_t metadataSize = le32(header + 48);

    const std::string shape = checkShape(width, height, levelCount, "PVR", path);
    if (!shape.empty())
    {
        GP_ERROR("%s", shape.c_str());
        return nullptr;
    }
    if (metadataSize > bytesLeft(stream) || !stream->seek(static_cast<long>(metadataSize), SEEK_CUR))
    {
        GP_ERROR("Failed to seek past header meta data in PVR file '%s'.", path);
        return nullptr;
    }

    std::unique_ptr<TextureFile> file(new TextureFile(FORMATS[formatLow], width, height));
    const unsigned long long total = file->planLevels(levelCount);
    const unsigned long long left = bytesLeft(stream);
    if (total > left)
    {
        GP_ERROR("PVR file '%s' has %llu bytes of texture data; its levels need %llu.", path, left, total);
        return nullptr;
    }
    if (!file->readData(stream, total))
    {
        GP_ERROR("Failed to read texture data from PVR file '%s'.", path);
        return nullptr;
    }
    return file;
}

std::unique_ptr<TextureFile> TextureFile::readCompressedPVRTCLegacy(Stream* stream, const char* path)
{
    unsigned char header[PVR_HEADER_SIZE];
    if (stream->read(header, 1, PVR_HEADER_SIZE) != PVR_HEADER_SIZE)
    {
        GP_ERROR("Failed to read file header for pvrtc file '%s'.", path);
        return nullptr;
    }
    if (le32(header + 44) != PVR_LEGACY_TAG)
    {
        GP_ERROR("Failed to load pvrtc file '%s': invalid header.", path);
        return nullptr;
    }
    const uint32_t bitsPerPixel = le32(header + 24);
    if (bitsPerPixel != 2 && bitsPerPixel != 4)
    {
        GP_ERROR("Failed to load pvrtc file '%s': invalid pvrtc compressed texture format flags.", path);
        return nullptr;
    }
    const bool alpha = le32(header + 40) != 0;
    const Format format = bitsPerPixel == 2 ? (alpha ? PVRTC_RGBA_2BPP : PVRTC_RGB_2BPP)
                                            : (alpha ? PVRTC_RGBA_4BPP : PVRTC_RGB_4BPP);
    const unsigned int height = le32(header + 4);
    const unsigned int width = le32(header + 8);
    // The count leaves out level 0.
    const unsigned long long levelCount = le32(header + 12) + 1ULL;
    const uint32_t dataSize = le32(header + 20);

    const std::string shape = checkShape(width, height, levelCount, "pvrtc", path);
    if (!shape.empty())
    {
        GP_ERROR("%s", shape.c_str());
        return nullptr;
    }
    std::unique_ptr<TextureFile> file(new TextureFile(format, width, height));
    const unsigned long long total = file->planLevels(static_cast<unsigned int>(levelCount));
    if (dataSize < total)
    {
        GP_ERROR("pvrtc file '%s' gives %u bytes of texture data; its levels need %llu.", path, dataSize, total);
        return nullptr;
    }
    const unsigned long long left = bytesLeft(stream);
    if (dataSize > left)
    {
        GP_ERROR("pvrtc file '%s' gives %u bytes of texture data; the file has %llu.", path, dataSize, left);
        return nullptr;
    }
    if (!file->readData(stream, dataSize))
    {
        GP_ERROR("Failed to load texture data for pvrtc file '%s'.", path);
        return nullptr;
    }
    return file;
}

std::unique_ptr<TextureFile> TextureFile::createCompressedDDS(Stream* stream, const char* path)
{
    unsigned char magic[4];
    if (stream->read(magic, 1, 4) != 4 || std::memcmp(magic, "DDS ", 4) != 0)
    {
        GP_ERROR("Failed to read DDS file '%s': invalid DDS magic number.", path);
        return nullptr;
    }
    unsigned char header[DDS_HEADER_SIZE];
    if (stream->read(header, DDS_HEADER_SIZE, 1) != 1)
    {
        GP_ERROR("Failed to read header for DDS file '%s'.", path);
        return nullptr;
    }
    const unsigned int height = le32(header + 8);
    const unsigned int width = le32(header + 12);
    const unsigned int levelCount =
        le32(header + 4) & DDS_MIPMAP_COUNT_VALID ? std::max(le32(header + 24), 1u) : 1u;
    const std::string shape = checkShape(width, height, levelCount, "DDS", path);
    if (!shape.empty())
    {
        GP_ERROR("%s", shape.c_str());
        return nullptr;
    }

    const uint32_t pixelFlags = le32(header + 76);
    Format format = RGBA;
    // The bytes of a pixel in the file that hold red, green and blue.
    int channels[3] = {0, 1, 2};
    bool reorder = false;
    if (pixelFlags & DDS_FOURCC)
    {
        const uint32_t fourCC = le32(header + 80);
        const FourCC* found = std::find_if(std::begin(DDS_FORMATS), std::end(DDS_FORMATS),
                                           [&](const FourCC& entry) { return entry.code == fourCC; });
        if (found == std::end(DDS_FORMATS))
        {
            GP_ERROR("Unsupported compressed texture format (%u) for DDS file '%s'.", fourCC, path);
            return nullptr;
        }
        format = found->format;
    }
    else
    {
        if (!(pixelFlags & DDS_RGB))
        {
            GP_ERROR("Failed to create texture from DDS file '%s': unsupported flags (%u).", path, pixelFlags);
            return nullptr;
        }
        const uint32_t bitCount = le32(header + 84);
        for (int i = 0; i < 3; ++i)
            channels[i] = maskByteIndex(le32(header + 88 + 4 * i));
        const bool rgb = channels[0] == 0 && channels[1] == 1 && channels[2] == 2;
        const bool bgr = channels[0] == 2 && channels[1] == 1 && channels[2] == 0;
        const bool inFirstThree = std::all_of(channels, channels + 3, [](int c) { return c >= 0 && c <= 2; });
        // 32-bit pixels take alpha from byte 3 whatever the alpha mask says, so X8 layouts load too.
        if (bitCount == 32 && (rgb || bgr))
            format = RGBA;
        else if (bitCount == 24 && inFirstThree)
            format = RGB;
        else
        {
            GP_ERROR("Failed to create texture from uncompressed DDS file '%s': Unsupported color format (must be "
                     "one of R8G8B8, A8R8G8B8, A8B8G8R8, X8R8G8B8, X8B8G8R8.",
                     path);
            return nullptr;
        }
        reorder = !rgb;
    }

    std::unique_ptr<TextureFile> file(new TextureFile(format, width, height));
    const unsigned long long total = file->planLevels(levelCount);
    const unsigned long long left = bytesLeft(stream);
    if (total > left)
    {
        GP_ERROR("DDS file '%s' has %llu bytes of texture data; its levels need %llu.", path, left, total);
        return nullptr;
    }
    if (!file->readData(stream, total))
    {
        if (file->isCompressed())
            GP_ERROR("Failed to load dds compressed texture bytes for texture: %s", path);
        else
            GP_ERROR("Failed to load bytes for RGB dds texture: %s", path);
        return nullptr;
    }
    if (reorder)
    {
        const size_t pixelSize = format == RGBA ? 4 : 3;
        unsigned char* end = file->_data.get() + file->_dataSize;
        for (unsigned char* pixel = file->_data.get(); pixel + pixelSize <= end; pixel += pixelSize)
        {
            const unsigned char red = pixel[channels[0]];
            const unsigned char green = pixel[channels[1]];
            const unsigned char blue = pixel[channels[2]];
            pixel[0] = red;
            pixel[1] = green;
            pixel[2] = blue;
        }
    }
    return file;
}

TextureFile::Format TextureFile::getFormat() const
{
    return _format;
}

bool TextureFile::isCompressed() const
{
    return _format != RGB && _format != RGBA;
}

unsigned int TextureFile::getWidth() const
{
    return _width;
}

unsigned int TextureFile::getHeight() const
{
    return _height;
}

unsigned int TextureFile::getLevelCount() const
{
    return static_cast<unsigned int>(_levels.size());
}

TextureFile::Level TextureFile::getLevel(unsigned int index) const
{
    const Span& span = _levels[index];
    return Level{span.width, span.height, _data.get() + span.offset, span.size};
}

}
