#ifndef GAMEPLAY_FRAMEBUFFER_H_
#define GAMEPLAY_FRAMEBUFFER_H_

#include "core/Ref.h"
#include "graphics/gl.h"

#include <string>

namespace gameplay
{

class DepthStencilTarget;
class Image;
class RenderTarget;

/**
 * A GL framebuffer object to render into: one render target per colour
 * attachment slot and at most one depth-stencil target.
 *
 * One frame buffer is special: the default one, which wraps whatever
 * framebuffer the platform had bound when the game started (the window's
 * drawable) and has the game's surface size. The game makes it at start-up
 * and releases it at shutdown. The class keeps track of the current frame
 * buffer, so that attaching targets (which needs a frame buffer bound) can
 * put it back and screenshots read the right pixels. Frame buffers are
 * listed while they live and found again by id.
 */
class FrameBuffer : public Ref
{
public:
    /** A frame buffer without render targets. */
    static FrameBuffer* create(const char* id);

    /**
     * A frame buffer; when width and height are both non-zero, slot 0 gets a
     * render target of that size with the same id. Null and a log when the
     * render target cannot be made.
     */
    static FrameBuffer* create(const char* id, unsigned int width, unsigned int height);

    /** The first listed frame buffer with the id, without a reference added; null when there is none. */
    static FrameBuffer* getFrameBuffer(const char* id);

    const char* getId() const;

    /**
     * The size of the render target in slot 0, 0 without one; for the
     * default frame buffer, the game's surface size.
     */
    unsigned int getWidth() const;
    unsigned int getHeight() const;

    /** How many colour attachments a frame buffer can have; at least 1. */
    static unsigned int getMaxRenderTargets();

    /**
     * Puts a target in a slot, taking a reference, and attaches its texture
     * in GL; null empties the slot. A target that replaces another, or an
     * emptied slot, is detached in GL too. Logs and does nothing for an
     * index beyond the slots, and on the default frame buffer.
     */
    void setRenderTarget(RenderTarget* target, unsigned int index = 0);

    /** The slot's target; null for an empty slot, an index beyond the slots and on the default frame buffer. */
    RenderTarget* getRenderTarget(unsigned int index = 0) const;

    /** The number of filled slots. */
    unsigned int getRenderTargetCount() const;

    /** As setRenderTarget, for the depth and stencil attachments. */
    void setDepthStencilTarget(DepthStencilTarget* target);

    DepthStencilTarget* getDepthStencilTarget() const;

    /** True for the default frame buffer. */
    bool isDefault() const;

    /** The GL framebuffer object. */
    GLuint getHandle() const;

    /** Binds this frame buffer, makes it current and returns the one that was current. */
    FrameBuffer* bind();

    /** Binds the default frame buffer, makes it current and returns it; null and a log before start-up. */
    static FrameBuffer* bindDefault();

    /** The frame buffer rendering goes to; the default one after start-up, null after shutdown. */
    static FrameBuffer* getCurrent();

    /** A new RGBA image of the current frame buffer's size and pixels, rows bottom first. */
    static Image* createScreenshot();

    /**
     * Reads the current frame buffer's pixels into an RGBA image of its size;
     * logs and leaves the image untouched when it is not such an image.
     */
    static void getScreenshot(Image* image);

    /**
     * Wraps the framebuffer bound now as the default and current frame buffer
     * and reads the maximum colour attachment count. Called by the game's
     * start-up only; a second call while a default exists warns and changes
     * nothing.
     */
    static void createDefaultFrameBuffer();

    /**
     * Releases the default frame buffer; when it was current, nothing is
     * current afterwards. Called by the game's shutdown only.
     */
    static void releaseDefaultFrameBuffer();

private:
    FrameBuffer(const char* id, GLuint handle, unsigned int slotCount, bool isDefault);

    /** Destroying the current frame buffer binds the default one and makes it current. */
    ~FrameBuffer() override;

    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    /** Binds the current frame buffer again after attaching to this one. */
    static void rebindCurrent();

    std::string _id;
    GLuint _handle;
    RenderTarget** _renderTargets;
    unsigned int _slotCount;
    unsigned int _renderTargetCount;
    DepthStencilTarget* _depthStencilTarget;
    // Kept in the object so that a default frame buffer someone still holds
    // after shutdown never deletes the platform's framebuffer object.
    bool _default;
};

}

#endif
