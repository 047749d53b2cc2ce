// Named RGBA textures that frame buffers render colour into, listed while they live.
#include "graphics/RenderTarget.h"
#include "core/Logger.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <vector>

namespace gameplay
{

// Every live render target in creation order; no references held.
static std::vector<RenderTarget*> _renderTargets;

RenderTarget::RenderTarget(const char* id, Texture* texture) : _id(id ? id : ""), _texture(texture)
{
}

RenderTarget::~RenderTarget()
{
    // Gives back the reference create() took, so a texture held elsewhere outlives the target.
    _texture->release();
    // The list holds plain pointers, so the entry must go with the object or getRenderTarget()
    // would read a destroyed target.
    auto found = std::find(_renderTargets.begin(), _renderTargets.end(), this);
    if (found != _renderTargets.end())
        _renderTargets.erase(found);
}

RenderTarget* RenderTarget::create(const char* id, unsigned int width, unsigned int height)
{
    Texture* texture = Texture::create(Texture::RGBA, width, height, nullptr, false);
    if (!texture)
    {
        GP_ERROR("Failed to create texture for render target.");
        return nullptr;
    }
    // The target takes its own reference in the other create(), so releasing the local one leaves
    // the texture's life to the target.
    RenderTarget* target = create(id, texture);
    texture->release();
    return target;
}

RenderTarget* RenderTarget::create(const char* id, Texture* texture)
{
    if (!texture)
    {
        GP_ERROR("No texture given for render target '%s'.", id ? id : "");
        return nullptr;
    }
    // The constructor only stores the pointer; this is the reference the destructor releases.
    texture->addRef();
    RenderTarget* target = new RenderTarget(id, texture);
    _renderTargets.push_back(target);
    return target;
}

RenderTarget* RenderTarget::getRenderTarget(const char* id)
{
    if (!id)
        return nullptr;
    // Ids are not checked for duplicates: an older target hides a newer one of the same id until
    // it is destroyed. A target made with a null id is stored under the empty string.
    for (RenderTarget* target : _renderTargets)
    {
        if (target->_id == id)
            return target;
    }
    return nullptr;
}

const char* RenderTarget::getId() const
{
    return _id.c_str();
}

Texture* RenderTarget::getTexture() const
{
    return _texture;
}

unsigned int RenderTarget::getWidth() const
{
    return _texture->getWidth();
}

unsigned int RenderTarget::getHeight() const
{
    return _texture->getHeight();
}

}
