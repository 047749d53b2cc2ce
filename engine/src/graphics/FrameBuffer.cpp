// GL framebuffer objects with their render and depth-stencil targets, the default frame buffer,
// the current one and screenshots.
#include "graphics/FrameBuffer.h"
#include "graphics/DepthStencilTarget.h"
#include "app/Game.h"
#include "graphics/Image.h"
#include "graphics/RenderTarget.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <vector>

namespace gameplay
{

// The id given to the default frame buffer. As that one is not in the list below, getFrameBuffer
// does not find it under this id.
static const char* const DEFAULT_FRAMEBUFFER_ID = "local.gameplay.framebuffer.default";

// Set by createDefaultFrameBuffer and cleared by releaseDefaultFrameBuffer before the reference is
// dropped. It holds the reference that construction gave.
static FrameBuffer* _defaultFrameBuffer = nullptr;
// The frame buffer that rendering goes to, held without a reference. The destructor therefore has
// to move it elsewhere when the current frame buffer dies.
static FrameBuffer* _currentFrameBuffer = nullptr;
// The slot count for frame buffers made by create. It stays 1 until createDefaultFrameBuffer has
// asked GL, and a frame buffer keeps the count it was constructed with.
static unsigned int _maxRenderTargets = 1;
// Every live frame buffer but the default one, in creation order; no references held.
static std::vector<FrameBuffer*> _frameBuffers;

// Takes over a handle that already exists and makes no GL call itself. A null id is stored as an
// empty string.
FrameBuffer::FrameBuffer(const char* id, GLuint handle, unsigned int slotCount, bool isDefault)
    : _id(id ? id : ""), _handle(handle), _renderTargets(nullptr), _slotCount(slotCount), _renderTargetCount(0),
      _depthStencilTarget(nullptr), _default(isDefault)
{
    // The trailing parentheses zero the array, so every slot starts out empty. With no slots the
    // pointer stays null, and the index checks keep it from being read.
    if (_slotCount > 0)
        _renderTargets = new RenderTarget*[_slotCount]();
}

// Gives back the references held on targets, deletes the GL object if it is owned, leaves the
// list, and last of all repairs the current pointer.
FrameBuffer::~FrameBuffer()
{
    for (unsigned int i = 0; i < _slotCount; ++i)
    {
        if (_renderTargets[i])
            _renderTargets[i]->release();
    }
    delete[] _renderTargets;
    if (_depthStencilTarget)
        _depthStencilTarget->release();

    // The default frame buffer's object belongs to the platform that bound it.
    if (_handle != 0 && !_default)
        GL_ASSERT(glDeleteFramebuffers(1, &_handle));

    // The default frame buffer is never listed, so the search may well come up empty.
    auto found = std::find(_frameBuffers.begin(), _frameBuffers.end(), this);
    if (found != _frameBuffers.end())
        _frameBuffers.erase(found);

    // Never leave the current pointer on a dead frame buffer: rendering goes
    // back to the default one, or nowhere once that is gone too.
    if (this == _currentFrameBuffer)
    {
        // The second test matters if the default frame buffer is itself the one dying: binding it
        // again would make a dying object current.
        if (_defaultFrameBuffer && _defaultFrameBuffer != this)
        {
            bindDefault();
        }
        else
        {
            if (!_default)
                GL_ASSERT(glBindFramebuffer(GL_FRAMEBUFFER, 0));
            _currentFrameBuffer = nullptr;
        }
    }
}

FrameBuffer* FrameBuffer::create(const char* id)
{
    return create(id, 0, 0);
}

// If either dimension is zero, no render target is made and slot 0 stays empty; 256 by 0, for
// example, gives a frame buffer without targets.
FrameBuffer* FrameBuffer::create(const char* id, unsigned int width, unsigned int height)
{
    RenderTarget* renderTarget = nullptr;
    if (width > 0 && height > 0)
    {
        // Made before the GL framebuffer object, so that a failure here can return without
        // anything to undo.
        renderTarget = RenderTarget::create(id, width, height);
        if (!renderTarget)
        {
            GP_ERROR("Failed to create render target for frame buffer.");
            return nullptr;
        }
    }

    GLuint handle = 0;
    GL_ASSERT(glGenFramebuffers(1, &handle));
    FrameBuffer* frameBuffer = new FrameBuffer(id, handle, _maxRenderTargets, false);
    if (renderTarget)
    {
        frameBuffer->setRenderTarget(renderTarget, 0);
        // setRenderTarget took its own reference, so the one from creation is dropped and the
        // frame buffer becomes the holder.
        renderTarget->release();
    }
    _frameBuffers.push_back(frameBuffer);
    return frameBuffer;
}

FrameBuffer* FrameBuffer::getFrameBuffer(const char* id)
{
    if (!id)
        return nullptr;
    // Ids need not be unique: the list is in creation order, so of two frame buffers with the same
    // id the older is returned.
    for (FrameBuffer* frameBuffer : _frameBuffers)
    {
        if (frameBuffer->_id == id)
            return frameBuffer;
    }
    return nullptr;
}

const char* FrameBuffer::getId() const
{
    return _id.c_str();
}

unsigned int FrameBuffer::getWidth() const
{
    if (isDefault())
    {
        Game* game = Game::getInstance();
        return game ? game->getWidth() : 0;
    }
    // Only slot 0 counts. A frame buffer whose sole target sits in slot 1 has a count of 1 but
    // still reports 0.
    return _renderTargetCount > 0 && _renderTargets[0] ? _renderTargets[0]->getWidth() : 0;
}

unsigned int FrameBuffer::getHeight() const
{
    if (isDefault())
    {
        Game* game = Game::getInstance();
        return game ? game->getHeight() : 0;
    }
    return _renderTargetCount > 0 && _renderTargets[0] ? _renderTargets[0]->getHeight() : 0;
}

unsigned int FrameBuffer::getMaxRenderTargets()
{
    return _maxRenderTargets;
}

// Changes the GL attachment first and the stored pointer, references and count afterwards. Setting
// the target a slot already holds returns early, with no GL call and no change of references.
void FrameBuffer::setRenderTarget(RenderTarget* target, unsigned int index)
{
    if (isDefault())
    {
        GP_ERROR("The default frame buffer takes no render targets.");
        return;
    }
    if (index >= _slotCount)
    {
        GP_ERROR("Render target index %u is out of range; frame buffer '%s' has %u slots.", index, _id.c_str(),
                 _slotCount);
        return;
    }
    RenderTarget* old = _renderTargets[index];
    if (old == target)
        return;

    // Attach (or detach) in GL before the old target's last reference may go.
    GL_ASSERT(glBindFramebuffer(GL_FRAMEBUFFER, _handle));
    // Texture 0 is GL's way of detaching, so a null target empties the attachment through the same
    // call.
    const GLuint texture = target ? target->getTexture()->getHandle() : 0;
    GL_ASSERT(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, texture, 0));
    if (target)
    {
        // Completeness is checked only when something was attached. An incomplete status is logged
        // but does not undo anything: the target still goes into its slot.
        GLenum status = GL_FRAMEBUFFER_COMPLETE;
        GL_ASSERT(status = glCheckFramebufferStatus(GL_FRAMEBUFFER));
        if (status != GL_FRAMEBUFFER_COMPLETE)
            GP_ERROR("Framebuffer status incomplete: 0x%x", static_cast<unsigned int>(status));
    }
    // The attachment calls act on the bound framebuffer, so this one had to be bound; now
    // rendering returns to the current one.
    rebindCurrent();

