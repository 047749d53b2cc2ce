#ifndef GAMEPLAY_TEST_GLCONTEXT_H_
#define GAMEPLAY_TEST_GLCONTEXT_H_

#include "graphics/gl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A headless OpenGL context for tests that draw.
 *
 * Makes a desktop OpenGL compatibility-profile context through EGL on Mesa's
 * surfaceless platform, current on the calling thread with no surface, and
 * binds an off-screen framebuffer object of the requested size (RGBA8 colour,
 * 24-bit depth, 8-bit stencil) with the viewport covering it. Each object is
 * a fresh context, so GL starts at its default state. Run under
 * LIBGL_ALWAYS_SOFTWARE=1 (the `gl` ctest label sets it) for the same pixels
 * on every machine.
 *
 *     TEST(Thing, Draws)
 *     {
 *         GLContext gl(32, 32);
 *         GP_REQUIRE_GL(gl);            // skips the test when there is no GL
 *         ... draw ...
 *         GLContext::Pixel p = gl.pixel(16, 16);
 *         EXPECT_EQ(p, (GLContext::Pixel{255, 0, 0, 255})) << gl.savePicture("Thing_Draws");
 *     }
 *
 * When no context can be made, isValid() is false and error() says why; the
 * GP_REQUIRE_GL macro then skips the test with that message, or fails it when
 * the environment variable GAMEPLAY_REQUIRE_GL is set (as CI should).
 */
class GLContext
{
public:
    /** An RGBA pixel as read back. */
    struct Pixel
    {
        unsigned char r, g, b, a;

        bool operator==(const Pixel& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
        bool operator!=(const Pixel& o) const { return !(*this == o); }
    };

    GLContext(unsigned int width = 64, unsigned int height = 64);

    /** Deletes the framebuffer object and the context; nothing is current afterwards. */
    ~GLContext();

    bool isValid() const { return _context != nullptr; }

    /** Why the context could not be made; empty when it was. */
    const std::string& error() const { return _error; }

    unsigned int width() const { return _width; }
    unsigned int height() const { return _height; }

    /** The off-screen framebuffer object bound at construction. */
    GLuint framebuffer() const { return _framebuffer; }

    /** Makes this context current on the calling thread again, with its framebuffer object bound. */
    void makeCurrent() const;

    /** Every pixel of the framebuffer object, RGBA, bottom row first. */
    std::vector<unsigned char> readPixels() const;

    /** One pixel; (0, 0) is the bottom-left corner. */
    Pixel pixel(unsigned int x, unsigned int y) const;

    /**
     * Writes the framebuffer object's pixels as "<name>.ppm" into the build
     * folder's test-pictures/ and returns a line naming the file, to append to
     * a failing expectation.
     */
    std::string savePicture(const std::string& name) const;

    /** True when GAMEPLAY_REQUIRE_GL is set: a missing context fails instead of skipping. */
    static bool required();

private:
    // RGBA of the framebuffer object's rectangle at (x, y), bottom row first, into to; the read
    // framebuffer binding is left as it was.
    void readRectangle(int x, int y, int width, int height, unsigned char* to) const;

    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    bool create();

    unsigned int _width;
    unsigned int _height;
    void* _context;
    GLuint _framebuffer;
    GLuint _colorBuffer;
    GLuint _depthStencilBuffer;
    std::string _error;
};

std::ostream& operator<<(std::ostream& out, const GLContext::Pixel& p);

}
}

/** Skips the current test (or fails it, under GAMEPLAY_REQUIRE_GL) when ctx has no GL. */
#define GP_REQUIRE_GL(ctx)                                                        \
    do                                                                            \
    {                                                                             \
        if (!(ctx).isValid())                                                     \
        {                                                                         \
            if (gameplay::test::GLContext::required())                            \
                FAIL() << "No OpenGL context: " << (ctx).error();                 \
            else                                                                  \
                GTEST_SKIP() << "No OpenGL context: " << (ctx).error();           \
        }                                                                         \
    } while (0)

#endif
