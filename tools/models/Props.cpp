#include "Props.h"

#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace gameplay
{
namespace models
{

namespace
{

const float HALF_PI = 1.57079633f;

// A box of that size whose bottom face is centred on base.
void addBlock(ProceduralMesh& mesh, const Vec3& size, const Vec3& base, const Color& color)
{
    mesh.append(box(size, color), Transform::translation(base + Vec3(0, 0, size.z * 0.5f)));
}

// Deterministic noise in [0, 1) from a seed and two cell numbers.
float hash(uint32_t seed, uint32_t a, uint32_t b)
{
    uint32_t h = seed * 0x9E3779B1u ^ (a + 0x7F4A7C15u) * 0x85EBCA6Bu ^ (b + 0x165667B1u) * 0xC2B2AE35u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

}

ProceduralMesh car(float length, float width, float height, const CarColors& colors)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    const float wheelRadius = height * 0.25f;
    const float wheelWidth = width * 0.18f;
    const float bodyBottom = wheelRadius * 0.6f;
    const float bodyTop = height * 0.55f;
    addBlock(mesh, Vec3(width - 2 * wheelWidth, length, bodyTop - bodyBottom), Vec3(0, 0, bodyBottom), colors.body);
    addBlock(mesh, Vec3((width - 2 * wheelWidth) * 0.85f, length * 0.5f, height - bodyTop), Vec3(0, -0.1f * length, bodyTop),
             colors.cabin);

    // A cylinder along +Z, turned to lie along +X and centred on its axle.
    const ProceduralMesh wheel = cylinder(wheelRadius, wheelWidth, 12, colors.wheels);
    const Transform lieDown = Transform::rotationY(HALF_PI) * Transform::translation(Vec3(0, 0, -0.5f * wheelWidth));
    for (float side : {-1.0f, 1.0f})
    {
        for (float end : {-1.0f, 1.0f})
        {
            const Vec3 axle(side * 0.5f * (width - wheelWidth), end * 0.32f * length, wheelRadius);
            mesh.append(wheel, Transform::translation(axle) * lieDown);
        }
    }
    return mesh;
}

ProceduralMesh tree(float height, const Color& trunk, const Color& leaves)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    mesh.append(cylinder(0.08f * height, 0.4f * height, 8, trunk));
    mesh.append(cone(0.3f * height, 0.7f * height, 12, leaves), Transform::translation(Vec3(0, 0, 0.3f * height)));
    return mesh;
}

ProceduralMesh pine(float height, const Color& trunk, const Color& leaves)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    mesh.append(cylinder(0.07f * height, 0.3f * height, 8, trunk));
    // Each tier's base, height and radius, as parts of the whole height; the top one ends at the tip.
    const float tiers[3][3] = {{0.2f, 0.45f, 0.26f}, {0.42f, 0.42f, 0.2f}, {0.64f, 0.36f, 0.14f}};
    for (const auto& tier : tiers)
        mesh.append(cone(tier[2] * height, tier[1] * height, 10, leaves),
                    Transform::translation(Vec3(0, 0, tier[0] * height)));
    return mesh;
}

ProceduralMesh bush(float size, const Color& leaves)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    // Each ball's centre across X and Y, radius (parts of size) and shade.
    const float balls[3][4] = {{-0.2f, -0.06f, 0.28f, 0.85f}, {0.2f, -0.04f, 0.3f, 0.95f}, {0.0f, 0.08f, 0.36f, 1.0f}};
    for (const auto& ball : balls)
    {
        const float radius = ball[2] * size;
        const Color shade(leaves.r * ball[3], leaves.g * ball[3], leaves.b * ball[3], leaves.a);
        // Squashed to 0.8 of its height, the ball's bottom just touches the ground.
        mesh.append(sphere(radius, 4, 7, shade).flatShaded(),
                    Transform::translation(Vec3(ball[0] * size, ball[1] * size, 0.8f * radius)) *
                        Transform::scale(Vec3(1, 1, 0.8f)));
    }
    return mesh;
}

