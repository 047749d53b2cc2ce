// RGB and RGBA pictures in memory, decoded from PNG files or bytes with every size checked.
#include "graphics/Image.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/MemoryStream.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

// The shared decoder reports for the create function that called it.

namespace gameplay
{

namespace
{

// Beyond the per-side limit, a hard cap on the pixel bytes of one image.
const uint64_t MAX_IMAGE_BYTES = static_cast<uint64_t>(Image::MAX_SIZE) * Image::MAX_SIZE * 4;

enum DecodeResult
{
    DECODED,
    LIBPNG_FAILED,
    TOO_LARGE,
    OUT_OF_MEMORY,
    UNSUPPORTED_COLOR_TYPE
};

/**
 * Everything the decoder keeps across libpng's longjmp: plain data only, so
 * that leaving the frame of readPng by longjmp skips no destructor. The
 * pixel and row arrays are freed by the caller whatever the outcome.
 */
struct PngDecode
{
    Stream* stream;
    png_structp png;
    png_infop info;
    png_uint_32 width;
    png_uint_32 height;
    int colorType;
    size_t stride;
    uint64_t byteCount;
    unsigned char* pixels;
    png_bytep* rows;
    char reason[256];
    char lastWarning[256];
};

void readCallback(png_structp png, png_bytep buffer, size_t length)
{
    PngDecode* decode = static_cast<PngDecode*>(png_get_io_ptr(png));
    if (!decode || !decode->stream || decode->stream->read(buffer, 1, length) != length)
        png_error(png, "Error reading PNG.");
}

// Keeps libpng's reason for the log instead of printing it to stderr.
void errorCallback(png_structp png, png_const_charp message)
{
    PngDecode* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    if (decode)
        std::snprintf(decode->reason, sizeof(decode->reason), "%s", message ? message : "");
    png_longjmp(png, 1);
}

// Warnings (a dubious colour profile, an odd ancillary chunk) leave a usable
// image; the last one is kept because it often explains an error that follows.
void warningCallback(png_structp png, png_const_charp message)
{
    PngDecode* decode = static_cast<PngDecode*>(png_get_error_ptr(png));
    if (decode)
        std::snprintf(decode->lastWarning, sizeof(decode->lastWarning), "%s", message ? message : "");
}

// The only frame libpng may longjmp out of: no C++ object lives here.
DecodeResult readPng(PngDecode* decode)
{
    png_structp png = decode->png;
    png_infop info = decode->info;
    if (setjmp(png_jmpbuf(png)))
        return LIBPNG_FAILED;

    png_set_read_fn(png, decode, readCallback);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    decode->width = png_get_image_width(png, info);
    decode->height = png_get_image_height(png, info);
    if (decode->width > Image::MAX_SIZE || decode->height > Image::MAX_SIZE)
        return TOO_LARGE;

    // 16-bit channels to 8, packed pixels to a byte each, palettes to RGB and
    // transparency chunks to an alpha channel.
    png_set_strip_16(png);
    png_set_packing(png);
    png_set_expand(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    decode->colorType = png_get_color_type(png, info);
    if (decode->colorType != PNG_COLOR_TYPE_RGB && decode->colorType != PNG_COLOR_TYPE_RGB_ALPHA)
        return UNSUPPORTED_COLOR_TYPE;

    decode->stride = png_get_rowbytes(png, info);
    decode->byteCount = static_cast<uint64_t>(decode->stride) * decode->height;
    const uint64_t bytesPerPixel = decode->colorType == PNG_COLOR_TYPE_RGB ? 3 : 4;
    if (decode->byteCount > MAX_IMAGE_BYTES || decode->stride != decode->width * bytesPerPixel)
        return TOO_LARGE;

    decode->pixels = new (std::nothrow) unsigned char[decode->byteCount ? decode->byteCount : 1];
    decode->rows = new (std::nothrow) png_bytep[decode->height ? decode->height : 1];
    if (!decode->pixels || !decode->rows)
        return OUT_OF_MEMORY;

    // The file's top row goes last in memory.
    for (png_uint_32 i = 0; i < decode->height; ++i)
        decode->rows[i] = decode->pixels + static_cast<size_t>(decode->height - 1 - i) * decode->stride;
    png_read_image(png, decode->rows);
    png_read_end(png, info);
    return DECODED;
}

}

Image::Image(unsigned char* pixels, Format format, unsigned int width, unsigned int height)
    : _pixels(pixels), _format(format), _width(width), _height(height)
{
}

Image::~Image()
{
    delete[] _pixels;
}

Image* Image::create(const char* path)
{
    Stream* stream = FileSystem::open(path);
    if (!stream || !stream->canRead())
    {
        GP_ERROR("Failed to open image file '%s'.", path ? path : "");
        delete stream;
        return nullptr;
    }
    return decodePng(stream, path, __func__);
}

Image* Image::createFromMemory(const void* data, size_t size, const char* name)
{
    if (!name)
        name = "<memory>";
    Stream* stream = MemoryStream::create(data, size);
    if (!stream)
    {
        GP_ERROR("No bytes for image '%s' (%zu bytes asked for).", name, size);
        return nullptr;
    }
    return decodePng(stream, name, __func__);
}

Image* Image::decodePng(Stream* stream, const char* name, const char* caller)
{
    unsigned char signature[8];
    if (stream->read(signature, 1, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    {
        GP_ERROR_AS(caller, "Failed to load file '%s'; not a valid PNG.", name);
        delete stream;
        return nullptr;
    }

    PngDecode decode;
    std::memset(&decode, 0, sizeof(decode));
    decode.stream = stream;
    decode.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, errorCallback, warningCallback);
    if (!decode.png)
    {
        GP_ERROR_AS(caller, "Failed to create PNG structure for reading PNG file '%s'.", name);
        delete stream;
        return nullptr;
    }
    decode.info = png_create_info_struct(decode.png);
    if (!decode.info)
    {
        GP_ERROR_AS(caller, "Failed to create PNG info structure for PNG file '%s'.", name);
        png_destroy_read_struct(&decode.png, nullptr, nullptr);
        delete stream;
        return nullptr;
    }

    const DecodeResult result = readPng(&decode);
    png_destroy_read_struct(&decode.png, &decode.info, nullptr);
    delete stream;
    delete[] decode.rows;

    switch (result)
    {
    case DECODED:
        return new Image(decode.pixels, decode.colorType == PNG_COLOR_TYPE_RGB ? RGB : RGBA, decode.width,
                         decode.height);
    case LIBPNG_FAILED:
        GP_WARN_AS(caller, "libpng stopped reading '%s': %s%s%s%s", name, decode.reason,
                   decode.lastWarning[0] ? " (after '" : "", decode.lastWarning, decode.lastWarning[0] ? "')" : "");
        GP_ERROR_AS(caller, "Failed to set up error handling for reading PNG file '%s'.", name);
        break;
    case TOO_LARGE:
        GP_ERROR_AS(caller, "Image '%s' is %ux%u pixels; the limit is %u per side.", name,
                    static_cast<unsigned int>(decode.width), static_cast<unsigned int>(decode.height), MAX_SIZE);
        break;
    case OUT_OF_MEMORY:
        GP_ERROR_AS(caller, "Out of memory for the %llu pixel bytes of image '%s'.",
                    static_cast<unsigned long long>(decode.byteCount), name);
        break;
    case UNSUPPORTED_COLOR_TYPE:
        GP_ERROR_AS(caller, "Unsupported PNG color type (%d) for image file '%s'.", decode.colorType, name);
        break;
    }
    delete[] decode.pixels;
    return nullptr;
}

Image* Image::create(unsigned int width, unsigned int height, Format format, unsigned char* data)
{
    if (format != RGB && format != RGBA)
    {
        GP_ERROR("Unsupported image format (%d).", static_cast<int>(format));
        return nullptr;
    }
    if (width > MAX_SIZE || height > MAX_SIZE)
    {
        GP_ERROR("Image size %ux%u is too large; the limit is %u per side.", width, height, MAX_SIZE);
        return nullptr;
    }
    const size_t byteCount = static_cast<size_t>(width) * height * (format == RGBA ? 4 : 3);
    unsigned char* pixels = new (std::nothrow) unsigned char[byteCount ? byteCount : 1];
    if (!pixels)
    {
        GP_ERROR("Out of memory for the %zu pixel bytes of a %ux%u image.", byteCount, width, height);
        return nullptr;
    }
    if (data)
        std::memcpy(pixels, data, byteCount);
    return new Image(pixels, format, width, height);
}

unsigned char* Image::getPixels() const
{
    return _pixels;
}

Image::Format Image::getFormat() const
{
    return _format;
}

unsigned int Image::getWidth() const
{
    return _width;
}

unsigned int Image::getHeight() const
{
    return _height;
}

}
