#ifndef GAMEPLAY_RENDERTARGET_H_
#define GAMEPLAY_RENDERTARGET_H_

#include "core/Ref.h"

#include <string>

namespace gameplay
{

class Texture;

/**
 * A named RGBA texture that a frame buffer renders colour into. Render
 * targets are listed while they live and found again by id.
 */
class RenderTarget : public Ref
{
public:
    /** A target with a new RGBA texture of the size, without mipmaps; null and a log when GL refuses it. */
    static RenderTarget* create(const char* id, unsigned int width, unsigned int height);

    /** A target of an existing texture, on which it takes a reference; null and a log for no texture. */
    static RenderTarget* create(const char* id, Texture* texture);

    /** The first listed target with the id, without a reference added; null when there is none. */
    static RenderTarget* getRenderTarget(const char* id);

    const char* getId() const;
    Texture* getTexture() const;

    /** The texture's size. */
    unsigned int getWidth() const;
    unsigned int getHeight() const;

private:
    RenderTarget(const char* id, Texture* texture);

    ~RenderTarget() override;

    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    std::string _id;
    Texture* _texture;
};

}

#endif
