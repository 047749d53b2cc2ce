// Vertex formats tied to an effect's attributes: in a cached vertex array object for meshes, or
// a table applied at each bind for client memory.
#include "graphics/VertexAttributeBinding.h"
#include "core/Logger.h"
#include "graphics/Effect.h"
#include "graphics/Mesh.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{

namespace
{

GLint maxVertexAttribs = 0;

// Bindings made for meshes. Holds no references: a binding leaves in its destructor.
std::vector<VertexAttributeBinding*>& bindingCache()
{
    static std::vector<VertexAttributeBinding*> cache;
    return cache;
}

// The effect's attribute for a usage; -1 when it has none or the usage is unknown.
GLint attributeLocation(Effect* effect, VertexFormat::Usage usage)
{
    switch (usage)
    {
    case VertexFormat::POSITION: return effect->getVertexAttribute("a_position");
    case VertexFormat::NORMAL: return effect->getVertexAttribute("a_normal");
    case VertexFormat::COLOR: return effect->getVertexAttribute("a_color");
    case VertexFormat::TANGENT: return effect->getVertexAttribute("a_tangent");
    case VertexFormat::BINORMAL: return effect->getVertexAttribute("a_binormal");
    case VertexFormat::BLENDWEIGHTS: return effect->getVertexAttribute("a_blendWeights");
    case VertexFormat::BLENDINDICES: return effect->getVertexAttribute("a_blendIndices");
    case VertexFormat::TEXCOORD0:
    {
        const GLint location = effect->getVertexAttribute("a_texCoord");
        return location != -1 ? location : effect->getVertexAttribute("a_texCoord0");
    }
    case VertexFormat::TEXCOORD1:
    case VertexFormat::TEXCOORD2:
    case VertexFormat::TEXCOORD3:
    case VertexFormat::TEXCOORD4:
    case VertexFormat::TEXCOORD5:
    case VertexFormat::TEXCOORD6:
    case VertexFormat::TEXCOORD7:
    {
        const std::string name = "a_texCoord" + std::to_string(static_cast<int>(usage) - VertexFormat::TEXCOORD0);
        return effect->getVertexAttribute(name.c_str());
    }
    }
    return -1;
}

}

VertexAttributeBinding::VertexAttributeBinding() : _handle(0), _mesh(nullptr), _effect(nullptr)
{
}

VertexAttributeBinding::~VertexAttributeBinding()
{
    auto& cache = bindingCache();
    auto found = std::find(cache.begin(), cache.end(), this);
    if (found != cache.end())
        cache.erase(found);

    if (_mesh)
        _mesh->release();
    if (_effect)
        _effect->release();
    if (_handle)
    {
        GL_ASSERT(glDeleteVertexArrays(1, &_handle));
        _handle = 0;
    }
}

VertexAttributeBinding* VertexAttributeBinding::create(Mesh* mesh, Effect* effect)
{
    if (!mesh || !effect)
    {
        GP_ERROR("A vertex attribute binding needs a mesh and an effect.");
        return nullptr;
    }
    for (VertexAttributeBinding* binding : bindingCache())
    {
        if (binding->_mesh == mesh && binding->_effect == effect)
        {
            binding->addRef();
            return binding;
        }
    }

    VertexAttributeBinding* binding = create(mesh, mesh->getVertexFormat(), nullptr, effect);
    if (binding)
        bindingCache().push_back(binding);
    return binding;
}

VertexAttributeBinding* VertexAttributeBinding::create(const VertexFormat& vertexFormat, void* vertexPointer,
                                                       Effect* effect)
{
    if (!effect)
    {
        GP_ERROR("A vertex attribute binding needs an effect.");
        return nullptr;
    }
    return create(nullptr, vertexFormat, vertexPointer, effect);
}

