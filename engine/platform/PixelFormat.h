#ifndef GAMEPLAY_PLATFORM_PIXELFORMAT_H_
#define GAMEPLAY_PLATFORM_PIXELFORMAT_H_

namespace gameplay
{
namespace platform
{

/**
 * What a window's OpenGL drawable and context must offer. Contexts are always
 * of the compatibility profile, so the fixed-function calls stay available.
 *
 * A format with samples that the system cannot give makes window creation
 * fail; the caller retries with fewer samples.
 */
struct PixelFormat
{
    /** Red, green and blue bits together; 32 means 8 bits each. */
    int colorSize = 32;
    int alphaSize = 8;
    int depthSize = 24;
    int stencilSize = 0;
    bool doubleBuffer = true;
    /** Number of multisample buffers, 0 or 1. */
    int sampleBuffers = 0;
    /** Samples per pixel in the multisample buffer; 0 without one. */
    int samples = 0;
    /** Refuse software renderers. */
    bool accelerated = false;
};

}
}

#endif
