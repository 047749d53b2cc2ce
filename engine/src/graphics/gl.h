#ifndef GAMEPLAY_GL_H_
#define GAMEPLAY_GL_H_

/*
 * The engine's only door to OpenGL: no other file includes GL headers.
 *
 * The engine uses the desktop compatibility profile through libGL, with the
 * extension entry points declared as prototypes.
 *
 * Every GL call goes through GL_ASSERT, which reads the GL error state right
 * after the call, logs a non-zero error in the engine's "%s -- " form under
 * the calling function's name, and keeps it in gameplay::glLastError so code
 * can try something and fall back (GL_LAST_ERROR()). The two exceptions are
 * Game::clear and Game::setViewport, which run every frame and call GL bare.
 */

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include "core/Logger.h"

namespace gameplay
{

/** The GL error read after the last GL_ASSERT call; GL_NO_ERROR when it succeeded. */
inline GLenum glLastError = GL_NO_ERROR;

/**
 * GL calls made through GL_ASSERT since the program started. One increment
 * per call is cheap enough to keep in every build, and lets tests prove that
 * code issues no redundant GL calls.
 */
inline unsigned long glCallCount = 0;

}

/**
 * Makes one GL call (a statement; it may assign a result, as in
 * GL_ASSERT(status = glCheckFramebufferStatus(GL_FRAMEBUFFER))), then reads
 * the GL error and logs it when there is one.
 */
#define GL_ASSERT(gl_code)                                                            \
    do                                                                                \
    {                                                                                 \
        gl_code;                                                                      \
        ++gameplay::glCallCount;                                                      \
        gameplay::glLastError = glGetError();                                         \
        if (gameplay::glLastError != GL_NO_ERROR)                                     \
            GP_ERROR("OpenGL error 0x%04x after '%s'.",                               \
                     static_cast<unsigned int>(gameplay::glLastError), #gl_code);     \
    } while (0)

/** The error of the last GL_ASSERT call. */
#define GL_LAST_ERROR() (gameplay::glLastError)

#endif