    _renderTargets[index] = target;
    if (target)
    {
        // Filling an empty slot adds one to the count and emptying a full one takes one away. A
        // replacement does both, so a count of 2 goes to 3 and back to 2.
        target->addRef();
        ++_renderTargetCount;
    }
    if (old)
    {
        --_renderTargetCount;
        old->release();
    }
}

RenderTarget* FrameBuffer::getRenderTarget(unsigned int index) const
{
    return index < _slotCount ? _renderTargets[index] : nullptr;
}

unsigned int FrameBuffer::getRenderTargetCount() const
{
    return _renderTargetCount;
}

// Follows the same order as setRenderTarget: attach in GL, rebind the current frame buffer, then
// swap the pointer and references.
void FrameBuffer::setDepthStencilTarget(DepthStencilTarget* target)
{
    if (isDefault())
    {
        GP_ERROR("The default frame buffer takes no depth-stencil target.");
        return;
    }
    DepthStencilTarget* old = _depthStencilTarget;
    if (old == target)
        return;

    GL_ASSERT(glBindFramebuffer(GL_FRAMEBUFFER, _handle));
    GLuint depth = 0;
    GLuint stencil = 0;
    if (target)
    {
        depth = target->getDepthBuffer();
        // A packed target keeps depth and stencil in one renderbuffer, so the same handle goes to
        // both attachment points.
        stencil = target->isPacked() ? depth : target->getStencilBuffer();
    }
    // Made even for a null target, where renderbuffer 0 detaches the old depth buffer.
    GL_ASSERT(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth));
    // A stencil buffer left by the old target must not stay attached either.
    if (stencil || (old && (old->isPacked() || old->getStencilBuffer())))
        GL_ASSERT(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil));
    if (target)
    {
        GLenum status = GL_FRAMEBUFFER_COMPLETE;
        GL_ASSERT(status = glCheckFramebufferStatus(GL_FRAMEBUFFER));
        if (status != GL_FRAMEBUFFER_COMPLETE)
            GP_ERROR("Framebuffer status incomplete: 0x%x", static_cast<unsigned int>(status));
    }
    rebindCurrent();

    _depthStencilTarget = target;
    if (target)
        target->addRef();
    if (old)
        old->release();
}

