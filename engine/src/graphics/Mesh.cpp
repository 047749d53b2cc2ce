// Meshes: a vertex buffer with format, primitive type, bounds and parts, and the built-in quads,
// lines and bounding-box meshes.
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"

#include <cstdint>

namespace gameplay
{

// Allocates and fills OpenGL vertex buffers and keeps the format, count, primitive type and bounds
// that describe each one. Creation runs through createMesh(), which reserves storage without
// filling it; the shape factories build a float array, call createMesh(), pick a strip type and
// upload through setVertexData(). The constructor leaves the object without a buffer, and
// createMesh() fills in the handle and count afterwards. Creating, uploading and destroying all
// issue GL calls, so a GL context must be current, and uploads leave the mesh's buffer bound to
// GL_ARRAY_BUFFER.
Mesh::Mesh(const VertexFormat& vertexFormat)
    : _vertexFormat(vertexFormat), _vertexCount(0), _vertexBuffer(0), _primitiveType(TRIANGLES), _dynamic(false)
{
}

Mesh::~Mesh()
{
    // The mesh owns its parts through raw pointers, so a pointer obtained from addPart() or
    // getPart() dangles once the mesh is gone.
    for (MeshPart* part : _parts)
        delete part;
    if (_vertexBuffer)
    {
        GL_ASSERT(glDeleteBuffers(1, &_vertexBuffer));
        _vertexBuffer = 0;
    }
}

Mesh* Mesh::createMesh(const VertexFormat& vertexFormat, unsigned int vertexCount, bool dynamic)
{
    // The product is taken in 64 bits so that it cannot wrap before the comparison. With 32-byte
    // vertices, 67108863 of them make 2147483616 bytes and pass, while one more makes 2147483648
    // and is refused. In 32 bits, 134217728 such vertices would wrap to 0 and pass.
    const uint64_t bytes = static_cast<uint64_t>(vertexFormat.getVertexSize()) * vertexCount;
    if (bytes > MAX_BUFFER_BYTES)
    {
        GP_ERROR("A mesh of %u vertices of %u bytes is larger than %zu bytes.", vertexCount,
                 vertexFormat.getVertexSize(), MAX_BUFFER_BYTES);
        return nullptr;
    }
    GLuint buffer = 0;
    GL_ASSERT(glGenBuffers(1, &buffer));
    GL_ASSERT(glBindBuffer(GL_ARRAY_BUFFER, buffer));
    // A null data pointer reserves the storage and leaves its content undefined until
    // setVertexData() is called.
    GL_ASSERT(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                           dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));

    // The object is built only after the size check, so the refusal above has neither a buffer nor
    // a mesh to clean up.
    Mesh* mesh = new Mesh(vertexFormat);
    mesh->_vertexCount = vertexCount;
    mesh->_vertexBuffer = buffer;
    mesh->_dynamic = dynamic;
    return mesh;
}

namespace
{

// A four-vertex strip of position, normal and texture coordinates.
Mesh* createLitQuad(const float* vertices)
{
    // The element order must match the float order in the callers' arrays: 3 + 3 + 2 = 8 floats a
    // vertex, 32 for the four vertices.
    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                              VertexFormat::Element(VertexFormat::NORMAL, 3),
                                              VertexFormat::Element(VertexFormat::TEXCOORD0, 2)};
    Mesh* mesh = Mesh::createMesh(VertexFormat(elements, 3), 4, false);
    if (!mesh)
    {
        GP_ERROR("Failed to create mesh.");
        return nullptr;
    }
    mesh->setPrimitiveType(Mesh::TRIANGLE_STRIP);
    mesh->setVertexData(vertices, 0, 4);
    return mesh;
}

}

Mesh* Mesh::createQuad(float x, float y, float width, float height, float s1, float t1, float s2, float t2)
{
    // The strip runs top left, bottom left, top right, bottom right, which with positive sizes
    // winds both triangles counter-clockwise seen from +z, in agreement with the normal (0, 0, 1).
    // For x = 10, y = 20, width = 100 and height = 50 the corners span (10, 20) to (110, 70), with
    // t1 on the y = 20 edge and t2 on the y = 70 edge.
    const float x2 = x + width;
    const float y2 = y + height;
    const float vertices[] = {
        x,  y2, 0, 0, 0, 1, s1, t2,
        x,  y,  0, 0, 0, 1, s1, t1,
        x2, y2, 0, 0, 0, 1, s2, t2,
        x2, y,  0, 0, 0, 1, s2, t1,
    };
    return createLitQuad(vertices);
}

