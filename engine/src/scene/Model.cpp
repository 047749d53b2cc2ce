// Models: the mesh and its shared or per-part materials bound to the node, the skin, and drawing.
#include "scene/Model.h"

#include "core/Logger.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"
#include "graphics/gl.h"
#include "scene/MeshSkin.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include <cstdint>
#include <utility>

namespace gameplay
{

// The mesh must not be null, since its part count is read before the body runs; create checks
// this. The count is cached because it is the length of the per-part array, which setMaterial
// makes only when a part first gets a material of its own.
Model::Model(Mesh* mesh)
    : _mesh(mesh), _material(nullptr), _partCount(mesh->getPartCount()), _partMaterials(nullptr), _node(nullptr),
      _skin(nullptr)
{
    _mesh->addRef();
}

// The materials' node binding is cleared by the node when it lets go of the
// model, which it does before releasing it.
Model::~Model()
{
    if (_material)
        _material->release();
    if (_partMaterials)
    {
        for (unsigned int i = 0; i < _partCount; ++i)
        {
            if (_partMaterials[i])
                _partMaterials[i]->release();
        }
        delete[] _partMaterials;
    }
    _mesh->release();
    // The member is nulled before the delete starts, so code reached from the skin's destructor
    // that asks this model for its skin gets null, not a half-destroyed object.
    delete std::exchange(_skin, nullptr);
}

Model* Model::create(Mesh* mesh)
{
    if (!mesh)
    {
        GP_ERROR("A model needs a mesh.");
        return nullptr;
    }
    return new Model(mesh);
}

Mesh* Model::getMesh() const
{
    return _mesh;
}

// Asks the mesh, not the cached count, so it can exceed the length of the per-part array until
// updatePartCount runs.
unsigned int Model::getMeshPartCount() const
{
    return _mesh->getPartCount();
}

// A negative index means the shared material. An index at or past the cached count gives null,
// while a part without a material of its own gives the shared one.
Material* Model::getMaterial(int partIndex)
{
    if (partIndex < 0)
        return _material;
    if (static_cast<unsigned int>(partIndex) >= _partCount)
        return nullptr;
    return partMaterial(static_cast<unsigned int>(partIndex));
}

// True only for a part's own material; a part that falls back to the shared one gives false.
bool Model::hasMaterial(unsigned int partIndex) const
{
    return partIndex < _partCount && _partMaterials && _partMaterials[partIndex];
}

// The lookup that drawing uses. An index past the cached count also falls back to the shared
// material, so a part the mesh gained later still draws. The result is null when there is no
// shared material either.
Material* Model::partMaterial(unsigned int index) const
{
    if (index < _partCount && _partMaterials && _partMaterials[index])
        return _partMaterials[index];
    return _material;
}

void Model::updatePartCount()
{
    // Meshes only gain parts, so the array only grows.
    const unsigned int count = _mesh->getPartCount();
    if (count == _partCount)
        return;
    if (_partMaterials)
    {
        // The parentheses null the new entries, so added parts use the shared material. Growing
        // from 2 parts to 5 copies entries 0 and 1 and leaves 2 to 4 null. The references move
        // with the pointers, so nothing is retained or released.
        Material** grown = new Material*[count]();
        for (unsigned int i = 0; i < _partCount && i < count; ++i)
            grown[i] = _partMaterials[i];
        delete[] _partMaterials;
        _partMaterials = grown;
    }
    _partCount = count;
}

// Index -1 sets the shared material and 0 or more sets a part's own; any other value, such as -2
// or an index past the mesh's parts, changes nothing and retains nothing. A null material empties
// the slot.
void Model::setMaterial(Material* material, int partIndex)
{
    Material* old = nullptr;
    if (partIndex == -1)
    {
        old = _material;
        _material = material;
    }
    else if (partIndex >= 0 && static_cast<unsigned int>(partIndex) < _mesh->getPartCount())
    {
        // Brought up to date before the array is made or indexed, so that an index the mesh
        // accepts also lies inside the array.
        updatePartCount();
        if (!_partMaterials)
            _partMaterials = new Material*[_partCount]();
        old = _partMaterials[partIndex];
        _partMaterials[partIndex] = material;
    }
    else
    {
        return;
    }

    // Retained first: material may be the one being replaced.
    if (material)
        material->addRef();
    // A material still in another slot keeps drawing there: its bindings stay.
    if (old)
    {
        // The slot already has its new content here, so this looks at what the model still uses.
        // When a material replaces itself it is found, its bindings stay, and the release below
        // balances the reference just added.
        if (!holdsMaterial(old))
        {
            bindPasses(old, false);
            unbindNode(old);
        }
        old->release();
    }
    if (material)
    {
        bindPasses(material, true);
        if (_node)
            material->setNodeBinding(_node);
    }
}

// A literal nullptr converts equally well to Material* and to const char*, so without this
// overload such a call would be ambiguous.
void Model::setMaterial(std::nullptr_t, int partIndex)
{
    setMaterial(static_cast<Material*>(nullptr), partIndex);
}

Material* Model::setMaterial(const char* materialPath, int partIndex)
{
    Material* material = Material::create(materialPath);
    if (!material)
        GP_ERROR("Failed to create material for model.");
    return adoptMaterial(material, partIndex);
}

Material* Model::setMaterial(const char* vshPath, const char* fshPath, const char* defines, int partIndex)
{
    Material* material = Material::create(vshPath, fshPath, defines);
    if (!material)
        GP_ERROR("Failed to create material for model.");
    return adoptMaterial(material, partIndex);
}

// Takes over the reference that Material::create returned: once setMaterial has stored the
// material with a reference of its own, the first one is dropped. A null material returns early,
// so a failed load leaves the current material in place.
Material* Model::adoptMaterial(Material* material, int partIndex)
{
    if (!material)
        return nullptr;
    setMaterial(material, partIndex);
    material->release();
    return material;
}

// Covers every pass of every technique, not just the current technique, so switching technique
// later needs no new binding. Each pass gets its own binding because it pairs the mesh with that
// pass's effect.
void Model::bindPasses(Material* material, bool bind)
{
    for (unsigned int i = 0; i < material->getTechniqueCount(); ++i)
    {
        Technique* technique = material->getTechniqueByIndex(i);
        for (unsigned int j = 0; j < technique->getPassCount(); ++j)
        {
            Pass* pass = technique->getPassByIndex(j);
            if (!bind)
            {
                pass->setVertexAttributeBinding(nullptr);
                continue;
            }
            VertexAttributeBinding* binding = VertexAttributeBinding::create(_mesh, pass->getEffect());
            pass->setVertexAttributeBinding(binding);
            if (binding)
                binding->release();
        }
    }
}

bool Model::holdsMaterial(const Material* material) const
{
    if (_material == material)
        return true;
    for (unsigned int i = 0; _partMaterials && i < _partCount; ++i)
    {
        if (_partMaterials[i] == material)
            return true;
    }
    return false;
}

void Model::unbindNode(Material* material) const
{
    // A material shared with another model may be bound to that model's node.
    if (_node && material->getNodeBinding() == _node)
        material->setNodeBinding(nullptr);
}

MeshSkin* Model::getSkin() const
{
    return _skin;
}

// Takes ownership of skin; null removes the current one. Assigning the same skin must return
// early, or the delete at the end would destroy the skin being kept.
void Model::assignSkin(MeshSkin* skin)
{
    if (skin == _skin)
        return;
    // The new skin is stored before the old one goes: a script its destructor reaches (a joint's
    // "transformChanged" function as the joint goes) asks the model and finds the new one.
    MeshSkin* old = std::exchange(_skin, skin);
    if (_skin)
        _skin->setModel(this);
    delete old;
}

Node* Model::getNode() const
{
    return _node;
}

// The node binding is not retained: a material left bound to a node that
// goes would read a freed node at its next bind, so detaching unbinds.
void Model::setNode(Node* node)
{
    Node* previous = _node;
    // Unbinding compares each material's node with _node, so it has to happen while _node is still
    // the old node.
    if (node != _node)
    {
        if (_material)
            unbindNode(_material);
        for (unsigned int i = 0; _partMaterials && i < _partCount; ++i)
        {
            if (_partMaterials[i])
                unbindNode(_partMaterials[i]);
        }
    }
    _node = node;
    // The skin is handed only the node that was left, so _node must already be the new one by now
    // for the skin to find it through the model.
    if (_skin && node != previous)
        _skin->modelNodeChanged(previous);
    if (!_node)
        return;
    if (_material)
        _material->setNodeBinding(_node);
    for (unsigned int i = 0; _partMaterials && i < _partCount; ++i)
    {
        if (_partMaterials[i])
            _partMaterials[i]->setNodeBinding(_node);
    }
}

namespace
{

// Bytes per index; 0 marks a format that drawWireframe cannot step through.
unsigned int indexSize(Mesh::IndexFormat format)
{
    switch (format)
    {
    case Mesh::INDEX8:
        return 1;
    case Mesh::INDEX16:
        return 2;
    case Mesh::INDEX32:
        return 4;
    }
    return 0;
}

// With an index buffer bound, glDrawElements reads its pointer argument as a byte offset into that
// buffer.
const void* byteOffset(size_t offset)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}

void drawWireframe(MeshPart* part)
{
    const unsigned int indexCount = part->getIndexCount();
    const GLenum format = static_cast<GLenum>(part->getIndexFormat());
    const unsigned int size = indexSize(part->getIndexFormat());
    // Without an index size no triangle's offset can be computed, so the part is drawn whole in
    // its own primitive type.
    if (size == 0)
    {
        GP_ERROR("Unsupported index format (%d).", static_cast<int>(part->getIndexFormat()));
        GL_ASSERT(glDrawElements(part->getPrimitiveType(), static_cast<GLsizei>(indexCount), format, nullptr));
        return;
    }
    switch (part->getPrimitiveType())
    {
    case Mesh::TRIANGLES:
        // One closed outline per triangle. With 2-byte indices the second triangle starts at index
        // 3, which is byte 6.
        for (size_t i = 0; i < indexCount; i += 3)
            GL_ASSERT(glDrawElements(GL_LINE_LOOP, 3, format, byteOffset(i * size)));
        return;
    case Mesh::TRIANGLE_STRIP:
        // In a strip each index starts a triangle with the two after it, so 5 indices give 3
        // outlines. Adding 2 to i, not subtracting it from the unsigned count, keeps counts below
        // 2 from wrapping round.
        for (size_t i = 0; i + 2 < indexCount; ++i)
            GL_ASSERT(glDrawElements(GL_LINE_LOOP, 3, format, byteOffset(i * size)));
        return;
    default:
        GL_ASSERT(glDrawElements(part->getPrimitiveType(), static_cast<GLsizei>(indexCount), format, nullptr));
        return;
    }
}

}

