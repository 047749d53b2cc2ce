#include "GLContext.h"

using gameplay::test::GLContext;

// The support every pixel test stands on: a compatibility-profile context
// whose off-screen framebuffer reads back what was drawn.
TEST(GLContext, DrawsIntoItsFramebufferWithTheCompatibilityProfile)
{
    GLContext gl(8, 4);
    GP_REQUIRE_GL(gl);

    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), gl.framebuffer());

    GLint profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    EXPECT_EQ(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);

    // Fixed-function drawing exists only in the compatibility profile.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(1, 0, 0);
    glRectf(-1, -1, 0, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(gl.pixel(1, 2), (GLContext::Pixel{255, 0, 0, 255})) << gl.savePicture("GLContext_left");
    EXPECT_EQ(gl.pixel(6, 2), (GLContext::Pixel{0, 0, 255, 255})) << gl.savePicture("GLContext_right");
}

TEST(GLContext, EachContextStartsFromTheDefaultState)
{
    {
        GLContext gl;
        GP_REQUIRE_GL(gl);
        glEnable(GL_BLEND);
    }
    GLContext gl;
    GP_REQUIRE_GL(gl);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}