DepthStencilTarget* FrameBuffer::getDepthStencilTarget() const
{
    return _depthStencilTarget;
}

bool FrameBuffer::isDefault() const
{
    return _default;
}

GLuint FrameBuffer::getHandle() const
{
    return _handle;
}

// Binds framebuffer 0 when nothing is current.
void FrameBuffer::rebindCurrent()
{
    GL_ASSERT(glBindFramebuffer(GL_FRAMEBUFFER, _currentFrameBuffer ? _currentFrameBuffer->_handle : 0));
}

// The returned pointer carries no reference and is null if nothing was current. A caller that
// wants to restore it must check for null and make sure it is still alive.
FrameBuffer* FrameBuffer::bind()
{
    GL_ASSERT(glBindFramebuffer(GL_FRAMEBUFFER, _handle));
    FrameBuffer* previous = _currentFrameBuffer;
    _currentFrameBuffer = this;
    return previous;
}

FrameBuffer* FrameBuffer::bindDefault()
{
    if (!_defaultFrameBuffer)
    {
        GP_ERROR("No default frame buffer: the game has not started.");
        return nullptr;
    }
    // Binds the handle recorded at start-up rather than 0, since the platform's drawable may be a
    // framebuffer object with another number.
    GL_ASSERT(glBindFramebuffer(GL_FRAMEBUFFER, _defaultFrameBuffer->_handle));
    _currentFrameBuffer = _defaultFrameBuffer;
    return _defaultFrameBuffer;
}

FrameBuffer* FrameBuffer::getCurrent()
{
    return _currentFrameBuffer;
}

Image* FrameBuffer::createScreenshot()
{
    if (!_currentFrameBuffer)
    {
        GP_ERROR("No current frame buffer to read.");
        return nullptr;
    }
    // Size and format are taken from the current frame buffer, so the image meets the checks in
    // getScreenshot. The caller owns the result.
    Image* image =
        Image::create(_currentFrameBuffer->getWidth(), _currentFrameBuffer->getHeight(), Image::RGBA);
    if (image)
        getScreenshot(image);
    return image;
}

void FrameBuffer::getScreenshot(Image* image)
{
    if (!image || !_currentFrameBuffer)
    {
        GP_ERROR(image ? "No current frame buffer to read." : "No image given.");
        return;
    }
    const unsigned int width = _currentFrameBuffer->getWidth();
    const unsigned int height = _currentFrameBuffer->getHeight();
    if (image->getFormat() != Image::RGBA || image->getWidth() != width || image->getHeight() != height)
    {
        GP_ERROR("Image is %ux%u %s; frame buffer '%s' needs %ux%u RGBA.", image->getWidth(), image->getHeight(),
                 image->getFormat() == Image::RGBA ? "RGBA" : "RGB", _currentFrameBuffer->getId(), width, height);
        return;
    }
    // An empty frame buffer, such as one with nothing in slot 0, has no pixels to read; this is
    // not treated as an error.
    if (width == 0 || height == 0)
        return;
    // Rows are written without padding between them. A row of 3 RGBA pixels takes 12 bytes, which
    // an alignment of 8 would stretch to 16. The setting stays in force after the call.
    GL_ASSERT(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GL_ASSERT(glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA,
                           GL_UNSIGNED_BYTE, image->getPixels()));
}

// Has to run while the platform's framebuffer is still bound, because the binding found here is
// what bindDefault returns to later.
void FrameBuffer::createDefaultFrameBuffer()
{
    if (_defaultFrameBuffer)
    {
        GP_WARN("The default frame buffer exists already.");
        return;
    }

    // Whatever the platform bound is the window's drawable; no error read here,
    // so a stale error left by the platform is not reported as ours.
    GLint handle = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &handle);

    // The default frame buffer has no slots: the platform owns its attachments.
    _defaultFrameBuffer = new FrameBuffer(DEFAULT_FRAMEBUFFER_ID, static_cast<GLuint>(handle), 0, true);
    _currentFrameBuffer = _defaultFrameBuffer;

    GLint maxAttachments = 0;
    GL_ASSERT(glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &maxAttachments));
    // Keeps at least one slot whatever GL reports: 8 gives 8, while 0 gives 1.
    _maxRenderTargets = maxAttachments > 1 ? static_cast<unsigned int>(maxAttachments) : 1;
}

void FrameBuffer::releaseDefaultFrameBuffer()
{
    if (_defaultFrameBuffer)
    {
        FrameBuffer* frameBuffer = _defaultFrameBuffer;
        // Cleared before the release, so that a destructor run by it finds no default to bind and
        // leaves nothing current.
        _defaultFrameBuffer = nullptr;
        frameBuffer->release();
    }
}

}
