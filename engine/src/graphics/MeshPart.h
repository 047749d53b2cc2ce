#ifndef GAMEPLAY_MESHPART_H_
#define GAMEPLAY_MESHPART_H_

#include "graphics/Mesh.h"

namespace gameplay
{

/**
 * One index buffer drawn against its mesh's vertices, with its own primitive
 * type and index format. Made by Mesh::addPart and deleted by the mesh.
 */
class MeshPart
{
    friend class Mesh;

public:
    unsigned int getMeshIndex() const;
    Mesh::PrimitiveType getPrimitiveType() const;
    unsigned int getIndexCount() const;
    Mesh::IndexFormat getIndexFormat() const;
    GLuint getIndexBuffer() const;
    bool isDynamic() const;

    /**
     * Uploads indices. With indexStart and indexCount both 0 the whole buffer
     * is re-specified; otherwise an indexCount of 0 means every index from
     * indexStart on. A range past the end of the buffer logs and uploads
     * nothing.
     */
    void setIndexData(const void* indexData, unsigned int indexStart, unsigned int indexCount);

    /** The part of Mesh::addPart; null, after logging, for an unknown index format. */
    static MeshPart* create(Mesh* mesh, unsigned int meshIndex, Mesh::PrimitiveType primitiveType,
                            Mesh::IndexFormat indexFormat, unsigned int indexCount, bool dynamic = false);

private:
    MeshPart();
    ~MeshPart();

    MeshPart(const MeshPart&) = delete;
    MeshPart& operator=(const MeshPart&) = delete;

    Mesh* _mesh;
    unsigned int _meshIndex;
    Mesh::PrimitiveType _primitiveType;
    Mesh::IndexFormat _indexFormat;
    unsigned int _indexCount;
    GLuint _indexBuffer;
    bool _dynamic;
};

}

#endif
