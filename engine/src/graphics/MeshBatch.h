#ifndef GAMEPLAY_MESHBATCH_H_
#define GAMEPLAY_MESHBATCH_H_

#include "graphics/Mesh.h"
#include "graphics/VertexFormat.h"

namespace gameplay
{

class Material;

/**
 * Dynamic geometry of one vertex format, primitive type and material, kept
 * in client memory and drawn with one GL call per pass.
 *
 * Fill it between start() and finish() and draw() it. The arrays grow in
 * steps of growSize capacity units (never, when growSize is 0: then add()
 * drops what does not fit). Triangle strips added to an indexed batch are
 * joined with degenerate triangles, assuming each added strip starts with
 * its own first vertex. Whenever the vertex array moves, every pass of the
 * material gets a new attribute binding pointing into it. Not reference
 * counted: its owner deletes it.
 */
class MeshBatch
{
public:
    /** Takes a reference on the material. A zero initialCapacity logs and leaves the batch empty until add(). */
    static MeshBatch* create(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material,
                             bool indexed, unsigned int initialCapacity = 1024, unsigned int growSize = 1024);

    /** Loads the material file; null, after logging, when it cannot be loaded. */
    static MeshBatch* create(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType,
                             const char* materialPath, bool indexed, unsigned int initialCapacity = 1024,
                             unsigned int growSize = 1024);

    ~MeshBatch();

    /** Capacity in primitives: vertices per capacity unit depend on the primitive type. */
    unsigned int getCapacity() const;

    /**
     * Resizes the arrays, keeping what fits. Shrinking drops the vertices and
     * indices past the new end. Logs and changes nothing on failure.
     */
    void setCapacity(unsigned int capacity);

    Material* getMaterial() const;

    /**
     * Copies vertexCount vertices laid out by the batch's format and, for an
     * indexed batch, indexCount indices counted from the first of them; an
     * unindexed batch takes null and 0. Adds nothing when there is no room.
     */
    void add(const void* vertices, unsigned int vertexCount, const unsigned short* indices = nullptr,
             unsigned int indexCount = 0);

    /**
     * As above, for vertices of vertexSize bytes each; adds nothing, after
     * logging, when that is not the format's vertex size.
     */
    void add(const void* vertices, size_t vertexSize, unsigned int vertexCount, const unsigned short* indices,
             unsigned int indexCount);

    /** Typed form: T must be exactly one vertex of the batch's format, or nothing is added. */
    template <class T>
    void add(const T* vertices, unsigned int vertexCount, const unsigned short* indices = nullptr,
             unsigned int indexCount = 0)
    {
        add(static_cast<const void*>(vertices), sizeof(T), vertexCount, indices, indexCount);
    }

    /** The largest vertex array a batch holds, in bytes: a mesh's largest buffer. */
    static const size_t MAX_VERTEX_BYTES = Mesh::MAX_BUFFER_BYTES;

    /** Empties the batch. */
    void start();

    bool isStarted() const;

    void finish();

    /** Draws what was added since the last start(), once per pass of the current technique. */
    void draw();

    // Read access for tests and debugging tools.
    unsigned int getVertexCount() const { return _vertexCount; }
    unsigned int getIndexCount() const { return _indexCount; }
    unsigned int getVertexCapacity() const { return _vertexCapacity; }
    unsigned int getIndexCapacity() const { return _indexCapacity; }
    const unsigned char* getVertices() const { return _vertices; }
    const unsigned short* getIndices() const { return _indices; }
    const VertexFormat& getVertexFormat() const { return _vertexFormat; }

private:
    MeshBatch(const VertexFormat& vertexFormat, Mesh::PrimitiveType primitiveType, Material* material, bool indexed,
              unsigned int initialCapacity, unsigned int growSize);

    MeshBatch(const MeshBatch&) = delete;
    MeshBatch& operator=(const MeshBatch&) = delete;

    bool resize(unsigned int capacity);

    void rebindVertexAttributes();

    const VertexFormat _vertexFormat;
    Mesh::PrimitiveType _primitiveType;
    Material* _material;
    bool _indexed;
    unsigned int _capacity;
    unsigned int _growSize;
    unsigned int _vertexCapacity;
    unsigned int _indexCapacity;
    unsigned int _vertexCount;
    unsigned int _indexCount;
    unsigned char* _vertices;
    unsigned char* _verticesPtr;
    unsigned short* _indices;
    unsigned short* _indicesPtr;
    bool _started;
};

}

#endif