// The points are taken in strip order, not around the outline: the triangles are p1 p2 p3 and p3
// p2 p4. Passing the corners in a loop would make the two triangles overlap and leave part of the
// quad uncovered.
Mesh* Mesh::createQuad(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4)
{
    Vector3 v1, v2, n;
    Vector3::subtract(p2, p1, &v1);
    Vector3::subtract(p3, p2, &v2);
    // One normal serves all four vertices, and p4 has no say in it. For p1 = (0, 1, 0), p2 = (0,
    // 0, 0), p3 = (1, 1, 0) the edges are (0, -1, 0) and (1, 1, 0), whose cross product is (0, 0,
    // 1). The three points must not lie on one line, as the product is then zero and has no
    // direction.
    Vector3::cross(v1, v2, &n);
    n.normalize();

    const float vertices[] = {
        p1.x, p1.y, p1.z, n.x, n.y, n.z, 0, 1,
        p2.x, p2.y, p2.z, n.x, n.y, n.z, 0, 0,
        p3.x, p3.y, p3.z, n.x, n.y, n.z, 1, 1,
        p4.x, p4.y, p4.z, n.x, n.y, n.z, 1, 0,
    };
    return createLitQuad(vertices);
}

Mesh* Mesh::createQuadFullscreen()
{
    const float vertices[] = {
        -1,  1, 0, 1,
        -1, -1, 0, 0,
         1,  1, 1, 1,
         1, -1, 1, 0,
    };
    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 2),
                                              VertexFormat::Element(VertexFormat::TEXCOORD0, 2)};
    Mesh* mesh = createMesh(VertexFormat(elements, 2), 4, false);
    if (!mesh)
    {
        GP_ERROR("Failed to create mesh.");
        return nullptr;
    }
    mesh->_primitiveType = TRIANGLE_STRIP;
    mesh->setVertexData(vertices, 0, 4);
    return mesh;
}

Mesh* Mesh::createLines(Vector3* points, unsigned int pointCount)
{
    if (!points)
    {
        GP_ERROR("Line points must not be null.");
        return nullptr;
    }
    std::vector<float> vertices;
    // Widened before multiplying, so that where size_t has 64 bits a large pointCount does not
    // wrap.
    vertices.reserve(static_cast<size_t>(pointCount) * 3);
    for (unsigned int i = 0; i < pointCount; ++i)
    {
        vertices.push_back(points[i].x);
        vertices.push_back(points[i].y);
        vertices.push_back(points[i].z);
    }
    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3)};
    Mesh* mesh = createMesh(VertexFormat(elements, 1), pointCount, false);
    if (!mesh)
    {
        GP_ERROR("Failed to create mesh.");
        return nullptr;
    }
    mesh->_primitiveType = LINE_STRIP;
    // With pointCount 0 this call takes the whole-buffer branch of setVertexData(), which sizes
    // the buffer by the vertex count, also 0, so nothing is read from the empty vector.
    mesh->setVertexData(vertices.data(), 0, pointCount);
    return mesh;
}

Mesh* Mesh::createBoundingBox(const BoundingBox& box)
{
    const Vector3& lo = box.min;
    const Vector3& hi = box.max;
    // The corner order of BoundingBox::getCorners.
    const Vector3 corners[8] = {Vector3(lo.x, hi.y, hi.z), Vector3(lo.x, lo.y, hi.z), Vector3(hi.x, lo.y, hi.z),
                                Vector3(hi.x, hi.y, hi.z), Vector3(hi.x, hi.y, lo.z), Vector3(hi.x, lo.y, lo.z),
                                Vector3(lo.x, lo.y, lo.z), Vector3(lo.x, hi.y, lo.z)};
    // Indices into corners, tracing all twelve edges without lifting the pen. The 18 entries give
    // 17 segments: the twelve edges, four retraced ones (0-1, 3-4, 2-1, 1-6) and the zero-length
    // step 0-0. Changing the corner order above without this table would draw diagonals.
    static const int strip[18] = {7, 6, 1, 0, 7, 4, 3, 0, 0, 1, 2, 3, 4, 5, 2, 1, 6, 5};
    float vertices[18 * 3];
    for (int i = 0; i < 18; ++i)
    {
        vertices[i * 3] = corners[strip[i]].x;
        vertices[i * 3 + 1] = corners[strip[i]].y;
        vertices[i * 3 + 2] = corners[strip[i]].z;
    }
    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3)};
    Mesh* mesh = createMesh(VertexFormat(elements, 1), 18, false);
    if (!mesh)
    {
        GP_ERROR("Failed to create mesh.");
        return nullptr;
    }
    mesh->_primitiveType = LINE_STRIP;
    mesh->setVertexData(vertices, 0, 18);
    return mesh;
}

