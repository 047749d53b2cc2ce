#ifndef GAMEPLAY_FRAMEBUFFER_H_
#define GAMEPLAY_FRAMEBUFFER_H_

#include "Ref.h"
#include "gl.h"

#include <string>

namespace gameplay
{

/**
 * A GL framebuffer object to render into.
 *
 * One frame buffer is special: the default one, which wraps whatever
 * framebuffer the platform had bound when the game started (the window's
 * drawable). The game makes it at start-up and releases it at shutdown; the
 * class keeps track of the current frame buffer so that code which binds
 * another one can put it back.
 *
 * This is the first form of the class, not a mock: it has the default and
 * current frame buffers; off-screen frame buffers with render and
 * depth-stencil targets come later.
 */
class FrameBuffer : public Ref
{
public:
    /** The id of the default frame buffer. */
    const char* getId() const;

    /** True for the default frame buffer. */
    bool isDefault() const;

    /** The GL framebuffer object. */
    GLuint getHandle() const;

    /** How many colour attachments a frame buffer can have; at least 1. */
    static unsigned int getMaxRenderTargets();

    /** Binds the default frame buffer, makes it current and returns it. */
    static FrameBuffer* bindDefault();

    /** The frame buffer rendering goes to; the default one after start-up. */
    static FrameBuffer* getCurrent();

    /**
     * Wraps the framebuffer bound now as the default and current frame buffer
     * and reads the maximum colour attachment count. Called by the game's
     * start-up only.
     */
    static void createDefaultFrameBuffer();

    /**
     * Releases the default frame buffer; the current pointer is left as it
     * is. Called by the game's shutdown only.
     */
    static void releaseDefaultFrameBuffer();

private:
    FrameBuffer(const char* id, GLuint handle);

    ~FrameBuffer() override;

    FrameBuffer(const FrameBuffer&) = delete;
    FrameBuffer& operator=(const FrameBuffer&) = delete;

    std::string _id;
    GLuint _handle;
};

}

#endif
