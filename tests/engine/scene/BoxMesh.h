#ifndef GAMEPLAY_TEST_BOXMESH_H_
#define GAMEPLAY_TEST_BOXMESH_H_

#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"

#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A unit cube centred on the origin: 24 vertices (POSITION 3, NORMAL 3),
 * one part of 36 INDEX16 triangle indices wound counter-clockwise seen from
 * outside, and its bounds set. One reference for the caller.
 */
inline Mesh* createBoxMesh()
{
    // Each face: its normal and two axes spanning it, so that u x v = normal.
    struct Face
    {
        Vector3 n, u, v;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
    std::vector<float> vertices;
    std::vector<unsigned short> indices;
    for (const Face& f : faces)
    {
        const unsigned short base = static_cast<unsigned short>(vertices.size() / 6);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners)
        {
            const Vector3 p = f.n * 0.5f + f.u * (0.5f * c[0]) + f.v * (0.5f * c[1]);
            vertices.insert(vertices.end(), {p.x, p.y, p.z, f.n.x, f.n.y, f.n.z});
        }
        const unsigned short b1 = static_cast<unsigned short>(base + 1);
        const unsigned short b2 = static_cast<unsigned short>(base + 2);
        const unsigned short b3 = static_cast<unsigned short>(base + 3);
        indices.insert(indices.end(), {base, b1, b2, base, b2, b3});
    }

    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                              VertexFormat::Element(VertexFormat::NORMAL, 3)};
    Mesh* mesh = Mesh::createMesh(VertexFormat(elements, 2), 24);
    if (!mesh)
        return nullptr;
    mesh->setVertexData(vertices.data());
    MeshPart* part = mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 36);
    part->setIndexData(indices.data(), 0, 36);
    const BoundingBox box(Vector3(-0.5f, -0.5f, -0.5f), Vector3(0.5f, 0.5f, 0.5f));
    mesh->setBoundingBox(box);
    mesh->setBoundingSphere(BoundingSphere(Vector3::zero(), box.max.length()));
    return mesh;
}

}
}

#endif
