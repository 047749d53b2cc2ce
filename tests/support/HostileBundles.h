#ifndef GAMEPLAY_TEST_HOSTILEBUNDLES_H_
#define GAMEPLAY_TEST_HOSTILEBUNDLES_H_

#include "graphics/VertexFormat.h"

#include "BundleWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * Small bundles made to cost a reader far more than their size: the joint
 * chain, where every skin names the bottom of one long chain of parent ids,
 * the instanced mesh, where many models name one large mesh, the skinned
 * tree, where many skins name joints spread over one large tree, many
 * parents, where every child record may name a node read before, and the
 * shapes where records name nodes read before: one subtree passed along
 * from record to record, one child id under every parent, a chain grown by
 * each record taking the one before, and skeletons shared level after level
 * by the models of the skeleton before. The bundle tests load them, smaller
 * ones are seeds of the bundle fuzz target, and the benchmarks time them.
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

/** A small mesh: three POSITION 3 vertices and one triangle. */
inline BundleWriter::Mesh triangleMesh()
{
    BundleWriter::Mesh mesh;
    mesh.elements = {{VertexFormat::POSITION, 3}};
    mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh.boundsMax[0] = mesh.boundsMax[1] = 1;
    mesh.sphereRadius = 1;
    BundleWriter::MeshPart part;
    part.indices = {0, 1, 2};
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

/** The id of joint t of skin i in skinnedTreeBundle: the root "r" first, then leaves "l<branch>_<leaf>". */
inline std::string treeSkinJoint(unsigned int skin, unsigned int t, unsigned int jointsPerSkin, unsigned int branches,
                                 unsigned int leaves)
{
    if (t == 0)
        return "r";
    const unsigned int leaf = static_cast<unsigned int>((uint64_t(skin) * jointsPerSkin + t) * 7919u %
                                                        (uint64_t(branches) * leaves));
    return "l" + std::to_string(leaf / leaves) + "_" + std::to_string(leaf % leaves);
}

/**
 * A scene "s" whose first node record holds a tree of joints: the root "r",
 * its children "b<i>" and theirs "l<i>_<k>", branches times leaves of them;
 * then skins nodes "n<i>", each a model on mesh "m" whose skin names
 * jointsPerSkin joints of the tree (treeSkinJoint) with inverse bind poses
 * (without skinned, the same models have no skins). A reader that walks the
 * tree for each joint of each skin takes the square of the file's size.
 */
inline std::string skinnedTreeBundle(unsigned int branches, unsigned int leaves, unsigned int skins,
                                     unsigned int jointsPerSkin, bool skinned = true)
{
    BundleWriter w;
    w.addMesh("m", pointsMesh(3));
    std::vector<BundleWriter::Node> nodes(1);
    BundleWriter::Node& root = nodes[0];
    root.id = "r";
    root.type = BundleWriter::JOINT;
    root.children.resize(branches);
    for (unsigned int b = 0; b < branches; ++b)
    {
        BundleWriter::Node& branch = root.children[b];
        branch.id = "b" + std::to_string(b);
        branch.type = BundleWriter::JOINT;
        branch.children.resize(leaves);
        for (unsigned int k = 0; k < leaves; ++k)
        {
            branch.children[k].id = "l" + std::to_string(b) + "_" + std::to_string(k);
            branch.children[k].type = BundleWriter::JOINT;
        }
    }
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (unsigned int i = 0; i < skins; ++i)
    {
        BundleWriter::Node model;
        model.id = "n" + std::to_string(i);
        model.model.mesh = "m";
        model.model.skinned = skinned;
        for (unsigned int t = 0; skinned && t < jointsPerSkin; ++t)
        {
            model.model.skin.joints.push_back("#" + treeSkinJoint(i, t, jointsPerSkin, branches, leaves));
            model.model.skin.inverseBindPoses.push_back(identity);
        }
        nodes.push_back(model);
    }
    const float ambient[3] = {0, 0, 0};
    w.addScene("s", nodes, "", ambient);
    return w.bytes();
}

/**
 * A scene "s" of parents top-level nodes "p<i>", each with children child
 * records "c<i>_<k>". A reader that searches the scene read so far for each
 * child record takes the square of the file's size.
 */
inline std::string manyParentsBundle(unsigned int parents, unsigned int children)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> nodes(parents);
    for (unsigned int i = 0; i < parents; ++i)
    {
        nodes[i].id = "p" + std::to_string(i);
        nodes[i].children.resize(children);
        for (unsigned int k = 0; k < children; ++k)
            nodes[i].children[k].id = "c" + std::to_string(i) + "_" + std::to_string(k);
    }
    const float ambient[3] = {0, 0, 0};
    w.addScene("s", nodes, "", ambient);
    return w.bytes();
}