ProceduralMesh cactus(float height, const Color& color)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    mesh.append(cylinder(0.12f * height, height, 8, color));
    // Each arm's side, height, reach from the column's axis and rise above its elbow, as parts of height.
    const float arms[2][4] = {{-1, 0.35f, 0.32f, 0.3f}, {1, 0.5f, 0.28f, 0.25f}};
    const float radius = 0.08f * height;
    for (const auto& arm : arms)
    {
        const float side = arm[0];
        const float z = arm[1] * height;
        const float reach = arm[2] * height;
        // Out along X from the axis, then up from the elbow.
        mesh.append(cylinder(radius, reach, 8, color),
                    Transform::translation(Vec3(0, 0, z)) * Transform::rotationY(side * HALF_PI));
        mesh.append(cylinder(radius, arm[3] * height + radius, 8, color),
                    Transform::translation(Vec3(side * reach, 0, z - radius)));
    }
    return mesh;
}

ProceduralMesh rock(float size, uint32_t seed, const Color& color)
{
    const unsigned int rings = 6;
    const unsigned int segments = 9;
    ProceduralMesh round = sphere(0.5f * size, rings, segments, color);
    // Every vertex of one ring and segment (the seam's two columns, a pole's whole ring) moves alike.
    std::vector<ProceduralMesh::Vertex> vertices = round.vertices();
    ProceduralMesh lumpy(ProceduralMesh::COLORS);
    float lowest = 0;
    for (size_t k = 0; k < vertices.size(); ++k)
    {
        const uint32_t ring = static_cast<uint32_t>(k / (segments + 1));
        const uint32_t segment = (ring == 0 || ring == rings) ? 0 : static_cast<uint32_t>(k % (segments + 1)) % segments;
        const float factor = 0.75f + 0.4f * hash(seed, ring, segment);
        Vec3& p = vertices[k].position;
        p = Vec3(p.x * factor, p.y * factor, p.z * factor * 0.55f);
        lowest = std::min(lowest, p.z);
    }
    // Sunk by half its lower part and cut flat at the ground.
    for (ProceduralMesh::Vertex& v : vertices)
    {
        v.position.z = std::max(v.position.z - 0.5f * lowest, 0.0f);
        lumpy.addVertex(v);
    }
    for (size_t i = 0; i + 2 < round.indices().size(); i += 3)
        lumpy.addTriangle(round.indices()[i], round.indices()[i + 1], round.indices()[i + 2]);
    return lumpy.flatShaded();
}

ProceduralMesh house(float width, float depth, float wallHeight, float roofHeight, const Color& walls,
                     const Color& roof)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    addBlock(mesh, Vec3(width, depth, wallHeight), Vec3(), walls);
    const float x = 0.5f * width;
    const float y = 0.5f * depth;
    const float top = wallHeight + roofHeight;
    mesh.addQuad(Vec3(x, y, wallHeight), Vec3(-x, y, wallHeight), Vec3(-x, 0, top), Vec3(x, 0, top), roof);
    mesh.addQuad(Vec3(-x, -y, wallHeight), Vec3(x, -y, wallHeight), Vec3(x, 0, top), Vec3(-x, 0, top), roof);
    mesh.addFlatTriangle(Vec3(x, -y, wallHeight), Vec3(x, y, wallHeight), Vec3(x, 0, top), walls);
    mesh.addFlatTriangle(Vec3(-x, y, wallHeight), Vec3(-x, -y, wallHeight), Vec3(-x, 0, top), walls);
    return mesh;
}

