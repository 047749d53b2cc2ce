// Depth and stencil renderbuffers for frame buffers, packed 24/8 where the device has it.
#include "graphics/DepthStencilTarget.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gameplay
{

// Every live depth-stencil target in creation order; no references held.
static std::vector<DepthStencilTarget*> _depthStencilTargets;

namespace
{

// A null extension string, which GL returns when the query fails, counts as not having the
// extension.
bool hasExtension(const char* name)
{
    const GLubyte* extensions = nullptr;
    GL_ASSERT(extensions = glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(reinterpret_cast<const char*>(extensions), name);
}

// Desktop GL 3.0 made packed depth-stencil core; its extension string does
// not carry the ES names.
bool isDesktopGL3OrLater()
{
    const GLubyte* version = nullptr;
    GL_ASSERT(version = glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    // The version must begin with its number: "3.3.0" reads as 3 and 3 and passes, while "OpenGL
    // ES 3.0" starts with letters, so sscanf reads no number and the answer is false. ES devices
    // are therefore judged by their extensions alone.
    return version && std::sscanf(reinterpret_cast<const char*>(version), "%d.%d", &major, &minor) == 2 &&
           major >= 3;
}

}

DepthStencilTarget::DepthStencilTarget(const char* id, Format format, unsigned int width, unsigned int height)
    : _id(id ? id : ""), _format(format), _depthBuffer(0), _stencilBuffer(0), _width(width), _height(height),
      _packed(false)
{
}

// Runs from the last release(). A buffer name of 0 means that buffer was never generated, so it is
// skipped.
DepthStencilTarget::~DepthStencilTarget()
{
    if (_depthBuffer)
        GL_ASSERT(glDeleteRenderbuffers(1, &_depthBuffer));
    if (_stencilBuffer)
        GL_ASSERT(glDeleteRenderbuffers(1, &_stencilBuffer));
    // The list holds plain pointers, so the entry must go with the object, or a later lookup by id
    // would read freed memory.
    auto found = std::find(_depthStencilTargets.begin(), _depthStencilTargets.end(), this);
    if (found != _depthStencilTargets.end())
        _depthStencilTargets.erase(found);
}

DepthStencilTarget* DepthStencilTarget::create(const char* id, Format format, unsigned int width,
                                               unsigned int height)
{
    if (format != DEPTH && format != DEPTH_STENCIL)
    {
        GP_ERROR("Unsupported depth-stencil format (%d).", static_cast<int>(format));
        return nullptr;
    }
    GLint maxSize = 0;
    GL_ASSERT(glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize));
    // Checked before any GL object exists, so refusing has nothing to undo. With a limit of 4096,
    // a side of 4096 passes and 4097 is refused. It also keeps the casts to GLsizei below in
    // range.
    if (width > static_cast<unsigned int>(maxSize) || height > static_cast<unsigned int>(maxSize))
    {
        GP_ERROR("Depth-stencil target size %ux%u exceeds the largest GL allows (%d).", width, height, maxSize);
        return nullptr;
    }
    const GLsizei w = static_cast<GLsizei>(width);
    const GLsizei h = static_cast<GLsizei>(height);

    DepthStencilTarget* target = new DepthStencilTarget(id, format, width, height);
    GL_ASSERT(glGenRenderbuffers(1, &target->_depthBuffer));
    GL_ASSERT(glBindRenderbuffer(GL_RENDERBUFFER, target->_depthBuffer));

    // A probe: a device without packed depth-stencil refuses it, which is no
    // error of ours, so the GL error is read here without being logged.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    // Reading the error also clears it, so the fallback calls start without the probe's refusal
    // pending.
    if (glGetError() == GL_NO_ERROR)
    {
        target->_packed = true;
    }
    else if (isDesktopGL3OrLater() || hasExtension("GL_OES_packed_depth_stencil"))
    {
        // Packed storage is expected on this device, so the same call is repeated, this time with
        // its error checked.
        GL_ASSERT(glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h));
        target->_packed = true;
    }
    else
    {
        const GLenum depthFormat = hasExtension("GL_OES_depth24") ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;
        GL_ASSERT(glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h));
        // A DEPTH target ends here with _stencilBuffer still 0.
        if (format == DEPTH_STENCIL)
        {
            GL_ASSERT(glGenRenderbuffers(1, &target->_stencilBuffer));
            // This replaces the depth buffer as the bound one, so the depth storage has to be set
            // before it.
            GL_ASSERT(glBindRenderbuffer(GL_RENDERBUFFER, target->_stencilBuffer));
            GL_ASSERT(glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h));
        }
    }
    _depthStencilTargets.push_back(target);
    return target;
}

DepthStencilTarget* DepthStencilTarget::getDepthStencilTarget(const char* id)
{
    if (!id)
        return nullptr;
    for (DepthStencilTarget* target : _depthStencilTargets)
    {
        // Ids are not checked for duplicates at creation; the oldest live target wins. One created
        // with a null id is found under "".
        if (target->_id == id)
            return target;
    }
    return nullptr;
}

const char* DepthStencilTarget::getId() const
{
    return _id.c_str();
}

DepthStencilTarget::Format DepthStencilTarget::getFormat() const
{
    return _format;
}

unsigned int DepthStencilTarget::getWidth() const
{
    return _width;
}

unsigned int DepthStencilTarget::getHeight() const
{
    return _height;
}

bool DepthStencilTarget::isPacked() const
{
    return _packed;
}

GLuint DepthStencilTarget::getDepthBuffer() const
{
    return _depthBuffer;
}

// It is 0 for a packed target as well as for one without stencil; isPacked() tells the two apart.
GLuint DepthStencilTarget::getStencilBuffer() const
{
    return _stencilBuffer;
}

}
