/*
 * Builds triangle meshes from vertices and indices, places them with affine transforms and packs
 * them into the record a bundle stores. Shapes are put together by adding vertices, triangles and
 * quads, or by appending a whole mesh through a transform, which carries positions, normals and
 * winding along together. The colour and UV flags given at construction decide what the record
 * holds: the vertices have room for both, but only flagged attributes are written out.
 */
#include "ProceduralMesh.h"

#include <algorithm>
#include <cmath>

namespace gameplay
{
namespace models
{

float Vec3::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

Vec3 Vec3::normalized() const
{
    const float l = length();
    // A zero vector has no direction and is returned unchanged, which avoids dividing by zero.
    return l > 0 ? Vec3(x / l, y / l, z / l) : *this;
}

Transform::Transform() : _m{1, 0, 0, 0, 1, 0, 0, 0, 1}
{
}

Transform Transform::translation(const Vec3& offset)
{
    Transform t;
    t._t = offset;
    return t;
}

// The nine numbers are rows, applied to column vectors: a quarter turn takes +Y to +Z.
Transform Transform::rotationX(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Transform t;
    const float m[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    std::copy(m, m + 9, t._m);
    return t;
}

// A quarter turn takes +Z to +X.
Transform Transform::rotationY(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Transform t;
    const float m[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    std::copy(m, m + 9, t._m);
    return t;
}

// A quarter turn takes +X to +Y.
Transform Transform::rotationZ(float radians)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    Transform t;
    const float m[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    std::copy(m, m + 9, t._m);
    return t;
}

Transform Transform::scale(const Vec3& factors)
{
    Transform t;
    t._m[0] = factors.x;
    t._m[4] = factors.y;
    t._m[8] = factors.z;
    return t;
}

// The product applies t first and this transform second. For example, translation(3, 0, 0) *
// rotationZ(a quarter turn) takes (1, 0, 0) to (0, 1, 0) and then to (3, 1, 0).
Transform Transform::operator*(const Transform& t) const
{
    Transform r;
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
        {
            r._m[row * 3 + col] =
                _m[row * 3] * t._m[col] + _m[row * 3 + 1] * t._m[3 + col] + _m[row * 3 + 2] * t._m[6 + col];
        }
    }
    // The offset of t is itself moved by this transform, since it is applied before it.
    r._t = point(t._t);
    return r;
}

Vec3 Transform::point(const Vec3& p) const
{
    return Vec3(_m[0] * p.x + _m[1] * p.y + _m[2] * p.z + _t.x, _m[3] * p.x + _m[4] * p.y + _m[5] * p.z + _t.y,
                _m[6] * p.x + _m[7] * p.y + _m[8] * p.z + _t.z);
}

Vec3 Transform::normal(const Vec3& n) const
{
    // The cofactor matrix is the inverse transpose times the determinant; only the direction matters,
    // so the determinant's sign is all that is kept of it.
    const float* m = _m;
    // Under a scale of (2, 1, 1) the diagonal is 1, 2, 2, so the normal (1, 1, 0) turns towards
    // (1, 2, 0) and stays perpendicular to the stretched surface. Multiplying by the matrix itself
    // would tilt it the other way.
    const float c[9] = {m[4] * m[8] - m[5] * m[7], m[5] * m[6] - m[3] * m[8], m[3] * m[7] - m[4] * m[6],
                        m[2] * m[7] - m[1] * m[8], m[0] * m[8] - m[2] * m[6], m[1] * m[6] - m[0] * m[7],
                        m[1] * m[5] - m[2] * m[4], m[2] * m[3] - m[0] * m[5], m[0] * m[4] - m[1] * m[3]};
    const float sign = mirrors() ? -1.0f : 1.0f;
    return Vec3(c[0] * n.x + c[1] * n.y + c[2] * n.z, c[3] * n.x + c[4] * n.y + c[5] * n.z,
                c[6] * n.x + c[7] * n.y + c[8] * n.z)
               .normalized() *
           sign;
}

// A negative determinant means that handedness is reversed, as with a scale of (-1, 1, 1). Two
// negative factors cancel out, and a determinant of zero does not count as mirroring.
bool Transform::mirrors() const
{
    const float* m = _m;
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
               m[2] * (m[3] * m[7] - m[4] * m[6]) <
           0;
}

// Written column by column, while the rotation part is kept row by row, so the indices swap here.
// The offset fills the fourth column.
void Transform::toMatrix(float out[16]) const
{
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
            out[col * 4 + row] = _m[row * 3 + col];
        out[col * 4 + 3] = 0;
    }
    out[12] = _t.x;
    out[13] = _t.y;
    out[14] = _t.z;
    out[15] = 1;
}

// Bits other than the two optional attributes are dropped; position and normal are always present.
ProceduralMesh::ProceduralMesh(unsigned int attributes) : _attributes(attributes & (COLORS | UVS))
{
}

// The returned index is what addTriangle takes, so corners can be shared between triangles.
uint32_t ProceduralMesh::addVertex(const Vertex& vertex)
{
    _vertices.push_back(vertex);
    return static_cast<uint32_t>(_vertices.size() - 1);
}

// The indices are stored unchecked. Each must name a vertex of this mesh by the time flatShaded or
// append reads them.
void ProceduralMesh::addTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    _indices.push_back(a);
    _indices.push_back(b);
    _indices.push_back(c);
}

void ProceduralMesh::addFlatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& color)
{
    // The normal points to the side from which a, b, c run counter-clockwise. Its length is twice
    // the triangle's area, so zero means the corners lie on one line and the triangle is left out.
    const Vec3 normal = (b - a).cross(c - a);
    if (normal.length() == 0)
        return;
    const Vec3 corners[3] = {a, b, c};
    const float uv[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    const uint32_t first = static_cast<uint32_t>(_vertices.size());
    for (int i = 0; i < 3; ++i)
    {
        Vertex v;
        v.position = corners[i];
        v.normal = normal.normalized();
        v.color = color;
        v.u = uv[i][0];
        v.v = uv[i][1];
        _vertices.push_back(v);
    }
    addTriangle(first, first + 1, first + 2);
}

// Each triangle gets three vertices of its own, because a shared vertex could hold only one
// normal. Colours and UVs are copied from the old corners, and triangles without area are dropped.
ProceduralMesh ProceduralMesh::flatShaded() const
{
    ProceduralMesh flat(_attributes);
    for (size_t i = 0; i + 2 < _indices.size(); i += 3)
    {
        Vertex corners[3] = {_vertices[_indices[i]], _vertices[_indices[i + 1]], _vertices[_indices[i + 2]]};
        const Vec3 normal = (corners[1].position - corners[0].position).cross(corners[2].position - corners[0].position);
        if (normal.length() == 0)
            continue;
        const uint32_t first = static_cast<uint32_t>(flat._vertices.size());
        for (Vertex& v : corners)
        {
            v.normal = normal.normalized();
            flat._vertices.push_back(v);
        }
        flat.addTriangle(first, first + 1, first + 2);
    }
    return flat;
}

void ProceduralMesh::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color)
{
    // One normal, taken at corner a, serves all four vertices, so the corners should lie in one
    // plane and run counter-clockwise as seen from the front.
    const Vec3 normal = (b - a).cross(d - a).normalized();
    const Vec3 corners[4] = {a, b, c, d};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const uint32_t first = static_cast<uint32_t>(_vertices.size());
    for (int i = 0; i < 4; ++i)
    {
        Vertex v;
        v.position = corners[i];
        v.normal = normal;
        v.color = color;
        v.u = uv[i][0];
        v.v = uv[i][1];
        _vertices.push_back(v);
    }
    // Split along the diagonal from a to c; both halves keep the quad's winding.
    addTriangle(first, first + 1, first + 2);
    addTriangle(first, first + 2, first + 3);
}

