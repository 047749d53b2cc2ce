/*
 * Tracks two shared pointers, the default frame buffer and the current one, around GL's
 * framebuffer binding. createDefaultFrameBuffer has to run with the platform's framebuffer still
 * bound, and bindDefault works only after it. The default object's address is its identity, which
 * both isDefault and the destructor compare against.
 */
#include "FrameBuffer.h"

namespace gameplay
{

static const char* const DEFAULT_FRAMEBUFFER_ID = "org.gameplay3d.framebuffer.default";

static FrameBuffer* _defaultFrameBuffer = nullptr;
static FrameBuffer* _currentFrameBuffer = nullptr;
// Stays 1 until createDefaultFrameBuffer has asked GL.
static unsigned int _maxRenderTargets = 1;

// A null id becomes an empty string, because std::string must not be built from null.
FrameBuffer::FrameBuffer(const char* id, GLuint handle)
    : _id(id ? id : ""), _handle(handle)
{
}

FrameBuffer::~FrameBuffer()
{
    // The default frame buffer's object belongs to the platform that bound it.
    if (_handle != 0 && this != _defaultFrameBuffer)
        GL_ASSERT(glDeleteFramebuffers(1, &_handle));
}

const char* FrameBuffer::getId() const
{
    return _id.c_str();
}

bool FrameBuffer::isDefault() const
{
    return this == _defaultFrameBuffer;
}

GLuint FrameBuffer::getHandle() const
{
    return _handle;
}

unsigned int FrameBuffer::getMaxRenderTargets()
{
    return _maxRenderTargets;
}

FrameBuffer* FrameBuffer::bindDefault()
{
    if (!_defaultFrameBuffer)
    {
        GP_ERROR("No default frame buffer: the game has not started.");
        return nullptr;
    }
    GL_ASSERT(glBindFramebuffer(GL_FRAMEBUFFER, _defaultFrameBuffer->_handle));
    _currentFrameBuffer = _defaultFrameBuffer;
    return _defaultFrameBuffer;
}

FrameBuffer* FrameBuffer::getCurrent()
{
    return _currentFrameBuffer;
}

void FrameBuffer::createDefaultFrameBuffer()
{
    // Whatever the platform bound is the window's drawable; no error read here,
    // so a stale error left by the platform is not reported as ours.
    GLint handle = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &handle);

    _defaultFrameBuffer = new FrameBuffer(DEFAULT_FRAMEBUFFER_ID, static_cast<GLuint>(handle));
    _currentFrameBuffer = _defaultFrameBuffer;

    GLint maxAttachments = 0;
    GL_ASSERT(glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &maxAttachments));
    // A result of 8 gives 8, while 0, the value kept if the query writes nothing, gives 1.
    _maxRenderTargets = maxAttachments > 1 ? static_cast<unsigned int>(maxAttachments) : 1;
}

void FrameBuffer::releaseDefaultFrameBuffer()
{
    if (_defaultFrameBuffer)
    {
        FrameBuffer* frameBuffer = _defaultFrameBuffer;
        // Release before clearing the pointer: a destructor run by this call must still recognise
        // the default object, or it would delete the platform's framebuffer.
        frameBuffer->release();
        _defaultFrameBuffer = nullptr;
    }
}

}
