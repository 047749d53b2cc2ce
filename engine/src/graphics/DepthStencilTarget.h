#ifndef GAMEPLAY_DEPTHSTENCILTARGET_H_
#define GAMEPLAY_DEPTHSTENCILTARGET_H_

#include "core/Ref.h"
#include "graphics/gl.h"

#include <string>

namespace gameplay
{

/**
 * Named depth and stencil renderbuffers for a frame buffer.
 *
 * Where the device has packed 24-bit depth with 8-bit stencil, one
 * renderbuffer holds both (for a DEPTH target too); otherwise depth gets its
 * own buffer and a DEPTH_STENCIL target a separate 8-bit stencil buffer.
 */
class DepthStencilTarget : public Ref
{
public:
    enum Format
    {
        DEPTH = 0,
        DEPTH_STENCIL = 1
    };

    /** Null and a log for an unknown format or a size beyond GL's renderbuffer limit. */
    static DepthStencilTarget* create(const char* id, Format format, unsigned int width, unsigned int height);

    /** The first listed target with the id, without a reference added; null when there is none. */
    static DepthStencilTarget* getDepthStencilTarget(const char* id);

    const char* getId() const;

    /** The format asked for. */
    Format getFormat() const;

    unsigned int getWidth() const;
    unsigned int getHeight() const;

    /** True when one renderbuffer holds depth and stencil. */
    bool isPacked() const;

    /** The depth renderbuffer (holding stencil too when packed). */
    GLuint getDepthBuffer() const;

    /** The separate stencil renderbuffer; 0 when there is none. */
    GLuint getStencilBuffer() const;

private:
    DepthStencilTarget(const char* id, Format format, unsigned int width, unsigned int height);

    ~DepthStencilTarget() override;

    DepthStencilTarget(const DepthStencilTarget&) = delete;
    DepthStencilTarget& operator=(const DepthStencilTarget&) = delete;

    std::string _id;
    Format _format;
    GLuint _depthBuffer;
    GLuint _stencilBuffer;
    unsigned int _width;
    unsigned int _height;
    bool _packed;
};

}

#endif
