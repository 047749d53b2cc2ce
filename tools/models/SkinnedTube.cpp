/*
 * Generates the vertices and triangles of an open tube, then the node that skins it and a separate
 * chain of three joints. Rings of vertices come first, then the indices that stitch neighbouring
 * rings, the bounds, the inverse bind poses and the joint nodes. Blend indices, inverse bind poses
 * and joint names share one order, so a change to one must reach the others.
 */
#include "SkinnedTube.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace gameplay
{
namespace models
{

namespace
{

const uint32_t POSITION = 1;
const uint32_t NORMAL = 2;
const uint32_t BLENDWEIGHTS = 6;
const uint32_t BLENDINDICES = 7;

void translation(float z, float out[16])
{
    std::fill(out, out + 16, 0.0f);
    out[0] = out[5] = out[10] = out[15] = 1.0f;
    out[14] = z;
}

BundleWriter::Node joint(const char* id, float z)
{
    BundleWriter::Node node;
    node.id = id;
    node.type = BundleWriter::JOINT;
    translation(z, node.transform);
    return node;
}

}

const char* const SkinnedTube::JOINTS[3] = {"tubeBase", "tubeMiddle", "tubeTip"};
const char* const SkinnedTube::SKELETON = "tubeSkeleton";

SkinnedTube skinnedTube(float radius, float length, unsigned int segments, unsigned int rings,
                        const std::string& nodeId, const std::string& meshId, const std::string& material)
{
    // Fewer than three sides enclose nothing, and a single ring would make the divisions by rings
    // - 1 below divide by zero.
    segments = std::max(segments, 3u);
    rings = std::max(rings, 2u);
    const float pi = 3.14159265f;
    const float middle = 0.5f * length;
    // The rings within this distance of the middle blend the two halves.
    const float blend = 0.5f * length / static_cast<float>(rings - 1);

    SkinnedTube tube;
    BundleWriter::Mesh& mesh = tube.mesh;
    mesh.elements = {{POSITION, 3}, {NORMAL, 3}, {BLENDWEIGHTS, 2}, {BLENDINDICES, 2}};
    for (unsigned int ring = 0; ring < rings; ++ring)
    {
        const float z = length * static_cast<float>(ring) / static_cast<float>(rings - 1);
        // With 5 rings over a length of 4, blend is 0.5: the ring at z = 2 gets 0.5, while those
        // at 1 and 3 clamp to 0 and 1. An even ring count puts no ring at the middle, so the bend
        // falls in the band between two rings.
        const float upper = std::min(1.0f, std::max(0.0f, 0.5f + 0.5f * (z - middle) / blend));
        // The seam repeats the first vertex, so every side has vertices of its own.
        for (unsigned int side = 0; side <= segments; ++side)
        {
            const float angle = 2.0f * pi * static_cast<float>(side) / static_cast<float>(segments);
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            // Ten floats in the order of mesh.elements; the two weights sum to 1 and belong to
            // joints 0 and 1.
            const float vertex[10] = {radius * c, radius * s, z, c, s, 0.0f, 1.0f - upper, upper, 0.0f, 1.0f};
            mesh.vertices.insert(mesh.vertices.end(), vertex, vertex + 10);
        }
    }
    BundleWriter::MeshPart part;
    part.indexFormat = BundleWriter::INDEX16;
    for (unsigned int ring = 0; ring + 1 < rings; ++ring)
    {
        for (unsigned int side = 0; side < segments; ++side)
        {
            const uint32_t a = ring * (segments + 1) + side;
            const uint32_t b = a + 1;
            const uint32_t c = b + segments + 1;
            const uint32_t d = a + segments + 1;
            // Counter-clockwise seen from outside; with 3 segments the first quad is 0, 1, 5 and
            // 0, 5, 4.
            part.indices.insert(part.indices.end(), {a, b, c, a, c, d});
        }
    }
    // Exactly 65536 vertices still fit 16 bits, as the highest index is then 65535.
    if (mesh.vertices.size() / 10 > 65536)
        part.indexFormat = BundleWriter::INDEX32;
    mesh.parts.push_back(part);
    const float boundsMin[3] = {-radius, -radius, 0.0f};
    const float boundsMax[3] = {radius, radius, length};
    std::copy(boundsMin, boundsMin + 3, mesh.boundsMin);
    std::copy(boundsMax, boundsMax + 3, mesh.boundsMax);
    mesh.sphereCenter[2] = middle;
    mesh.sphereRadius = std::sqrt(middle * middle + radius * radius);

    tube.node.id = nodeId;
    tube.node.model.mesh = meshId;
    tube.node.model.materials = {material};
    tube.node.model.skinned = true;
    BundleWriter::Skin& skin = tube.node.model.skin;
    const float heights[3] = {0.0f, middle, length};
    for (int i = 0; i < 3; ++i)
    {
        skin.joints.push_back(std::string("#") + SkinnedTube::JOINTS[i]);
        // Each joint is a translation up the axis; its inverse brings the tube back down.
        std::array<float, 16> pose;
        translation(-heights[i], pose.data());
        skin.inverseBindPoses.push_back(pose);
    }

    tube.skeleton.id = SkinnedTube::SKELETON;
    // Transforms are relative to the parent, so the tip adds only length - middle to the middle
    // joint's height. Building from the tip down gives each joint its child before it is attached
    // itself.
    BundleWriter::Node tip = joint(SkinnedTube::JOINTS[2], length - middle);
    BundleWriter::Node mid = joint(SkinnedTube::JOINTS[1], middle);
    mid.children.push_back(tip);
    BundleWriter::Node base = joint(SkinnedTube::JOINTS[0], 0.0f);
    base.children.push_back(mid);
    tube.skeleton.children.push_back(base);
    return tube;
}

}
}
