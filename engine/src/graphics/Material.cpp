#include "graphics/Material.h"

#include "graphics/Effect.h"
#include "core/Logger.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"

namespace gameplay
{

Material::Material() : _currentTechnique(nullptr)
{
}

Material::~Material()
{
    for (Technique* technique : _techniques)
        technique->release();
}

// Material files are read by a loader that is not in the engine yet; these
// are its entry points, so callers already have the shape they will keep.
Material* Material::create(const char* url)
{
    return create(url, static_cast<PassCallback>(nullptr), nullptr);
}

Material* Material::create(const char* url, PassCallback callback, void* cookie)
{
    (void)callback;
    (void)cookie;
    GP_ERROR("Material files are not read yet: '%s'.", url ? url : "");
    return nullptr;
}

Material* Material::create(Properties* materialProperties)
{
    return create(materialProperties, static_cast<PassCallback>(nullptr), nullptr);
}

Material* Material::create(Properties* materialProperties, PassCallback callback, void* cookie)
{
    (void)materialProperties;
    (void)callback;
    (void)cookie;
    GP_ERROR("Material namespaces are not read yet.");
    return nullptr;
}

Material* Material::create(Effect* effect)
{
    if (!effect)
    {
        GP_ERROR("A material needs an effect.");
        return nullptr;
    }
    Material* material = new Material();
    Technique* technique = new Technique(nullptr, material);
    material->_techniques.push_back(technique);
    Pass* pass = new Pass(nullptr, technique);
    technique->_passes.push_back(pass);
    pass->_effect = effect;
    effect->addRef();
    material->_currentTechnique = technique;
    return material;
}

Material* Material::create(const char* vshPath, const char* fshPath, const char* defines)
{
    Material* material = new Material();
    Technique* technique = new Technique(nullptr, material);
    material->_techniques.push_back(technique);
    Pass* pass = new Pass(nullptr, technique);
    if (!pass->initialize(vshPath, fshPath, defines))
    {
        GP_WARN("Failed to create pass for material: vertexShader = %s, fragmentShader = %s, defines = %s",
                vshPath ? vshPath : "", fshPath ? fshPath : "", defines ? defines : "");
        pass->release();
        material->release();
        return nullptr;
    }
    technique->_passes.push_back(pass);
    material->_currentTechnique = technique;
    return material;
}

unsigned int Material::getTechniqueCount() const
{
    return static_cast<unsigned int>(_techniques.size());
}

Technique* Material::getTechniqueByIndex(unsigned int index) const
{
    if (index >= _techniques.size())
    {
        GP_ERROR("Technique index %u out of range; the material has %u techniques.", index, getTechniqueCount());
        return nullptr;
    }
    return _techniques[index];
}

Technique* Material::getTechnique(const char* id) const
{
    if (!id)
        return nullptr;
    for (Technique* technique : _techniques)
    {
        if (technique->_id == id)
            return technique;
    }
    return nullptr;
}

Technique* Material::getTechnique() const
{
    return _currentTechnique;
}

void Material::setTechnique(const char* id)
{
    Technique* technique = getTechnique(id);
    if (technique)
        _currentTechnique = technique;
}

void Material::setNodeBinding(Node* node)
{
    RenderState::setNodeBinding(node);
    for (Technique* technique : _techniques)
        technique->setNodeBinding(node);
}

Material* Material::clone(NodeCloneContext& context) const
{
    Material* material = new Material();
    RenderState::cloneInto(material, context);
    for (Technique* technique : _techniques)
    {
        Technique* copy = technique->clone(material, context);
        material->_techniques.push_back(copy);
        if (technique == _currentTechnique)
            material->_currentTechnique = copy;
    }
    return material;
}

}
