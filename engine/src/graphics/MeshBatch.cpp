// Dynamic geometry in client memory, grown in steps, joined strips, and drawn once per pass.
#include "graphics/MeshBatch.h"

#include "core/Logger.h"
#include "graphics/Material.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"
#include "graphics/gl.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gameplay
{

namespace
{

// Indices are 16-bit, so an indexed batch holds at most this many vertices.
const unsigned int MAX_INDEXED_VERTICES = 65535;

// Vertices (and indices) a capacity of k primitives needs; false for an unknown type.
bool vertexCapacityFor(Mesh::PrimitiveType type, unsigned int capacity, unsigned long long* out)
{
    // Computed in 64 bits because 3 * k can exceed 32 bits; resize() applies the limits
    // afterwards. A capacity of 1024 needs 1024 vertices for points, 2048 for lines, 1025 for a
    // line strip, 3072 for triangles and 1026 for a triangle strip.
    const unsigned long long k = capacity;
    switch (type)
    {
    case Mesh::POINTS:
        *out = k;
        return true;
    case Mesh::LINES:
        *out = 2 * k;
        return true;
    case Mesh::LINE_STRIP:
        *out = k + 1;
        return true;
    case Mesh::TRIANGLES:
        *out = 3 * k;
        return true;
    case Mesh::TRIANGLE_STRIP:
        *out = k + 2;
        return true;
    }
    return false;
}

}

// The null arrays and zero counts must be in place before resize() runs, since it copies from and
// deletes the old arrays. Its result is not passed on: after a failure the capacity stays 0 and a
// later add() tries to grow by growSize. The reference on the material was already taken by
// create().
MeshBatch::MeshBatch(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material,
                     bool indexed, unsigned int initialCapacity, unsigned int growSize)
    : _vertexFormat(vertexFormat), _primitiveType(primitiveType), _material(material), _indexed(indexed),
      _capacity(0), _growSize(growSize), _vertexCapacity(0), _indexCapacity(0), _vertexCount(0), _indexCount(0),
      _vertices(nullptr), _verticesPtr(nullptr), _indices(nullptr), _indicesPtr(nullptr), _started(false)
{
    resize(initialCapacity);
}

MeshBatch::~MeshBatch()
{
    if (_material)
        _material->release();
    delete[] _vertices;
    delete[] _indices;
}

MeshBatch* MeshBatch::create(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material,
                             bool indexed, unsigned int initialCapacity, unsigned int growSize)
{
    // This reference belongs to the batch and is given back in its destructor; the caller keeps
    // its own. A null material is accepted, but draw() then does nothing.
    if (material)
        material->addRef();
    return new MeshBatch(vertexFormat, primitiveType, material, indexed, initialCapacity, growSize);
}

MeshBatch* MeshBatch::create(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType,
                             const char* materialPath, bool indexed, unsigned int initialCapacity,
                             unsigned int growSize)
{
    Material* material = Material::create(materialPath);
    if (!material)
    {
        GP_ERROR("Failed to create material for mesh batch from file '%s'.", materialPath ? materialPath : "");
        return nullptr;
    }
    MeshBatch* batch = create(vertexFormat, primitiveType, material, indexed, initialCapacity, growSize);
    // Drops the reference obtained by loading, leaving the one the batch took in the other
    // create() as its hold on the material.
    material->release();
    return batch;
}

unsigned int MeshBatch::getCapacity() const
{
    return _capacity;
}

void MeshBatch::setCapacity(unsigned int capacity)
{
    resize(capacity);
}

Material* MeshBatch::getMaterial() const
{
    return _material;
}

// Every check and both allocations come before the first member is changed, which is what lets a
// failed call leave the batch usable with its old contents.
bool MeshBatch::resize(unsigned int capacity)
{
    if (capacity == 0)
    {
        GP_ERROR("Invalid resize capacity (0).");
        return false;
    }
    // Without a change in size the arrays do not move, so the passes' bindings stay valid and need
    // no rebuilding.
    if (capacity == _capacity)
        return true;

    unsigned long long wanted = 0;
    if (!vertexCapacityFor(_primitiveType, capacity, &wanted))
    {
        GP_ERROR("Unsupported primitive type for mesh batch (%d).", static_cast<int>(_primitiveType));
        return false;
    }
    // For triangles, capacity 21845 needs exactly 65535 vertices and passes, while 21846 needs
    // 65538 and is refused. The highest vertex number is thus 65534, which fits an unsigned short.
    if (_indexed && wanted > MAX_INDEXED_VERTICES)
    {
        GP_ERROR("Index capacity is greater than the maximum unsigned short value (%llu > %u).", wanted,
                 MAX_INDEXED_VERTICES);
        return false;
    }
    const size_t vertexSize = _vertexFormat.getVertexSize();
    // Dividing the limit avoids overflowing the product: 32-byte vertices allow 2147483647 / 32 =
    // 67108863 of them. The first test protects the narrowing to unsigned int below, and the zero
    // test protects the division.
    if (wanted > 0xffffffffull || (vertexSize != 0 && wanted > MAX_VERTEX_BYTES / vertexSize))
    {
        GP_ERROR("Vertex capacity is too large for mesh batch (%llu vertices of %zu bytes; at most %zu bytes).",
                 wanted, vertexSize, MAX_VERTEX_BYTES);
        return false;
    }

    const unsigned int vertexCapacity = static_cast<unsigned int>(wanted);
    // Below the cap an allocation can still fail; the batch then stays as it was.
    unsigned char* vertices = new (std::nothrow) unsigned char[static_cast<size_t>(vertexCapacity) * vertexSize];
    unsigned short* indices = _indexed ? new (std::nothrow) unsigned short[vertexCapacity] : nullptr;
    // Either allocation may have succeeded alone; delete[] on a null pointer does nothing, so both
    // can be freed without asking which.
    if (!vertices || (_indexed && !indices))
    {
        GP_ERROR("Failed to allocate %llu vertices for mesh batch.", wanted);
        delete[] vertices;
        delete[] indices;
        return false;
    }

    // Shrinking drops what lies past the new end, so draw() and add() never
    // reach beyond the arrays.
    _vertexCount = std::min(_vertexCount, vertexCapacity);
    _indexCount = _indexed ? std::min(_indexCount, vertexCapacity) : 0;
    if (_vertices)
        std::memcpy(vertices, _vertices, static_cast<size_t>(_vertexCount) * vertexSize);
    if (_indices)
    {
        std::memcpy(indices, _indices, static_cast<size_t>(_indexCount) * sizeof(unsigned short));
        // An index naming a dropped vertex would make draw() read past the vertices kept.
        for (unsigned int i = 0; i < _indexCount; ++i)
        {
            // The list is cut at the first such index, and later ones go too even if they are in
            // range. With three vertices kept, the indices 0, 4, 5 are cut to just 0.
            if (indices[i] >= _vertexCount)
            {
                _indexCount = i;
                break;
            }
        }
    }
    // From here until rebindVertexAttributes() the passes' bindings still point into the freed
    // array, so nothing may draw in between.
    delete[] _vertices;
    delete[] _indices;

    _vertices = vertices;
    // The write pointers sit just past the kept data. This agreement between pointer and count
    // holds between calls, and add() relies on it to append.
    _verticesPtr = vertices + static_cast<size_t>(_vertexCount) * vertexSize;
    _indices = indices;
    _indicesPtr = indices ? indices + _indexCount : nullptr;
    _capacity = capacity;
    _vertexCapacity = vertexCapacity;
    _indexCapacity = vertexCapacity;

    // Must follow the assignment of _vertices, whose new address goes into the bindings.
    rebindVertexAttributes();
    return true;
}

void MeshBatch::rebindVertexAttributes()
{
    if (!_material || !_vertices)
        return;

    // Covers every technique, not just the current one, because draw() uses whichever technique is
    // current at that moment and a pass left out would still read from the old array.
    const unsigned int techniqueCount = _material->getTechniqueCount();
    for (unsigned int i = 0; i < techniqueCount; ++i)
    {
        Technique* technique = _material->getTechniqueByIndex(i);
        if (!technique)
            continue;
        const unsigned int passCount = technique->getPassCount();
        for (unsigned int j = 0; j < passCount; ++j)
        {
            Pass* pass = technique->getPassByIndex(j);
            if (!pass)
                continue;
            VertexAttributeBinding* binding =
                VertexAttributeBinding::create(_vertexFormat, _vertices, pass->getEffect());
            // The local reference is released right after the hand-over, so the pass's hold is
            // what keeps the binding alive.
            pass->setVertexAttributeBinding(binding);
            if (binding)
                binding->release();
        }
    }
}

// Room is secured for vertices and indices together before anything is written, so an add that
// does not fit leaves the existing contents alone. The caller's indices count from 0 for its own
// vertices and should stay below vertexCount; they are not checked.
void MeshBatch::add(const void* vertices, unsigned int vertexCount, const unsigned short* indices,
                    unsigned int indexCount)
{
    if (!_indexed)
    {
        indices = nullptr;
        indexCount = 0;
    }
    if (vertexCount == 0 && indexCount == 0)
        return;
    if ((vertexCount > 0 && !vertices) || (indexCount > 0 && !indices))
    {
        GP_ERROR("Null vertices or indices given with a non-zero count.");
        return;
    }

    // Both counts are taken before appending: base is the number the first new vertex will have.
    const unsigned int base = _vertexCount;
    const unsigned int prior = _indexCount;
    // Strips are joined through the last index written; with none, there is nothing to join to.
    const bool join = _indexed && _primitiveType == Mesh::TRIANGLE_STRIP && base > 0 && prior > 0;
    // A join costs two extra indices, so many short strips can exhaust the index array before the
    // vertex array. The sums are 64-bit so that large counts cannot wrap and appear to fit.
    const unsigned long long indexTotal = static_cast<unsigned long long>(prior) + indexCount + (join ? 2 : 0);
    const unsigned long long vertexTotal = static_cast<unsigned long long>(base) + vertexCount;

    // Grows one step at a time until both fit. Triangles at capacity 1024 with growSize 1024 hold
    // 3072 vertices; a total of 7000 needs two rounds, to 6144 and then 9216. Each round
    // reallocates and copies, so a larger growSize saves work for big additions.
    while (_vertexCapacity < vertexTotal || (_indexed && _indexCapacity < indexTotal))
    {
        if (_growSize == 0)
            return;
        // The first test keeps the sum from wrapping to a small capacity, which would shrink the
        // batch. If a later round fails, the growth from earlier rounds stays but no data is
        // added.
        if (_capacity > 0xffffffffu - _growSize || !resize(_capacity + _growSize))
            return;
    }

    const size_t vertexSize = _vertexFormat.getVertexSize();
    // Uses the member pointer only after the loop, because growing moves the array.
    std::memcpy(_verticesPtr, vertices, static_cast<size_t>(vertexCount) * vertexSize);

    if (_indexed)
    {
        if (base > 0)
        {
            if (join)
            {
                // Repeating the last index and the new first vertex makes triangles of zero area
                // between the strips. Strip 0 1 2 3 followed by another 0 1 2 3 with base 4
                // becomes 0 1 2 3 3 4 4 5 6 7; the first visible new triangle, 4 5 6, starts at
                // the even position 6 and keeps its winding.
                const unsigned short last = _indicesPtr[-1];
                *_indicesPtr++ = last;
                *_indicesPtr++ = static_cast<unsigned short>(base);
            }
            for (unsigned int i = 0; i < indexCount; ++i)
                *_indicesPtr++ = static_cast<unsigned short>(indices[i] + base);
        }
        else
        {
            std::memcpy(_indicesPtr, indices, static_cast<size_t>(indexCount) * sizeof(unsigned short));
            _indicesPtr += indexCount;
        }
        _indexCount = static_cast<unsigned int>(indexTotal);
    }

    _verticesPtr += static_cast<size_t>(vertexCount) * vertexSize;
    _vertexCount = static_cast<unsigned int>(vertexTotal);
}

void MeshBatch::add(const void* vertices, size_t vertexSize, unsigned int vertexCount, const unsigned short* indices,
                    unsigned int indexCount)
{
    // A record of another size would be copied by the format's size: read past the caller's array or split records.
    if (vertexSize != _vertexFormat.getVertexSize())
    {
        GP_ERROR("Vertices of %zu bytes do not match the batch's vertex size of %u bytes.", vertexSize,
                 _vertexFormat.getVertexSize());
        return;
    }
    // Four arguments starting with a const void* pick the untyped overload, since a non-template
    // wins over an equally good template; the typed form therefore does not call itself through
    // here.
    add(vertices, vertexCount, indices, indexCount);
}

void MeshBatch::start()
{
    // Only counts and write pointers are rewound. The arrays keep their size and address, so
    // refilling each frame neither allocates nor rebinds. The flag set here is read by isStarted()
    // alone; add() and draw() do not consult it.
    _vertexCount = 0;
    _indexCount = 0;
    _verticesPtr = _vertices;
    _indicesPtr = _indices;
    _started = true;
}

bool MeshBatch::isStarted() const
{
    return _started;
}

// Leaves the contents in place, so the batch can be drawn afterwards, and repeatedly, until
// start() empties it.
void MeshBatch::finish()
{
    _started = false;
}

void MeshBatch::draw()
{
    if (_vertexCount == 0 || (_indexed && _indexCount == 0) || !_material)
        return;

    Technique* technique = _material->getTechnique();
    if (!technique)
        return;

    const unsigned int passCount = technique->getPassCount();
    for (unsigned int i = 0; i < passCount; ++i)
    {
        Pass* pass = technique->getPassByIndex(i);
        if (!pass)
            continue;
        // Binding comes first because the pass carries the attribute binding that points into
        // _vertices; GL reads that memory during the draw call, with no upload step.
        pass->bind();
        // Indices come from client memory. Bound after the pass, whose client-memory
        // binding has vertex array 0 current, so no mesh's vertex array object is touched.
        GL_ASSERT(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        // With no element buffer bound, GL takes the last argument as a memory address; with one
        // bound it would be read as a byte offset into that buffer.
        if (_indexed)
            GL_ASSERT(glDrawElements(_primitiveType, static_cast<GLsizei>(_indexCount), GL_UNSIGNED_SHORT, _indices));
        else
            GL_ASSERT(glDrawArrays(_primitiveType, 0, static_cast<GLsizei>(_vertexCount)));
        pass->unbind();
    }
}

}