ProceduralMesh barn(float width, float depth, float wallHeight, float roofHeight, const Color& walls,
                    const Color& roof, const Color& door)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    // The outline across X (x, z), counter-clockwise seen from -Y: floor, wall, roof slopes, wall.
    const float x = 0.5f * width;
    const float top = wallHeight + roofHeight;
    const Vec2 outline[7] = {Vec2(-x, 0),
                             Vec2(x, 0),
                             Vec2(x, wallHeight),
                             Vec2(0.6f * x, wallHeight + 0.6f * roofHeight),
                             Vec2(0, top),
                             Vec2(-0.6f * x, wallHeight + 0.6f * roofHeight),
                             Vec2(-x, wallHeight)};
    const float front = -0.5f * depth;
    const float back = 0.5f * depth;
    for (int i = 0; i < 7; ++i)
    {
        const Vec2& a = outline[i];
        const Vec2& b = outline[(i + 1) % 7];
        const bool isRoof = i >= 2 && i < 6;
        mesh.addQuad(Vec3(a.x, back, a.y), Vec3(b.x, back, b.y), Vec3(b.x, front, b.y), Vec3(a.x, front, a.y),
                     isRoof ? roof : walls);
    }
    // The gable ends, fanned from the first corner.
    for (int i = 1; i + 1 < 7; ++i)
    {
        const Vec2& a = outline[0];
        const Vec2& b = outline[i];
        const Vec2& c = outline[i + 1];
        mesh.addFlatTriangle(Vec3(a.x, front, a.y), Vec3(b.x, front, b.y), Vec3(c.x, front, c.y), walls);
        mesh.addFlatTriangle(Vec3(a.x, back, a.y), Vec3(c.x, back, c.y), Vec3(b.x, back, b.y), walls);
    }
    const float doorDepth = 0.02f * depth;
    addBlock(mesh, Vec3(0.4f * width, doorDepth, 0.6f * wallHeight), Vec3(0, front - 0.5f * doorDepth, 0), door);
    return mesh;
}

ProceduralMesh hillRing(float halfWidth, float halfDepth, float reach, float height, unsigned int segmentsPerSide,
                        uint32_t seed, const Color& color)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    segmentsPerSide = std::max(segmentsPerSide, 1u);
    const unsigned int columns = 4 * segmentsPerSide;
    // The rectangle's corners counter-clockwise seen from above, as signs.
    const float corners[4][2] = {{1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    // Each ring's distance beyond the rectangle (parts of reach) and height (parts of the crest).
    const float rings[4][2] = {{0, 0}, {0.5f, 0.6f}, {1, 1}, {2, 0}};
    // The crest's rise and fall: two waves that come round whole, so the ring meets itself.
    const float TWO_PI = 4 * HALF_PI;
    const float phase1 = TWO_PI * hash(seed, 1, 0);
    const float phase2 = TWO_PI * hash(seed, 2, 0);
    auto point = [&](unsigned int column, int ring) {
        const unsigned int side = (column / segmentsPerSide) % 4;
        const float f = static_cast<float>(column % segmentsPerSide) / static_cast<float>(segmentsPerSide);
        const float* a = corners[side];
        const float* b = corners[(side + 1) % 4];
        const float w = halfWidth + rings[ring][0] * reach;
        const float d = halfDepth + rings[ring][0] * reach;
        const float t = static_cast<float>(column % columns) / static_cast<float>(columns);
        const float wave = 0.5f + 0.3f * std::sin(3 * TWO_PI * t + phase1) + 0.2f * std::sin(7 * TWO_PI * t + phase2);
        const float crest = height * (0.5f + 0.5f * wave);
        return Vec3(w * (a[0] + (b[0] - a[0]) * f), d * (a[1] + (b[1] - a[1]) * f), rings[ring][1] * crest);
    };
    for (unsigned int column = 0; column < columns; ++column)
    {
        for (int ring = 0; ring < 3; ++ring)
        {
            // Inner corners along the ring, then the outer ones back: counter-clockwise from above.
            const Vec3 a = point(column, ring);
            const Vec3 b = point(column + 1, ring);
            const Vec3 c = point(column + 1, ring + 1);
            const Vec3 d = point(column, ring + 1);
            mesh.addFlatTriangle(a, d, c, color);
            mesh.addFlatTriangle(a, c, b, color);
        }
    }
    return mesh;
}

ProceduralMesh gate(float width, float height, const Color& posts, const Color& banner)
{
    ProceduralMesh mesh(ProceduralMesh::COLORS);
    const float post = 0.08f * width;
    const float bannerHeight = 0.2f * height;
    for (float side : {-1.0f, 1.0f})
        addBlock(mesh, Vec3(post, post, height - bannerHeight), Vec3(side * 0.5f * (width - post), 0, 0), posts);
    addBlock(mesh, Vec3(width, post, bannerHeight), Vec3(0, 0, height - bannerHeight), banner);
    return mesh;
}

}
}
