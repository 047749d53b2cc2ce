/*
 * Sets up off-screen desktop OpenGL through EGL so that tests can draw without a window, then
 * reads the result back as bytes, single pixels or a PPM file. The EGL display is shared by the
 * whole process, while each object owns its context, framebuffer and two renderbuffers. A
 * construction step that fails leaves a message and no context, after which the read-back methods
 * return zeros instead of calling GL. Reads go to whichever context is current, so with several
 * objects alive makeCurrent() has to come before drawing or reading.
 */
#include "GLContext.h"
#include "PngWriter.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gameplay
{
namespace test
{

namespace
{

// One display for the whole process: initialising Mesa again for every test
// costs more than the tests themselves. It is never terminated.
EGLDisplay surfacelessDisplay(std::string& error)
{
    // These three outlive the call, so the first attempt decides for the whole process: a failure
    // is remembered with its text and given to every later caller without another try.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string displayError;
    static bool tried = false;
    if (tried)
    {
        // After a successful first attempt this is the empty string, so a later call clears
        // whatever message the caller passed in.
        error = displayError;
        return display;
    }
    // Set before the first check, so that each early return below also counts as the one attempt.
    tried = true;

    // Without a display this asks for the client extensions, which have to be known before a
    // platform display is requested; null means that the query itself is unsupported.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExtensions || !std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        displayError = "EGL has no EGL_MESA_platform_surfaceless (is Mesa's libEGL installed?)";
        error = displayError;
        return EGL_NO_DISPLAY;
    }
    // An extension function is not sure to be exported by libEGL, so its address is looked up at
    // run time.
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
    {
        displayError = "eglGetPlatformDisplayEXT is missing";
        error = displayError;
        return EGL_NO_DISPLAY;
    }
    EGLDisplay candidate = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (candidate == EGL_NO_DISPLAY || !eglInitialize(candidate, &major, &minor))
    {
        std::ostringstream s;
        s << "eglInitialize on the surfaceless platform failed (EGL error 0x" << std::hex << eglGetError() << ")";
        displayError = s.str();
        error = displayError;
        return EGL_NO_DISPLAY;
    }
    // Contexts here are made current with EGL_NO_SURFACE, which EGL accepts only with this
    // extension.
    const char* extensions = eglQueryString(candidate, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_KHR_surfaceless_context"))
    {
        displayError = "EGL display has no EGL_KHR_surfaceless_context";
        error = displayError;
        return EGL_NO_DISPLAY;
    }
    // Stored only after every check has passed, so a cached display other than EGL_NO_DISPLAY is
    // an initialised one.
    display = candidate;
    return display;
}

// Has to run straight after the failed call, because eglGetError reports on the latest EGL call
// only. If eglChooseConfig succeeds but matches nothing, the text shows 0x3000, which is
// EGL_SUCCESS.
std::string eglFailure(const char* what)
{
    std::ostringstream s;
    s << what << " failed (EGL error 0x" << std::hex << eglGetError() << ")";
    return s.str();
}

}

// A zero size becomes 1, so 0 by 32 gives a 1 by 32 buffer. When create() fails after making the
// context, it is destroyed here, and its GL objects go with it.
GLContext::GLContext(unsigned int width, unsigned int height)
    : _width(width ? width : 1), _height(height ? height : 1), _context(nullptr), _framebuffer(0),
      _colorBuffer(0), _depthStencilBuffer(0)
{
    if (!create() && _context)
    {
        // A separate string, since passing _error would overwrite the reason that create() has
        // just stored.
        std::string ignored;
        EGLDisplay display = surfacelessDisplay(ignored);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, static_cast<EGLContext>(_context));
        _context = nullptr;
    }
}

bool GLContext::create()
{
    EGLDisplay display = surfacelessDisplay(_error);
    if (display == EGL_NO_DISPLAY)
        return false;

    // Desktop GL, and no version or profile asked for: Mesa then gives the
    // compatibility profile, which is what the engine draws with.
    if (!eglBindAPI(EGL_OPENGL_API))
    {
        _error = eglFailure("eglBindAPI(EGL_OPENGL_API)");
        return false;
    }
    // The surface type is named because EGL otherwise asks for window support, which a platform
    // without windows cannot be expected to offer.
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &configCount) || configCount < 1)
    {
        _error = eglFailure("eglChooseConfig for desktop OpenGL");
        return false;
    }
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT)
    {
        _error = eglFailure("eglCreateContext");
        return false;
    }
    // Stored before the remaining steps, so that the constructor can find and destroy the context
    // if one of them fails.
    _context = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        _error = eglFailure("eglMakeCurrent without a surface");
        return false;
    }

    // There is no window: the tests draw into a framebuffer object.
    glGenRenderbuffers(1, &_colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, _width, _height);
    glGenRenderbuffers(1, &_depthStencilBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, _depthStencilBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, _width, _height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);
    // The same packed buffer serves as depth and stencil attachment.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depthStencilBuffer);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        std::ostringstream s;
        s << "off-screen framebuffer incomplete (status 0x" << std::hex << status << ")";
        _error = s.str();
        return false;
    }
    // A context first made current without a surface starts with an empty viewport, so nothing
    // would be drawn without this call.
    glViewport(0, 0, static_cast<GLsizei>(_width), static_cast<GLsizei>(_height));
    // Leave no error behind for the code under test to find.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return true;
}

