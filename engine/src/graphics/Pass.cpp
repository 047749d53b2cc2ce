// One pass of a technique: its effect and the vertex attribute binding it is drawn with.
#include "graphics/Pass.h"

#include "graphics/Effect.h"
#include "core/Logger.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"

namespace gameplay
{

Pass::Pass(const char* id, Technique* technique)
    : _id(id ? id : ""), _technique(technique), _effect(nullptr), _vaBinding(nullptr)
{
    // The link bindForPass climbs, so the technique's parameters and state blocks are applied
    // ahead of the pass's own.
    _parent = technique;
}

Pass::~Pass()
{
    if (_effect)
        _effect->release();
    if (_vaBinding)
        _vaBinding->release();
}

const char* Pass::getId() const
{
    return _id.c_str();
}

Effect* Pass::getEffect() const
{
    return _effect;
}

Technique* Pass::getTechnique() const
{
    return _technique;
}

bool Pass::initialize(const char* vshPath, const char* fshPath, const char* defines)
{
    // Dropped before the new effect is made, so a failed call leaves the pass with none and bind
    // logs instead of drawing with the previous shaders.
    if (_effect)
    {
        _effect->release();
        _effect = nullptr;
    }
    if (_vaBinding)
    {
        _vaBinding->release();
        _vaBinding = nullptr;
    }

    _effect = Effect::createFromFile(vshPath, fshPath, defines);
    if (!_effect)
    {
        GP_WARN("Failed to create effect for pass. vertexShader = %s, fragmentShader = %s, defines = %s",
                vshPath ? vshPath : "", fshPath ? fshPath : "", defines ? defines : "");
        return false;
    }
    return true;
}

void Pass::setVertexAttributeBinding(VertexAttributeBinding* binding)
{
    hold(_vaBinding, binding);
}

VertexAttributeBinding* Pass::getVertexAttributeBinding() const
{
    return _vaBinding;
}

void Pass::bind()
{
    if (!_effect)
    {
        GP_ERROR("Pass '%s' has no effect to draw with.", _id.c_str());
        return;
    }
    _effect->bind();
    // Comes after the effect is in use, because GL uniform calls write to the program that is
    // current at that moment.
    bindForPass(this);
    if (_vaBinding)
        _vaBinding->bind();
}

void Pass::unbind()
{
    if (_vaBinding)
        _vaBinding->unbind();
}

Pass* Pass::clone(Technique* technique, NodeCloneContext& context) const
{
    Pass* pass = new Pass(_id.c_str(), technique);
    // The clone shares the effect; the added reference balances the release in its destructor. The
    // vertex attribute binding is not carried over, so the clone needs one set before it can bind
    // geometry.
    pass->_effect = _effect;
    if (_effect)
        _effect->addRef();
    RenderState::cloneInto(pass, context);
    return pass;
}

}