// The counterpart of drawWireframe for a mesh without parts; here the offsets count vertices, not
// bytes.
void Model::drawArrays(bool wireframe)
{
    const unsigned int vertexCount = _mesh->getVertexCount();
    const Mesh::PrimitiveType type = _mesh->getPrimitiveType();
    if (wireframe && type == Mesh::TRIANGLES)
    {
        for (unsigned int first = 0; first < vertexCount; first += 3)
            GL_ASSERT(glDrawArrays(GL_LINE_LOOP, static_cast<GLint>(first), 3));
    }
    else if (wireframe && type == Mesh::TRIANGLE_STRIP)
    {
        for (unsigned int first = 0; first + 2 < vertexCount; ++first)
            GL_ASSERT(glDrawArrays(GL_LINE_LOOP, static_cast<GLint>(first), 3));
    }
    else
    {
        GL_ASSERT(glDrawArrays(type, 0, static_cast<GLsizei>(vertexCount)));
    }
}

// Returns the mesh's part count, including parts skipped for want of a material or technique. A
// mesh without parts is drawn from its vertices with the shared material and gives 0.
unsigned int Model::draw(bool wireframe)
{
    const unsigned int partCount = _mesh->getPartCount();
    if (partCount == 0)
    {
        Technique* technique = _material ? _material->getTechnique() : nullptr;
        for (unsigned int j = 0; technique && j < technique->getPassCount(); ++j)
        {
            Pass* pass = technique->getPassByIndex(j);
            pass->bind();
            GL_ASSERT(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
            drawArrays(wireframe);
            pass->unbind();
        }
        return partCount;
    }

    for (unsigned int i = 0; i < partCount; ++i)
    {
        MeshPart* part = _mesh->getPart(i);
        Material* material = partMaterial(i);
        Technique* technique = material ? material->getTechnique() : nullptr;
        for (unsigned int j = 0; technique && j < technique->getPassCount(); ++j)
        {
            Pass* pass = technique->getPassByIndex(j);
            pass->bind();
            // Set after the pass is bound: OpenGL keeps the element array binding in the current
            // vertex array object, so an earlier one would be lost if the pass switches objects.
            GL_ASSERT(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part->getIndexBuffer()));
            if (wireframe)
                drawWireframe(part);
            else
                GL_ASSERT(glDrawElements(part->getPrimitiveType(), static_cast<GLsizei>(part->getIndexCount()),
                                         static_cast<GLenum>(part->getIndexFormat()), nullptr));
            pass->unbind();
        }
    }
    return partCount;
}