void GLContext::makeCurrent() const
{
    if (!_context)
        return;
    std::string ignored;
    eglMakeCurrent(surfacelessDisplay(ignored), EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(_context));
    glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
}

GLContext::~GLContext()
{
    if (!_context)
        return;
    std::string ignored;
    EGLDisplay display = surfacelessDisplay(ignored);
    // The deletes below act on the current context, and another object's may be current by now;
    // equal names there would be deleted instead.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(_context));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &_framebuffer);
    glDeleteRenderbuffers(1, &_colorBuffer);
    glDeleteRenderbuffers(1, &_depthStencilBuffer);
    // Released first, because EGL puts off destroying a context that is still current.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, static_cast<EGLContext>(_context));
}

void GLContext::readRectangle(int x, int y, int width, int height, unsigned char* to) const
{
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _framebuffer);
    // Keeps rows tightly packed: with an alignment of 8, a row of 3 pixels would take 16 bytes
    // instead of 12 and overrun the buffer. The setting stays in the context afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, to);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}

std::vector<unsigned char> GLContext::readPixels() const
{
    std::vector<unsigned char> pixels(static_cast<size_t>(_width) * _height * 4);
    if (_context)
        readRectangle(0, 0, static_cast<GLsizei>(_width), static_cast<GLsizei>(_height), pixels.data());
    return pixels;
}

// Coordinates outside the buffer, or a missing context, give (0, 0, 0, 0), which looks the same as
// a pixel cleared to transparent black.
GLContext::Pixel GLContext::pixel(unsigned int x, unsigned int y) const
{
    if (x >= _width || y >= _height || !_context)
        return Pixel{0, 0, 0, 0};
    // That pixel alone: tests call this for every pixel of a picture, and a read of the whole
    // frame buffer each time made their time grow with the square of its size.
    unsigned char at[4] = {0, 0, 0, 0};
    readRectangle(static_cast<GLint>(x), static_cast<GLint>(y), 1, 1, at);
    return Pixel{at[0], at[1], at[2], at[3]};
}

std::string GLContext::savePicture(const std::string& name) const
{
    std::vector<unsigned char> pixels = readPixels();
    const std::string path = pictureFolder() + name + ".ppm";
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << _width << " " << _height << "\n255\n";
    // PPM runs top row first; GL gives the bottom row first. Alpha is dropped.
    for (unsigned int row = _height; row-- > 0;)
    {
        // With a height of 2 the outer loop visits rows 1 and 0. At width 4, pixel 2 of row 1
        // starts at byte (1 * 4 + 2) * 4 = 24, and three bytes are written from there.
        for (unsigned int x = 0; x < _width; ++x)
            out.write(reinterpret_cast<const char*>(&pixels[(static_cast<size_t>(row) * _width + x) * 4]), 3);
    }
    return out ? "picture written to " + path : "could not write " + path;
}

// Unset, empty and exactly "0" mean false; any other text, even "false", means true.
bool GLContext::required()
{
    const char* value = std::getenv("GAMEPLAY_REQUIRE_GL");
    return value && *value && std::strcmp(value, "0") != 0;
}

std::ostream& operator<<(std::ostream& out, const GLContext::Pixel& p)
{
    // The casts print numbers; an unsigned char would come out as a character.
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ")";
}

}
}