/**
 * A scene "s" of records top-level node records, record i named id(i) and
 * holding child records named children(i) (records of their own, which a
 * reader takes for nodes read before when it has met those ids).
 */
inline std::string recordsBundle(unsigned int records, const std::function<std::string(unsigned int)>& id,
                                 const std::function<std::vector<std::string>(unsigned int)>& children)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> nodes(records);
    for (unsigned int i = 0; i < records; ++i)
    {
        nodes[i].id = id(i);
        for (const std::string& child : children(i))
        {
            nodes[i].children.emplace_back();
            nodes[i].children.back().id = child;
        }
    }
    const float ambient[3] = {0, 0, 0};
    w.addScene("s", nodes, "", ambient);
    return w.bytes();
}

/**
 * A scene "s" whose first node "X" has children "x<k>", then records
 * "r<i>", each holding a child record named "X": each takes X, with its
 * children, from the record before. A reader that walks X's subtree for each
 * record takes the square of the file's size.
 */
inline std::string passAlongBundle(unsigned int children, unsigned int records)
{
    return recordsBundle(
        records + 1, [](unsigned int i) { return i == 0 ? std::string("X") : "r" + std::to_string(i - 1); },
        [children](unsigned int i) {
            std::vector<std::string> ids(i == 0 ? children : 1, "X");
            for (unsigned int k = 0; i == 0 && k < children; ++k)
                ids[k] = "x" + std::to_string(k);
            return ids;
        });
}

/**
 * A scene "s" of parents top-level nodes "p<i>", each with a child record
 * "c": the first makes c, each later one takes it from the one before. A
 * reader that searches the scene whenever an id has met another takes the
 * square of the file's size.
 */
inline std::string oneChildIdBundle(unsigned int parents)
{
    return recordsBundle(
        parents, [](unsigned int i) { return "p" + std::to_string(i); },
        [](unsigned int) { return std::vector<std::string>{"c"}; });
}

/**
 * A scene "s" of top-level records "r<i>", each but the first with a child
 * record "r<i - 1>": each takes the one before, so the last holds a chain
 * of them all. A reader that climbs the new parent's ancestors, or tells the
 * moved chain of its move at once, takes the square of the file's size.
 */
inline std::string chainByMovesBundle(unsigned int records)
{
    return recordsBundle(
        records, [](unsigned int i) { return "r" + std::to_string(i); },
        [](unsigned int i) { return i == 0 ? std::vector<std::string>() : std::vector<std::string>{"r" + std::to_string(i - 1)}; });
}

/** "s<level>": the skeleton of that level of nestedSkeletonsBundle. */
inline std::string nestedSkeleton(unsigned int level)
{
    return "s" + std::to_string(level);
}

/**
 * Skeletons shared level after level: the joint "s<k>" holds two models
 * "a<k>" and "b<k>" on mesh "m", whose skins both name the joint s<k + 1>,
 * to s<levels>, whose models have no mesh. The scene "rig" holds s0; the
 * others are records outside it, read as their skins' joints. A walk that
 * enters a skeleton once per path to it meets the last one 2^levels times.
 */
inline std::string nestedSkeletonsBundle(unsigned int levels)
{
    BundleWriter w;
    w.addMesh("m", pointsMesh(3));
    auto level = [levels](unsigned int k) {
        BundleWriter::Node skeleton;
        skeleton.id = nestedSkeleton(k);
        skeleton.type = BundleWriter::JOINT;
        for (const char* side : {"a", "b"})
        {
            BundleWriter::Node model;
            model.id = side + std::to_string(k);
            if (k < levels)
            {
                model.model.mesh = "m";
                model.model.skinned = true;
                model.model.skin.joints = {"#" + nestedSkeleton(k + 1)};
            }
            skeleton.children.push_back(model);
        }
        return skeleton;
    };
    for (unsigned int k = 1; k <= levels; ++k)
        w.addNode(level(k));
    const float ambient[3] = {0, 0, 0};
    w.addScene("rig", {level(0)}, "", ambient);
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
