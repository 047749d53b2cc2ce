// One index buffer of a mesh, with its primitive type and index format.
#include "graphics/MeshPart.h"

#include <cstdint>

namespace gameplay
{

namespace
{

// Bytes per index; 0 for a format GL does not know as an index type.
unsigned int indexSize(Mesh::IndexFormat format)
{
    // There is no default case, so a number cast to the enum without matching a listed format
    // falls through to the 0 that callers test for.
    switch (format)
    {
    case Mesh::INDEX8: return 1;
    case Mesh::INDEX16: return 2;
    case Mesh::INDEX32: return 4;
    }
    return 0;
}

}

// Gives an empty part that create() then fills in; the zero buffer handle tells the destructor
// there is nothing to delete.
MeshPart::MeshPart()
    : _mesh(nullptr), _meshIndex(0), _primitiveType(Mesh::TRIANGLES), _indexFormat(Mesh::INDEX16), _indexCount(0),
      _indexBuffer(0), _dynamic(false)
{
}

MeshPart::~MeshPart()
{
    if (_indexBuffer)
    {
        GL_ASSERT(glDeleteBuffers(1, &_indexBuffer));
        _indexBuffer = 0;
    }
}

// Builds the part without registering it: Mesh::addPart() supplies the index and stores the
// result. The mesh pointer is kept without taking a reference, as the mesh owns the part and
// deletes it.
MeshPart* MeshPart::create(Mesh* mesh, unsigned int meshIndex, Mesh::PrimitiveType primitiveType,
                           Mesh::IndexFormat indexFormat, unsigned int indexCount, bool dynamic)
{
    const unsigned int size = indexSize(indexFormat);
    if (size == 0)
    {
        GP_ERROR("Unsupported index format (%d).", static_cast<int>(indexFormat));
        return nullptr;
    }
    // 64-bit, so the product cannot wrap before the check. Four-byte indices pass up to 536870911
    // (2147483644 bytes); one more makes 2147483648 and is refused.
    const uint64_t bytes = static_cast<uint64_t>(size) * indexCount;
    if (bytes > Mesh::MAX_BUFFER_BYTES)
    {
        GP_ERROR("A part of %u indices of %u bytes is larger than %zu bytes.", indexCount, size, Mesh::MAX_BUFFER_BYTES);
        return nullptr;
    }

    GLuint buffer = 0;
    GL_ASSERT(glGenBuffers(1, &buffer));
    // GL keeps the element buffer binding in the current vertex array object, so this also
    // replaces the index buffer that object was using.
    GL_ASSERT(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer));
    // Storage only; the indices are undefined until setIndexData() fills them.
    GL_ASSERT(glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                           dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));

    MeshPart* part = new MeshPart();
    part->_mesh = mesh;
    part->_meshIndex = meshIndex;
    part->_primitiveType = primitiveType;
    part->_indexFormat = indexFormat;
    part->_indexCount = indexCount;
    part->_indexBuffer = buffer;
    part->_dynamic = dynamic;
    return part;
}

unsigned int MeshPart::getMeshIndex() const
{
    return _meshIndex;
}

Mesh::PrimitiveType MeshPart::getPrimitiveType() const
{
    return _primitiveType;
}

unsigned int MeshPart::getIndexCount() const
{
    return _indexCount;
}

Mesh::IndexFormat MeshPart::getIndexFormat() const
{
    return _indexFormat;
}

GLuint MeshPart::getIndexBuffer() const
{
    return _indexBuffer;
}

bool MeshPart::isDynamic() const
{
    return _dynamic;
}

// Counts and offsets are in indices, and indexData must hold them in the part's own format. Only
// positions in the buffer are checked, not whether the values name existing vertices of the mesh.
void MeshPart::setIndexData(const void* indexData, unsigned int indexStart, unsigned int indexCount)
{
    const uint64_t size = indexSize(_indexFormat);
    if (size == 0)
    {
        GP_ERROR("Unsupported index format (%d).", static_cast<int>(_indexFormat));
        return;
    }
    // Zero for both replaces the whole buffer, reading _indexCount indices, or none when indexData
    // is null.
    if (indexStart == 0 && indexCount == 0)
    {
        GL_ASSERT(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer));
        GL_ASSERT(glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(size * _indexCount), indexData,
                               _dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));
        return;
    }

    // A count of 0 now means the rest of the buffer. With 36 indices of 16 bits, start 30 gives
    // count 6, uploaded as 12 bytes at offset 60; start 30 with count 12 reaches 42 and is
    // refused. A start past the end yields 0 here instead of a wrapped difference, and the next
    // test rejects it.
    const uint64_t count = indexCount != 0 ? indexCount : (indexStart <= _indexCount ? _indexCount - indexStart : 0);
    if (indexStart > _indexCount || static_cast<uint64_t>(indexStart) + count > _indexCount)
    {
        GP_ERROR("Index range %u + %u exceeds the part's %u indices.", indexStart, indexCount, _indexCount);
        return;
    }
    GL_ASSERT(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer));
    GL_ASSERT(glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(indexStart * size),
                              static_cast<GLsizeiptr>(count * size), indexData));
}

}
