#ifndef GAMEPLAY_PNGWRITER_H_
#define GAMEPLAY_PNGWRITER_H_

namespace gameplay
{

/** Writes 8-bit RGBA pictures as PNG files. */
class PngWriter
{
public:
    /**
     * Writes width x height RGBA pixels, rows top to bottom, to path.
     * Returns false and logs when the file cannot be written.
     */
    static bool write(const char* path, int width, int height, const unsigned char* rgba);

private:
    PngWriter() = delete;
};

}

#endif
