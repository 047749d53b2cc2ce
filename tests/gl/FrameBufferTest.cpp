/*
 * Checks that the engine wraps the framebuffer object bound at start-up as its default one, can
 * bind it again later, and reports an error when there is none. Both tests share the engine's
 * static default, so whoever creates it must release it.
 */
#include "FrameBuffer.h"
#include "GLContext.h"
#include "LogCapture.h"

#include <string>
#include <vector>

using gameplay::FrameBuffer;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;

namespace
{

GLuint boundFramebuffer()
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return static_cast<GLuint>(bound);
}

}

// The default frame buffer is whatever the platform had bound at start-up;
// here that is the test context's framebuffer object.
TEST(FrameBuffer, DefaultWrapsTheBoundFramebufferAndBecomesCurrent)
{
    GLContext gl;
    GP_REQUIRE_GL(gl);

    FrameBuffer::createDefaultFrameBuffer();
    FrameBuffer* fb = FrameBuffer::getCurrent();

    ASSERT_NE(fb, nullptr);
    EXPECT_TRUE(fb->isDefault());
    EXPECT_EQ(fb->getHandle(), gl.framebuffer());
    EXPECT_STRNE(fb->getId(), "");
    GLint attachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
    EXPECT_EQ(FrameBuffer::getMaxRenderTargets(), static_cast<unsigned int>(attachments));

    // Binds something else first; otherwise the check below would pass even if bindDefault did
    // nothing.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(FrameBuffer::bindDefault(), fb);
    EXPECT_EQ(boundFramebuffer(), gl.framebuffer());

    FrameBuffer::releaseDefaultFrameBuffer();
    // The platform's framebuffer object outlives the engine's wrapper.
    EXPECT_TRUE(glIsFramebuffer(gl.framebuffer()));
}

TEST(FrameBuffer, BindDefaultBeforeStartUpLogsAndReturnsNull)
{
    LogCapture log;

    // Needs a state with no default frame buffer, which the release at the end of the test above
    // leaves behind.
    EXPECT_EQ(FrameBuffer::bindDefault(), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"bindDefault -- No default frame buffer: the game has not started."});
}
