/*
 * Builds basic solids and flat ground pieces as fresh meshes with colours and texture coordinates,
 * keeping no state between calls. Flat faces go through addQuad(), while round shapes and the road
 * add vertices in a fixed order and then compute triangle indices from that order, so the two
 * loops of such a function must change together. Cylinder and cone are closed with addDisc();
 * sphere and dome share addSphereBand(). The box and the sphere are centred on the origin, whereas
 * the cylinder and the cone stand on z = 0, and Props.cpp counts on this when it places them.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace gameplay
{
namespace models
{

namespace
{

const float TWO_PI = 6.28318530718f;

ProceduralMesh::Vertex vertex(const Vec3& position, const Vec3& normal, const Color& color, float u, float v)
{
    ProceduralMesh::Vertex result;
    result.position = position;
    result.normal = normal;
    result.color = color;
    result.u = u;
    result.v = v;
    return result;
}

// A flat disc in the plane z facing up (+Z) or down, as a fan around its centre.
void addDisc(ProceduralMesh& mesh, float radius, float z, unsigned int segments, bool up, const Color& color)
{
    const Vec3 normal(0, 0, up ? 1.0f : -1.0f);
    // The disc gets vertices of its own even where it meets a side, because its normal points
    // along Z; shared ones would smear the shading across the rim.
    const uint32_t center = mesh.addVertex(vertex(Vec3(0, 0, z), normal, color, 0.5f, 0.5f));
    const uint32_t first = center + 1;
    for (unsigned int i = 0; i < segments; ++i)
    {
        const float a = TWO_PI * static_cast<float>(i) / static_cast<float>(segments);
        const float c = std::cos(a);
        const float s = std::sin(a);
        mesh.addVertex(vertex(Vec3(radius * c, radius * s, z), normal, color, 0.5f + 0.5f * c, 0.5f + 0.5f * s));
    }
    for (unsigned int i = 0; i < segments; ++i)
    {
        const uint32_t a = first + i;
        // The last wedge wraps to the first rim vertex: with 8 segments, i = 7 joins rim vertices
        // 7 and 0. No seam vertex is needed, since texture coordinates here follow the position,
        // not the angle.
        const uint32_t b = first + (i + 1) % segments;
        // Counter-clockwise around +Z when seen from above.
        if (up)
            mesh.addTriangle(center, a, b);
        else
            mesh.addTriangle(center, b, a);
    }
}

// Rings of a sphere from polar angle 0 (the +Z pole) to maxTheta, segments + 1 columns so the seam
// has texture coordinates on both sides; triangles that collapse at a pole are left out.
void addSphereBand(ProceduralMesh& mesh, float radius, unsigned int rings, unsigned int segments, float maxTheta,
                   const Color& color)
{
    const uint32_t first = static_cast<uint32_t>(mesh.vertices().size());
    // Vertices go in row by row from the pole, segments + 1 to a row, and a pole's row is that
    // many vertices at one place. rock() in Props.cpp works out ring and segment from the vertex
    // number by this layout, so both must change together.
    for (unsigned int j = 0; j <= rings; ++j)
    {
        const float theta = maxTheta * static_cast<float>(j) / static_cast<float>(rings);
        for (unsigned int i = 0; i <= segments; ++i)
        {
            // The modulo gives the last column the very angle of the first, so the seam closes
            // exactly, while u still runs on to 1.
            const float phi = TWO_PI * static_cast<float>(i % segments) / static_cast<float>(segments);
            const Vec3 n(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
            mesh.addVertex(vertex(n * radius, n, color, static_cast<float>(i) / static_cast<float>(segments),
                                  1.0f - static_cast<float>(j) / static_cast<float>(rings)));
        }
    }
    const float pole = 3.14159265f;
    for (unsigned int j = 0; j < rings; ++j)
    {
        for (unsigned int i = 0; i < segments; ++i)
        {
            const uint32_t upper = first + j * (segments + 1) + i;
            const uint32_t lower = upper + segments + 1;
            // This triangle's edge lies on the lower row, which shrinks to a point only in the
            // last band of a full sphere; the other's lies on the upper row, a point when j is 0.
            // So 4 rings of 7 segments give 7 + 14 + 14 + 7 = 42 triangles.
            if (j + 1 < rings || std::fabs(maxTheta - pole) > 1e-6f)
                mesh.addTriangle(lower, lower + 1, upper + 1);
            if (j > 0)
                mesh.addTriangle(lower, upper + 1, upper);
        }
    }
}

}

ProceduralMesh box(const Vec3& size, const Color& color)
{
    const float x = size.x * 0.5f;
    const float y = size.y * 0.5f;
    const float z = size.z * 0.5f;
    ProceduralMesh mesh(ProceduralMesh::COLORS | ProceduralMesh::UVS);
    // The corner order makes each face look outward: here the first edge runs along +Y and the
    // second along +Z, and their cross product is +X.
    mesh.addQuad(Vec3(x, -y, -z), Vec3(x, y, -z), Vec3(x, y, z), Vec3(x, -y, z), color);
    mesh.addQuad(Vec3(-x, y, -z), Vec3(-x, -y, -z), Vec3(-x, -y, z), Vec3(-x, y, z), color);
    mesh.addQuad(Vec3(x, y, -z), Vec3(-x, y, -z), Vec3(-x, y, z), Vec3(x, y, z), color);
    mesh.addQuad(Vec3(-x, -y, -z), Vec3(x, -y, -z), Vec3(x, -y, z), Vec3(-x, -y, z), color);
    mesh.addQuad(Vec3(-x, -y, z), Vec3(x, -y, z), Vec3(x, y, z), Vec3(-x, y, z), color);
    mesh.addQuad(Vec3(-x, y, -z), Vec3(x, y, -z), Vec3(x, -y, -z), Vec3(-x, -y, -z), color);
    return mesh;
}

ProceduralMesh cylinder(float radius, float height, unsigned int segments, const Color& color)
{
    segments = std::max(segments, 3u);
    ProceduralMesh mesh(ProceduralMesh::COLORS | ProceduralMesh::UVS);
    for (unsigned int i = 0; i <= segments; ++i)
    {
        const float a = TWO_PI * static_cast<float>(i % segments) / static_cast<float>(segments);
        const Vec3 n(std::cos(a), std::sin(a), 0);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        // Column i owns vertices 2i (bottom) and 2i + 1 (top); the indices below rely on this and
        // on the side starting at vertex 0, so the caps must come later.
        mesh.addVertex(vertex(n * radius, n, color, u, 0));
        mesh.addVertex(vertex(n * radius + Vec3(0, 0, height), n, color, u, 1));
    }
    // The last facet ends at the extra seam column, where u is 1; wrapping to column 0 would run
    // the whole texture backwards across it.
    for (uint32_t i = 0; i < segments; ++i)
    {
        const uint32_t bottom = 2 * i;
        mesh.addTriangle(bottom, bottom + 2, bottom + 3);
        mesh.addTriangle(bottom, bottom + 3, bottom + 1);
    }
    addDisc(mesh, radius, height, segments, true, color);
    addDisc(mesh, radius, 0, segments, false, color);
    return mesh;
}

ProceduralMesh cone(float radius, float height, unsigned int segments, const Color& color)
{
    segments = std::max(segments, 3u);
    ProceduralMesh mesh(ProceduralMesh::COLORS | ProceduralMesh::UVS);
    // The side's normal leans up by the slope; the apex has one vertex per facet, facing its middle.
    auto sideNormal = [&](float a) { return Vec3(height * std::cos(a), height * std::sin(a), radius).normalized(); };
    for (unsigned int i = 0; i <= segments; ++i)
    {
        const float a = TWO_PI * static_cast<float>(i % segments) / static_cast<float>(segments);
        const float u = static_cast<float>(i) / static_cast<float>(segments);
        // With radius 3 and height 4, the normal at angle 0 is (4, 0, 3) / 5 = (0.8, 0, 0.6), at
        // right angles to the line (-3, 0, 4) up to the apex.
        mesh.addVertex(vertex(Vec3(radius * std::cos(a), radius * std::sin(a), 0), sideNormal(a), color, u, 0));
        const float middle = TWO_PI * (static_cast<float>(i) + 0.5f) / static_cast<float>(segments);
        mesh.addVertex(vertex(Vec3(0, 0, height), sideNormal(middle), color, u, 1));
    }
    for (uint32_t i = 0; i < segments; ++i)
        mesh.addTriangle(2 * i, 2 * i + 2, 2 * i + 1);
    addDisc(mesh, radius, 0, segments, false, color);
    return mesh;
}

ProceduralMesh sphere(float radius, unsigned int rings, unsigned int segments, const Color& color)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS | ProceduralMesh::UVS);
    // At least two rings: a single band would touch both poles and lose both triangles of every
    // segment.
    addSphereBand(mesh, radius, std::max(rings, 2u), std::max(segments, 3u), 3.14159265f, color);
    return mesh;
}

ProceduralMesh dome(float radius, unsigned int rings, unsigned int segments, const Color& color)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS | ProceduralMesh::UVS);
    // One ring is enough here, as the band ends at the equator and keeps its lower triangles. No
    // disc is added, so the dome is open below.
    addSphereBand(mesh, radius, std::max(rings, 1u), std::max(segments, 3u), 1.57079633f, color);
    return mesh;
}

ProceduralMesh groundGrid(float width, float depth, unsigned int columns, unsigned int rows, const Color& first,
                          const Color& second)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS | ProceduralMesh::UVS);
    columns = std::max(columns, 1u);
    rows = std::max(rows, 1u);
    const float cellWidth = width / static_cast<float>(columns);
    const float cellDepth = depth / static_cast<float>(rows);
    for (unsigned int row = 0; row < rows; ++row)
    {
        // Edges come from the cell index, so neighbouring cells share their edge exactly.
        const float y0 = -0.5f * depth + cellDepth * static_cast<float>(row);
        // The last row ends at exactly half the depth, free of rounding from the cell size.
        const float y1 = row + 1 == rows ? 0.5f * depth : y0 + cellDepth;
        for (unsigned int column = 0; column < columns; ++column)
        {
            const float x0 = -0.5f * width + cellWidth * static_cast<float>(column);
            const float x1 = column + 1 == columns ? 0.5f * width : x0 + cellWidth;
            const Color& color = (row + column) % 2 == 0 ? first : second;
            mesh.addQuad(Vec3(x0, y0, 0), Vec3(x1, y0, 0), Vec3(x1, y1, 0), Vec3(x0, y1, 0), color);
        }
    }
    return mesh;
}

ProceduralMesh roadStrip(const std::vector<Vec2>& points, float width, float z, const Color& color, bool closed)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS | ProceduralMesh::UVS);
    std::vector<Vec3> line;
    // A point equal to the one before it is skipped, because a segment without length has no
    // direction to take a normal from.
    for (const Vec2& p : points)
    {
        const Vec3 point(p.x, p.y, 0);
        if (line.empty() || (point - line.back()).length() > 0)
            line.push_back(point);
    }
    if (closed && line.size() > 2 && (line.front() - line.back()).length() == 0)
        line.pop_back();
    if (line.size() < 2)
        return mesh;

    const size_t count = line.size();
    const float half = width * 0.5f;
    const Vec3 up(0, 0, 1);
    // The left-hand unit normal of the segment from point i to the next.
    auto segmentLeft = [&](size_t i) {
        // The modulo lets the last point's segment lead back to the first. A direction of (1, 0)
        // gives the left normal (0, 1).
        const Vec3 d = (line[(i + 1) % count] - line[i]).normalized();
        return Vec3(-d.y, d.x, 0);
    };
    float distance = 0;
    // A closed strip repeats its first rung at the end with the full length in v. A square of side
    // 10 and width 5 gets v = 0, 2, 4, 6, 8; reusing rung 0 would send v from 6 back to 0.
    const size_t rungs = closed ? count + 1 : count;
    for (size_t k = 0; k < rungs; ++k)
    {
        const size_t i = k % count;
        if (k > 0)
            distance += (line[i] - line[(k - 1) % count]).length();
        const bool hasBefore = closed || i > 0;
        const bool hasAfter = closed || i + 1 < count;
        // Adding count first keeps the unsigned index from going below zero at i = 0.
        const Vec3 before = hasBefore ? segmentLeft((i + count - 1) % count) : segmentLeft(i);
        const Vec3 after = hasAfter ? segmentLeft(i) : before;
        Vec3 left = (before + after).normalized();
        // Opposite segments: the strip turns back on itself; take the normal of the way in.
        if (left.length() == 0)
            left = before;
        // Dividing by this cosine lengthens the offset so that the strip keeps its width through a
        // bend: a right-angle turn gives 0.707, so a half width of 5 becomes 7.07. The floor of
        // 0.5 caps the offset at one full width for turns sharper than 120 degrees.
        const float cosine = std::max(left.dot(after), 0.5f);
        const Vec3 offset = left * (half / cosine);
        const Vec3 center(line[i].x, line[i].y, z);
        const float v = distance / width;
        mesh.addVertex(vertex(center - offset, up, color, 0, v));
        mesh.addVertex(vertex(center + offset, up, color, 1, v));
    }
    // Right edge vertices are even and left ones odd, so going forward and then left winds each
    // triangle counter-clockwise from above, matching the up normal.
    for (uint32_t k = 0; k + 1 < rungs; ++k)
    {
        const uint32_t right = 2 * k;
        mesh.addTriangle(right, right + 2, right + 3);
        mesh.addTriangle(right, right + 3, right + 1);
    }
    return mesh;
}

}
}
