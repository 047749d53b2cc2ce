#ifndef GAMEPLAY_VERTEXATTRIBUTEBINDING_H_
#define GAMEPLAY_VERTEXATTRIBUTEBINDING_H_

#include "core/Ref.h"
#include "graphics/VertexFormat.h"
#include "graphics/gl.h"

#include <memory>

namespace gameplay
{

class Effect;
class Mesh;

/**
 * Connects a vertex layout to the vertex attributes of one effect: each
 * format element goes to the effect's attribute of the matching name
 * ("a_position", "a_normal", "a_texCoord", ...), and bind() sets all their
 * pointers at once.
 *
 * A binding of a mesh records its pointers in a vertex array object and is
 * shared through a cache keyed by mesh and effect. A binding of vertices in
 * client memory keeps its own table and applies it at each bind with vertex
 * array 0 bound, since client pointers are refused while a generated vertex
 * array object is bound.
 */
class VertexAttributeBinding : public Ref
{
public:
    /**
     * The shared binding of the mesh to the effect, one reference added for
     * the caller; null, after logging, for a null mesh or effect or on failure.
     */
    static VertexAttributeBinding* create(Mesh* mesh, Effect* effect);

    /**
     * A new, unshared binding of client-memory vertices laid out by format;
     * null, after logging, for a null effect or on failure.
     */
    static VertexAttributeBinding* create(const VertexFormat& vertexFormat, void* vertexPointer, Effect* effect);

    /** Makes the recorded attribute pointers current. */
    void bind();

    /** Undoes bind. */
    void unbind();

private:
    // One generic attribute's recorded pointer, for bindings without a vertex array object.
    struct AttributeSlot
    {
        bool enabled = false;
        GLint size = 4;
        GLenum type = GL_FLOAT;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        const void* pointer = nullptr;
    };

    VertexAttributeBinding();
    ~VertexAttributeBinding() override;

    VertexAttributeBinding(const VertexAttributeBinding&) = delete;
    VertexAttributeBinding& operator=(const VertexAttributeBinding&) = delete;

    static VertexAttributeBinding* create(Mesh* mesh, const VertexFormat& vertexFormat, void* vertexPointer,
                                          Effect* effect);

    void setAttributePointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                const void* pointer);

    GLuint _handle;
    std::unique_ptr<AttributeSlot[]> _attributes;
    Mesh* _mesh;
    Effect* _effect;
};

}

#endif