VertexAttributeBinding* VertexAttributeBinding::create(Mesh* mesh, const VertexFormat& vertexFormat,
                                                       void* vertexPointer, Effect* effect)
{
    if (maxVertexAttribs == 0)
    {
        GLint count = 0;
        GL_ASSERT(glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count));
        maxVertexAttribs = count;
        if (maxVertexAttribs <= 0)
        {
            maxVertexAttribs = 0;
            GP_ERROR("The maximum number of vertex attributes supported by OpenGL on the current device is 0 or less.");
            return nullptr;
        }
    }

    VertexAttributeBinding* binding = new VertexAttributeBinding();
    if (mesh)
    {
        GL_ASSERT(glBindBuffer(GL_ARRAY_BUFFER, 0));
        GL_ASSERT(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        GL_ASSERT(glGenVertexArrays(1, &binding->_handle));
        if (binding->_handle == 0)
        {
            GP_ERROR("Failed to create VAO handle.");
            delete binding;
            return nullptr;
        }
        GL_ASSERT(glBindVertexArray(binding->_handle));
        GL_ASSERT(glBindBuffer(GL_ARRAY_BUFFER, mesh->getVertexBuffer()));
    }
    else
    {
        binding->_attributes.reset(new AttributeSlot[static_cast<size_t>(maxVertexAttribs)]);
    }

    if (mesh)
    {
        mesh->addRef();
        binding->_mesh = mesh;
    }
    effect->addRef();
    binding->_effect = effect;

    // Elements the effect does not use still take their bytes in the vertex.
    uintptr_t offset = 0;
    for (unsigned int i = 0; i < vertexFormat.getElementCount(); ++i)
    {
        const VertexFormat::Element& element = vertexFormat.getElement(i);
        const GLint location = attributeLocation(effect, element.usage);
        if (location != -1)
        {
            const void* pointer = vertexPointer ? static_cast<const void*>(static_cast<const char*>(vertexPointer) + offset)
                                                : reinterpret_cast<const void*>(offset);
            binding->setAttributePointer(static_cast<GLuint>(location), static_cast<GLint>(element.size), GL_FLOAT,
                                            GL_FALSE, static_cast<GLsizei>(vertexFormat.getVertexSize()), pointer);
        }
        offset += element.size * sizeof(float);
    }

    if (binding->_handle)
        GL_ASSERT(glBindVertexArray(0));
    return binding;
}

void VertexAttributeBinding::setAttributePointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                    GLsizei stride, const void* pointer)
{
    if (_handle)
    {
        GL_ASSERT(glVertexAttribPointer(index, size, type, normalized, stride, pointer));
        GL_ASSERT(glEnableVertexAttribArray(index));
        return;
    }
    if (index >= static_cast<GLuint>(maxVertexAttribs))
        return;
    AttributeSlot& slot = _attributes[index];
    slot.enabled = true;
    slot.size = size;
    slot.type = type;
    slot.normalized = normalized;
    slot.stride = stride;
    slot.pointer = pointer;
}

void VertexAttributeBinding::bind()
{
    if (_handle)
    {
        GL_ASSERT(glBindVertexArray(_handle));
        return;
    }

    GL_ASSERT(glBindVertexArray(0));
    GL_ASSERT(glBindBuffer(GL_ARRAY_BUFFER, _mesh ? _mesh->getVertexBuffer() : 0));
    for (GLint i = 0; i < maxVertexAttribs; ++i)
    {
        const AttributeSlot& slot = _attributes[static_cast<size_t>(i)];
        if (!slot.enabled)
            continue;
        GL_ASSERT(glVertexAttribPointer(static_cast<GLuint>(i), slot.size, slot.type, slot.normalized, slot.stride,
                                        slot.pointer));
        GL_ASSERT(glEnableVertexAttribArray(static_cast<GLuint>(i)));
    }
}

void VertexAttributeBinding::unbind()
{
    if (_handle)
    {
        GL_ASSERT(glBindVertexArray(0));
        return;
    }

    if (_mesh)
        GL_ASSERT(glBindBuffer(GL_ARRAY_BUFFER, 0));
    for (GLint i = 0; i < maxVertexAttribs; ++i)
    {
        if (_attributes[static_cast<size_t>(i)].enabled)
            GL_ASSERT(glDisableVertexAttribArray(static_cast<GLuint>(i)));
    }
}

}