void ProceduralMesh::append(const ProceduralMesh& other, const Transform& transform)
{
    // Appended indices shift by the vertices already here: with 8 present, the other mesh's index
    // 2 becomes 10.
    const uint32_t first = static_cast<uint32_t>(_vertices.size());
    for (Vertex v : other._vertices)
    {
        // An attribute survives only if both meshes have it; otherwise it is reset to a default,
        // so no leftover values are carried in. This mesh's own flags do not change.
        if (!other.hasColors() || !hasColors())
            v.color = Color();
        if (!other.hasUVs() || !hasUVs())
            v.u = v.v = 0;
        v.position = transform.point(v.position);
        v.normal = transform.normal(v.normal);
        _vertices.push_back(v);
    }
    // A mirroring transform turns the winding around; swapping two corners turns it back.
    const bool mirrored = transform.mirrors();
    for (size_t i = 0; i + 2 < other._indices.size(); i += 3)
    {
        const uint32_t a = first + other._indices[i];
        const uint32_t b = first + other._indices[i + 1];
        const uint32_t c = first + other._indices[i + 2];
        if (mirrored)
            addTriangle(a, c, b);
        else
            addTriangle(a, b, c);
    }
}

void ProceduralMesh::transform(const Transform& transform)
{
    // Rebuilt through append, so normals and winding are corrected as well. The new mesh has the
    // same attributes, or append would reset the colours and UVs.
    ProceduralMesh moved(_attributes);
    moved.append(*this, transform);
    *this = moved;
}

