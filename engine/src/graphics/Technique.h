#ifndef GAMEPLAY_TECHNIQUE_H_
#define GAMEPLAY_TECHNIQUE_H_

#include "graphics/RenderState.h"

#include <string>
#include <vector>

namespace gameplay
{

class Material;
class NodeCloneContext;
class Pass;

/** One way of drawing a material: an ordered list of passes. */
class Technique : public RenderState
{
    friend class Material;
    friend class Pass;

public:
    /** An empty id when made with a null id. */
    const char* getId() const;

    unsigned int getPassCount() const;

    /** Null, after logging, when index is not below the count. */
    Pass* getPassByIndex(unsigned int index) const;

    /** The first pass of that id; null when none. */
    Pass* getPass(const char* id) const;

    /** Binds this technique, then every pass, to the node. */
    void setNodeBinding(Node* node) override;

    /** The material the technique belongs to; null once the material has gone. */
    Material* getMaterial() const;

private:
    Technique(const char* id, Material* material);
    ~Technique() override;

    Technique(const Technique&) = delete;
    Technique& operator=(const Technique&) = delete;

    Technique* clone(Material* material, NodeCloneContext& context) const;

    std::string _id;
    Material* _material;
    std::vector<Pass*> _passes;
};

}

#endif
