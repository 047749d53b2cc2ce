#ifndef GAMEPLAY_TEST_HOSTILEBUNDLES_H_
#define GAMEPLAY_TEST_HOSTILEBUNDLES_H_

#include "graphics/VertexFormat.h"

#include "BundleWriter.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * Small bundles made to cost a reader far more than their size: the joint
 * chain, where every skin names the bottom of one long chain of parent ids,
 * and the instanced mesh, where many models name one large mesh. The bundle
 * tests load them, and smaller ones are seeds of the bundle fuzz target.
 */

/** A mesh of vertexCount POSITION 3 vertices and one part of a single triangle. */
inline BundleWriter::Mesh pointsMesh(unsigned int vertexCount)
{
    BundleWriter::Mesh mesh;
    mesh.elements = {{VertexFormat::POSITION, 3}};
    mesh.vertices.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    mesh.sphereRadius = 1;
    BundleWriter::MeshPart part;
    part.indices = {0, 0, 0};
    mesh.parts.push_back(part);
    return mesh;
}

/** "j0" to "j<chain - 1>": the records of the chain, bottom joint last. */
inline std::string chainJoint(unsigned int index)
{
    return "j" + std::to_string(index);
}

/**
 * Joint records j0 to j<chain - 1>, each naming the one before as its parent
 * but nested in none (so a reader follows the parent ids one record at a
 * time), and a scene "s" of skins nodes "n<i>", each a model on mesh "m"
 * whose skin has the one joint j<chain - 1>.
 */
inline std::string jointChainBundle(unsigned int chain, unsigned int skins)
{
    BundleWriter w;
    w.addMesh("m", pointsMesh(3));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (unsigned int i = 0; i < chain; ++i)
    {
        w.beginObject(chainJoint(i), BundleWriter::NODE);
        w.writeUint(BundleWriter::JOINT);
        w.writeMatrix(identity);
        w.writeString(i == 0 ? std::string() : chainJoint(i - 1));
        w.writeUint(0);
        w.writeByte(BundleWriter::NO_CAMERA);
        w.writeByte(BundleWriter::NO_LIGHT);
        w.writeString("");
    }
    std::vector<BundleWriter::Node> nodes(skins);
    for (unsigned int i = 0; i < skins; ++i)
    {
        nodes[i].id = "n" + std::to_string(i);
        nodes[i].model.mesh = "m";
        nodes[i].model.skinned = true;
        nodes[i].model.skin.joints = {"#" + chainJoint(chain - 1)};
    }
    const float ambient[3] = {0, 0, 0};
    w.addScene("s", nodes, "", ambient);
    return w.bytes();
}

/** A scene "s" of models nodes "n<i>", all on mesh "big" of vertexCount vertices. */
inline std::string instancedMeshBundle(unsigned int models, unsigned int vertexCount)
{
    BundleWriter w;
    w.addMesh("big", pointsMesh(vertexCount));
    std::vector<BundleWriter::Node> nodes(models);
    for (unsigned int i = 0; i < models; ++i)
    {
        nodes[i].id = "n" + std::to_string(i);
        nodes[i].model.mesh = "big";
    }
    const float ambient[3] = {0, 0, 0};
    w.addScene("s", nodes, "", ambient);
    return w.bytes();
}

}
}

#endif
