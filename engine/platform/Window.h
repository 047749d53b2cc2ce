#ifndef GAMEPLAY_PLATFORM_WINDOW_H_
#define GAMEPLAY_PLATFORM_WINDOW_H_

#include "Frame.h"

namespace gameplay
{
namespace platform
{

/**
 * A window with its one OpenGL context.
 *
 * A context may be current on one thread at a time. The frame thread makes it
 * current for a frame and releases it afterwards; another thread that needs
 * it (input dispatch on the main thread) does the same around its work.
 * makeCurrent fails, logging, while another thread still holds the context.
 *
 * lockContext/unlockContext guard the context against use from two threads at
 * once and may be nested on one thread. Everything else belongs to the thread
 * that created the window, except flush and setSwapInterval, which need the
 * context current on the calling thread.
 */
class Window
{
public:
    virtual ~Window() = default;

    /** Makes the context current on the calling thread. Returns false and logs when it cannot. */
    virtual bool makeCurrent() = 0;

    /** Detaches the context from the calling thread; nothing when it is not current here. */
    virtual void releaseCurrent() = 0;

    virtual void lockContext() = 0;
    virtual void unlockContext() = 0;

    /** Presents what was drawn (swaps the buffers of a double-buffered drawable). */
    virtual void flush() = 0;

    /** 1 waits for the vertical retrace on flush, 0 does not. Returns false and logs when refused. */
    virtual bool setSwapInterval(int interval) = 0;

    /** The drawable's size in pixels. */
    virtual void getDrawableSize(int* width, int* height) const = 0;

    virtual void setTitle(const char* title) = 0;

    /** The content area in screen points. */
    virtual Frame getFrame() const = 0;

    /** Switches between a borderless window covering the screen and the normal window. Returns false and logs when refused. */
    virtual bool setFullScreen(bool fullScreen) = 0;
    virtual bool isFullScreen() const = 0;

    /** Brings the window to the front and gives it the keyboard. */
    virtual void raise() = 0;
};

}
}

#endif
