// One way of drawing a material: its ordered passes.
#include "graphics/Technique.h"

#include "core/Logger.h"
#include "graphics/Material.h"
#include "graphics/Pass.h"

namespace gameplay
{

// A null id becomes an empty string, since building a std::string from null is undefined. No
// reference to the material is taken here.
Technique::Technique(const char* id, Material* material) : _id(id ? id : ""), _material(material)
{
    _parent = material;
}

Technique::~Technique()
{
    // A pass a script keeps outlives its technique as one of none.
    for (Pass* pass : _passes)
    {
        // Cleared before release(), because that call may destroy the pass and it must not be
        // touched afterwards.
        pass->_technique = nullptr;
        pass->_parent = nullptr;
        pass->release();
    }
}

const char* Technique::getId() const
{
    return _id.c_str();
}

unsigned int Technique::getPassCount() const
{
    return static_cast<unsigned int>(_passes.size());
}

Pass* Technique::getPassByIndex(unsigned int index) const
{
    // The index is unsigned, so a passed -1 wraps to a huge value and is refused too.
    if (index >= _passes.size())
    {
        GP_ERROR("Pass index %u out of range; technique '%s' has %u passes.", index, _id.c_str(), getPassCount());
        return nullptr;
    }
    return _passes[index];
}

Pass* Technique::getPass(const char* id) const
{
    if (!id)
        return nullptr;
    for (Pass* pass : _passes)
    {
        if (pass->_id == id)
            return pass;
    }
    return nullptr;
}

Material* Technique::getMaterial() const
{
    return _material;
}

void Technique::setNodeBinding(Node* node)
{
    // Qualified, because a plain call would enter this override again without end.
    RenderState::setNodeBinding(node);
    for (Pass* pass : _passes)
        pass->setNodeBinding(node);
}

Technique* Technique::clone(Material* material, NodeCloneContext& context) const
{
    // Passes are cloned in list order, so an index finds the matching pass in the copy. The
    // material's own list is not changed here.
    Technique* technique = new Technique(_id.c_str(), material);
    for (Pass* pass : _passes)
        technique->_passes.push_back(pass->clone(technique, context));
    RenderState::cloneInto(technique, context);
    return technique;
}

}