void ProceduralMesh::paint(const Color& color)
{
    for (Vertex& v : _vertices)
        v.color = color;
    // Without the flag, toRecord would leave the new colours out.
    _attributes |= COLORS;
}

Bounds ProceduralMesh::bounds() const
{
    Bounds b;
    if (_vertices.empty())
        return b;
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    b.min = b.max = _vertices.front().position;
    for (const Vertex& v : _vertices)
    {
        b.min = Vec3(std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y), std::min(b.min.z, v.position.z));
        b.max = Vec3(std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y), std::max(b.max.z, v.position.z));
    }
    // The sphere is centred on the box and reaches to the farthest vertex, so it encloses the mesh
    // but need not be the smallest such sphere. It takes a second pass because the centre depends
    // on the finished box.
    b.center = (b.min + b.max) * 0.5f;
    for (const Vertex& v : _vertices)
        b.radius = std::max(b.radius, (v.position - b.center).length());
    return b;
}

BundleWriter::Mesh ProceduralMesh::toRecord() const
{
    BundleWriter::Mesh record;
    // The order of the elements must match the order in which the loop below writes each vertex's
    // floats: position, normal, colour, UV.
    record.elements = {{1, 3}, {2, 3}}; // POSITION, NORMAL
    if (hasColors())
        record.elements.push_back({3, 4}); // COLOR
    if (hasUVs())
        record.elements.push_back({8, 2}); // TEXCOORD0

    // With both colours and UVs this comes to 6 + 4 + 2 = 12 floats.
    size_t floatsPerVertex = 6 + (hasColors() ? 4 : 0) + (hasUVs() ? 2 : 0);
    record.vertices.reserve(_vertices.size() * floatsPerVertex);
    for (const Vertex& v : _vertices)
    {
        const float base[6] = {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z};
        record.vertices.insert(record.vertices.end(), base, base + 6);
        if (hasColors())
        {
            const float color[4] = {v.color.r, v.color.g, v.color.b, v.color.a};
            record.vertices.insert(record.vertices.end(), color, color + 4);
        }
        if (hasUVs())
        {
            record.vertices.push_back(v.u);
            record.vertices.push_back(v.v);
        }
    }

    const Bounds b = bounds();
    const float box[9] = {b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z, b.center.x, b.center.y, b.center.z};
    std::copy(box, box + 3, record.boundsMin);
    std::copy(box + 3, box + 6, record.boundsMax);
    std::copy(box + 6, box + 9, record.sphereCenter);
    record.sphereRadius = b.radius;

    BundleWriter::MeshPart part;
    part.primitiveType = BundleWriter::TRIANGLES;
    // With 65536 vertices the highest index is 65535, the last that fits in 16 bits; one vertex
    // more needs the wider format.
    part.indexFormat = _vertices.size() > 65536 ? BundleWriter::INDEX32 : BundleWriter::INDEX16;
    part.indices = _indices;
    record.parts.push_back(part);
    return record;
}

}
}