// The copy shares the mesh but gets its own skin and cloned materials. It has no node yet, so its
// materials receive their node binding when setNode is called on it.
Model* Model::clone(NodeCloneContext& context)
{
    Model* copy = Model::create(_mesh);
    if (!copy)
    {
        GP_ERROR("Failed to clone model.");
        return nullptr;
    }
    if (_skin)
    {
        copy->assignSkin(_skin->cloneForContext(context));
        // During a subtree clone the joints' copies may not exist yet, so the context fills the
        // copied skin's slots at the end.
        if (context.isCloningSubtree())
            context.deferSkinJoints(this, copy);
    }
    if (_material)
    {
        Material* material = _material->clone(context);
        if (!material)
        {
            GP_ERROR("Failed to clone material for model.");
            copy->release();
            return nullptr;
        }
        copy->setMaterial(material, -1);
        material->release();
    }
    for (unsigned int i = 0; _partMaterials && i < _partCount; ++i)
    {
        // The empty slot stays empty in the copy, whose part then falls back to the copy's shared
        // material as it does here.
        if (!_partMaterials[i])
            continue;
        Material* material = _partMaterials[i]->clone(context);
        if (!material)
        {
            GP_ERROR("Failed to clone material for model.");
            copy->release();
            return nullptr;
        }
        copy->setMaterial(material, static_cast<int>(i));
        material->release();
    }
    return copy;
}

}