const char* Mesh::getUrl() const
{
    return _url.c_str();
}

const VertexFormat& Mesh::getVertexFormat() const
{
    return _vertexFormat;
}

unsigned int Mesh::getVertexCount() const
{
    return _vertexCount;
}

unsigned int Mesh::getVertexSize() const
{
    return _vertexFormat.getVertexSize();
}

GLuint Mesh::getVertexBuffer() const
{
    return _vertexBuffer;
}

bool Mesh::isDynamic() const
{
    return _dynamic;
}

Mesh::PrimitiveType Mesh::getPrimitiveType() const
{
    return _primitiveType;
}

// Affects only drawing the mesh without parts; each part keeps the type it was created with.
void Mesh::setPrimitiveType(PrimitiveType type)
{
    _primitiveType = type;
}

// The data pointer addresses the first vertex to upload, not vertex 0 of the buffer.
void Mesh::setVertexData(const float* vertexData, unsigned int vertexStart, unsigned int vertexCount)
{
    const uint64_t vertexSize = _vertexFormat.getVertexSize();
    // This pair means the whole buffer, so a caller with nothing to upload must not pass 0 and 0.
    // The data must then hold _vertexCount vertices, or be null to get fresh storage of undefined
    // content.
    if (vertexStart == 0 && vertexCount == 0)
    {
        GL_ASSERT(glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer));
        GL_ASSERT(glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexSize * _vertexCount), vertexData,
                               _dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW));
        return;
    }

    // Checked here so a start past the end cannot wrap the count, and the message names the range.
    const uint64_t count = vertexCount != 0 ? vertexCount
                                            : (vertexStart <= _vertexCount ? _vertexCount - vertexStart : 0);
    // For a mesh of 100 vertices, start 90 with count 0 becomes 10 and passes, start 90 with count
    // 20 reaches 110 and is refused, and start 100 with count 0 passes as an empty upload.
    if (vertexStart > _vertexCount || static_cast<uint64_t>(vertexStart) + count > _vertexCount)
    {
        GP_ERROR("Vertex range %u + %u exceeds the mesh's %u vertices.", vertexStart, vertexCount, _vertexCount);
        return;
    }
    GL_ASSERT(glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer));
    GL_ASSERT(glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertexStart * vertexSize),
                              static_cast<GLsizeiptr>(count * vertexSize), vertexData));
}

MeshPart* Mesh::addPart(PrimitiveType primitiveType, IndexFormat indexFormat, unsigned int indexCount, bool dynamic)
{
    // The count before the push is the new part's index, so the first part gets 0; pushing first
    // would shift the indices by one.
    MeshPart* part = MeshPart::create(this, getPartCount(), primitiveType, indexFormat, indexCount, dynamic);
    if (!part)
        return nullptr;
    _parts.push_back(part);
    return part;
}

unsigned int Mesh::getPartCount() const
{
    return static_cast<unsigned int>(_parts.size());
}

MeshPart* Mesh::getPart(unsigned int index)
{
    if (index >= _parts.size())
    {
        GP_ERROR("Part index %u out of range; the mesh has %u parts.", index, getPartCount());
        return nullptr;
    }
    return _parts[index];
}

const BoundingBox& Mesh::getBoundingBox() const
{
    return _boundingBox;
}

// Bounds are stored as given: uploading vertices does not recompute them, so whoever changes the
// geometry must set them again.
void Mesh::setBoundingBox(const BoundingBox& box)
{
    _boundingBox = box;
}

const BoundingSphere& Mesh::getBoundingSphere() const
{
    return _boundingSphere;
}

void Mesh::setBoundingSphere(const BoundingSphere& sphere)
{
    _boundingSphere = sphere;
}

}
