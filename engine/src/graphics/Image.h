#ifndef GAMEPLAY_IMAGE_H_
#define GAMEPLAY_IMAGE_H_

#include "core/Ref.h"

#include <cstddef>

namespace gameplay
{

class Stream;

/**
 * A block of 8-bit RGB or RGBA pixels in memory.
 *
 * Rows follow each other with no gap, bottom row first: the order OpenGL
 * takes texture rows in and reads frame buffers out, so a decoded PNG is
 * stored upside down compared with the file.
 */
class Image : public Ref
{
public:
    enum Format
    {
        RGB = 0,
        RGBA = 1
    };

    /** The largest width or height an image may have. */
    static constexpr unsigned int MAX_SIZE = 16384;

    /**
     * Decodes a PNG file (resource path and aliases apply). Palette images
     * come out as RGB, or RGBA with a transparency chunk; 16-bit channels are
     * cut to 8 bits. Returns null and logs why for anything else.
     */
    static Image* create(const char* path);

    /**
     * Makes an image of width x height pixels, a copy of data when it is not
     * null and undefined otherwise. Returns null and logs when a side exceeds
     * MAX_SIZE or the format is unknown.
     */
    static Image* create(unsigned int width, unsigned int height, Format format, unsigned char* data = nullptr);

    /**
     * Decodes a PNG held in memory, as create(path) decodes a file; name
     * stands for the file in messages.
     */
    static Image* createFromMemory(const void* data, size_t size, const char* name = "<memory>");

    unsigned char* getPixels() const;
    Format getFormat() const;
    unsigned int getWidth() const;
    unsigned int getHeight() const;

private:
    Image(unsigned char* pixels, Format format, unsigned int width, unsigned int height);

    ~Image() override;

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    /**
     * The PNG decoder both create paths share. Deletes the stream; reports
     * under the caller's name.
     */
    static Image* decodePng(Stream* stream, const char* name, const char* caller);

    unsigned char* _pixels;
    Format _format;
    unsigned int _width;
    unsigned int _height;
};

}

#endif
