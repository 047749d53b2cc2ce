#ifndef GAMEPLAY_PASS_H_
#define GAMEPLAY_PASS_H_

#include "graphics/RenderState.h"

#include <string>

namespace gameplay
{

class Effect;
class NodeCloneContext;
class Technique;
class VertexAttributeBinding;

/**
 * One draw of a technique: an effect and the vertex attribute binding of the
 * geometry drawn with it, which whoever draws the pass sets.
 */
class Pass : public RenderState
{
    friend class Material;
    friend class Technique;

public:
    /** An empty id when made with a null id. */
    const char* getId() const;

    /** Null until the pass is initialised. */
    Effect* getEffect() const;

    /**
     * Drops the effect and vertex attribute binding, then takes the effect of
     * the shader files from the effect cache. False, after logging, when it
     * cannot be made.
     */
    bool initialize(const char* vshPath, const char* fshPath, const char* defines);

    /** Holds the binding with an added reference; null clears. */
    void setVertexAttributeBinding(VertexAttributeBinding* binding);

    VertexAttributeBinding* getVertexAttributeBinding() const;

    /** The technique the pass belongs to; null once the technique has gone. */
    Technique* getTechnique() const;

    /**
     * Puts the effect in use, applies the parameters and state blocks of
     * material, technique and pass, then binds the vertex attribute binding.
     * Logs and does nothing for a pass without an effect.
     */
    void bind();

    /** Unbinds the vertex attribute binding; GL program and state stay until the next bind. */
    void unbind();

private:
    Pass(const char* id, Technique* technique);
    ~Pass() override;

    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    Pass* clone(Technique* technique, NodeCloneContext& context) const;

    std::string _id;
    Technique* _technique;
    Effect* _effect;
    VertexAttributeBinding* _vaBinding;
};

}

#endif
