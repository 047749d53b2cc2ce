/*
 * Runs one failing and two succeeding GL calls through GL_ASSERT, each test in its own context,
 * and checks the log, the value GL_LAST_ERROR gives afterwards, and that an assignment inside the
 * macro takes effect.
 */
#include "GLContext.h"
#include "LogCapture.h"
#include "graphics/gl.h"

#include <string>
#include <vector>

using gameplay::test::GLContext;
using gameplay::test::LogCapture;

namespace
{

void makeBadCall()
{
    // The expected log line quotes this function's name and this argument's text, so a change to
    // either breaks the first test.
    GL_ASSERT(glEnable(0xFFFF));
}

}

TEST(GLAssert, LogsTheErrorUnderTheCallersNameAndKeepsIt)
{
    GLContext gl;
    GP_REQUIRE_GL(gl);
    LogCapture log;

    makeBadCall();

    EXPECT_EQ(GL_LAST_ERROR(), static_cast<GLenum>(GL_INVALID_ENUM));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"makeBadCall -- OpenGL error 0x0500 after 'glEnable(0xFFFF)'."});
}

TEST(GLAssert, ASucceedingCallClearsTheLastErrorAndLogsNothing)
{
    GLContext gl;
    GP_REQUIRE_GL(gl);
    // Runs before the capture is opened: it leaves an error for the next call to clear.
    makeBadCall();
    LogCapture log;

    GLint value = 0;
    GL_ASSERT(glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &value));

    EXPECT_EQ(GL_LAST_ERROR(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(log.messages().empty());
}

TEST(GLAssert, KeepsTheResultOfAnAssignment)
{
    GLContext gl;
    GP_REQUIRE_GL(gl);

    GLenum status = 0;
    GL_ASSERT(status = glCheckFramebufferStatus(GL_FRAMEBUFFER));

    EXPECT_EQ(status, static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}
