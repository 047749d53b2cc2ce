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
