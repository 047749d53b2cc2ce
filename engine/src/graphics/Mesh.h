#ifndef GAMEPLAY_MESH_H_
#define GAMEPLAY_MESH_H_

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "core/Ref.h"
#include "math/Vector3.h"
#include "graphics/VertexFormat.h"
#include "graphics/gl.h"

#include <memory>
#include <string>
#include <vector>

namespace gameplay
{

class MeshPart;

/**
 * One vertex buffer with its vertex format, vertex count, primitive type,
 * local-space bounds and the parts (index buffers) drawn against it. A mesh
 * without parts is drawn whole with its own primitive type. The mesh owns
 * its parts.
 */
struct BundlePlaces;

class Mesh : public Ref
{
    // The scene-bundle reader names meshes by url.
    friend class Bundle;

public:
    /** The OpenGL primitive modes, passed to GL unchanged. */
    enum PrimitiveType
    {
        TRIANGLES = GL_TRIANGLES,
        TRIANGLE_STRIP = GL_TRIANGLE_STRIP,
        LINES = GL_LINES,
        LINE_STRIP = GL_LINE_STRIP,
        POINTS = GL_POINTS
    };

    /** The OpenGL index types. */
    enum IndexFormat
    {
        INDEX8 = GL_UNSIGNED_BYTE,
        INDEX16 = GL_UNSIGNED_SHORT,
        INDEX32 = GL_UNSIGNED_INT
    };

    /** The largest vertex or index buffer, in bytes (GL sizes are signed 32-bit). */
    static const size_t MAX_BUFFER_BYTES = 0x7fffffff;

    /**
     * A mesh of vertexCount vertices of undefined content, drawn as TRIANGLES;
     * null, with a logged error, past MAX_BUFFER_BYTES.
     */
    static Mesh* createMesh(const VertexFormat& vertexFormat, unsigned int vertexCount, bool dynamic = false);

    /**
     * A quad in the z = 0 plane from (x, y) to (x + width, y + height), facing +z,
     * with texture coordinates from (s1, t1) to (s2, t2): POSITION 3, NORMAL 3,
     * TEXCOORD0 2 as a triangle strip.
     */
    static Mesh* createQuad(float x, float y, float width, float height, float s1 = 0.0f, float t1 = 0.0f,
                            float s2 = 1.0f, float t2 = 1.0f);

    /** A quad strip through four points, normal from the winding of p1, p2, p3. */
    static Mesh* createQuad(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);

    /** The quad covering clip space: POSITION 2, TEXCOORD0 2. */
    static Mesh* createQuadFullscreen();

    /** A line strip through the points (copied); null, after logging, for null points. */
    static Mesh* createLines(Vector3* points, unsigned int pointCount);

    /** A line strip over the twelve edges of the box (18 vertices). */
    static Mesh* createBoundingBox(const BoundingBox& box);

    /** The bundle url, "" unless the mesh came from a bundle. */
    const char* getUrl() const;

    const VertexFormat& getVertexFormat() const;
    unsigned int getVertexCount() const;
    unsigned int getVertexSize() const;
    GLuint getVertexBuffer() const;
    bool isDynamic() const;
    PrimitiveType getPrimitiveType() const;
    void setPrimitiveType(PrimitiveType type);

    /**
     * Uploads vertices. With vertexStart and vertexCount both 0 the whole
     * buffer is re-specified; otherwise a vertexCount of 0 means every vertex
     * from vertexStart on. A range past the end of the buffer logs and
     * uploads nothing.
     */
    void setVertexData(const float* vertexData, unsigned int vertexStart = 0, unsigned int vertexCount = 0);

    /** Adds a part of indexCount indices; null, adding nothing, for an unknown index format. */
    MeshPart* addPart(PrimitiveType primitiveType, IndexFormat indexFormat, unsigned int indexCount,
                      bool dynamic = false);

    unsigned int getPartCount() const;

    /** Null, after logging, when index is not below the part count. */
    MeshPart* getPart(unsigned int index);

    /** Zero until set; the factories leave them zero. */
    const BoundingBox& getBoundingBox() const;
    void setBoundingBox(const BoundingBox& box);
    const BoundingSphere& getBoundingSphere() const;
    void setBoundingSphere(const BoundingSphere& sphere);

private:
    Mesh(const VertexFormat& vertexFormat);
    ~Mesh() override;

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string _url;
    // Where the bundle the mesh came from keeps its mesh records, to read them again without its whole table.
    std::shared_ptr<const BundlePlaces> _bundlePlaces;
    const VertexFormat _vertexFormat;
    unsigned int _vertexCount;
    GLuint _vertexBuffer;
    PrimitiveType _primitiveType;
    std::vector<MeshPart*> _parts;
    bool _dynamic;
    BoundingBox _boundingBox;
    BoundingSphere _boundingSphere;
};

}

#endif
