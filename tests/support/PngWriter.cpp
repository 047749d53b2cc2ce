/*
 * Encodes raw rows into PNG bytes in memory through libpng, saves engine images as picture files,
 * and renews a chunk's checksum in bytes already encoded. encode() prepares the row pointers and
 * libpng's structures, writePng() makes the libpng calls in the order they need, and appendBytes()
 * collects the output in a string. savePng() uses the same encoder after turning the rows upside
 * down.
 */
#include "PngWriter.h"
#include "graphics/Image.h"

#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

namespace gameplay
{
namespace test
{

namespace
{

void appendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Has to exist although it does nothing: given a null flush function, libpng falls back to its
// stdio one, which would take the string for a FILE.
void flushNothing(png_structp)
{
}

int channelsOf(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// Kept free of C++ objects: libpng may longjmp out of it.
bool writePng(png_structp png, png_infop info, const PngWriter* w, std::string* out, png_bytep* rows)
{
    // An error in a libpng call below jumps back here with a non-zero value, so the function then
    // returns false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, w->width, w->height, w->bitDepth, w->colorType,
                 w->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!w->palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(w->palette.data()),
                     static_cast<int>(w->palette.size() / 3));
    if (!w->paletteAlpha.empty())
        png_set_tRNS(png, info, w->paletteAlpha.data(), static_cast<int>(w->paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    if (w->interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}

PngWriter::PngWriter(unsigned int width, unsigned int height, int colorType, int bitDepth)
    : width(width), height(height), colorType(colorType), bitDepth(bitDepth)
{
}

size_t PngWriter::rowBytes() const
{
    // Rounds up to whole bytes: 3 grey pixels of 1 bit take (3 + 7) / 8 = 1 byte, 2 RGBA pixels of
    // 8 bits take (64 + 7) / 8 = 8.
    return (static_cast<size_t>(width) * channelsOf(colorType) * bitDepth + 7) / 8;
}

std::string PngWriter::encode() const
{
    std::string out;
    std::vector<unsigned char> data = pixels;
    // Missing pixels become zeros and surplus ones are dropped, so each row pointer stays inside
    // the buffer.
    data.resize(rowBytes() * height);
    std::vector<png_bytep> rows(height);
    for (unsigned int y = 0; y < height; ++y)
        rows[y] = data.data() + y * rowBytes();

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = info && writePng(png, info, this, &out, rows.data());
    png_destroy_write_struct(&png, &info);
    // Output cut short by an error is thrown away, not returned in part.
    return written ? out : std::string();
}

std::string pictureFolder()
{
    static const std::string folder = [] {
        std::error_code ignored;
        std::filesystem::create_directories(GAMEPLAY_TEST_PICTURE_DIR, ignored);
        return std::string(GAMEPLAY_TEST_PICTURE_DIR);
    }();
    return folder;
}

std::string savePng(const std::string& name, const Image* image)
{
    const std::string path = pictureFolder() + name + ".png";
    if (!image)
        return "no image to write to " + path;
    const bool rgba = image->getFormat() == Image::RGBA;
    PngWriter writer(image->getWidth(), image->getHeight(), rgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    // Rows are copied by this stride, which counts no padding between the image's rows.
    const size_t stride = writer.rowBytes();
    // The image keeps the bottom row first; a PNG starts at the top.
    for (unsigned int row = image->getHeight(); row-- > 0;)
    {
        const unsigned char* at = image->getPixels() + row * stride;
        writer.pixels.insert(writer.pixels.end(), at, at + stride);
    }
    const std::string bytes = writer.encode();
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out && !bytes.empty() ? "picture written to " + path : "could not write " + path;
}

void fixChunkCrc(std::string& png, size_t offset)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(png.data()) + offset;
    const size_t length = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
    // The checksum covers the 4 type bytes and the data, not the length field, and is stored
    // big-endian after the data. With offset 8 and length 13 it reads 17 bytes from 12 and is
    // written at 8 + 8 + 13 = 29.
    const uLong crc = crc32(0L, p + 4, static_cast<uInt>(length + 4));
    const size_t at = offset + 8 + length;
    png[at] = static_cast<char>((crc >> 24) & 0xff);
    png[at + 1] = static_cast<char>((crc >> 16) & 0xff);
    png[at + 2] = static_cast<char>((crc >> 8) & 0xff);
    png[at + 3] = static_cast<char>(crc & 0xff);
}

}
}
