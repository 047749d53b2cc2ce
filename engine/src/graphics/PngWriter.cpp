// Writes RGBA pixels as a PNG file through libpng.
#include "graphics/PngWriter.h"

#include "core/Logger.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace gameplay
{

namespace
{

void onPngError(png_structp png, png_const_charp message)
{
    GP_ERROR("libpng: %s", message);
    // An error handler must not return to libpng; the jump lands at the setjmp in write, which
    // then yields a nonzero value.
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp message)
{
    GP_WARN("libpng: %s", message);
}

}

bool PngWriter::write(const char* path, int width, int height, const unsigned char* rgba)
{
    if (!path || !rgba || width <= 0 || height <= 0)
    {
        GP_ERROR("Nothing to write: path %s, %d x %d pixels.", path ? path : "(null)", width, height);
        return false;
    }
    FILE* file = std::fopen(path, "wb");
    if (!file)
    {
        GP_ERROR("Cannot open '%s' for writing.", path);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // One test covers both failures, since info is null whenever png is; png_destroy_write_struct
    // accepts a null struct.
    if (!info)
    {
        GP_ERROR("Out of memory for the PNG writer of '%s'.", path);
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    // Built ahead of setjmp, so a jump back never skips the vector's destructor.
    std::vector<png_const_bytep> rows(static_cast<size_t>(height));
    // Rows are tightly packed, four bytes a pixel: at width 100, row 2 starts at byte 800. The
    // size_t arithmetic keeps large pictures from overflowing int.
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;

    // libpng reports errors by long-jumping back to here.
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, const_cast<png_bytepp>(rows.data()));
        png_write_end(png, nullptr);
        // Set after the last call that can jump back, so a jump finds it still false.
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered bytes, so a full disk may show only here.
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        GP_ERROR("Writing '%s' failed.", path);
    return ok;
}

}
